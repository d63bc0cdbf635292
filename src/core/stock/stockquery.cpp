#include "stock/stockquery.h"

#include "data/database.h"

namespace hl {

QList<StockBalance> StockByWarehouseAndItem(Database& db)
{
    QList<StockBalance> out;
    Rows r = db.exec(QStringLiteral("SELECT sub_ckid, sub_wpid, SUM(sub_fg * sub_wpsl) FROM dbjlsub "
                                    "WHERE sub_sh = 1 GROUP BY sub_ckid, sub_wpid"));
    while (r.next())
        out.append({r.value(0).toLongLong(), r.value(1).toLongLong(), r.value(2).toDouble()});
    return out;
}

double StockOf(Database& db, qint64 warehouse, qint64 item)
{
    return db.queryDouble(QStringLiteral("SELECT COALESCE(SUM(sub_fg * sub_wpsl), 0) FROM dbjlsub "
                                         "WHERE sub_wpid = ? AND sub_ckid = ? AND sub_sh = 1"),
                          {item, warehouse});
}

}  // namespace hl
