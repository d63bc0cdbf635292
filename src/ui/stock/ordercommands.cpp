/*
 * Registers the commands and document-registry openers for sales and purchase orders, and opens
 * order and order-search windows for them. Every order window goes through openOrder, which builds
 * the window of the kind, then either loads an existing order or prepares a new one, and deletes
 * the window when that fails, so callers get a ready window or null. Command and tab openers hand
 * the window to HostWindow. Modal openers run it with execModal and delete it afterwards.
 * RegisterOrderCommands has to run before any of these commands or registry kinds are used.
 */
#include "common/appcontext.h"
#include "common/commands.h"
#include "common/messages.h"
#include "data/documents.h"
#include "security/actions.h"
#include "stock/orderqueries.h"
#include "stock/orders.h"
#include "stock/ordersearchwindow.h"
#include "stock/orderwindows.h"
#include "stock/purchaseorderwindow.h"
#include "stock/salesorderwindow.h"

#include <QDateEdit>

namespace hl {

namespace {

// The order window of the kind on the order `id` (a new order for 0); a tab
// of an existing order is titled with its unit's name.
OrderEntry* openOrder(int kind, qint64 id, OpenMode mode, bool titled)
{
    // The caption stays empty for a new order or an untitled open; if the unit-name lookup fails,
    // the window still opens without a title.
    QString caption;
    if (titled && id > 0) {
        const QString kindName = kind == OrderKind::Purchase ? QStringLiteral(" 采购订单") : QStringLiteral(" 销售订单");
        Guarded(MainWidget(), [&] { caption = OrderUnitName(*App().db, id) + kindName; });
    }
    OrderEntry* w = kind == OrderKind::Purchase ? static_cast<OrderEntry*>(new PurchaseOrderWindow(caption))
                                                : static_cast<OrderEntry*>(new SalesOrderWindow(caption));
    // An id of 0 or less prepares a new order; a false from either path means no usable window, so
    // it is deleted here rather than returned.
    const bool ok = id > 0 ? w->openDocument(id, mode) : w->prepareNew();
    if (!ok) {
        delete w;
        return nullptr;
    }
    return w;
}

// Each kind gets three openers: a menu command for a new order, a tab opener titled with the
// unit's name, and a modal opener that reports whether the order changed.
void registerKind(int kind)
{
    RegisterCommand(EntryCommand(kind), [kind] {
        if (HasApp())
            if (OrderEntry* w = openOrder(kind, 0, OpenMode::Edit, false))
                HostWindow(w);
    });
    DocumentRegistry::instance().registerTab(kind, [kind](qint64 id) {
        if (OrderEntry* w = openOrder(kind, id, OpenMode::Edit, true))
            HostWindow(w);
    });
    DocumentRegistry::instance().registerModal(kind, [kind](qint64 id, OpenMode mode) {
        OrderEntry* w = openOrder(kind, id, mode, false);
        if (!w)
            return false;
        const bool changed = w->execModal(MainWidget());
        // The modal window is owned and deleted here, so the registry's caller sees only the
        // changed flag.
        delete w;
        return changed;
    });
}

}  // namespace

OrderEntry* OpenPurchaseOrderDraft(const OrderForm& form)
{
    if (!HasApp())
        return nullptr;
    auto* w = new PurchaseOrderWindow;
    if (!w->loadDraft(form)) {
        delete w;
        return nullptr;
    }
    // A draft that could not be loaded, or a window the host did not take, both give null.
    return HostWindow(w) ? w : nullptr;
}

void OpenOrderSearch(int kind)
{
    if (!HasApp())
        return;
    auto* w = new OrderSearchWindow(kind);
    if (HostWindow(w))
        w->search();
}

void RegisterOrderCommands()
{
    registerKind(OrderKind::Sales);
    registerKind(OrderKind::Purchase);
    // Two command names open the sales search and two open the purchase search.
    RegisterCommand(QStringLiteral("act_ddcx_ok"), [] { OpenOrderSearch(OrderKind::Sales); });
    RegisterCommand(QStringLiteral("act_xsddcz_ok"), [] { OpenOrderSearch(OrderKind::Sales); });
    RegisterCommand(QStringLiteral("act_cgddcz_ok"), [] { OpenOrderSearch(OrderKind::Purchase); });
    RegisterCommand(QStringLiteral("act_cgddgl_ok"), [] { OpenOrderSearch(OrderKind::Purchase); });
}

QList<QWidget*> CreateOrderWindowsForTour(QWidget*)
{
    if (!HasApp())
        return {};
    QList<QWidget*> windows;
    for (int kind : {OrderKind::Sales, OrderKind::Purchase}) {
        // The newest order of the demo company, or a new one.
        QList<qint64> ids;
        Guarded(MainWidget(), [&] { ids = OrderBrowseIds(*App().db, kind); });
        // An empty id list gives 0 from value(0), which openOrder takes as a new order.
        if (OrderEntry* w = openOrder(kind, ids.value(0), OpenMode::Edit, false)) {
            // Closing does not delete these windows, so the list handed back stays valid for the
            // caller.
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            windows << w;
        }
        auto* search = new OrderSearchWindow(kind);
        search->setAttribute(Qt::WA_DeleteOnClose, false);
        search->resize(1000, 560);
        // The demo company's orders lie anywhere in its year.
        search->fromField()->setDate(search->toField()->date().addYears(-1));
        search->search();
        windows << search;
    }
    return windows;
}

}  // namespace hl
