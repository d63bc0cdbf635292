// Re-costing after a back-dated receipt: one item with 10,000 later lines
// while 1,000 other items have history. The program's incremental re-cost
// (read the item's lines once, write the costs that change) against the bare
// row writes of the same changed costs through the engine's C library.
//
//   bench_recost [--lines N] [--items N] [--repeat N]
// PostgreSQL is measured when HANLIN_TEST_PG_HOST/_PORT/_USER are set
// (scripts/bench.sh starts a throw-away cluster).

#include "benchsupport.h"
#include "data/amounts.h"
#include "data/bulkinsert.h"
#include "data/database.h"
#include "db/schema.h"
#include "stock/costing.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <vector>

using namespace hl;

namespace {

// One line to rewrite: its autoid and the new cost the program's re-cost gave it.
struct Change {
    long long id;
    double cost;
};

using bench::MedianMs;

// The same updates in one transaction, rolled back, so every run writes.
struct Native {
    // Each engine writes the same list of changes through its own C library, bypassing the
    // program's data layer.
    virtual ~Native() = default;
    virtual void write(const std::vector<Change>& changes) = 0;
};

struct NativeSqlite : Native {
    sqlite3* db = nullptr;
    // A second connection to the same SQLite file, next to the program's own.
    explicit NativeSqlite(const QString& path) { sqlite3_open(path.toUtf8().constData(), &db); }
    ~NativeSqlite() override { sqlite3_close(db); }
    void write(const std::vector<Change>& changes) override
    {
        // IMMEDIATE takes the write lock when the transaction starts, not at the first UPDATE.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        // Prepared on every call, so the statement's preparation counts in each bare run.
        sqlite3_prepare_v2(db, "UPDATE dbjlsub SET sub_cbj = ?, hl_rowver = hl_rowver + 1 WHERE autoid = ?", -1, &st, nullptr);
        for (const Change& c : changes) {
            // Reset before binding, so the same statement can step again for the next change.
            sqlite3_reset(st);
            sqlite3_bind_double(st, 1, c.cost);
            sqlite3_bind_int64(st, 2, c.id);
            sqlite3_step(st);
        }
        sqlite3_finalize(st);
        // Rolling back leaves the costs as they were, so the next run writes the same rows again.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
};

struct NativePg : Native {
    PGconn* conn = nullptr;
    explicit NativePg(const ConnectionSettings& s)
    {
        // Host, port, user and database from the settings; no other connection options are passed.
        const QByteArray info = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4").arg(s.host).arg(s.port).arg(s.user, s.database).toUtf8();
        conn = PQconnectdb(info.constData());
        // Prepared once as "upd" in the constructor, outside the timed runs.
        PQclear(PQprepare(conn, "upd", "UPDATE dbjlsub SET sub_cbj = $1, hl_rowver = hl_rowver + 1 WHERE autoid = $2", 2, nullptr));
    }
    ~NativePg() override { PQfinish(conn); }
    void write(const std::vector<Change>& changes) override
    {
        PQclear(PQexec(conn, "BEGIN"));
        for (const Change& c : changes) {
            // 17 significant digits keep a double exact through its text form, e.g. 6.6667 stays
            // 6.6667.
            const QByteArray a = QByteArray::number(c.cost, 'g', 17), b = QByteArray::number(c.id);
            const char* values[2] = {a.constData(), b.constData()};
            PQclear(PQexecPrepared(conn, "upd", 2, values, nullptr, nullptr, 0));
        }
        PQclear(PQexec(conn, "ROLLBACK"));
    }
};

// 2025-03-07 gives 20250307, so day codes sort in date order.
qint64 dayCode(const QDate& d) { return qint64(d.year()) * 10000 + d.month() * 100 + d.day(); }

// Items 1..items+1; item 1 gets `lines` lines alternating receipts and
// issues, every other item 20 lines, 20 lines per item and day, costs as the
// moving average gives them. Returns the id of item 1.
qint64 generate(Database& db, int lines, int items)
{
    const QDate start(2025, 1, 1);
    // All generated rows go in one transaction, committed at the end.
    Transaction t(db);
    {
        BulkInsert wp(db, QStringLiteral("JC_WPINFO"), {QStringLiteral("ID"), QStringLiteral("WP_NO"), QStringLiteral("WP_MC"),
                                                         QStringLiteral("WP_CCBM"), QStringLiteral("WP_SJBM"), QStringLiteral("wp_cbhx")});
        // WP_CCBM is "9" and the id padded to nine digits: item 7 gets "9000000007".
        for (int i = 1; i <= items + 1; ++i)
            wp.add({i, QStringLiteral("B%1").arg(i), QStringLiteral("物品%1").arg(i), QStringLiteral("9%1").arg(i, 9, 10, QLatin1Char('0')),
                    QStringLiteral("00000"), QStringLiteral("移动加权平均法")});
    }
    BulkInsert head(db, QStringLiteral("dbjl"), {QStringLiteral("ID"), QStringLiteral("DJLX"), QStringLiteral("DJRQ"), QStringLiteral("djbh"),
                                                  QStringLiteral("sh")});
    BulkInsert sub(db, QStringLiteral("dbjlsub"),
                   {QStringLiteral("sub_id"), QStringLiteral("sub_wpid"), QStringLiteral("sub_ckid"), QStringLiteral("sub_wpsl"),
                    QStringLiteral("sub_wpdj"), QStringLiteral("sub_wpje"), QStringLiteral("sub_cbj"), QStringLiteral("sub_fg"),
                    QStringLiteral("sub_djlx"), QStringLiteral("sub_djrq"), QStringLiteral("sub_sh"), QStringLiteral("sub_blxh")});
    qint64 doc = 0;
    QHash<QString, int> serial;
    // Running quantity and value follow each line: a receipt costs its price; an issue costs value
    // / qty rounded to kPriceScale. i=0 in 10 at 5 (qty 10, value 50); i=1 out 8 at 5 (qty 2,
    // value 10); i=2 in 10 at 7 (qty 12, value 80); i=3 out at 80/12.
    auto itemLines = [&](qint64 item, int count, int warehouse) {
        double qty = 0, value = 0;
        for (int i = 0; i < count; ++i) {
            const QDate d = start.addDays(i / 20);
            const bool in = i % 2 == 0;
            const int kind = in ? 11 : 21;
            const int fg = in ? 1 : -1;
            const double q = in ? 10 : 8;
            const double price = in ? 5 + (i % 11) : 20;
            const double cost = in ? price : Round(qty > 0 ? value / qty : 0, kPriceScale);
            qty += q * fg;
            value += cost * q * fg;
            ++doc;
            head.add({doc, kind, d, QStringLiteral("B%1").arg(doc), 1});
            const QString key = QString::number(dayCode(d)) + QString::number(fg);
            // Day code × 10^7, plus 1,000,000 for receipts or 2,000,000 for issues, plus a counter
            // per day and direction; the first receipt of 2025-01-01 gets 202501011000001.
            const qint64 seq = dayCode(d) * 10000000LL + (in ? 1000000 : 2000000) + (++serial[key]);
            sub.add({doc, item, warehouse, q, price, q * price, cost, fg, kind, d, 1, seq});
        }
    };
    // Item 1 holds every long-history line in warehouse 1; the other items spread over warehouses
    // 1 to 5.
    itemLines(1, lines, 1);
    for (int i = 2; i <= items + 1; ++i)
        itemLines(i, 20, 1 + i % 5);
    head.flush();
    sub.flush();
    t.commit();
    return 1;
}

void run(const char* engine, const ConnectionSettings& s, int lines, int items, int repeat)
{
    Database db(s);
    if (!bench::OpenWithSchema(db, engine))
        return;
    const qint64 item = generate(db, lines, items);

    // The back-dated receipt: before every line of the item, at another price.
    const QDate back(2024, 12, 31);
    // 20241231 × 10^7 + 1000001 is smaller than any generated sequence, so the receipt sorts
    // before every line of the item.
    const qint64 sequence = dayCode(back) * 10000000LL + 1000001;
    db.exec(QStringLiteral("INSERT INTO dbjl (ID, DJLX, DJRQ, djbh, sh) VALUES (?, 11, ?, 'BACK', 1)"), {9999999, back});
    // 100 received at 30, well above the generated prices, so every later issue cost of the item
    // shifts.
    db.exec(QStringLiteral("INSERT INTO dbjlsub (sub_id, sub_wpid, sub_ckid, sub_wpsl, sub_wpdj, sub_wpje, sub_cbj, sub_fg, sub_djlx, "
                           "sub_djrq, sub_sh, sub_blxh) VALUES (9999999, ?, 1, 100, 30, 3000, 30, 1, 11, ?, 1, ?)"),
            {item, back, sequence});
    if (db.engine() == Engine::PostgreSQL)
        db.execRaw(QStringLiteral("ANALYZE"));

    // Current cost of each line of the item, keyed by autoid.
    auto costs = [&] {
        QHash<qint64, double> out;
        Rows r = db.exec(QStringLiteral("SELECT autoid, sub_cbj FROM dbjlsub WHERE sub_wpid = ?"), {item});
        while (r.next())
            out.insert(r.value(0).toLongLong(), r.value(1).toDouble());
        return out;
    };
    // The sum of row versions over every other item's lines; it grows when any of them is written.
    auto othersVersion = [&] {
        return db.queryInt(QStringLiteral("SELECT COALESCE(SUM(hl_rowver), 0) FROM dbjlsub WHERE sub_wpid <> ?"), {item});
    };

    // The changes one re-cost makes, for the bare writes.
    std::vector<Change> changes;
    int rewritten = 0;
    {
        const QHash<qint64, double> before = costs();
        Transaction t(db);
        // Run inside an uncommitted transaction, as in the timed runs below, so the data stay as
        // generated after the changes are read.
        rewritten = RecostItemLines(db, item, sequence);
        const QHash<qint64, double> after = costs();
        // Only costs differing at price scale count as changes; a line missing from `before`
        // compares against 0.
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (!Equal(it.value(), before.value(it.key()), kPriceScale))
                changes.push_back({it.key(), it.value()});
    }
    const qint64 otherLines = db.queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjlsub WHERE sub_wpid <> ?"), {item});

    const double program = MedianMs(repeat, [&] {
        Transaction t(db);  // rolled back: every run has the same work
        RecostItemLines(db, item, sequence);
    });
    // The native writer matches the engine the settings opened.
    std::unique_ptr<Native> native;
    if (db.engine() == Engine::SQLite)
        native = std::make_unique<NativeSqlite>(s.sqlitePath);
    else
        native = std::make_unique<NativePg>(s);
    const double bare = MedianMs(repeat, [&] { native->write(changes); });

    // Once for real: the other items' lines keep their versions.
    const qint64 v0 = othersVersion();
    // Committed this time, so the version sums before and after show whether the re-cost wrote
    // rows of other items.
    db.runAction([&] { RecostItemLines(db, item, sequence); });
    const qint64 touched = othersVersion() - v0;

    std::printf("%-10s  %d later lines of the item, %lld lines of %d other items\n", engine, lines, otherLines, items);
    std::printf("  back-dated receipt re-cost: program %8.2f ms  bare writes %8.2f ms  ratio %.2f  (%d costs rewritten, "
                "%zu changed; other items' lines touched: %lld)\n",
                program, bare, program / bare, rewritten, changes.size(), touched);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int lines = int(bench::Option(argc, argv, "--lines", 10000));
    const int items = int(bench::Option(argc, argv, "--items", 1000));
    // Read as a double, then cut to an int.
    const int repeat = int(bench::Option(argc, argv, "--repeat", 5));
    std::printf("re-costing, median of %d runs\n", repeat);

    bench::OnBothEngines(QStringLiteral("hanlin_bench_recost"),
                         [&](const char* engine, const ConnectionSettings& s) { run(engine, s, lines, items, repeat); });
    return 0;
}
