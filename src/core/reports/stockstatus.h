#pragma once
// Stock status ("库存状况"), the stock ledger of an item ("库存明细账"), the
// shortage list ("缺料表") and projected stock. They read, never write.
//
// Projected stock of an item (one warehouse or all), each term a quantity:
//   approved stock     the stored balance (stock/balance.h): sub_fg × sub_wpsl
//                      over approved stock document lines; unapproved
//                      documents are not stock.
//   + open purchases   per line of an approved (shzt 1), not completed (DJZT 0)
//                      purchase order: ordered − approved received + approved
//                      returned, when above 0.
//   + open production  0: production orders arrive with their own issue.
//   − open sales       the same open quantity over approved, not completed
//                      sales orders.
//   − open requirements 0: material requirements (requisitions) arrive with
//                      their own issue.
// An order line's warehouse is its own, else its order's.

#include "masterdata/listquery.h"
#include "stock/orders.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

namespace hl {
class Database;

struct StockStatusFilter {
    qint64 warehouse = 0;  // 0: all warehouses
    QDate asOf;            // null or today: the stored balance; else lines dated up to it
    bool byBatch = false;  // split by sub_ph (always from the lines: the balance keeps no batch)
    // One level of the item tree: its nodes (children of this code, "00000"
    // at the top), a group summing every item whose code begins with its own.
    QString parentCode = QStringLiteral("00000");
    bool flat = false;     // "全部列表": every item that is not a group, no tree
};
// Columns: id, wp_sfxj, wp_ccbm, wp_no, wp_mc, wp_xh, wp_gg, wp_jldw, wp_iscpf,
// wp_bz, [sub_ph,] zsl (quantity), zje (value at the lines' costs). By code,
// then batch. Items and groups without stock show 0.
// An operator restricted to granted items and warehouses sees and sums only
// those (groups above a granted one are shown, to walk down to it).
ListQuery StockStatusQuery(const StockStatusFilter& filter, const QDate& today, const Session& who);

struct StockLedgerFilter {
    qint64 item = 0;
    qint64 warehouse = 0;  // 0: all
    QDate from, to;        // both included; null: open
    bool byBatch = false;
    QString batch;         // with byBatch: the batch (sub_ph) followed
};
// One row per approved line of the item, by (date, receipts before issues,
// line id): autoid, sub_id, djbh, djlx, sub_djrq, sub_ckid, sub_ph, sub_cbj,
// sub_bz, dw_mc, rksl (receipt quantity or NULL), cksl (issue quantity or
// NULL), ysl (running quantity), yye (running value). Running figures
// include the lines before `from`. All warehouses are those the operator may see.
ListQuery StockLedgerQuery(const StockLedgerFilter& filter, const Session& who);

// "缺料表" of a warehouse: every limit row whose minimum exceeds the projected
// stock of its pair: autoid, wpid, xx1, xx2, ynsl (projected stock), qks
// (minimum − projected), wp_no, wp_mc, wp_xh, wp_gg, wp_jldw, wp_dwid, dw_no,
// dw_mc (usual supplier). By item number. Only items the operator may see.
ListQuery ShortageListQuery(qint64 warehouse, const Session& who);

// "生成采购订单": a new purchase order (not saved; the window completes and
// saves it) for the warehouse (0: the last purchase order's), one line per
// ticked item still short there, ordering its shortage, in the list's order.
// Items no longer short (or not granted) are left out. When every line's
// item has the same usual supplier, the order is his.
OrderForm PurchaseOrderFromShortage(Database& db, const Session& who, qint64 warehouse, const QList<qint64>& items);

// Projected stock per item that has any term: wpid, wp_no, wp_mc, wp_xh,
// wp_gg, wp_jldw, zsl, cgddsl, scsl, xsddsl, xqsl, ynsl. By item number.
// Warehouse 0: the warehouses the operator may see; only items he may see.
ListQuery ProjectedStockQuery(qint64 warehouse, const Session& who);

struct ProjectedStock {
    double stock = 0;
    double purchases = 0;
    double production = 0;
    double sales = 0;
    double requirements = 0;
    double projected = 0;
};
// Warehouse 0: the warehouses the operator may see.
ProjectedStock ProjectedStockOf(Database& db, qint64 warehouse, qint64 item, const Session& who);

}  // namespace hl
