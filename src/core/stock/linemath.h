#pragma once
// The arithmetic of a document or order line when the user changes one cell.
// Each window family has its own rules (which cells recompute which, whether
// prices and amounts are rounded to the formats of parameters 25 and 26); the
// windows only call RecalculateLine and show the result.

#include <QString>

namespace hl {

enum class LineFamily {
    SalesDelivery,    // 21: discount in per cent (浮动), rounded
    SalesReturn,      // 22: discount in per cent, unrounded
    PurchaseReceipt,  // 11: discount as a factor (折扣率)
    PurchaseReturn,   // 12: discount as a factor
    PlainEntry,       // 13, 62: quantity, price, amount
    OtherIssue,       // 23: only the quantity is typed
    Loss,             // 61: price and amount typed freely
    SalesOrder,       // amount rounded
    PurchaseOrder,    // unrounded, amount back-solves the price
};

// The cells of a line, by meaning. Per family:
//   listPrice  单价 before the discount (21, 22), 折前单价 (11, 12)
//   discount   浮动 per cent (21, 22), 折扣率 factor (11, 12)
//   price      含税单价 (21, 22), 折后单价 (11, 12), 单价 (the others)
//   netPrice   不含税单价
enum class LineCell { Quantity, ListPrice, Discount, Price, TaxRate, NetPrice, Amount };

struct LineValues {
    double quantity = 0;
    double listPrice = 0;
    double discount = 0;
    double price = 0;
    double taxRate = 0;  // per cent
    double netPrice = 0;
    double amount = 0;
};

// Number formats such as "0.00" (parameters 25 and 26). Only the families
// that round use them.
struct LineRounding {
    QString priceFormat = QStringLiteral("0.0");
    QString amountFormat = QStringLiteral("0.0");
};

bool FamilyRounds(LineFamily family);
// Whether the user may type into the cell in this family. A cell that cannot
// be edited changes nothing when passed to RecalculateLine.
bool LineCellEditable(LineFamily family, LineCell cell);

// The line after `changed` was set to the value already in `v`.
LineValues RecalculateLine(LineFamily family, LineValues v, LineCell changed, const LineRounding& rounding = {});

// The way back from the one ex-tax rule (PriceWithoutTax in masterdata/prices.h).
double PriceWithTax(double priceWithoutTax, double taxRate);

}  // namespace hl
