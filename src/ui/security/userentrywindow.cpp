/*
 * The entry form for one user, built on EntryWindow, with text fields, a department choice, flags
 * and a DepartmentList. The constructor fills the department choice from ProductionDepartments. It
 * then loads the user and keeps its version when userId_ is non-zero, or clears the form for a new
 * user. On 确定, saveRecord turns the fields into a UserForm through form() and passes it to
 * SaveUser. afterSave then closes the window for an existing user, or clears it for the next new
 * one.
 */
#include "security/userentrywindow.h"

#include "common/appcontext.h"
#include "common/messages.h"
#include "security/departmentlist.h"
#include "security/securitywindows.h"
#include "security/users.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

UserEntryWindow::UserEntryWindow(QWidget* parent, qint64 userId)
    : EntryWindow(QStringLiteral("Tfrm_yhydj"), QStringLiteral("业务员登记"), parent), userId_(userId)
{
    setMinimumSize(460, 520);
    setSavedMessage(QStringLiteral("保存成功!!!"));

    number_ = textField(QStringLiteral("kh_no"));
    name_ = textField(QStringLiteral("kh_xm"));
    phone_ = textField(QStringLiteral("kh_lxdw"));
    department_ = choiceField(QStringLiteral("kh_bmmc"));
    password_ = textField(QStringLiteral("kh_ps"));
    password_->setEchoMode(QLineEdit::Password);
    // Check boxes get an empty field name and carry only their label text.
    isOperator_ = checkField(QString(), QStringLiteral("是否操作员"));
    isAdmin_ = checkField(QString(), QStringLiteral("是否管理员"));
    scoped_ = checkField(QString(), QStringLiteral("是否基本信息授权"));
    seeAll_ = checkField(QString(), QStringLiteral("查看所有单据"));
    quotaEdit_ = checkField(QString(), QStringLiteral("可更定额"));

    QFormLayout* form = addForm();
    form->addRow(QStringLiteral("员工编号："), number_);
    form->addRow(QStringLiteral("员工姓名："), name_);
    form->addRow(QStringLiteral("联系电话："), phone_);
    form->addRow(QStringLiteral("部门名称："), department_);
    form->addRow(QStringLiteral("密码："), password_);
    auto* flags = new QGridLayout;
    flags->addWidget(isOperator_, 0, 0);
    flags->addWidget(isAdmin_, 0, 1);
    flags->addWidget(scoped_, 1, 0);
    flags->addWidget(seeAll_, 1, 1);
    flags->addWidget(quotaEdit_, 2, 0);
    form->addRow(QString(), flags);

    departments_ = new DepartmentList(this);
    departments_->setObjectName(QStringLiteral("QX_bmsq"));
    departments_->setToolTip(QStringLiteral("右键：新增、删除"));
    QTableView* view = departments_->view();
    auto* addDept = new QAction(QStringLiteral("新增"), view);
    auto* delDept = new QAction(QStringLiteral("删除"), view);
    view->addAction(addDept);
    view->addAction(delDept);
    // Right-clicking the department table shows the two actions added to its view as a menu.
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(addDept, &QAction::triggered, departments_, &DepartmentList::addDepartment);
    connect(delDept, &QAction::triggered, departments_, &DepartmentList::removeCurrent);

    body()->addWidget(new QLabel(QStringLiteral("授权部门："), this));
    body()->addWidget(departments_, 1);
    addSaveButton(QStringLiteral("b_ok"), QStringLiteral("确定"));
    addCancelButton(QStringLiteral("b_no"));

    QStringList depts;
    // If the query fails the list stays empty, and the choice then holds only the blank first
    // item.
    Guarded(this, [&] { depts = ProductionDepartments(*App().db); });
    // The blank first item lets a user have no department; an empty department in fill selects it.
    department_->addItem(QString());
    department_->addItems(depts);

    if (userId_) {
        UserForm f;
        if (Guarded(this, [&] { f = LoadUserForm(*App().db, userId_); })) {
            fill(f);
            // version_ is kept only when the load succeeds; otherwise it stays -1 and goes out
            // with the form.
            version_ = f.version;
        }
        // fill always empties the password field, so an existing user's password is never shown.
        password_->setPlaceholderText(QStringLiteral("不修改请留空"));
    } else {
        clearForNext();
    }
}

void UserEntryWindow::fill(const UserForm& f)
{
    number_->setText(f.number);
    // The administrator account keeps its number.
    number_->setEnabled(!IsAdministratorAccount(f.number));
    name_->setText(f.name);
    phone_->setText(f.phone);
    // A department missing from the production list is appended, so findText finds it on the next
    // line and the stored value is shown and saved back unchanged.
    if (department_->findText(f.department) < 0)
        department_->addItem(f.department);
    department_->setCurrentIndex(department_->findText(f.department));
    password_->clear();
    isOperator_->setChecked(f.isOperator);
    isAdmin_->setChecked(f.isAdmin);
    scoped_->setChecked(f.scoped);
    seeAll_->setChecked(f.seeAll);
    quotaEdit_->setChecked(f.quotaEdit);
    departments_->setDepartments(f.departments);
}

UserForm UserEntryWindow::form() const
{
    UserForm f;
    // userId_ stays 0 for a new user, even after a save, so each 确定 in new mode builds a form
    // without an id.
    f.id = userId_;
    f.version = version_;
    f.number = number_->text();
    f.name = name_->text();
    f.phone = phone_->text();
    f.department = department_->currentText();
    f.password = password_->text();
    f.isOperator = isOperator_->isChecked();
    f.isAdmin = isAdmin_->isChecked();
    f.scoped = scoped_->isChecked();
    f.seeAll = seeAll_->isChecked();
    f.quotaEdit = quotaEdit_->isChecked();
    f.departments = departments_->departments();
    return f;
}

void UserEntryWindow::clearForNext()
{
    UserForm blank;
    // A new user starts as an operator and not as an administrator; all other fields come from the
    // default form.
    blank.isOperator = true;
    blank.isAdmin = false;
    fill(blank);
    number_->setFocus();
}

qint64 UserEntryWindow::saveRecord()
{
    const qint64 id = SaveUser(*App().db, App().session, form());
    // When the logged-in operator edits his own record, the operator display is refreshed.
    if (id == App().session.operatorId)
        RefreshOperator();
    return id;
}

void UserEntryWindow::afterSave(qint64)
{
    if (userId_)
        accept();
    else
        clearForNext();
}

qint64 OpenUserEntry(QWidget* parent, qint64 userId)
{
    UserEntryWindow w(parent, userId);
    w.exec();
    // Read after exec returns, so it covers every save made while the window was open;
    // UserListWindow::addUser locates the list on this id.
    return w.lastSavedId();
}

}  // namespace hl
