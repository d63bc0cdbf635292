#include "stock/orderprogress.h"

#include "data/amounts.h"
#include "data/database.h"
#include "data/error.h"

#include <algorithm>

namespace hl {

namespace {

const QString kForced = QStringLiteral("强制完成");
const QString kCompleted = QStringLiteral("正常完成");

// Stored and recomputed progress of one order line.
struct LineProgress {
    qint64 id = 0;
    double ordered = 0;
    double stored[5] = {};
    double actual[5] = {};
    bool open() const { return Greater(ordered - actual[1] + actual[3], 0, kQuantityScale); }
};

const char* const kColumns[5] = {"SUB_FHSL", "sub_sjfhsl", "SUB_THSL", "sub_sjthsl", "sub_cgrksl"};

// Returns counted for an order line: those naming it, and those without an
// order line of their own that return a delivery line drawn from it. Both
// halves follow an index (sub_ddsubid, sub_xsddsubid).
QString returnedSum(bool approvedOnly)
{
    const QString approved = approvedOnly ? QStringLiteral(" AND s.sub_sh = 1") : QString();
    return QStringLiteral(
               "(SELECT COALESCE(SUM(s.sub_wpsl), 0) FROM dbjlsub s WHERE s.sub_ddsubid = l.AUTOID AND s.sub_djlx = 22%1)"
               " + (SELECT COALESCE(SUM(s.sub_wpsl), 0) FROM dbjlsub s WHERE s.sub_djlx = 22 AND COALESCE(s.sub_ddsubid, 0) = 0%1"
               " AND s.sub_xsddsubid IN (SELECT d.autoid FROM dbjlsub d WHERE d.sub_ddsubid = l.AUTOID AND d.sub_djlx = 21%2))")
        .arg(approved, approvedOnly ? QStringLiteral(" AND d.sub_sh = 1") : QString());
}

QList<LineProgress> readProgress(Database& db, qint64 orderId)
{
    const QString drawn = QStringLiteral(
        "(SELECT COALESCE(SUM(s.sub_wpsl), 0) FROM dbjlsub s WHERE s.sub_ddsubid = l.AUTOID AND s.sub_djlx IN (21, 11)%1)");
    const QString sql =
        QStringLiteral("SELECT l.AUTOID, COALESCE(l.SUB_DDSL, 0), COALESCE(l.SUB_FHSL, 0), COALESCE(l.sub_sjfhsl, 0),"
                       " COALESCE(l.SUB_THSL, 0), COALESCE(l.sub_sjthsl, 0), COALESCE(l.sub_cgrksl, 0), %1, %2, %3, %4,"
                       " (SELECT COALESCE(SUM(s.sub_wpsl), 0) FROM dbjlsub s WHERE s.sub_xsddsubid = l.AUTOID AND s.sub_djlx = 11 AND s.sub_sh = 1)"
                       " FROM XS_DDSUB l WHERE l.SUB_FID = ? ORDER BY l.AUTOID")
            .arg(drawn.arg(QString()), drawn.arg(QStringLiteral(" AND s.sub_sh = 1")), returnedSum(false), returnedSum(true));
    QList<LineProgress> lines;
    Rows r = db.exec(sql, {orderId});
    while (r.next()) {
        LineProgress p;
        p.id = r.value(0).toLongLong();
        p.ordered = r.value(1).toDouble();
        for (int i = 0; i < 5; ++i) {
            p.stored[i] = r.value(2 + i).toDouble();
            p.actual[i] = r.value(7 + i).toDouble();
        }
        lines << p;
    }
    return lines;
}

bool completedBy(const QList<LineProgress>& lines)
{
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
    Rows h = db.exec(QStringLiteral("SELECT DJBH, COALESCE(DJZT, 0), COALESCE(wcbz, '') FROM XS_DD WHERE ID = ?") +
                         db.dialect().forUpdate(),
                     {orderId});
    if (!h.next())
        return;
    const QString number = h.value(0).toString();
    const int state = h.value(1).toInt();
    const QString completion = h.value(2).toString();
    const bool forced = completion == kForced;
    if (forced && refuseForced)
        RaiseError(QStringLiteral("单据编号：") + number + QStringLiteral(" 强制完成"));

    const QList<LineProgress> lines = readProgress(db, orderId);
    for (const LineProgress& p : lines) {
        QStringList sets;
        QVariantList values;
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
                         "SELECT l.sub_ddid FROM dbjlsub l WHERE l.sub_id = ? AND l.sub_djlx IN (11, 21) AND l.sub_ddid > 0 "
                         "UNION SELECT o.SUB_FID FROM dbjlsub l JOIN XS_DDSUB o ON o.AUTOID = l.sub_ddsubid "
                         "WHERE l.sub_id = ? AND l.sub_djlx IN (11, 21, 22) "
                         "UNION SELECT o.SUB_FID FROM dbjlsub l JOIN dbjlsub d ON d.autoid = l.sub_xsddsubid "
                         "JOIN XS_DDSUB o ON o.AUTOID = d.sub_ddsubid "
                         "WHERE l.sub_id = ? AND l.sub_djlx = 22 AND COALESCE(l.sub_ddsubid, 0) = 0"),
                     {documentId, documentId, documentId});
    while (r.next())
        if (r.value(0).toLongLong() > 0)
            orders->insert(r.value(0).toLongLong());
    Rows b = db.exec(QStringLiteral("SELECT DISTINCT o.SUB_FID FROM dbjlsub l JOIN XS_DDSUB o ON o.AUTOID = l.sub_xsddsubid "
                                    "WHERE l.sub_id = ? AND l.sub_djlx = 11"),
                     {documentId});
    while (b.next())
        boughtFor->insert(b.value(0).toLongLong());
}

void RefreshOrders(Database& db, const QSet<qint64>& orders, const QSet<qint64>& boughtFor)
{
    QList<qint64> drawn(orders.cbegin(), orders.cend());
    std::sort(drawn.begin(), drawn.end());
    for (qint64 o : drawn)
        RefreshOrderProgress(db, o, true);
    QList<qint64> other(boughtFor.cbegin(), boughtFor.cend());
    std::sort(other.begin(), other.end());
    for (qint64 o : other)
        if (!orders.contains(o))
            RefreshOrderProgress(db, o, false);
}

QStringList OrderProgressFaults(Database& db, qint64 orderId)
{
    QStringList faults;
    Rows h = db.exec(QStringLiteral("SELECT DJBH, COALESCE(DJZT, 0), COALESCE(wcbz, '') FROM XS_DD WHERE ID = ?"), {orderId});
    if (!h.next())
        return faults;
    const QString number = h.value(0).toString();
    const int state = h.value(1).toInt();
    const QString completion = h.value(2).toString();
    const QList<LineProgress> lines = readProgress(db, orderId);
    for (const LineProgress& p : lines)
        for (int i = 0; i < 5; ++i)
            if (!Equal(p.stored[i], p.actual[i], kQuantityScale))
                faults << QStringLiteral("订单%1 明细%2 %3: %4 <> %5")
                              .arg(number)
                              .arg(p.id)
                              .arg(QLatin1String(kColumns[i]))
                              .arg(p.stored[i])
                              .arg(p.actual[i]);
    if (completion == kForced) {
        if (state != 1)
            faults << QStringLiteral("订单%1 强制完成但状态为%2").arg(number).arg(state);
    } else {
        const bool done = completedBy(lines);
        if (state != (done ? 1 : 0) || completion != (done ? kCompleted : QString()))
            faults << QStringLiteral("订单%1 状态%2(%3)与单据不符").arg(number).arg(state).arg(completion);
    }
    return faults;
}

namespace {
QList<qint64> allOrders(Database& db)
{
    QList<qint64> ids;
    Rows r = db.exec(QStringLiteral("SELECT ID FROM XS_DD ORDER BY ID"));
    while (r.next())
        ids << r.value(0).toLongLong();
    return ids;
}
}  // namespace

QStringList AllOrderProgressFaults(Database& db)
{
    QStringList faults;
    for (qint64 id : allOrders(db))
        faults << OrderProgressFaults(db, id);
    return faults;
}

int RepairOrderProgress(Database& db)
{
    int repaired = 0;
    db.runAction([&] {
        repaired = 0;
        for (qint64 id : allOrders(db)) {
            if (OrderProgressFaults(db, id).isEmpty())
                continue;
            RefreshOrderProgress(db, id, false);
            ++repaired;
        }
    });
    return repaired;
}

}  // namespace hl
