/*
 * Keeps the permission catalogue (SYS_QXB1), each operator's grant rows (SYS_CZYQXB1) and the
 * approval rights derived from them (JC_SHQXB) in step, and answers permission checks.
 * RegisterActions fills the catalogue, LoadGrants then copies every catalogue entry the operator
 * lacks into his grants, and SaveGrants writes the flags back and rebuilds JC_SHQXB from the
 * granted rows. The writes of grants run inside db.runAction and check the caller with
 * RequirePermission. Grant rows carry the row version read at load, so a save against a row
 * someone else changed meanwhile is refused.
 */
#include "security/permissions.h"

#include "db/record.h"

namespace hl {

void RegisterActions(Database& db, const QList<PermissionInfo>& actions, int kind)
{
    db.runAction([&] {
        // Maps each catalogue name to its ID, so the loop below can tell new actions from known
        // ones without a query per action.
        QHash<QString, qint64> known;
        {
            Rows r = db.exec(QStringLiteral("SELECT QXMC, ID FROM SYS_QXB1"));
            while (r.next())
                known.insert(r.value(0).toString(), r.value(1).toLongLong());
        }
        for (const PermissionInfo& a : actions) {
            TRow row(db, QStringLiteral("SYS_QXB1"));
            // QHash::value returns 0 for an unknown name, so a zero id means the action is new and
            // the row stays a fresh one.
            if (const qint64 id = known.value(a.name))
                row.CreateLoad(id);
            // Windows' own actions are marked 1; the main window leaves an
            // existing row's kind as it is.
            if (!row.loaded() || kind != 0)
                row.setValue(QStringLiteral("djlx"), kind);
            // Skips the save when nothing would change. For example, kind 1 on a stored row whose
            // djlx is 0 marks djlx changed, so that row is still saved.
            if (row.loaded() && !row.changed(QStringLiteral("djlx")) && row.text(QStringLiteral("ZYMC")) == a.caption
                && row.text(QStringLiteral("MKMC")) == a.module)
                continue;
            row.setValue(QStringLiteral("QXMC"), a.name);
            row.setValue(QStringLiteral("ZYMC"), a.caption);
            row.setValue(QStringLiteral("MKMC"), a.module);
            row.Save();
        }
    });
}

QList<Grant> LoadGrants(Database& db, qint64 operatorId)
{
    db.runAction([&] {
        // Adds one unflagged row (qxzt 0) for each catalogue entry the operator has no row for
        // yet. Rows already present keep their flag. The operator id is bound twice: once as the
        // new row's ryid and once in the NOT EXISTS test.
        db.exec(QStringLiteral("INSERT INTO SYS_CZYQXB1 (mk, qxmc, zymc, ryid, qxzt, djlx) "
                               "SELECT MKMC, QXMC, ZYMC, ?, 0, djlx FROM SYS_QXB1 q "
                               "WHERE NOT EXISTS (SELECT 1 FROM SYS_CZYQXB1 g WHERE g.ryid = ? AND g.qxmc = q.QXMC)"),
                {operatorId, operatorId});
        // Only rows whose module moved: opening the window must not count
        // as a change against another window open on the same operator.
        db.exec(QStringLiteral("UPDATE SYS_CZYQXB1 SET mk = (SELECT q.MKMC FROM SYS_QXB1 q WHERE q.QXMC = SYS_CZYQXB1.qxmc), %1 "
                               "WHERE ryid = ? AND EXISTS (SELECT 1 FROM SYS_QXB1 q WHERE q.QXMC = SYS_CZYQXB1.qxmc "
                               "AND COALESCE(q.MKMC, '') <> COALESCE(SYS_CZYQXB1.mk, ''))")
                    .arg(BumpRowVersion()),
                {operatorId});
    });
    QList<Grant> out;
    // Reads outside the action, after the inserts above are committed, and takes the row version
    // that SaveGrants later compares against.
    Rows r = db.exec(QStringLiteral("SELECT autoid, mk, qxmc, zymc, qxzt, djlx, %1 FROM SYS_CZYQXB1 WHERE ryid = ? ORDER BY mk, zymc, autoid")
                         .arg(QLatin1String(kRowVersion)),
                     {operatorId});
    while (r.next())
        out.append({r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                    r.value(4).toInt() != 0, r.value(5).toInt(), r.value(6).toLongLong()});
    return out;
}

// The user list's "权限" button opens the grants; administrators only.
static const QString kGrantPermission = QStringLiteral("Tfrm_yhy_qx");

QList<Grant> SaveGrants(Database& db, const Session& who, qint64 operatorId, const QList<Grant>& grants)
{
    QList<Grant> saved;
    db.runAction([&] {
        RequirePermission(db, who, kGrantPermission);
        saved = grants;
        // The operator's name is written into each approval-right row below as czy.
        const QString name = db.scalar(QStringLiteral("SELECT kh_xm FROM kh_yhyinfo WHERE autoid = ?"), {operatorId}).toString();
        // Approval rights are rebuilt from the granted rows every time.
        db.exec(QStringLiteral("DELETE FROM JC_SHQXB WHERE ryid = ?"), {operatorId});
        const QString update = QStringLiteral("UPDATE SYS_CZYQXB1 SET qxzt = ?, %1 WHERE autoid = ? AND ryid = ?").arg(BumpRowVersion());
        const QString returning = QStringLiteral(" RETURNING ") + QLatin1String(kRowVersion);
        for (Grant& g : saved) {
            // Binds follow the placeholders in order: flag, row id, operator. The version is
            // appended only when a check is wanted.
            QVariantList binds{g.granted ? 1 : 0, g.id, operatorId};
            QString sql = update;
            if (g.version >= 0) {
                sql += QStringLiteral(" AND %1 = ?").arg(QLatin1String(kRowVersion));
                binds << g.version;
            }
            bool hit = false;
            {
                // Done with before the approval rights are written.
                Rows r = db.exec(sql + returning, binds);
                // RETURNING yields a row only if the UPDATE matched, so next() tells whether the
                // row still existed with the expected version.
                hit = r.next();
                if (hit)
                    g.version = r.value(0).toLongLong();
            }
            // A row that matched nothing raises only when it was loaded with a version. With
            // version -1, a missing row is passed over without error.
            if (!hit && g.version >= 0)
                RaiseError(kChangedByOthers);
            if (!g.granted)
                continue;
            // Only granted names that appear as a control (kjmc) in an approval definition give a
            // right. The definition with the lowest ID supplies the level (DJBH).
            const QVariant level = db.scalar(QStringLiteral("SELECT DJBH FROM SYS_SHQXB WHERE kjmc = ? ORDER BY ID LIMIT 1"), {g.name});
            if (!level.isValid())
                continue;
            TRow right(db, QStringLiteral("JC_SHQXB"));
            right.setValue(QStringLiteral("djbh"), level);
            right.setValue(QStringLiteral("czy"), name);
            right.setValue(QStringLiteral("kjmc"), g.name);
            right.setValue(QStringLiteral("ryid"), operatorId);
            right.Save();
        }
    });
    return saved;
}

void RefreshGrants(Database& db, const Session& who, qint64 operatorId)
{
    db.runAction([&] {
        RequirePermission(db, who, kGrantPermission);
        // Copies both module and caption from the catalogue, but only into rows where either one
        // differs, so unchanged rows keep their version.
        db.exec(QStringLiteral("UPDATE SYS_CZYQXB1 SET "
                               "mk = (SELECT q.MKMC FROM SYS_QXB1 q WHERE q.QXMC = SYS_CZYQXB1.qxmc), "
                               "zymc = (SELECT q.ZYMC FROM SYS_QXB1 q WHERE q.QXMC = SYS_CZYQXB1.qxmc), %1 "
                               "WHERE ryid = ? AND EXISTS (SELECT 1 FROM SYS_QXB1 q WHERE q.QXMC = SYS_CZYQXB1.qxmc "
                               "AND (COALESCE(q.MKMC, '') <> COALESCE(SYS_CZYQXB1.mk, '') "
                               "OR COALESCE(q.ZYMC, '') <> COALESCE(SYS_CZYQXB1.zymc, '')))")
                    .arg(BumpRowVersion()),
                {operatorId});
    });
}

void ResetGrants(Database& db, const Session& who, qint64 operatorId)
{
    db.runAction([&] {
        RequirePermission(db, who, kGrantPermission);
        // Removes the grants and the approval rights together. The next LoadGrants re-adds every
        // catalogue entry, unflagged.
        db.exec(QStringLiteral("DELETE FROM SYS_CZYQXB1 WHERE ryid = ?"), {operatorId});
        db.exec(QStringLiteral("DELETE FROM JC_SHQXB WHERE ryid = ?"), {operatorId});
    });
}

QSet<QString> GrantedPermissions(Database& db, qint64 operatorId)
{
    QSet<QString> out;
    // Only rows flagged 1 count. Unflagged rows added by LoadGrants grant nothing.
    Rows r = db.exec(QStringLiteral("SELECT qxmc FROM SYS_CZYQXB1 WHERE ryid = ? AND qxzt = 1"), {operatorId});
    while (r.next())
        out.insert(r.value(0).toString());
    return out;
}

bool IsAdministratorOnly(const QString& permission)
{
    // Built once, on first call. Membership is an exact, case-sensitive match on the name.
    static const QSet<QString> adminOnly = {QStringLiteral("act_yhyinfo_ok"), QStringLiteral("act_shgl_ok"),
                                            QStringLiteral("Tfrm_yhy_qx"), QStringLiteral("Tfrm_yhy_jbxxsq")};
    return adminOnly.contains(permission);
}

void RequirePermission(Database& db, const Session& who, const QString& permission)
{
    // Administrators pass every check, including names in the administrator-only set.
    if (who.administrator)
        return;
    // For a non-administrator, an administrator-only name is refused even when a granted row for
    // it exists.
    if (IsAdministratorOnly(permission) || !HasPermission(db, who, permission))
        RaiseError(QStringLiteral("无此权限"));
}

void RequireApprover(Database& db, const Session& who, const DocKind& kind)
{
    // An empty approval code (first character is the terminator) means the kind needs no approval
    // right.
    if (!*kind.approvalCode || who.administrator)
        return;
    // The right comes from the approval definition with the lowest ID for the kind's code. When no
    // definition names a control, the kind's own approvalPermission() is used instead.
    QString permission = db.scalar(QStringLiteral("SELECT kjmc FROM SYS_SHQXB WHERE DJBH = ? ORDER BY ID LIMIT 1"),
                                   {QString::fromLatin1(kind.approvalCode)})
                             .toString()
                             .trimmed();
    if (permission.isEmpty())
        permission = kind.approvalPermission();
    if (!HasPermission(db, who, permission))
        RaiseError(QStringLiteral("无此权限: ") + permission);
}

void RequireApprover(Database& db, const Session& who, int kind)
{
    // An unknown kind number is refused outright rather than treated as needing no right.
    const DocKind* k = DocKinds::find(kind);
    if (!k)
        RaiseError(QStringLiteral("无此权限"));
    RequireApprover(db, who, *k);
}

}  // namespace hl
