// Command-line administration: create or upgrade a database, set the first
// administrator's password, load the demo company, generate benchmark data,
// back the database up and restore it, check the data's health for
// monitoring.
#include "app/startup.h"
#include "data/database.h"
#include "db/schema.h"
#include "maintenance/backup.h"
#include "maintenance/demodata.h"
#include "maintenance/health.h"
#include "security/password.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

using namespace hl;

// Returns the first line of the named file, or of standard input for "-", trimmed of surrounding
// whitespace. A file that cannot be opened gives an empty string.
static QString readPassword(const QString& source)
{
    QFile f;
    if (source == QLatin1String("-")) {
        // QFile opened on the stdin FILE* reads the process's standard input; by default QFile
        // does not close a handle it did not open.
        if (!f.open(stdin, QIODevice::ReadOnly))
            return {};
    } else {
        f.setFileName(source);
        if (!f.open(QIODevice::ReadOnly))
            return {};
    }
    return QString::fromUtf8(f.readLine()).trimmed();
}

// Progress on stderr, at most one line per tenth of the work.
static BackupProgress printProgress(QTextStream& err, const char* what)
{
    // last starts at -1, so the first call with total > 0 always prints. done*10/total then
    // changes in steps of one: done 37 of total 100 gives 3, printed as 30%. err is captured by
    // reference, so the stream must outlive the returned callback. The callback always returns
    // true.
    return [&err, what, last = qint64(-1)](qint64 done, qint64 total) mutable {
        if (total > 0 && done * 10 / total != last) {
            last = done * 10 / total;
            err << what << ' ' << last * 10 << "%\n";
            err.flush();
        }
        return true;
    };
}

// --backup FILE and --restore FILE; the exit code.
static int backupOrRestore(const ConnectionSettings& s, const QString& backupFile, const QString& restoreFile, bool yes,
                           bool withoutSafetyBackup, QTextStream& err)
{
    // When both options are given the backup runs first, so --backup F --restore G writes the
    // current data to F before G replaces it.
    try {
        if (!backupFile.isEmpty()) {
            BackupDatabase(s, backupFile, printProgress(err, "backup"));
            err << "backup written to " << backupFile << '\n';
        }
        if (restoreFile.isEmpty())
            return 0;
        // Nobody to ask: refused before any work.
        if (!yes && !isatty(STDIN_FILENO)) {
            // Exit code 2, the same as main's usage errors.
            err << "hanlin-admin: --restore replaces all data of " << s.describe() << "; add --yes to run it unattended\n";
            return 2;
        }
        // The backup file is checked before any question is asked. An Error thrown here reaches
        // the outer catch and gives exit code 1.
        CheckBackupFile(s, restoreFile, printProgress(err, "check"));
        if (!yes) {
            err << QStringLiteral("恢复将覆盖当前全部数据，确定吗？") << " (" << s.describe() << ") [y/N] ";
            err.flush();
            // Only y or yes, in any letter case, confirms. An empty answer or end of input refuses
            // with exit code 1.
            const QString answer = QTextStream(stdin).readLine().trimmed().toLower();
            if (answer != QLatin1String("y") && answer != QLatin1String("yes")) {
                err << "not restored\n";
                return 1;
            }
        }
        if (withoutSafetyBackup) {
            err << "no safety backup (--without-safety-backup)\n";
        } else {
            // A failing safety backup is caught here so the message can say how to go on. Any
            // later Error goes to the outer catch.
            try {
                const QString safety = MakeSafetyBackup(s, DefaultSafetyBackupFolder(), printProgress(err, "safety backup"));
                err << "safety backup written to " << safety << '\n';
            } catch (const Error& e) {
                err << "safety backup failed: " << e.message() << '\n';
                err << "not restored (add --without-safety-backup to restore without one)\n";
                return 1;
            }
        }
        RestoreDatabase(s, restoreFile, printProgress(err, "restore"), true);
        err << "restored from " << restoreFile << '\n';
    } catch (const Error& e) {
        // Any Error from the backup, the check or the restore is written to stderr as its text and
        // gives exit code 1.
        err << e.text() << '\n';
        return 1;
    }
    return 0;
}

