#include "finance/financewindows.h"

namespace hl {

void RegisterDraftWindows() {}

QList<QWidget*> CreateDraftWindowsForTour(QWidget*)
{
    return {};
}

}  // namespace hl
