/*
 * Builds dated stock-take snapshots in CK_PDDA and turns their counted differences into loss and
 * overflow documents. CreateStockTake writes one row per warehouse and item from the approved
 * dbjlsub lines. Counted quantities then go through TCK_PDDA, whose BeforeWrite keeps cl equal to
 * counted minus book. StockTakeStaleItems compares the stored book quantities with the approved
 * lines again; RefreshStockTakeBook rewrites the stale ones, and AdjustStockTake refuses to run
 * while any remain. A record in hl_stocktake_adjustment, tested through AdjustedCondition, locks
 * the rows of a date and warehouse until its documents are gone, and DeleteStockTake removes a
 * whole date.
 */
#include "stock/stocktake.h"

#include "data/amounts.h"
#include "data/doctypes.h"
#include "data/error.h"
#include "data/parameters.h"
#include "security/permissions.h"
#include "stock/costing.h"
#include "stock/documents.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace hl {

namespace {

// The table that TCK_PDDA rows are read from and saved to.
const QString kTable = QStringLiteral("CK_PDDA");
// Every write of the stock-take window needs "盘点单".
const QString kPermission = QStringLiteral("act_pdd_ok");

// Approved book quantity per item of the warehouse on or before the date.
QHash<qint64, double> BookQuantities(Database& db, const QDate& date, qint64 warehouse)
{
    QHash<qint64, double> book;
    // Only lines with sub_sh = 1 count, and each quantity is multiplied by its sub_fg before
    // summing. An item with no such line is absent from the hash, and callers read it as 0 through
    // value(key, 0).
    Rows r = db.exec(QStringLiteral("SELECT sub_wpid, SUM(sub_fg * sub_wpsl) FROM dbjlsub "
                                    "WHERE sub_sh = 1 AND sub_ckid = ? AND sub_djrq <= ? GROUP BY sub_wpid"),
                     {warehouse, date});
    // The sums are rounded to kQuantityScale so that they compare with Equal against the stored
    // kcsl without float noise.
    while (r.next())
        book.insert(r.value(0).toLongLong(), Round(r.value(1).toDouble(), kQuantityScale));
    return book;
}

// The stored kcsl of each item of the date and warehouse. When one item has several rows,
// QHash::insert keeps the one read last.
QHash<qint64, double> SnapshotQuantities(Database& db, const QDate& date, qint64 warehouse)
{
    QHash<qint64, double> snapshot;
    Rows r = db.exec(QStringLiteral("SELECT wpid, kcsl FROM CK_PDDA WHERE djrq = ? AND ckid = ?"), {date, warehouse});
    while (r.next())
        snapshot.insert(r.value(0).toLongLong(), r.value(1).toDouble());
    return snapshot;
}

// pdsl is preset to the book quantity and cl to 0, so a new row shows no difference until a count
// is entered. bz starts empty.
void InsertRow(Database& db, const QDate& date, qint64 warehouse, qint64 item, double book)
{
    db.exec(QStringLiteral("INSERT INTO CK_PDDA (djrq, ckid, wpid, kcsl, pdsl, cl, bz) VALUES (?, ?, ?, ?, ?, 0, '')"),
            {date, warehouse, item, book, book});
}

QString WarehouseName(Database& db, qint64 warehouse)
{
    const QString name = db.scalar(QStringLiteral("SELECT CK_MC FROM JC_CKINFO WHERE ID = ?"), {warehouse}).toString();
    // A warehouse without a stored name shows as its number. For example, rows that
    // CreateStockTake writes under warehouse 0 show as "0".
    return name.isEmpty() ? QString::number(warehouse) : name;
}

bool DocumentExists(Database& db, qint64 id)
{
    // An id of 0 or below is what a record stores when no document was generated; such an id
    // returns false without a query.
    return id > 0 && db.queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjl WHERE ID = ?"), {id}) > 0;
}

// Whether the adjustment of a date (d) and warehouse (w) holds: recorded and
// either generated nothing or still has a document. One definition for the
// checks and for the remark the rows show.
QString AdjustedCondition(const QString& d, const QString& w)
{
    // d and w are pasted in as SQL text: either "?" placeholders or column references. The
    // condition holds only when a record exists and either both ids are 0 or null, or one of its
    // documents still exists. Example: lossid 15, overflowid 0; once document 15 is deleted, the
    // condition is false.
    return QStringLiteral("EXISTS (SELECT 1 FROM hl_stocktake_adjustment s WHERE s.djrq = %1 AND s.ckid = %2 AND "
                          "((COALESCE(s.lossid, 0) = 0 AND COALESCE(s.overflowid, 0) = 0) OR EXISTS (SELECT 1 FROM dbjl d "
                          "WHERE d.ID > 0 AND (d.ID = s.lossid OR d.ID = s.overflowid))))")
        .arg(d, w);
}

bool Adjusted(Database& db, const QDate& date, qint64 warehouse)
{
    // Both placeholders sit inside the pasted condition, so the bound values must come in the
    // order date, then warehouse, matching s.djrq and s.ckid.
    return db.queryInt(QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END").arg(AdjustedCondition(QStringLiteral("?"), QStringLiteral("?"))),
                       {date, warehouse})
        != 0;
}

// The shown remark: the stored one only while the adjustment holds.
QString RemarkColumn(const QString& row)
{
    // row is a table alias. Deleting an adjustment's documents hides the stored bz text without
    // clearing it.
    return QStringLiteral("CASE WHEN %1 THEN %2.bz ELSE '' END").arg(AdjustedCondition(row + QStringLiteral(".djrq"), row + QStringLiteral(".ckid")), row);
}

const QString kAdjustedAlready = QStringLiteral("该仓库此日期的盘点已经调整过库存");

}  // namespace

