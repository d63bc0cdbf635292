#pragma once
// Cost determination: the moving average over approved lines in posting
// order, fixed costs of approved cost sheets, and re-costing of later lines.

#include <QDate>
#include <QList>
#include <QtGlobal>

namespace hl {
class Database;

// Costing methods of an item (wp_cbhx); only the exact text makes an item a
// fixed-cost one.
inline constexpr char kMovingAverageMethod[] = "移动加权平均法";
inline constexpr char kFixedCostMethod[] = "设定成本";

// The unit cost an approved stock line takes (its sub_cbj): purchase receipts
// and returns their price; sales deliveries the moving average before their
// own sequence; a sales return linked to a delivery line of its item posted
// before it that line's cost; other kinds an entered price above 0, else the
// moving average; fixed-cost items the cost of the sheet in force. Averages
// run in the line's warehouse; lines without one are a bucket of their own.
// Reads the line by its autoid.
double LineCostPrice(Database& db, qint64 lineId);

// Moving average unit cost of the item over approved lines before the
// posting sequence, in the warehouse (0: all warehouses). A sequence of 0 or
// below means no bound. Without stock on hand (none or negative) the cost of
// the latest such line, 0 when there is none.
double MovingAverageCost(Database& db, qint64 itemId, qint64 warehouseId, qint64 beforeSequence);

// A change at this posting sequence (approval, cancellation, deletion, a
// back-dated line): re-costs the item's later lines whose cost follows the
// average, in one pass, writing only the costs that change. The line at the
// sequence itself counts as it stands. Fixed-cost items are left alone.
// Pass the lowest sequence the change touches: for a line that moved, the
// lower of its old and new sequence (the line is then re-costed too).
void RecostItemAfter(Database& db, qint64 itemId, qint64 sequence);
// The same, telling how many lines it rewrote.
int RecostItemLines(Database& db, qint64 itemId, qint64 sequence);

// Every line of the item takes what LinesOffTheirCost compares it with: the
// moving average walk from the first line, or for a fixed-cost item the
// sheet in force at each line's date. How many lines it rewrote.
int RecostItemFromScratch(Database& db, qint64 itemId);

// Re-costs the item's lines above `from` and below `until` (0: no end) at
// the moving average, whatever the item's method: the period a cancelled
// cost sheet leaves without a fixed cost.
int RecostPeriod(Database& db, qint64 itemId, qint64 from, qint64 until);

// The item's lines whose stored cost differs from what a computation from
// scratch gives (the moving average in sequence order, or the fixed cost in
// force): empty when costing is consistent. For checks, not for posting.
QList<qint64> LinesOffTheirCost(Database& db, qint64 itemId);

struct LineOffCost {
    qint64 item = 0;
    qint64 line = 0;
};
// The same over every item with an approved line, in one pass over all
// lines: by item, then as LinesOffTheirCost lists them.
QList<LineOffCost> AllLinesOffTheirCost(Database& db);

// True when the item's costing method is the fixed cost.
bool IsFixedCostItem(Database& db, qint64 itemId);

// Cost of the approved sheet in force at the date, chosen by its effective
// date (zxrq); 0 and *found false when none is in force.
double FixedCostAt(Database& db, qint64 itemId, const QDate& date, bool* found = nullptr);

// The cost the other receipt and issue windows suggest: the fixed cost in
// force for a fixed-cost item, otherwise the moving average over all
// approved lines of the warehouse (0: all warehouses).
double ItemCost(Database& db, qint64 itemId, qint64 warehouseId, const QDate& date);

// Approved quantity on hand of the item in the warehouse (0: all), as the
// stored balance holds it.
double StockQuantity(Database& db, qint64 warehouseId, qint64 itemId);

// The lowest posting sequence a line of the date can have: every sequence of
// that day and later is above it.
qint64 SequenceBeforeDate(const QDate& date);

}  // namespace hl
