#pragma once
// Order progress: the one completion rule for approval, cancellation, line
// deletion and repair.

#include <QList>
#include <QStringList>
#include <QtGlobal>

namespace hl {
class Database;

// Recomputes the quantities the order's lines track from the stock documents
// (drawn, approved delivered or received, approved returned, bought for a
// sales order line) and its state: "正常完成" when no line is open (ordered −
// approved delivered + approved returned > 0), open otherwise; "强制完成" is
// kept. A force-completed order refuses with "单据编号：" + number + " 强制完成"
// when `refuseForced`.
//
// A return (kind 22) counts for the order line it names in sub_ddsubid, or,
// without one, for the order line of the delivery line it returns
// (sub_xsddsubid); its sub_ddid holds the delivery, never read as an order.
// SUB_THSL (returned, approved or not) is kept beside SUB_FHSL, so the open
// quantity ddsl − fhsl + thsl of the look-ups follows the same documents.
// The order row is locked first: two workstations refreshing one order wait
// for each other instead of both writing sums that miss the other's lines.
// An order without lines is left open.
void RefreshOrderProgress(Database& db, qint64 orderId, bool refuseForced);

// The orders a stock document's lines count for (the order of sub_ddsubid,
// the order behind a returned delivery line, the sales order a purchase
// receipt line was bought for), ascending, so callers lock them in one order.
// Read them before deleting lines.
QList<qint64> OrdersOfDocument(Database& db, qint64 documentId);
// RefreshOrderProgress for each of those orders.
void RefreshOrders(Database& db, const QList<qint64>& orderIds, bool refuseForced);

// What differs between the order's stored progress and its documents, one
// text per column or state that differs; empty when they agree.
QStringList OrderProgressFaults(Database& db, qint64 orderId);
// The same over every order.
QStringList AllOrderProgressFaults(Database& db);
// Repair: every order's progress recomputed in one action; force-completed
// orders keep their mark. Returns how many orders had faults.
int RepairOrderProgress(Database& db);

}  // namespace hl
