#include "stock/invariants.h"

#include "data/amounts.h"
#include "data/database.h"

namespace hl {

QList<InvariantBreach> CheckStockBalance(Database& db)
{
    const QString name = QStringLiteral("库存余额");
    QList<InvariantBreach> out;
    // Both sides per pair; a pair missing on one side reads as 0 there.
    Rows r = db.exec(QStringLiteral(
        "SELECT k.ckid, k.wpid, COALESCE(b.quantity, 0), COALESCE(l.quantity, 0) FROM "
        "(SELECT ckid, wpid FROM hl_stock_balance "
        " UNION SELECT COALESCE(sub_ckid, 0), COALESCE(sub_wpid, 0) FROM dbjlsub WHERE sub_sh = 1) k "
        "LEFT JOIN hl_stock_balance b ON b.ckid = k.ckid AND b.wpid = k.wpid "
        "LEFT JOIN (SELECT COALESCE(sub_ckid, 0) AS ckid, COALESCE(sub_wpid, 0) AS wpid, SUM(sub_fg * sub_wpsl) AS quantity "
        "           FROM dbjlsub WHERE sub_sh = 1 GROUP BY COALESCE(sub_ckid, 0), COALESCE(sub_wpid, 0)) l "
        "ON l.ckid = k.ckid AND l.wpid = k.wpid ORDER BY k.ckid, k.wpid"));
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

const QList<InvariantCheck>& StockInvariants()
{
    static const QList<InvariantCheck> checks = {
        {QStringLiteral("库存余额"), CheckStockBalance},
    };
    return checks;
}

QList<InvariantBreach> CheckStockInvariants(Database& db)
{
    QList<InvariantBreach> out;
    for (const InvariantCheck& c : StockInvariants())
        out += c.run(db);
    return out;
}

}  // namespace hl
