// Backup and restore on the engine under test: a round trip brings every
// table back exactly; refusals and cancels change nothing.
#include "db/schema.h"
#include "maintenance/backup.h"
#include "maintenance/demodata.h"
#include "testdb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace hl;

namespace {

// Per table: row count and a hash of its rows (serialised, sorted).
using Snapshot = QMap<QString, QPair<qint64, QByteArray>>;

// Each value becomes text or a <null> marker, fields joined with 0x1f and rows with 0x1e, then
// sorted so the engine's row order does not matter; table names are lower-cased so name case does
// not either.
Snapshot snapshot(Database& db)
{
    Snapshot out;
    for (const QString& table : db.tableNames()) {
        QStringList rows;
        Rows r = db.exec(QStringLiteral("SELECT * FROM ") + table);
        while (r.next()) {
            QStringList fields;
            for (int i = 0; i < r.columnCount(); ++i)
                fields << (r.value(i).isNull() ? QStringLiteral("<null>") : r.value(i).toString());
            rows << fields.join(QChar(0x1f));
        }
        rows.sort();
        out[table.toLower()] = {rows.size(), QCryptographicHash::hash(rows.join(QChar(0x1e)).toUtf8(), QCryptographicHash::Sha1)};
    }
    return out;
}

// A change in several tables: an insert, updates and a delete.
void changeData(Database& db)
{
    // Touches several tables with an insert, two updates and a delete, so a restore that brought
    // back only part of the data would show in the snapshot.
    test::insertRow(db, QStringLiteral("JC_WPINFO"), {{"WP_NO", QStringLiteral("X999")}, {"WP_MC", QStringLiteral("后加的物品")}});
    db.exec(QStringLiteral("UPDATE JC_WPINFO SET WP_MC = ? WHERE WP_NO = 'M001'"), {QStringLiteral("改过的名称")});
    db.exec(QStringLiteral("UPDATE hl_stock_balance SET quantity = quantity + 5"));
    db.exec(QStringLiteral("DELETE FROM sfd WHERE SH = 0"));
}

// The connection is closed while the restore runs; on failure it is reopened before rethrowing, so
// the test can still snapshot the data and read the error.
void restoreClosed(Database& db, const QString& file, const BackupProgress& progress = {})
{
    db.close();
    try {
        RestoreDatabase(db.settings(), file, progress);
    } catch (...) {
        QVERIFY(db.open());
        throw;
    }
    QVERIFY(db.open());
}

// Truncates any existing file so the bytes written are all the file holds.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

}  // namespace

class TstBackup : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Files live in the temporary directory that goes away with the test object.
    QString path(const QString& name) const { return dir_.filePath(name); }

