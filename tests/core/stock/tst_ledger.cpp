// Ledgers: what approval of a trading document writes and cancellation
// removes, the one-row-per-document rule, daily serials and the balances.
#include "data/amounts.h"
#include "stock/ledger.h"
#include "stockfixture.h"
#include "testdb.h"

#include <QMutex>
#include <QSet>
#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

using namespace hl;
using hl::test::failure;
using Line = hl::test::StockFixture::Line;

namespace {
// Checks the ledger service on a fresh database for each test, with a StockFixture supplying
// documents, items and lines. Posting an approved trading document writes a ZW_ZWJL row, one
// journal row per line in CW_JCJL or CW_JCJL1, and a ZW_ZWJLF row; unposting removes them all.
// trading writes a document's totals into dbjl directly, so the ledger code sees the figures the
// tests choose. Other tests call NextDailySerial and the Write functions for the journal, account
// and unit ledgers directly and read the balances back; one test runs four threads, each on its
// own connection, to show that serials stay unique. Every document and entry is dated day unless a
// test sets another date.
const QDate day(2026, 3, 1);
// Compares amounts with Equal at kAmountScale, so sums such as 10*5 + 2*1.5 = 53 are not tested
// for exact floating equality.
bool near(double a, double b) { return Equal(a, b, kAmountScale); }
}  // namespace

// cleanup resets the fixture before the database, because the fixture was built on *db.
class TstLedger : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    std::unique_ptr<test::StockFixture> fx;

    // Inserts a JC_DWINFO unit of the given type, with a number made unique by the units counter
    // (e.g. K1, K2, G3); returns its id.
    qint64 unit(const QString& kind)
    {
        TRow r(*db, QStringLiteral("JC_DWINFO"));
        r.setValue(QStringLiteral("dw_no"), kind + QString::number(++units));
        r.setValue(QStringLiteral("dw_mc"), kind);
        r.setValue(QStringLiteral("dw_lx"), kind);
        r.Save();
        return r.idValue();
    }
    // Not reset in init; only uniqueness of the numbers matters.
    int units = 0;

    // An approved document with its totals as the engine sets them.
    qint64 trading(int kind, qint64 unitId, const QList<QPair<double, double>>& lines, double paid = 0, double discount = 0,
                   const QDate& date = day)
    {
        // Each pair is quantity and price. All lines share one item made for this document, and
        // total sums quantity times price, e.g. {10,5},{2,1.5} gives 53.
        const qint64 doc = fx->document(kind, date, unitId);
        const qint64 item = fx->item(QStringLiteral("I%1").arg(doc));
        double total = 0;
        for (const auto& l : lines) {
            fx->line({doc, item, 1, l.first, l.second, l.second});
            total += l.first * l.second;
        }
        // jsje and zhje both get the total, sfje gets paid and yhje gets discount; bz becomes the
        // ZY that postingByKind checks.
        db->exec(QStringLiteral("UPDATE dbjl SET jsje = ?, zhje = ?, sfje = ?, yhje = ?, bz = ? WHERE ID = ?"),
                 {total, total, paid, discount, QStringLiteral("备注"), doc});
        return doc;
    }
    qint64 count(const QString& table, const QString& where, const QVariantList& values)
    {
        return db->queryInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), values);
    }
    double sum(const QString& sql, const QVariantList& values) { return db->queryDouble(sql, values); }

