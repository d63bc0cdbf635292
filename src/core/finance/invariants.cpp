#include "finance/invariants.h"

#include "data/amounts.h"
#include "data/database.h"

#include <QDate>

namespace hl {

QList<InvariantBreach> CheckOneReceivable(Database& db)
{
    const QString name = QStringLiteral("往来余额");
    QList<InvariantBreach> out;
    // Per unit and date the ledger less the journals; running on, every
    // date's closing difference must be 0.
    Rows r = db.exec(QStringLiteral(
        "SELECT dwid, d, SUM(g), SUM(f) FROM ("
        " SELECT DWID AS dwid, DJRQ AS d, COALESCE(ZJJE, 0) - COALESCE(JSJE, 0) AS g, 0.0 AS f FROM ZW_ZWJL"
        " UNION ALL SELECT DWID, DJRQ, 0.0, COALESCE(ZJJE, 0) - COALESCE(JSJE, 0) FROM ZW_ZWJLF"
        " UNION ALL SELECT dwid, djrq, COALESCE(thje, 0) + COALESCE(skje, 0) + COALESCE(yhje, 0) - COALESCE(fhje, 0),"
        "  COALESCE(skje, 0) - COALESCE(kpje, 0) FROM CW_JCJL"
        " UNION ALL SELECT dwid, djrq, COALESCE(cgrkje, 0) - COALESCE(cgthje, 0) - COALESCE(fkje, 0) - COALESCE(yhje, 0),"
        "  COALESCE(kpje, 0) - COALESCE(fkje, 0) FROM CW_JCJL1"
        ") x GROUP BY dwid, d ORDER BY dwid, d"));
    qint64 unit = -1;
    double goods = 0, invoiced = 0;
    bool goodsOff = false, invoicedOff = false;
    while (r.next()) {
        if (r.value(0).toLongLong() != unit) {
            unit = r.value(0).toLongLong();
            goods = invoiced = 0;
            goodsOff = invoicedOff = false;
        }
        goods += r.value(2).toDouble();
        invoiced += r.value(3).toDouble();
        const QString date = r.value(1).toDate().toString(QStringLiteral("yyyy-MM-dd"));
        // Sums of many four-place amounts differ in the last bits only.
        if (!goodsOff && !IsZero(goods, kAmountScale - 1)) {
            goodsOff = true;
            out.append({name, QStringLiteral("单位 %1 %2: 往来账与明细账相差 %3").arg(unit).arg(date).arg(goods, 0, 'f', 4)});
        }
        if (!invoicedOff && !IsZero(invoiced, kAmountScale - 1)) {
            invoicedOff = true;
            out.append({name, QStringLiteral("单位 %1 %2: 发票往来账与明细账相差 %3").arg(unit).arg(date).arg(invoiced, 0, 'f', 4)});
        }
    }
    return out;
}

const QList<InvariantCheck>& FinanceInvariants()
{
    static const QList<InvariantCheck> checks = {
        {QStringLiteral("往来余额"), CheckOneReceivable},
    };
    return checks;
}

}  // namespace hl