bool StockTakeAdjusted(Database& db, const QDate& date, qint64 warehouse) { return Adjusted(db, date, warehouse); }

// ---- TCK_PDDA ------------------------------------------------------------------

TCK_PDDA::TCK_PDDA(Database& db) : Tbase(db, kTable)
{
    CreateNew();
}

void TCK_PDDA::BeforeWrite()
{
    // Runs on every save, so the difference never has to be set by callers.
    if (!date(QStringLiteral("djrq")).isValid())
        RaiseError(QStringLiteral("盘点日期不能为空"));
    // The comparison is made at kQuantityScale, so only values that are negative at that scale are
    // refused.
    if (Less(real(QStringLiteral("pdsl")), 0, kQuantityScale))
        RaiseError(QStringLiteral("盘点数量不能为负数"));
    // Example: kcsl 10 and pdsl 7.5 give cl -2.5; a later refresh of kcsl to 8 makes it -0.5.
    setValue(QStringLiteral("cl"), Round(real(QStringLiteral("pdsl")) - real(QStringLiteral("kcsl")), kQuantityScale));
}

// ---- the service ---------------------------------------------------------------

QList<QDate> StockTakeDates(Database& db)
{
    QList<QDate> dates;
    // One entry per date, however many warehouses the date covers.
    Rows r = db.exec(QStringLiteral("SELECT DISTINCT djrq FROM CK_PDDA ORDER BY djrq DESC"));
    while (r.next())
        dates << r.value(0).toDate();
    return dates;
}

