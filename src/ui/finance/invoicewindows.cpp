#include "finance/financewindows.h"

namespace hl {

void RegisterInvoiceWindows() {}

QList<QWidget*> CreateInvoiceWindowsForTour(QWidget*)
{
    return {};
}

}  // namespace hl
