/*
 * Checks the stock tables for consistency and reports each mismatch as an InvariantBreach named
 * after its check. One check compares stored balances with approved lines, one asks the costing
 * code for lines off their recalculated cost, one compares each trading document with its account
 * ledger and flow records, and one collects order progress faults. StockInvariants keeps that list
 * in a function-local static; RunInvariantChecks runs any list in order and concatenates the
 * breaches.
 */
#include "stock/invariants.h"

#include "data/amounts.h"
#include "data/database.h"
#include "data/doctypes.h"
#include "stock/costing.h"
#include "stock/orderprogress.h"

namespace hl {

QList<InvariantBreach> CheckStockBalance(Database& db)
{
    const QString name = QStringLiteral("库存余额");
    QList<InvariantBreach> out;
    // Both sides per pair in one grouping (a pair missing on one side reads
    // as 0 there): joining two grouped sets is quadratic on SQLite. Only
    // pairs apart by more than a little under the tolerance come back (a
    // sound database has none); the comparison below decides.
    Rows r = db.exec(QStringLiteral(
        "SELECT ckid, wpid, COALESCE(SUM(stored), 0), COALESCE(SUM(moved), 0) FROM "
        "(SELECT ckid, wpid, quantity AS stored, NULL AS moved FROM hl_stock_balance "
        " UNION ALL SELECT COALESCE(sub_ckid, 0), COALESCE(sub_wpid, 0), NULL, sub_fg * sub_wpsl FROM dbjlsub WHERE sub_sh = 1) k "
        "GROUP BY ckid, wpid HAVING ABS(COALESCE(SUM(stored), 0) - COALESCE(SUM(moved), 0)) >= ? ORDER BY ckid, wpid"),
                     {0.8 * Tolerance(kQuantityScale - 2)});
    // Each approved line adds sub_fg * sub_wpsl to its pair, with a NULL warehouse or item grouped
    // as 0; a pair present on only one side compares against 0.
    while (r.next()) {
        const double stored = r.value(2).toDouble();
        const double lines = r.value(3).toDouble();
        // Sums of many lines differ from the running figure in the last bits only.
        if (!Equal(stored, lines, kQuantityScale - 2))
            out.append({name, QStringLiteral("仓库 %1 物品 %2: 余额 %3, 明细 %4")
                                  .arg(r.value(0).toLongLong())
                                  .arg(r.value(1).toLongLong())
                                  .arg(stored, 0, 'f', 6)
                                  .arg(lines, 0, 'f', 6)});
    }
    return out;
}

QList<InvariantBreach> CheckLineCosts(Database& db)
{
    const QString name = QStringLiteral("成本");
    QList<InvariantBreach> out;
    // One breach per line that AllLinesOffTheirCost reports.
    for (const LineOffCost& l : AllLinesOffTheirCost(db))
        out.append({name, QStringLiteral("物品 %1 明细 %2 的成本价与重算不符").arg(l.item).arg(l.line)});
    return out;
}

QList<InvariantBreach> CheckDocumentLedgers(Database& db)
{
    const QString name = QStringLiteral("往来账");
    QList<InvariantBreach> out;
    // Account ledger: one row holding zhje - sfje - yhje in whole fen, none
    // when that is 0 or the document is not approved.
    Rows r = db.exec(QStringLiteral(
        "SELECT d.ID, d.DJLX, d.sh, COALESCE(d.zhje, 0), COALESCE(d.sfje, 0), COALESCE(d.yhje, 0), "
        "(SELECT COALESCE(SUM(COALESCE(z.ZJJE, 0) + COALESCE(z.JSJE, 0)), 0) FROM ZW_ZWJL z WHERE z.DJLX = d.DJLX AND z.DJID = d.ID), "
        "(SELECT COUNT(*) FROM ZW_ZWJL z WHERE z.DJLX = d.DJLX AND z.DJID = d.ID), "
        "CASE WHEN d.sh = 1 THEN (SELECT COALESCE(SUM(s.sub_wpsl), 0) FROM dbjlsub s WHERE s.sub_id = d.ID) ELSE 0 END, "
        "CASE WHEN d.DJLX IN (%1) "
        "     THEN (SELECT COALESCE(SUM(COALESCE(j.fhsl, 0) + COALESCE(j.thsl, 0)), 0) FROM CW_JCJL j WHERE j.djlx = d.DJLX AND j.fid = d.ID) "
        "     ELSE (SELECT COALESCE(SUM(COALESCE(j.cgrksl, 0) + COALESCE(j.cgthsl, 0)), 0) FROM CW_JCJL1 j WHERE j.djlx = d.DJLX AND j.fid = d.ID) END "
        "FROM dbjl d WHERE d.DJLX IN (%2) ORDER BY d.ID")
                         .arg(DocKinds::sqlListWhere(&DocKind::isSales), DocKinds::sqlListWhere(&DocKind::isTrading)));
    // Columns: 2 the approval flag, 3 to 5 zhje, sfje and yhje, 6 the ledger total, 7 the ledger
    // row count, 8 the lines' quantity, 9 the flow quantity, taken from CW_JCJL for sales kinds
    // and from CW_JCJL1 for the other trading kinds.
    while (r.next()) {
        const qint64 id = r.value(0).toLongLong();
        // Each amount is rounded to fen before the subtraction, and the difference is rounded
        // again.
        auto fen = [&](int column) { return Round(r.value(column).toDouble(), kFenScale); };
        // Approved with zhje 100.00, sfje 30.00 and yhje 5.00 owes 65.00; an unapproved document
        // owes 0.
        const double owed = r.value(2).toInt() == 1 ? Round(fen(3) - fen(4) - fen(5), kFenScale) : 0;
        const double booked = r.value(6).toDouble();
        const qint64 rows = r.value(7).toLongLong();
        // A breach when the ledger total differs, when there is more than one row, or when any row
        // exists although nothing is owed, even a single row holding 0.
        if (!Equal(owed, booked, kAmountScale) || rows > 1 || (IsZero(owed, kAmountScale) && rows > 0))
            out.append({name, QStringLiteral("单据 %1: 应记 %2, 账上 %3 (%4 行)").arg(id).arg(owed, 0, 'f', 2).arg(booked, 0, 'f', 2).arg(rows),
                        id, r.value(1).toInt()});
        // For an unapproved document column 8 is 0 by its CASE, so any flow quantity left on it is
        // reported.
        if (!Equal(r.value(8).toDouble(), r.value(9).toDouble(), kQuantityScale - 2))
            out.append({name, QStringLiteral("单据 %1: 明细数量 %2, 流水数量 %3").arg(id).arg(r.value(8).toDouble()).arg(r.value(9).toDouble()),
                        id, r.value(1).toInt()});
    }
    return out;
}

QList<InvariantBreach> CheckOrderProgress(Database& db)
{
    QList<InvariantBreach> out;
    for (const QString& fault : AllOrderProgressFaults(db))
        out.append({QStringLiteral("订单进度"), fault});
    return out;
}

const QList<InvariantCheck>& StockInvariants()
{
    // Built on the first call; the names here match the names the checks give their own breaches.
    static const QList<InvariantCheck> checks = {
        {QStringLiteral("库存余额"), CheckStockBalance},
        {QStringLiteral("成本"), CheckLineCosts},
        {QStringLiteral("往来账"), CheckDocumentLedgers},
        {QStringLiteral("订单进度"), CheckOrderProgress},
    };
    return checks;
}

QList<InvariantBreach> RunInvariantChecks(Database& db, const QList<InvariantCheck>& checks)
{
    QList<InvariantBreach> out;
    for (const InvariantCheck& c : checks)
        out += c.run(db);
    return out;
}

QList<InvariantBreach> CheckStockInvariants(Database& db) { return RunInvariantChecks(db, StockInvariants()); }

}  // namespace hl
