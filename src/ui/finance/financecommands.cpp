/*
 * Calls the four finance areas in turn. The tour list is their windows joined in the order money,
 * invoice, statement, drafts, and it is empty without an app.
 */
#include "finance/financewindows.h"

#include "common/appcontext.h"

namespace hl {

void RegisterFinanceCommands()
{
    RegisterMoneyWindows();
    RegisterInvoiceWindows();
    RegisterStatementWindows();
    RegisterDraftWindows();
}

QList<QWidget*> CreateFinanceWindowsForTour(QWidget* parent)
{
    if (!HasApp())
        return {};
    return CreateMoneyWindowsForTour(parent) + CreateInvoiceWindowsForTour(parent) + CreateStatementWindowsForTour(parent)
        + CreateDraftWindowsForTour(parent);
}

}  // namespace hl
