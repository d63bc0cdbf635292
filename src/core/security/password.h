#pragma once
#include <QString>

namespace hl {
class Database;

// Passwords are kept as salted slow hashes (Argon2id through libsodium).
QString HashPassword(const QString& password);
bool VerifyPassword(const QString& hash, const QString& password);

enum class FirstAdministrator {
    CreateOrReset,  // hanlin-admin: makes him, or sets his password anew
    OnNewDatabase,  // the program's first start: only while the database has no user at all
};
// Creates the first administrator ("00", "管理员") with the given password,
// or sets the password of the existing one. Returns its operator id.
qint64 SetFirstAdministrator(Database& db, const QString& password,
                             FirstAdministrator mode = FirstAdministrator::CreateOrReset);
// Is there an administrator who may log in?
bool HasAnyOperator(Database& db);
// Has the database any user at all? Without one, the program first asks for
// the administrator's password.
bool HasAnyUser(Database& db);
// The administrator account made first (0 for none).
qint64 FirstAdministratorId(Database& db);

}  // namespace hl
