#include "maintenance/maintenancewindows.h"

namespace hl {

void RegisterBackupWindows() {}

QList<QWidget*> CreateBackupWindowsForTour(QWidget*)
{
    return {};
}

}  // namespace hl
