#include "common/appcontext.h"
#include "common/commands.h"
#include <QDateEdit>
#include "stock/orders.h"
#include "stock/ordersearchwindow.h"
#include "stock/orderwindows.h"

namespace hl {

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
