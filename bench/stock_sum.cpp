// Stock on hand per warehouse and item through the program's own query path,
// against the same aggregate run bare through the engine's C library.
// Also: single-item stock look-ups (the per-statement cost business code pays).
//
//   bench_stock [--factor F] [--repeat N]
// PostgreSQL is measured when HANLIN_TEST_PG_HOST/_PORT/_USER are set
// (scripts/bench.sh starts a throw-away cluster).

#include "benchsupport.h"
#include "data/database.h"
#include "db/schema.h"
#include "maintenance/demodata.h"
#include "reports/stockstatus.h"
#include "stock/stockquery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <vector>

using namespace hl;

namespace {

// Sums sub_fg * sub_wpsl over the rows with sub_sh = 1, giving one result row per (sub_ckid,
// sub_wpid) pair.
const char* kSum = "SELECT sub_ckid, sub_wpid, SUM(sub_fg * sub_wpsl) FROM dbjlsub WHERE sub_sh = 1 GROUP BY sub_ckid, sub_wpid";
// Looks up one item in one warehouse. COALESCE turns the NULL sum of an empty match into 0. The
// SQLite and PostgreSQL versions differ only in how placeholders are written.
const char* kOneSqlite = "SELECT COALESCE(SUM(sub_fg * sub_wpsl), 0) FROM dbjlsub WHERE sub_wpid = ? AND sub_ckid = ? AND sub_sh = 1";
const char* kOnePg = "SELECT COALESCE(SUM(sub_fg * sub_wpsl), 0) FROM dbjlsub WHERE sub_wpid = $1 AND sub_ckid = $2 AND sub_sh = 1";

// One result row of kSum: warehouse, item and summed quantity.
struct Row {
    long long warehouse, item;
    double qty;
};

using bench::MedianMs;

// Runs the same queries directly through the engine's C library; these bare timings are the
// baseline the program's timings are divided by.
struct Native {
    virtual ~Native() = default;
    virtual std::vector<Row> sum() = 0;
    virtual double one(long long item, long long warehouse) = 0;
};

struct NativeSqlite : Native {
    sqlite3* db = nullptr;
    sqlite3_stmt* oneStmt = nullptr;
    explicit NativeSqlite(const QString& path)
    {
        // Opened read-only on its own connection, because the baseline only reads.
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        // Only the single look-up stays prepared. sum() prepares kSum on every call, so its timing
        // includes the prepare step.
        sqlite3_prepare_v2(db, kOneSqlite, -1, &oneStmt, nullptr);
    }
    ~NativeSqlite() override
    {
        sqlite3_finalize(oneStmt);
        sqlite3_close(db);
    }
    std::vector<Row> sum() override
    {
        std::vector<Row> out;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, kSum, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            out.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_double(st, 2)});
        sqlite3_finalize(st);
        return out;
    }
    double one(long long item, long long warehouse) override
    {
        // Resets before binding, because the previous call left the statement after its first step
        // and it has to start over for the new keys.
        sqlite3_reset(oneStmt);
        sqlite3_bind_int64(oneStmt, 1, item);
        sqlite3_bind_int64(oneStmt, 2, warehouse);
        // An aggregate without GROUP BY gives exactly one row, so the 0 fallback is reached only
        // when the step does not return a row.
        return sqlite3_step(oneStmt) == SQLITE_ROW ? sqlite3_column_double(oneStmt, 0) : 0;
    }
};

struct NativePg : Native {
    PGconn* conn = nullptr;
    explicit NativePg(const ConnectionSettings& s)
    {
        const QByteArray info = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4").arg(s.host).arg(s.port).arg(s.user, s.database).toUtf8();
        conn = PQconnectdb(info.constData());
        PQclear(PQprepare(conn, "one", kOnePg, 2, nullptr));
    }
    ~NativePg() override { PQfinish(conn); }
    std::vector<Row> sum() override
    {
        std::vector<Row> out;
        // PQexec returns the whole result at once. Values arrive as text and are parsed with atoll
        // and atof.
        PGresult* r = PQexec(conn, kSum);
        const int n = PQntuples(r);
        out.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            out.push_back({atoll(PQgetvalue(r, i, 0)), atoll(PQgetvalue(r, i, 1)), atof(PQgetvalue(r, i, 2))});
        PQclear(r);
        return out;
    }
    double one(long long item, long long warehouse) override
    {
        const QByteArray a = QByteArray::number(item), b = QByteArray::number(warehouse);
        const char* values[2] = {a.constData(), b.constData()};
        PGresult* r = PQexecPrepared(conn, "one", 2, values, nullptr, nullptr, 0);
        // A result with no rows reads as 0.
        const double v = PQntuples(r) ? atof(PQgetvalue(r, 0, 0)) : 0;
        PQclear(r);
        return v;
    }
};

