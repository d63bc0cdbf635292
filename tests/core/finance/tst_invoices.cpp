// Invoices: picking source lines and their remainder (returns netted),
// saving and deleting with the source totals and ledger rows, the refusals,
// two workstations invoicing the last units, the summaries and the grid
// arithmetic.
#include "../stock/stockfixture.h"
#include "data/amounts.h"
#include "finance/invoices.h"
#include "security/datascope.h"
#include "stock/ledger.h"
#include "testdb.h"

#include <QMutex>
#include <QTest>
#include <atomic>
#include <thread>

using namespace hl;
using hl::test::failure;

namespace {
// Every document and invoice in these tests is dated on this day unless a test moves it.
const QDate day(2026, 4, 1);
// Amounts such as 4 × 11.3 = 45.2 are not exact in floating point, so they are compared with Equal
// at the amount scale.
bool near(double a, double b) { return Equal(a, b, kAmountScale); }
}  // namespace

// fx builds stock documents and lines on the same database and is reset before the database.
// customer is a unit of type K and supplier a unit of type G. source() posts the document ledgers
// that invoices are checked against.
class TstInvoices : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    std::unique_ptr<test::StockFixture> fx;
    Session admin{1, QStringLiteral("管理员"), QStringLiteral("001"), QString(), true};
    qint64 customer = 0, supplier = 0, item = 0;
    // This counter numbers the unit codes. init resets it, so the customer is always the first
    // unit, which summaries relies on.
    int units = 0;

    qint64 unit(const QString& kind, const QString& code)
    {
        ++units;
        // arg fills only %1, so each dw_no ends in a literal '%' ("U1_%", "U2_%", …). summaries
        // uses this to check that the text bound treats '%' as a plain character.
        return test::insertRow(*db, QStringLiteral("JC_DWINFO"), {{"dw_no", QStringLiteral("U%1_%").arg(units)}, {"dw_mc", kind + code},
                                                                 {"dw_lx", kind}, {"dw_bcbm", code}, {"dw_sjbm", QStringLiteral("00000")}});
    }
    // An approved source document of one line; its ledgers posted.
    qint64 source(int kind, qint64 unitId, double quantity, double price = 11.3, qint64 returnsLine = 0, bool approved = true)
    {
        // The line takes the item and quantity given. It links a return to its delivery line
        // through returnsLine. When approved is false it is left unposted.
        const qint64 doc = fx->document(kind, day, unitId, approved);
        test::StockFixture::Line l;
        l.document = doc;
        l.item = item;
        l.quantity = quantity;
        l.price = price;
        l.approved = approved;
        l.deliveryLine = returnsLine;
        const qint64 line = fx->line(l);
        // A tax rate of 13 and a net price of 10 fit the default price: 10 × 1.13 = 11.3.
        db->exec(QStringLiteral("UPDATE dbjlsub SET sub_sl = 13, sub_bhsdj = 10 WHERE autoid = ?"), {line});
        // Both header totals are set to quantity × price, for example 10 × 11.3 = 113.
        db->exec(QStringLiteral("UPDATE dbjl SET zhje = ?, jsje = ? WHERE ID = ?"), {quantity * price, quantity * price, doc});
        if (approved)
            PostDocumentLedgers(*db, doc);
        return line;
    }
    InvoiceForm form(const QString& kind, qint64 unitId, const QList<InvoiceLine>& lines)
    {
        InvoiceForm f;
        f.kind = kind;
        f.unit = unitId;
        f.date = day;
        f.remark = QStringLiteral("备注");
        f.lines = lines;
        return f;
    }
    InvoiceLine picked(qint64 sourceLine, double quantity)
    {
        // The line is filled from its source line (price and source link) and then given the
        // requested quantity. The amount is quantity × price, for example 4 × 11.3 = 45.2.
        InvoiceLine l = InvoiceLineFromSource(*db, sourceLine);
        l.quantity = quantity;
        l.amount = quantity * l.price;
        return l;
    }
    InvoiceLine typed(double quantity, double price)
    {
        // A typed line names the item only and no source line, so saving it changes no stock line.
        InvoiceLine l;
        l.item = item;
        l.quantity = quantity;
        l.price = price;
        l.amount = quantity * price;
        return l;
    }
    double offered(const QString& kind, qint64 unitId, qint64 sourceLine)
    {
        // kpsl is the quantity of that line still open for invoicing. A line the query does not
        // list counts as 0.
        const ListQuery q = InvoiceSourceLinesQuery(kind, unitId);
        Rows r = db->exec(q.sql, q.values);
        while (r.next())
            if (r.value(QStringLiteral("autoid")).toLongLong() == sourceLine)
                return r.value(QStringLiteral("kpsl")).toDouble();
        return 0;
    }
    // sub_kpsl is the line's running invoiced quantity, and 0 when null.
    double invoiced(qint64 line) { return db->queryDouble(QStringLiteral("SELECT COALESCE(sub_kpsl, 0) FROM dbjlsub WHERE autoid = ?"), {line}); }
    qint64 count(const QString& table, const QString& where = QStringLiteral("1 = 1"), const QVariantList& values = {})
    {
        // where is placed into the statement as text. Callers pass fixed conditions and give the
        // values as parameters.
        return db->queryInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), values);
    }
    void noBreaches()
    {
        // Fails the test with the first breach found by CheckInvoiceLedgers.
        const auto breaches = CheckInvoiceLedgers(*db);
        if (!breaches.isEmpty())
            QFAIL(qPrintable(breaches.first().detail));
    }

