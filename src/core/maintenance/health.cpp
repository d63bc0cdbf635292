/*
 * Gathers the database health checks and the repair offered for each. The stock and finance
 * invariants come from their own modules. Four local SQL checks cover the approval registers,
 * missing approvers, the item and unit code trees, and per-department completed quantities.
 * checks() builds the list once; HealthChecks() reports names and repairs, and RunHealthCheck runs
 * every check in that fixed order and concatenates their breaches. Checks only read the database;
 * the repairs are applied separately through RunHealthRepair, which dispatches to one maintenance
 * routine.
 */
#include "maintenance/health.h"

#include "data/amounts.h"
#include "data/database.h"
#include "data/doctypes.h"
#include "db/dblink.h"
#include "finance/invariants.h"
#include "maintenance/ledgerrebuild.h"
#include "maintenance/registertables.h"
#include "maintenance/repair.h"
#include "masterdata/codetree.h"
#include "security/workflow.h"
#include "stock/invariants.h"

#include <QSet>

namespace hl {

namespace {

const QString kRegisters = QStringLiteral("审批登记");
const QString kNoApprover = QStringLiteral("无审核人");
const QString kCodeTree = QStringLiteral("编码树");
const QString kDepartments = QStringLiteral("生产部门完工数");

// One check: the name shown for its breaches, the repair offered for them, and the function that
// queries the database and returns the breaches.
struct Check {
    QString name;
    HealthRepair repair;
    std::function<QList<HealthBreach>(Database&)> run;
};

// An invariant of the stock or finance core, its breaches carried over.
Check fromInvariant(const InvariantCheck& c, HealthRepair repair)
{
    // The lambda captures c and repair by value, so it outlives the caller's InvariantCheck; every
    // breach of this check carries the same repair.
    return {c.name, repair, [c, repair](Database& db) {
                QList<HealthBreach> out;
                for (const InvariantBreach& b : c.run(db))
                    out.append({b.check, b.detail, b.documentId, repair, b.documentKind});
                return out;
            }};
}

// "采购入库单 CG001 (id 7)"; a kind without a name (opening stock) gives "期初 …".
QString documentText(int kind, const QString& number, qint64 id)
{
    // An unknown kind falls back to its number. So does a known kind with an empty name, except
    // opening stock.
    const DocKind* k = DocKinds::find(kind);
    QString name = k ? k->nameText() : QString::number(kind);
    if (name.isEmpty())
        name = kind == DocKinds::OpeningStock ? QStringLiteral("期初") : QString::number(kind);
    return QStringLiteral("%1 %2 (id %3)").arg(name, number).arg(id);
}

QList<HealthBreach> checkRegisters(Database& db)
{
    QList<HealthBreach> out;
    // Appends to out by reference; every register breach offers MaintainRegisters.
    auto breach = [&](qint64 id, int kind, const QString& detail) { out.append({kRegisters, detail, id, HealthRepair::MaintainRegisters, kind}); };
    // One row per document and register; a doubled pair shows in the count,
    // so the values of one row are enough.
    const QString mine = QStringLiteral(
        "SELECT DJID, DJLX, COUNT(*) AS n, MIN(COALESCE(ZDY, '')) AS zdy, "
        "MIN(COALESCE(DJZT, '')) AS djzt, MIN(COALESCE(DJBH, '')) AS djbh FROM MYDJINFO GROUP BY DJID, DJLX");
    // The approval register uses lower-case columns and also keeps the approver and approval date,
    // which are compared below.
    const QString approvals = QStringLiteral(
        "SELECT djid, djlx, COUNT(*) AS n, MIN(COALESCE(zdy, '')) AS zdy, MIN(COALESCE(djzt, '')) AS djzt, "
        "MIN(COALESCE(shy, '')) AS shy, MIN(shrq) AS shrq FROM JC_DJQXB GROUP BY djid, djlx");
    for (const RegisterTable& t : RegisterTables()) {
        // A kind starting with a digit is a literal kind number for the whole table, e.g. "31"
        // stays "31". Any other value names a column of the document table and becomes
        // "d.<column>".
        const QString kind = t.kind.front().isDigit() ? t.kind : QStringLiteral("d.") + t.kind;
        // Two placeholders: the register status an approved document should have, then the one for
        // an unapproved document.
        const QString status = QStringLiteral("CASE WHEN d.%1 THEN ? ELSE ? END").arg(t.approved);
        const QString approver = t.keepsApprover ? QStringLiteral("CASE WHEN d.%1 THEN COALESCE(d.%2, '') ELSE '' END").arg(t.approved, t.approver)
                                                 : QStringLiteral("''");
        // The register holds the approval date of an approved document only.
        const QString approvedOn = t.approvedOn == QLatin1String("NULL")
                                       ? t.approvedOn
                                       : QStringLiteral("CASE WHEN d.%1 THEN d.%2 END").arg(t.approved, t.approvedOn);
        // Selects documents of the table's kinds that lack exactly one row in each register, or
        // whose maker, status, number, approver or approval date differs from a register row. Null
        // dates are tested separately because a comparison with NULL is never true.
        const QString sql = QStringLiteral(
            "SELECT d.ID, %1, COALESCE(d.%2, ''), COALESCE(m.n, 0), COALESCE(q.n, 0) FROM %3 d "
            "LEFT JOIN (%4) m ON m.DJID = d.ID AND m.DJLX = %1 "
            "LEFT JOIN (%5) q ON q.djid = d.ID AND q.djlx = %1 "
            "WHERE %1 IN (%6) AND (COALESCE(m.n, 0) <> 1 OR COALESCE(q.n, 0) <> 1 "
            " OR m.zdy <> COALESCE(d.%7, '') OR m.djzt <> %8 OR m.djbh <> COALESCE(d.%2, '') "
            " OR q.zdy <> COALESCE(d.%7, '') OR q.djzt <> %8 OR q.shy <> %9"
            " OR (q.shrq IS NULL AND %10 IS NOT NULL) OR (q.shrq IS NOT NULL AND %10 IS NULL) OR q.shrq <> %10) ORDER BY d.ID")
                                .arg(kind, t.number, t.table, mine, approvals, t.kinds, t.maker, status, approver)
                                .arg(approvedOn);
        // The status placeholders appear twice, in this order.
        const QVariantList values{RegisterStatus::Approved, RegisterStatus::Pending, RegisterStatus::Approved, RegisterStatus::Pending};
        Rows r = db.exec(sql, values);
        while (r.next()) {
            const qint64 id = r.value(0).toLongLong();
            const QString doc = documentText(r.value(1).toInt(), r.value(2).toString(), id);
            const qint64 mineRows = r.value(3).toLongLong();
            const qint64 approvalRows = r.value(4).toLongLong();
            // A missing or doubled row is reported first; only with one row on each side is the
            // mismatch a value difference.
            if (mineRows != 1 || approvalRows != 1)
                breach(id, r.value(1).toInt(), QStringLiteral("%1: 我的单据 %2 行, 审批登记 %3 行, 应各 1 行").arg(doc).arg(mineRows).arg(approvalRows));
            else
                breach(id, r.value(1).toInt(), QStringLiteral("%1: 登记的制单人、状态、审核人或审核日期与单据不符").arg(doc));
        }
    }
    // Rows no document stands behind, or of kinds no save registers.
    for (const auto& [table, idColumn, kindColumn] :
         {std::tuple{QStringLiteral("MYDJINFO"), QStringLiteral("DJID"), QStringLiteral("DJLX")},
          std::tuple{QStringLiteral("JC_DJQXB"), QStringLiteral("djid"), QStringLiteral("djlx")}}) {
        // For each register table, a condition that a register row's kind belongs to it and a
        // document with that id exists. For tables whose kind lives in a column, the document's
        // kind must also match. A row meeting none of them is an orphan and is reported with id 0
        // and kind 0, since no document stands behind it.
        QStringList known;
        for (const RegisterTable& t : RegisterTables())
            known << QStringLiteral("(r.%1 IN (%2) AND EXISTS (SELECT 1 FROM %3 d WHERE d.ID = r.%4%5))")
                         .arg(kindColumn, t.kinds, t.table, idColumn,
                              t.kind.front().isDigit() ? QString() : QStringLiteral(" AND d.%1 = r.%2").arg(t.kind, kindColumn));
        Rows r = db.exec(QStringLiteral("SELECT r.%1, r.%2 FROM %3 r WHERE NOT (%4) ORDER BY r.%1")
                             .arg(idColumn, kindColumn, table, known.join(QStringLiteral(" OR "))));
        while (r.next())
            breach(0, 0, QStringLiteral("%1: 单据类型 %2 id %3 没有对应的单据").arg(table).arg(r.value(1).toLongLong()).arg(r.value(0).toLongLong()));
    }
    return out;
}

QList<HealthBreach> checkApprover(Database& db)
{
    QList<HealthBreach> out;
    for (const RegisterTable& t : RegisterTables()) {
        if (!t.keepsApprover)
            continue;
        // Opening stock is saved approved: no one approves it.
        QString sql = QStringLiteral("SELECT ID, %1, COALESCE(%2, '') FROM %3 WHERE %4 AND COALESCE(%5, '') = '' AND %1 IN (%6)")
                          .arg(t.kind, t.number, t.table, t.approved, t.approver, t.kinds);
        // The opening-stock exclusion is applied only to the dbjl table.
        if (t.table == QLatin1String("dbjl"))
            sql += QStringLiteral(" AND DJLX <> %1").arg(DocKinds::OpeningStock);
        Rows r = db.exec(sql + QStringLiteral(" ORDER BY ID"));
        while (r.next()) {
            const qint64 id = r.value(0).toLongLong();
            // A missing approver offers no automatic repair.
            out.append({kNoApprover,
                        documentText(r.value(1).toInt(), r.value(2).toString(), id) + QStringLiteral(": 已审核但没有审核人"),
                        id, HealthRepair::None, r.value(1).toInt()});
        }
    }
    return out;
}

QList<HealthBreach> checkCodeTrees(Database& db)
{
    QList<HealthBreach> out;
    for (const CodeTreeSpec* tree : {&CodeTrees::Items(), &CodeTrees::Units()}) {
        // Without a stored child count, NULL fills that result column so the column positions stay
        // the same.
        const QString count = tree->countColumn.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("t.") + tree->countColumn;
        // Counts how many rows name each code as parent. A row is flagged when its '*' mark
        // disagrees with having children: code 01 marked '*' with no children, or unmarked with
        // two children.
        QString sql = QStringLiteral(
                          "SELECT t.ID, t.%1, COALESCE(t.%2, ''), COALESCE(t.%3, ''), %4, COALESCE(c.n, 0) FROM %5 t "
                          "LEFT JOIN (SELECT %6 AS code, COUNT(*) AS n FROM %5 GROUP BY %6) c ON c.code = t.%1 "
                          "WHERE (COALESCE(t.%2, '') = '*') <> (COALESCE(c.n, 0) > 0)")
                          .arg(tree->codeColumn, tree->markColumn, tree->nameColumn, count, tree->table, tree->parentColumn);
        // A NULL stored count becomes -1, which never equals a real child count, so a NULL count
        // is always flagged. Likewise a stored 3 against 2 actual children is flagged.
        if (!tree->countColumn.isEmpty())
            sql += QStringLiteral(" OR COALESCE(t.%1, -1) <> COALESCE(c.n, 0)").arg(tree->countColumn);
        Rows r = db.exec(sql + QStringLiteral(" ORDER BY t.%1").arg(tree->codeColumn));
        const QString what = tree == &CodeTrees::Items() ? QStringLiteral("物品") : QStringLiteral("单位");
        while (r.next()) {
            const qint64 id = r.value(0).toLongLong();
            // Code and name come from columns 1 and 3, the mark from column 2, and the actual
            // child count from column 5.
            QString detail = QStringLiteral("%1 %2 %3 (id %4): 标记 '%5', 下级 %6 个")
                                 .arg(what, r.value(1).toString(), r.value(3).toString())
                                 .arg(id)
                                 .arg(r.value(2).toString())
                                 .arg(r.value(5).toLongLong());
            // Only trees with a stored count get it in the message; a NULL shows as "空".
            if (!tree->countColumn.isEmpty())
                detail += QStringLiteral(", 记录的下级数 %1").arg(r.value(4).isNull() ? QStringLiteral("空") : r.value(4).toString());
            out.append({kCodeTree, detail, id, HealthRepair::RepairCodeTrees});
        }
    }
    return out;
}

QList<HealthBreach> checkDepartments(Database& db)
{
    QList<HealthBreach> out;
    // Only the rows that differ leave the database.
    Rows r = db.exec(QStringLiteral(
                         "SELECT b.SUB_FID, COALESCE(o.DJBH, ''), COALESCE(b.SUB_BMMC, ''), COALESCE(b.SUB_WCSL, 0), COALESCE(j.s, 0) "
                         "FROM SC_SCZLDSUB_BM b LEFT JOIN SC_SCZLD o ON o.ID = b.SUB_FID "
                         "LEFT JOIN (SELECT sczldid, sjbmmc, SUM(SCSL) AS s FROM SC_JQGZ GROUP BY sczldid, sjbmmc) j "
                         "ON j.sczldid = b.SUB_FID AND j.sjbmmc = b.SUB_BMMC "
                         "WHERE ABS(COALESCE(b.SUB_WCSL, 0) - COALESCE(j.s, 0)) >= ? ORDER BY b.SUB_FID, b.ID"),
                     {Tolerance(kQuantityScale)});
    while (r.next())
        out.append({kDepartments,
                    QStringLiteral("生产指令单 %1 (id %2) 部门 %3: 完工数 %4, 计件 %5")
                        .arg(r.value(1).toString())
                        .arg(r.value(0).toLongLong())
                        .arg(r.value(2).toString())
                        .arg(r.value(3).toDouble())
                        .arg(r.value(4).toDouble()),
                    r.value(0).toLongLong(), HealthRepair::RepairData, DocKinds::ProductionOrder});
    return out;
}

const QList<Check>& checks()
{
    // Built once on first call; a function-local static is initialised once even with concurrent
    // callers. The order is: stock invariants, finance invariants, then the four local checks.
    // Both HealthChecks and RunHealthCheck follow it.
    static const QList<Check> all = [] {
        QList<Check> c;
        for (const InvariantCheck& i : StockInvariants()) {
            HealthRepair repair = HealthRepair::None;
            // Repairs are matched by check name. A stock invariant with any other name offers
            // None.
            if (i.name == QStringLiteral("库存余额") || i.name == QStringLiteral("订单进度"))
                repair = HealthRepair::RepairData;
            else if (i.name == QStringLiteral("成本"))
                repair = HealthRepair::RecostLines;
            else if (i.name == QStringLiteral("往来账"))
                repair = HealthRepair::RebuildLedgers;
            c.append(fromInvariant(i, repair));
        }
        // Invoice rows are written by the invoice's approval alone: a person
        // cancels and approves the invoice again.
        for (const InvariantCheck& i : FinanceInvariants())
            c.append(fromInvariant(i, i.name == QStringLiteral("发票") ? HealthRepair::None : HealthRepair::RebuildLedgers));
        c.append({kRegisters, HealthRepair::MaintainRegisters, checkRegisters});
        c.append({kNoApprover, HealthRepair::None, checkApprover});
        c.append({kCodeTree, HealthRepair::RepairCodeTrees, checkCodeTrees});
        c.append({kDepartments, HealthRepair::RepairData, checkDepartments});
        return c;
    }();
    return all;
}

}  // namespace

// Lists names and repairs in run order without touching a database.
QList<HealthCheckInfo> HealthChecks()
{
    QList<HealthCheckInfo> out;
    for (const Check& c : checks())
        out.append({c.name, c.repair});
    return out;
}

// None maps to an empty string. The final return covers values outside the enum.
QString HealthRepairName(HealthRepair repair)
{
    switch (repair) {
    case HealthRepair::None: return {};
    case HealthRepair::RepairData: return QStringLiteral("数据修复");
    case HealthRepair::MaintainRegisters: return QStringLiteral("维护");
    case HealthRepair::RepairCodeTrees: return QStringLiteral("编码树修复");
    case HealthRepair::RecostLines: return QStringLiteral("成本重算");
    case HealthRepair::RebuildLedgers: return QStringLiteral("重建账簿");
    }
    return {};
}

QList<HealthBreach> RunHealthCheck(Database& db, const HealthProgress& progress)
{
    QList<HealthBreach> out;
    const QList<Check>& all = checks();
    // progress may be empty. It gets the index before each check, then (count, count, empty name)
    // once all have run.
    for (int i = 0; i < all.size(); ++i) {
        if (progress)
            progress(i, int(all.size()), all[i].name);
        out += all[i].run(db);
    }
    if (progress)
        progress(int(all.size()), int(all.size()), QString());
    return out;
}

void RunHealthRepair(Database& db, const Session& who, HealthRepair repair)
{
    // None returns without touching the database. Each other value runs exactly one maintenance
    // routine under the given session.
    switch (repair) {
    case HealthRepair::None: return;
    case HealthRepair::RepairData: RepairData(db, who); return;
    case HealthRepair::MaintainRegisters: MaintainApprovalRegisters(db, who); return;
    case HealthRepair::RepairCodeTrees: RepairCodeTrees(db, who); return;
    case HealthRepair::RecostLines: RecostLines(db, who); return;
    case HealthRepair::RebuildLedgers: RebuildLedgers(db, who); return;
    }
}

}  // namespace hl
