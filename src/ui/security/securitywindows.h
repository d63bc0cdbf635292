#pragma once
// Openers of the security windows: users, password, permissions, data
// scope, month closing and parameters. Each runs its window modally.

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
void OpenParameters(QWidget* parent);

// The screenshot tour: every window created, filled and not shown, in the
// order a user meets them. The caller owns (and deletes) them.
QList<QWidget*> CreateSecurityWindowsForTour(QWidget* parent, qint64 userId);

}  // namespace hl
