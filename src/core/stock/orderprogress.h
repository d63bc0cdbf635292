#pragma once
// Order progress: the one completion rule for approval, cancellation, line
// deletion and repair.

#include <QtGlobal>

namespace hl {
class Database;

// Recomputes the quantities the order's lines track from the stock documents
// (drawn, approved delivered or received, approved returned, bought for a
// sales order line) and its state: "正常完成" when no line is open (ordered −
// approved delivered + approved returned > 0), open otherwise; "强制完成" is
// kept. A force-completed order refuses with "单据编号：" + number + " 强制完成"
// when `refuseForced`.
void RefreshOrderProgress(Database& db, qint64 orderId, bool refuseForced);

}  // namespace hl
