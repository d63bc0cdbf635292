#include "stock/costing.h"

#include "data/amounts.h"
#include "data/database.h"
#include "data/doctypes.h"
#include "stock/stockquery.h"

#include <QHash>
#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <tuple>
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
    qint64 sequence = 0;
    qint64 warehouse = 0;
    double quantity = 0;
    int sign = 0;
    QVariant cost;
    bool approved = false;
    int kind = 0;
    double price = 0;
    qint64 deliveryLine = 0;
};

// The state of a walk over one item's lines in sequence order: running
// figures per warehouse and the cost each walked line got.
struct Walker {
    QHash<qint64, Running> state;
    QHash<qint64, double> written;  // delivery costs given in this pass, for their returns

    // Gives the line the cost its kind's rule gives at its place and counts
    // it in when approved; true when that differs from its stored cost.
    // `storedDeliveryCost(id, &found)` reads a linked delivery line outside
    // the walk; a line walked in this pass posts before the return by
    // construction, so only those outside need the look.
    template<typename Lookup>
    bool step(const WalkLine& l, Lookup&& storedDeliveryCost, double* result)
    {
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
                cost = storedDeliveryCost(l.deliveryLine, &found);
            }
            if (!found)
                cost = w.average();
        } else {
            cost = Greater(l.price, 0, kPriceScale) ? l.price : w.average();
        }
        cost = Round(cost, kPriceScale);
        if (l.kind == DocKinds::SalesDelivery)
            written.insert(l.id, cost);
        if (l.approved)
            w.add(l.quantity, l.sign, cost);
        *result = cost;
        return l.cost.isNull() || !Equal(cost, old, kPriceScale);
    }
};

// A fixed-cost item's line is off when a sheet is in force at its date and
// its stored cost differs from the sheet's.
bool offFixedCost(double stored, bool found, double cost) { return found && !Equal(cost, stored, kPriceScale); }

// The approved cost sheets of the fixed-cost items, read once.
class FixedCostHistory {
public:
    explicit FixedCostHistory(Database& db)
    {
        const QString method = QString::fromUtf8(kFixedCostMethod);
        {
            Rows r = db.exec(QStringLiteral("SELECT ID, wp_cbhx FROM JC_WPINFO WHERE wp_cbhx = ?"), {method});
            while (r.next())
                if (r.value(1).toString() == method)
                    sheets_[r.value(0).toLongLong()];
        }
        Rows r = db.exec(QStringLiteral("SELECT c.WPID, c.zxrq, c.CBJ FROM CB_CBINFO c JOIN JC_WPINFO w ON w.ID = c.WPID "
                                        "WHERE c.ZT = 1 AND c.zxrq IS NOT NULL AND w.wp_cbhx = ? ORDER BY c.WPID, c.zxrq"),
                         {method});
        while (r.next()) {
            auto it = sheets_.find(r.value(0).toLongLong());
            if (it != sheets_.end())
                it->push_back({r.value(1).toDate(), r.value(2).toDouble()});
        }
    }
    bool isFixed(qint64 item) const { return sheets_.contains(item); }
    // As FixedCostAt: the sheet of the latest effective date on or before the date.
    double at(qint64 item, const QDate& date, bool* found) const
    {
        *found = false;
        const auto it = sheets_.constFind(item);
        if (!date.isValid() || it == sheets_.constEnd())
            return 0;
        const auto after = std::upper_bound(it->begin(), it->end(), date, [](const QDate& d, const Sheet& s) { return d < s.effective; });
        if (after == it->begin())
            return 0;
        *found = true;
        return std::prev(after)->cost;
    }

private:
    struct Sheet {
        QDate effective;
        double cost = 0;
    };
    QHash<qint64, std::vector<Sheet>> sheets_;
};

// The cost of the delivery line a return names, when it is a delivery line of
// the return's item posted before it; a link to anything else counts as none,
// so a return's cost never waits for a line the walk reaches after it.
double deliveryLineCost(Database& db, qint64 deliveryLine, qint64 itemId, qint64 returnSequence, bool* found)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT COALESCE(sub_cbj, 0) FROM dbjlsub WHERE autoid = ? AND sub_djlx = ? "
                                                "AND sub_wpid = ? AND sub_blxh < ?"),
                                 {deliveryLine, DocKinds::SalesDelivery, itemId, returnSequence});
    *found = v.isValid();
    return v.toDouble();
}

