#pragma once
// Order progress: the one completion rule for approval, cancellation, line
// deletion and repair.

#include <QList>
#include <QSet>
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

// The orders a stock document's lines count for: `orders` those its lines
// are drawn from or return against (sub_ddid of a delivery or receipt, the
// order of sub_ddsubid, or the order behind a returned delivery line; a
// return's sub_ddid names the delivery and is never read as an order), and
// `boughtFor` the sales orders its purchase receipt lines were bought for.
// Read them before deleting lines.
void OrdersOfDocument(Database& db, qint64 documentId, QSet<qint64>* orders, QSet<qint64>* boughtFor);
// RefreshOrderProgress for each of those orders, ascending so callers lock
// them in one order; the drawn ones refuse when force-completed.
void RefreshOrders(Database& db, const QSet<qint64>& orders, const QSet<qint64>& boughtFor);

// What differs between the order's stored progress and its documents, one
// text per column or state that differs; empty when they agree.
QStringList OrderProgressFaults(Database& db, qint64 orderId);
// The same over every order.
QStringList AllOrderProgressFaults(Database& db);
// Repair: every order's progress recomputed in one action; force-completed
// orders keep their mark. Returns how many orders had faults.
int RepairOrderProgress(Database& db);

}  // namespace hl
