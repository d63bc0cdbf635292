#pragma once
// "用户权限": one user's grants and his piece-rate departments.

#include "security/permissions.h"

#include <QDialog>

class QTabWidget;

namespace hl {

class DataGrid;
class DepartmentList;

class PermissionWindow : public QDialog {
public:
    PermissionWindow(QWidget* parent, qint64 userId);

    DataGrid* grants() const { return grants_; }
    DepartmentList* departments() const { return departments_; }
    QTabWidget* tabs() const { return tabs_; }

    void selectAll();
    void refresh();
    bool save();
    void reset();
    bool saveDepartments();

private:
    void loadGrants();

    qint64 userId_;
    QList<Grant> rows_;  // per model row of the grants grid
    qint64 userVersion_ = -1;  // of the user row the departments belong to, as loaded or saved last
    QTabWidget* tabs_;
    DataGrid* grants_;
    DepartmentList* departments_;
};

}  // namespace hl
