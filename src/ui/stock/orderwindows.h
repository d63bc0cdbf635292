#pragma once
// Openers of the order windows and the order search windows.

#include <QList>

class QWidget;

namespace hl {

struct OrderForm;
class OrderEntry;

// "采购订单" in a tab on a new order prepared elsewhere, unsaved: the user
// completes and saves it there. The window, or nullptr when it was not opened.
OrderEntry* OpenPurchaseOrderDraft(const OrderForm& form);
// The search window of the kind (OrderKind) in a tab of the navigation window.
void OpenOrderSearch(int kind);
// The main window's commands of the order windows and the search windows,
// and the document openers of both order kinds.
void RegisterOrderCommands();
// The screenshot tour: the order and search windows, created and filled, not
// shown. The caller owns them.
QList<QWidget*> CreateOrderWindowsForTour(QWidget* parent);

}  // namespace hl
