/*
 * A modal list of users with buttons to add, edit, delete, print and export them, and to open a
 * user's permissions or data scope. The grid rows line up with ids_ by index, and reload rebuilds
 * both from ListUsers. Grid column settings are stored under kWindow: they are applied when the
 * window opens and saved in done on every way out. The permission and scope buttons are passed to
 * ProtectButtons, and both act only on a selected user.
 */
#include "security/userlistwindow.h"

#include "common/appcontext.h"
#include "common/dialogbuttons.h"
#include "common/buttonpermissions.h"
#include "common/datagrid.h"
#include "common/hostedwindow.h"
#include "common/messages.h"
#include "security/securitywindows.h"
#include "security/users.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

// Used both as the window's object name and as the key for the saved grid settings.
static const QString kWindow = QStringLiteral("Tfrm_yhy");

UserListWindow::UserListWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(kWindow);
    setWindowTitle(QStringLiteral("业务员管理"));
    setMinimumSize(720, 480);

    auto* buttons = new ButtonRow(this);
    QPushButton* add = buttons->add(QStringLiteral("xz"), QStringLiteral("新增.&A"));
    QPushButton* edit = buttons->add(QStringLiteral("bj"), QStringLiteral("编辑.&E"));
    QPushButton* del = buttons->add(QStringLiteral("sc"), QStringLiteral("删除.&D"));
    QPushButton* print = buttons->add(QStringLiteral("dy"), QStringLiteral("打印"));
    QPushButton* excel = buttons->add(QStringLiteral("dc"), QStringLiteral("导出EXCEL"));
    // Object names are the button permission names: Tfrm_yhy_qx, Tfrm_yhy_jbxxsq.
    permissions_ = buttons->add(QStringLiteral("qx"), QStringLiteral("权限"));
    scope_ = buttons->add(QStringLiteral("jbxxsq"), QStringLiteral("基本信息授权"));
    QPushButton* quit = buttons->addRight(QStringLiteral("tc"), QStringLiteral("退出.&Q"));

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setColumns({GridColumn{QStringLiteral("kh_no"), QStringLiteral("编号"), 90},
                       GridColumn{QStringLiteral("kh_xm"), QStringLiteral("姓名"), 120},
                       GridColumn{QStringLiteral("kh_lxdw"), QStringLiteral("联系电话"), 140},
                       GridColumn{QStringLiteral("kh_qy"), QStringLiteral("地区"), 120},
                       GridColumn{QStringLiteral("kh_isczy"), QStringLiteral("操作员"), 70, false, false, true},
                       GridColumn{QStringLiteral("kh_isgly"), QStringLiteral("管理员"), 70, false, false, true}});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(grid_, 1);

    // Administrators only, whatever the grants say.
    ProtectButtons(this, {permissions_, scope_});

    connect(add, &QPushButton::clicked, this, &UserListWindow::addUser);
    connect(edit, &QPushButton::clicked, this, &UserListWindow::editUser);
    connect(grid_, &DataGrid::rowActivated, this, [this](int) { editUser(); });
    connect(del, &QPushButton::clicked, this, &UserListWindow::deleteUser);
    connect(print, &QPushButton::clicked, this, [this] { grid_->printWithPreview(this, QStringLiteral("业务员打印")); });
    connect(excel, &QPushButton::clicked, this, [this] { grid_->exportWithDialog(this); });
    connect(permissions_, &QPushButton::clicked, this, [this] {
        // Does nothing when no user is selected (id 0).
        if (const qint64 id = currentId())
            OpenPermissions(this, id);
    });
    connect(scope_, &QPushButton::clicked, this, [this] {
        if (const qint64 id = currentId())
            OpenDataScope(this, id);
    });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    // Settings are applied before the first load, so the rows are filled into columns already laid
    // out.
    ApplyGridSettingsOf(kWindow, grid_);
    reload();
}

void UserListWindow::done(int r)
{
    SaveGridSettingsOf(kWindow, grid_);
    QDialog::done(r);
}

qint64 UserListWindow::currentId() const
{
    const int row = grid_->currentRow();
    return row >= 0 && row < ids_.size() ? ids_.at(row) : 0;
}

void UserListWindow::reload(qint64 locateId)
{
    // Without an explicit target, the user selected before the reload is selected again if it
    // still exists.
    if (!locateId)
        locateId = currentId();
    QList<UserRow> users;
    // On failure, the grid and ids_ are left as they were, so they still match each other.
    if (!Guarded(this, [&] { users = ListUsers(*App().db); }))
        return;
    QList<QVariantList> rows;
    ids_.clear();
    for (const UserRow& u : users) {
        rows << QVariantList{u.number, u.name, u.phone, u.region, u.isOperator ? 1 : 0, u.isAdmin ? 1 : 0};
        ids_ << u.id;
    }
    grid_->setRows(rows);
    // If the target user is gone, the first row is selected. An empty list leaves no selection.
    const int at = int(ids_.indexOf(locateId));
    if (at >= 0)
        grid_->setCurrentRow(at);
    else if (!ids_.isEmpty())
        grid_->setCurrentRow(0);
}

void UserListWindow::addUser()
{
    // The list moves to the last user the entry window saved.
    reload(OpenUserEntry(this, 0));
}

void UserListWindow::editUser()
{
    const qint64 id = currentId();
    if (!id)
        return;
    // The list is reloaded whether the entry window saved or was cancelled, and it stays on the
    // same user.
    OpenUserEntry(this, id);
    reload(id);
}

void UserListWindow::deleteUser()
{
    const int row = grid_->currentRow();
    if (row < 0 || row >= ids_.size()) {
        ShowInfo(this, QStringLiteral("没有要删除的记录"));
        return;
    }
    // The administrator account is recognised by the number shown in the grid row, before any
    // confirmation is asked.
    if (IsAdministratorAccount(grid_->value(row, QStringLiteral("kh_no")).toString())) {
        ShowError(this, QStringLiteral("错误:管理员不能删除"));
        return;
    }
    if (!Confirm(this, QStringLiteral("是否删除当前记录")))
        return;
    // The row captured above is still the one used here, since the confirmation is modal.
    if (!Guarded(this, [&] { DeleteUser(*App().db, App().session, ids_.at(row)); }))
        return;
    // The row is removed in place so ids_ and the model stay aligned without reloading.
    ids_.removeAt(row);
    grid_->model()->removeRowAt(row);
    ShowInfo(this, QStringLiteral("删除成功!!!"));
}

}  // namespace hl
