#pragma once
// Stock-take (CK_PDDA): a snapshot of the book quantity of every warehouse
// and item on a date, the counted quantities, and the adjustment that books
// the differences as a loss document (61) and an overflow document (62)
// through the document service. All rows of one date form one stock-take.

#include "db/dblink.h"
#include "data/error.h"
#include "db/record.h"
#include "masterdata/listquery.h"

#include <QDate>
#include <QList>

namespace hl {

// What the rows of an adjusted date and warehouse say in bz.
inline constexpr char kStockTakeAdjustedRemark[] = "已生成报损、报溢单";

// How the refusal of an adjustment on a stale snapshot ends.
inline constexpr char kStockTakeStaleRefusal[] = "请先刷新账面数量";

// The refusal of an adjustment on a stale snapshot: a window offers to
// refresh the book quantities then.
class StockTakeStale : public Error {
public:
    using Error::Error;
};

// One stock-take row; the difference cl is always counted minus book.
class TCK_PDDA : public Tbase {
public:
    explicit TCK_PDDA(Database& db);

protected:
    void BeforeWrite() override;
};

struct StockTakeRow {
    qint64 id = 0;
    QDate date;
    qint64 warehouse = 0;
    qint64 item = 0;
    double book = 0;        // kcsl
    double counted = 0;     // pdsl
    double difference = 0;  // cl
    QString remark;         // bz
};

// The dates that have a stock-take, latest first.
QList<QDate> StockTakeDates(Database& db);

// Creates the stock-take of the date: one row per warehouse and item (not a
// group), the book quantity from the approved lines dated on or before it,
// counted preset to book. "已经生成盘点档" when the date has one, refused
// when there is nothing to count. Returns the number of rows. This and the
// other writes below need "盘点单".
int CreateStockTake(Database& db, const Session& who, const QDate& date);

// The rows of the date in one warehouse (0: all), by warehouse and item.
QList<StockTakeRow> StockTakeRows(Database& db, const QDate& date, qint64 warehouse = 0);

// The rows of the stock-take window: the date's rows in one warehouse (0:
// all) of the items under a category (empty or the root: all), by warehouse
// and item. Columns: autoid, djrq, ckid, wpid, kcsl, pdsl, cl, bz, wp_no,
// wp_mc, wp_xh, wp_gg, ck_mc.
ListQuery StockTakeListQuery(const QDate& date, qint64 warehouse, const QString& category);

// Whether the date and warehouse stand adjusted: an adjustment ran and
// either generated nothing or still has a document. Deleting every document
// it generated releases the rows (counting and adjusting again).
bool StockTakeAdjusted(Database& db, const QDate& date, qint64 warehouse);

// Enters a counted quantity; refused once the row's warehouse was adjusted.
void SetCountedQuantity(Database& db, const Session& who, qint64 rowId, double counted);

// Items of the date and warehouse whose book quantity no longer equals the
// approved lines on or before the date (documents approved, cancelled or
// back-dated since the snapshot), by item id.
QList<qint64> StockTakeStaleItems(Database& db, const QDate& date, qint64 warehouse);

// Takes the book quantities of the date and warehouse anew, keeping the
// counted ones (differences recomputed), and adds rows for items the
// snapshot lacks. One action; refused once adjusted. Returns the rows changed
// or added.
int RefreshStockTakeBook(Database& db, const Session& who, const QDate& date, qint64 warehouse);

struct StockTakeAdjustment {
    qint64 loss = 0;      // the loss document, 0 when no row counted short
    qint64 overflow = 0;  // the overflow document, 0 when no row counted over
};

// "调整库存" for every row of the date and warehouse, in one action: a loss
// document for the rows counted short and an overflow document for the rows
// counted over, both unapproved, dated the stock-take date and priced at
// the item's cost on that date; marks the rows. Refused without warehouse,
// for a date without stock-take, a second time, when the book stock changed
// since the snapshot (refresh first), and, unless zero prices are allowed,
// when a differing item has no cost at all (naming every such item).
StockTakeAdjustment AdjustStockTake(Database& db, const Session& who, const QDate& date, qint64 warehouse);

// The unit cost an adjustment books an item at: the fixed cost in force on
// the date for a fixed-cost item, otherwise the moving average of the
// warehouse over the approved lines on or before the date, else that of all
// warehouses, else the item's cost price (wp_cbjg).
double StockTakeCost(Database& db, qint64 item, qint64 warehouse, const QDate& date);

// The question a window asks before deleting the stock-take of the date,
// naming the date and its warehouses.
QString StockTakeDeleteQuestion(Database& db, const QDate& date);

// Deletes the whole stock-take of the date; refused while a loss or overflow
// document it generated still exists, naming the date and warehouse.
void DeleteStockTake(Database& db, const Session& who, const QDate& date);

}  // namespace hl
