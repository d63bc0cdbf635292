#include "stock/costing.h"

#include "data/amounts.h"
#include "data/database.h"
#include "data/doctypes.h"
#include "stock/stockquery.h"

#include <QHash>
#include <algorithm>
#include <vector>

namespace hl {

namespace {

// The kind's cost rule (opening stock, purchase receipts and returns keep
// their own price as cost).
CostRule costRule(int kind)
{
    const DocKind* k = DocKinds::find(kind);
    return k ? k->cost : CostRule::EnteredElseAverage;
}

// Running stock and value of one warehouse while walking an item's lines.
struct Running {
    double quantity = 0;
    double value = 0;
    double lastCost = 0;
    bool seen = false;  // an approved line before: lastCost is its cost

    double average() const
    {
        if (Greater(quantity, 0, kQuantityScale))
            return Round(value / quantity, kPriceScale);
        return seen ? lastCost : 0;
    }
    void add(double qty, int sign, double cost)
    {
        quantity += qty * sign;
        value += cost * qty * sign;
        lastCost = cost;
        seen = true;
    }
};

struct WalkLine {
    qint64 id = 0;
    qint64 warehouse = 0;
    double quantity = 0;
    int sign = 0;
    QVariant cost;
    bool approved = false;
    int kind = 0;
    double price = 0;
    qint64 deliveryLine = 0;
};

double deliveryLineCost(Database& db, qint64 deliveryLine, bool* found)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT COALESCE(sub_cbj, 0) FROM dbjlsub WHERE autoid = ? AND sub_djlx = 21"),
                                 {deliveryLine});
    *found = v.isValid();
    return v.toDouble();
}

// Writes the costs in statements of many rows each: a back-dated receipt
// can change thousands of lines.
void writeCosts(Database& db, const std::vector<std::pair<qint64, double>>& changes)
{
    constexpr size_t kChunk = 200;
    for (size_t from = 0; from < changes.size(); from += kChunk) {
        const size_t n = std::min(kChunk, changes.size() - from);
        QString cases, ids;
        QVariantList values;
        for (size_t i = 0; i < n; ++i) {
            cases += QStringLiteral(" WHEN ? THEN CAST(? AS DOUBLE PRECISION)");
            values << changes[from + i].first << changes[from + i].second;
        }
        for (size_t i = 0; i < n; ++i) {
            ids += i ? QStringLiteral(", ?") : QStringLiteral("?");
            values << changes[from + i].first;
        }
        db.exec(QStringLiteral("UPDATE dbjlsub SET sub_cbj = CASE autoid%1 END, %2 WHERE autoid IN (%3)").arg(cases, BumpRowVersion(), ids),
                values);
    }
}

