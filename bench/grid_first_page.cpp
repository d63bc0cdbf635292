// Time from DataGrid::load() to the first page painted, for lists of 1,000
// and of 1,000,000 rows, against the bare query reading the same first page
// through Qt SQL. Also: a header click (sort by a column without an index),
// a filter, and the count and footer sums.
//
//   bench_grid [--rows 1000,1000000] [--repeat N]
// PostgreSQL is measured when HANLIN_TEST_PG_HOST/_PORT/_USER are set
// (scripts/bench.sh starts a throw-away cluster). Runs offscreen.

#include "benchsupport.h"
#include "common/datagrid.h"
#include "data/database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace hl;

namespace {

// The one column list used by the grid's query and by every bare query, so both sides read the
// same seven columns of the table makeTable builds.
const QString kColumns = QStringLiteral("id, code, name, unit, qty, price, amount");

using bench::MedianMs;

// Counts the paints of the grid's cells, to be sure a timed repaint drew them.
struct PaintProbe : QObject {
    // Raised by every Paint event on the viewport; run() reads it before the first timed loop and
    // again after it.
    int paints = 0;
    // Returning false lets each paint go on to the viewport, so the probe only counts and never
    // changes what is drawn.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The bare statement: prepared once, run and read like the grid's first page.
struct Bare {
    QSqlQuery q;
    // Bound to the Database's own connection, so the bare query runs on the same session the grid
    // uses.
    Bare(Database& db, const QString& sql) : q(db.handle())
    {
        // Forward-only, because the rows are read once in order, as the grid's first page is read.
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            std::fprintf(stderr, "prepare failed: %s\n", qPrintable(sql));
    }
    // Binds the values by position from 0, runs the statement, and copies every column of every
    // row into a list, so the bare side pays for value conversion too; returns the number of rows
    // read.
    int run(const QVariantList& values = {})
    {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        q.exec();
        const int columns = q.record().count();
        int rows = 0;
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < columns; ++c)
                row << q.value(c);
            ++rows;
        }
        // Releases the active result so the same prepared statement can run again in the next
        // timed run.
        q.finish();
        return rows;
    }
};

// Builds the table anew with ids 1..rows from a recursive counter; for i = 100: code 'W1000100',
// name '物品0', qty 3, price 9 × 1.25 = 11.25, amount 3 × 9 × 1.25 = 33.75.
void makeTable(Database& db, const QString& table, int rows)
{
    db.execRaw(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    db.execRaw(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, code TEXT, name TEXT, unit TEXT, qty DOUBLE PRECISION, "
                              "price DOUBLE PRECISION, amount DOUBLE PRECISION)")
                   .arg(table));
    db.execRaw(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                              "INSERT INTO %1 (id, code, name, unit, qty, price, amount) "
                              "SELECT i, 'W' || (1000000 + i), '物品' || (i % 5000), '个', i % 97, (i % 13) * 1.25, (i % 97) * (i % 13) * 1.25 "
                              "FROM n")
                   .arg(table)
                   .arg(rows));
    // Refreshes the planner's statistics after the bulk fill, so the first timed queries are not
    // planned on an empty table.
    db.execRaw(QStringLiteral("ANALYZE"));
}

// Prints one result row; a ratio above 1 means the grid took longer than the bare query.
void line(const char* engine, int rows, const char* step, double grid, double bare)
{
    std::printf("%-10s %9d  %-22s %9.2f %9.2f %7.2f\n", engine, rows, step, grid, bare, grid / bare);
}

