#pragma once
// Openers of the maintenance windows.

#include <QList>

class QWidget;

namespace hl {

// Registers the maintenance commands (StartSession calls it).
void RegisterMaintenanceCommands();
// The screenshot tour: the maintenance windows created and filled, not
// shown. The caller owns (and deletes) them.
QList<QWidget*> CreateMaintenanceWindowsForTour(QWidget* parent);

// Each area registers its own commands and tour windows.
void RegisterBackupWindows();
QList<QWidget*> CreateBackupWindowsForTour(QWidget* parent);
void RegisterHealthWindows();
QList<QWidget*> CreateHealthWindowsForTour(QWidget* parent);

}  // namespace hl
