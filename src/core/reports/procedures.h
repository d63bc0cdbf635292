#pragma once
// Queries that stand where the windows call stored procedures, with the same
// result columns.

#include "data/database.h"

namespace hl {

// First row, twelfth column: the approved stock of the item with this code.
Rows GetOrderStock(Database& db, const QString& itemCode);
double OrderStockQuantity(Database& db, const QString& itemCode);

// Outstanding purchase orders: per supplier (dwid, cgsl, fhsl, ddsl, dw_no, dw_mc) ...
Rows OutstandingPurchaseBySupplier(Database& db);
// ... one supplier's items (sub_wpid, wp_no, wp_mc, wp_xh, wp_gg, wp_jldw, cgsl, shsl, je) ...
Rows OutstandingPurchaseOfSupplier(Database& db, qint64 supplierId);
// ... per item (sub_wpid, ddsl, shsl, je, wp_no, wp_mc, wp_xh, wp_gg, wp_jldw) ...
Rows OutstandingPurchaseByItem(Database& db);
// ... one item's suppliers (dwid, ddsl, dhsl, ye, dw_no, dw_mc).
Rows OutstandingPurchaseOfItem(Database& db, qint64 itemId);

}  // namespace hl
