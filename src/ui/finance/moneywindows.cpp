#include "finance/financewindows.h"

namespace hl {

void RegisterMoneyWindows() {}

QList<QWidget*> CreateMoneyWindowsForTour(QWidget*)
{
    return {};
}

}  // namespace hl
