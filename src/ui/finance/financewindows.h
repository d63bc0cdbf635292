#pragma once
// Openers of the finance windows.

#include <QList>

class QWidget;

namespace hl {

// Registers the commands of the finance windows (StartSession calls it).
void RegisterFinanceCommands();
// The screenshot tour: the finance windows created and filled, not shown.
// The caller owns (and deletes) them.
QList<QWidget*> CreateFinanceWindowsForTour(QWidget* parent);

// Each area registers its own commands and tour windows.
void RegisterMoneyWindows();
QList<QWidget*> CreateMoneyWindowsForTour(QWidget* parent);
void RegisterInvoiceWindows();
QList<QWidget*> CreateInvoiceWindowsForTour(QWidget* parent);
void RegisterStatementWindows();
QList<QWidget*> CreateStatementWindowsForTour(QWidget* parent);
void RegisterDraftWindows();
QList<QWidget*> CreateDraftWindowsForTour(QWidget* parent);

}  // namespace hl
