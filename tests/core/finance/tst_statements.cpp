// Balance summaries, unit details and statements: order by (date, id), the
// brought-forward balance, data scope, reading without writing, and the one
// receivable (journals = unit ledgers) on random data.
#include "data/amounts.h"
#include "finance/invariants.h"
#include "finance/statements.h"
#include "reports/printdata.h"
#include "reports/printtemplate.h"
#include "security/datascope.h"
#include "stock/ledger.h"
#include "stock/openings.h"
#include "../stock/stockfixture.h"
#include "testdb.h"

#include <QSqlRecord>
#include <QTest>
#include <random>

using namespace hl;
using hl::test::failure;

namespace {
const QDate day(2026, 3, 1);
// Amount comparison used by every check; it hands Equal a scale one below kAmountScale rather than
// the full amount scale.
bool near(double a, double b) { return Equal(a, b, kAmountScale - 1); }
}  // namespace

// Each test slot gets its own fresh database, stock fixture and item from init, and cleanup drops
// them, so no posting leaks from one test into the next.
class TstStatements : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    // Built over *db, so cleanup resets it before the database it was constructed on.
    std::unique_ptr<test::StockFixture> fx;
    // The operator the unscoped queries run as; the clerk session in summaryByLevelAndScope is
    // built without the trailing true argument and only sees granted units.
    Session admin{1, QStringLiteral("管理员"), QStringLiteral("001"), QString(), true};
    // The one item created in init; every document line and invoice journal refers to it.
    qint64 item = 0;
    // Counter behind unit numbers and names, so each unit a test creates gets a distinct dw_no,
    // dw_mc and default code.
    int units = 0;
    // Source ids for money and invoice postings; pre-incremented, so the first posting gets 5001
    // and each later one a new id.
    qint64 nextSource = 5000;

    // Inserts a JC_DWINFO row whose type is kind; with no code the third unit made gets code
    // 90003, and the default parent puts it on the top level that summaries query with 00000.
    qint64 unit(const QString& kind, const QString& code = QString(), const QString& parent = QStringLiteral("00000"))
    {
        TRow r(*db, QStringLiteral("JC_DWINFO"));
        r.setValue(QStringLiteral("dw_no"), kind + QString::number(++units));
        r.setValue(QStringLiteral("dw_mc"), kind + QString::number(units));
        r.setValue(QStringLiteral("dw_lx"), kind);
        r.setValue(QStringLiteral("dw_bcbm"), code.isEmpty() ? QStringLiteral("%1").arg(90000 + units) : code);
        r.setValue(QStringLiteral("dw_sjbm"), parent);
        r.Save();
        return r.idValue();
    }
    // An approved trading document posted as approval posts it; `factor`
    // discounts the line total as the header's rates do.
    qint64 trading(int kind, qint64 u, double amount, const QDate& date, double paid = 0, double discount = 0, double factor = 1)
    {
        // The fixture makes the document header and its single line; the UPDATE then sets the
        // header amounts before anything is posted.
        const qint64 doc = fx->document(kind, date, u);
        fx->line({doc, item, 1, 1, amount, amount});
        // zhje is the total after the factor, e.g. 1000 with factor 0.9 gives 900; with sfje 100
        // and yhje 20 the statement test expects 780 still open.
        db->exec(QStringLiteral("UPDATE dbjl SET jsje = ?, zhje = ?, sfje = ?, yhje = ? WHERE ID = ?"),
                 {amount, Round(amount * factor, kAmountScale), paid, discount, doc});
        // Posting comes after the UPDATE so the ledgers are written from the final header amounts.
        PostDocumentLedgers(*db, doc);
        return doc;
    }
    // A receipt (31) or payment (32) as its approval posts it.
    void money(int kind, qint64 u, double sum, double discount, const QDate& date)
    {
        const qint64 id = ++nextSource;
        // On the Goods ledger the discount settles along with the money: a receipt of 100 with 10
        // discount takes 110 off, which turns the detail balance 150 into 40.
        UnitLedgerEntry e{date, u, kind == 32 ? sum + discount : 0, kind == 31 ? sum + discount : 0, QString(), QString(), kind, id};
        WriteUnitLedger(*db, UnitLedger::Goods, e);
        // The same entry is reused for the Invoiced ledger, keeping date, unit, kind and source
        // id, but carrying only the sum without the discount.
        e.increase = kind == 32 ? sum : 0;
        e.settlement = kind == 31 ? sum : 0;
        WriteUnitLedger(*db, UnitLedger::Invoiced, e);
        JournalEntry j;
        j.date = date;
        j.unit = u;
        j.kind = kind;
        j.sourceId = id;
        j.paid = sum;
        j.discount = discount;
        // The journal keeps paid and discount apart; receipts land in the sales journal, payments
        // in the purchase journal, matching what CheckOneReceivable compares against the ledgers.
        WriteJournal(*db, kind == 31 ? Journal::Sales : Journal::Purchase, {j});
    }
    // An invoice of either side as its save posts it.
    void invoice(bool sales, qint64 u, double total, const QDate& date)
    {
        const qint64 id = ++nextSource;
        // Only the Invoiced ledger moves, with kind 0; a sales invoice fills the first amount, a
        // purchase invoice the second.
        WriteUnitLedger(*db, UnitLedger::Invoiced, {date, u, sales ? total : 0, sales ? 0 : total, QString(), QString(), 0, id});
        JournalEntry j;
        j.date = date;
        j.unit = u;
        j.item = item;
        j.kind = sales ? 210 : 110;
        j.sourceId = id;
        j.invoiced = total;
        WriteJournal(*db, sales ? Journal::Sales : Journal::Purchase, {j});
    }
    // Runs the query with its bound values and keys each row by lower-cased field name, so tests
    // read ye or wskje1 whatever case the engine reports.
    QList<QVariantMap> rows(const ListQuery& q)
    {
        QList<QVariantMap> out;
        Rows r = db->exec(q.sql, q.values);
        while (r.next()) {
            QVariantMap m;
            for (int i = 0; i < r.query().record().count(); ++i)
                m.insert(r.query().record().fieldName(i).toLower(), r.value(i));
            out << m;
        }
        return out;
    }
    // Empty when CheckOneReceivable finds no breach, else the first breach's detail, so one call
    // serves as both the condition and the failure message.
    QString firstBreach()
    {
        const auto breaches = CheckOneReceivable(*db);
        return breaches.isEmpty() ? QString() : breaches.first().detail;
    }

