#pragma once
// Openers of the purchase, return, other receipt and issue, loss and
// overflow windows.

#include <QList>

class QWidget;

namespace hl {

// The main window's commands of the seven windows and their openers of
// DocumentRegistry (tab and modal).
void RegisterDocumentWindowCommands();
// The screenshot tour: each window on the newest demo document of its kind,
// and their pickers; the caller owns them.
QList<QWidget*> CreateDocumentWindowsForTour(QWidget* parent);

}  // namespace hl
