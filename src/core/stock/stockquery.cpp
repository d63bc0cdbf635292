/*
 * Reads on-hand stock from the stored balance table: every pair, one pair through StoredStock, or
 * one item summed over warehouses.
 */
#include "stock/stockquery.h"

#include "data/database.h"
#include "stock/balance.h"

namespace hl {

QList<StockBalance> StockByWarehouseAndItem(Database& db)
{
    QList<StockBalance> out;
    Rows r = db.exec(QStringLiteral("SELECT ckid, wpid, quantity FROM hl_stock_balance ORDER BY ckid, wpid"));
    while (r.next())
        out.append({r.value(0).toLongLong(), r.value(1).toLongLong(), r.value(2).toDouble()});
    return out;
}

double StockOf(Database& db, qint64 warehouse, qint64 item)
{
    return StoredStock(db, warehouse, item);
}

double StockOfItem(Database& db, qint64 item)
{
    // COALESCE returns 0 for an item with no balance rows.
    return db.queryDouble(QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM hl_stock_balance WHERE wpid = ?"), {item});
}

}  // namespace hl
