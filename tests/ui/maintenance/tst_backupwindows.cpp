// The backup and restore commands as the operator meets them: the questions,
// the messages, and the session going on or ending.
#include "app/mainwindow.h"
#include "app/session.h"
#include "common/appcontext.h"
#include "common/messages.h"
#include "maintenance/backupwindows.h"
#include "maintenance/demodata.h"
#include "security/password.h"
#include "security/users.h"
#include "testdb.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace hl;

class TstBackupWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    MainWindow* main = nullptr;
    QTemporaryDir dir;

    qint64 items() { return db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO")); }

private slots:
    void initTestCase()
    {
        db = test::fresh();
        LoadDemoCompany(*db);
        MessageLog::setAutoAnswer(true);
        main = StartSession(*db, LoadSession(*db, SetFirstAdministrator(*db, QStringLiteral("pw"))));
    }
    void cleanupTestCase()
    {
        EndSession();
        db.reset();
    }

    // An existing file is overwritten only after a yes.
    void backupAsksBeforeOverwriting()
    {
        const QString file = dir.filePath(QStringLiteral("existing"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
        f.close();
        MessageLog::setAutoAnswer(true, false);
        RunBackup(main, file);
        QCOMPARE(MessageLog::last(), QStringLiteral("文件已经存在，是否覆盖？"));
        QCOMPARE(QFileInfo(file).size(), qint64(7));

        MessageLog::setAutoAnswer(true, true);
        RunBackup(main, file);
        QCOMPARE(MessageLog::last(), QStringLiteral("备份完成！"));
        QVERIFY(QFileInfo(file).size() > 7);
    }

    // Refusals end the command with the data and the session as they were.
    void restoreRefusals()
    {
        const QString folder = dir.filePath(QStringLiteral("safety-refused"));
        MessageLog::setAutoAnswer(true, true);
        QVERIFY(!RunRestore(main, dir.filePath(QStringLiteral("nowhere")), folder));
        QCOMPARE(MessageLog::last(), QStringLiteral("文件不存在！"));

        const QString junk = dir.filePath(QStringLiteral("junk"));
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no backup at all");
        f.close();
        QVERIFY(!RunRestore(main, junk, folder));
        QVERIFY(MessageLog::last().contains(QStringLiteral("系统异常错误，请联系系统管理员！\n不是本程序的备份文件")));

        // No at the confirmation: no safety backup, nothing replaced.
        const QString file = dir.filePath(QStringLiteral("good"));
        RunBackup(main, file);
        db->exec(QStringLiteral("DELETE FROM JC_WPINFO WHERE WP_NO = 'M001'"));
        const qint64 before = items();
        MessageLog::setAutoAnswer(true, false);
        QVERIFY(!RunRestore(main, file, folder));
        QCOMPARE(MessageLog::last(), QStringLiteral("恢复将覆盖当前全部数据，确定吗？"));
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(items(), before);
    }

    // The safety backup cannot be made (a plain file where its folder would
    // be): the second question names the reason, and a No replaces nothing.
    void safetyBackupFails()
    {
        const QString blocked = dir.filePath(QStringLiteral("blocked"));
        QFile f(blocked);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        main->show();
        const qint64 before = items();
        MessageLog::setAutoAnswer(true, true);
        MessageLog::queueAnswers({true, false});
        QVERIFY(!RunRestore(main, dir.filePath(QStringLiteral("good")), blocked + QStringLiteral("/backup")));
        QVERIFY2(MessageLog::last().startsWith(QStringLiteral("恢复前的备份没有成功:\n无法建立文件夹")), qPrintable(MessageLog::last()));
        QCOMPARE(items(), before);
        QVERIFY(db->isOpen());
        QVERIFY(!main->isHidden());
    }

    // A restore that fails on its way opens the connection again and the session goes on.
    void failedRestoreGoesOn()
    {
        QString file = dir.filePath(QStringLiteral("good"));
        std::unique_ptr<Database> other;
        if (test::currentEngine() == Engine::PostgreSQL) {
            other = test::connectAgain(*db);  // a second session refuses the restore
        } else {
            // A page size the live database cannot take.
            const QString copy = dir.filePath(QStringLiteral("other-page-size"));
            QVERIFY(QFile::copy(file, copy));
            {
                QSqlDatabase lite = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("page-size"));
                lite.setDatabaseName(copy);
                QVERIFY(lite.open());
                QSqlQuery q(lite);
                QVERIFY(q.exec(QStringLiteral("PRAGMA page_size=16384")));
                QVERIFY(q.exec(QStringLiteral("VACUUM")));
                lite.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("page-size"));
            file = copy;
        }
        main->show();
        const qint64 before = items();
        MessageLog::setAutoAnswer(true, true);
        MessageLog::takeErrors();
        QVERIFY(!RunRestore(main, file, dir.filePath(QStringLiteral("safety-failed"))));
        const QStringList errors = MessageLog::takeErrors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(QStringLiteral("系统异常错误，请联系系统管理员！\n")), qPrintable(errors.first()));
        QVERIFY(db->isOpen());
        QCOMPARE(items(), before);
        QVERIFY(!main->isHidden());
    }

    // A yes: a safety backup in a folder made for it, the data replaced, the
    // connection open again and the program told to end.
    void restoreReplacesAndEnds()
    {
        const QString file = dir.filePath(QStringLiteral("good"));
        const QString folder = dir.filePath(QStringLiteral("data/backup"));
        const qint64 changed = items();
        MessageLog::setAutoAnswer(true, true);
        MessageLog::takeErrors();
        QVERIFY(RunRestore(main, file, folder));
        QCOMPARE(MessageLog::last(), QStringLiteral("请关闭程序重新启动!!!"));
        QVERIFY(MessageLog::takeErrors().isEmpty());
        QVERIFY(db->isOpen());
        QCOMPARE(items(), changed + 1);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
        QVERIFY(main->isHidden());
    }
};

HANLIN_GUI_TEST_MAIN(TstBackupWindows)
#include "tst_backupwindows.moc"
