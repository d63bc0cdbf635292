/*
 * A modal dialog where the logged-in operator changes his password and name through
 * ChangePassword. reloadSession rereads App().session from the database for the current operator.
 * It runs when the window opens, so the name field shows the stored name, and again in done, on
 * every way out. A successful save clears the three password fields and refreshes the operator
 * display.
 */
#include "security/passwordwindow.h"

#include "common/appcontext.h"
#include "common/dialogbuttons.h"
#include "common/messages.h"
#include "security/securitywindows.h"
#include "security/users.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

// The session follows the stored user, so a failed save leaves nothing behind.
static void reloadSession(QWidget* parent)
{
    // Skipped when there is no application context or no operator is logged in (operatorId 0).
    if (HasApp() && App().session.operatorId)
        Guarded(parent, [&] { App().session = LoadSession(*App().db, App().session.operatorId); });
}

PasswordWindow::PasswordWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_czypsxg"));
    setWindowTitle(QStringLiteral("操作员密码更改"));
    setMinimumSize(420, 240);

    auto edit = [&](const char* name, bool secret) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (secret)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };
    name_ = edit("czy", false);
    oldPassword_ = edit("ymm", true);
    newPassword_ = edit("xmm", true);
    confirmation_ = edit("qrmm", true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("操作员："), name_);
    form->addRow(QStringLiteral("原密码:"), oldPassword_);
    form->addRow(QStringLiteral("现密码:"), newPassword_);
    form->addRow(QStringLiteral("确认密码:"), confirmation_);

    auto* buttons = new ButtonRow(this);
    QPushButton* ok = buttons->addRight(QStringLiteral("b_save"), QStringLiteral("保存.&S"));
    QPushButton* cancel = buttons->addRight(QStringLiteral("b_cancel"), QStringLiteral("取消.&C"));
    // Enter in the last field saves, as this window always did.
    ok->setAutoDefault(true);
    cancel->setAutoDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &PasswordWindow::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The session is reread before the name is shown, so the field holds the stored name rather
    // than a stale one.
    reloadSession(this);
    if (HasApp())
        name_->setText(App().session.name);
    oldPassword_->setFocus();
}

bool PasswordWindow::save()
{
    if (!Guarded(this, [&] {
            ChangePassword(*App().db, App().session, name_->text(), oldPassword_->text(), newPassword_->text(),
                           confirmation_->text());
        }))
        return false;
    // Only on success: the passwords are emptied so they do not stay in the window, and the name
    // is shown as the session now holds it.
    oldPassword_->clear();
    newPassword_->clear();
    confirmation_->clear();
    name_->setText(App().session.name);
    RefreshOperator();
    return true;
}

void PasswordWindow::done(int r)
{
    // accept, reject and closing the window all pass through done. So the session is reread
    // whether or not a save succeeded, before the dialog closes.
    reloadSession(this);
    QDialog::done(r);
}

void OpenPasswordWindow(QWidget* parent)
{
    PasswordWindow w(parent);
    w.exec();
}

}  // namespace hl
