#pragma once
// Operators: login, the user record, user maintenance, password change.

#include "db/dblink.h"
#include "db/record.h"

namespace hl {

// kh_yhyinfo. Passwords are stored as hashes; the number and the name are
// unique (the name is the login name and stands in documents).
class Tkh_yhyinfo : public Tbase {
public:
    explicit Tkh_yhyinfo(Database& db) : Tbase(db, QStringLiteral("kh_yhyinfo")) { CreateNew(); }
    void setPassword(const QString& plain);
    void setPasswordHash(const QString& hash) { setValue(QStringLiteral("kh_ps"), hash); }
    bool checkPassword(const QString& plain) const;

protected:
    void DefaultValues() override;
    void BeforeWrite() override;
    void AfterWrite() override;
    void BeforeDelete() override;
};

// Names offered by the login: operators only, ordinary ones before
// administrators, then by number.
QStringList LoginNames(Database& db);
// Checks name and password. Raises "输入的用户名不存在,请重新输入" or
// "密码不正确，请重新录入!!!".
Session Login(Database& db, const QString& name, const QString& password);
Session LoadSession(Database& db, qint64 operatorId);

// The administrator account "00": it cannot be deleted and keeps its number.
bool IsAdministratorAccount(const QString& number);

struct UserForm {
    qint64 id = 0;  // 0: a new user
    qint64 version = -1;  // as loaded; the save refuses a row changed since (-1: no check)
    QString number;
    QString name;
    QString phone;
    QString department;
    QString password;  // empty: unchanged (an existing user) or empty (a new one)
    bool isOperator = true;
    bool isAdmin = false;
    bool scoped = false;
    bool seeAll = false;
    bool quotaEdit = false;
    QStringList departments;  // QX_bmsq rows
};
UserForm LoadUserForm(Database& db, qint64 id);
// Saves the user and his departments in one action; returns the id. A new
// name is carried into the grid settings and approver slots that key on it.
// Departments saved since from the permission window count as a change.
// Adding, editing (a password typed there resets it) and deleting users
// need "业务员资料", which only administrators have.
qint64 SaveUser(Database& db, const Session& who, const UserForm& form);
// "管理员不能删除" for the administrator account "00"; the operator at work
// cannot delete himself.
void DeleteUser(Database& db, const Session& who, qint64 id);
// The password window: checks the old password and the confirmation, then
// stores the new password (and the name typed there) for the operator.
void ChangePassword(Database& db, Session& who, const QString& name, const QString& oldPassword,
                    const QString& newPassword, const QString& confirmation);

struct UserRow {
    qint64 id;
    QString number, name, phone, region, department;
    bool isOperator, isAdmin;
};
QList<UserRow> ListUsers(Database& db);

// Departments that production and wages work with (isscbmf = 1).
QStringList ProductionDepartments(Database& db);

}  // namespace hl
