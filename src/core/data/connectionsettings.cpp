/*
 * Builds ConnectionSettings from the "system" section of an ini file and renders them as a
 * one-line description. fromIni chooses PostgreSQL or SQLite from the engine key or the presence
 * of server keys, and falls back to a per-user SQLite file when the ini is absent or names no
 * file.
 */
#include "data/connectionsettings.h"

#include "data/inifile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace hl {

QString ConnectionSettings::defaultSqlitePath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // When Qt reports no writable application data folder, a fixed folder under the home directory
    // is used instead.
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.local/share/hanlin");
    return dir + QStringLiteral("/hanlin.db");
}

ConnectionSettings ConnectionSettings::fromIni(const QString& iniPath)
{
    ConnectionSettings s;
    if (!QFileInfo::exists(iniPath)) {
        s.sqlitePath = defaultSqlitePath();
        return s;
    }
    auto get = [&](const char* key) { return IniFile::read(QStringLiteral("system"), QString::fromLatin1(key), iniPath); };
    const QString engine = get("engine").trimmed().toLower();
    // Without an engine key, server keys mean the shared server: a workstation
    // must never quietly work on a private file instead.
    const bool serverKeys = !get("sqlservername").trimmed().isEmpty() || !get("database").trimmed().isEmpty()
                            || !get("service").trimmed().isEmpty();
    // The three accepted spellings are matched after trimming and lowercasing; any other non-empty
    // engine, such as "sqlite" or a typo, selects SQLite even when server keys are present.
    const bool pg = engine == QLatin1String("postgresql") || engine == QLatin1String("postgres") || engine == QLatin1String("pg")
                    || (engine.isEmpty() && serverKeys);
    if (pg) {
        s.engine = Engine::PostgreSQL;
        s.host = get("sqlservername");
        // A missing or non-numeric port reads as 0, which Database::open treats as no port set.
        s.port = get("port").toInt();
        s.database = get("database");
        s.user = get("username");
        s.service = get("service");
    } else {
        s.engine = Engine::SQLite;
        s.sqlitePath = get("sqlitefile");
        if (s.sqlitePath.isEmpty())
            s.sqlitePath = defaultSqlitePath();
        else if (QFileInfo(s.sqlitePath).isRelative())
            s.sqlitePath = QFileInfo(iniPath).absolutePath() + QLatin1Char('/') + s.sqlitePath;
    }
    return s;
}

QString ConnectionSettings::describe() const
{
    if (engine == Engine::SQLite)
        return QStringLiteral("SQLite: ") + sqlitePath;
    QString d = QStringLiteral("PostgreSQL: ");
    if (!service.isEmpty())
        d += QStringLiteral("service=") + service + QLatin1Char(' ');
    d += (host.isEmpty() ? QStringLiteral("localhost") : host);
    if (port)
        d += QLatin1Char(':') + QString::number(port);
    d += QLatin1Char('/') + database;
    if (!user.isEmpty())
        d += QStringLiteral(" (") + user + QLatin1Char(')');
    return d;
}

}  // namespace hl
