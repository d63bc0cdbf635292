#pragma once
// Openers of the business unit windows: the unit list (a tab, or modal for
// choosing), the entry window, the chooser "单位登记" for documents and the
// spreadsheet import.

#include <QList>
#include <QString>
#include <optional>

class QWidget;

namespace hl {

// The list of customers ("K") or suppliers ("G") in a tab of the navigation window.
void OpenUnitList(const QString& kind);
// The list modally; "选择" returns the current unit (groups too when
// `groupsAllowed`). An empty kind lists every kind.
std::optional<qint64> ChooseUnitFromList(QWidget* parent, const QString& kind, bool groupsAllowed);
// The entry window "单位资料" (id 0: a new unit of the kind under the parent);
// the id saved, 0 when cancelled.
qint64 OpenUnitEntry(QWidget* parent, qint64 id, const QString& kind, const QString& parentCode);
// The chooser "单位登记" for documents: "G" suppliers, "K" customers, "W"
// outside processors. `search` seeds the search box; with `takeSingleMatch`
// a single match is taken without showing the window. 0 when cancelled.
qint64 ChooseUnit(QWidget* parent, const QString& kind, const QString& search = QString(), bool takeSingleMatch = false);
// The import window; true when something was imported.
bool OpenUnitImport(QWidget* parent, const QString& parentCode, const QString& kind);


// The screenshot tour: the unit windows created and filled, not shown. The
// caller owns (and deletes) them.
QList<QWidget*> CreateUnitWindowsForTour(QWidget* parent);

}  // namespace hl