private slots:
    void init()
    {
        db = test::fresh();
        fx = std::make_unique<test::StockFixture>(*db);
    }
    void cleanup()
    {
        fx.reset();
        db.reset();
    }

    void postingByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("quantityColumn");
        QTest::addColumn<QString>("amountColumn");
        QTest::addColumn<double>("increase");
        QTest::addColumn<double>("settlement");
        // 10 at 5.00 and 2 at 1.50 with 23 paid on the spot and a discount of 5: 25 still open.
        QTest::newRow("delivery") << 21 << "CW_JCJL" << "fhsl" << "fhje" << 25.0 << 0.0;
        QTest::newRow("sales return") << 22 << "CW_JCJL" << "thsl" << "thje" << 0.0 << 25.0;
        // Purchase kinds write to CW_JCJL1 with their own quantity and amount columns.
        QTest::newRow("purchase receipt") << 11 << "CW_JCJL1" << "cgrksl" << "cgrkje" << 0.0 << 25.0;
        QTest::newRow("purchase return") << 12 << "CW_JCJL1" << "cgthsl" << "cgthje" << 25.0 << 0.0;
    }
    void postingByKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, journal);
        QFETCH(QString, quantityColumn);
        QFETCH(QString, amountColumn);
        QFETCH(double, increase);
        QFETCH(double, settlement);
        const qint64 u = unit(QStringLiteral("K"));
        const qint64 doc = trading(kind, u, {{10, 5}, {2, 1.5}}, 23, 5);
        // Approved twice with a cancellation between: one set of rows.
        for (int round = 0; round < 2; ++round) {
            // Posting again after an unpost must not leave a second set of rows; the counts below
            // check this.
            PostDocumentLedgers(*db, doc);
            if (round == 0)
                UnpostDocumentLedgers(*db, doc);
        }
        QCOMPARE(count(QStringLiteral("ZW_ZWJL"), QStringLiteral("DJLX = ? AND DJID = ?"), {kind, doc}), 1);
        Rows r = db->exec(QStringLiteral("SELECT ZJJE, JSJE, DWID, DJBH, ZY, DJRQ FROM ZW_ZWJL WHERE DJID = ?"), {doc});
        QVERIFY(r.next());
        QVERIFY(near(r.value(0).toDouble(), increase));
        QVERIFY(near(r.value(1).toDouble(), settlement));
        QCOMPARE(r.value(2).toLongLong(), u);
        QCOMPARE(r.value(4).toString(), QStringLiteral("备注"));
        QCOMPARE(r.value(5).toDate(), day);

        // One journal row per document line, so two here.
        QCOMPARE(count(journal, QStringLiteral("fid = ? AND djlx = ?"), {doc, kind}), 2);
        QVERIFY(near(sum(QStringLiteral("SELECT SUM(%1) FROM %2 WHERE fid = ?").arg(quantityColumn, journal), {doc}), 12));
        // The line amounts 50 + 3 = 53, unaffected by payment and discount.
        QVERIFY(near(sum(QStringLiteral("SELECT SUM(%1) FROM %2 WHERE fid = ?").arg(amountColumn, journal), {doc}), 53));
        // Every journal row carries the unit and a positive serial.
        QCOMPARE(count(journal, QStringLiteral("fid = ? AND dwid = ? AND lsh > 0"), {doc, u}), 2);
        // The journal nets off what the ledger row does: the money settled and
        // the discount, negated on returns; the money lowers the invoice-valued
        // balance too.
        const double sign = (kind == 21 || kind == 11) ? 1 : -1;
        const QString paid = journal == QStringLiteral("CW_JCJL") ? QStringLiteral("skje") : QStringLiteral("fkje");
        QVERIFY(near(sum(QStringLiteral("SELECT SUM(%1) FROM %2 WHERE fid = ?").arg(paid, journal), {doc}), sign * 23));
        QVERIFY(near(sum(QStringLiteral("SELECT SUM(yhje) FROM %1 WHERE fid = ?").arg(journal), {doc}), sign * 5));
        // ZJJE - JSJE in ZW_ZWJLF is -23 on kinds 21 and 12 and +23 on 22 and 11, the opposite
        // direction to the open amount's side in ZW_ZWJL.
        QVERIFY(near(sum(QStringLiteral("SELECT SUM(ZJJE - JSJE) FROM ZW_ZWJLF WHERE DJLX = ? AND DJID = ?"), {kind, doc}),
                     kind == 21 || kind == 12 ? -23 : 23));

        // Unposting clears all three tables for the document.
        UnpostDocumentLedgers(*db, doc);
        QCOMPARE(count(QStringLiteral("ZW_ZWJL"), QStringLiteral("DJID = ?"), {doc}), 0);
        QCOMPARE(count(journal, QStringLiteral("fid = ?"), {doc}), 0);
        QCOMPARE(count(QStringLiteral("ZW_ZWJLF"), QStringLiteral("DJID = ?"), {doc}), 0);
    }

    void nothingOwedAndOtherKinds()
    {
        const qint64 u = unit(QStringLiteral("K"));
        // 10 at 5 is 50 with nothing paid, so posting writes one ledger row.
        const qint64 doc = trading(21, u, {{10, 5}});
        PostDocumentLedgers(*db, doc);
        QCOMPARE(count(QStringLiteral("ZW_ZWJL"), QStringLiteral("DJID = ?"), {doc}), 1);
        // Paid in full on the spot: the row of the earlier approval goes.
        db->exec(QStringLiteral("UPDATE dbjl SET sfje = 50 WHERE ID = ?"), {doc});
        PostDocumentLedgers(*db, doc);
        QCOMPARE(count(QStringLiteral("ZW_ZWJL"), QStringLiteral("DJID = ?"), {doc}), 0);
        QCOMPARE(count(QStringLiteral("CW_JCJL"), QStringLiteral("fid = ?"), {doc}), 1);

        // Other receipts and issues write no ledger.
        const qint64 other = trading(23, u, {{1, 1}});
        PostDocumentLedgers(*db, other);
        QCOMPARE(count(QStringLiteral("ZW_ZWJL"), QStringLiteral("DJID = ?"), {other}), 0);
        QCOMPARE(count(QStringLiteral("CW_JCJL"), QStringLiteral("fid = ?"), {other}), 0);
    }

    void invoicedDocumentCannotBeCancelled()
    {
        const qint64 u = unit(QStringLiteral("K"));
        const qint64 doc = trading(21, u, {{10, 5}});
        PostDocumentLedgers(*db, doc);
        // A KPSUB row whose fdhid points at the document blocks unposting.
        TRow inv(*db, QStringLiteral("KPSUB"));
        inv.setValue(QStringLiteral("fdhid"), doc);
        inv.Save();
        // After the failure inside runAction, both the ledger row and the journal row are still
        // present.
        QCOMPARE(failure([&] { db->runAction([&] { UnpostDocumentLedgers(*db, doc); }); }),
                 QStringLiteral("已经有开票单据发生了，故不能反审"));
        QCOMPARE(count(QStringLiteral("ZW_ZWJL"), QStringLiteral("DJID = ?"), {doc}), 1);
        QCOMPARE(count(QStringLiteral("CW_JCJL"), QStringLiteral("fid = ?"), {doc}), 1);
    }

    void dailySerials()
    {
        // last is the highest serial already used and width is the number of counter digits; the
        // serial is the date's yyyyMMdd digits followed by the counter padded to width.
        struct Case { QDate date; qint64 last; int width; qint64 next; };
        // A last serial from another day restarts the counter at 1; past 99999 at width 5 the
        // counter grows to 100000 and keeps day's prefix, giving a 14-digit serial.
        const QList<Case> cases = {
            {day, 0, 5, 2026030100001LL},
            {day, 2026030100001LL, 5, 2026030100002LL},
            {day, 2026022800007LL, 5, 2026030100001LL},  // another day's serial
            {day, 2026030199999LL, 5, 20260301100000LL},  // grows a digit, stays on its date
            {day, 20260301100000LL, 5, 20260301100001LL},
            {day, 0, 6, 20260301000001LL},
            {day, 20260301999999LL, 6, 202603011000000LL},
        };
        for (const Case& c : cases)
            QCOMPARE(NextDailySerial(c.date, c.last, c.width), c.next);

        // Journal rows: one day's rows count on, the next day starts again,
        // and a day past 99,999 rows still sorts before the next day.
        const qint64 u = unit(QStringLiteral("K"));
        JournalEntry e;
        e.unit = u;
        e.kind = 31;
        e.date = day;
        e.paid = 1;
        // Two kind-31 entries on day get counters 1 and 2, and zysm is filled from the kind.
        WriteJournal(*db, Journal::Sales, {e, e});
        QCOMPARE(test::columnOf(*db, QStringLiteral("SELECT lsh FROM CW_JCJL ORDER BY lsh"), {}, QStringLiteral("lsh")),
                 (QStringList{QStringLiteral("2026030100001"), QStringLiteral("2026030100002")}));
        QCOMPARE(db->scalar(QStringLiteral("SELECT zysm FROM CW_JCJL LIMIT 1")).toString(), QStringLiteral("销售收款"));
        // Moves the second row to counter 99999, so the next write on day must grow a digit.
        db->exec(QStringLiteral("UPDATE CW_JCJL SET lsh = 2026030199999 WHERE lsh = 2026030100002"));
        // next is copied before e changes, so it stays a kind-31 payment of 1 on the following
        // day, while e becomes kind 21 moving 100 with nothing paid.
        JournalEntry next = e;
        next.date = day.addDays(1);
        e.paid = 0;
        e.movedAmount = 100;
        e.kind = 21;
        WriteJournal(*db, Journal::Sales, {next, e});
        QCOMPARE(db->queryInt(QStringLiteral("SELECT MAX(lsh) FROM CW_JCJL WHERE djrq = ?"), {day}), 20260301100000LL);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT lsh FROM CW_JCJL WHERE djrq = ?"), {next.date}), 2026030200001LL);
        // Four rows for the unit: two payments of 1, the 100 moved on day, then the following
        // day's payment, which is listed last despite the longer serial before it.
        const QList<JournalBalanceRow> rows = JournalRunningBalances(*db, Journal::Sales, u);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.last().date, next.date);
        // rows[2] is the 100 moved less the 2 paid so far; rows[3] subtracts the following day's
        // payment as well, giving 100 - 3.
        QVERIFY(near(rows[2].unpaid, 100 - 2));
        QVERIFY(near(rows[2].uninvoiced, 100));
        QVERIFY(near(rows[3].unpaid, 100 - 3));

        // Money account rows: 14 digits, counting on per day.
        AccountEntry a;
        // Account serials have a 6-digit counter, 14 digits in all; in 10 and then out 4 give
        // counters 1 and 2 and a balance of 6.
        a.account = 1;
        a.date = day;
        a.in = 10;
        a.kind = 31;
        a.sourceId = 1;
        WriteAccountLedger(*db, a);
        a.sourceId = 2;
        a.in = 0;
        a.out = 4;
        WriteAccountLedger(*db, a);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT MAX(xh) FROM ZW_ZKJL")), 20260301000002LL);
        QVERIFY(near(AccountBalance(*db, 1), 6));
        // The same source written again: its row, its serial.
        a.out = 5;
        WriteAccountLedger(*db, a);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM ZW_ZKJL")), 2);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT xh FROM ZW_ZKJL WHERE djid = 2")), 20260301000002LL);
        QVERIFY(near(AccountBalance(*db, 1), 5));
        // Removing kind 31, source 2 leaves only the 10 paid in.
        RemoveAccountLedger(*db, 31, 2);
        QVERIFY(near(AccountBalance(*db, 1), 10));
    }

    // Workstations writing journal and account rows of one day at once never
    // take the same serial.
    void serialsUnderConcurrency()
    {
        // 4 workers × 12 rows = 48 journal rows and 48 account rows, all dated day.
        constexpr int kWorkers = 4, kRows = 12;
        std::atomic<int> failures{0};
        QString firstFailure;
        QMutex mutex;
        std::vector<std::thread> workers;
        for (int w = 0; w < kWorkers; ++w) {
            workers.emplace_back([&, w] {
                // Each thread writes through its own connection only; the shared db is read again
                // after the joins.
                auto conn = test::connectAgain(*db);
                for (int i = 0; i < kRows; ++i) {
                    try {
                        // Each row's journal and account writes run in one action; errors are
                        // counted under the mutex and the first text is kept for the report.
                        conn->runAction([&] {
                            JournalEntry e;
                            e.date = day;
                            // Unit and sourceId differ for each worker and row (i stays below
                            // 100), so every write is a new row, never a rewrite of an earlier
                            // one.
                            e.unit = w + 1;
                            e.kind = 21;
                            e.sourceId = w * 100 + i;
                            e.movedAmount = 1;
                            WriteJournal(*conn, Journal::Sales, {e});
                            AccountEntry a;
                            a.account = 1;
                            a.date = day;
                            a.in = 1;
                            a.kind = 31;
                            a.sourceId = w * 100 + i;
                            WriteAccountLedger(*conn, a);
                        });
                    } catch (const Error& e) {
                        QMutexLocker lock(&mutex);
                        if (failures++ == 0)
                            firstFailure = e.text();
                    }
                }
            });
        }
        for (auto& t : workers)
            t.join();
        QVERIFY2(failures == 0, qPrintable(firstFailure));
        for (const QString& sql : {QStringLiteral("SELECT lsh FROM CW_JCJL"), QStringLiteral("SELECT xh FROM ZW_ZKJL")}) {
            // section(' ', 1, 1) takes the column name, lsh or xh, from the SQL text.
            const QStringList serials = test::columnOf(*db, sql, {}, sql.section(QLatin1Char(' '), 1, 1));
            QCOMPARE(serials.size(), kWorkers * kRows);
            // A set of the same size proves that no serial repeats.
            QCOMPARE(QSet<QString>(serials.begin(), serials.end()).size(), kWorkers * kRows);
        }
        // With no gaps, the highest counter is 48, so the maximum is day's prefix plus 48.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT MAX(lsh) FROM CW_JCJL")), 2026030100000LL + kWorkers * kRows);
    }

    void balances()
    {
        // A customer: delivery of 1000, receipt of 600 with a discount of 50,
        // the delivery invoiced in full.
        const qint64 customer = unit(QStringLiteral("K"));
        // 100 at 10 makes a delivery of 1000 with nothing paid.
        const qint64 delivery = trading(21, customer, {{100, 10}});
        PostDocumentLedgers(*db, delivery);
        UnitLedgerEntry receipt;
        receipt.unit = customer;
        receipt.date = day;
        receipt.kind = 31;
        receipt.sourceId = 77;
        // The goods ledger gets 650, the 600 received plus the 50 discount; the invoiced ledger
        // gets only the 600.
        receipt.settlement = 650;
        WriteUnitLedger(*db, UnitLedger::Goods, receipt);
        receipt.settlement = 600;
        WriteUnitLedger(*db, UnitLedger::Invoiced, receipt);
        UnitLedgerEntry invoice;
        invoice.unit = customer;
        invoice.date = day;
        invoice.sourceId = 5;
        invoice.increase = 1000;
        invoice.summary = QStringLiteral("销售开票");
        WriteUnitLedger(*db, UnitLedger::Invoiced, invoice);
        // Goods ledger: 1000 - 650 = 350, and UnitBalance agrees for this customer.
        QVERIFY(near(Receivable(*db, customer), 350));
        QVERIFY(near(UnitBalance(*db, customer), 350));
        // Invoiced ledger: the invoice of 1000 less 600 received = 400.
        QVERIFY(near(Receivable(*db, customer, UnitLedger::Invoiced), 400));
        // Writing the receipt again updates its row.
        receipt.settlement = 700;
        WriteUnitLedger(*db, UnitLedger::Goods, receipt);
        QCOMPARE(count(QStringLiteral("ZW_ZWJL"), QStringLiteral("DJLX = 31 AND DJID = 77"), {}), 1);
        // The rewritten receipt gives 1000 - 700 = 300, not a second settlement.
        QVERIFY(near(Receivable(*db, customer), 300));

        // A supplier with one purchase receipt of 800 and no payment.
        const qint64 supplier = unit(QStringLiteral("G"));
        // 8 at 100 makes 800 payable.
        PostDocumentLedgers(*db, trading(11, supplier, {{8, 100}}));
        QVERIFY(near(Payable(*db, supplier), 800));
        QVERIFY(near(UnitBalance(*db, supplier), 800));

        // Opening balances: one row per unit, rewritten in place.
        for (qint64 u : {customer, supplier}) {
            UnitLedgerEntry opening;
            opening.unit = u;
            opening.date = day;
            opening.increase = 10;
            WriteUnitLedger(*db, UnitLedger::Goods, opening);
            opening.increase = 20;
            WriteUnitLedger(*db, UnitLedger::Goods, opening);
        }
        QCOMPARE(count(QStringLiteral("ZW_ZWJL"), QStringLiteral("DJLX = 0 AND DJID = 0"), {}), 2);
        // Customer 300 + 20 = 320; supplier 800 - 20 = 780, so the opening increase lowers what is
        // payable.
        QVERIFY(near(Receivable(*db, customer), 320));
        QVERIFY(near(Payable(*db, supplier), 780));
        // Removal is limited to the customer's opening row; the supplier's row stays.
        RemoveUnitLedger(*db, UnitLedger::Goods, 0, 0, customer);
        QVERIFY(near(Receivable(*db, customer), 300));
        QVERIFY(near(Payable(*db, supplier), 780));
        // Only the purchase receipt's journal rows exist for the supplier: 800 unpaid.
        const QList<JournalBalanceRow> rows = JournalRunningBalances(*db, Journal::Purchase, supplier);
        QCOMPARE(rows.size(), 1);
        QVERIFY(near(rows[0].unpaid, 800));
    }
};

HANLIN_TEST_MAIN(TstLedger)
#include "tst_ledger.moc"