int CreateStockTake(Database& db, const Session& who, const QDate& date)
{
    // The date is checked before the action starts, so an invalid date never reaches the
    // permission check.
    if (!date.isValid())
        RaiseError(QStringLiteral("盘点日期不能为空"));
    int rows = 0;
    db.runAction([&] {
        RequirePermission(db, who, kPermission);
        rows = 0;
        // This quick refusal covers a date that was already created; the key saved below covers
        // two creations that overlap.
        if (db.queryInt(QStringLiteral("SELECT COUNT(*) FROM CK_PDDA WHERE djrq = ?"), {date}) > 0)
            RaiseError(QStringLiteral("已经生成盘点档"));
        // The key refuses a second creation of the date running at the same time.
        TRow key(db, QStringLiteral("hl_stocktake"));
        key.setValue(QStringLiteral("djrq"), date);
        key.Save();
        // Every pair that moved, also in a warehouse no longer listed.
        QMap<qint64, QHash<qint64, double>> book;
        // COALESCE gathers lines without a warehouse under 0. Every warehouse with an approved
        // line gets rows, including one missing from JC_CKINFO.
        Rows r = db.exec(QStringLiteral("SELECT COALESCE(sub_ckid, 0), sub_wpid, SUM(sub_fg * sub_wpsl) FROM dbjlsub "
                                        "WHERE sub_sh = 1 AND sub_djrq <= ? GROUP BY COALESCE(sub_ckid, 0), sub_wpid"),
                         {date});
        while (r.next())
            book[r.value(0).toLongLong()].insert(r.value(1).toLongLong(), Round(r.value(2).toDouble(), kQuantityScale));
        QList<qint64> items;
        // Listed items are ID above 0 and not marked '*' in WP_SFXJ; they get a zero-book row in
        // every warehouse. An item marked '*' still gets rows where it moved.
        Rows i = db.exec(QStringLiteral("SELECT ID FROM JC_WPINFO WHERE ID > 0 AND COALESCE(WP_SFXJ, '') <> '*' ORDER BY ID"));
        while (i.next())
            items << i.value(0).toLongLong();
        Rows w = db.exec(QStringLiteral("SELECT ID FROM JC_CKINFO ORDER BY ID"));
        // operator[] inserts an empty hash, so a listed warehouse with no movement still gets a
        // row for every listed item.
        while (w.next())
            book[w.value(0).toLongLong()];
        for (auto w = book.cbegin(); w != book.cend(); ++w) {
            // A QMap orders each warehouse's rows by item id. Example: warehouse 3 moved item 5 to
            // a book of 12, and items 5 and 8 are listed; the rows are (3, 5, 12) and (3, 8, 0).
            QMap<qint64, double> rowsOf;
            for (auto i = w.value().cbegin(); i != w.value().cend(); ++i)
                rowsOf.insert(i.key(), i.value());
            for (qint64 item : items)
                if (!rowsOf.contains(item))
                    rowsOf.insert(item, 0);
            for (auto i = rowsOf.cbegin(); i != rowsOf.cend(); ++i) {
                InsertRow(db, date, w.key(), i.key(), i.value());
                ++rows;
            }
        }
        // Else the date's key would stay without rows: invisible, undeletable.
        if (rows == 0)
            RaiseError(QStringLiteral("没有可盘点的物品"));
    });
    return rows;
}

QList<StockTakeRow> StockTakeRows(Database& db, const QDate& date, qint64 warehouse)
{
    QList<StockTakeRow> rows;
    // The warehouse is bound twice, once for "? = 0" and once for the match, so 0 selects every
    // warehouse.
    Rows r = db.exec(QStringLiteral("SELECT a.autoid, a.djrq, a.ckid, a.wpid, a.kcsl, a.pdsl, a.cl, %1 FROM CK_PDDA a "
                                    "WHERE a.djrq = ? AND (? = 0 OR a.ckid = ?) ORDER BY a.ckid, a.wpid, a.autoid")
                         .arg(RemarkColumn(QStringLiteral("a"))),
                     {date, warehouse, warehouse});
    while (r.next())
        rows.append({r.value(0).toLongLong(), r.value(1).toDate(), r.value(2).toLongLong(), r.value(3).toLongLong(),
                     r.value(4).toDouble(), r.value(5).toDouble(), r.value(6).toDouble(), r.value(7).toString()});
    return rows;
}

ListQuery StockTakeListQuery(const QDate& date, qint64 warehouse, const QString& category)
{
    ListQuery q;
    // bz is a CASE expression here, so it gets an alias for the list to read the column by name.
    q.sql = QStringLiteral("SELECT a.autoid, a.djrq, a.ckid, a.wpid, a.kcsl, a.pdsl, a.cl, %1 AS bz, b.WP_NO AS wp_no, b.WP_MC AS wp_mc, "
                           "b.WP_XH AS wp_xh, b.WP_GG AS wp_gg, c.CK_MC AS ck_mc FROM CK_PDDA a "
                           "LEFT JOIN JC_WPINFO b ON a.wpid = b.ID LEFT JOIN JC_CKINFO c ON a.ckid = c.ID WHERE a.djrq = ?")
                .arg(RemarkColumn(QStringLiteral("a")));
    q.values << date;
    // Only a nonzero warehouse adds a filter and a bound value, keeping values in step with the
    // placeholders.
    if (warehouse != 0) {
        q.sql += QStringLiteral(" AND a.ckid = ?");
        q.values << warehouse;
    }
    // Every item is under the root.
    if (!category.isEmpty() && category != QStringLiteral("00000")) {
        // The category matches as a code prefix: "01" binds "01%". Items marked '*' drop out only
        // when a category filter is used.
        q.sql += QStringLiteral(" AND b.WP_SJBM LIKE ? AND COALESCE(b.WP_SFXJ, '') <> '*'");
        q.values << category + QLatin1Char('%');
    }
    q.sql += QStringLiteral(" ORDER BY a.ckid, a.wpid, a.autoid");
    return q;
}

