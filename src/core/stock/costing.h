#pragma once
// Cost determination: the moving average over approved lines in posting
// order, fixed costs of approved cost sheets, and re-costing of later lines.

#include <QtGlobal>

namespace hl {
class Database;

// The unit cost an approved stock line takes (its sub_cbj): purchase receipts
// and returns their price; sales deliveries the moving average before their
// own sequence; a sales return linked to a delivery line that line's cost;
// other kinds an entered price above 0, else the moving average; fixed-cost
// items the cost of the sheet in force. Reads the line by its autoid.
double LineCostPrice(Database& db, qint64 lineId);

// Moving average unit cost of the item over approved lines before the
// posting sequence, in the warehouse (0: all warehouses).
double MovingAverageCost(Database& db, qint64 itemId, qint64 warehouseId, qint64 beforeSequence);

// A change at this posting sequence (approval, cancellation, deletion, a
// back-dated line): re-costs the item's later lines whose cost follows the
// average, in one pass, writing only the costs that change.
void RecostItemAfter(Database& db, qint64 itemId, qint64 sequence);

}  // namespace hl
