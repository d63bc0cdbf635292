/*
 * Builds the SQL text and bound values (ListQuery) for the stock status list, an item's ledger,
 * the shortage list and the projected stock, and runs two of them to fill a purchase order and one
 * item's projection. Each query is built by appending fragments, and values must be appended in
 * the same order as their placeholders appear in the text. Warehouse and item visibility come from
 * the operator's Session as SqlCondition fragments. Stock is read from hl_stock_balance and
 * approved dbjlsub lines (sub_sh = 1), and open orders from XS_DD with XS_DDSUB.
 */
#include "reports/stockstatus.h"

#include "data/amounts.h"
#include "data/database.h"
#include "data/doctypes.h"
#include "db/dblink.h"
#include "security/datascope.h"

#include <QSet>

namespace hl {

namespace {

// %1 is the table alias; a null WP_SFXJ becomes '' so the group mark compares as text.
const QString kItemColumns = QStringLiteral(
    "%1.ID AS id, COALESCE(%1.WP_SFXJ, '') AS wp_sfxj, %1.WP_CCBM AS wp_ccbm, %1.WP_NO AS wp_no, %1.WP_MC AS wp_mc,"
    " %1.WP_XH AS wp_xh, %1.WP_GG AS wp_gg, %1.WP_JLDW AS wp_jldw, %1.WP_ISCPF AS wp_iscpf, %1.WP_BZ AS wp_bz");

// The chosen warehouse, or with none the warehouses the operator may see.
SqlCondition warehouseCondition(qint64 warehouse, const Session& who, const QString& column)
{
    // Only a positive id picks one warehouse; 0 or less falls back to the operator's scope.
    if (warehouse > 0)
        return {QStringLiteral(" AND %1 = ?").arg(column), {warehouse}};
    return WarehouseScope(who, column);
}

// Quantity and value per item (and batch). Today without batches the
// quantity is the stored balance; the value needs the lines' costs, which
// the balance does not keep. A past date or batches sum the lines alone.
ListQuery itemStock(const StockStatusFilter& f, const QDate& today, const Session& who)
{
    ListQuery q;
    // The stored balance is used only without batches and for a null date, today or later; e.g.
    // yesterday takes the lines path with a date filter.
    const bool stored = !f.byBatch && (f.asOf.isNull() || f.asOf >= today);
    // A null batch becomes '' so lines without one group together.
    const QString batch = f.byBatch ? QStringLiteral("COALESCE(sub_ph, '')") : QString();
    if (stored) {
        // One aggregate over both sources, so no plan has to join two derived tables.
        const SqlCondition balance = warehouseCondition(f.warehouse, who, QStringLiteral("ckid"));
        const SqlCondition lines = warehouseCondition(f.warehouse, who, QStringLiteral("sub_ckid"));
        // Balance rows carry quantity with value 0, and approved lines carry value (sub_fg ×
        // quantity × cost) with quantity 0; summing per wpid yields both in one pass.
        q.sql = QStringLiteral("SELECT t.wpid, SUM(t.q) AS zsl, SUM(t.v) AS zje FROM ("
                               "SELECT wpid, quantity AS q, CAST(0 AS DOUBLE PRECISION) AS v FROM hl_stock_balance WHERE 1 = 1%1"
                               " UNION ALL SELECT sub_wpid, CAST(0 AS DOUBLE PRECISION), sub_fg * sub_wpsl * sub_cbj FROM dbjlsub"
                               " WHERE sub_sh = 1%2) t GROUP BY t.wpid")
                    .arg(balance.sql, lines.sql);
        // Balance values first, then line values, matching %1 before %2.
        q.values << balance.values << lines.values;
        return q;
    }
    q.sql = QStringLiteral("SELECT sub_wpid AS wpid%1, SUM(sub_fg * sub_wpsl) AS zsl, SUM(sub_fg * sub_wpsl * sub_cbj) AS zje"
                           " FROM dbjlsub WHERE sub_sh = 1")
                .arg(f.byBatch ? QStringLiteral(", ") + batch + QStringLiteral(" AS sub_ph") : QString());
    // A future date adds no filter, so it sums every approved line.
    if (!f.asOf.isNull() && f.asOf < today) {
        q.sql += QStringLiteral(" AND sub_djrq <= ?");
        q.values << f.asOf;
    }
    const SqlCondition lines = warehouseCondition(f.warehouse, who, QStringLiteral("sub_ckid"));
    q.sql += lines.sql;
    q.values << lines.values;
    q.sql += QStringLiteral(" GROUP BY sub_wpid") + (f.byBatch ? QStringLiteral(", ") + batch : QString());
    return q;
}

// Projected stock terms per item; see the header for their definitions.
// Over all warehouses, those the operator may see (`who` null: every one).
ListQuery projected(qint64 warehouse, const Session* who = nullptr)
{
    const auto scope = [&](const QString& column) {
        if (warehouse > 0)
            return SqlCondition{QStringLiteral(" AND %1 = ?").arg(column), {warehouse}};
        return who ? WarehouseScope(*who, column) : SqlCondition{};
    };
    ListQuery q;
    // ynsl = balance + open purchase quantity − open sales quantity; scsl and xqsl are always 0
    // here.
    q.sql = QStringLiteral(
        "SELECT t.wpid, SUM(t.zsl) AS zsl, SUM(t.cgddsl) AS cgddsl, CAST(0 AS DOUBLE PRECISION) AS scsl, SUM(t.xsddsl) AS xsddsl,"
        " CAST(0 AS DOUBLE PRECISION) AS xqsl, SUM(t.zsl) + SUM(t.cgddsl) - SUM(t.xsddsl) AS ynsl FROM ("
        " SELECT b.wpid, b.quantity AS zsl, CAST(0 AS DOUBLE PRECISION) AS cgddsl, CAST(0 AS DOUBLE PRECISION) AS xsddsl"
        " FROM hl_stock_balance b WHERE 1 = 1");
    const SqlCondition balance = scope(QStringLiteral("b.ckid"));
    q.sql += balance.sql;
    q.values << balance.values;
    // Open quantity per approved line (shzt = 1, DJZT 0) is ordered − delivered + returned, e.g.
    // 10 − 7 + 1 = 4; the warehouse is the line's when positive, otherwise the header's.
    q.sql += QStringLiteral(
        " UNION ALL SELECT o.wpid, CAST(0 AS DOUBLE PRECISION), CASE WHEN o.djlx = %1 THEN o.qty ELSE 0 END,"
        " CASE WHEN o.djlx = %2 THEN o.qty ELSE 0 END FROM ("
        " SELECT d.SUB_WPID AS wpid, h.djlx,"
        " CASE WHEN COALESCE(d.sub_ckid, 0) > 0 THEN d.sub_ckid ELSE COALESCE(h.CKID, 0) END AS ckid,"
        " COALESCE(d.SUB_DDSL, 0) - COALESCE(d.sub_sjfhsl, 0) + COALESCE(d.sub_sjthsl, 0) AS qty"
        " FROM XS_DDSUB d JOIN XS_DD h ON h.ID = d.SUB_FID"
        " WHERE h.djlx IN (%2, %1) AND h.shzt = 1 AND COALESCE(h.DJZT, 0) = 0 AND d.SUB_WPID IS NOT NULL) o"
        " WHERE o.qty >= ?").arg(DocKinds::PurchaseOrder).arg(DocKinds::SalesOrder);
    // Lines below the quantity tolerance are dropped, including negative ones from over-delivery.
    q.values << Tolerance(kQuantityScale);
    // The scope applies to the resolved o.ckid, so a line's own warehouse counts before the
    // header's.
    const SqlCondition orders = scope(QStringLiteral("o.ckid"));
    q.sql += orders.sql;
    q.values << orders.values;
    q.sql += QStringLiteral(") t GROUP BY t.wpid");
    return q;
}

}  // namespace

ListQuery StockStatusQuery(const StockStatusFilter& f, const QDate& today, const Session& who)
{
    const ListQuery stock = itemStock(f, today, who);
    const QString batchColumn = f.byBatch ? QStringLiteral(" COALESCE(s.sub_ph, '') AS sub_ph,") : QString();
    ListQuery q;
    // Flat lists scope the listed items (w); the tree scopes the items summed under each node (i).
    const SqlCondition items = ItemScope(who, QStringLiteral("%1.WP_CCBM").arg(f.flat ? QStringLiteral("w") : QStringLiteral("i")));
    if (f.flat) {
        // Every non-group item appears, with 0 when it has no stock; with batches there is one row
        // per batch.
        q.sql = QStringLiteral("SELECT %1,%2 COALESCE(s.zsl, 0) AS zsl, COALESCE(s.zje, 0) AS zje FROM JC_WPINFO w"
                               " LEFT JOIN (%3) s ON s.wpid = w.ID WHERE COALESCE(w.WP_SFXJ, '') <> '*'%5"
                               " ORDER BY w.WP_CCBM,%4 w.ID")
                    .arg(kItemColumns.arg(QStringLiteral("w")), batchColumn, stock.sql,
                         f.byBatch ? QStringLiteral(" sub_ph,") : QString(), items.sql);
        q.values = stock.values;
        q.values << items.values;
        return q;
    }
    // A node sums every item whose code begins with its own (itself included),
    // of those the operator may see; groups above a granted one stay visible.
    const SqlCondition nodes = ItemScope(who, QStringLiteral("n.WP_CCBM"), true);
    const QString nodeColumns = QStringLiteral("n.ID, n.WP_SFXJ, n.WP_CCBM, n.WP_NO, n.WP_MC, n.WP_XH, n.WP_GG, n.WP_JLDW, n.WP_ISCPF, n.WP_BZ");
    // Lists the children of parentCode and sums every item whose WP_CCBM starts with the node's
    // code, e.g. node "01" sums "01", "0101" and "0102".
    q.sql = QStringLiteral("SELECT %1,%2 COALESCE(SUM(s.zsl), 0) AS zsl, COALESCE(SUM(s.zje), 0) AS zje FROM JC_WPINFO n"
                           " LEFT JOIN JC_WPINFO i ON SUBSTR(i.WP_CCBM, 1, LENGTH(n.WP_CCBM)) = n.WP_CCBM%7"
                           " LEFT JOIN (%3) s ON s.wpid = i.ID WHERE n.WP_SJBM = ?%8"
                           " GROUP BY %4%5 ORDER BY n.WP_CCBM,%6 n.ID")
                .arg(kItemColumns.arg(QStringLiteral("n")), batchColumn, stock.sql, nodeColumns,
                     f.byBatch ? QStringLiteral(", COALESCE(s.sub_ph, '')") : QString(),
                     f.byBatch ? QStringLiteral(" sub_ph,") : QString(), items.sql, nodes.sql);
    // Values in the order of the text: the items' scope, the stock, the level.
    q.values = items.values;
    q.values << stock.values << f.parentCode << nodes.values;
    return q;
}

ListQuery StockLedgerQuery(const StockLedgerFilter& f, const Session& who)
{
    // The order is the query's: nothing is renumbered, so reading never writes.
    const QString order = QStringLiteral("s.sub_djrq, s.sub_fg DESC, s.autoid");
    ListQuery q;
    // Running ysl and yye cover every approved line of the item in scope up to the end date; on
    // one date receipts (sub_fg 1) precede issues, then autoid.
    q.sql = QStringLiteral(
                "SELECT * FROM (SELECT s.autoid, s.sub_id, h.djbh, s.sub_djlx AS djlx, s.sub_djrq, s.sub_fg, s.sub_ckid,"
                " COALESCE(s.sub_ph, '') AS sub_ph, s.sub_cbj, s.sub_bz, u.dw_mc,"
                " CASE WHEN s.sub_fg = 1 THEN s.sub_wpsl END AS rksl, CASE WHEN s.sub_fg = -1 THEN s.sub_wpsl END AS cksl,"
                " SUM(s.sub_fg * s.sub_wpsl) OVER (ORDER BY %1 ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS ysl,"
                " SUM(s.sub_fg * s.sub_wpsl * s.sub_cbj) OVER (ORDER BY %1 ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS yye"
                " FROM dbjlsub s LEFT JOIN dbjl h ON h.ID = s.sub_id LEFT JOIN JC_DWINFO u ON u.ID = h.DWID"
                " WHERE s.sub_wpid = ? AND s.sub_sh = 1")
                .arg(order);
    q.values << f.item;
    const SqlCondition warehouses = warehouseCondition(f.warehouse, who, QStringLiteral("s.sub_ckid"));
    q.sql += warehouses.sql;
    q.values << warehouses.values;
    if (f.byBatch) {
        q.sql += QStringLiteral(" AND COALESCE(s.sub_ph, '') = ?");
        q.values << (f.batch.isNull() ? QStringLiteral("") : f.batch);  // a null text would bind NULL
    }
    // The end date filters inside, so lines after the period never enter the running figures.
    if (!f.to.isNull()) {
        q.sql += QStringLiteral(" AND s.sub_djrq <= ?");
        q.values << f.to;
    }
    // The period's start filters outside, so earlier lines still count in the running figures.
    q.sql += QStringLiteral(") l");
    if (!f.from.isNull()) {
        q.sql += QStringLiteral(" WHERE l.sub_djrq >= ?");
        q.values << f.from;
    }
    // Repeats the window's order so the running figures read top to bottom.
    q.sql += QStringLiteral(" ORDER BY l.sub_djrq, l.sub_fg DESC, l.autoid");
    return q;
}

ListQuery ShortageListQuery(qint64 warehouse, const Session& who)
{
    // Without a session the projection is limited only by the warehouse given; rows also need
    // a.CKID equal to it. qks = XX1 − ynsl, e.g. 50 − 42 = 8.
    const ListQuery p = projected(warehouse);
    const SqlCondition items = ItemScope(who, QStringLiteral("w.WP_CCBM"));
    ListQuery q;
    q.sql = QStringLiteral(
                "SELECT a.AUTOID AS autoid, a.WPID AS wpid, a.XX1 AS xx1, a.XX2 AS xx2, COALESCE(p.ynsl, 0) AS ynsl,"
                " a.XX1 - COALESCE(p.ynsl, 0) AS qks, w.WP_NO AS wp_no, w.WP_MC AS wp_mc, w.WP_XH AS wp_xh, w.WP_GG AS wp_gg,"
                " w.WP_JLDW AS wp_jldw, w.wp_dwid, d.dw_no, d.dw_mc"
                " FROM JC_KCSX a LEFT JOIN (%1) p ON p.wpid = a.WPID LEFT JOIN JC_WPINFO w ON w.ID = a.WPID"
                " LEFT JOIN JC_DWINFO d ON d.ID = w.wp_dwid"
                " WHERE a.CKID = ? AND a.XX1 - COALESCE(p.ynsl, 0) >= ?%2 ORDER BY w.WP_NO, a.AUTOID")
                .arg(p.sql, items.sql);
    q.values = p.values;
    // Projection values first, then warehouse, tolerance and item scope, in the text's order.
    q.values << warehouse << Tolerance(kQuantityScale) << items.values;
    return q;
}

OrderForm PurchaseOrderFromShortage(Database& db, const Session& who, qint64 warehouse, const QList<qint64>& items)
{
    // The warehouse comes from the argument when positive, otherwise from
    // tdblink(db).LastWarehouse for purchases.
    OrderForm f = NewOrderForm(db, who, OrderKind::Purchase);
    f.warehouseId = warehouse > 0 ? warehouse : tdblink(db).LastWarehouse(OrderKind::Purchase);
    const ListQuery q = ShortageListQuery(f.warehouseId, who);
    Rows r = db.exec(q.sql, q.values);
    QSet<qint64> suppliers;
    while (r.next()) {
        // Only ticked items that are still short get a line, with the shortage qks as quantity;
        // other ticked items are skipped silently.
        const qint64 item = r.value(QStringLiteral("wpid")).toLongLong();
        if (!items.contains(item))
            continue;
        OrderLineForm l;
        l.itemId = item;
        l.quantity = r.value(QStringLiteral("qks")).toDouble();
        f.lines << l;
        suppliers << r.value(QStringLiteral("wp_dwid")).toLongLong();
    }
    // Over the lines made only: a ticked item no longer short has no say.
    if (suppliers.size() == 1 && *suppliers.begin() > 0)
        f.unitId = *suppliers.begin();
    return f;
}

ListQuery ProjectedStockQuery(qint64 warehouse, const Session& who)
{
    // Unlike the shortage list, the projection here is limited to the operator's warehouses.
    const ListQuery p = projected(warehouse, &who);
    const SqlCondition items = ItemScope(who, QStringLiteral("w.WP_CCBM"));
    ListQuery q;
    q.sql = QStringLiteral("SELECT p.wpid, w.WP_NO AS wp_no, w.WP_MC AS wp_mc, w.WP_XH AS wp_xh, w.WP_GG AS wp_gg, w.WP_JLDW AS wp_jldw,"
                           " p.zsl, p.cgddsl, p.scsl, p.xsddsl, p.xqsl, p.ynsl FROM (%1) p JOIN JC_WPINFO w ON w.ID = p.wpid"
                           " WHERE 1 = 1%2 ORDER BY w.WP_NO, p.wpid")
                .arg(p.sql, items.sql);
    q.values = p.values;
    q.values << items.values;
    return q;
}

ProjectedStock ProjectedStockOf(Database& db, qint64 warehouse, qint64 item, const Session& who)
{
    const ListQuery p = projected(warehouse, &who);
    QVariantList values = p.values;
    values << item;
    // With no row for the item the fields keep ProjectedStock's initial values.
    Rows r = db.exec(QStringLiteral("SELECT zsl, cgddsl, scsl, xsddsl, xqsl, ynsl FROM (%1) p WHERE p.wpid = ?").arg(p.sql), values);
    ProjectedStock s;
    if (r.next()) {
        s.stock = r.value(0).toDouble();
        s.purchases = r.value(1).toDouble();
        s.production = r.value(2).toDouble();
        s.sales = r.value(3).toDouble();
        s.requirements = r.value(4).toDouble();
        s.projected = r.value(5).toDouble();
    }
    return s;
}

}  // namespace hl