private slots:
    void init()
    {
        db = test::fresh();
        fx = std::make_unique<test::StockFixture>(*db);
        units = 0;
        customer = unit(QStringLiteral("K"), QStringLiteral("00001"));
        supplier = unit(QStringLiteral("G"), QStringLiteral("00002"));
        item = fx->item(QStringLiteral("A1"));
    }
    void cleanup()
    {
        fx.reset();
        db.reset();
    }

    // 10 delivered (received): 4 invoiced offers 6, the other 6 leave
    // nothing; deleting the first gives its 4 back. The kind stays as saved.
    void invoiceInParts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sales") << InvoiceKind::Sales;
        QTest::newRow("purchase") << InvoiceKind::Purchase;
    }
    // Traced for both kinds: 10 delivered, 4 invoiced, 6 offered. The second invoice of 6 brings
    // sub_kpsl to 10 and sub_kpje to 10 × 11.3 = 113, and nothing is left to offer.
    void invoiceInParts()
    {
        QFETCH(QString, kind);
        const bool sales = kind == InvoiceKind::Sales;
        const qint64 u = sales ? customer : supplier;
        const qint64 line = source(sales ? 21 : 11, u, 10);
        QVERIFY(near(offered(kind, u, line), 10));
        const qint64 first = SaveInvoice(*db, admin, form(kind, u, {picked(line, 4)}));
        QVERIFY(near(offered(kind, u, line), 6));
        QVERIFY(near(InvoiceLineFromSource(*db, line).quantity, 6));
        const qint64 second = SaveInvoice(*db, admin, form(kind, u, {picked(line, 6)}));
        QVERIFY(near(invoiced(line), 10));
        QVERIFY(near(db->queryDouble(QStringLiteral("SELECT sub_kpje FROM dbjlsub WHERE autoid = ?"), {line}), 113));
        QCOMPARE(offered(kind, u, line), 0.0);
        noBreaches();

        const InvoiceForm loaded = LoadInvoice(*db, first);
        QCOMPARE(loaded.kind, kind);
        QVERIFY(loaded.number.startsWith(QStringLiteral("KP")));
        // The first invoice's total is 4 × 11.3 = 45.2.
        QVERIFY(near(loaded.total, 45.2));
        QCOMPARE(loaded.lines.first().sourceLineId, line);
        // The ledger row with DJLX 0 puts the total in ZJJE for sales and in JSJE for purchase,
        // with 0 in the other column. ZY carries the kind's summary text.
        Rows r = db->exec(QStringLiteral("SELECT ZJJE, JSJE, ZY FROM ZW_ZWJLF WHERE DJLX = 0 AND DJID = ?"), {first});
        QVERIFY(r.next());
        QVERIFY(near(r.value(sales ? 0 : 1).toDouble(), 45.2));
        QVERIFY(near(r.value(sales ? 1 : 0).toDouble(), 0));
        QCOMPARE(r.value(2).toString(), sales ? QStringLiteral("销售开票") : QStringLiteral("采购开票"));
        // Goods and invoices both settle: nothing left uninvoiced on the journal.
        const JournalBalanceRow last = JournalRunningBalances(*db, sales ? Journal::Sales : Journal::Purchase, u).last();
        QVERIFY(near(last.uninvoiced, 0));

        // Deleting the first invoice gives its 4 back: 4 offered, 6 still invoiced. Its ledger and
        // CW_JCJL/CW_JCJL1 rows (djlx 210 for sales, 110 for purchase) go, while the second
        // invoice's row stays.
        DeleteInvoice(*db, admin, first);
        QVERIFY(near(offered(kind, u, line), 4));
        QVERIFY(near(invoiced(line), 6));
        QCOMPARE(count(QStringLiteral("ZW_ZWJLF"), QStringLiteral("DJID = ?"), {first}), 0);
        QCOMPARE(count(sales ? QStringLiteral("CW_JCJL") : QStringLiteral("CW_JCJL1"), QStringLiteral("fid = ? AND djlx = ?"),
                       {second, sales ? 210 : 110}),
                 1);
        QCOMPARE(count(QStringLiteral("CW_JCJL"), QStringLiteral("fid = ? AND djlx IN (210, 110)"), {first})
                     + count(QStringLiteral("CW_JCJL1"), QStringLiteral("fid = ? AND djlx IN (210, 110)"), {first}),
                 0);
        noBreaches();
    }

    // Saving again replaces lines and ledger rows; a typed line touches no
    // stock line; moving a line to another source gives the first its units back.
    void saveAgain()
    {
        const qint64 a = source(21, customer, 10);
        const qint64 b = source(21, customer, 5);
        InvoiceForm f = form(InvoiceKind::Sales, customer, {picked(a, 3), typed(2, 7)});
        f.id = SaveInvoice(*db, admin, f);
        // Round 0 reloads and saves unchanged. Round 1 moves the picked line from source a to
        // source b. Each save replaces the rows and does not add to them.
        for (int round = 0; round < 2; ++round) {
            f = LoadInvoice(*db, f.id);
            if (round == 1)
                f.lines[0] = picked(b, 3);
            SaveInvoice(*db, admin, f);
        }
        // After the two resaves there are still two lines, one of them typed (fdhsubid 0), one
        // ledger row and two CW_JCJL rows.
        QCOMPARE(count(QStringLiteral("KPSUB"), QStringLiteral("FID = ?"), {f.id}), 2);
        QCOMPARE(count(QStringLiteral("KPSUB"), QStringLiteral("FID = ? AND fdhsubid = 0"), {f.id}), 1);
        QCOMPARE(count(QStringLiteral("ZW_ZWJLF"), QStringLiteral("DJLX = 0 AND DJID = ?"), {f.id}), 1);
        QCOMPARE(count(QStringLiteral("CW_JCJL"), QStringLiteral("fid = ? AND djlx = 210"), {f.id}), 2);
        // Source a has all its 3 back, and only b holds the 3 now invoiced.
        QCOMPARE(invoiced(a), 0.0);
        QVERIFY(near(invoiced(b), 3));
        // The total is 3 × 11.3 + 2 × 7 = 33.9 + 14 = 47.9.
        QVERIFY(near(LoadInvoice(*db, f.id).total, 3 * 11.3 + 14));
        // An invoice keeps its kind: its rows belong to one journal.
        f = LoadInvoice(*db, f.id);
        f.kind = InvoiceKind::Purchase;
        f.unit = supplier;
        f.lines = {typed(1, 5)};
        // The changed kind is refused, and the stored invoice and b's invoiced 3 are unchanged.
        QCOMPARE(failure([&] { SaveInvoice(*db, admin, f); }), QStringLiteral("发票类型不能更改"));
        QCOMPARE(LoadInvoice(*db, f.id).kind, InvoiceKind::Sales);
        QVERIFY(near(invoiced(b), 3));
        noBreaches();
    }

    // Every refusal leaves nothing behind.
    void refusals_data()
    {
        // fault picks a case in the switch in refusals(), and message is the text SaveInvoice must
        // raise.
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("no lines") << 0 << "没有明细记录不能保存?";
        QTest::newRow("no unit") << 1 << "单位名称不能为空!!!";
        QTest::newRow("no date") << 2 << "开票日期不能为空!!!";
        QTest::newRow("zero quantity") << 3 << "开票数量不能为零";
        QTest::newRow("zero total") << 4 << "开票金额不能为零";
        QTest::newRow("unapproved source") << 5 << "所选单据没有审核";
        QTest::newRow("more than delivered") << 6 << "开票数量不能大于发货数量减退货数量";
        QTest::newRow("another unit's line") << 7 << "所选单据与开票单位或类型不符";
        QTest::newRow("a receipt on a sales invoice") << 8 << "所选单据与开票单位或类型不符";
        QTest::newRow("a credit beyond what was invoiced") << 9 << "冲减数量不能大于已开票数量";
    }
    void refusals()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        // The fixtures are an approved customer line, an unapproved one, another customer's line
        // and a purchase receipt (kind 11) for the same customer.
        const qint64 line = source(21, customer, 10);
        const qint64 draft = source(21, customer, 10, 11.3, 0, false);
        const qint64 other = source(21, unit(QStringLiteral("K"), QStringLiteral("00003")), 10);
        const qint64 receipt = source(11, customer, 10);
        // The base form picks 2 of line and adds a typed line at price 0. The invoice total is
        // then 22.6, so only the changed field decides the refusal.
        InvoiceForm f = form(InvoiceKind::Sales, customer, {picked(line, 2), typed(1, 0)});
        switch (fault) {
        case 0: f.lines.clear(); break;
        case 1: f.unit = 0; break;
        case 2: f.date = QDate(); break;
        case 3: f.lines[1].quantity = 0; break;
        case 4: f.lines = {typed(1, 0)}; break;
        case 5: f.lines << picked(draft, 1); break;
        // Picking 8.5 more of the same line gives 2 + 8.5 = 10.5 against 10 delivered.
        case 6: f.lines << picked(line, 8.5); break;
        case 7: f.lines << picked(other, 1); break;
        case 8: f.lines << picked(receipt, 1); break;
        // A credit of −1 on a line that has nothing invoiced yet.
        case 9: f.lines = {picked(line, -1)}; break;
        }
        QCOMPARE(failure([&] { SaveInvoice(*db, admin, f); }), message);
        // No refusal may leave an invoice, its lines, its ledger row or its CW_JCJL rows, and the
        // source line stays uninvoiced.
        QCOMPARE(count(QStringLiteral("KP")) + count(QStringLiteral("KPSUB")) + count(QStringLiteral("ZW_ZWJLF")), 0);
        QCOMPARE(count(QStringLiteral("CW_JCJL"), QStringLiteral("djlx = 210")), 0);
        QCOMPARE(invoiced(line), 0.0);
        noBreaches();
    }

    // Returns reduce what can be invoiced: a sales return of the delivery
    // line, a purchase return that names no receipt line (netted over the
    // supplier's receipts of the item). Unapproved returns do not count yet.
    void returnsNetted()
    {
        // 10 are delivered and an approved return of 3 is linked to the delivery, so 7 can be
        // invoiced. The unapproved return of 2 does not count yet, and 7.5 is refused.
        const qint64 delivery = source(21, customer, 10);
        source(22, customer, 3, 11.3, delivery);
        source(22, customer, 2, 11.3, delivery, false);
        QVERIFY(near(offered(InvoiceKind::Sales, customer, delivery), 7));
        QCOMPARE(failure([&] { SaveInvoice(*db, admin, form(InvoiceKind::Sales, customer, {picked(delivery, 7.5)})); }),
                 QStringLiteral("开票数量不能大于发货数量减退货数量"));
        SaveInvoice(*db, admin, form(InvoiceKind::Sales, customer, {picked(delivery, 7)}));

        // The supplier has 10 + 2 received and 4 returned with no line named, so 8 are open. r1
        // offers 8 and r2 its 2. After 7 are invoiced on r1 only 1 is open over the supplier, so
        // r2 offers 1 and invoicing its 2 is refused.
        const qint64 r1 = source(11, supplier, 10);
        const qint64 r2 = source(11, supplier, 2);
        source(12, supplier, 4);
        QVERIFY(near(offered(InvoiceKind::Purchase, supplier, r1), 8));
        QVERIFY(near(offered(InvoiceKind::Purchase, supplier, r2), 2));
        SaveInvoice(*db, admin, form(InvoiceKind::Purchase, supplier, {picked(r1, 7)}));
        QVERIFY(near(offered(InvoiceKind::Purchase, supplier, r2), 1));
        QCOMPARE(failure([&] { SaveInvoice(*db, admin, form(InvoiceKind::Purchase, supplier, {picked(r2, 2)})); }),
                 QStringLiteral("开票数量不能大于入库数量减退货数量"));
        noBreaches();
    }

    // A return approved after invoicing may not leave less than is
    // invoiced, on its line or over the unit's item; a negative invoice line
    // makes room.
    void returnAfterInvoice()
    {
        // 10 are delivered and 9 invoiced, so 1 is uninvoiced. A return of 2, whether linked to
        // the delivery line or not, is refused. Each attempt runs inside runAction so that failure
        // catches the refusal.
        const qint64 delivery = source(21, customer, 10);
        SaveInvoice(*db, admin, form(InvoiceKind::Sales, customer, {picked(delivery, 9)}));
        const QString refusal = QStringLiteral("退货数量超过了未开票数量，请先冲减发票");
        QCOMPARE(failure([&] { db->runAction([&] { source(22, customer, 2, 11.3, delivery); }); }), refusal);
        QCOMPARE(failure([&] { db->runAction([&] { source(22, customer, 2); }); }), refusal);
        // The −1 credit lowers invoiced to 8, which leaves 2 uninvoiced, so the same return of 2
        // is then accepted.
        SaveInvoice(*db, admin, form(InvoiceKind::Sales, customer, {picked(delivery, -1)}));
        QVERIFY(near(invoiced(delivery), 8));
        source(22, customer, 2, 11.3, delivery);
        noBreaches();

        // The receipt is fully invoiced (5 of 5), so even a return of 1 is refused with the same
        // text.
        const qint64 receipt = source(11, supplier, 5);
        SaveInvoice(*db, admin, form(InvoiceKind::Purchase, supplier, {picked(receipt, 5)}));
        QCOMPARE(failure([&] { db->runAction([&] { source(12, supplier, 1); }); }), refusal);
        noBreaches();
    }

    void deleteNeedsPermission()
    {
        const qint64 id = SaveInvoice(*db, admin, form(InvoiceKind::Sales, customer, {typed(1, 5)}));
        // The clerk has no admin flag and no rights. The delete is refused and the invoice stays.
        const Session clerk{42, QStringLiteral("职员"), QStringLiteral("042"), QString()};
        QCOMPARE(failure([&] { DeleteInvoice(*db, clerk, id); }), QStringLiteral("无此权限"));
        QCOMPARE(count(QStringLiteral("KP")), 1);
        // Granting the delete right in SYS_CZYQXB1 lets the same call remove the invoice, its
        // ledger row and its CW_JCJL rows.
        test::insertRow(*db, QStringLiteral("SYS_CZYQXB1"), {{"qxmc", InvoiceDeletePermission()}, {"ryid", 42}, {"qxzt", 1}});
        DeleteInvoice(*db, clerk, id);
        QCOMPARE(count(QStringLiteral("KP")) + count(QStringLiteral("ZW_ZWJLF")) + count(QStringLiteral("CW_JCJL")), 0);
    }

    // Two workstations invoice 6 each of the same 10: one of them is refused.
    void lastUnitsOnce()
    {
        // Each thread uses its own connection from connectAgain and tries 6 of the 10 units, so 6
        // + 6 exceeds the line. Exactly one save and one refusal are expected.
        const qint64 line = source(21, customer, 10);
        const InvoiceForm f = form(InvoiceKind::Sales, customer, {picked(line, 6)});
        // The counters are atomic and any unexpected text goes into errors under the mutex, since
        // both threads write them.
        std::atomic<int> saved{0}, refused{0};
        std::vector<std::thread> threads;
        QStringList errors;
        QMutex m;
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([&] {
                auto conn = test::connectAgain(*db);
                const QString e = failure([&] { SaveInvoice(*conn, admin, f); });
                if (e.isEmpty())
                    ++saved;
                else if (e == QStringLiteral("开票数量不能大于发货数量减退货数量"))
                    ++refused;
                else {
                    QMutexLocker lock(&m);
                    errors << e;
                }
            });
        for (auto& t : threads)
            t.join();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QCOMPARE(saved.load(), 1);
        QCOMPARE(refused.load(), 1);
        QVERIFY(near(invoiced(line), 6));
        noBreaches();
    }

    // Per unit: delivered less returns, invoiced and the rest; units of any
    // type; the text bound (a '%' matches itself); the data scope.
    void summaries()
    {
        const qint64 supplierAsCustomer = unit(QStringLiteral("G"), QStringLiteral("00004"));
        // The customer has 10 delivered at 10 (100) and a typed invoice of 3 × 10 = 30, which
        // leaves 70. The G-type unit with a sale is still listed. The unit whose one delivery is
        // fully invoiced is not.
        source(21, customer, 10, 10);
        source(21, supplierAsCustomer, 1, 10);
        const qint64 full = unit(QStringLiteral("K"), QStringLiteral("00005"));
        const qint64 fullLine = source(21, full, 1, 10);
        SaveInvoice(*db, admin, form(InvoiceKind::Sales, full, {picked(fullLine, 1)}));
        SaveInvoice(*db, admin, form(InvoiceKind::Sales, customer, {typed(3, 10)}));
        source(11, supplier, 5, 2);

        auto rows = [&](const ListQuery& q) {
            QHash<qint64, QList<double>> out;
            Rows r = db->exec(q.sql, q.values);
            while (r.next())
                out.insert(r.value(0).toLongLong(), {r.value(3).toDouble(), r.value(4).toDouble(), r.value(5).toDouble()});
            return out;
        };
        auto sales = rows(UninvoicedSalesSummaryQuery(admin));
        QCOMPARE(sales.size(), 2);
        QVERIFY(near(sales[customer][0], 100) && near(sales[customer][1], 30) && near(sales[customer][2], 70));
        QVERIFY(sales.contains(supplierAsCustomer));
        QVERIFY(!sales.contains(full));
        auto purchases = rows(UninvoicedPurchaseSummaryQuery(admin));
        // Purchases list only the supplier, with a rest of 5 × 2 = 10.
        QCOMPARE(purchases.keys(), QList<qint64>{supplier});
        QVERIFY(near(purchases[supplier][2], 10));

        // "U1_%" matches the customer's dw_no as written. "U1_!" matches no unit.
        QCOMPARE(rows(UninvoicedSalesSummaryQuery(admin, QStringLiteral("U1_%"))).keys(), QList<qint64>{customer});
        QCOMPARE(rows(UninvoicedSalesSummaryQuery(admin, QStringLiteral("U1_!"))).size(), 0);

        // The scoped session with id 7 is given only that unit's group, so the sales summary shows
        // that unit alone.
        Session scoped{7, QStringLiteral("受限"), QStringLiteral("007"), QString()};
        scoped.scoped = true;
        GrantUnitGroup(*db, admin, 7, supplierAsCustomer);
        QCOMPARE(rows(UninvoicedSalesSummaryQuery(scoped)).keys(), QList<qint64>{supplierAsCustomer});
    }

    // The list of a kind and date range.
    void invoiceList()
    {
        // The invoice 40 days later falls outside the 30-day range, and the purchase is excluded
        // by kind, so only x is listed.
        const qint64 x = SaveInvoice(*db, admin, form(InvoiceKind::Sales, customer, {typed(1, 5)}));
        InvoiceForm later = form(InvoiceKind::Sales, customer, {typed(1, 5)});
        later.date = day.addDays(40);
        SaveInvoice(*db, admin, later);
        SaveInvoice(*db, admin, form(InvoiceKind::Purchase, supplier, {typed(1, 5)}));
        const ListQuery q = InvoiceListQuery(day, day.addDays(30), InvoiceKind::Sales);
        QCOMPARE(test::columnOf(*db, q.sql, q.values, QStringLiteral("ID")), QStringList{QString::number(x)});
    }

    // The grid rules: the price without tax is price / (1 + rate/100); the
    // sales grid edits neither it nor the amount.
    void lineArithmetic_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("cell");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("netPrice");
        QTest::addColumn<double>("amount");
        // Start: quantity 2, price 113, rate 13, net 100, amount 226.
        const int Q = int(LineCell::Quantity), P = int(LineCell::Price), R = int(LineCell::TaxRate), N = int(LineCell::NetPrice),
                  A = int(LineCell::Amount);
        // The rows start from quantity 2, price 113 and rate 13. Quantity 3 gives 339. Price 226
        // gives net 226 / 1.13 = 200 and amount 452. Rate 0 makes the net price equal the price.
        // "C" rows derive price and amount from an edited net price or amount (452 / 2 = 226, 226
        // / 1.13 = 200), while "X" rows keep price and net price as they were and keep the typed
        // value.
        QTest::newRow("quantity") << "C" << Q << 3.0 << 113.0 << 100.0 << 339.0;
        QTest::newRow("price") << "X" << P << 226.0 << 226.0 << 200.0 << 452.0;
        QTest::newRow("rate") << "X" << R << 0.0 << 113.0 << 113.0 << 226.0;
        QTest::newRow("net price, purchase") << "C" << N << 200.0 << 226.0 << 200.0 << 452.0;
        QTest::newRow("net price, sales") << "X" << N << 200.0 << 113.0 << 200.0 << 226.0;
        QTest::newRow("amount, purchase") << "C" << A << 452.0 << 226.0 << 200.0 << 452.0;
        QTest::newRow("amount, sales") << "X" << A << 452.0 << 113.0 << 100.0 << 452.0;
    }
    void lineArithmetic()
    {
        QFETCH(QString, kind);
        QFETCH(int, cell);
        QFETCH(double, value);
        QFETCH(double, price);
        QFETCH(double, netPrice);
        QFETCH(double, amount);
        LineValues v;
        v.quantity = 2;
        v.price = 113;
        v.taxRate = 13;
        v.amount = 226;
        // The first pass treats the price as edited, which gives net 113 / 1.13 = 100 before the
        // cell under test is changed.
        v = RecalculateInvoiceLine(kind, v, LineCell::Price);
        QVERIFY(near(v.netPrice, 100));
        const LineCell c = LineCell(cell);
        // Only the cell named in the row is set, and the recalculation is then told that this cell
        // was the one edited.
        if (c == LineCell::Quantity) v.quantity = value;
        if (c == LineCell::Price) v.price = value;
        if (c == LineCell::TaxRate) v.taxRate = value;
        if (c == LineCell::NetPrice) v.netPrice = value;
        if (c == LineCell::Amount) v.amount = value;
        v = RecalculateInvoiceLine(kind, v, c);
        QVERIFY(near(v.price, price));
        QVERIFY(near(v.netPrice, netPrice));
        QVERIFY(near(v.amount, amount));
    }
};

HANLIN_TEST_MAIN(TstInvoices)
#include "tst_invoices.moc"
