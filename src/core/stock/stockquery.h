#pragma once
#include <QList>

namespace hl {
class Database;

// Stock on hand as stored (stock/balance.h): the sum of sub_fg * sub_wpsl
// over approved stock document lines, kept by approval and cancellation.
struct StockBalance {
    qint64 warehouse = 0;
    qint64 item = 0;
    double quantity = 0;
};
// Pairs that ever moved, by warehouse and item.
QList<StockBalance> StockByWarehouseAndItem(Database& db);
double StockOf(Database& db, qint64 warehouse, qint64 item);
// Over all warehouses.
double StockOfItem(Database& db, qint64 item);

}  // namespace hl
