/*
 * Recomputes a document line's dependent cells after the user edits one cell. LineCellEditable
 * decides which cells each family accepts, and RecalculateLine dispatches to a family's rule.
 * Sales lines use a percentage discount, purchase receipts and returns use a discount factor, and
 * orders use a tax-inclusive price. Sales deliveries and sales orders round prices and amounts
 * through the given formats.
 */
#include "stock/linemath.h"

#include "data/amounts.h"
#include "data/toolkit.h"
#include "masterdata/prices.h"

namespace hl {

// For example, 100 at a 13 rate gives 113.
double PriceWithTax(double priceWithoutTax, double taxRate) { return priceWithoutTax * (1 + taxRate / 100); }

bool FamilyRounds(LineFamily family)
{
    // Sales returns share the percentage routine but are not rounded.
    return family == LineFamily::SalesDelivery || family == LineFamily::SalesOrder;
}

bool LineCellEditable(LineFamily family, LineCell cell)
{
    using C = LineCell;
    switch (family) {
    case LineFamily::SalesDelivery:
        return cell != C::Amount;
    case LineFamily::SalesReturn:
        // Price with tax and the rate come from the delivery and stay hidden.
        return cell == C::Quantity || cell == C::ListPrice || cell == C::Discount || cell == C::NetPrice;
    case LineFamily::PurchaseReceipt:
    case LineFamily::PurchaseReturn:
    case LineFamily::PurchaseOrder:
        return true;
    case LineFamily::PlainEntry:
    case LineFamily::Loss:
        return cell == C::Quantity || cell == C::Price || cell == C::Amount;
    case LineFamily::OtherIssue:
        return cell == C::Quantity;
    case LineFamily::SalesOrder:
        return cell == C::Quantity || cell == C::Price || cell == C::TaxRate;
    }
    // Reached only for values outside the listed families.
    return false;
}

namespace {

struct Rounder {
    bool on;
    LineRounding formats;
    // When rounding is off, values pass through unchanged.
    double p(double v) const { return on ? TKVRTOOL::RoundByFormat(formats.priceFormat, v) : v; }
    double a(double v) const { return on ? TKVRTOOL::RoundByFormat(formats.amountFormat, v) : v; }
};

bool quantityIsZero(const LineValues& v) { return IsZero(v.quantity, kQuantityScale); }

// 21, 22: the discount is a percentage on the list price.
void percentDiscountLine(LineValues& v, LineCell changed, const Rounder& r)
{
    auto amount = [&] { v.amount = r.a(v.quantity * v.price); };
    auto net = [&] { v.netPrice = r.p(PriceWithoutTax(v.price, v.taxRate)); };
    switch (changed) {
    case LineCell::Quantity:
        amount();
        break;
    case LineCell::ListPrice:
    case LineCell::Discount:
        // The discount is a signed percentage: list 50 with discount −10 gives 45.
        v.price = r.p((v.discount + 100) / 100 * v.listPrice);
        amount();
        net();
        break;
    case LineCell::Price:
        v.price = r.p(v.price);
        amount();
        net();
        break;
    case LineCell::TaxRate:
        net();
        break;
    case LineCell::NetPrice:
        v.price = r.p(PriceWithTax(v.netPrice, v.taxRate));
        amount();
        break;
    // Amount is not editable in either family that uses this routine, so nothing follows from it.
    case LineCell::Amount:
        break;
    }
}

// 11, 12: 折后单价 = 折前单价 × 折扣率; a factor not above 0 counts as none.
void factorDiscountLine(LineValues& v, LineCell changed, bool zeroFactorIsOne)
{
    auto amount = [&] { v.amount = v.quantity * v.price; };
    auto net = [&] { v.netPrice = PriceWithoutTax(v.price, v.taxRate); };
    // A factor of 0.9 with a price of 45 gives a list price of 50. A factor at or below 0 leaves
    // the list price equal to the price.
    auto list = [&] { v.listPrice = Greater(v.discount, 0, kRateScale) ? v.price / v.discount : v.price; };
    switch (changed) {
    case LineCell::Quantity:
        // Purchase receipts only: an empty factor becomes 1 when the quantity is entered, so the
        // list price equals the price.
        if (zeroFactorIsOne && IsZero(v.discount, kRateScale))
            v.discount = 1;
        amount();
        break;
    case LineCell::ListPrice:
    case LineCell::Discount:
        v.price = v.listPrice * v.discount;
        amount();
        net();
        break;
    case LineCell::Price:
        amount();
        net();
        list();
        break;
    case LineCell::TaxRate:
        net();
        break;
    case LineCell::NetPrice:
        v.price = PriceWithTax(v.netPrice, v.taxRate);
        amount();
        if (Greater(v.discount, 0, kRateScale))
            v.listPrice = v.price / v.discount;
        break;
    case LineCell::Amount:
        // Without a quantity the price cannot be solved, so the line is left as it was.
        if (quantityIsZero(v))
            break;
        v.price = v.amount / v.quantity;
        net();
        if (Greater(v.discount, 0, kRateScale))
            v.listPrice = v.price / v.discount;
        break;
    }
}

// Orders: 单价 is with tax; the net price follows it.
void orderLine(LineValues& v, LineCell changed, const Rounder& r, bool amountSolvesPrice)
{
    auto amount = [&] { v.amount = r.a(v.quantity * v.price); };
    auto net = [&] { v.netPrice = PriceWithoutTax(v.price, v.taxRate); };
    switch (changed) {
    case LineCell::Quantity:
        amount();
        break;
    case LineCell::Price:
        amount();
        net();
        break;
    case LineCell::TaxRate:
        net();
        break;
    case LineCell::NetPrice:
        v.price = PriceWithTax(v.netPrice, v.taxRate);
        amount();
        break;
    case LineCell::Amount:
        // Only purchase orders solve the price from the amount; sales orders never accept amount
        // edits.
        if (amountSolvesPrice && !quantityIsZero(v)) {
            v.price = v.amount / v.quantity;
            net();
        }
        break;
    default:
        break;
    }
}

}  // namespace

LineValues RecalculateLine(LineFamily family, LineValues v, LineCell changed, const LineRounding& rounding)
{
    // An edit to a non-editable cell returns the line untouched.
    if (!LineCellEditable(family, changed))
        return v;
    const Rounder r{FamilyRounds(family), rounding};
    switch (family) {
    case LineFamily::SalesDelivery:
    case LineFamily::SalesReturn:
        percentDiscountLine(v, changed, r);
        break;
    case LineFamily::PurchaseReceipt:
        factorDiscountLine(v, changed, true);
        break;
    case LineFamily::PurchaseReturn:
        factorDiscountLine(v, changed, false);
        break;
    case LineFamily::PlainEntry:
        if (changed == LineCell::Amount) {
            if (!quantityIsZero(v))
                v.price = v.amount / v.quantity;
        } else {
            v.amount = v.quantity * v.price;
        }
        break;
    case LineFamily::OtherIssue:
        v.amount = v.quantity * v.price;
        break;
    case LineFamily::Loss:
        // Price and amount may be typed independently.
        if (changed == LineCell::Quantity)
            v.amount = v.quantity * v.price;
        break;
    case LineFamily::SalesOrder:
        orderLine(v, changed, r, false);
        break;
    case LineFamily::PurchaseOrder:
        orderLine(v, changed, r, true);
        break;
    }
    return v;
}

}  // namespace hl
