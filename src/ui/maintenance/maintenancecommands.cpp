/*
 * Registers the backup and health maintenance windows, and gathers their screenshot tour windows,
 * returning an empty list when there is no app context.
 */
#include "maintenance/maintenancewindows.h"

#include "common/appcontext.h"

namespace hl {

void RegisterMaintenanceCommands()
{
    RegisterBackupWindows();
    RegisterHealthWindows();
}

QList<QWidget*> CreateMaintenanceWindowsForTour(QWidget* parent)
{
    if (!HasApp())
        return {};
    return CreateBackupWindowsForTour(parent) + CreateHealthWindowsForTour(parent);
}

}  // namespace hl
