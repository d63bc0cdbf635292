/*
 * Builds read-only SQL for unit balances and unit statements, and runs the statement query into
 * maps for printing. UnitBalanceSummaryQuery nests a per-unit sum of the unit ledger inside the
 * list of one code-tree level, so each group collects the sums of every unit whose code starts
 * with its own. UnitBalanceDetailQuery lists one unit's rows with a window-function running
 * balance. The sales and purchase statements share statementQuery, which takes its column names
 * from columnsOf and joins a brought-forward row to the period's rows with UNION ALL. Placeholders
 * are positional, so every values list follows the order of the ? marks in the text.
 */
#include "finance/statements.h"

#include "data/database.h"
#include "db/record.h"
#include "security/datascope.h"

#include <QSqlRecord>

namespace hl {

namespace {

// Goods picks ZW_ZWJL; every other ledger value picks ZW_ZWJLF.
QString unitTable(UnitLedger l) { return l == UnitLedger::Goods ? QStringLiteral("ZW_ZWJL") : QStringLiteral("ZW_ZWJLF"); }

// A running sum over the unit's rows in (date, id) order.
QString running(const QString& expr, const QString& date, const QString& id)
{
    // The frame ends at CURRENT ROW and orders by id after the date, so rows on the same date
    // still get distinct, cumulative sums. There is no PARTITION BY, so the caller's WHERE must
    // already limit the rows to one unit.
    return QStringLiteral("SUM(%1) OVER (ORDER BY %2, %3 ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)").arg(expr, date, id);
}

// The lambdas in statementQuery read amounts by position, so the order of its seven names must be
// kept.
struct JournalColumns {
    QString table, date, item, summary;
    QStringList amounts;  // moved qty, moved amount, returned qty, returned amount, paid, discount, invoiced
    QString unpaid, uninvoiced;  // names of the running balances
};

// Sales reads CW_JCJL and any other journal reads CW_JCJL1. Both share the date, item and summary
// columns and the uninvoiced balance name wkpje1.
JournalColumns columnsOf(Journal j)
{
    if (j == Journal::Sales)
        return {QStringLiteral("CW_JCJL"), QStringLiteral("djrq"), QStringLiteral("wpid"), QStringLiteral("zysm"),
                {"fhsl", "fhje", "thsl", "thje", "skje", "yhje", "kpje"}, QStringLiteral("wskje1"), QStringLiteral("wkpje1")};
    return {QStringLiteral("CW_JCJL1"), QStringLiteral("djrq"), QStringLiteral("wpid"), QStringLiteral("zysm"),
            {"cgrksl", "cgrkje", "cgthsl", "cgthje", "fkje", "yhje", "kpje"}, QStringLiteral("wfkje1"), QStringLiteral("wkpje1")};
}

// The period filter sits outside the window. The inner select takes every row up to `to`, so the
// running sums include rows before `from`; only then does the outer WHERE drop those earlier rows.
// Example: a unit has rows on 1 Mar and 5 Apr, and the period is April. The 5 Apr row's running
// balance includes the March amount, while the 1 Mar row itself is filtered out and counts only in
// 上期结余.
ListQuery statementQuery(Journal journal, qint64 unitId, const QDate& from, const QDate& to)
{
    const JournalColumns c = columnsOf(journal);
    // An empty prefix gives a bare column for the forward row's subqueries; "a." gives a qualified
    // one for the period rows.
    auto col = [](const QString& prefix, const QString& name) { return QStringLiteral("COALESCE(%1%2, 0)").arg(prefix, name); };
    // What is still to be paid and still to be invoiced, per row.
    auto unpaid = [&](const QString& p) {
        // Index 1 (moved amount) minus 3 (returned), 4 (paid) and 5 (discount). Example: 1000
        // shipped, 100 returned, 500 received and 20 discount leave 380 unpaid.
        return QStringLiteral("%1 - %2 - %3 - %4").arg(col(p, c.amounts[1]), col(p, c.amounts[3]), col(p, c.amounts[4]), col(p, c.amounts[5]));
    };
    auto uninvoiced = [&](const QString& p) {
        // Index 1 minus 3 and 6 (invoiced). Example: 1000 − 100 − 600 leaves 300 not yet invoiced.
        return QStringLiteral("%1 - %2 - %3").arg(col(p, c.amounts[1]), col(p, c.amounts[3]), col(p, c.amounts[6]));
    };
    // zeros fill the forward row's amount columns with 0.0, so both halves of the UNION ALL have
    // the same columns in the same order. amounts turns each NULL amount into 0.
    QStringList zeros, amounts;
    for (const QString& a : c.amounts) {
        zeros << QStringLiteral("0.0 AS %1").arg(a);
        amounts << QStringLiteral("%1 AS %2").arg(col(QStringLiteral("a."), a), a);
    }
    // The brought-forward row: the balances of every row before the period.
    const QString forward =
        QStringLiteral("SELECT 0 AS part, NULL AS id, NULL AS djrq, '上期结余' AS zysm, 0 AS djlx, 0 AS fid, 0 AS wpid, "
                       "'' AS wp_no, '' AS wp_mc, '' AS wp_xh, '' AS wp_gg, '' AS wp_jldw, %1, "
                       "COALESCE((SELECT SUM(%2) FROM %3 WHERE dwid = ? AND %4 < ?), 0) AS %5, "
                       "COALESCE((SELECT SUM(%6) FROM %3 WHERE dwid = ? AND %4 < ?), 0) AS %7")
            .arg(zeros.join(QStringLiteral(", ")), unpaid(QString()), c.table, c.date, c.unpaid, uninvoiced(QString()), c.uninvoiced);
    // The period's rows, the running sums over every row of the unit up to them.
    const QString rows =
        QStringLiteral("SELECT 1 AS part, t.* FROM ("
                       "SELECT a.ID AS id, a.%1 AS djrq, a.%2 AS zysm, a.djlx AS djlx, a.fid AS fid, a.%3 AS wpid, "
                       "COALESCE(w.WP_NO, '') AS wp_no, COALESCE(w.WP_MC, '') AS wp_mc, COALESCE(w.WP_XH, '') AS wp_xh, "
                       "COALESCE(w.WP_GG, '') AS wp_gg, COALESCE(w.WP_JLDW, '') AS wp_jldw, %4, %5 AS %6, %7 AS %8 "
                       "FROM %9 a LEFT JOIN JC_WPINFO w ON w.ID = a.%3 WHERE a.dwid = ? AND a.%1 <= ?) t WHERE t.djrq >= ?")
            .arg(c.date, c.summary, c.item, amounts.join(QStringLiteral(", ")),
                 running(unpaid(QStringLiteral("a.")), QStringLiteral("a.") + c.date, QStringLiteral("a.ID")), c.unpaid,
                 running(uninvoiced(QStringLiteral("a.")), QStringLiteral("a.") + c.date, QStringLiteral("a.ID")), c.uninvoiced)
            .arg(c.table);
    ListQuery q;
    // part 0 puts the brought-forward row first; otherwise its NULL date would sort wherever the
    // engine places NULLs.
    q.sql = forward + QStringLiteral(" UNION ALL ") + rows + QStringLiteral(" ORDER BY part, djrq, id");
    // Seven values in the order of the ? marks: unit and `from` for each of the two forward
    // subqueries, then unit and `to` in the inner select, and `from` in the outer filter.
    q.values = {unitId, from, unitId, from, unitId, to, from};
    return q;
}

}  // namespace

// The inner query sums per unit. Customers (dw_lx K) add ZJJE − JSJE to ys and others add JSJE −
// ZJJE to yf, so each unit fills only one of the two.
ListQuery UnitBalanceSummaryQuery(Database& db, const Session& who, const QString& unitKind, const QString& parentCode,
                                  UnitLedger ledger)
{
    const QString customer = QStringLiteral("TRIM(COALESCE(%1.dw_lx, '')) = 'K'");
    ListQuery q;
    QString summed = QStringLiteral(
        "SELECT u.ID AS uid, u.dw_bcbm AS code, "
        "SUM(CASE WHEN %1 THEN COALESCE(z.ZJJE, 0) - COALESCE(z.JSJE, 0) ELSE 0 END) AS ys, "
        "SUM(CASE WHEN %1 THEN 0 ELSE COALESCE(z.JSJE, 0) - COALESCE(z.ZJJE, 0) END) AS yf "
        "FROM %2 z JOIN JC_DWINFO u ON u.ID = z.DWID WHERE 1 = 1")
                         .arg(customer.arg(QStringLiteral("u")), unitTable(ledger));
    // An operator with any unit grant sums only the granted units and lists
    // them with the groups above them.
    const SqlCondition scope = UnitScopeIfGranted(db, who, QStringLiteral("u.dw_bcbm"));
    // Without a grant, listed stays empty, so its sql and values below append nothing. With a
    // grant, the listed units are limited by a second condition on a, built from a copy of the
    // session with scoped set.
    SqlCondition listed;
    if (!scope.isEmpty()) {
        summed += scope.sql;
        q.values += scope.values;
        Session scoped = who;
        scoped.scoped = true;
        listed = UnitScope(scoped, QStringLiteral("a.dw_bcbm"), true);
    }
    summed += QStringLiteral(" GROUP BY u.ID, u.dw_bcbm");
    // A group sums every unit whose code begins with its own.
    q.sql = QStringLiteral("SELECT a.dw_sfxj AS dw_sfxj, a.ID AS id, a.dw_no AS dw_no, a.dw_mc AS dw_mc, a.dw_bcbm AS dw_bcbm, "
                           "a.dw_lxr AS dw_lxr, a.dw_lxdh AS dw_lxdh, COALESCE(SUM(s.ys), 0) AS ysje, COALESCE(SUM(s.yf), 0) AS yfje "
                           "FROM JC_DWINFO a LEFT JOIN (%1) s ON s.uid = a.ID "
                           "OR (COALESCE(a.dw_bcbm, '') <> '' AND SUBSTR(s.code, 1, LENGTH(a.dw_bcbm)) = a.dw_bcbm) "
                           "WHERE a.dw_sjbm = ?")
                .arg(summed);
    // A blank parent code means the top level 00000; the code is trimmed before it is bound.
    q.values << (parentCode.trimmed().isEmpty() ? QStringLiteral("00000") : parentCode.trimmed());
    if (unitKind.trimmed() == QStringLiteral("K"))
        q.sql += QStringLiteral(" AND ") + customer.arg(QStringLiteral("a"));
    else if (!unitKind.trimmed().isEmpty())
        q.sql += QStringLiteral(" AND NOT ") + customer.arg(QStringLiteral("a"));
    // listed's values come after parentCode because its sql follows the dw_sjbm mark.
    q.sql += listed.sql;
    q.values += listed.values;
    q.sql += QStringLiteral(" GROUP BY a.ID, a.dw_sfxj, a.dw_no, a.dw_mc, a.dw_bcbm, a.dw_lxr, a.dw_lxdh ORDER BY a.dw_bcbm, a.ID");
    return q;
}

ListQuery UnitBalanceDetailQuery(Database& db, const Session& who, qint64 unitId, UnitLedger ledger)
{
    // A unit that does not exist, or whose type is not K, counts as not a customer.
    const bool customer =
        db.scalar(QStringLiteral("SELECT dw_lx FROM JC_DWINFO WHERE ID = ?"), {unitId}).toString().trimmed() == QStringLiteral("K");
    // A customer's balance is what he owes; any other unit's what the company owes him.
    const SqlCondition scope = UnitScopeIfGranted(db, who, QStringLiteral("u.dw_bcbm"));
    // The sign prefix turns the running ZJJE − JSJE into its negative for non-customers. Example:
    // rows of +500 and then −200 give ye 500 and 300 for a customer, and −500 and −300 otherwise.
    // The scope condition sits inside the EXISTS, so a unit outside it yields no rows.
    ListQuery q;
    q.sql = QStringLiteral("SELECT z.AUTOID AS autoid, z.DJRQ AS djrq, z.DJBH AS djbh, z.ZY AS zy, z.DJLX AS djlx, z.DJID AS djid, "
                           "COALESCE(z.ZJJE, 0) AS zjje, COALESCE(z.JSJE, 0) AS jsje, %1%2 AS ye FROM %3 z WHERE z.DWID = ? "
                           "AND EXISTS (SELECT 1 FROM JC_DWINFO u WHERE u.ID = z.DWID%4) "
                           "ORDER BY z.DJRQ, z.AUTOID")
                .arg(customer ? QString() : QStringLiteral("-"),
                     running(QStringLiteral("COALESCE(z.ZJJE, 0) - COALESCE(z.JSJE, 0)"), QStringLiteral("z.DJRQ"), QStringLiteral("z.AUTOID")),
                     unitTable(ledger), scope.sql);
    // The unit id comes first, then the scope values of the EXISTS clause.
    q.values = QVariantList{unitId} + scope.values;
    return q;
}

ListQuery SalesStatementQuery(qint64 unitId, const QDate& from, const QDate& to)
{
    return statementQuery(Journal::Sales, unitId, from, to);
}

ListQuery PurchaseStatementQuery(qint64 unitId, const QDate& from, const QDate& to)
{
    return statementQuery(Journal::Purchase, unitId, from, to);
}

// Refuses a missing unit before querying. Each column is then copied under its lower-cased name,
// and part is dropped because it served only to order the rows.
QList<QVariantMap> StatementRows(Database& db, Journal journal, qint64 unitId, const QDate& from, const QDate& to)
{
    RequireStatementUnit(unitId);
    const ListQuery q = statementQuery(journal, unitId, from, to);
    QList<QVariantMap> out;
    Rows r = db.exec(q.sql, q.values);
    while (r.next()) {
        const QSqlRecord rec = r.query().record();
        QVariantMap m;
        for (int i = 0; i < rec.count(); ++i)
            m.insert(rec.fieldName(i).toLower(), r.value(i));
        m.remove(QStringLiteral("part"));
        out << m;
    }
    return out;
}

// Any id of 0 or below counts as no unit chosen.
void RequireStatementUnit(qint64 unitId)
{
    if (unitId <= 0)
        RaiseError(QStringLiteral("单位名称没有选择"));
}

}  // namespace hl
