#pragma once
// The costs of the approved stock lines computed again from scratch, written
// plainly and apart from the costing code that stores them, so a wrong rule
// there cannot pass here: per item, the approved lines in posting order
// (sub_blxh) with running quantity and value per warehouse (lines without
// one are a warehouse of their own). Items on the moving average only.
//
//   purchase receipts and returns, opening stock: their price;
//   sales deliveries: the average before them;
//   sales returns: the cost of the delivery line they name, else the average;
//   other kinds: their price when above 0, else the average;
//   the average: value / quantity while the quantity is above 0, else the
//   cost of the warehouse's last line, else 0.
#include "data/amounts.h"
#include "data/database.h"

#include <QHash>
#include <QPair>
#include <QStringList>

namespace hl::test {

// One text per approved line whose stored cost is not the replayed one, and
// per return posted before the delivery line it names; empty when all agree.
inline QStringList CostsOffTheReplay(Database& db)
{
    struct Running {
        double quantity = 0, value = 0, last = 0;
        bool any = false;
        double average() const { return Greater(quantity, 0, kQuantityScale) ? Round(value / quantity, kPriceScale) : (any ? last : 0); }
    };
    QHash<QPair<qint64, qint64>, Running> running;  // (item, warehouse)
    QHash<qint64, double> replayed;                 // line -> its cost, once replayed
    QStringList off;
    Rows r = db.exec(QStringLiteral("SELECT autoid, sub_wpid, COALESCE(sub_ckid, 0), sub_djlx, sub_fg, sub_wpsl, sub_wpdj, sub_cbj, "
                                    "COALESCE(sub_xsddsubid, 0) FROM dbjlsub WHERE sub_sh = 1 ORDER BY sub_wpid, sub_blxh, autoid"));
    while (r.next()) {
        const qint64 line = r.value(0).toLongLong();
        Running& w = running[{r.value(1).toLongLong(), r.value(2).toLongLong()}];
        const int kind = r.value(3).toInt();
        const double price = r.value(6).toDouble();
        const qint64 delivery = r.value(8).toLongLong();
        double cost = w.average();
        if (kind == 0 || kind == 11 || kind == 12) {
            cost = price;
        } else if (kind == 22 && delivery > 0) {
            if (replayed.contains(delivery))
                cost = replayed.value(delivery);
            else
                off << QStringLiteral("退货明细 %1 排在发货明细 %2 之前").arg(line).arg(delivery);
        } else if (kind != 21 && kind != 22 && Greater(price, 0, kPriceScale)) {
            cost = price;
        }
        cost = Round(cost, kPriceScale);
        replayed.insert(line, cost);
        // Two sums of the same lines may round a sixth decimal apart.
        const double stored = r.value(7).toDouble();
        if (r.value(7).isNull() || !Equal(stored, cost, kPriceScale - 2))
            off << QStringLiteral("明细 %1 (类型 %2): 成本 %3, 重算 %4").arg(line).arg(kind).arg(stored).arg(cost);
        const double moved = r.value(4).toInt() * r.value(5).toDouble();
        w.quantity += moved;
        w.value += moved * cost;
        w.last = cost;
        w.any = true;
    }
    return off;
}

}  // namespace hl::test
