#include "maintenance/maintenancewindows.h"

namespace hl {

void RegisterHealthWindows() {}

QList<QWidget*> CreateHealthWindowsForTour(QWidget*)
{
    return {};
}

}  // namespace hl