// The moving average in one bucket of the item's approved lines before the
// sequence (0: no bound). Lines without a warehouse (none or 0) are a bucket
// of their own, as the stored balance keeps them; no bucket means all.
double averageCost(Database& db, qint64 itemId, std::optional<qint64> warehouse, qint64 beforeSequence)
{
    QString where = QStringLiteral(" WHERE sub_wpid = ? AND sub_sh = 1");
    QVariantList values{itemId};
    if (beforeSequence > 0) {
        where += QStringLiteral(" AND sub_blxh < ?");
        values << beforeSequence;
    }
    if (warehouse && *warehouse > 0) {
        where += QStringLiteral(" AND sub_ckid = ?");
        values << *warehouse;
    } else if (warehouse) {
        where += QStringLiteral(" AND COALESCE(sub_ckid, 0) = 0");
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

// The fixed-cost item's lines whose stored cost differs from the sheet in
// force at their date, with that cost; lines before every sheet have none.
std::vector<std::pair<qint64, double>> fixedCostChanges(Database& db, qint64 itemId)
{
    std::vector<std::pair<qint64, double>> out;
    QList<std::tuple<qint64, QDate, double>> lines;
    {
        Rows r = db.exec(QStringLiteral("SELECT autoid, sub_djrq, COALESCE(sub_cbj, 0) FROM dbjlsub WHERE sub_wpid = ? "
                                        "ORDER BY sub_blxh, autoid"),
                         {itemId});
        while (r.next())
            lines.append({r.value(0).toLongLong(), r.value(1).toDate(), r.value(2).toDouble()});
    }
    for (const auto& [id, date, stored] : lines) {
        bool found = false;
        const double cost = FixedCostAt(db, itemId, date, &found);
        if (offFixedCost(stored, found, cost))
            out.emplace_back(id, Round(cost, kPriceScale));
    }
    return out;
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
        // NULL and 0 are one bucket, as everywhere a line's warehouse is read.
        Rows r = db.exec(QStringLiteral("SELECT COALESCE(sub_ckid, 0), SUM(sub_wpsl * sub_fg), SUM(COALESCE(sub_cbj, 0) * sub_wpsl * sub_fg) "
                                        "FROM dbjlsub WHERE sub_wpid = ? AND sub_sh = 1 AND sub_blxh <= ? GROUP BY COALESCE(sub_ckid, 0)"),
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
                                     "COALESCE(s.sub_djlx, (SELECT h.DJLX FROM dbjl h WHERE h.ID = s.sub_id)), s.sub_wpdj, s.sub_xsddsubid, "
                                     "s.sub_blxh "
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
            l.sequence = r.value(9).toLongLong();
            lines.push_back(l);
        }
    }

    Walker walker;
    walker.state = std::move(state);
    std::vector<std::pair<qint64, double>> changes;
    for (const WalkLine& l : lines) {
        const auto stored = [&](qint64 line, bool* found) { return deliveryLineCost(db, line, itemId, l.sequence, found); };
        double cost = 0;
        if (walker.step(l, stored, &cost))
            changes.emplace_back(l.id, cost);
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
    return averageCost(db, itemId, warehouseId > 0 ? std::optional(warehouseId) : std::nullopt, beforeSequence);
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
    // A line not yet given a sequence is costed after everything approved.
    const qint64 bound = sequence > 0 ? sequence : 0;
    if (rule == CostRule::LinkedDeliveryElseAverage && deliveryLine > 0) {
        bool found = false;
        const double cost = deliveryLineCost(db, deliveryLine, item, bound > 0 ? bound : std::numeric_limits<qint64>::max(), &found);
        if (found)
            return cost;
    }
    if (rule == CostRule::EnteredElseAverage && Greater(price, 0, kPriceScale))
        return Round(price, kPriceScale);
    // In the line's own warehouse: one without is costed among those without.
    return averageCost(db, item, warehouse, bound);
}

int RecostItemLines(Database& db, qint64 itemId, qint64 sequence)
{
    if (IsFixedCostItem(db, itemId))
        return 0;
    return walk(db, itemId, sequence, 0);
}

void RecostItemAfter(Database& db, qint64 itemId, qint64 sequence) { RecostItemLines(db, itemId, sequence); }

int RecostItemFromScratch(Database& db, qint64 itemId)
{
    if (!IsFixedCostItem(db, itemId))
        return walk(db, itemId, 0, 0);
    const auto changes = fixedCostChanges(db, itemId);
    writeCosts(db, changes);
    return int(changes.size());
}

QList<qint64> LinesOffTheirCost(Database& db, qint64 itemId)
{
    QList<qint64> off;
    if (!IsFixedCostItem(db, itemId)) {
        walk(db, itemId, 0, 0, &off);
        return off;
    }
    for (const auto& c : fixedCostChanges(db, itemId))
        off << c.first;
    return off;
}

QList<LineOffCost> AllLinesOffTheirCost(Database& db)
{
    const FixedCostHistory fixed(db);
    QList<LineOffCost> out;
    // One item at a time: its walk state and its findings, kept until its
    // last line shows whether it has an approved line at all.
    qint64 item = 0;
    bool started = false, anyApproved = false, isFixed = false;
    Walker walker;
    QList<qint64> off;
    const auto finish = [&] {
        if (started && anyApproved)
            for (qint64 line : off)
                out.append({item, line});
        off.clear();
        walker = Walker();
    };
    // A return's delivery line comes with it: no second statement while
    // this one streams.
    // The item order comes from one scan and a sort where that beats
    // walking the item index in random order.
    const QString itemColumn = db.dialect().unindexed(QStringLiteral("s.sub_wpid"));
    Rows r = db.exec(QStringLiteral("SELECT s.sub_wpid, s.autoid, s.sub_blxh, s.sub_ckid, s.sub_wpsl, s.sub_fg, s.sub_cbj, s.sub_sh, "
                                    "COALESCE(s.sub_djlx, h.DJLX), "
                                    "s.sub_wpdj, s.sub_xsddsubid, s.sub_djrq, d.autoid, COALESCE(d.sub_cbj, 0) "
                                    "FROM dbjlsub s LEFT JOIN dbjl h ON h.ID = s.sub_id "
                                    "LEFT JOIN dbjlsub d ON d.autoid = s.sub_xsddsubid AND d.sub_djlx = %2 AND d.sub_wpid = s.sub_wpid "
                                    "AND d.sub_blxh < s.sub_blxh "
                                    "WHERE %1 IS NOT NULL ORDER BY %1, s.sub_blxh, s.autoid")
                         .arg(itemColumn)
                         .arg(DocKinds::SalesDelivery));
    while (r.next()) {
        const qint64 lineItem = r.value(0).toLongLong();
        if (!started || lineItem != item) {
            finish();
            item = lineItem;
            started = true;
            anyApproved = false;
            isFixed = fixed.isFixed(item);
        }
        const bool approved = r.value(7).toInt() == 1;
        anyApproved = anyApproved || approved;
        const qint64 id = r.value(1).toLongLong();
        if (isFixed) {
            bool found = false;
            const double cost = fixed.at(item, r.value(11).toDate(), &found);
            if (offFixedCost(r.value(6).toDouble(), found, cost))
                off << id;
            continue;
        }
        const QVariant sequence = r.value(2);
        if (sequence.isNull())
            continue;
        WalkLine l;
        l.id = id;
        l.warehouse = r.value(3).toLongLong();
        l.quantity = r.value(4).toDouble();
        l.sign = r.value(5).toInt();
        l.cost = r.value(6);
        l.approved = approved;
        if (sequence.toLongLong() <= 0) {
            // Before every sequence: only the running figures start from it.
            if (approved)
                walker.state[l.warehouse].add(l.quantity, l.sign, l.cost.toDouble());
            continue;
        }
        l.kind = r.value(8).toInt();
        l.price = r.value(9).toDouble();
        l.deliveryLine = r.value(10).toLongLong();
        const bool deliveryFound = !r.value(12).isNull();
        const double deliveryCost = r.value(13).toDouble();
        const auto stored = [&](qint64, bool* found) {
            *found = deliveryFound;
            return deliveryCost;
        };
        double cost = 0;
        if (walker.step(l, stored, &cost))
            off << id;
    }
    finish();
    return out;
}

int RecostPeriod(Database& db, qint64 itemId, qint64 from, qint64 until) { return walk(db, itemId, from, until); }

}  // namespace hl
