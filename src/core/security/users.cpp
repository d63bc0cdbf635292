/*
 * Implements operators: the kh_yhyinfo record and its write/delete hooks, plus login, session
 * loading, user maintenance and password change. Passwords pass through HashPassword and
 * VerifyPassword, so only hashes reach kh_ps. BeforeWrite enforces unique numbers and names and
 * guards the "00" account. AfterWrite carries a rename into tables that store the operator's name.
 * BeforeDelete clears the rows that key on the id or the name. Saves and deletes run in
 * db.runAction, and password hashing is done before the action starts.
 */
#include "security/users.h"

#include "security/password.h"
#include "security/permissions.h"

namespace hl {

void Tkh_yhyinfo::DefaultValues()
{
    // New records default to being operators, so they appear in LoginNames unless cleared.
    setValue(QStringLiteral("kh_isczy"), 1);
}

void Tkh_yhyinfo::setPassword(const QString& plain) { setValue(QStringLiteral("kh_ps"), HashPassword(plain)); }

bool Tkh_yhyinfo::checkPassword(const QString& plain) const { return VerifyPassword(text(QStringLiteral("kh_ps")), plain); }

void Tkh_yhyinfo::BeforeWrite()
{
    const QString number = text(QStringLiteral("kh_no")).trimmed();
    const QString name = text(QStringLiteral("kh_xm")).trimmed();
    if (name.isEmpty())
        RaiseError(QStringLiteral("员工姓名不能为空"));
    // A new row has no id yet, so 0 is bound. The "autoid <> ?" tests then exclude the record
    // itself only when it is already stored.
    const QVariant self = loaded() ? id() : QVariant(0);
    // An empty number is never checked for duplicates, so several users may have none. The name is
    // checked always, after being required non-empty.
    if (!number.isEmpty()
        && db().queryInt(QStringLiteral("SELECT COUNT(*) FROM kh_yhyinfo WHERE kh_no = ? AND autoid <> ?"), {number, self}) > 0)
        RaiseError(QStringLiteral("编号重复故不能保存!!!"));
    if (db().queryInt(QStringLiteral("SELECT COUNT(*) FROM kh_yhyinfo WHERE kh_xm = ? AND autoid <> ?"), {name, self}) > 0)
        RaiseError(QStringLiteral("用户名重复故不能保存!!!"));
    // The administrator account keeps its number and stays an operator and
    // an administrator, so the company can never be locked out.
    if (loaded() && loadedValue(QStringLiteral("kh_no")).toString() == QLatin1String("00")) {
        if (number != QLatin1String("00"))
            RaiseError(QStringLiteral("管理员编号不能更改"));
        if (!flag(QStringLiteral("kh_isczy")) || !flag(QStringLiteral("kh_isgly")))
            RaiseError(QStringLiteral("管理员必须是操作员和管理员"));
    }
}

void Tkh_yhyinfo::AfterWrite()
{
    // Everything that keys on the operator's name follows a rename;
    // documents keep the name they were written with.
    if (!loaded())
        return;
    // before is the stored name and after the name just written. With no stored name, or none
    // changed, nothing is carried over.
    const QString before = loadedValue(QStringLiteral("kh_xm")).toString();
    const QString after = text(QStringLiteral("kh_xm"));
    if (before.isEmpty() || before == after)
        return;
    db().exec(QStringLiteral("UPDATE JC_FIELDSMC SET czy = ?, %1 WHERE czy = ?").arg(BumpRowVersion()), {after, before});
    // JC_SHQXB is matched on ryid, while the other tables hold only the name and are matched on
    // the old name.
    db().exec(QStringLiteral("UPDATE JC_SHQXB SET czy = ?, %1 WHERE ryid = ?").arg(BumpRowVersion()), {after, id()});
    // Runs once per approver slot CZY1 to CZY5. For i = 2 the query becomes "UPDATE SYS_SHQXB SET
    // CZY2 = ? … WHERE CZY2 = ?".
    for (int i = 1; i <= 5; ++i)
        db().exec(QStringLiteral("UPDATE SYS_SHQXB SET CZY%1 = ?, %2 WHERE CZY%1 = ?").arg(i).arg(BumpRowVersion()), {after, before});
}

void Tkh_yhyinfo::BeforeDelete()
{
    // Checks the current number. The write guard above keeps "00" from being changed on the
    // administrator row.
    if (IsAdministratorAccount(text(QStringLiteral("kh_no"))))
        RaiseError(QStringLiteral("管理员不能删除"));
    db().exec(QStringLiteral("DELETE FROM QX_bmsq WHERE ryid = ?"), {id()});
    // Whatever keys on the name goes too, or a later user of the same name
    // would inherit approvals and settings.
    const QString name = text(QStringLiteral("kh_xm"));
    db().exec(QStringLiteral("DELETE FROM JC_SHQXB WHERE ryid = ?"), {id()});
    db().exec(QStringLiteral("DELETE FROM JC_FIELDSMC WHERE czy = ?"), {name});
    // Blanks, rather than deletes, the approver slots that name the user, so the approval
    // definitions themselves stay.
    for (int i = 1; i <= 5; ++i)
        db().exec(QStringLiteral("UPDATE SYS_SHQXB SET CZY%1 = '', %2 WHERE CZY%1 = ?").arg(i).arg(BumpRowVersion()), {name});
}

bool IsAdministratorAccount(const QString& number) { return number == QLatin1String("00"); }

QStringList LoginNames(Database& db)
{
    QStringList names;
    // kh_isgly sorts 0 before 1, so ordinary operators come before administrators, then by number
    // within each group.
    Rows r = db.exec(QStringLiteral("SELECT kh_xm FROM kh_yhyinfo WHERE kh_isczy = 1 ORDER BY kh_isgly, kh_no"));
    while (r.next())
        names << r.value(0).toString();
    return names;
}

Session LoadSession(Database& db, qint64 operatorId)
{
    Tkh_yhyinfo u(db);
    if (!u.CreateLoad(operatorId))
        RaiseError(QStringLiteral("用户不存在"));
    Session s;
    s.operatorId = u.idValue();
    s.name = u.text(QStringLiteral("kh_xm"));
    s.number = u.text(QStringLiteral("kh_no"));
    s.department = u.text(QStringLiteral("kh_bmmc"));
    s.administrator = u.flag(QStringLiteral("kh_isgly"));
    s.scoped = u.flag(QStringLiteral("kh_jbxx"));
    s.quotaEdit = u.flag(QStringLiteral("kh_jqgz"));
    s.seeAll = u.flag(QStringLiteral("kh_cxall"));
    return s;
}

Session Login(Database& db, const QString& name, const QString& password)
{
    // Only names from LoginNames are accepted, so a record with kh_isczy cleared cannot log in.
    if (!LoginNames(db).contains(name))
        RaiseError(QStringLiteral("输入的用户名不存在,请重新输入"));
    Rows r = db.exec(QStringLiteral("SELECT autoid, kh_ps FROM kh_yhyinfo WHERE kh_xm = ? AND kh_isczy = 1 ORDER BY autoid"), {name});
    // Tries each operator row with that name in autoid order, and the first whose hash verifies
    // wins.
    while (r.next())
        if (VerifyPassword(r.value(1).toString(), password))
            return LoadSession(db, r.value(0).toLongLong());
    RaiseError(QStringLiteral("密码不正确，请重新录入!!!"));
}

UserForm LoadUserForm(Database& db, qint64 id)
{
    Tkh_yhyinfo u(db);
    if (!u.CreateLoad(id))
        RaiseError(QStringLiteral("用户不存在"));
    UserForm f;
    f.id = id;
    // The version read here is what SaveUser hands to expectVersion.
    f.version = u.rowVersion();
    f.number = u.text(QStringLiteral("kh_no"));
    f.name = u.text(QStringLiteral("kh_xm"));
    f.phone = u.text(QStringLiteral("kh_lxdw"));
    f.department = u.text(QStringLiteral("kh_bmmc"));
    f.isOperator = u.flag(QStringLiteral("kh_isczy"));
    f.isAdmin = u.flag(QStringLiteral("kh_isgly"));
    f.scoped = u.flag(QStringLiteral("kh_jbxx"));
    f.seeAll = u.flag(QStringLiteral("kh_cxall"));
    f.quotaEdit = u.flag(QStringLiteral("kh_jqgz"));
    Rows r = db.exec(QStringLiteral("SELECT bmmc FROM QX_bmsq WHERE ryid = ? ORDER BY ID"), {id});
    while (r.next())
        f.departments << r.value(0).toString();
    return f;
}

// "业务员资料": the user list, administrators only.
static const QString kUserPermission = QStringLiteral("act_yhyinfo_ok");

qint64 SaveUser(Database& db, const Session& who, const UserForm& f)
{
    RequirePermission(db, who, kUserPermission);
    // The slow hash is made before the action, not while it holds locks.
    const QString hash = (!f.id || !f.password.isEmpty()) ? HashPassword(f.password) : QString();
    qint64 saved = 0;
    db.runAction([&] {
        Tkh_yhyinfo u(db);
        if (f.id) {
            if (!u.CreateLoad(f.id))
                RaiseError(QStringLiteral("用户不存在"));
            // Refuses the save if the row changed since LoadUserForm, before anything is written.
            u.expectVersion(f.version);
            // The department list is replaced as a whole: old rows are removed here and the form's
            // list is inserted after the save.
            db.exec(QStringLiteral("DELETE FROM QX_bmsq WHERE ryid = ?"), {f.id});
        }
        u.setValue(QStringLiteral("kh_no"), f.number.trimmed());
        u.setValue(QStringLiteral("kh_xm"), f.name.trimmed());
        u.setValue(QStringLiteral("kh_lxdw"), f.phone);
        u.setValue(QStringLiteral("kh_bmmc"), f.department);
        u.setValue(QStringLiteral("kh_isczy"), f.isOperator);
        u.setValue(QStringLiteral("kh_isgly"), f.isAdmin);
        u.setValue(QStringLiteral("kh_jbxx"), f.scoped);
        u.setValue(QStringLiteral("kh_cxall"), f.seeAll);
        u.setValue(QStringLiteral("kh_jqgz"), f.quotaEdit);
        if (!hash.isEmpty())
            u.setPasswordHash(hash);
        u.Save();
        // Read after Save so a new user's generated id is used as ryid for the department rows.
        saved = u.idValue();
        for (const QString& dept : f.departments) {
            TRow row(db, QStringLiteral("QX_bmsq"));
            row.setValue(QStringLiteral("ryid"), saved);
            row.setValue(QStringLiteral("bmmc"), dept);
            row.Save();
        }
    });
    return saved;
}

void DeleteUser(Database& db, const Session& who, qint64 id)
{
    // Compares ids before opening the action, so deleting oneself is refused even for
    // administrators.
    if (id == who.operatorId)
        RaiseError(QStringLiteral("不能删除当前登录的用户"));
    db.runAction([&] {
        RequirePermission(db, who, kUserPermission);
        Tkh_yhyinfo u(db);
        if (!u.CreateLoad(id))
            RaiseError(QStringLiteral("用户不存在"));
        u.Delete();
    });
}

void ChangePassword(Database& db, Session& who, const QString& name, const QString& oldPassword, const QString& newPassword,
                    const QString& confirmation)
{
    {
        Tkh_yhyinfo u(db);
        if (!u.CreateLoad(who.operatorId))
            RaiseError(QStringLiteral("用户不存在"));
        // The old password is accepted either trimmed or as typed.
        if (!u.checkPassword(oldPassword.trimmed()) && !u.checkPassword(oldPassword))
            RaiseError(QStringLiteral("原密码输入有误"));
    }
    if (newPassword != confirmation)
        RaiseError(QStringLiteral("现密码与确认密码不一致!!!"));
    // Hashing runs after all checks and before the action, so the slow step holds no locks.
    const QString hash = HashPassword(newPassword);
    db.runAction([&] {
        Tkh_yhyinfo u(db);
        if (!u.CreateLoad(who.operatorId))
            RaiseError(QStringLiteral("用户不存在"));
        // The name typed in the password window is saved too, which goes through BeforeWrite's
        // uniqueness checks and AfterWrite's rename propagation.
        u.setValue(QStringLiteral("kh_xm"), name.trimmed());
        u.setPasswordHash(hash);
        u.Save();
    });
    // Reloads the session so the caller's copy shows a changed name.
    who = LoadSession(db, who.operatorId);
}

QList<UserRow> ListUsers(Database& db)
{
    QList<UserRow> out;
    Rows r = db.exec(QStringLiteral("SELECT autoid, kh_no, kh_xm, kh_lxdw, kh_qy, kh_bmmc, kh_isczy, kh_isgly FROM kh_yhyinfo ORDER BY kh_no, autoid"));
    while (r.next())
        out.append({r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                    r.value(4).toString(), r.value(5).toString(), r.value(6).toInt() != 0, r.value(7).toInt() != 0});
    return out;
}

QStringList ProductionDepartments(Database& db)
{
    QStringList out;
    Rows r = db.exec(QStringLiteral("SELECT mc FROM JC_BMINFO WHERE isscbmf = 1 ORDER BY mc"));
    while (r.next())
        out << r.value(0).toString();
    return out;
}

}  // namespace hl
