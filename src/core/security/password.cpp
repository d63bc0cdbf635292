/*
 * Hashes and verifies passwords in libsodium's crypto_pwhash string format, and creates the first
 * administrator or resets his password. initSodium calls sodium_init once per process through a
 * static; if that fails, every later call raises again. SetFirstAdministrator hashes before
 * entering the database action, then writes the fixed "00" account.
 */
#include "security/password.h"

#include "data/database.h"
#include "db/record.h"

#include <sodium.h>

namespace hl {

static void initSodium()
{
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        RaiseError(QStringLiteral("无法初始化加密库"));
}

QString HashPassword(const QString& password)
{
    initSodium();
    const QByteArray p = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The interactive limits are used. The output is a NUL-terminated ASCII string, so fromLatin1
    // keeps it unchanged.
    if (crypto_pwhash_str(out, p.constData(), quint64(p.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        RaiseError(QStringLiteral("内存不足，无法保存密码"));
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& hash, const QString& password)
{
    initSodium();
    const QByteArray h = hash.toLatin1();
    // Verification needs a NUL-terminated string shorter than crypto_pwhash_STRBYTES, so empty or
    // oversized stored values are refused without calling libsodium.
    if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray p = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), p.constData(), quint64(p.size())) == 0;
}

bool HasAnyOperator(Database& db)
{
    return db.queryInt(QStringLiteral("SELECT COUNT(*) FROM kh_yhyinfo WHERE kh_isczy = 1 AND kh_isgly = 1")) > 0;
}

bool HasAnyUser(Database& db) { return db.queryInt(QStringLiteral("SELECT COUNT(*) FROM kh_yhyinfo")) > 0; }

qint64 FirstAdministratorId(Database& db)
{
    return db.queryInt(QStringLiteral("SELECT autoid FROM kh_yhyinfo WHERE kh_isgly = 1 ORDER BY autoid LIMIT 1"));
}

qint64 SetFirstAdministrator(Database& db, const QString& password, FirstAdministrator mode)
{
    if (password.isEmpty())
        RaiseError(QStringLiteral("密码不能为空"));
    // The slow hash is made before the action, not while it holds locks.
    const QString hash = HashPassword(password);
    qint64 id = 0;
    db.runAction([&] {
        // Checked inside the action: another workstation may have been quicker.
        if (mode == FirstAdministrator::OnNewDatabase && HasAnyUser(db))
            RaiseError(QStringLiteral("已经有用户了，请用管理员登录"));
        TRow user(db, QStringLiteral("kh_yhyinfo"));
        // An existing "00" row is loaded and overwritten, so CreateOrReset only replaces the name,
        // flags and hash while its other fields stay as they were.
        const qint64 existing = db.queryInt(QStringLiteral("SELECT autoid FROM kh_yhyinfo WHERE kh_no = ?"), {QStringLiteral("00")});
        if (existing)
            user.CreateLoad(existing);
        user.setValue(QStringLiteral("kh_no"), QStringLiteral("00"));
        user.setValue(QStringLiteral("kh_xm"), QStringLiteral("管理员"));
        user.setValue(QStringLiteral("kh_isczy"), 1);
        user.setValue(QStringLiteral("kh_isgly"), 1);
        user.setValue(QStringLiteral("kh_ps"), hash);
        user.Save();
        id = user.idValue();
    });
    return id;
}

}  // namespace hl
