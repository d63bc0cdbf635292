// The connection: a read that fails part-way raises, and a transaction that
// did not commit is reported as a failure, never as a success.
#include "data/database.h"
#include "testdb.h"

#include <QSqlQuery>
#include <QTest>
#include <limits>

using namespace hl;
using hl::test::failure;

class TstDatabase : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;

    // Rows whose third fails on both engines: abs() of the smallest bigint overflows.
    static QString failingRead() { return QStringLiteral("SELECT k, abs(v) FROM hl_t_mid"); }
    void addFailingRows()
    {
        db->execRaw(QStringLiteral("CREATE TABLE hl_t_mid (k INTEGER, v BIGINT)"));
        for (qint64 k = 1; k <= 4; ++k)
            db->exec(QStringLiteral("INSERT INTO hl_t_mid (k, v) VALUES (?, ?)"),
                     {k, k == 3 ? std::numeric_limits<qint64>::min() : -k});
    }
    qint64 currencies() { return db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_BB")); }

private slots:
    void init() { db = test::fresh(); }
    void cleanup() { db.reset(); }

    void readFailingPartWayRaises()
    {
        addFailingRows();
        int read = 0;
        try {
            Rows r = db->exec(failingRead());
            while (r.next())
                ++read;
            QFAIL("a read that failed part-way ended as a shorter result");
        } catch (const DbError& e) {
            QVERIFY(e.text().startsWith(QStringLiteral("错误:")));
            QVERIFY(e.text().endsWith(QLatin1Char(' ') + failingRead()));
        }
        // SQLite hands out the rows before the failing one; PostgreSQL
        // computes a prepared statement's rows before it sends any.
        QCOMPARE(read, db->engine() == Engine::SQLite ? 2 : 0);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM hl_t_mid")), 4);
        if (db->engine() != Engine::PostgreSQL)
            return;

        // A result larger than the connection buffers, cut off while it is read.
        const qint64 pid = db->queryInt(QStringLiteral("SELECT pg_backend_pid()"));
        auto other = test::connectAgain(*db);
        const QString large = QStringLiteral("SELECT g, repeat('x', 100) FROM generate_series(1, 200000) g");
        read = 0;
        const QString why = failure([&] {
            Rows r = db->exec(large);
            while (r.next())
                if (++read == 1)
                    other->exec(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
        });
        QVERIFY2(why.endsWith(QLatin1Char(' ') + large), qPrintable(why));
        QVERIFY2(read >= 1 && read < 200000, qPrintable(QString::number(read)));
    }

    void actionWithAFailedReadDoesNotCommit()
    {
        addFailingRows();
        // Even when the action swallows the error, what it wrote is not kept.
        QVERIFY(!failure([&] {
                     db->runAction([&] {
                         db->exec(QStringLiteral("INSERT INTO JC_BB (ID, BBFH) VALUES (1, 'USD')"));
                         try {
                             Rows r = db->exec(failingRead());
                             while (r.next()) {
                             }
                         } catch (const Error&) {
                         }
                     });
                 }).isEmpty());
        QVERIFY(!db->inTransaction());
        QCOMPARE(currencies(), 0);
    }

    void failedCommitIsAFailure()
    {
        // A deferred key is checked at COMMIT only.
        if (db->engine() == Engine::SQLite)
            db->execRaw(QStringLiteral("PRAGMA foreign_keys = ON"));
        db->execRaw(QStringLiteral("CREATE TABLE hl_t_parent (id INTEGER PRIMARY KEY)"));
        db->execRaw(QStringLiteral("CREATE TABLE hl_t_child (id INTEGER, parent INTEGER REFERENCES hl_t_parent (id) "
                                   "DEFERRABLE INITIALLY DEFERRED)"));
        const QString refused = failure([&] {
            db->runAction([&] {
                db->exec(QStringLiteral("INSERT INTO JC_BB (ID, BBFH) VALUES (1, 'USD')"));
                db->exec(QStringLiteral("INSERT INTO hl_t_child (id, parent) VALUES (1, 99)"));
            });
        });
        QVERIFY2(refused.endsWith(QStringLiteral(" COMMIT")), qPrintable(refused));
        QVERIFY(!db->inTransaction());
        QCOMPARE(currencies(), 0);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM hl_t_child")), 0);
        // The next action commits as usual.
        db->runAction([&] { db->exec(QStringLiteral("INSERT INTO JC_BB (ID, BBFH) VALUES (2, 'EUR')")); });
        QCOMPARE(currencies(), 1);

        // A statement that failed past this layer leaves PostgreSQL's
        // transaction aborted: its COMMIT rolls back without an error of its
        // own, and that is a failure too (SQLite goes on after a failed statement).
        const QString rolledBack = failure([&] {
            db->runAction([&] {
                db->exec(QStringLiteral("INSERT INTO JC_BB (ID, BBFH) VALUES (3, 'JPY')"));
                QSqlQuery(db->handle()).exec(QStringLiteral("SELECT * FROM hl_no_such_table"));
            });
        });
        if (db->engine() == Engine::PostgreSQL) {
            QCOMPARE(rolledBack, QStringLiteral("事务已回滚 COMMIT"));
            QCOMPARE(currencies(), 1);
        } else {
            QCOMPARE(rolledBack, QString());
            QCOMPARE(currencies(), 2);
        }
        QVERIFY(!db->inTransaction());
    }
};

HANLIN_TEST_MAIN(TstDatabase)
#include "tst_database.moc"
