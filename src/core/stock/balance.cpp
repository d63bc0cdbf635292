/*
 * Keeps the stored stock balance per warehouse and item in hl_stock_balance. MoveStock nets the
 * moves per pair, adds each net amount with one upsert in key order, and collects the items whose
 * pair it pushed below zero. It then names those items in a single error. StoredStock reads one
 * pair's row, and RebuildStockBalance refills the whole table from the lines inside one database
 * action.
 */
#include "stock/balance.h"

#include "data/amounts.h"
#include "data/database.h"
#include "data/error.h"
#include "db/schema.h"

#include <QMap>
#include <QPair>

namespace hl {

void MoveStock(Database& db, const QList<StockMove>& moves, bool refuseNegative)
{
    // Moves on the same pair are summed first, so +5 and -3 on one pair become one +2 statement.
    // Map order then sorts by warehouse before item.
    QMap<QPair<qint64, qint64>, double> byPair;  // ordered: the lock order
    for (const StockMove& m : moves)
        byPair[{m.warehouse, m.item}] += m.quantity;

    QList<qint64> negativeItems;
    for (auto it = byPair.cbegin(); it != byPair.cend(); ++it) {
        const double delta = it.value();
        // A pair that nets to zero is skipped: it takes no lock and is never checked for going
        // negative.
        if (IsZero(delta, kQuantityScale))
            continue;
        const qint64 warehouse = it.key().first;
        const qint64 item = it.key().second;
        // One statement takes the row lock, creating the row on first use.
        Rows r = db.exec(QStringLiteral("INSERT INTO hl_stock_balance (ckid, wpid, quantity) VALUES (?, ?, ?) "
                                        "ON CONFLICT (ckid, wpid) DO UPDATE SET quantity = hl_stock_balance.quantity + excluded.quantity, "
                                        "hl_rowver = hl_stock_balance.hl_rowver + 1 RETURNING quantity"),
                         {warehouse, item, delta});
        // RETURNING gives the balance after this move.
        const double now = r.next() ? r.value(0).toDouble() : 0;
        // Only a pair this posting lowers counts. Balance 2 with delta -5 returns -3 and is
        // listed; a negative pair that receives stock is not.
        if (refuseNegative && delta < 0 && Less(now, 0, kQuantityScale))
            negativeItems << item;
    }
    if (negativeItems.isEmpty())
        return;
    QString message;
    for (qint64 item : negativeItems) {
        Rows r = db.exec(QStringLiteral("SELECT WP_NO, WP_MC FROM JC_WPINFO WHERE ID = ?"), {item});
        // An item missing from JC_WPINFO still adds a part, with empty number and name.
        const bool found = r.next();
        message += QStringLiteral(" 料号:") + (found ? r.value(0).toString() : QString()) + QStringLiteral(" 名称：")
                   + (found ? r.value(1).toString() : QString());
    }
    // The error is raised only after every pair has been moved.
    RaiseError(message + QStringLiteral(" 为负库存"));
}

double StoredStock(Database& db, qint64 warehouse, qint64 item)
{
    return db.queryDouble(QStringLiteral("SELECT quantity FROM hl_stock_balance WHERE ckid = ? AND wpid = ?"), {warehouse, item});
}

void RebuildStockBalance(Database& db)
{
    db.runAction([&] { db::FillStockBalanceFromLines(db); });
}

}  // namespace hl
