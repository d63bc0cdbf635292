#include "finance/financewindows.h"

namespace hl {

void RegisterStatementWindows() {}

QList<QWidget*> CreateStatementWindowsForTour(QWidget*)
{
    return {};
}

}  // namespace hl
