/*
 * Keeps each sales order line's stored progress columns equal to what the linked stock documents
 * give, and sets the order's state and completion mark from its lines. One SQL text from lineSql
 * yields the stored and recomputed figures per line. RefreshOrderProgress writes the differences
 * for one order under a row lock. The check functions report the same differences as text, and the
 * repair refreshes every order that has any. OrdersOfDocument gathers the orders a stock document
 * reaches, and RefreshOrders refreshes them in ID order.
 */
#include "stock/orderprogress.h"

#include "data/amounts.h"
#include "data/database.h"
#include "data/doctypes.h"
#include "data/error.h"
#include "db/locks.h"

#include <QMap>

#include <algorithm>

namespace hl {

namespace {

// Completion marks stored in wcbz: a forced order keeps its state and mark, while the normal mark
// is set and cleared from the lines.
const QString kForced = QStringLiteral("强制完成");
const QString kCompleted = QStringLiteral("正常完成");

// Stored and recomputed progress of one order line.
struct LineProgress {
    qint64 id = 0;
    double ordered = 0;
    // Indexed as kColumns: drawn, drawn and approved, returned, returned and approved, bought.
    double stored[5] = {};
    double actual[5] = {};
    // A line stays open while ordered minus approved drawn plus approved returned is above zero:
    // 10 ordered, 8 delivered and approved and 1 returned and approved leave 3 open. Unapproved
    // documents never close a line.
    bool open() const { return Greater(ordered - actual[1] + actual[3], 0, kQuantityScale); }
};

const char* const kColumns[5] = {"SUB_FHSL", "sub_sjfhsl", "SUB_THSL", "sub_sjthsl", "sub_cgrksl"};

// Every order line's stored progress (s0..s4, in kColumns' order) beside
// the figures its documents give (a0..a4), in one grouped pass over the
// stock lines; `one` narrows every part to one order through the indexes on
// sub_ddsubid and sub_xsddsubid. Drawn: deliveries and receipts naming the
// line. Returned: returns naming it, and returns without an order line of
// their own that return a delivery line drawn from it. Bought: approved
// purchase receipts for it.
QString lineSql(bool one)
{
    // For one order each subquery gets its own filter and placeholder, which is why lineValues
    // repeats the ID four times.
    const auto mine = [one](const char* column) {
        return one ? QStringLiteral(" AND %1 IN (SELECT AUTOID FROM XS_DDSUB WHERE SUB_FID = ?)").arg(QLatin1String(column)) : QString();
    };
    return QStringLiteral(
               "SELECT l.SUB_FID AS fid, l.AUTOID AS id, COALESCE(l.SUB_DDSL, 0) AS ddsl,"
               " COALESCE(l.SUB_FHSL, 0) AS s0, COALESCE(l.sub_sjfhsl, 0) AS s1, COALESCE(l.SUB_THSL, 0) AS s2,"
               " COALESCE(l.sub_sjthsl, 0) AS s3, COALESCE(l.sub_cgrksl, 0) AS s4,"
               " COALESCE(d.drawn, 0) AS a0, COALESCE(d.drawnok, 0) AS a1,"
               " COALESCE(d.ret, 0) + COALESCE(r.ret, 0) AS a2, COALESCE(d.retok, 0) + COALESCE(r.retok, 0) AS a3,"
               " COALESCE(b.bought, 0) AS a4"
               " FROM XS_DDSUB l"
               " LEFT JOIN (SELECT sub_ddsubid AS k,"
               "  SUM(CASE WHEN sub_djlx IN (%5) THEN sub_wpsl ELSE 0 END) AS drawn,"
               "  SUM(CASE WHEN sub_djlx IN (%5) AND sub_sh = 1 THEN sub_wpsl ELSE 0 END) AS drawnok,"
               "  SUM(CASE WHEN sub_djlx = %6 THEN sub_wpsl ELSE 0 END) AS ret,"
               "  SUM(CASE WHEN sub_djlx = %6 AND sub_sh = 1 THEN sub_wpsl ELSE 0 END) AS retok"
               "  FROM dbjlsub WHERE sub_djlx IN (%9)%1 GROUP BY sub_ddsubid) d ON d.k = l.AUTOID"
               " LEFT JOIN (SELECT v.sub_ddsubid AS k, SUM(s.sub_wpsl) AS ret,"
               "  SUM(CASE WHEN s.sub_sh = 1 AND v.sub_sh = 1 THEN s.sub_wpsl ELSE 0 END) AS retok"
               "  FROM dbjlsub s JOIN dbjlsub v ON v.autoid = s.sub_xsddsubid AND v.sub_djlx = %7"
               "  WHERE s.sub_djlx = %6 AND COALESCE(s.sub_ddsubid, 0) = 0%2 GROUP BY v.sub_ddsubid) r ON r.k = l.AUTOID"
               " LEFT JOIN (SELECT sub_xsddsubid AS k, SUM(sub_wpsl) AS bought FROM dbjlsub"
               "  WHERE sub_djlx = %8 AND sub_sh = 1%3 GROUP BY sub_xsddsubid) b ON b.k = l.AUTOID%4")
        .arg(mine("sub_ddsubid"), mine("v.sub_ddsubid"), mine("sub_xsddsubid"), one ? QStringLiteral(" WHERE l.SUB_FID = ?") : QString(),
             DocKinds::sqlListWhere(&DocKind::drawsOrders), QString::number(DocKinds::SalesReturn),
             QString::number(DocKinds::SalesDelivery), QString::number(DocKinds::PurchaseReceipt),
             DocKinds::sqlListWhere(&DocKind::linksOrders));
}

// lineSql(true)'s values.
QVariantList lineValues(qint64 orderId) { return {orderId, orderId, orderId, orderId}; }

// A line from the columns id, ddsl, s0..s4, a0..a4 starting at `first`.
LineProgress lineAt(const Rows& r, int first)
{
    LineProgress p;
    // Columns follow lineSql's order: id, then ddsl, then s0..s4 from first+2 and a0..a4 from
    // first+7.
    p.id = r.value(first).toLongLong();
    p.ordered = r.value(first + 1).toDouble();
    for (int i = 0; i < 5; ++i) {
        p.stored[i] = r.value(first + 2 + i).toDouble();
        p.actual[i] = r.value(first + 7 + i).toDouble();
    }
    return p;
}

QList<LineProgress> readProgress(Database& db, qint64 orderId)
{
    QList<LineProgress> lines;
    // Lines come in ID order, so each refresh updates them in the same order.
    Rows r = db.exec(QStringLiteral("SELECT id, ddsl, s0, s1, s2, s3, s4, a0, a1, a2, a3, a4 FROM (%1) p ORDER BY id").arg(lineSql(true)),
                     lineValues(orderId));
    while (r.next())
        lines << lineAt(r, 0);
    return lines;
}

bool completedBy(const QList<LineProgress>& lines)
{
    // An order without lines is never complete, so it stays at state 0.
    if (lines.isEmpty())
        return false;
    for (const LineProgress& p : lines)
        if (p.open())
            return false;
    return true;
}

}  // namespace

void RefreshOrderProgress(Database& db, qint64 orderId, bool refuseForced)
{
    if (orderId <= 0)
        return;
    // Taken before the order is read, so two actions refreshing one order run one after the other.
    LockRowsById(db, QStringLiteral("XS_DD"), {orderId});
    Rows h = db.exec(QStringLiteral("SELECT DJBH, COALESCE(DJZT, 0), COALESCE(wcbz, '') FROM XS_DD WHERE ID = ?"), {orderId});
    // A missing order is ignored, not refused.
    if (!h.next())
        return;
    const QString number = h.value(0).toString();
    const int state = h.value(1).toInt();
    const QString completion = h.value(2).toString();
    const bool forced = completion == kForced;
    // RefreshOrders passes true for orders a document draws from, so a document reaching a forced
    // order is refused there; with false, a forced order's lines are still rewritten.
    if (forced && refuseForced)
        RaiseError(QStringLiteral("单据编号：") + number + QStringLiteral(" 强制完成"));

    const QList<LineProgress> lines = readProgress(db, orderId);
    for (const LineProgress& p : lines) {
        QStringList sets;
        QVariantList values;
        // Only differing columns are written: if only a1 moved from 5 to 7, the update sets
        // sub_sjfhsl alone.
        for (int i = 0; i < 5; ++i)
            if (!Equal(p.stored[i], p.actual[i], kQuantityScale)) {
                sets << QStringLiteral("%1 = ?").arg(QLatin1String(kColumns[i]));
                values << p.actual[i];
            }
        if (sets.isEmpty())
            continue;
        values << p.id;
        db.exec(QStringLiteral("UPDATE XS_DDSUB SET %1, %2 WHERE AUTOID = ?").arg(sets.join(QStringLiteral(", ")), BumpRowVersion()),
                values);
    }
    if (forced)
        return;
    // State 1 with the normal mark when the order has lines and none is open, otherwise state 0
    // with no mark; the order row is written only when either of them differs.
    const bool done = completedBy(lines);
    const int newState = done ? 1 : 0;
    const QString newCompletion = done ? kCompleted : QString();
    if (newState != state || newCompletion != completion)
        db.exec(QStringLiteral("UPDATE XS_DD SET DJZT = ?, wcbz = ?, %1 WHERE ID = ?").arg(BumpRowVersion()),
                {newState, newCompletion, orderId});
}

void OrdersOfDocument(Database& db, qint64 documentId, QSet<qint64>* orders, QSet<qint64>* boughtFor)
{
    // Deliveries and receipts: the order, or the order of the order line.
    // Returns: their order line, else the returned delivery line's order line
    // (sub_ddid of a return names the delivery, not an order).
    Rows r = db.exec(QStringLiteral(
                         "SELECT l.sub_ddid FROM dbjlsub l WHERE l.sub_id = ? AND l.sub_djlx IN (%1) AND l.sub_ddid > 0 "
                         "UNION SELECT o.SUB_FID FROM dbjlsub l JOIN XS_DDSUB o ON o.AUTOID = l.sub_ddsubid "
                         "WHERE l.sub_id = ? AND l.sub_djlx IN (%2) "
                         "UNION SELECT o.SUB_FID FROM dbjlsub l JOIN dbjlsub d ON d.autoid = l.sub_xsddsubid "
                         "JOIN XS_DDSUB o ON o.AUTOID = d.sub_ddsubid "
                         "WHERE l.sub_id = ? AND l.sub_djlx = %3 AND COALESCE(l.sub_ddsubid, 0) = 0")
                         .arg(DocKinds::sqlListWhere(&DocKind::drawsOrders), DocKinds::sqlListWhere(&DocKind::linksOrders),
                              QString::number(DocKinds::SalesReturn)),
                     {documentId, documentId, documentId});
    // Order IDs of 0 or less from the unions are dropped.
    while (r.next())
        if (r.value(0).toLongLong() > 0)
            orders->insert(r.value(0).toLongLong());
    // Receipts bought for an order line put its order in boughtFor, which only updates progress
    // and never refuses a forced order.
    Rows b = db.exec(QStringLiteral("SELECT DISTINCT o.SUB_FID FROM dbjlsub l JOIN XS_DDSUB o ON o.AUTOID = l.sub_xsddsubid "
                                    "WHERE l.sub_id = ? AND l.sub_djlx = %1").arg(DocKinds::PurchaseReceipt),
                     {documentId});
    while (b.next())
        boughtFor->insert(b.value(0).toLongLong());
}

void RefreshOrders(Database& db, const QSet<qint64>& orders, const QSet<qint64>& boughtFor)
{
    QList<qint64> drawn(orders.cbegin(), orders.cend());
    // Sorted, so actions that share orders lock them in the same ascending order.
    std::sort(drawn.begin(), drawn.end());
    for (qint64 o : drawn)
        RefreshOrderProgress(db, o, true);
    QList<qint64> other(boughtFor.cbegin(), boughtFor.cend());
    std::sort(other.begin(), other.end());
    // An order in both sets is refreshed once, by the refusing call.
    for (qint64 o : other)
        if (!orders.contains(o))
            RefreshOrderProgress(db, o, false);
}

namespace {

// The faults of every order, or of `one`, by order: lines whose stored
// progress differs from their documents, and orders whose state differs from
// what their lines give. One pass; only the faulty rows leave the database.
QMap<qint64, QStringList> progressFaults(Database& db, qint64 one)
{
    const QVariant tolerance = Tolerance(kQuantityScale);
    // Values follow the placeholders' text order: the open test's tolerance, lineSql's four order
    // IDs when narrowed, the two marks in stateDiffers, the five difference tolerances, then the
    // final order ID.
    QVariantList values{tolerance};
    if (one > 0)
        values += lineValues(one);
    values << kForced << kCompleted;
    QStringList differs;
    for (int i = 0; i < 5; ++i) {
        differs << QStringLiteral("ABS(x.s%1 - x.a%1) >= ?").arg(i);
        values << tolerance;
    }
    if (one > 0)
        values << one;
    // Done: some lines and none open; a forced order keeps its mark.
    const QString stateDiffers = QStringLiteral(
        "CASE WHEN COALESCE(o.wcbz, '') = ? THEN CASE WHEN COALESCE(o.DJZT, 0) <> 1 THEN 1 ELSE 0 END "
        "WHEN COALESCE(x.nlines, 0) > 0 AND COALESCE(x.nopen, 0) = 0 "
        "THEN CASE WHEN COALESCE(o.DJZT, 0) <> 1 OR COALESCE(o.wcbz, '') <> ? THEN 1 ELSE 0 END "
        "ELSE CASE WHEN COALESCE(o.DJZT, 0) <> 0 OR COALESCE(o.wcbz, '') <> '' THEN 1 ELSE 0 END END = 1");
    const QString sql = QStringLiteral(
                            "SELECT o.ID, o.DJBH, COALESCE(o.DJZT, 0), COALESCE(o.wcbz, ''), COALESCE(x.nlines, 0), COALESCE(x.nopen, 0), "
                            "x.id, x.ddsl, x.s0, x.s1, x.s2, x.s3, x.s4, x.a0, x.a1, x.a2, x.a3, x.a4 "
                            "FROM XS_DD o LEFT JOIN (SELECT p.*, COUNT(*) OVER (PARTITION BY p.fid) AS nlines, "
                            "SUM(CASE WHEN p.ddsl - p.a1 + p.a3 >= ? THEN 1 ELSE 0 END) OVER (PARTITION BY p.fid) AS nopen "
                            "FROM (%1) p) x ON x.fid = o.ID "
                            "WHERE (%2 OR %3)%4 ORDER BY o.ID, x.id")
                            .arg(lineSql(one > 0), stateDiffers, differs.join(QStringLiteral(" OR ")),
                                 one > 0 ? QStringLiteral(" AND o.ID = ?") : QString());
    QMap<qint64, QStringList> out;
    Rows r = db.exec(sql, values);
    qint64 last = 0;
    while (r.next()) {
        const qint64 order = r.value(0).toLongLong();
        const QString number = r.value(1).toString();
        QStringList& faults = out[order];
        // A null line ID marks an order without lines, which is reported only for its state.
        if (!r.value(6).isNull()) {
            const LineProgress p = lineAt(r, 6);
            for (int i = 0; i < 5; ++i)
                if (!Equal(p.stored[i], p.actual[i], kQuantityScale))
                    faults << QStringLiteral("订单%1 明细%2 %3: %4 <> %5")
                                  .arg(number)
                                  .arg(p.id)
                                  .arg(QLatin1String(kColumns[i]))
                                  .arg(p.stored[i])
                                  .arg(p.actual[i]);
        }
        // Every row repeats its order's columns, so the state is checked on the first row only;
        // ORDER BY keeps an order's rows together.
        if (order == last)
            continue;
        last = order;
        const int state = r.value(2).toInt();
        const QString completion = r.value(3).toString();
        if (completion == kForced) {
            if (state != 1)
                faults << QStringLiteral("订单%1 强制完成但状态为%2").arg(number).arg(state);
        } else {
            // The window counts apply the same rule as completedBy: the order has lines and none
            // is open.
            const bool done = r.value(4).toLongLong() > 0 && r.value(5).toLongLong() == 0;
            if (state != (done ? 1 : 0) || completion != (done ? kCompleted : QString()))
                faults << QStringLiteral("订单%1 状态%2(%3)与单据不符").arg(number).arg(state).arg(completion);
        }
    }
    return out;
}

QStringList flatten(const QMap<qint64, QStringList>& faults)
{
    QStringList out;
    for (const QStringList& f : faults)
        out += f;
    return out;
}

}  // namespace

// An ID of 0 or less reports nothing rather than checking every order.
QStringList OrderProgressFaults(Database& db, qint64 orderId) { return orderId > 0 ? flatten(progressFaults(db, orderId)) : QStringList{}; }

QStringList AllOrderProgressFaults(Database& db) { return flatten(progressFaults(db, 0)); }

int RepairOrderProgress(Database& db)
{
    int repaired = 0;
    db.runAction([&] {
        // Orders are found and refreshed in one action; the returned count is of orders, not of
        // differing lines.
        const QList<qint64> faulty = progressFaults(db, 0).keys();
        for (qint64 id : faulty)
            RefreshOrderProgress(db, id, false);
        repaired = int(faulty.size());
    });
    return repaired;
}

}  // namespace hl
