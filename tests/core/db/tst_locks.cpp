// Two workstations at once on one item and one customer: every action takes
// its locks in the one order (db/locks.h), so none waits for the other in a
// circle. No deadlock is reported, no lock is taken against the order, and
// the stock and finance invariants hold. A retried action leaves no warning
// of a statement the failed transaction could not free.
#include "data/amounts.h"
#include "data/doctypes.h"
#include "db/locks.h"
#include "finance/invariants.h"
#include "finance/invoices.h"
#include "finance/receipts.h"
#include "stock/documents.h"
#include "stock/invariants.h"
#include "stock/orders.h"
#include "stock/stockquery.h"
#include "testdb.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QTest>
#include <QThread>
#include <atomic>
#include <functional>
#include <thread>

using namespace hl;

namespace {

const QDate kDay(2024, 3, 1);

// Warnings of the Qt drivers while a test runs.
QStringList caught;
QMutex caughtMutex;
QtMessageHandler previousHandler = nullptr;

void catchMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    {
        QMutexLocker lock(&caughtMutex);
        caught << text;
    }
    previousHandler(type, context, text);
}

}  // namespace

class TstLocks : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    Session admin{1, QStringLiteral("管理员"), QStringLiteral("001"), QString(), true};
    qint64 warehouse = 0, customer = 0, supplier = 0, item = 0, account = 0, order = 0, orderLine = 0;

    qint64 row(const QString& table, const QList<QPair<QString, QVariant>>& values) { return test::insertRow(*db, table, values); }

    static StockLine line(qint64 item, double quantity)
    {
        StockLine l;
        l.item = item;
        l.quantity = quantity;
        l.price = 5;
        l.amount = quantity * 5;
        return l;
    }
    StockDocument doc(int kind, double quantity) const
    {
        StockDocument d;
        d.kind = kind;
        d.date = kDay;
        d.warehouse = warehouse;
        d.unit = DocKinds::find(kind)->unit == UnitRole::Supplier ? supplier : customer;
        d.lines << line(item, quantity);
        return d;
    }
    // A delivery of one unit drawn from the sales order.
    StockDocument delivery() const
    {
        StockDocument d = doc(DocKinds::SalesDelivery, 1);
        d.lines[0].orderId = order;
        d.lines[0].orderLineId = orderLine;
        return d;
    }
    StockDocument returnOf(qint64 deliveryLine) const
    {
        StockDocument d = doc(DocKinds::SalesReturn, 1);
        d.lines[0].orderId = db->queryInt(QStringLiteral("SELECT sub_id FROM dbjlsub WHERE autoid = ?"), {deliveryLine});
        d.lines[0].linkedLineId = deliveryLine;
        return d;
    }
    qint64 firstLine(Database& on, qint64 document)
    {
        return on.queryInt(QStringLiteral("SELECT MIN(autoid) FROM dbjlsub WHERE sub_id = ?"), {document});
    }
    MoneyDocument payment(Database& on) const
    {
        MoneyDocument m = NewMoneyDocument(on, admin, MoneyKind::Receipt);
        m.unitId = customer;
        m.date = kDay;
        m.lines << MoneyLineForm{0, account, 3, QString()};
        return m;
    }
    InvoiceForm invoiceOf(Database& on, qint64 sourceLine) const
    {
        InvoiceForm f;
        f.kind = InvoiceKind::Sales;
        f.unit = customer;
        f.date = kDay;
        InvoiceLine l = InvoiceLineFromSource(on, sourceLine);
        l.quantity = 1;
        l.amount = l.price;
        f.lines << l;
        return f;
    }

    // Deadlocks the server counted in this database so far.
    qint64 serverDeadlocks()
    {
        if (db->engine() != Engine::PostgreSQL)
            return 0;
        // Statistics come from sessions that ended; wait until the others have.
        for (int i = 0; i < 200 && db->queryInt(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                                                "AND pid <> pg_backend_pid()")) > 0;
             ++i)
            QThread::msleep(10);
        db->exec(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
        return db->queryInt(QStringLiteral("SELECT deadlocks FROM pg_stat_database WHERE datname = current_database()"));
    }

    // Runs each station's step `steps` times, each on its own connection and
    // thread (or all on one connection, one after the other); the number of
    // actions run again after a transient failure, the failures and the time.
    struct Run {
        int retries = 0;
        QStringList failures;
        qint64 ms = 0;
    };
    using Step = std::function<void(Database&, int)>;
    Run stations(const QList<Step>& steps, int count, bool together)
    {
        Run run;
        QMutex mutex;
        auto work = [&](const QList<Step>& mine) {
            auto conn = test::connectAgain(*db);
            for (int i = 0; i < count; ++i)
                for (const Step& s : mine) {
                    const QString e = test::failure([&] { s(*conn, i); });
                    if (!e.isEmpty()) {
                        QMutexLocker lock(&mutex);
                        run.failures << e;
                    }
                }
            QMutexLocker lock(&mutex);
            run.retries += conn->retries();
        };
        QElapsedTimer timer;
        timer.start();
        if (together) {
            std::vector<std::thread> threads;
            for (const Step& s : steps)
                threads.emplace_back(work, QList<Step>{s});
            for (auto& t : threads)
                t.join();
        } else {
            work(steps);
        }
        run.ms = timer.elapsed();
        return run;
    }

    void noBreaches()
    {
        const auto breaches = CheckStockInvariants(*db) + CheckFinanceInvariants(*db);
        if (!breaches.isEmpty())
            QFAIL(qPrintable(breaches.first().detail));
        for (const StockBalance& b : StockByWarehouseAndItem(*db))
            QVERIFY(!Less(b.quantity, 0, kQuantityScale));
    }

    void prepare()
    {
        db = test::fresh();
        warehouse = row(QStringLiteral("JC_CKINFO"), {{"CK_NO", "01"}, {"CK_MC", "主仓"}});
        customer = row(QStringLiteral("JC_DWINFO"), {{"dw_no", "K1"}, {"dw_mc", "客户"}, {"dw_lx", "K"}, {"dw_sfxj", ""}});
        supplier = row(QStringLiteral("JC_DWINFO"), {{"dw_no", "G1"}, {"dw_mc", "供应商"}, {"dw_lx", "G"}, {"dw_sfxj", ""}});
        item = row(QStringLiteral("JC_WPINFO"), {{"WP_NO", "A1"}, {"WP_MC", "螺丝"}, {"WP_CCBM", "A1"}, {"WP_SFXJ", ""}});
        account = row(QStringLiteral("JC_ZKINFO"), {{"zk_mc", "现金"}, {"zk_lx", "Y"}});
        SaveAndApproveStockDocument(*db, admin, doc(DocKinds::PurchaseReceipt, 1000));
        OrderForm o = NewOrderForm(*db, admin, OrderKind::Sales);
        o.unitId = customer;
        o.date = kDay;
        o.deliveryDate = kDay.addDays(30);
        o.customerOrderNo = QStringLiteral("PO-1");
        o.currency = QStringLiteral("RMB");
        o.warehouseId = warehouse;
        OrderLineForm l;
        l.itemId = item;
        l.quantity = 1000;
        l.price = 5;
        l.amount = 5000;
        o.lines << l;
        order = SaveOrder(*db, admin, o, true);
        orderLine = db->queryInt(QStringLiteral("SELECT AUTOID FROM XS_DDSUB WHERE SUB_FID = ?"), {order});
    }
