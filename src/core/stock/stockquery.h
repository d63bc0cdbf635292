#pragma once
#include <QList>

namespace hl {
class Database;

// Stock on hand is never stored: it is the sum of sub_fg * sub_wpsl over
// approved stock document lines.
struct StockBalance {
    qint64 warehouse = 0;
    qint64 item = 0;
    double quantity = 0;
};
QList<StockBalance> StockByWarehouseAndItem(Database& db);
double StockOf(Database& db, qint64 warehouse, qint64 item);

}  // namespace hl
