#pragma once
// One rounding policy for amounts, prices, quantities and rates. They stay
// doubles; each kind keeps a fixed number of decimals in storage (a record
// rounds every value to its column's scale when it writes), and business code
// compares them within half a unit of the last kept decimal, never with ==.
//
// The scales are storage scales, not display formats: the price and amount
// formats of the system parameters round entry and display on top of them.

#include <charconv>
#include <cmath>

namespace hl {

// Amounts: line and document totals, payments, balances, wages. Four places,
// as money is kept, so an amount format with more than two decimals loses nothing.
inline constexpr int kAmountScale = 4;
// Money that settles between parties is whole fen: a document's discounted
// total, what is paid on it and its discount, receipts, payments, transfers
// and the ledger rows they write. A residue below half a fen is no money.
inline constexpr int kFenScale = 2;
// Unit prices, unit costs and piece rates: six places, so that a price format
// with more decimals loses nothing and moving-average costs do not drift.
inline constexpr int kPriceScale = 6;
// Quantities: any fraction a user types, without the binary residue.
inline constexpr int kQuantityScale = 6;
// Tax and discount rates, markups, ratios, exchange rates.
inline constexpr int kRateScale = 6;
// Figures of no declared kind (positions, scratch columns).
inline constexpr int kDefaultScale = 6;

// Half away from zero, as the number reads in decimal: 1.005 rounds to 1.01
// although its double is 1.00499999... The result is the double nearest to
// the rounded decimal, the same as that decimal typed in.
inline double Round(double v, int scale)
{
    if (!std::isfinite(v))
        return v;
    const double f = std::pow(10.0, scale);
    double y = v * f;
    // Beyond 15 significant digits there is no residue left to drop.
    if (std::fabs(y) >= 1e15)
        return std::round(y) / f;
    // Reading the scaled value at 15 significant digits removes the residue
    // of the decimal (and of the scaling) before rounding.
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, y, std::chars_format::general, 15).ptr;
    std::from_chars(buf, end, y);
    const double r = std::round(y) / f;  // both exact: the quotient is correctly rounded
    return r == 0 ? 0.0 : r;             // no "-0"
}

// Half a unit of the last kept decimal.
inline double Tolerance(int scale) { return 0.5 * std::pow(10.0, -scale); }

inline bool Equal(double a, double b, int scale) { return std::fabs(a - b) < Tolerance(scale); }
inline bool IsZero(double v, int scale) { return std::fabs(v) < Tolerance(scale); }
// Strictly below / above: a difference within the tolerance is no difference.
inline bool Less(double a, double b, int scale) { return b - a >= Tolerance(scale); }
inline bool Greater(double a, double b, int scale) { return a - b >= Tolerance(scale); }

}  // namespace hl