// Exit codes: 2 when no database is named or an unattended restore lacks --yes; 1 for a failed
// connection, a refused restore, a health breach or any Error; 0 otherwise.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hanlin"));
    QCoreApplication::setOrganizationName(QStringLiteral("hanlin"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral(
        "Creates or upgrades a Hanlin database. The PostgreSQL password comes from ~/.pgpass or a libpq service."));
    cli.addHelpOption();
    const QCommandLineOption sqlite(QStringLiteral("sqlite"), QStringLiteral("SQLite database file."), QStringLiteral("file"));
    const QCommandLineOption host(QStringLiteral("pg-host"), QStringLiteral("PostgreSQL host or socket directory."), QStringLiteral("host"));
    const QCommandLineOption port(QStringLiteral("pg-port"), QStringLiteral("PostgreSQL port."), QStringLiteral("port"));
    const QCommandLineOption dbname(QStringLiteral("pg-db"), QStringLiteral("PostgreSQL database."), QStringLiteral("name"));
    const QCommandLineOption user(QStringLiteral("pg-user"), QStringLiteral("PostgreSQL user."), QStringLiteral("user"));
    const QCommandLineOption service(QStringLiteral("pg-service"), QStringLiteral("libpq service name."), QStringLiteral("name"));
    const QCommandLineOption password(QStringLiteral("admin-password-file"),
                                      QStringLiteral("Set the first administrator's password, read from the first line of "
                                                     "this file (- for standard input). HANLIN_ADMIN_PASSWORD works too."),
                                      QStringLiteral("file"));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Load the demo company (new database only)."));
    const QCommandLineOption generate(QStringLiteral("generate"), QStringLiteral("Add synthetic benchmark data at this scale factor."),
                                      QStringLiteral("factor"));
    const QCommandLineOption health(QStringLiteral("health"),
                                    QStringLiteral("Check the data's health: print each breach, exit 1 when there is any."));
    const QCommandLineOption backup(QStringLiteral("backup"), QStringLiteral("Write a backup of the database to this file."),
                                    QStringLiteral("file"));
    const QCommandLineOption restore(QStringLiteral("restore"),
                                     QStringLiteral("Replace all data by the backup in this file (after a safety backup)."),
                                     QStringLiteral("file"));
    const QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("Restore without asking."));
    const QCommandLineOption withoutSafety(QStringLiteral("without-safety-backup"),
                                           QStringLiteral("Restore without making a safety backup first."));
    cli.addOptions({sqlite, host, port, dbname, user, service, password, demo, generate, health, backup, restore, yes, withoutSafety});
    cli.process(app);

    ConnectionSettings s;
    // Either --pg-db or --pg-service selects PostgreSQL, even if --sqlite is also given. The other
    // --pg-* options are read even when unset, which gives empty strings and port 0.
    if (cli.isSet(dbname) || cli.isSet(service)) {
        s.engine = Engine::PostgreSQL;
        s.host = cli.value(host);
        s.port = cli.value(port).toInt();
        s.database = cli.value(dbname);
        s.user = cli.value(user);
        s.service = cli.value(service);
    } else if (cli.isSet(sqlite)) {
        s.sqlitePath = cli.value(sqlite);
    } else {
        // With no database named, the program exits with code 2 before anything is opened.
        err << "hanlin-admin: name a database with --sqlite FILE or --pg-db NAME (see --help)\n";
        return 2;
    }

    // Backup and restore work on the database as it is, on connections of their own.
    if (cli.isSet(backup) || cli.isSet(restore))
        return backupOrRestore(s, cli.value(backup), cli.value(restore), cli.isSet(yes), cli.isSet(withoutSafety), err);

    // start.schema reports whether the schema was created, upgraded or already current; the lines
    // below print which.
    StartupResult start = OpenCompanyDatabase(s, false);
    if (!start.db) {
        err << QStringLiteral("连接失败: ") << start.error << '\n';
        return 1;
    }
    Database& db = *start.db;
    try {
        if (start.schema.created)
            out << "created schema version " << start.schema.toVersion << " (" << db.tableNames().size() << " tables)\n";
        else if (start.schema.fromVersion != start.schema.toVersion)
            out << "upgraded schema " << start.schema.fromVersion << " -> " << start.schema.toVersion << '\n';
        else
            out << "schema version " << start.schema.toVersion << " is current\n";

        // A password file takes precedence over HANLIN_ADMIN_PASSWORD. The environment variable on
        // its own is used only when it is not empty, while a given file sets the password even
        // when its first line is empty.
        QString pw = qEnvironmentVariable("HANLIN_ADMIN_PASSWORD");
        if (cli.isSet(password))
            pw = readPassword(cli.value(password));
        if (cli.isSet(password) || !pw.isEmpty()) {
            SetFirstAdministrator(db, pw);
            out << "first administrator password set\n";
        }
        if (cli.isSet(demo)) {
            // Demo data is refused only for an existing database that already has rows in
            // JC_WPINFO; a new database, or one with no items, accepts it.
            if (!start.schema.created && db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO")) > 0) {
                err << "hanlin-admin: the database already holds items; demo data goes into a new database only\n";
                return 1;
            }
            LoadDemoCompany(db);
            out << "demo company loaded\n";
        }
        if (cli.isSet(generate)) {
            const SyntheticResult r = GenerateSyntheticData(db, SyntheticScale::byFactor(cli.value(generate).toDouble()));
            out << "generated " << r.items << " items, " << r.documents << " documents, " << r.lines << " lines\n";
        }
        if (cli.isSet(health)) {
            // Each breach goes to stdout, followed by the count. Any breach makes the exit code 1
            // so monitoring can test for it.
            const QList<HealthBreach> breaches = RunHealthCheck(db);
            for (const HealthBreach& b : breaches)
                out << b.check << ": " << b.detail << '\n';
            out << QStringLiteral("数据体检: %1 项问题").arg(breaches.size()) << '\n';
            if (!breaches.isEmpty())
                return 1;
        }
    } catch (const Error& e) {
        // An Error in any step ends the run there, and the steps after it are skipped.
        err << e.text() << '\n';
        return 1;
    }
    return 0;
}
