// The balance summaries, the unit details and the statements of account
// through their windows: the unit refused, the statement's balance against
// the receivable, the supplier's balance as owed, the walk down the unit
// tree and back to the detail.
#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "data/amounts.h"
#include "data/documents.h"
#include "finance/statementwindows.h"
#include "stock/ledger.h"
#include "stockwindowsession.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace hl;

// The slots share the ledger and journal rows posted in initTestCase; only
// drillDownToTheDetailAndBack clears and reuses the hosted list.
class TstStatementWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    std::unique_ptr<test::StockFixture> fx;
    qint64 customer = 0, supplier = 0;
    QDate day1, day2, day3;
    // Counter for the posted rows; each post pre-increments it, so the first id is 7001.
    qint64 source = 7000;

    // A group unit gets "*" in dw_sfxj. Its code is the parent of its children's codes: 00001
    // above 0000100001.
    qint64 unit(const QString& kind, const QString& number, const QString& code, const QString& parent, bool group = false)
    {
        return test::insertRow(*db, QStringLiteral("JC_DWINFO"),
                               {{"dw_no", number}, {"dw_mc", QStringLiteral("单位") + number}, {"dw_lx", kind}, {"dw_bcbm", code},
                                {"dw_sjbm", parent}, {"dw_sfxj", group ? QStringLiteral("*") : QString()}});
    }
    // One row in the goods ledger and the journal of the unit's side.
    void post(Journal journal, qint64 u, const QDate& d, int kind, double increase, double settlement, double moved, double paid)
    {
        // The id serves at once as the row's number, as part of its summary and as its source id,
        // so every posted row is distinct.
        const qint64 id = ++source;
        WriteUnitLedger(*db, UnitLedger::Goods, {d, u, increase, settlement, QStringLiteral("摘要%1").arg(id), QString::number(id), kind, id});
        JournalEntry j;
        j.date = d;
        j.unit = u;
        j.kind = kind;
        j.sourceId = id;
        j.movedAmount = moved;
        j.paid = paid;
        WriteJournal(*db, journal, {j});
    }
    // Values are rounded to two places, so floating sums compare exactly against literal lists.
    static QList<double> column(DataGrid* g, const QString& field)
    {
        QList<double> out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << Round(g->value(r, field).toDouble(), 2);
        return out;
    }

    // The RecordingHost appends each window it is given to this list. The test owns those windows
    // and deletes them.
    QList<HostedWindow*> hosted;
    std::unique_ptr<test::RecordingHost> host;

