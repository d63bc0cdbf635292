/*
 * Keeps a one-column grid of department names: setDepartments and departments() move plain name
 * lists into and out of its rows, addDepartment appends a name picked from the database's
 * production departments, and removeCurrent drops the current row. The list is taken as shown,
 * including duplicates.
 */
#include "security/departmentlist.h"

#include "common/appcontext.h"
#include "common/messages.h"
#include "security/users.h"

#include <QHeaderView>
#include <QInputDialog>
#include <QTableView>

namespace hl {

DepartmentList::DepartmentList(QWidget* parent) : DataGrid(parent)
{
    setColumns({GridColumn{QStringLiteral("bmmc"), QStringLiteral("部门名称"), 260}});
    view()->horizontalHeader()->setStretchLastSection(true);
}

void DepartmentList::setDepartments(const QStringList& departments)
{
    QList<QVariantList> rows;
    for (const QString& d : departments)
        rows << QVariantList{d};
    setRows(rows);
}

QStringList DepartmentList::departments() const
{
    QStringList out;
    for (int r = 0; r < model()->rowCount(); ++r)
        out << model()->raw(r, 0).toString();
    return out;
}

void DepartmentList::addDepartment()
{
    QStringList depts;
    if (!Guarded(this, [&] { depts = ProductionDepartments(*App().db); }))
        return;
    if (depts.isEmpty()) {
        ShowInfo(this, QStringLiteral("没有可选的部门"));
        return;
    }
    bool ok = false;
    // The choice list is not editable and starts at its first entry; cancelling leaves ok false,
    // so nothing is added.
    const QString d = QInputDialog::getItem(this, QStringLiteral("新增"), QStringLiteral("部门名称："), depts, 0, false, &ok);
    if (!ok || d.isEmpty())
        return;
    model()->appendRow({d});
    // The new last row becomes current, so a following removeCurrent would drop it.
    setCurrentRow(model()->rowCount() - 1);
}

void DepartmentList::removeCurrent() { model()->removeRowAt(currentRow()); }

}  // namespace hl