void SetCountedQuantity(Database& db, const Session& who, qint64 rowId, double counted)
{
    db.runAction([&] {
        RequirePermission(db, who, kPermission);
        TCK_PDDA row(db);
        // CreateLoad returning false means no row has that autoid.
        if (!row.CreateLoad(rowId))
            RaiseError(QStringLiteral("盘点档案不存在"));
        // The lock is checked against the row's own date and warehouse, so the caller passes only
        // the row id.
        if (Adjusted(db, row.date(QStringLiteral("djrq")), row.integer(QStringLiteral("ckid"))))
            RaiseError(QStringLiteral("已生成报损、报溢单，不能再修改盘点数量"));
        row.setValue(QStringLiteral("pdsl"), counted);
        // Save runs BeforeWrite, which refuses a negative count and recomputes cl from the new
        // pdsl.
        row.Save();
    });
}

QList<qint64> StockTakeStaleItems(Database& db, const QDate& date, qint64 warehouse)
{
    const QHash<qint64, double> book = BookQuantities(db, date, warehouse);
    const QHash<qint64, double> snapshot = SnapshotQuantities(db, date, warehouse);
    QList<qint64> stale;
    // First pass: rows whose kcsl differs from the current book, where a missing book counts as 0.
    // Example: kcsl 12 with a book now of 10 is stale.
    for (auto i = snapshot.cbegin(); i != snapshot.cend(); ++i)
        if (!Equal(i.value(), book.value(i.key(), 0), kQuantityScale))
            stale << i.key();
    // Second pass: items with a nonzero book but no row. An item whose book is 0 and which has no
    // row is not stale.
    for (auto i = book.cbegin(); i != book.cend(); ++i)
        if (!snapshot.contains(i.key()) && !IsZero(i.value(), kQuantityScale))
            stale << i.key();
    // Hash order is arbitrary, so the ids are sorted; the first one is the item that
    // AdjustStockTake names.
    std::sort(stale.begin(), stale.end());
    return stale;
}

int RefreshStockTakeBook(Database& db, const Session& who, const QDate& date, qint64 warehouse)
{
    int changed = 0;
    db.runAction([&] {
        RequirePermission(db, who, kPermission);
        changed = 0;
        // A refresh after adjustment would change the differences the documents were built from.
        if (Adjusted(db, date, warehouse))
            RaiseError(kAdjustedAlready);
        const QHash<qint64, double> book = BookQuantities(db, date, warehouse);
        const QHash<qint64, double> snapshot = SnapshotQuantities(db, date, warehouse);
        for (qint64 item : StockTakeStaleItems(db, date, warehouse)) {
            // An item whose lines have all been cancelled has no book entry and is refreshed to 0.
            const double quantity = book.value(item, 0);
            if (snapshot.contains(item)) {
                // The counted quantity stays: it is what was found.
                Rows r = db.exec(QStringLiteral("SELECT autoid FROM CK_PDDA WHERE djrq = ? AND ckid = ? AND wpid = ?"), {date, warehouse, item});
                // Every row of the item is collected and updated, not only one.
                QList<qint64> ids;
                while (r.next())
                    ids << r.value(0).toLongLong();
                for (qint64 id : ids) {
                    TCK_PDDA row(db);
                    // A row that is gone by the time it is loaded is skipped.
                    if (!row.CreateLoad(id))
                        continue;
                    // Only kcsl changes; Save recomputes cl from the kept pdsl. Example: book 12
                    // becomes 10 with counted 11, so cl goes from -1 to 1.
                    row.setValue(QStringLiteral("kcsl"), quantity);
                    row.Save();
                }
            } else {
                // A row for an item the snapshot lacked starts with counted equal to book, so its
                // difference is 0.
                InsertRow(db, date, warehouse, item, quantity);
            }
            // The count is incremented once per stale item, whether the item had rows updated or a
            // row inserted.
            ++changed;
        }
    });
    return changed;
}

