#pragma once
#include "db/dblink.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QLabel;
class QPushButton;

namespace hl {

class Database;

// "用户登陆窗口": picks the operator, checks the password, greets with the
// lunar date.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(Database& db, QWidget* parent = nullptr);
    const Session& session() const { return session_; }

    QComboBox* nameBox() const { return name_; }
    QLineEdit* passwordEdit() const { return password_; }
    QPushButton* loginButton() const { return ok_; }

private:
    void tryLogin();

    Database& db_;
    Session session_;
    QComboBox* name_;
    QLineEdit* password_;
    QPushButton* ok_;
};

// On a database without any operator: the first administrator's password.
class FirstAdministratorDialog : public QDialog {
    Q_OBJECT
public:
    explicit FirstAdministratorDialog(Database& db, QWidget* parent = nullptr);
    QLineEdit* passwordEdit() const { return password_; }
    QLineEdit* confirmEdit() const { return confirm_; }
    void accept() override;

private:
    Database& db_;
    QLineEdit* password_;
    QLineEdit* confirm_;
};

}  // namespace hl
