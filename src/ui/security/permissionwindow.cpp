/*
 * A modal dialog for one user's grants and piece-rate departments, on two tabs. The grants grid is
 * built from rows_, which LoadGrants fills, and rows_ lines up with the model rows by index. save
 * overlays each row's check column onto a copy of rows_ and sends it to SaveGrants. The
 * departments tab edits a DepartmentList that saveDepartments writes with SaveOperatorDepartments,
 * passing userVersion_ and keeping the version it returns. The constructor loads the user's form
 * first, for the header fields, the version and the departments, then loads the grants.
 */
#include "security/permissionwindow.h"

#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/messages.h"
#include "security/datascope.h"
#include "security/departmentlist.h"
#include "security/securitywindows.h"
#include "security/users.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

PermissionWindow::PermissionWindow(QWidget* parent, qint64 userId) : QDialog(parent), userId_(userId)
{
    setObjectName(QStringLiteral("Tfrm_yhyqx"));
    setWindowTitle(QStringLiteral("用户权限"));
    setMinimumSize(720, 520);

    auto* number = new QLineEdit(this);
    number->setObjectName(QStringLiteral("yhbh"));
    number->setReadOnly(true);
    auto* name = new QLineEdit(this);
    name->setObjectName(QStringLiteral("yhmc"));
    name->setReadOnly(true);
    auto* head = new QHBoxLayout;
    auto* f1 = new QFormLayout;
    f1->addRow(QStringLiteral("用户编号："), number);
    auto* f2 = new QFormLayout;
    f2->addRow(QStringLiteral("用户名称："), name);
    head->addLayout(f1);
    head->addLayout(f2);

    tabs_ = new QTabWidget(this);

    // "权限": only the check column can be changed.
    auto* grantPage = new QWidget(tabs_);
    grants_ = new DataGrid(grantPage);
    grants_->setObjectName(QStringLiteral("grants"));
    grants_->setColumns({GridColumn{QStringLiteral("mk"), QStringLiteral("模块"), 110},
                         GridColumn{QStringLiteral("zymc"), QStringLiteral("权限名称"), 180},
                         GridColumn{QStringLiteral("qxmc"), QStringLiteral("权限代码"), 200},
                         GridColumn{QStringLiteral("qxzt"), QStringLiteral("选择"), 60, false, false, true}});
    grants_->setEditable(true);
    // The view opens no editor on any trigger, so the name columns cannot be typed into even
    // though the grid is marked editable.
    grants_->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* grantButtons = new ButtonRow(grantPage);
    QPushButton* all = grantButtons->add(QStringLiteral("qx"), QStringLiteral("全选"));
    QPushButton* refresh = grantButtons->add(QStringLiteral("sx"), QStringLiteral("刷新"));
    QPushButton* save = grantButtons->add(QStringLiteral("bc"), QStringLiteral("保存"));
    QPushButton* reset = grantButtons->add(QStringLiteral("cxsz"), QStringLiteral("重新设置"));
    QPushButton* close = grantButtons->addRight(QStringLiteral("gb"), QStringLiteral("关闭"));
    auto* grantLayout = new QVBoxLayout(grantPage);
    grantLayout->addWidget(grants_, 1);
    grantLayout->addLayout(grantButtons);
    tabs_->addTab(grantPage, QStringLiteral("权限"));

    auto* deptPage = new QWidget(tabs_);
    departments_ = new DepartmentList(deptPage);
    departments_->setObjectName(QStringLiteral("departments"));
    auto* deptButtons = new ButtonRow(deptPage);
    QPushButton* addDept = deptButtons->add(QStringLiteral("bmxz"), QStringLiteral("新增"));
    QPushButton* delDept = deptButtons->add(QStringLiteral("bmsh"), QStringLiteral("删行"));
    QPushButton* saveDept = deptButtons->add(QStringLiteral("bmbc"), QStringLiteral("保存"));
    auto* deptLayout = new QVBoxLayout(deptPage);
    deptLayout->addWidget(departments_, 1);
    deptLayout->addLayout(deptButtons);
    tabs_->addTab(deptPage, QStringLiteral("计件工资权限"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(tabs_, 1);

    connect(all, &QPushButton::clicked, this, &PermissionWindow::selectAll);
    connect(refresh, &QPushButton::clicked, this, &PermissionWindow::refresh);
    connect(save, &QPushButton::clicked, this, &PermissionWindow::save);
    connect(reset, &QPushButton::clicked, this, &PermissionWindow::reset);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Adding and removing departments only change the list on screen. Nothing is stored until the
    // third button calls saveDepartments.
    connect(addDept, &QPushButton::clicked, departments_, &DepartmentList::addDepartment);
    connect(delDept, &QPushButton::clicked, departments_, &DepartmentList::removeCurrent);
    connect(saveDept, &QPushButton::clicked, this, &PermissionWindow::saveDepartments);

    UserForm user;
    // If the user cannot be loaded, the header stays empty and userVersion_ stays -1. The
    // department list is then filled from a default-constructed form.
    if (Guarded(this, [&] { user = LoadUserForm(*App().db, userId_); })) {
        number->setText(user.number);
        name->setText(user.name);
        userVersion_ = user.version;
    }
    loadGrants();
    departments_->setDepartments(user.departments);
}

void PermissionWindow::loadGrants()
{
    // Missing catalogue entries get a row, not granted, as the list loads.
    if (!Guarded(this, [&] { rows_ = LoadGrants(*App().db, userId_); }))
        rows_.clear();
    QList<QVariantList> rows;
    for (const Grant& g : rows_)
        rows << QVariantList{g.module, g.caption, g.name, g.granted ? 1 : 0};
    grants_->setRows(rows);
    if (!rows_.isEmpty())
        grants_->setCurrentRow(0);
}

void PermissionWindow::selectAll()
{
    // The check column is found by field name, so its position in the grid does not matter.
    // Checking all rows only changes the model; nothing is written until save.
    const int check = grants_->model()->fieldIndex(QStringLiteral("qxzt"));
    for (int r = 0; r < grants_->model()->rowCount(); ++r)
        grants_->model()->setRaw(r, check, 1);
}

void PermissionWindow::refresh()
{
    // The grid is rebuilt from the database after the refresh, so any check changes not yet saved
    // are dropped.
    if (Guarded(this, [&] { RefreshGrants(*App().db, App().session, userId_); }))
        loadGrants();
}

bool PermissionWindow::save()
{
    // Row r of the model is taken to be rows_[r]. For example, if row 2's check cell holds 0,
    // grants[2].granted becomes false and the other fields of rows_[2] are kept.
    QList<Grant> grants = rows_;
    const int check = grants_->model()->fieldIndex(QStringLiteral("qxzt"));
    for (int r = 0; r < grants.size(); ++r)
        grants[r].granted = grants_->model()->raw(r, check).toInt() != 0;
    // The error is shown after the wait window is gone, never under it.
    QString failure;
    {
        WaitScope wait(QStringLiteral("正在保存，请处理"));
        try {
            // The new versions, so that saving again from here is no conflict.
            grants = SaveGrants(*App().db, App().session, userId_, grants);
        } catch (const Error& e) {
            failure = e.text();
        }
    }
    if (!failure.isEmpty()) {
        ShowError(this, failure);
        return false;
    }
    // rows_ is replaced only on success. After a failure it keeps the old versions, and the checks
    // stay as set in the grid.
    rows_ = grants;
    return true;
}

void PermissionWindow::reset()
{
    // A successful reset closes the dialog with accept. On failure the window stays open.
    if (Guarded(this, [&] { ResetGrants(*App().db, App().session, userId_); }))
        accept();
}

bool PermissionWindow::saveDepartments()
{
    const QStringList depts = departments_->departments();
    // userVersion_ changes only when the call returns. If it was loaded as 5 and the save returns
    // 6, the next save from this window sends 6.
    if (!Guarded(this, [&] { userVersion_ = SaveOperatorDepartments(*App().db, App().session, userId_, depts, userVersion_); }))
        return false;
    ShowInfo(this, QStringLiteral("保存成功"));
    return true;
}

void OpenPermissions(QWidget* parent, qint64 userId)
{
    PermissionWindow w(parent, userId);
    w.exec();
}

}  // namespace hl
