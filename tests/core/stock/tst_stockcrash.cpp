// Other processes of this executable approve and cancel documents: one
// killed in the middle of approvals leaves no partly approved document, and
// four at once over shared items leave no duplicate, no forbidden negative
// stock, and every invariant holding.
#include "data/error.h"
#include "db/dblink.h"
#include "stock/documents.h"
#include "stock/invariants.h"
#include "testdb.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace hl;

namespace {

const Session kAdmin{1, QStringLiteral("管理员"), QStringLiteral("001"), QString(), true};

// What a child may be refused: stock ran out, or another process got to the
// document first.
bool expectedRefusal(const QString& e)
{
    return e.endsWith(QStringLiteral("为负库存")) || e == QStringLiteral("此单据已经审核，不能再次进行")
           || e == QStringLiteral("已经取消单据，不能再次审核了");
}

// The child: approves and cancels documents 1..n of the database named in
// its environment, forever, printing a dot after each posting. Any other
// error ends it with exit code 3 and the text on its error output.
int crashChild(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ConnectionSettings s;
    s.engine = qEnvironmentVariable("HL_CRASH_ENGINE") == QLatin1String("postgresql") ? Engine::PostgreSQL : Engine::SQLite;
    s.sqlitePath = qEnvironmentVariable("HL_CRASH_PATH");
    s.host = qEnvironmentVariable("HL_CRASH_HOST");
    s.port = qEnvironmentVariableIntValue("HL_CRASH_PORT");
    s.database = qEnvironmentVariable("HL_CRASH_DB");
    s.user = qEnvironmentVariable("HL_CRASH_USER");
    Database db(s);
    if (!db.open())
        return 2;
    const QStringList ids = qEnvironmentVariable("HL_CRASH_IDS").split(QLatin1Char(','));
    // Without a step count it runs until it is killed.
    const int steps = qEnvironmentVariableIntValue("HL_CRASH_STEPS");
    QList<QString> order = ids;
    std::mt19937 rng(quint32(QCoreApplication::applicationPid()));
    for (int step = 0; steps == 0 || step < steps;) {
        std::shuffle(order.begin(), order.end(), rng);
        for (const QString& id : order) {
            if (steps > 0 && step++ >= steps)
                return 0;
            try {
                if (db.queryInt(QStringLiteral("SELECT sh FROM dbjl WHERE ID = ?"), {id.toLongLong()}) == 1)
                    CancelStockDocumentApproval(db, kAdmin, id.toLongLong());
                else
                    ApproveStockDocument(db, kAdmin, id.toLongLong());
                std::fputc('.', stdout);
                std::fflush(stdout);
            } catch (const Error& e) {
                if (!expectedRefusal(e.message())) {
                    std::fprintf(stderr, "%s\n", qPrintable(e.text()));
                    return 3;
                }
            }
        }
    }
    return 0;
}

}  // namespace

class TstStockCrash : public QObject {
    Q_OBJECT