private slots:
    void init()
    {
        db = test::fresh();
        fx = std::make_unique<test::StockFixture>(*db);
        item = fx->item(QStringLiteral("A1"));
    }
    void cleanup()
    {
        fx.reset();
        db.reset();
    }

    // Rows entered out of date order come in date order with the running
    // balance; the last equals the balance (a supplier's negated), and
    // reading writes nothing.
    void detailInDateOrder()
    {
        // The customer and the supplier get the same postings, with kinds 21 and 31 on the
        // customer side and 11 and 32 on the supplier side.
        for (const QString& kind : {QStringLiteral("K"), QStringLiteral("G")}) {
            const qint64 u = unit(kind);
            const bool customer = kind == QStringLiteral("K");
            // Entered on day+5, day+1 and day+3, so a query that kept insert order would fail the
            // date check.
            trading(customer ? 21 : 11, u, 500, day.addDays(5));
            trading(customer ? 21 : 11, u, 200, day.addDays(1), 50);
            money(customer ? 31 : 32, u, 100, 10, day.addDays(3));
            // Fingerprint of ZW_ZWJL: an insert or delete changes the count, and an update that
            // bumps hl_rowver or xh changes the sums.
            const QString versions = QStringLiteral("SELECT COALESCE(SUM(hl_rowver), 0) + COUNT(*) + COALESCE(SUM(xh), 0) FROM ZW_ZWJL");
            const qint64 before = db->queryInt(versions);
            const auto detail = rows(UnitBalanceDetailQuery(*db, admin, u, UnitLedger::Goods));
            QCOMPARE(db->queryInt(versions), before);
            QCOMPARE(detail.size(), 3);
            QList<QDate> dates;
            for (const auto& r : detail)
                dates << r.value("djrq").toDate();
            QCOMPARE(dates, (QList<QDate>{day.addDays(1), day.addDays(3), day.addDays(5)}));
            // Running balance: day+1 gives 200 − 50 paid = 150, day+3 gives 150 − (100 + 10) = 40,
            // day+5 gives 40 + 500 = 540.
            QVERIFY(near(detail[0].value("ye").toDouble(), 150));
            QVERIFY(near(detail[1].value("ye").toDouble(), 40));
            QVERIFY(near(detail.last().value("ye").toDouble(), 540));
            QVERIFY(near(detail.last().value("ye").toDouble(), UnitBalance(*db, u)));
        }
        QVERIFY2(firstBreach().isEmpty(), qPrintable(firstBreach()));
    }

    // A period after every delivery: the brought-forward row carries what was
    // open (net of the money settled on the delivery and its discounts), the
    // period shows the receipt; the closing balance is the receivable.
    void statementBringsForward()
    {
        const qint64 c = unit(QStringLiteral("K"));
        trading(21, c, 1000, day.addDays(-20), 100, 20, 0.9);  // 900 − 100 − 20 owed
        invoice(true, c, 1000, day.addDays(-10));
        money(31, c, 300, 0, day.addDays(3));
        // The delivery and invoice both fall before the period start, so they fold into the
        // brought-forward row and the period holds only the receipt.
        const auto s = rows(SalesStatementQuery(c, day, day.addDays(30)));
        QCOMPARE(s.size(), 2);
        QCOMPARE(s[0].value("zysm").toString(), QStringLiteral("上期结余"));
        // 1000 × 0.9 = 900, less 100 paid and 20 discount, leaves 780 brought forward.
        QVERIFY(near(s[0].value("wskje1").toDouble(), 780));
        QVERIFY(near(s[0].value("wkpje1").toDouble(), 0));
        QVERIFY(near(s[1].value("skje").toDouble(), 300));
        // 780 − 300 received = 480, which must also be what Receivable reports.
        QVERIFY(near(s[1].value("wskje1").toDouble(), 480));
        QVERIFY(near(s[1].value("wskje1").toDouble(), Receivable(*db, c)));
        // Invoice-valued: 1000 invoiced, 100 + 300 received.
        QVERIFY(near(Receivable(*db, c, UnitLedger::Invoiced), 600));

        // No rows at all: the brought-forward row with 0.
        const qint64 g = unit(QStringLiteral("G"));
        // A supplier with no rows still yields exactly one brought-forward row.
        const auto empty = rows(PurchaseStatementQuery(g, day, day.addDays(30)));
        QCOMPARE(empty.size(), 1);
        QVERIFY(near(empty[0].value("wfkje1").toDouble(), 0));
        // Unit id 0 is refused with an error rather than answered with an empty statement.
        QCOMPARE(failure([&] { StatementRows(*db, Journal::Sales, 0, day, day); }), QStringLiteral("单位名称没有选择"));

        // The print data carries the same two lines and exposes the brought-forward and closing
        // balances as variables; the header's qsrq is the period start in ISO form.
        const PrintData p = StatementPrintData(*db, true, c, day, day.addDays(30), QStringLiteral("张三"));
        QCOMPARE(p.lines.size(), 2);
        QVERIFY(near(p.variables.value(QStringLiteral("上期结余")).toDouble(), 780));
        QVERIFY(near(p.variables.value(QStringLiteral("期末余额")).toDouble(), 480));
        QCOMPARE(p.header.value("qsrq").toString(), QStringLiteral("2026-03-01"));
        for (const QString& name : {QStringLiteral("往来账款对账单销售"), QStringLiteral("采购往来对账单"), QStringLiteral("应收账款汇总表")})
            QCOMPARE(DefaultPrintTemplate(name).bands.size(), 6);
        QVERIFY2(firstBreach().isEmpty(), qPrintable(firstBreach()));
    }

    // Levels of the code tree: a group sums the units below it; suppliers and
    // units of other types with rows appear on the payable side; an operator
    // with a unit grant sees and sums only his units.
    void summaryByLevelAndScope()
    {
        // A group with code 00001 and two children coded beneath it with parent 00001; the Q unit
        // sits on the top level beside the group.
        const qint64 group = unit(QStringLiteral("K"), QStringLiteral("00001"));
        const qint64 a = unit(QStringLiteral("K"), QStringLiteral("0000100001"), QStringLiteral("00001"));
        const qint64 b = unit(QStringLiteral("K"), QStringLiteral("0000100002"), QStringLiteral("00001"));
        const qint64 other = unit(QStringLiteral("Q"), QStringLiteral("00002"));
        trading(21, a, 100, day);
        trading(21, b, 40, day);
        trading(11, other, 70, day);
        // Keys rows by their id column so the checks do not depend on row order.
        auto byId = [&](const QList<QVariantMap>& list) {
            QHash<qint64, QVariantMap> m;
            for (const auto& r : list)
                m.insert(r.value("id").toLongLong(), r);
            return m;
        };
        // At the top level the group stands for its children: 100 + 40 = 140; the Q unit is left
        // out of the customer side.
        auto top = byId(rows(UnitBalanceSummaryQuery(*db, admin, QStringLiteral("K"), QStringLiteral("00000"), UnitLedger::Goods)));
        QVERIFY(top.contains(group) && !top.contains(other));
        QVERIFY(near(top[group].value("ysje").toDouble(), 140));
        // One level down, a and b appear on their own rows.
        auto children = byId(rows(UnitBalanceSummaryQuery(*db, admin, QStringLiteral("K"), QStringLiteral("00001"), UnitLedger::Goods)));
        QCOMPARE(children.size(), 2);
        QVERIFY(near(children[b].value("ysje").toDouble(), 40));
        auto payable = byId(rows(UnitBalanceSummaryQuery(*db, admin, QStringLiteral("G"), QStringLiteral("00000"), UnitLedger::Goods)));
        QVERIFY(payable.contains(other) && !payable.contains(group));
        QVERIFY(near(payable[other].value("yfje").toDouble(), 70));

        // A plain operator inserted directly, with a Session lacking the trailing true flag that
        // admin has.
        const qint64 clerkId = test::insertRow(*db, QStringLiteral("kh_yhyinfo"), {{"kh_no", "009"}, {"kh_xm", "clerk"}});
        Session clerk{clerkId, QStringLiteral("clerk"), QStringLiteral("009"), QString()};
        // The grant covers b only.
        GrantUnitGroup(*db, admin, clerkId, b);
        for (UnitLedger ledger : {UnitLedger::Goods, UnitLedger::Invoiced}) {
            // With no type filter the clerk still sees only the group that holds b, summed from b
            // alone: 40 on Goods, 0 on Invoiced since no invoice was posted.
            auto scoped = byId(rows(UnitBalanceSummaryQuery(*db, clerk, QString(), QStringLiteral("00000"), ledger)));
            QCOMPARE(scoped.keys(), QList<qint64>{group});
            QVERIFY(near(scoped[group].value("ysje").toDouble(), ledger == UnitLedger::Goods ? 40 : 0));
            // The detail of a unit outside the grant shows nothing.
            QCOMPARE(rows(UnitBalanceDetailQuery(*db, clerk, b, ledger)).size(), ledger == UnitLedger::Goods ? 1 : 0);
            QVERIFY(rows(UnitBalanceDetailQuery(*db, clerk, a, ledger)).isEmpty());
        }
        QVERIFY2(firstBreach().isEmpty(), qPrintable(firstBreach()));
    }

    // Random deliveries, returns, purchases with money settled on them,
    // discounts and discounted totals, receipts, payments, invoices,
    // openings and cancellations: after every step the journals equal the
    // unit ledgers on every date, and a statement's closing balance the ledger.
    void oneReceivableOnRandomData()
    {
        // Fixed seed, so every run replays the same sequence and a failure can be reproduced.
        std::mt19937 rng(20261214);
        // Uniform integer in 0..n−1.
        auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
        const QList<qint64> us{unit(QStringLiteral("K")), unit(QStringLiteral("K")), unit(QStringLiteral("G")), unit(QStringLiteral("Q"))};
        // The opening date lies before every random date, which range from day−15 to day+14.
        SetOpeningDate(*db, admin, day.addDays(-40));
        SetUnitOpening(*db, admin, {us[0], 300, 20}, true);
        SetUnitOpening(*db, admin, {us[2], 10, 250}, true);
        const QList<int> kinds{11, 12, 21, 22};
        QList<qint64> docs;
        // Actions 0–2 (half the draws) add trading documents, 3 money, 4 an invoice, and 5 unposts
        // an earlier document.
        for (int step = 0; step < 80; ++step) {
            const qint64 u = us[pick(us.size())];
            const QDate date = day.addDays(pick(30) - 15);
            const int action = pick(6);
            if (action <= 2) {
                const double amount = 10 + pick(500) + pick(100) / 100.0;
                // Money settled is 0 or 0–49, the discount 0 or quarter steps up to 4.75, and the
                // factor 1 or 0.93.
                docs << trading(kinds[pick(4)], u, amount, date, pick(2) ? pick(50) : 0, pick(2) ? pick(20) / 4.0 : 0,
                                pick(2) ? 1 : 0.93);
            } else if (action == 3) {
                money(pick(2) ? 31 : 32, u, 1 + pick(300), pick(3) == 0 ? pick(15) : 0, date);
            } else if (action == 4) {
                invoice(pick(2), u, 1 + pick(400) + pick(100) / 100.0, date);
            } else if (!docs.isEmpty()) {
                // takeAt removes the document from the list, so even one posted again is never
                // unposted a second time.
                const qint64 doc = docs.takeAt(pick(docs.size()));
                UnpostDocumentLedgers(*db, doc);
                if (pick(2))
                    PostDocumentLedgers(*db, doc);  // approved again
            }
            // The check runs after every step, so the first action that breaks the rule is the one
            // that fails.
            QVERIFY2(firstBreach().isEmpty(), qPrintable(firstBreach()));
        }
        for (qint64 u : us) {
            const QList<QVariantMap> sales = rows(SalesStatementQuery(u, day.addDays(-5), day.addDays(40)));
            const QList<QVariantMap> purchases = rows(PurchaseStatementQuery(u, day.addDays(-5), day.addDays(40)));
            // Net position from the journals: the sales closing balance less the purchase closing
            // balance, compared with the ledger's Receivable for the unit.
            const double journals = sales.last().value("wskje1").toDouble() - purchases.last().value("wfkje1").toDouble();
            QVERIFY(near(journals, Receivable(*db, u)));
        }
        // A ledger row that disagrees with its journal is caught.
        db->exec(QStringLiteral("UPDATE ZW_ZWJL SET ZJJE = ZJJE + 1 WHERE AUTOID = (SELECT MAX(AUTOID) FROM ZW_ZWJL)"));
        QCOMPARE(CheckOneReceivable(*db).size(), 1);
    }
};

HANLIN_TEST_MAIN(TstStatements)
#include "tst_statements.moc"