// One pass over the item's lines above `from` (and below `until` when given)
// in sequence order, with running quantity and value per warehouse taken from
// the approved lines up to `from`. Every line gets the cost its kind's rule
// gives at its place; only changed costs are written.
int walk(Database& db, qint64 itemId, qint64 from, qint64 until, QList<qint64>* offOnly = nullptr)
{
    QHash<qint64, Running> state;
    {
        Rows r = db.exec(QStringLiteral("SELECT sub_ckid, SUM(sub_wpsl * sub_fg), SUM(COALESCE(sub_cbj, 0) * sub_wpsl * sub_fg) "
                                        "FROM dbjlsub WHERE sub_wpid = ? AND sub_sh = 1 AND sub_blxh <= ? GROUP BY sub_ckid"),
                         {itemId, from});
        while (r.next()) {
            Running& w = state[r.value(0).toLongLong()];
            w.quantity = r.value(1).toDouble();
            w.value = r.value(2).toDouble();
        }
    }
    {
        // The latest approved line of each of those warehouses: read newest
        // first until every warehouse has one.
        qsizetype missing = state.size();
        Rows r = db.exec(QStringLiteral("SELECT sub_ckid, COALESCE(sub_cbj, 0) FROM dbjlsub WHERE sub_wpid = ? AND sub_sh = 1 "
                                        "AND sub_blxh <= ? ORDER BY sub_blxh DESC, autoid DESC"),
                         {itemId, from});
        while (missing > 0 && r.next()) {
            Running& w = state[r.value(0).toLongLong()];
            if (w.seen)
                continue;
            w.lastCost = r.value(1).toDouble();
            w.seen = true;
            --missing;
        }
    }
    std::vector<WalkLine> lines;
    {
        QString sql = QStringLiteral("SELECT s.autoid, s.sub_ckid, s.sub_wpsl, s.sub_fg, s.sub_cbj, s.sub_sh, "
                                     "COALESCE(s.sub_djlx, (SELECT h.DJLX FROM dbjl h WHERE h.ID = s.sub_id)), s.sub_wpdj, s.sub_xsddsubid "
                                     "FROM dbjlsub s WHERE s.sub_wpid = ? AND s.sub_blxh > ?");
        QVariantList values{itemId, from};
        if (until > 0) {
            sql += QStringLiteral(" AND s.sub_blxh < ?");
            values << until;
        }
        sql += QStringLiteral(" ORDER BY s.sub_blxh, s.autoid");
        Rows r = db.exec(sql, values);
        while (r.next()) {
            WalkLine l;
            l.id = r.value(0).toLongLong();
            l.warehouse = r.value(1).toLongLong();
            l.quantity = r.value(2).toDouble();
            l.sign = r.value(3).toInt();
            l.cost = r.value(4);
            l.approved = r.value(5).toInt() == 1;
            l.kind = r.value(6).toInt();
            l.price = r.value(7).toDouble();
            l.deliveryLine = r.value(8).toLongLong();
            lines.push_back(l);
        }
    }

    QHash<qint64, double> written;  // costs given in this pass, for returns of its deliveries
    std::vector<std::pair<qint64, double>> changes;
    for (const WalkLine& l : lines) {
        Running& w = state[l.warehouse];
        const double old = l.cost.toDouble();
        double cost = old;
        const CostRule rule = costRule(l.kind);
        if (rule == CostRule::OwnPrice) {
            cost = old;
        } else if (rule == CostRule::MovingAverage) {
            cost = w.average();
        } else if (rule == CostRule::LinkedDeliveryElseAverage) {
            bool found = false;
            if (l.deliveryLine > 0 && written.contains(l.deliveryLine)) {
                cost = written.value(l.deliveryLine);
                found = true;
            } else if (l.deliveryLine > 0) {
                cost = deliveryLineCost(db, l.deliveryLine, &found);
            }
            if (!found)
                cost = w.average();
        } else {
            cost = Greater(l.price, 0, kPriceScale) ? l.price : w.average();
        }
        cost = Round(cost, kPriceScale);
        if (l.cost.isNull() || !Equal(cost, old, kPriceScale))
            changes.emplace_back(l.id, cost);
        written.insert(l.id, cost);
        if (l.approved)
            w.add(l.quantity, l.sign, cost);
    }
    if (offOnly) {
        for (const auto& c : changes)
            offOnly->append(c.first);
        return int(changes.size());
    }
    writeCosts(db, changes);
    const int changed = int(changes.size());
    return changed;
}

}  // namespace

qint64 SequenceBeforeDate(const QDate& date)
{
    return qint64(date.year() * 10000 + date.month() * 100 + date.day()) * 10000000LL;
}

double MovingAverageCost(Database& db, qint64 itemId, qint64 warehouseId, qint64 beforeSequence)
{
    QString where = QStringLiteral(" WHERE sub_wpid = ? AND sub_sh = 1");
    QVariantList values{itemId};
    if (beforeSequence > 0) {
        where += QStringLiteral(" AND sub_blxh < ?");
        values << beforeSequence;
    }
    if (warehouseId > 0) {
        where += QStringLiteral(" AND sub_ckid = ?");
        values << warehouseId;
    }
    {
        Rows r = db.exec(QStringLiteral("SELECT SUM(sub_wpsl * sub_fg), SUM(COALESCE(sub_cbj, 0) * sub_wpsl * sub_fg) FROM dbjlsub") + where,
                         values);
        if (r.next()) {
            const double quantity = r.value(0).toDouble();
            if (Greater(quantity, 0, kQuantityScale))
                return Round(r.value(1).toDouble() / quantity, kPriceScale);
        }
    }
    return db.queryDouble(QStringLiteral("SELECT COALESCE(sub_cbj, 0) FROM dbjlsub") + where +
                              QStringLiteral(" ORDER BY sub_blxh DESC, autoid DESC LIMIT 1"),
                          values);
}

