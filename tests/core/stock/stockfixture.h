/*
 * Writes item, stock document and stock line rows for the stock tests directly through TRow.
 * Create items and documents first, then add lines with line(), which reads the document's kind
 * and date back to set the line's sign, date and posting sequence; cost, sequence and version each
 * read one column of a line back by its autoid. Each fixture keeps its own document counter for
 * the numbers and its own serial per day and direction, so sequences grow in call order within one
 * fixture.
 */
#pragma once
// Plain rows of items, stock documents and lines for the stock tests, with
// posting sequences as the document service gives them (yyyymmdd, then 1 for
// receipts or 2 for issues, then a serial of the day and direction).
#include "db/record.h"

#include <QDate>
#include <QHash>
#include <QString>

namespace hl::test {

class StockFixture {
public:
    explicit StockFixture(Database& db) : db_(db) {}

    qint64 item(const QString& number, const QString& method = QString())
    {
        TRow r(db_, QStringLiteral("JC_WPINFO"));
        r.setValue(QStringLiteral("WP_NO"), number);
        r.setValue(QStringLiteral("WP_MC"), QStringLiteral("物品") + number);
        r.setValue(QStringLiteral("WP_CCBM"), QStringLiteral("9") + number);
        r.setValue(QStringLiteral("WP_SJBM"), QStringLiteral("00000"));
        // A null method stores the default method text; an empty but non-null string is stored as
        // it is.
        r.setValue(QStringLiteral("wp_cbhx"), method.isNull() ? QStringLiteral("移动加权平均法") : method);
        r.Save();
        return r.idValue();
    }

    // Kinds 12, 21, 23, 61, 188 and 301 take stock out (-1); every other kind, unknown ones
    // included, counts as a receipt (+1).
    static int sign(int kind)
    {
        switch (kind) {
        case 12: case 21: case 23: case 61: case 188: case 301:
            return -1;
        default:
            return 1;
        }
    }

    qint64 document(int kind, const QDate& date, qint64 unit = 0, bool approved = true)
    {
        TRow r(db_, QStringLiteral("dbjl"));
        r.setValue(QStringLiteral("DJLX"), kind);
        r.setValue(QStringLiteral("DJRQ"), date);
        r.setValue(QStringLiteral("DWID"), unit);
        // Documents are numbered T1, T2 and so on, in creation order for this fixture.
        r.setValue(QStringLiteral("djbh"), QStringLiteral("T%1").arg(++documents_));
        r.setValue(QStringLiteral("sh"), approved ? 1 : 0);
        r.Save();
        return r.idValue();
    }

    struct Line {
        qint64 document = 0;
        qint64 item = 0;
        qint64 warehouse = 1;
        double quantity = 0;
        double price = 0;
        double cost = 0;
        bool approved = true;
        qint64 deliveryLine = 0;  // sub_xsddsubid of a sales return
    };

    // A line of the document, taking the document's kind and date.
    qint64 line(const Line& l)
    {
        // The result of h.next() is not checked, so l.document must be an existing dbjl id.
        Rows h = db_.exec(QStringLiteral("SELECT DJLX, DJRQ FROM dbjl WHERE ID = ?"), {l.document});
        h.next();
        const int kind = h.value(0).toInt();
        const QDate date = h.value(1).toDate();
        const int fg = sign(kind);
        // Example: the second issue on 2026-03-02 gives 20260302 * 10000000 + 2000000 + 2 =
        // 202603022000002. A day's receipts therefore sort before its issues, and both sort before
        // the next day.
        const qint64 day = qint64(date.year()) * 10000 + date.month() * 100 + date.day();
        const QString key = QString::number(day) + QString::number(fg);
        const qint64 sequence = day * 10000000LL + (fg > 0 ? 1000000 : 2000000) + (++serials_[key]);
        TRow r(db_, QStringLiteral("dbjlsub"));
        r.setValue(QStringLiteral("sub_id"), l.document);
        r.setValue(QStringLiteral("sub_wpid"), l.item);
        r.setValue(QStringLiteral("sub_ckid"), l.warehouse);
        r.setValue(QStringLiteral("sub_wpsl"), l.quantity);
        r.setValue(QStringLiteral("sub_wpdj"), l.price);
        // sub_wpje is stored as quantity times price, and the cost is written as given, not
        // computed.
        r.setValue(QStringLiteral("sub_wpje"), l.quantity * l.price);
        r.setValue(QStringLiteral("sub_cbj"), l.cost);
        r.setValue(QStringLiteral("sub_fg"), fg);
        r.setValue(QStringLiteral("sub_djlx"), kind);
        r.setValue(QStringLiteral("sub_djrq"), date);
        r.setValue(QStringLiteral("sub_sh"), l.approved ? 1 : 0);
        r.setValue(QStringLiteral("sub_blxh"), sequence);
        r.setValue(QStringLiteral("sub_xsddsubid"), l.deliveryLine);
        r.Save();
        return r.idValue();
    }

    double cost(qint64 line) { return db_.queryDouble(QStringLiteral("SELECT sub_cbj FROM dbjlsub WHERE autoid = ?"), {line}); }
    qint64 sequence(qint64 line) { return db_.queryInt(QStringLiteral("SELECT sub_blxh FROM dbjlsub WHERE autoid = ?"), {line}); }
    qint64 version(qint64 line) { return db_.queryInt(QStringLiteral("SELECT hl_rowver FROM dbjlsub WHERE autoid = ?"), {line}); }

private:
    Database& db_;
    int documents_ = 0;
    // Keyed by the day digits followed by the sign's text, for example "20260302-1" for that day's
    // issues.
    QHash<QString, int> serials_;
};

}  // namespace hl::test
