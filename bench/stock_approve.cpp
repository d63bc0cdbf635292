// Approving a 200-line sales delivery through the document service (checks,
// costs, ledgers, stored balance with its negative-stock test), against the
// bare row writes of the same approval run through the engine's C library:
// the header, every line and every balance row, in one transaction.
//
//   bench_approve [--lines N] [--repeat N]
// PostgreSQL is measured when HANLIN_TEST_PG_HOST/_PORT/_USER are set.

#include "benchsupport.h"
#include "data/database.h"
#include "db/dblink.h"
#include "db/schema.h"
#include "stock/documents.h"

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

// The one session under which this benchmark saves and approves every document.
const Session kAdmin{1, QStringLiteral("管理员"), QStringLiteral("001"), QString(), true};

// One delivery line as the bare approval needs it: the autoid of its dbjlsub row, the warehouse
// and item that key its balance row, and the quantity taken off that balance.
struct Line {
    long long id, warehouse, item;
    double qty;
};

// The approval's row writes, nothing else.
struct Bare {
    // Virtual, so the engine-specific object held through unique_ptr<Bare> is destroyed with its
    // statements and connection.
    virtual ~Bare() = default;
    // Writes one approval: the header row, then each line row followed by its balance row, all in
    // one transaction. header is the dbjl ID and each Line carries a dbjlsub autoid.
    virtual void approve(long long header, const std::vector<Line>& lines) = 0;
};

