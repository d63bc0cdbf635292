#pragma once
// Data scope: an operator with kh_jbxx set sees only the warehouses, item
// groups and unit groups granted to him (SYS_JBXXSQ). A grant of a tree
// node covers that node and everything below it.

#include "db/dblink.h"

namespace hl {

namespace ScopeKind {
inline const QString Warehouse = QStringLiteral("仓库");
inline const QString Item = QStringLiteral("物料");
inline const QString Unit = QStringLiteral("单位");
}  // namespace ScopeKind

struct ScopeGrant {
    qint64 id = 0;
    QString kind;    // LX
    QString number;  // KZBH
    QString name;    // KZMC
    QString code;    // kzmm: warehouse number or tree code
    qint64 refId = 0;
};

QList<ScopeGrant> ScopeGrants(Database& db, qint64 operatorId, const QString& kind);
// One grant per call, each its own action. The same record may be granted twice.
// The writes need the user list's "基本信息授权" (administrators only).
qint64 GrantWarehouse(Database& db, const Session& who, qint64 operatorId, qint64 warehouseId);
qint64 GrantItemGroup(Database& db, const Session& who, qint64 operatorId, qint64 itemId);
qint64 GrantUnitGroup(Database& db, const Session& who, qint64 operatorId, qint64 unitId);
void DeleteScopeGrant(Database& db, const Session& who, qint64 grantId);

// A condition to append to a statement (" AND ..."), with its values; empty
// when the operator is not restricted.
struct SqlCondition {
    QString sql;
    QVariantList values;
    bool isEmpty() const { return sql.isEmpty(); }
};
// `withAncestors`: also the groups above a granted node, so that a tree can
// be walked down to it (tree views); lists of records leave it off.
SqlCondition ItemScope(const Session& who, const QString& codeColumn = QStringLiteral("WP_CCBM"), bool withAncestors = false);
SqlCondition UnitScope(const Session& who, const QString& codeColumn = QStringLiteral("dw_bcbm"), bool withAncestors = false);
SqlCondition WarehouseScope(const Session& who, const QString& idColumn = QStringLiteral("ID"));
// The rule of some reports: restricted when the operator has any unit grant,
// whatever kh_jbxx says.
SqlCondition UnitScopeIfGranted(Database& db, const Session& who, const QString& codeColumn = QStringLiteral("dw_bcbm"));

// Departments per operator for the piece-rate side (QX_bmsq), replaced as a whole.
QStringList OperatorDepartments(Database& db, qint64 operatorId);
// The departments belong to the operator's row, which the user window saves
// with them: the save compares that row's version with `version` (the one the
// window loaded; -1: no check), raises it and returns the new one. Needs the
// user list's "权限".
qint64 SaveOperatorDepartments(Database& db, const Session& who, qint64 operatorId, const QStringList& departments,
                               qint64 version = -1);

}  // namespace hl