double StockTakeCost(Database& db, qint64 item, qint64 warehouse, const QDate& date)
{
    // The fixed cost is used only when FixedCostAt reports one in force; otherwise the code falls
    // through to the averages.
    if (IsFixedCostItem(db, item)) {
        bool found = false;
        const double cost = FixedCostAt(db, item, date, &found);
        if (found)
            return cost;
    }
    // The bound is taken before the next day, so lines dated on the stock-take date itself count
    // toward the average.
    const qint64 until = SequenceBeforeDate(date.addDays(1));
    // Never moved at a cost in this warehouse: the average of all warehouses,
    // then the item's own cost price.
    for (qint64 scope : {warehouse, qint64(0)}) {
        const double average = MovingAverageCost(db, item, scope, until);
        // A zero or negative average moves on to the next scope and then to WP_CBJG.
        if (Greater(average, 0, kPriceScale))
            return average;
    }
    // The result can be 0 when the item has no cost price; AdjustStockTake then treats it as
    // unpriced.
    return db.queryDouble(QStringLiteral("SELECT COALESCE(WP_CBJG, 0) FROM JC_WPINFO WHERE ID = ?"), {item});
}

StockTakeAdjustment AdjustStockTake(Database& db, const Session& who, const QDate& date, qint64 warehouse)
{
    // Warehouse 0 means every warehouse elsewhere; an adjustment must belong to exactly one.
    if (warehouse == 0)
        RaiseError(QStringLiteral("请指定仓库名称"));
    StockTakeAdjustment result;
    db.runAction([&] {
        // The loss and overflow documents are part of this action: their
        // windows' rights are not asked.
        RequirePermission(db, who, kPermission);
        // The result is reset inside the action so that ids left from a failed part of the run are
        // not returned.
        result = {};
        const QList<StockTakeRow> rows = StockTakeRows(db, date, warehouse);
        if (rows.isEmpty())
            RaiseError(QStringLiteral("没有此日期和仓库的盘点档案"));
        // Past this check, a stored record for this date and warehouse can only be one whose
        // documents are all deleted. The DELETE below drops it so the new record can take the key.
        if (Adjusted(db, date, warehouse))
            RaiseError(kAdjustedAlready);
        // Every document a former adjustment generated is deleted: it may run again.
        db.exec(QStringLiteral("DELETE FROM hl_stocktake_adjustment WHERE djrq = ? AND ckid = ?"), {date, warehouse});
        // The key refuses a second adjustment that got here at the same time.
        TRow record(db, QStringLiteral("hl_stocktake_adjustment"));
        record.setValue(QStringLiteral("djrq"), date);
        record.setValue(QStringLiteral("ckid"), warehouse);
        // The record is saved before the stale check and before the documents. idValue at the
        // final UPDATE identifies it.
        record.Save();

        const QList<qint64> changed = StockTakeStaleItems(db, date, warehouse);
        if (!changed.isEmpty()) {
            const QString number = db.scalar(QStringLiteral("SELECT WP_NO FROM JC_WPINFO WHERE ID = ?"), {changed.first()}).toString();
            // The dedicated type lets a window offer a refresh. Example: items 4, 7 and 9 are
            // stale; the message names item 4's WP_NO and the count 3.
            throw StockTakeStale(QStringLiteral("盘点后有已审核单据改变了账面库存（物品 %1 等 %2 项），")
                                     .arg(number)
                                     .arg(changed.size())
                                 + QString::fromUtf8(kStockTakeStaleRefusal));
        }

        StockDocument loss, overflow;
        // Both documents share the same header fields; only the kind differs, chosen by pointer.
        for (StockDocument* d : {&loss, &overflow}) {
            d->kind = d == &loss ? DocKinds::LossReport : DocKinds::OverflowReport;
            d->date = date;
            d->warehouse = warehouse;
            d->remark = QStringLiteral("盘点 %1").arg(date.toString(QStringLiteral("yyyy-MM-dd")));
        }
        const bool zeroPriceAllowed = SystemSwitch(db, Param::AllowZeroPrice);
        QStringList unpriced;
        for (const StockTakeRow& row : rows) {
            // Rows without a difference add no line. If every row matches, neither document is
            // saved, and a record with both ids 0 still counts as adjusted.
            if (IsZero(row.difference, kQuantityScale))
                continue;
            StockLine l;
            l.item = row.item;
            // The sign decides the document and the line keeps the magnitude. Example: book 10 and
            // counted 7 give cl -3, which becomes a loss line of 3.
            l.quantity = std::fabs(row.difference);
            l.price = StockTakeCost(db, row.item, warehouse, date);
            // Unpriced items are collected rather than refused one by one, so a single message can
            // name them all.
            if (!Greater(l.price, 0, kPriceScale) && !zeroPriceAllowed) {
                unpriced << db.scalar(QStringLiteral("SELECT WP_NO FROM JC_WPINFO WHERE ID = ?"), {row.item}).toString();
                continue;
            }
            l.cost = l.price;
            // Example: 3 units at a price of 2.5 give an amount of 7.5, rounded at kAmountScale.
            l.amount = Round(l.quantity * l.price, kAmountScale);
            (Less(row.difference, 0, kQuantityScale) ? loss : overflow).lines << l;
        }
        // Said for all such items at once, before any document is written.
        if (!unpriced.isEmpty())
            RaiseError(QStringLiteral("物品 %1 在盘点日期没有成本价，请先录入成本价").arg(unpriced.join(QStringLiteral("、"))));
        // An empty document is never saved, and its id in result stays 0.
        if (!loss.lines.isEmpty())
            result.loss = SaveStockDocumentOnBehalf(db, who, loss);
        if (!overflow.lines.isEmpty())
            result.overflow = SaveStockDocumentOnBehalf(db, who, overflow);
        // The stored ids are what AdjustedCondition later checks for existence.
        db.exec(QStringLiteral("UPDATE hl_stocktake_adjustment SET lossid = ?, overflowid = ?, %1 WHERE autoid = ?").arg(BumpRowVersion()),
                {result.loss, result.overflow, record.idValue()});
        // Every row of the date and warehouse is marked, including rows with no difference.
        db.exec(QStringLiteral("UPDATE CK_PDDA SET bz = ?, %1 WHERE djrq = ? AND ckid = ?").arg(BumpRowVersion()),
                {QString::fromUtf8(kStockTakeAdjustedRemark), date, warehouse});
    });
    return result;
}