// Generates synthetic data at the given factor and checks that the program and the bare sum return
// the same number of rows. It then times the sum, three full reads of the stock status list and up
// to 1000 single look-ups, each with MedianMs over repeat runs.
void run(const char* engine, const ConnectionSettings& s, double factor, int repeat)
{
    Database db(s);
    if (!bench::OpenWithSchema(db, engine))
        return;
    SyntheticScale scale = SyntheticScale::byFactor(factor);
    QElapsedTimer gen;
    gen.start();
    const SyntheticResult made = GenerateSyntheticData(db, scale);
    // elapsed() gives whole milliseconds, which is enough for the generation step.
    const double genMs = gen.elapsed();
    // Before any timing, refreshes the planner statistics on PostgreSQL or checkpoints and
    // truncates the WAL on SQLite.
    if (db.engine() == Engine::PostgreSQL)
        db.execRaw(QStringLiteral("ANALYZE"));
    else
        db.execRaw(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));

    std::unique_ptr<Native> native;
    if (db.engine() == Engine::SQLite)
        native = std::make_unique<NativeSqlite>(s.sqlitePath);
    else
        native = std::make_unique<NativePg>(s);

    // Same answer both ways, or the timing means nothing.
    const auto ours = StockByWarehouseAndItem(db);
    const auto bare = native->sum();
    // Only the row counts are compared; the quantities are not.
    if (size_t(ours.size()) != bare.size()) {
        std::fprintf(stderr, "%s: row counts differ (%lld vs %zu)\n", engine, qint64(ours.size()), bare.size());
        return;
    }

    const double programSum = MedianMs(repeat, [&] { (void)StockByWarehouseAndItem(db); });
    const double bareSum = MedianMs(repeat, [&] { (void)native->sum(); });

    // The stock status list read whole: today (stored balance and the
    // lines' value), and for a past date (the lines alone).
    const QDate today = db.serverDate();
    // Builds the status query for the filter with an empty Session, then only steps through and
    // counts its rows. The timing therefore covers running the query and fetching the rows, with
    // no further work per row.
    auto readAll = [&](const StockStatusFilter& f) {
        const ListQuery q = StockStatusQuery(f, today, Session{});
        Rows r = db.exec(q.sql, q.values);
        qint64 n = 0;
        while (r.next())
            ++n;
        return n;
    };
    // top keeps the filter's defaults, flat sets flat, and past is a copy of flat dated yesterday.
    StockStatusFilter top;
    StockStatusFilter flat;
    flat.flat = true;
    StockStatusFilter past = flat;
    past.asOf = today.addDays(-1);
    qint64 flatRows = 0;
    const double statusTop = MedianMs(repeat, [&] { (void)readAll(top); });
    // flatRows holds the count from the last timed run, for the printout.
    const double statusFlat = MedianMs(repeat, [&] { flatRows = readAll(flat); });
    const double statusPast = MedianMs(repeat, [&] { (void)readAll(past); });

    std::vector<std::pair<long long, long long>> keys;
    {
        // Up to 1000 (item, warehouse) pairs taken from the lines in autoid order. A pair can
        // appear more than once, and each copy is looked up again.
        auto r = db.exec(QStringLiteral("SELECT sub_wpid, sub_ckid FROM dbjlsub ORDER BY autoid LIMIT 1000"));
        while (r.next())
            keys.emplace_back(r.value(0).toLongLong(), r.value(1).toLongLong());
    }
    const double programOne = MedianMs(repeat, [&] {
        // StockOf takes the warehouse before the item, while native->one takes the item first; in
        // the binding, i is the item and w the warehouse.
        for (const auto& [i, w] : keys)
            (void)StockOf(db, w, i);
    });
    const double bareOne = MedianMs(repeat, [&] {
        for (const auto& [i, w] : keys)
            (void)native->one(i, w);
    });

    std::printf("%-10s  %7lld lines %6lld items (generated in %.0f ms)\n", engine, made.lines, made.items, genMs);
    std::printf("  stock sum per warehouse and item: program %8.2f ms  bare %8.2f ms  ratio %.2f  (%lld rows)\n", programSum,
                bareSum, programSum / bareSum, qint64(ours.size()));
    // The status timings are divided by the bare sum, because no bare version of the status query
    // is run.
    std::printf("  stock status, top level today:    program %8.2f ms  ratio to bare sum %.2f\n", statusTop, statusTop / bareSum);
    std::printf("  stock status, every item today:   program %8.2f ms  ratio to bare sum %.2f  (%lld rows)\n", statusFlat,
                statusFlat / bareSum, flatRows);
    std::printf("  stock status, every item, past:   program %8.2f ms  ratio to bare sum %.2f\n", statusPast, statusPast / bareSum);
    std::printf("  %zu single-item stock look-ups:  program %8.2f ms  bare %8.2f ms  ratio %.2f\n", keys.size(), programOne,
                bareOne, programOne / bareOne);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double factor = bench::Option(argc, argv, "--factor", 10);
    const int repeat = int(bench::Option(argc, argv, "--repeat", 7));
    std::printf("scale factor %.2f, median of %d runs\n", factor, repeat);

    bench::OnBothEngines(QStringLiteral("hanlin_bench"),
                         [&](const char* engine, const ConnectionSettings& s) { run(engine, s, factor, repeat); });
    return 0;
}