    // A warehouse, five items with a little stock, and eight unapproved documents
    // (other receipts and other issues) of 40 lines over those items.
    static QStringList fixture(Database& db)
    {
        db.exec(QStringLiteral("UPDATE sys_xtcs SET value1 = 0 WHERE ID IN (5, 6)"));
        TRow wh(db, QStringLiteral("JC_CKINFO"));
        wh.setValue(QStringLiteral("CK_NO"), QStringLiteral("01"));
        wh.Save();
        QList<qint64> items;
        for (int i = 0; i < 5; ++i) {
            TRow it(db, QStringLiteral("JC_WPINFO"));
            it.setValue(QStringLiteral("WP_NO"), QStringLiteral("W%1").arg(i));
            it.setValue(QStringLiteral("WP_CCBM"), QStringLiteral("W%1").arg(i));
            it.setValue(QStringLiteral("WP_MC"), QStringLiteral("物品%1").arg(i));
            it.Save();
            items << it.idValue();
        }
        auto document = [&](int kind, double qty) {
            StockDocument d;
            d.kind = kind;
            d.date = QDate(2024, 3, 1);
            d.warehouse = wh.idValue();
            for (int l = 0; l < 40; ++l) {
                StockLine s;
                s.item = items[l % items.size()];
                s.quantity = qty;
                s.price = 2;
                s.amount = 2 * qty;
                d.lines << s;
            }
            return d;
        };
        // Little stock: the issues run short and are refused now and then.
        SaveAndApproveStockDocument(db, kAdmin, document(13, 3));
        QStringList ids;
        for (int i = 0; i < 8; ++i)
            ids << QString::number(SaveStockDocument(db, kAdmin, document(i % 2 ? 23 : 62, 1 + i % 3)));
        return ids;
    }
    static QProcessEnvironment childEnvironment(const Database& db, const QStringList& ids, int steps)
    {
        const ConnectionSettings s = db.settings();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HL_CRASH_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("HL_CRASH_ENGINE"), s.engine == Engine::PostgreSQL ? QStringLiteral("postgresql") : QStringLiteral("sqlite"));
        env.insert(QStringLiteral("HL_CRASH_PATH"), s.sqlitePath);
        env.insert(QStringLiteral("HL_CRASH_HOST"), s.host);
        env.insert(QStringLiteral("HL_CRASH_PORT"), QString::number(s.port));
        env.insert(QStringLiteral("HL_CRASH_DB"), s.database);
        env.insert(QStringLiteral("HL_CRASH_USER"), s.user);
        env.insert(QStringLiteral("HL_CRASH_IDS"), ids.join(QLatin1Char(',')));
        env.insert(QStringLiteral("HL_CRASH_STEPS"), QString::number(steps));
        return env;
    }
    static void invariantsHold(const Database& db)
    {
        auto after = test::connectAgain(db);
        QCOMPARE(after->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjl WHERE EXISTS "
                                                "(SELECT 1 FROM dbjlsub WHERE sub_id = dbjl.ID AND sub_sh <> dbjl.sh)")),
                 0);
        const auto breaches = CheckStockInvariants(*after);
        QVERIFY2(breaches.isEmpty(), breaches.isEmpty() ? "" : qPrintable(breaches.first().detail));
        QCOMPARE(after->queryInt(QStringLiteral("SELECT COUNT(*) FROM hl_stock_balance WHERE quantity < -0.000001")), 0);
    }

private slots:
    void killedInTheMiddleOfApprovals()
    {
        auto db = test::fresh();
        const QStringList ids = fixture(*db);
        for (int round = 0; round < 3; ++round) {
            QProcess child;
            child.setProcessEnvironment(childEnvironment(*db, ids, 0));
            child.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(child.waitForStarted());
            // Let it post a few documents, then kill it at a random moment.
            QByteArray out;
            for (int wait = 0; wait < 200 && out.size() < 3 + round; ++wait) {
                child.waitForReadyRead(50);
                out += child.readAllStandardOutput();
            }
            QVERIFY2(out.size() >= 3 + round, "the child posted nothing");
            QThread::msleep(QRandomGenerator::global()->bounded(40));
            child.kill();
            QVERIFY(child.waitForFinished());
            QThread::msleep(100);  // the server notices the lost connection

            invariantsHold(*db);
        }
    }

    void fourProcessesShareItems()
    {
        auto db = test::fresh();
        const QStringList ids = fixture(*db);
        std::vector<std::unique_ptr<QProcess>> children;
        for (int w = 0; w < 4; ++w) {
            children.push_back(std::make_unique<QProcess>());
            children.back()->setProcessEnvironment(childEnvironment(*db, ids, 12));
            children.back()->start(QCoreApplication::applicationFilePath(), {});
        }
        int posted = 0;
        for (auto& child : children) {
            QVERIFY(child->waitForFinished(120000));
            QVERIFY2(child->exitCode() == 0, child->readAllStandardError().constData());
            posted += int(child->readAllStandardOutput().size());
        }
        QVERIFY(posted > 0);
        invariantsHold(*db);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM (SELECT djbh FROM dbjl GROUP BY djbh HAVING COUNT(*) > 1) d")), 0);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM (SELECT sub_blxh FROM dbjlsub GROUP BY sub_blxh HAVING COUNT(*) > 1) d")), 0);
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("HL_CRASH_CHILD"))
        return crashChild(argc, argv);
    return hl::test::runTests<QCoreApplication, TstStockCrash>(argc, argv);
}

#include "tst_stockcrash.moc"
