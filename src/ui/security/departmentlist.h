#pragma once
// The departments granted to a user (QX_bmsq), chosen from the production
// departments: the user window and the permission window share it.

#include "common/datagrid.h"

namespace hl {

class DepartmentList : public DataGrid {
public:
    explicit DepartmentList(QWidget* parent = nullptr);

    void setDepartments(const QStringList& departments);
    QStringList departments() const;
    // Asks for one of the production departments and appends it.
    void addDepartment();
    void removeCurrent();
};

}  // namespace hl
