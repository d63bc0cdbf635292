/*
 * Builds the login dialog and the first-administrator dialog over one Database. LoginDialog fills
 * its editable name box from LoginNames and greets with the lunar date and weekday. On Enter in
 * the password field or a click on the login button, it calls Login, keeps the Session for the
 * caller and accepts. FirstAdministratorDialog checks its two password fields before
 * SetFirstAdministrator and closes only when that call goes through.
 */
#include "app/logindialog.h"

#include "app/lunar.h"
#include "common/dialogbuttons.h"
#include "common/messages.h"
#include "data/database.h"
#include "security/password.h"
#include "security/users.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

LoginDialog::LoginDialog(Database& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(QStringLiteral("Tfrm_login"));
    setWindowTitle(QStringLiteral("用户登陆窗口"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    auto* title = new QLabel(QStringLiteral("翰林企业管理系统"), this);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto* form = new QFormLayout;
    name_ = new QComboBox(this);
    name_->setObjectName(QStringLiteral("i_name"));
    name_->setEditable(true);
    // A typed name is used as it stands but never added to the list.
    name_->setInsertPolicy(QComboBox::NoInsert);
    name_->setMinimumWidth(220);
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("i_password"));
    password_->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("用户名："), name_);
    form->addRow(QStringLiteral("密  码："), password_);
    layout->addLayout(form);

    auto* greeting = new QLabel(this);
    greeting->setObjectName(QStringLiteral("llll"));
    greeting->setWordWrap(true);
    greeting->setStyleSheet(QStringLiteral("color: #7a4b00;"));
    // The local clock is used only when the database is not open.
    const QDate today = db_.isOpen() ? db_.serverDate() : QDate::currentDate();
    greeting->setText(LunarDateText(today) + QStringLiteral("  ") + WeekdayName(today));
    layout->addWidget(greeting);

    auto* buttons = new ButtonRow(this);
    ok_ = buttons->addRight(QStringLiteral("b_ok"), QStringLiteral("登录(&L)"));
    QPushButton* no = buttons->addRight(QStringLiteral("b_no"), QStringLiteral("关闭(&X)"));
    layout->addLayout(buttons);

    // The names are filled inside Guarded. An empty list leaves no current item, hence the count
    // check below.
    Guarded(this, [&] { name_->addItems(LoginNames(db_)); });
    if (name_->count())
        name_->setCurrentIndex(0);
    // Enter in the name moves the focus to the password; Enter there logs in, just like the
    // button.
    connect(name_->lineEdit(), &QLineEdit::returnPressed, password_, qOverload<>(&QWidget::setFocus));
    connect(password_, &QLineEdit::returnPressed, this, &LoginDialog::tryLogin);
    connect(ok_, &QPushButton::clicked, this, &LoginDialog::tryLogin);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    password_->setFocus();
    setMinimumWidth(460);
}

void LoginDialog::tryLogin()
{
    try {
        // session_ is assigned and the dialog accepted only when Login returns; a refusal arrives
        // as an Error.
        session_ = Login(db_, name_->currentText(), password_->text());
        accept();
    } catch (const Error& e) {
        ShowInfo(this, e.message());
        // Selecting the old password lets the next keystrokes replace it.
        password_->selectAll();
        password_->setFocus();
    }
}

FirstAdministratorDialog::FirstAdministratorDialog(Database& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(QStringLiteral("Tfrm_firstadmin"));
    setWindowTitle(QStringLiteral("设置管理员密码"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("这是一个新的数据库，还没有任何用户。\n请为管理员（编号 00，姓名 管理员）设置登录密码。"), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* form = new QFormLayout;
    password_ = new QLineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    confirm_ = new QLineEdit(this);
    confirm_->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("密码："), password_);
    form->addRow(QStringLiteral("确认密码："), confirm_);
    layout->addLayout(form);
    AddOkCancelRow(this, layout);
    setMinimumWidth(420);
}

void FirstAdministratorDialog::accept()
{
    // The empty check comes first, so an empty pair never reaches the match check.
    if (password_->text().isEmpty()) {
        ShowInfo(this, QStringLiteral("密码不能为空"));
        return;
    }
    if (password_->text() != confirm_->text()) {
        ShowInfo(this, QStringLiteral("现密码与确认密码不一致!!!"));
        return;
    }
    // As an override, every accept() call, including the OK button's, passes these checks.
    // QDialog::accept is reached only when Guarded reports that the call went through.
    if (Guarded(this, [&] { SetFirstAdministrator(db_, password_->text(), FirstAdministrator::OnNewDatabase); }))
        QDialog::accept();
}

}  // namespace hl
