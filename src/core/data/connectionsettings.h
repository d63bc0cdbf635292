#pragma once
#include "data/dialect.h"

#include <QString>

namespace hl {

// Where the database is. Read from section "system" of sysfile.ini beside
// the executable; without the file, an SQLite file in the user's data folder.
// The PostgreSQL password never lives here: libpq reads it from ~/.pgpass
// (or PGPASSFILE) or from a service in ~/.pg_service.conf.
struct ConnectionSettings {
    Engine engine = Engine::SQLite;
    QString sqlitePath;
    QString host;      // sqlservername
    int port = 0;
    QString database;  // database
    QString user;      // username
    QString service;   // libpq service name, optional
    QString options;   // extra driver options

    static ConnectionSettings fromIni(const QString& iniPath);
    static QString defaultSqlitePath();
    QString describe() const;  // shown to the user, never holds a secret
};

}  // namespace hl
