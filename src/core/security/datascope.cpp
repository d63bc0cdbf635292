/*
 * Reads and writes SYS_JBXXSQ grant rows and builds SQL fragments that limit queries to the
 * granted records. Each grant write runs in its own db.runAction, with the administrator
 * permission checked first. The referenced record's number, name and code are copied into the
 * grant, so the filters can match on kzmm or kzid without joining the master tables. Item and unit
 * scopes match by tree-code prefix, and warehouse scope matches by id. Department lists live in a
 * separate table that is replaced as a whole while the operator's row version is checked and
 * raised.
 */
#include "security/datascope.h"

#include "db/record.h"
#include "security/permissions.h"
#include "security/users.h"

namespace hl {

// Rows come back in ID order, which is the order the grants were added.
QList<ScopeGrant> ScopeGrants(Database& db, qint64 operatorId, const QString& kind)
{
    QList<ScopeGrant> out;
    Rows r = db.exec(QStringLiteral("SELECT ID, LX, KZBH, KZMC, kzmm, kzid FROM SYS_JBXXSQ WHERE RYID = ? AND LX = ? ORDER BY ID"),
                     {operatorId, kind});
    while (r.next())
        out.append({r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                    r.value(4).toString(), r.value(5).toLongLong()});
    return out;
}

// The user list's "基本信息授权" button, administrators only.
static const QString kScopePermission = QStringLiteral("Tfrm_yhy_jbxxsq");

// `sql` must take one parameter and select number, name and code in that order. A missing record
// raises inside the action, before any grant row is built.
static qint64 addGrant(Database& db, const Session& who, qint64 operatorId, const QString& kind, const QString& sql, qint64 refId)
{
    qint64 id = 0;
    db.runAction([&] {
        RequirePermission(db, who, kScopePermission);
        Rows r = db.exec(sql, {refId});
        if (!r.next())
            RaiseError(QStringLiteral("记录不存在"));
        TRow g(db, QStringLiteral("SYS_JBXXSQ"));
        g.setValue(QStringLiteral("RYID"), operatorId);
        g.setValue(QStringLiteral("LX"), kind);
        g.setValue(QStringLiteral("KZBH"), r.value(0));
        g.setValue(QStringLiteral("KZMC"), r.value(1));
        // kzmm takes the third column: CK_NO for warehouses, the tree code (WP_CCBM, dw_bcbm) for
        // items and units.
        g.setValue(QStringLiteral("kzmm"), r.value(2));
        g.setValue(QStringLiteral("kzid"), refId);
        g.Save();
        id = g.idValue();
    });
    return id;
}

qint64 GrantWarehouse(Database& db, const Session& who, qint64 operatorId, qint64 warehouseId)
{
    return addGrant(db, who, operatorId, ScopeKind::Warehouse,
                    QStringLiteral("SELECT CK_NO, CK_MC, CK_NO FROM JC_CKINFO WHERE ID = ?"), warehouseId);
}

qint64 GrantItemGroup(Database& db, const Session& who, qint64 operatorId, qint64 itemId)
{
    return addGrant(db, who, operatorId, ScopeKind::Item, QStringLiteral("SELECT WP_NO, WP_MC, WP_CCBM FROM JC_WPINFO WHERE ID = ?"),
                    itemId);
}

qint64 GrantUnitGroup(Database& db, const Session& who, qint64 operatorId, qint64 unitId)
{
    return addGrant(db, who, operatorId, ScopeKind::Unit, QStringLiteral("SELECT dw_no, dw_mc, dw_bcbm FROM JC_DWINFO WHERE ID = ?"),
                    unitId);
}

void DeleteScopeGrant(Database& db, const Session& who, qint64 grantId)
{
    db.runAction([&] {
        RequirePermission(db, who, kScopePermission);
        TRow g(db, QStringLiteral("SYS_JBXXSQ"));
        // A grant id that no longer exists is passed over without an error.
        if (g.CreateLoad(grantId))
            g.Delete();
    });
}

// Column names come from code, never from input.
static SqlCondition treeCondition(qint64 operatorId, const QString& kind, const QString& codeColumn, bool withAncestors = false)
{
    // Prefix match: the row's code starts with the grant's code. For example, grant "0001" covers
    // "0001" and "000102" but not "0002".
    QString match = QStringLiteral("SUBSTR(%1, 1, LENGTH(g.kzmm)) = g.kzmm").arg(codeColumn);
    // It also accepts rows whose code is a prefix of a grant, e.g. "00" above grant "0001", so a
    // tree can be walked down to the granted node.
    if (withAncestors)
        match = QStringLiteral("(%1 OR SUBSTR(g.kzmm, 1, LENGTH(%2)) = %2)").arg(match, codeColumn);
    // Grants without a code are skipped. The two values fill `LX = ?` and `RYID = ?` in that
    // order.
    return {QStringLiteral(" AND EXISTS (SELECT 1 FROM SYS_JBXXSQ g WHERE g.LX = ? AND g.RYID = ? AND g.kzmm <> '' AND %1)").arg(match),
            {kind, operatorId}};
}

SqlCondition ItemScope(const Session& who, const QString& codeColumn, bool withAncestors)
{
    return who.scoped ? treeCondition(who.operatorId, ScopeKind::Item, codeColumn, withAncestors) : SqlCondition{};
}

SqlCondition UnitScope(const Session& who, const QString& codeColumn, bool withAncestors)
{
    return who.scoped ? treeCondition(who.operatorId, ScopeKind::Unit, codeColumn, withAncestors) : SqlCondition{};
}

SqlCondition WarehouseScope(const Session& who, const QString& idColumn)
{
    if (!who.scoped)
        return {};
    // A scoped operator with no warehouse grant matches no warehouse at all, because the IN
    // subquery is empty.
    return {QStringLiteral(" AND %1 IN (SELECT kzid FROM SYS_JBXXSQ WHERE LX = ? AND RYID = ?)").arg(idColumn),
            {ScopeKind::Warehouse, who.operatorId}};
}

SqlCondition UnitScopeIfGranted(Database& db, const Session& who, const QString& codeColumn)
{
    // This ignores who.scoped. With no unit grant there is no restriction; with any unit grant,
    // only the granted subtrees are kept, without ancestors.
    if (db.queryInt(QStringLiteral("SELECT COUNT(*) FROM SYS_JBXXSQ WHERE LX = ? AND RYID = ?"), {ScopeKind::Unit, who.operatorId}) == 0)
        return {};
    return treeCondition(who.operatorId, ScopeKind::Unit, codeColumn);
}

QStringList OperatorDepartments(Database& db, qint64 operatorId)
{
    QStringList out;
    Rows r = db.exec(QStringLiteral("SELECT bmmc FROM QX_bmsq WHERE ryid = ? ORDER BY ID"), {operatorId});
    while (r.next())
        out << r.value(0).toString();
    return out;
}

qint64 SaveOperatorDepartments(Database& db, const Session& who, qint64 operatorId, const QStringList& departments,
                               qint64 version)
{
    qint64 saved = -1;
    db.runAction([&] {
        // The permission window's tab, opened by the user list's "权限".
        RequirePermission(db, who, QStringLiteral("Tfrm_yhy_qx"));
        // The user row is saved with no field changed, so that its version check and version raise
        // guard the department rows written after it in the same action.
        Tkh_yhyinfo user(db);
        if (!user.CreateLoad(operatorId))
            RaiseError(QStringLiteral("用户不存在"));
        user.expectVersion(version);
        user.Save();
        saved = user.rowVersion();
        // The rows are replaced as a whole: an empty list clears every department of the operator.
        db.exec(QStringLiteral("DELETE FROM QX_bmsq WHERE ryid = ?"), {operatorId});
        for (const QString& d : departments) {
            TRow row(db, QStringLiteral("QX_bmsq"));
            row.setValue(QStringLiteral("ryid"), operatorId);
            row.setValue(QStringLiteral("bmmc"), d);
            row.Save();
        }
    });
    return saved;
}

}  // namespace hl
