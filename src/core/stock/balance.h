#pragma once
// The stored stock balance per warehouse and item (hl_stock_balance): always
// the sum of sub_fg * sub_wpsl over the approved lines. Approval and
// cancellation move it in their own transaction; the row of a pair is locked
// while it moves, so two workstations issuing the last units cannot both pass.

#include <QList>
#include <QtGlobal>

namespace hl {
class Database;

struct StockMove {
    qint64 warehouse = 0;
    qint64 item = 0;
    double quantity = 0;  // signed: + receipt, - issue
};

// Applies the moves, pair by pair in a fixed order (so two postings never
// wait for each other crosswise), each under its row lock. With
// `refuseNegative`, a pair that a move lowers below zero refuses the whole
// posting: " 料号:" + number + " 名称：" + name per pair, then " 为负库存".
void MoveStock(Database& db, const QList<StockMove>& moves, bool refuseNegative);

// The stored quantity; 0 for a pair without a row.
double StoredStock(Database& db, qint64 warehouse, qint64 item);

// Repair: rebuilds the whole balance from the approved lines, in one action.
void RebuildStockBalance(Database& db);

}  // namespace hl