QString StockTakeDeleteQuestion(Database& db, const QDate& date)
{
    QStringList names;
    // One name per warehouse that has rows on the date, in id order.
    Rows r = db.exec(QStringLiteral("SELECT DISTINCT ckid FROM CK_PDDA WHERE djrq = ? ORDER BY ckid"), {date});
    QList<qint64> warehouses;
    while (r.next())
        warehouses << r.value(0).toLongLong();
    for (qint64 w : warehouses)
        names << WarehouseName(db, w);
    return QStringLiteral("确定删除 %1 的盘点档案吗？（仓库：%2）").arg(date.toString(QStringLiteral("yyyy-MM-dd")), names.join(QStringLiteral("、")));
}

void DeleteStockTake(Database& db, const Session& who, const QDate& date)
{
    db.runAction([&] {
        RequirePermission(db, who, kPermission);
        if (db.queryInt(QStringLiteral("SELECT COUNT(*) FROM CK_PDDA WHERE djrq = ?"), {date}) == 0)
            RaiseError(QStringLiteral("盘点档案不存在"));
        // Every warehouse of the date is checked. A record whose documents are all gone, or that
        // generated none, does not block the delete.
        Rows r = db.exec(QStringLiteral("SELECT ckid, lossid, overflowid FROM hl_stocktake_adjustment WHERE djrq = ? ORDER BY ckid"), {date});
        QList<std::tuple<qint64, qint64, qint64>> adjustments;
        while (r.next())
            adjustments.append({r.value(0).toLongLong(), r.value(1).toLongLong(), r.value(2).toLongLong()});
        for (const auto& [warehouse, loss, overflow] : adjustments)
            if (DocumentExists(db, loss) || DocumentExists(db, overflow))
                RaiseError(QStringLiteral("%1 %2 的盘点已生成报损、报溢单，请先删除这些单据")
                               .arg(date.toString(QStringLiteral("yyyy-MM-dd")), WarehouseName(db, warehouse)));
        // Removing the hl_stocktake key last lets CreateStockTake build the date again.
        db.exec(QStringLiteral("DELETE FROM hl_stocktake_adjustment WHERE djrq = ?"), {date});
        db.exec(QStringLiteral("DELETE FROM CK_PDDA WHERE djrq = ?"), {date});
        db.exec(QStringLiteral("DELETE FROM hl_stocktake WHERE djrq = ?"), {date});
    });
}

}  // namespace hl
