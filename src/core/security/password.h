#pragma once
#include <QString>

namespace hl {
class Database;

// Passwords are kept as salted slow hashes (Argon2id through libsodium).
QString HashPassword(const QString& password);
bool VerifyPassword(const QString& hash, const QString& password);

// Creates the first administrator ("00", "管理员") with the given password,
// or sets the password of the existing one. Returns its operator id.
qint64 SetFirstAdministrator(Database& db, const QString& password);
bool HasAnyOperator(Database& db);

}  // namespace hl