private slots:
    void roundTrip()
    {
        auto db = test::fresh();
        LoadDemoCompany(*db);
        const Snapshot before = snapshot(*db);
        const QString file = path(QStringLiteral("round.bak"));
        // A file already holds the target name; the backup must replace it.
        writeFile(file, "an older file of that name");
        BackupDatabase(db->settings(), file);
        // No leftover .part file once the backup has finished.
        QVERIFY(!QFileInfo::exists(file + QStringLiteral(".part")));
        // CheckBackupFile returns the schema version found in the backup, which must equal the
        // current one.
        QCOMPARE(CheckBackupFile(db->settings(), file), db::kSchemaVersion);

        changeData(*db);
        const Snapshot changed = snapshot(*db);
        QVERIFY(changed != before);
        qint64 calls = 0;
        // The progress callback counts its calls and returns true to let the restore go on.
        restoreClosed(*db, file, [&](qint64, qint64) { return ++calls > 0; });
        const Snapshot after = snapshot(*db);
        // Same table set, and for every table the same row count and hash as before the change.
        QCOMPARE(after.keys(), before.keys());
        for (auto it = before.begin(); it != before.end(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
        QVERIFY(calls > 0);

        // The live file is never the target of its own backup.
        if (test::currentEngine() == Engine::SQLite) {
            const QString live = db->settings().sqlitePath;
            QVERIFY(test::failure([&] { BackupDatabase(db->settings(), live); }).contains(QStringLiteral("数据库文件本身")));
            QVERIFY(test::failure([&] { restoreClosed(*db, live); }).contains(QStringLiteral("数据库文件本身")));
            QVERIFY(snapshot(*db) == before);
        }
    }

    // Each case names how the file is made and a substring the restore error must contain.
    void refused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("random bytes") << "random" << "不是本程序的备份文件";
        QTest::newRow("text file") << "text" << "不是本程序的备份文件";
        QTest::newRow("another program's database") << "foreign" << "不是本程序的备份文件";
        QTest::newRow("truncated backup") << "truncated" << "不完整";
        QTest::newRow("newer schema") << "newer" << "比程序";
        QTest::newRow("missing file") << "missing" << "文件不存在";
    }

    void refused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        auto db = test::fresh();
        LoadDemoCompany(*db);
        const QString file = path(QStringLiteral("refused-") + kind);
        if (kind == QLatin1String("random")) {
            QByteArray bytes;
            // Deterministic arithmetic bytes, so every run refuses the same file.
            for (int i = 0; i < 100000; ++i)
                bytes += char((i * 7919 + 13) % 251);
            writeFile(file, bytes);
        } else if (kind == QLatin1String("text")) {
            // Starts with the words of the SQLite file header but is plain text.
            writeFile(file, "SQLite format 3 is not what this says.\nJust some text.\n");
        } else if (kind == QLatin1String("foreign")) {
            // A well-formed backup made by BackupDatabase itself, but of a database without this
            // program's schema.
            auto other = test::empty();
            other->execRaw(QStringLiteral("CREATE TABLE invoices (id INTEGER PRIMARY KEY, amount NUMERIC(12,2))"));
            other->exec(QStringLiteral("INSERT INTO invoices (id, amount) VALUES (1, 10.5)"));
            const ConnectionSettings s = other->settings();
            other.reset();
            BackupDatabase(s, file);
        } else if (kind == QLatin1String("truncated")) {
            BackupDatabase(db->settings(), file);
            QFile f(file);
            // Cutting the backup in half leaves a file that starts correctly but ends early.
            QVERIFY(f.resize(f.size() / 2));
        } else if (kind == QLatin1String("newer")) {
            auto other = test::fresh();
            // A fresh schema with one version above kSchemaVersion recorded in hl_schema.
            other->exec(QStringLiteral("INSERT INTO hl_schema (version) VALUES (?)"), {db::kSchemaVersion + 1});
            const ConnectionSettings s = other->settings();
            other.reset();
            BackupDatabase(s, file);
        }
        // Changed after the backup so any restore that did write anything would show in the
        // snapshot.
        changeData(*db);
        const Snapshot before = snapshot(*db);
        const QString why = test::failure([&] { restoreClosed(*db, file); });
        QVERIFY2(why.contains(reason), qPrintable(why));
        QVERIFY(snapshot(*db) == before);
    }

    void cancelled()
    {
        auto db = test::fresh();
        LoadDemoCompany(*db);
        // A cancelled backup leaves no file, not even a partial one.
        const QString cancelledFile = path(QStringLiteral("cancelled.bak"));
        // Returning false at the first progress report cancels the backup.
        QCOMPARE(test::failure([&] { BackupDatabase(db->settings(), cancelledFile, [](qint64, qint64) { return false; }); }),
                 BackupCancelledText());
        QVERIFY(!QFileInfo::exists(cancelledFile));
        QVERIFY(!QFileInfo::exists(cancelledFile + QStringLiteral(".part")));

        // A restore cancelled on its way leaves the data it found.
        const QString file = path(QStringLiteral("cancel-restore.bak"));
        BackupDatabase(db->settings(), file);
        changeData(*db);
        const Snapshot before = snapshot(*db);
        // Cancelled once pages or statements are on their way into the database.
        bool cancelledWhileWriting = false;
        QCOMPARE(test::failure([&] {
                     // The callback lets the restore go on while done is 0 and cancels at the
                     // first report with done > 0; the flag proves the cancel came after writing
                     // had started.
                     restoreClosed(*db, file, [&](qint64 done, qint64) {
                         cancelledWhileWriting = done > 0;
                         return done == 0;
                     });
                 }),
                 BackupCancelledText());
        QVERIFY(cancelledWhileWriting);
        QVERIFY(snapshot(*db) == before);
    }

    // A finished backup that cannot take its name is kept under its own and named.
    void failedRenameKeepsTheBackup()
    {
        // The target name is taken by a non-empty directory, so the final rename cannot succeed.
        auto db = test::fresh();
        const QString target = path(QStringLiteral("occupied"));
        QVERIFY(QDir().mkpath(target + QStringLiteral("/inside")));
        const QString why = test::failure([&] { BackupDatabase(db->settings(), target); });
        const auto kept = QRegularExpression(QStringLiteral("已写好的文件保留为 (.+)$")).match(why);
        QVERIFY2(kept.hasMatch() && why.startsWith(QStringLiteral("无法写入文件 ") + target), qPrintable(why));
        // The kept file is named after the target plus a dot suffix, is a valid backup, and the
        // directory is left as it was.
        QVERIFY(kept.captured(1).startsWith(target + QLatin1Char('.')));
        QCOMPARE(CheckBackupFile(db->settings(), kept.captured(1)), db::kSchemaVersion);
        QVERIFY(QFileInfo(target + QStringLiteral("/inside")).isDir());
    }

    void otherSessionsBlockRestore()
    {
        if (test::currentEngine() != Engine::PostgreSQL)
            QSKIP("only a server has other sessions");
        auto db = test::fresh();
        const QString file = path(QStringLiteral("busy.bak"));
        BackupDatabase(db->settings(), file);
        changeData(*db);
        const Snapshot before = snapshot(*db);
        // A second connection to the same database, which the error must name as hanlin@ and this
        // host.
        auto other = test::connectAgain(*db);
        const QString why = test::failure([&] { restoreClosed(*db, file); });
        QVERIFY2(why.contains(QStringLiteral("hanlin@") + QSysInfo::machineHostName()), qPrintable(why));
        QVERIFY(snapshot(*db) == before);
        // Once the other session is gone the same restore succeeds and the changed data is
        // replaced.
        other.reset();
        restoreClosed(*db, file);
        QVERIFY(snapshot(*db) != before);
    }

    // psql's own commands never pass outside the rows of a COPY, whatever
    // the chunks the script arrives in.
    void scriptFilter_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QByteArray>("passed");  // "refused" when refused
        // Inside a COPY, lines starting with a backslash are row data, and only \. ends the block.
        const QByteArray copy = "COPY public.t (a, b) FROM stdin;\n\\N\t\\\\! not a command\n\\! data too\n\\.\n";
        QTest::newRow("plain statements") << QByteArray("CREATE TABLE t (a text);\nSELECT 1;\n") << QByteArray("CREATE TABLE t (a text);\nSELECT 1;\n");
        QTest::newRow("rows of a COPY") << copy << copy;
        QTest::newRow("tool's restrict lines dropped")
            << QByteArray("\\restrict abc\nSELECT 1;\n\\unrestrict abc\n") << QByteArray("SELECT 1;\n");
        QTest::newRow("shell command") << QByteArray("SELECT 1;\n\\! touch x\n") << QByteArray("refused");
        QTest::newRow("indented command") << QByteArray("SELECT 1;\n  \\set x 1\n") << QByteArray("refused");
        QTest::newRow("command after a COPY ended") << copy + "\\! touch x\n" << QByteArray("refused");
        QTest::newRow("command on the last line") << QByteArray("SELECT 1;\n\\! touch x") << QByteArray("refused");
        QTest::newRow("COPY without its end") << QByteArray("COPY public.t (a) FROM stdin;\n1\n") << QByteArray("refused");
    }

    void scriptFilter()
    {
        QFETCH(QByteArray, script);
        QFETCH(QByteArray, passed);
        // Chunks of 1, 7 and 4096 bytes split lines and the COPY end across feed calls; finish
        // flushes whatever is held back, and a refusal may come from either call.
        for (const int chunk : {1, 7, 4096}) {
            RestoreScriptFilter filter;
            QByteArray out;
            const QString why = test::failure([&] {
                for (qsizetype at = 0; at < script.size(); at += chunk)
                    out += filter.feed(script.mid(at, chunk));
                out += filter.finish();
            });
            if (passed == "refused")
                QVERIFY2(!why.isEmpty(), qPrintable(QString::number(chunk)));
            else
                QCOMPARE(out, passed);
        }
    }

    // A file whose script would run a shell command is refused and changes nothing.
    void craftedArchiveRefused()
    {
        if (test::currentEngine() != Engine::PostgreSQL)
            QSKIP("only the server's script goes through psql");
        auto db = test::fresh();
        const QString marker = path(QStringLiteral("ran"));
        // A table comment holding a newline followed by \! touch, which the dumped script carries
        // into its text.
        db->execRaw(QStringLiteral("COMMENT ON TABLE JC_WPINFO IS E'x\\n\\\\! touch %1\\n'").arg(marker));
        const QString file = path(QStringLiteral("crafted.bak"));
        BackupDatabase(db->settings(), file);
        changeData(*db);
        const Snapshot before = snapshot(*db);
        const QString why = test::failure([&] { restoreClosed(*db, file); });
        QVERIFY2(why.contains(QStringLiteral("不允许的命令")), qPrintable(why));
        // No marker file means the shell command never ran.
        QVERIFY(!QFileInfo::exists(marker));
        QVERIFY(snapshot(*db) == before);
    }

    void safetyBackup()
    {
        auto db = test::fresh();
        const QDateTime moment(QDate(2024, 1, 2), QTime(3, 4, 5, 6));
        // The name is the SQLite file's base name or the server database name, followed by the
        // moment as date, time and milliseconds.
        QCOMPARE(QFileInfo(SafetyBackupPath(db->settings(), path(QStringLiteral("x")), moment)).fileName(),
                 QStringLiteral("%1-20240102-030405-006").arg(test::currentEngine() == Engine::SQLite
                                                                  ? QFileInfo(db->settings().sqlitePath).completeBaseName()
                                                                  : db->settings().database));
        // The folder is made when missing.
        const QString folder = path(QStringLiteral("data/backup"));
        // The nested folder does not exist yet; MakeSafetyBackup creates it and writes the file
        // there.
        const QString file = MakeSafetyBackup(db->settings(), folder);
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(folder).absoluteFilePath());
        QVERIFY(QFileInfo(file).fileName().contains(QRegularExpression(QStringLiteral("-\\d{8}-\\d{6}-\\d{3}$"))));
        QCOMPARE(CheckBackupFile(db->settings(), file), db::kSchemaVersion);
    }
};

HANLIN_TEST_MAIN(TstBackup)
#include "tst_backup.moc"
