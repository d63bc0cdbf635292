/*
 * Hands out test databases for the engine chosen by environment variables. A process-wide Pool
 * builds one template database on first use, under a mutex. For SQLite the template is a file in a
 * temporary directory; for PostgreSQL it is a database created from template0. Each fresh() then
 * copies that template, either by copying the file or by naming it as TEMPLATE in CREATE DATABASE,
 * while empty() skips it. The pool remembers the PostgreSQL databases it created so that
 * dropDatabases() can drop them before the application ends. Small helpers for reading columns,
 * catching errors and inserting rows sit alongside.
 */
#include "testdb.h"

#include "db/record.h"
#include "db/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

namespace hl::test {

Engine currentEngine()
{
    // An unset variable, or any value other than "postgresql" in any letter case, selects SQLite.
    return qEnvironmentVariable("HANLIN_TEST_ENGINE").compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0
               ? Engine::PostgreSQL
               : Engine::SQLite;
}

QString engineName() { return currentEngine() == Engine::PostgreSQL ? QStringLiteral("postgresql") : QStringLiteral("sqlite"); }

bool engineAvailable()
{
    // Only the host variable is checked here; the port and user are read later as they stand.
    return currentEngine() == Engine::SQLite || qEnvironmentVariableIsSet("HANLIN_TEST_PG_HOST");
}

namespace {

ConnectionSettings pgSettings(const QString& database)
{
    ConnectionSettings s;
    s.engine = Engine::PostgreSQL;
    s.host = qEnvironmentVariable("HANLIN_TEST_PG_HOST");
    // An unset or non-numeric port reads as 0.
    s.port = qEnvironmentVariableIntValue("HANLIN_TEST_PG_PORT");
    s.user = qEnvironmentVariable("HANLIN_TEST_PG_USER");
    s.database = database;
    return s;
}

void openOrFail(Database& db)
{
    QString why;
    if (!db.open(&why))
        qFatal("cannot open test database %s: %s", qPrintable(db.settings().describe()), qPrintable(why));
}

// Owns the template and every database made from it; removes them at exit.
class Pool {
public:
    void dropAll()
    {
        // Dropping is done from a connection to the "postgres" database, because PostgreSQL will
        // not drop the database a session is connected to.
        if (currentEngine() == Engine::PostgreSQL && built_) {
            Database admin(pgSettings(QStringLiteral("postgres")));
            if (admin.open()) {
                for (const QString& name : made_)
                    try {
                        admin.execRaw(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
                    } catch (...) {
                    }
            }
        }
        made_.clear();
        built_ = false;
    }

    std::unique_ptr<Database> fresh(bool withSchema = true)
    {
        QMutexLocker lock(&mutex_);
        // The template is built by the first fresh() that wants a schema. Calls to empty() never
        // build it.
        if (!built_ && withSchema)
            build();
        // The process id and a counter keep names apart between parallel test processes and within
        // one, for example hl_t_4312_3.
        const QString name = QStringLiteral("hl_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter_);
        ConnectionSettings s;
        if (currentEngine() == Engine::SQLite) {
            s.sqlitePath = dir_.filePath(name + QStringLiteral(".db"));
            if (withSchema)
                QFile::copy(templatePath(), s.sqlitePath);
        } else {
            Database admin(pgSettings(QStringLiteral("postgres")));
            openOrFail(admin);
            // A database made from template0 has no schema at all, which is what empty() asks for.
            admin.execRaw(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, withSchema ? templateName() : QStringLiteral("template0")));
            made_ << name;
            s = pgSettings(name);
        }
        auto db = std::make_unique<Database>(s);
        openOrFail(*db);
        return db;
    }

private:
    QString templateName() const { return QStringLiteral("hl_tpl_%1").arg(QCoreApplication::applicationPid()); }
    QString templatePath() const { return dir_.filePath(QStringLiteral("template.db")); }

    void build()
    {
        ConnectionSettings s;
        if (currentEngine() == Engine::SQLite) {
            s.sqlitePath = templatePath();
        } else {
            Database admin(pgSettings(QStringLiteral("postgres")));
            openOrFail(admin);
            // A template left behind by an earlier process that had the same pid is dropped first.
            admin.execRaw(QStringLiteral("DROP DATABASE IF EXISTS ") + templateName());
            // Fixed encoding and C collation make the sort order independent of the server's
            // locale, and every database copied from this template inherits them.
            admin.execRaw(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")
                              .arg(templateName()));
            made_ << templateName();
            s = pgSettings(templateName());
        }
        {
            Database db(s);
            openOrFail(db);
            db::ensureSchema(db);
            if (currentEngine() == Engine::SQLite)
                db.execRaw(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        built_ = true;
    }

    QMutex mutex_;
    QTemporaryDir dir_;
    bool built_ = false;
    int counter_ = 0;
    QStringList made_;
};

Pool& pool()
{
    // This is a function-local static, created on first use and destroyed at exit. Its destruction
    // also removes the temporary directory together with the SQLite files in it.
    static Pool p;
    return p;
}

}  // namespace

std::unique_ptr<Database> fresh() { return pool().fresh(); }
std::unique_ptr<Database> empty() { return pool().fresh(false); }

void dropDatabases() { pool().dropAll(); }

std::unique_ptr<Database> connectAgain(const Database& db)
{
    // The new connection uses the same settings: for SQLite that means the same file, and for
    // PostgreSQL the same named database.
    auto other = std::make_unique<Database>(db.settings());
    openOrFail(*other);
    return other;
}

QStringList columnOf(Database& db, const QString& sql, const QVariantList& values, const QString& column)
{
    QStringList out;
    Rows r = db.exec(sql, values);
    while (r.next())
        out << r.value(column).toString();
    return out;
}

QString failure(const std::function<void()>& f)
{
    // Only hl::Error is caught here; any other exception passes through to the test.
    try {
        f();
    } catch (const Error& e) {
        return e.message();
    }
    return QString();
}

qint64 insertRow(Database& db, const QString& table, const QList<QPair<QString, QVariant>>& values)
{
    TRow r(db, table);
    for (const auto& [c, v] : values)
        r.setValue(c, v);
    r.Save();
    // The id is read after Save() so that an id assigned during the save is the one returned.
    return r.idValue();
}

const Session& administrator()
{
    // Built once on first call and shared by every caller.
    static const Session s{0, QStringLiteral("管理员"), QStringLiteral("00"), QString(), true};
    return s;
}

}  // namespace hl::test
