#pragma once
// What orders ask of production: work instruction lines for approved sales
// orders, the order bill of materials and the material planning of open
// purchase orders. Production fills these from above when it starts; until
// then each does nothing, so stock never includes production.

#include <QtGlobal>
#include <functional>

namespace hl {
class Database;

struct OrderHooks {
    // A sales order was approved: one work instruction line per order line.
    std::function<void(Database&, qint64 orderId)> salesOrderApproved;
    // Its approval is being cancelled: remove those lines again.
    std::function<void(Database&, qint64 orderId)> salesOrderApprovalCancelled;
    // An order is being deleted (kind 1 or 2): its bill of materials and
    // planning results go with it.
    std::function<void(Database&, qint64 orderId, int kind)> orderDeleting;
    // Purchase orders were saved, approved, cancelled or deleted: material
    // planning allocates the open purchase orders again.
    std::function<void(Database&)> purchaseOrdersChanged;
};

// Replaces the hooks (an empty function does nothing).
void SetOrderHooks(const OrderHooks& hooks);
const OrderHooks& CurrentOrderHooks();

}  // namespace hl