void run(const char* engine, const ConnectionSettings& s, const QList<int>& sizes, int repeat)
{
    Database db(s);
    QString why;
    if (!db.open(&why)) {
        std::fprintf(stderr, "%s: %s\n", engine, qPrintable(why));
        return;
    }
    // qty and amount, the two columns the bare totals query sums, are the only ones given the
    // extra true flag.
    DataGrid grid;
    grid.setColumns({{QStringLiteral("id"), QStringLiteral("序号"), 70},
                     {QStringLiteral("code"), QStringLiteral("编号"), 90},
                     {QStringLiteral("name"), QStringLiteral("名称"), 140},
                     {QStringLiteral("unit"), QStringLiteral("单位"), 50},
                     {QStringLiteral("qty"), QStringLiteral("数量"), 70, true},
                     {QStringLiteral("price"), QStringLiteral("单价"), 70},
                     {QStringLiteral("amount"), QStringLiteral("金额"), 90, true}});
    // A fixed size and a shown widget give the viewport real pixels to paint, even on the
    // offscreen platform.
    grid.resize(1000, 700);
    grid.show();
    PaintProbe probe;
    grid.view()->viewport()->installEventFilter(&probe);
    // Runs pending events three times, so work the grid queues after a call ends before the next
    // timing starts; used as untimed setup.
    auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    settle();
    // The row count the bare queries limit themselves to, the same number the header line reports
    // as read by the grid's first page.
    const int page = DataGrid::kFirstPage + 1;

    for (int rows : sizes) {
        const QString table = QStringLiteral("grid_%1").arg(rows);
        QElapsedTimer gen;
        gen.start();
        makeTable(db, table, rows);
        std::printf("%-10s %9d rows generated in %.0f ms\n", engine, rows, double(gen.elapsed()));
        // The grid gets the whole ordered list; only the bare queries get the LIMIT in `paged`.
        const QString list = QStringLiteral("SELECT %1 FROM %2 ORDER BY id").arg(kColumns, table);
        const QString paged = QStringLiteral(" LIMIT %1").arg(page);

        // Painted, or the figure means nothing.
        const int before = probe.paints;
        // repaint() paints at once rather than queuing an update, so the draw falls inside the
        // timed lambda.
        auto paint = [&] { grid.repaint(); };
        const double gridLoad = MedianMs(repeat, settle, [&] {
            grid.load(db, list);
            paint();
        });
        // No new paint, or a grid that did not switch to paging, means the timed figure is not the
        // first page drawn.
        if (probe.paints == before || !grid.isPaged())
            std::fprintf(stderr, "%s: the grid did not paint a paged first page\n", engine);
        Bare bareList(db, list + paged);
        const double bareLoad = MedianMs(repeat, [] {}, [&] { bareList.run(); });
        line(engine, rows, "load, first page", gridLoad, bareLoad);
        // Where the grid's time goes: reading into the model, then laying
        // out and drawing the page.
        const double loadOnly = MedianMs(repeat, settle, [&] { grid.load(db, list); });
        // Subtracting this from the load-and-paint figure gives the layout and drawing share.
        std::printf("%-10s %9d  %-22s %9.2f\n", engine, rows, "  of which load()", loadOnly);

        // Header click on a column without an index: the query sorts.
        const double gridSort = MedianMs(
            repeat, [&] { grid.clearSort(); settle(); },
            [&] {
                // amount has no index (only id is the key), so the engine must sort the whole
                // table to give the first page.
                grid.sortBy(QStringLiteral("amount"), Qt::DescendingOrder);
                paint();
            });
        Bare bareSort(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY amount DESC").arg(kColumns, table) + paged);
        const double bareSorted = MedianMs(repeat, [] {}, [&] { bareSort.run(); });
        line(engine, rows, "sort, first page", gridSort, bareSorted);
        // Restores the id order so the filter step starts from the same list as the load step.
        grid.clearSort();

        // Matches any name containing it: 物品42, 物品420 to 物品429 and 物品4200 to 物品4299, each
        // repeating every 5,000 ids.
        const QString text = QStringLiteral("物品42");
        const double gridFilter = MedianMs(
            repeat, [&] { grid.setFilter(QString(), QString()); settle(); },
            [&] {
                grid.setFilter(QStringLiteral("name"), text);
                paint();
            });
        // The dialect gives the engine's own containment test on name with one placeholder, filled
        // by the %-wrapped text below.
        Bare bareFilter(db, QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(kColumns, table)
                                + db.dialect().containsText(QStringLiteral("name")) + QStringLiteral(" ORDER BY id") + paged);
        const double bareFiltered = MedianMs(repeat, [] {}, [&] { bareFilter.run({QStringLiteral("%物品42%")}); });
        line(engine, rows, "filter, first page", gridFilter, bareFiltered);
        // Clears the filter so the totals step counts every row.
        grid.setFilter(QString(), QString());

        // Count and sums: read after the first paint, here asked for at once.
        const double gridTotals = MedianMs(
            repeat, [&] { grid.load(db, list); },
            [&] { (void)grid.rowCount(); });
        // No LIMIT: the count and the two sums cover the whole table, as the grid's totals do.
        Bare bareSum(db, QStringLiteral("SELECT COUNT(*), SUM(qty), SUM(amount) FROM %1").arg(table));
        const double bareTotals = MedianMs(repeat, [] {}, [&] { bareSum.run(); });
        line(engine, rows, "count and sums", gridTotals, bareTotals);
        // After the totals runs the grid's count must equal the generated rows; a mismatch is
        // reported, not fatal.
        if (grid.rowCount() != rows)
            std::fprintf(stderr, "%s: count %d, expected %d\n", engine, grid.rowCount(), rows);

        // What the former load paid before its first paint: every row read.
        Bare all(db, list);
        QElapsedTimer t;
        t.start();
        // Timed once rather than as a median, since reading a million rows several times would
        // dominate the run.
        all.run();
        std::printf("%-10s %9d  %-22s %9s %9.2f  (one run)\n", engine, rows, "bare, all rows read", "", t.nsecsElapsed() / 1e6);
        // Empties the grid before its table is dropped, so it keeps no rows from a table that no
        // longer exists.
        grid.setRows({});
        db.execRaw(QStringLiteral("DROP TABLE ") + table);
    }
}

// Splits on commas and skips empty parts, so "1000,,5000" gives {1000, 5000}; a part that is not a
// number becomes 0.
QList<int> parseSizes(const char* arg)
{
    QList<int> out;
    for (const QString& part : QString::fromLatin1(arg).split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << part.toInt();
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    // Offscreen is forced only when no platform was chosen, so a real display can still be used on
    // request.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes{1000, 1000000};
    int repeat = 7;
    // i + 1 < argc ensures each flag has a value after it, and ++i steps past that value.
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--rows") == 0)
            sizes = parseSizes(argv[++i]);
        else if (qstrcmp(argv[i], "--repeat") == 0)
            repeat = std::max(1, atoi(argv[++i]));
    }
    std::printf("grid: time to the first page painted (%d rows read), median of %d runs, against the bare query\n",
                DataGrid::kFirstPage + 1, repeat);
    std::printf("%-10s %9s  %-22s %9s %9s %7s\n", "engine", "rows", "step", "grid ms", "bare ms", "ratio");

    bench::OnBothEngines(QStringLiteral("hanlin_bench_grid"),
                         [&](const char* engine, const ConnectionSettings& s) { run(engine, s, sizes, repeat); });
    return 0;
}
