#pragma once
// What every benchmark shares: the throw-away PostgreSQL cluster that
// scripts/bench.sh starts (HANLIN_TEST_PG_HOST/_PORT/_USER).

#include "data/connectionsettings.h"
#include "data/database.h"

#include <QString>
#include <cstdio>
#include <optional>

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

}  // namespace hl::bench
