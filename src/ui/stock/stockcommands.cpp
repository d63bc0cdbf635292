/*
 * Wires the stock commands together and builds the stock windows for the tour.
 * RegisterStockCommands registers the cost-management command and then each group's own
 * registrations. CreateStockWindowsForTour opens a cost-management window down to a level of
 * items, makes a cost sheet for its first item row, and then appends each group's tour windows in
 * a fixed order.
 */
#include "common/appcontext.h"
#include "common/commands.h"
#include "common/datagrid.h"
#include "masterdata/codetree.h"
#include "data/database.h"
#include "stock/costmanagementwindow.h"
#include "stock/costsheetdialog.h"
#include "stock/documentwindows.h"
#include "stock/orderwindows.h"
#include "stock/salesdeliverywindow.h"
#include "stock/stockwindows.h"

namespace hl {

void OpenCostManagement()
{
    if (HasApp())
        HostWindow(new CostManagementWindow);
}

void RegisterStockCommands()
{
    RegisterCommand(QString::fromLatin1(kCostManagementCommand), [] { OpenCostManagement(); });
    RegisterEntryCommands();
    RegisterDocumentWindowCommands();
    RegisterOrderCommands();
    RegisterOpeningCommands();
    RegisterStockTakeCommands();
    RegisterStockStatusCommands();
    RegisterLimitCommands();
}

QList<QWidget*> CreateStockWindowsForTour(QWidget* parent)
{
    if (!HasApp())
        return {};
    // Top-level here: hosted it would live in a tab. Opened down to the first
    // level that lists items.
    auto* costs = new CostManagementWindow;
    costs->setAttribute(Qt::WA_DeleteOnClose, false);
    costs->resize(1000, 620);
    // At most three levels are opened; drilling stops early when the list is empty or the level no
    // longer changes.
    for (int depth = 0; depth < 3 && !costs->items()->isEmpty(); ++depth) {
        const QString before = costs->level();
        costs->drillDown(0);
        if (costs->level() == before)
            break;
    }
    qint64 item = 0;
    // Group rows are skipped; when no other row is found, item stays 0.
    for (int row = 0; row < costs->items()->rowCount() && item == 0; ++row)
        if (!IsGroupMark(costs->items()->value(row, QStringLiteral("WP_SFXJ"))))
            item = costs->items()->value(row, QStringLiteral("ID")).toLongLong();
    auto* sheet = new CostSheetDialog(NewCostSheetForm(*App().db, item, App().session), parent);
    return QList<QWidget*>{costs, sheet} + CreateEntryWindowsForTour(parent) + CreateDocumentWindowsForTour(parent)
        + CreateOrderWindowsForTour(parent) + CreateStockTakeWindowsForTour(parent)
        + CreateStockStatusWindowsForTour(parent) + CreateOpeningWindowsForTour(parent)
        + CreateLimitWindowsForTour(parent);
}

}  // namespace hl