// Opens a second connection to the same SQLite file the Database uses and prepares the three
// updates once, so each approval only binds and steps.
struct BareSqlite : Bare {
    sqlite3* db = nullptr;
    sqlite3_stmt *head = nullptr, *line = nullptr, *balance = nullptr;
    explicit BareSqlite(const QString& path)
    {
        sqlite3_open(path.toUtf8().constData(), &db);
        // With the busy timeout, this second connection waits up to 5 seconds for locks held by
        // the Database connection instead of failing at once.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_prepare_v2(db, "UPDATE dbjl SET sh = 1, shrq = '2024-03-01', shy = 'bench' WHERE ID = ?", -1, &head, nullptr);
        sqlite3_prepare_v2(db, "UPDATE dbjlsub SET sub_sh = 1, sub_shrq = '2024-03-01', sub_djbh = 'X', sub_cbj = 1 WHERE autoid = ?", -1,
                           &line, nullptr);
        // RETURNING hands back the new quantity of each updated balance row; run() steps through
        // those rows and drops them.
        sqlite3_prepare_v2(db, "UPDATE hl_stock_balance SET quantity = quantity + ? WHERE ckid = ? AND wpid = ? RETURNING quantity", -1,
                           &balance, nullptr);
    }
    // The statements are finalized before sqlite3_close, because SQLite will not close a
    // connection that still has unfinalized statements.
    ~BareSqlite() override
    {
        sqlite3_finalize(head);
        sqlite3_finalize(line);
        sqlite3_finalize(balance);
        sqlite3_close(db);
    }
    // Steps a statement to its end, discarding any RETURNING rows, then resets it so it can take
    // new bindings for the next line. Bound values stay in place until they are rebound.
    static void run(sqlite3_stmt* s)
    {
        while (sqlite3_step(s) == SQLITE_ROW) {
        }
        sqlite3_reset(s);
    }
    void approve(long long header, const std::vector<Line>& lines) override
    {
        // BEGIN IMMEDIATE takes the write lock at the start, so the whole approval is one write
        // transaction and does not upgrade from a read lock at the first UPDATE.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_int64(head, 1, header);
        run(head);
        for (const Line& l : lines) {
            sqlite3_bind_int64(line, 1, l.id);
            run(line);
            // The quantity is negated because a delivery takes stock away: a line of 1 lowers its
            // warehouse/item balance by 1.
            sqlite3_bind_double(balance, 1, -l.qty);
            sqlite3_bind_int64(balance, 2, l.warehouse);
            sqlite3_bind_int64(balance, 3, l.item);
            run(balance);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
};

// Runs the same three updates over its own libpq connection, built from the host, port, user and
// database in the settings. The statements are prepared on the server under the names head, line
// and balance.
struct BarePg : Bare {
    PGconn* conn = nullptr;
    explicit BarePg(const ConnectionSettings& s)
    {
        const QByteArray info = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4").arg(s.host).arg(s.port).arg(s.user, s.database).toUtf8();
        conn = PQconnectdb(info.constData());
        PQclear(PQprepare(conn, "head", "UPDATE dbjl SET sh = 1, shrq = '2024-03-01', shy = 'bench' WHERE ID = $1", 1, nullptr));
        PQclear(PQprepare(conn, "line", "UPDATE dbjlsub SET sub_sh = 1, sub_shrq = '2024-03-01', sub_djbh = 'X', sub_cbj = 1 WHERE autoid = $1",
                          1, nullptr));
        PQclear(PQprepare(conn, "balance",
                          "UPDATE hl_stock_balance SET quantity = quantity + $1 WHERE ckid = $2 AND wpid = $3 RETURNING quantity", 3, nullptr));
    }
    ~BarePg() override { PQfinish(conn); }
    // Sends every value as text. The QByteArrays in the initializer list live until the full
    // expression ends, so their constData pointers stay valid while PQexecPrepared runs.
    void exec(const char* name, std::initializer_list<QByteArray> values)
    {
        std::vector<const char*> v;
        for (const QByteArray& b : values)
            v.push_back(b.constData());
        PQclear(PQexecPrepared(conn, name, int(v.size()), v.data(), nullptr, nullptr, 0));
    }
    void approve(long long header, const std::vector<Line>& lines) override
    {
        // Plain BEGIN and COMMIT around the loop keep the header, lines and balances in one
        // transaction, as on the SQLite path.
        PQclear(PQexec(conn, "BEGIN"));
        exec("head", {QByteArray::number(header)});
        for (const Line& l : lines) {
            exec("line", {QByteArray::number(l.id)});
            exec("balance", {QByteArray::number(-l.qty), QByteArray::number(l.warehouse), QByteArray::number(l.item)});
        }
        PQclear(PQexec(conn, "COMMIT"));
    }
};

// Sets up a company with one warehouse, one unit and lineCount items and stocks every item. Each
// round then times the program approving one new document and the bare writes for another of the
// same shape, and the medians are printed at the end.
void run(const char* engine, const ConnectionSettings& s, int lineCount, int repeat)
{
    Database db(s);
    if (!bench::OpenWithSchema(db, engine))
        return;
    db.exec(QStringLiteral("UPDATE sys_xtcs SET value1 = 0 WHERE ID = 5"));
    qint64 warehouse = 0;
    QList<qint64> items;
    db.runAction([&] {
        TRow wh(db, QStringLiteral("JC_CKINFO"));
        wh.setValue(QStringLiteral("CK_NO"), QStringLiteral("01"));
        wh.Save();
        warehouse = wh.idValue();
        TRow unit(db, QStringLiteral("JC_DWINFO"));
        unit.setValue(QStringLiteral("dw_mc"), QStringLiteral("客户"));
        unit.setValue(QStringLiteral("dw_sfxj"), QString());
        unit.Save();
        for (int i = 0; i < lineCount; ++i) {
            TRow it(db, QStringLiteral("JC_WPINFO"));
            it.setValue(QStringLiteral("WP_NO"), QStringLiteral("B%1").arg(i));
            it.setValue(QStringLiteral("WP_CCBM"), QStringLiteral("B%1").arg(i));
            it.setValue(QStringLiteral("WP_MC"), QStringLiteral("物品%1").arg(i));
            it.Save();
            items << it.idValue();
        }
    });
    const qint64 customer = db.queryInt(QStringLiteral("SELECT MAX(ID) FROM JC_DWINFO"));
    // Builds a document with one line per item, each with quantity qty at price 3 and amount
    // 3*qty. Only kind 21 gets the customer as its unit.
    auto document = [&](int kind, double qty) {
        StockDocument d;
        d.kind = kind;
        d.date = QDate(2024, 3, 1);
        d.warehouse = warehouse;
        d.unit = kind == 21 ? customer : 0;
        for (qint64 item : items) {
            StockLine l;
            l.item = item;
            l.quantity = qty;
            l.price = 3;
            l.amount = 3 * qty;
            d.lines << l;
        }
        return d;
    };
    SaveStockDocument(db, kAdmin, document(0, 1e9));  // opening stock: nothing runs short

    std::vector<double> program, bare;
    // Chosen by the engine the Database actually opened, so the bare writes go to the same file or
    // server.
    std::unique_ptr<Bare> native;
    if (db.engine() == Engine::SQLite)
        native = std::make_unique<BareSqlite>(s.sqlitePath);
    else
        native = std::make_unique<BarePg>(s);
    // Runs repeat+1 rounds and drops round 0, so program and bare each end with exactly repeat
    // samples.
    for (int i = 0; i <= repeat; ++i) {
        // A new document each round, because one that is already approved cannot be timed again.
        // The save happens outside the timed span.
        const qint64 a = SaveStockDocument(db, kAdmin, document(21, 1));
        QElapsedTimer t;
        t.start();
        ApproveStockDocument(db, kAdmin, a);
        const double ms = t.nsecsElapsed() / 1e6;

        const qint64 b = SaveStockDocument(db, kAdmin, document(21, 1));
        std::vector<Line> lines;
        // The bare approval needs the line rows just saved for b. They are read back before the
        // timer restarts, so the read is not timed.
        Rows r = db.exec(QStringLiteral("SELECT autoid, sub_ckid, sub_wpid, sub_wpsl FROM dbjlsub WHERE sub_id = ?"), {b});
        while (r.next())
            lines.push_back({r.value(0).toLongLong(), r.value(1).toLongLong(), r.value(2).toLongLong(), r.value(3).toDouble()});
        t.restart();
        // b never goes to ApproveStockDocument; only its rows are written here.
        native->approve(b, lines);
        const double bareMs = t.nsecsElapsed() / 1e6;
        if (i > 0) {  // the first warms the caches
            program.push_back(ms);
            bare.push_back(bareMs);
        }
    }
    std::sort(program.begin(), program.end());
    std::sort(bare.begin(), bare.end());
    // The median is the middle element of the sorted list: with 7 samples it is index 3, and with
    // an even count it is the upper of the two middle values. main keeps repeat at 1 or more, so
    // neither vector is empty.
    const double p = program[program.size() / 2], b = bare[bare.size() / 2];
    // A ratio above 1 tells how many times the cost of the bare writes the program's approval
    // takes.
    std::printf("%-10s  approve a %d-line delivery: program %8.2f ms  bare %8.2f ms  ratio %.2f\n", engine, lineCount, p, b, p / b);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int lines = int(bench::Option(argc, argv, "--lines", 200));
    // At least 1, so each run() collects at least one sample to take the median of.
    const int repeat = std::max(1, int(bench::Option(argc, argv, "--repeat", 7)));
    std::printf("median of %d approvals\n", repeat);

    // Calls run once for each engine OnBothEngines reports, with the engine name and settings it
    // passes in.
    bench::OnBothEngines(QStringLiteral("hanlin_bench_approve"),
                         [&](const char* engine, const ConnectionSettings& s) { run(engine, s, lines, repeat); });
    return 0;
}
