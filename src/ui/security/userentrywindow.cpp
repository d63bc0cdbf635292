#include "security/userentrywindow.h"

#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "security/securitywindows.h"
#include "security/users.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

namespace {

// Enter in a field moves on to the next one instead of pressing a button.
class EnterMovesOn : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (auto* w = qobject_cast<QWidget*>(o))
                    focusNext(w);
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    static void focusNext(QWidget* from)
    {
        for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(from->window())) {
                w->setFocus(Qt::TabFocusReason);
                return;
            }
    }
};

}  // namespace

UserEntryWindow::UserEntryWindow(QWidget* parent, qint64 userId) : QDialog(parent), userId_(userId)
{
    setObjectName(QStringLiteral("Tfrm_yhydj"));
    setWindowTitle(QStringLiteral("业务员登记"));
    setMinimumSize(460, 520);

    number_ = new QLineEdit(this);
    number_->setObjectName(QStringLiteral("kh_no"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("kh_xm"));
    phone_ = new QLineEdit(this);
    phone_->setObjectName(QStringLiteral("kh_lxdw"));
    department_ = new QComboBox(this);
    department_->setObjectName(QStringLiteral("kh_bmmc"));
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("kh_ps"));
    password_->setEchoMode(QLineEdit::Password);
    isOperator_ = new QCheckBox(QStringLiteral("是否操作员"), this);
    isAdmin_ = new QCheckBox(QStringLiteral("是否管理员"), this);
    scoped_ = new QCheckBox(QStringLiteral("是否基本信息授权"), this);
    seeAll_ = new QCheckBox(QStringLiteral("查看所有单据"), this);
    quotaEdit_ = new QCheckBox(QStringLiteral("可更定额"), this);

    auto* form = new QFormLayout;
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

    departments_ = new DataGrid(this);
    departments_->setObjectName(QStringLiteral("QX_bmsq"));
    departments_->setColumns({GridColumn{QStringLiteral("bmmc"), QStringLiteral("部门名称"), 260}});
    departments_->view()->horizontalHeader()->setStretchLastSection(true);
    departments_->setToolTip(QStringLiteral("右键：新增、删除"));
    QTableView* view = departments_->view();
    auto* addDept = new QAction(QStringLiteral("新增"), view);
    auto* delDept = new QAction(QStringLiteral("删除"), view);
    view->addAction(addDept);
    view->addAction(delDept);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(addDept, &QAction::triggered, this, &UserEntryWindow::addDepartment);
    connect(delDept, &QAction::triggered, this, [this] { departments_->model()->removeRowAt(departments_->currentRow()); });

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("b_ok"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("b_no"));
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("授权部门："), this));
    layout->addWidget(departments_, 1);
    layout->addLayout(buttons);

    auto* enter = new EnterMovesOn(this);
    for (QWidget* w : std::initializer_list<QWidget*>{number_, name_, phone_, department_, password_, isOperator_, isAdmin_, scoped_,
                                                      seeAll_, quotaEdit_})
        w->installEventFilter(enter);

    connect(ok, &QPushButton::clicked, this, &UserEntryWindow::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    QStringList depts;
    Guarded(this, [&] { depts = ProductionDepartments(*App().db); });
    department_->addItem(QString());
    department_->addItems(depts);

    if (userId_) {
        UserForm f;
        if (Guarded(this, [&] { f = LoadUserForm(*App().db, userId_); }))
            fill(f);
        password_->setPlaceholderText(QStringLiteral("不修改请留空"));
    } else {
        clearForNext();
    }
}

void UserEntryWindow::fill(const UserForm& f)
{
    number_->setText(f.number);
    // The administrator account keeps its number.
    number_->setEnabled(f.number != QLatin1String("00"));
    name_->setText(f.name);
    phone_->setText(f.phone);
    if (department_->findText(f.department) < 0)
        department_->addItem(f.department);
    department_->setCurrentIndex(department_->findText(f.department));
    password_->clear();
    isOperator_->setChecked(f.isOperator);
    isAdmin_->setChecked(f.isAdmin);
    scoped_->setChecked(f.scoped);
    seeAll_->setChecked(f.seeAll);
    quotaEdit_->setChecked(f.quotaEdit);
    QList<QVariantList> rows;
    for (const QString& d : f.departments)
        rows << QVariantList{d};
    departments_->setRows(rows);
}

UserForm UserEntryWindow::form() const
{
    UserForm f;
    f.id = userId_;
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
    for (int r = 0; r < departments_->model()->rowCount(); ++r)
        f.departments << departments_->model()->raw(r, 0).toString();
    return f;
}

void UserEntryWindow::clearForNext()
{
    UserForm blank;
    blank.isOperator = true;
    blank.isAdmin = false;
    fill(blank);
    number_->setFocus();
}

void UserEntryWindow::addDepartment()
{
    QStringList depts;
    if (!Guarded(this, [&] { depts = ProductionDepartments(*App().db); }))
        return;
    if (depts.isEmpty()) {
        ShowInfo(this, QStringLiteral("没有可选的部门"));
        return;
    }
    bool ok = false;
    const QString d = QInputDialog::getItem(this, QStringLiteral("新增"), QStringLiteral("部门名称："), depts, 0, false, &ok);
    if (!ok || d.isEmpty())
        return;
    departments_->model()->appendRow({d});
    departments_->setCurrentRow(departments_->model()->rowCount() - 1);
}

bool UserEntryWindow::save()
{
    const UserForm f = form();
    qint64 id = 0;
    if (!Guarded(this, [&] { id = SaveUser(*App().db, f); }))
        return false;
    lastSaved_ = id;
    if (id == App().session.operatorId)
        RefreshOperator();
    ShowInfo(this, QStringLiteral("保存成功!!!"));
    if (userId_)
        accept();
    else
        clearForNext();
    return true;
}

qint64 OpenUserEntry(QWidget* parent, qint64 userId)
{
    UserEntryWindow w(parent, userId);
    w.exec();
    return w.lastSavedId();
}

}  // namespace hl