private slots:
    void initTestCase()
    {
        test::StartStockWindowSession(db, fx);
        host = std::make_unique<test::RecordingHost>(&hosted);
        // Hosted windows go to the recording host instead of the main window.
        App().host = host.get();
        // The dates are taken from the server date, so the rows lie a few days before today
        // whenever the test runs.
        const QDate today = db->serverDate();
        day1 = today.addDays(-5);
        day2 = today.addDays(-4);
        day3 = today.addDays(-1);
        // Group KG sits under the root, and the customer sits under KG. The top level of the
        // customer summary therefore shows only KG.
        unit(QStringLiteral("K"), QStringLiteral("KG"), QStringLiteral("00001"), QStringLiteral("00000"), true);
        customer = unit(QStringLiteral("K"), QStringLiteral("K1"), QStringLiteral("0000100001"), QStringLiteral("00001"));
        supplier = unit(QStringLiteral("G"), QStringLiteral("G1"), QStringLiteral("00002"), QStringLiteral("00000"));
        // Entered out of date order: the later delivery first.
        post(Journal::Sales, customer, day2, 10, 100, 0, 100, 0);
        post(Journal::Sales, customer, day1, 10, 50, 0, 50, 0);
        post(Journal::Sales, customer, day3, 31, 0, 30, 0, 30);
        // The supplier: a receipt into stock of 80, a payment of 20.
        post(Journal::Purchase, supplier, day1, 11, 0, 80, 80, 0);
        post(Journal::Purchase, supplier, day2, 32, 20, 0, 0, 20);
    }
    void cleanupTestCase() { test::EndStockWindowSession(db, fx); }

    void queryWithoutUnitLeavesTheGrid()
    {
        StatementWindow w(Journal::Sales);
        // The start date defaults to the first of the server's current month.
        QCOMPARE(w.fromField()->date(), QDate(db->serverDate().year(), db->serverDate().month(), 1));
        w.fromField()->setDate(day1.addDays(-1));
        w.setUnit(customer);
        QVERIFY(w.query());
        const int shown = w.grid()->rowCount();
        QCOMPARE(shown, 4);  // brought forward + three rows
        w.setUnit(0);
        MessageLog::clear();
        QVERIFY(!w.query());
        QVERIFY(MessageLog::takeErrors().join(QString()).contains(QStringLiteral("单位名称没有选择")));
        // The refused query leaves the previous rows in the grid.
        QCOMPARE(w.grid()->rowCount(), shown);
    }

    void statementBalanceIsTheReceivable()
    {
        StatementWindow w(Journal::Sales);
        w.setUnit(customer);
        QCOMPARE(w.unitField()->text(), QStringLiteral("单位K1"));
        // The whole history, then a period after every delivery.
        w.fromField()->setDate(day1.addDays(-1));
        QVERIFY(w.query());
        // In date order, not entry order: 0 brought forward, then 50 on day1, 150 on day2, and 120
        // after 30 is settled on day3.
        QCOMPARE(column(w.grid(), QStringLiteral("wskje1")), (QList<double>{0, 50, 150, 120}));
        QCOMPARE(column(w.grid(), QStringLiteral("wskje1")).last(), Round(Receivable(*db, customer), 2));
        // 100 + 50 delivered.
        QCOMPARE(w.grid()->footerText(QStringLiteral("fhje")), QStringLiteral("150.00"));
        w.fromField()->setDate(day3);
        QVERIFY(w.query());
        // Starting at day3, the earlier 150 is brought forward, and the settlement leaves 120.
        QCOMPARE(column(w.grid(), QStringLiteral("wskje1")), (QList<double>{150, 120}));

        StatementWindow p(Journal::Purchase);
        p.setUnit(supplier);
        p.fromField()->setDate(day1.addDays(-1));
        QVERIFY(p.query());
        QCOMPARE(column(p.grid(), QStringLiteral("wfkje1")).last(), Round(Payable(*db, supplier), 2));
    }

    void detailsRunInDateOrder_data()
    {
        QTest::addColumn<bool>("isCustomer");
        QTest::addColumn<QList<double>>("balances");
        QTest::addColumn<QString>("zjjeCaption");
        QTest::newRow("customer") << true << QList<double>{50, 150, 120} << QStringLiteral("应收金额");
        // What the company owes the supplier: the negated sum.
        QTest::newRow("supplier") << false << QList<double>{80, 60} << QStringLiteral("已付金额");
    }
    void detailsRunInDateOrder()
    {
        QFETCH(bool, isCustomer);
        QFETCH(QList<double>, balances);
        QFETCH(QString, zjjeCaption);
        // The data rows run the same unit's ledger through this window once for each side.
        const qint64 u = isCustomer ? customer : supplier;
        // Shown and closed: the customer's column settings, saved on closing,
        // must not give the supplier the customer's captions.
        BalanceDetailWindow w(u, UnitLedger::Goods);
        w.show();
        QCOMPARE(w.isCustomer(), isCustomer);
        QCOMPARE(column(w.grid(), QStringLiteral("ye")), balances);
        // The window opens with its last row, the current balance, selected.
        QCOMPARE(w.grid()->currentRow(), w.grid()->rowCount() - 1);
        QCOMPARE(balances.last(), Round(isCustomer ? Receivable(*db, u) : Payable(*db, u), 2));
        const int zjje = w.grid()->model()->fieldIndex(QStringLiteral("zjje"));
        // The caption of zjje depends on the side. After a show and close, the supplier's window
        // must still use its own caption.
        QCOMPARE(w.grid()->model()->headerData(zjje, Qt::Horizontal, Qt::DisplayRole).toString(), zjjeCaption);
        w.close();
    }

    void detailOpensTheSourceDocument()
    {
        QList<QPair<qint64, OpenMode>> opened;
        // The opener for kind 10 records each id and mode it is called with, and returns false
        // without opening anything.
        DocumentRegistry::instance().registerModal(10, [&opened](qint64 id, OpenMode mode) {
            opened << qMakePair(id, mode);
            return false;
        });
        BalanceDetailWindow w(customer, UnitLedger::Goods);
        w.openDocument(0);  // the earliest delivery
        QCOMPARE(opened.size(), 1);
        // The opener receives the row's djid and is asked to edit.
        QCOMPARE(opened.first().first, w.grid()->value(0, QStringLiteral("djid")).toLongLong());
        QCOMPARE(opened.first().second, OpenMode::Edit);
        MessageLog::clear();
        w.openDocument(2);  // a ledger row of a receipt that was never saved: its window says so
        QCOMPARE(opened.size(), 1);
        QCOMPARE(MessageLog::last(), QStringLiteral("错误:单据不存在"));
    }

    void invoiceSummaryHasNoSums()
    {
        BalanceSummaryWindow w(BalanceSummaryKind::Invoiced);
        QCOMPARE(w.windowName(), QStringLiteral("Tfrm_fpyszk"));
        QVERIFY(w.grid()->rowCount() > 0);
        // This summary shows no footer sum under ysje.
        QVERIFY(w.grid()->footerText(QStringLiteral("ysje")).isEmpty());
        w.activateRow(0);
        w.grid()->setCurrentRow(0);
        // The unique_ptr owns the returned detail and deletes it when the test ends.
        std::unique_ptr<HostedWindow> detail(w.openDetail(false));
        QVERIFY(detail);
        QCOMPARE(detail->windowName(), QStringLiteral("Tfrm_fpyszkmx"));
    }

    void drillDownToTheDetailAndBack()
    {
        hosted.clear();
        BalanceSummaryWindow w(BalanceSummaryKind::Customers);
        // Only group KG shows, and its ysje footer is the customer's 120.
        QCOMPARE(w.grid()->rowCount(), 1);
        QCOMPARE(w.grid()->value(0, QStringLiteral("dw_no")).toString(), QStringLiteral("KG"));
        QCOMPARE(w.grid()->footerText(QStringLiteral("ysje")), QStringLiteral("120.00"));
        w.activateRow(0);
        // Activating KG descends to its code, where the customer is the only row.
        QCOMPARE(w.level(), QStringLiteral("00001"));
        QCOMPARE(w.grid()->value(0, QStringLiteral("id")).toLongLong(), customer);
        // The print data holds the rows of the current level: one.
        QCOMPARE(w.printData().lines.size(), 1);
        w.grid()->setCurrentRow(0);
        QVERIFY(w.openDetail());
        QCOMPARE(hosted.size(), 1);
        // The detail is hosted under its own object name and caption.
        QCOMPARE(hosted.first()->objectName(), QStringLiteral("Tfrm_yfzkmx"));
        QCOMPARE(hosted.first()->caption(), QStringLiteral("应收账款明细表"));
        QSignalSpy closed(&w, &HostedWindow::closed);
        // One step back returns to the root and reselects KG without closing the window.
        w.goBack();
        QCOMPARE(w.level(), QStringLiteral("00000"));
        QCOMPARE(w.grid()->currentValue(QStringLiteral("dw_no")).toString(), QStringLiteral("KG"));
        QCOMPARE(closed.count(), 0);
        w.goBack();  // at the top: closes
        QCOMPARE(closed.count(), 1);
        // The hosted detail belongs to the test and is deleted here.
        qDeleteAll(hosted);
        hosted.clear();

        BalanceSummaryWindow s(BalanceSummaryKind::Suppliers);
        QCOMPARE(s.caption(), QStringLiteral("应付账款汇总表"));
        // The supplier owes 80 received minus 20 paid = 60.
        QCOMPARE(s.grid()->footerText(QStringLiteral("yfje")), QStringLiteral("60.00"));
    }
};

QTEST_MAIN(TstStatementWindows)
#include "tst_statementwindows.moc"