bool IsFixedCostItem(Database& db, qint64 itemId)
{
    return db.scalar(QStringLiteral("SELECT wp_cbhx FROM JC_WPINFO WHERE ID = ?"), {itemId}).toString() ==
           QString::fromUtf8(kFixedCostMethod);
}

double FixedCostAt(Database& db, qint64 itemId, const QDate& date, bool* found)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT CBJ FROM CB_CBINFO WHERE zxrq <= ? AND ZT = 1 AND WPID = ? "
                                                "ORDER BY zxrq DESC LIMIT 1"),
                                 {date, itemId});
    if (found)
        *found = v.isValid();
    return v.toDouble();
}

double ItemCost(Database& db, qint64 itemId, qint64 warehouseId, const QDate& date)
{
    if (IsFixedCostItem(db, itemId)) {
        bool found = false;
        const double cost = FixedCostAt(db, itemId, date, &found);
        if (found)
            return cost;
    }
    return MovingAverageCost(db, itemId, warehouseId, 0);
}

double StockQuantity(Database& db, qint64 warehouseId, qint64 itemId)
{
    return warehouseId > 0 ? StockOf(db, warehouseId, itemId) : StockOfItem(db, itemId);
}

double LineCostPrice(Database& db, qint64 lineId)
{
    Rows r = db.exec(QStringLiteral("SELECT s.sub_wpid, s.sub_ckid, s.sub_blxh, s.sub_wpdj, COALESCE(h.DJLX, s.sub_djlx), s.sub_xsddsubid, "
                                    "COALESCE(s.sub_djrq, h.DJRQ) FROM dbjlsub s LEFT JOIN dbjl h ON h.ID = s.sub_id WHERE s.autoid = ?"),
                     {lineId});
    if (!r.next())
        return 0;
    const qint64 item = r.value(0).toLongLong();
    const qint64 warehouse = r.value(1).toLongLong();
    const qint64 sequence = r.value(2).toLongLong();
    const double price = r.value(3).toDouble();
    const int kind = r.value(4).toInt();
    const qint64 deliveryLine = r.value(5).toLongLong();
    const QDate date = r.value(6).toDate();

    if (IsFixedCostItem(db, item)) {
        bool found = false;
        const double cost = FixedCostAt(db, item, date, &found);
        if (found)
            return cost;
    }
    const CostRule rule = costRule(kind);
    if (rule == CostRule::OwnPrice)
        return Round(price, kPriceScale);
    if (rule == CostRule::LinkedDeliveryElseAverage && deliveryLine > 0) {
        bool found = false;
        const double cost = deliveryLineCost(db, deliveryLine, &found);
        if (found)
            return cost;
    }
    if (rule == CostRule::EnteredElseAverage && Greater(price, 0, kPriceScale))
        return Round(price, kPriceScale);
    // A line not yet given a sequence is costed after everything approved.
    return MovingAverageCost(db, item, warehouse, sequence > 0 ? sequence : 0);
}

int RecostItemLines(Database& db, qint64 itemId, qint64 sequence)
{
    if (IsFixedCostItem(db, itemId))
        return 0;
    return walk(db, itemId, sequence, 0);
}

void RecostItemAfter(Database& db, qint64 itemId, qint64 sequence) { RecostItemLines(db, itemId, sequence); }

QList<qint64> LinesOffTheirCost(Database& db, qint64 itemId)
{
    QList<qint64> off;
    if (!IsFixedCostItem(db, itemId)) {
        walk(db, itemId, 0, 0, &off);
        return off;
    }
    Rows r = db.exec(QStringLiteral("SELECT autoid, sub_djrq, COALESCE(sub_cbj, 0) FROM dbjlsub WHERE sub_wpid = ? ORDER BY sub_blxh, autoid"),
                     {itemId});
    QList<QPair<qint64, QPair<QDate, double>>> lines;
    while (r.next())
        lines.append({r.value(0).toLongLong(), {r.value(1).toDate(), r.value(2).toDouble()}});
    for (const auto& l : lines) {
        bool found = false;
        const double cost = FixedCostAt(db, itemId, l.second.first, &found);
        if (found && !Equal(cost, l.second.second, kPriceScale))
            off << l.first;
    }
    return off;
}

int RecostPeriod(Database& db, qint64 itemId, qint64 from, qint64 until) { return walk(db, itemId, from, until); }

}  // namespace hl
