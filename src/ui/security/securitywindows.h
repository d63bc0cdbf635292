#pragma once
// Openers of the security windows: users, password, permissions, data
// scope and month closing. Each runs its window modally.

#include <QList>
#include <QtGlobal>

class QWidget;

namespace hl {

void OpenUserList(QWidget* parent);
// userId 0: a new user. Returns the id of the last user saved, 0 for none.
qint64 OpenUserEntry(QWidget* parent, qint64 userId);
void OpenPasswordWindow(QWidget* parent);
void OpenPermissions(QWidget* parent, qint64 userId);
void OpenDataScope(QWidget* parent, qint64 userId);
void OpenMonthClosing(QWidget* parent);

// Registers the commands of the main window that open them.
void RegisterSecurityCommands();

// The screenshot tour: every window created, filled and not shown, in the
// order a user meets them. The caller owns (and deletes) them.
QList<QWidget*> CreateSecurityWindowsForTour(QWidget* parent, qint64 userId);

}  // namespace hl