private slots:
    void init()
    {
        const QString e = test::failure([&] { prepare(); });
        QVERIFY2(e.isEmpty(), qPrintable(e));
        previousHandler = qInstallMessageHandler(catchMessages);
        caught.clear();
    }
    void cleanup()
    {
        qInstallMessageHandler(previousHandler);
        db.reset();
    }

    // One workstation saves and approves, the other approves and cancels
    // drafts; then deliveries drawn from an order with their invoices
    // against returns of earlier deliveries and the customer's receipts.
    void twoWorkstations_data()
    {
        QTest::addColumn<QString>("work");
        QTest::newRow("stock documents") << QStringLiteral("stock");
        QTest::newRow("orders, returns, invoices, receipts") << QStringLiteral("trading");
    }
    void twoWorkstations()
    {
        QFETCH(QString, work);
        constexpr int kSteps = 40;
        QList<Step> steps;
        const QString e = test::failure([&] {
        if (work == QLatin1String("stock")) {
            QList<qint64> drafts;
            for (int i = 0; i < 2 * kSteps; ++i)
                drafts << SaveStockDocument(*db, admin, doc(i % 2 ? DocKinds::SalesDelivery : DocKinds::OtherReceipt, 1 + i % 3));
            steps << [&](Database& on, int i) {
                SaveAndApproveStockDocument(on, admin, doc(i % 2 ? DocKinds::OtherReceipt : DocKinds::SalesDelivery, 2));
            };
            steps << [drafts, this](Database& on, int i) {
                const qint64 id = drafts[i % drafts.size()];
                ApproveStockDocument(on, admin, id);
                CancelStockDocumentApproval(on, admin, id);
            };
        } else {
            QList<qint64> returns;
            for (int i = 0; i < kSteps; ++i)
                returns << SaveStockDocument(*db, admin, returnOf(firstLine(*db, SaveAndApproveStockDocument(*db, admin, delivery()))));
            steps << [&](Database& on, int) {
                const qint64 out = SaveAndApproveStockDocument(on, admin, delivery());
                SaveInvoice(on, admin, invoiceOf(on, firstLine(on, out)));
            };
            steps << [returns, this](Database& on, int i) {
                const qint64 id = returns[i % returns.size()];
                ApproveStockDocument(on, admin, id);
                MoneyDocument m = payment(on);
                SaveAndApproveMoneyDocument(on, admin, m);
                CancelStockDocumentApproval(on, admin, id);
                CancelMoneyDocumentApproval(on, admin, m.id);
            };
        }
        });
        QVERIFY2(e.isEmpty(), qPrintable(e));

        const int breachesBefore = LockOrderBreaches();
        const qint64 deadlocksBefore = serverDeadlocks();
        const Run two = stations(steps, kSteps / 2, true);
        const int breaches = LockOrderBreaches() - breachesBefore;
        const qint64 deadlocks = serverDeadlocks() - deadlocksBefore;
        const Run one = stations(steps, kSteps / 2, false);
        qInfo("%s on %s: %d steps of each workstation, one after the other in %lld ms, at once in %lld ms "
              "(%d run again, %lld deadlocks, %d locks out of order)",
              qPrintable(work), qPrintable(test::engineName()), kSteps / 2, one.ms, two.ms, two.retries, deadlocks, breaches);
        QVERIFY2(two.failures.isEmpty(), qPrintable(two.failures.value(0)));
        QVERIFY2(one.failures.isEmpty(), qPrintable(one.failures.value(0)));
        QCOMPARE(breaches, 0);
        // On PostgreSQL only a deadlock runs an action again here; SQLite
        // lets one writer in at a time.
        QCOMPARE(two.retries, 0);
        QCOMPARE(deadlocks, 0);
        noBreaches();
    }

    // A deadlock (forced on PostgreSQL, a busy database on SQLite) runs the
    // action again; the statements it used, the failed one included, are
    // used again or freed without a warning, and the action's writes are
    // those of its second run only.
    void retryFreesStatements()
    {
        const bool pg = db->engine() == Engine::PostgreSQL;
        if (pg)
            db->execRaw(QStringLiteral("CREATE FUNCTION hl_fail_once(n integer) RETURNS integer LANGUAGE plpgsql AS $$ "
                                       "BEGIN IF n = 1 THEN RAISE EXCEPTION 'forced' USING ERRCODE = 'deadlock_detected'; END IF; "
                                       "RETURN n; END $$"));
        int attempt = 0;
        db->runAction([&] {
            ++attempt;
            db->exec(QStringLiteral("UPDATE JC_WPINFO SET WP_BZ = ? WHERE ID = ?"), {QString::number(attempt), item});
            Rows open = db->exec(QStringLiteral("SELECT ID FROM JC_WPINFO WHERE ID = ?"), {item});
            QVERIFY(open.next());
            if (attempt == 1) {
                if (pg)
                    db->exec(QStringLiteral("SELECT hl_fail_once(?)"), {attempt});
                else
                    throw DbError(QStringLiteral("database is locked"), true);
            }
        });
        QCOMPARE(attempt, 2);
        QCOMPARE(db->retries(), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT WP_BZ FROM JC_WPINFO WHERE ID = ?"), {item}).toString(), QStringLiteral("2"));
        if (pg)
            QCOMPARE(db->queryInt(QStringLiteral("SELECT hl_fail_once(?)"), {5}), 5);
        QVERIFY2(caught.filter(QStringLiteral("Unable to free statement")).isEmpty(), qPrintable(caught.join(QLatin1Char('\n'))));
    }
};

HANLIN_TEST_MAIN(TstLocks)
#include "tst_locks.moc"
