#pragma once
// What every benchmark shares: the throw-away PostgreSQL cluster that
// scripts/bench.sh starts (HANLIN_TEST_PG_HOST/_PORT/_USER).

#include "data/connectionsettings.h"
#include "data/database.h"
#include "db/schema.h"

#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace hl::bench {

// Settings of the benchmark database `name` on the cluster; nothing (and a
// line saying so) when no cluster is configured.
inline std::optional<ConnectionSettings> PostgresSettings(const QString& name)
{
    if (!qEnvironmentVariableIsSet("HANLIN_TEST_PG_HOST")) {
        std::printf("PostgreSQL: not measured (set HANLIN_TEST_PG_HOST, or run scripts/bench.sh)\n");
        return std::nullopt;
    }
    ConnectionSettings pg;
    pg.engine = Engine::PostgreSQL;
    pg.host = qEnvironmentVariable("HANLIN_TEST_PG_HOST");
    pg.port = qEnvironmentVariableIntValue("HANLIN_TEST_PG_PORT");
    pg.user = qEnvironmentVariable("HANLIN_TEST_PG_USER");
    pg.database = name;
    return pg;
}

// Drops the benchmark database and creates it empty.
inline void RecreateDatabase(const ConnectionSettings& pg)
{
    ConnectionSettings admin = pg;
    admin.database = QStringLiteral("postgres");
    Database a(admin);
    if (a.open()) {
        a.execRaw(QStringLiteral("DROP DATABASE IF EXISTS ") + pg.database);
        a.execRaw(QStringLiteral("CREATE DATABASE ") + pg.database);
    }
}

// Runs the benchmark on a new SQLite file, then, when a cluster is
// configured, on the PostgreSQL database `pgName` made anew.
// HANLIN_BENCH_ENGINE=postgresql leaves SQLite out (for long runs).
inline void OnBothEngines(const QString& pgName, const std::function<void(const char* engine, const ConnectionSettings&)>& run)
{
    QTemporaryDir dir;
    ConnectionSettings lite;
    lite.sqlitePath = dir.filePath(QStringLiteral("bench.db"));
    if (qEnvironmentVariable("HANLIN_BENCH_ENGINE") != QLatin1String("postgresql"))
        run("SQLite", lite);
    if (const auto pg = PostgresSettings(pgName)) {
        RecreateDatabase(*pg);
        run("PostgreSQL", *pg);
    }
}

// Median milliseconds of `repeat` timed runs of f, each after setup (not
// timed); one run before them warms the caches.
inline double MedianMs(int repeat, const std::function<void()>& setup, const std::function<void()>& f)
{
    std::vector<double> t;
    for (int i = 0; i <= repeat; ++i) {
        setup();
        QElapsedTimer timer;
        timer.start();
        f();
        if (i > 0)
            t.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}
inline double MedianMs(int repeat, const std::function<void()>& f) { return MedianMs(repeat, [] {}, f); }

// The value after "--name" on the command line, else the fallback.
inline double Option(int argc, char** argv, const char* name, double fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], name) == 0)
            return atof(argv[i + 1]);
    return fallback;
}

// Opens the benchmark database with the current schema; false, with a line
// saying why, when it cannot.
inline bool OpenWithSchema(Database& db, const char* engine)
{
    QString why;
    if (!db.open(&why)) {
        std::fprintf(stderr, "%s: %s\n", engine, qPrintable(why));
        return false;
    }
    db::ensureSchema(db);
    return true;
}

}  // namespace hl::bench
