// What documents and orders give their print templates: columns by name and
// the balance variables read from the unit ledgers.
#include "data/amounts.h"
#include "data/error.h"
#include "db/record.h"
#include "reports/printdata.h"
#include "stock/documents.h"
#include "stock/orders.h"
#include "testdb.h"

#include <QTest>

using namespace hl;

namespace {

// The line amount is quantity times price, for example 3 × 10.5 = 31.5.
StockLine line(qint64 item, double qty, double price)
{
    StockLine l;
    l.item = item;
    l.quantity = qty;
    l.price = price;
    l.amount = qty * price;
    return l;
}

bool near(const QVariant& v, double expected)
{
    // Amounts are compared with Equal at kAmountScale rather than by exact floating-point
    // equality.
    return Equal(v.toDouble(), expected, kAmountScale);
}

}  // namespace

class TstPrintData : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    Session admin{1, QStringLiteral("管理员"), QStringLiteral("001"), QString(), true};
    // init fills these ids afresh for every test.
    qint64 warehouse = 0, customer = 0, supplier = 0, bolt = 0;
    // A fixed day lets dates be compared as text: the header shows 2024-01-15, and a delivery ten
    // days later shows 2024-01-25.
    const QDate day{2024, 1, 15};

    qint64 row(const QString& table, const QList<QPair<QString, QVariant>>& values) { return test::insertRow(*db, table, values); }
    StockDocument doc(int kind, qint64 unit, const QList<StockLine>& lines, const QDate& date)
    {
        StockDocument d;
        d.kind = kind;
        d.date = date;
        d.unit = unit;
        d.warehouse = warehouse;
        d.lines = lines;
        return d;
    }
    // Saves and approves in one call and returns the id. The balance variables are read from the
    // ledgers that approval writes.
    qint64 approved(const StockDocument& d) { return SaveAndApproveStockDocument(*db, admin, d); }

private slots:
    void init()
    {
        db = test::fresh();
        warehouse = row(QStringLiteral("JC_CKINFO"), {{"CK_NO", "01"}, {"CK_MC", "成品库"}});
        customer = row(QStringLiteral("JC_DWINFO"), {{"dw_no", "K1"}, {"dw_mc", "百联"}, {"dw_lx", "K"}, {"dw_lxr", "王经理"}});
        supplier = row(QStringLiteral("JC_DWINFO"), {{"dw_no", "G1"}, {"dw_mc", "宝钢"}, {"dw_lx", "G"}});
        // The bolt item carries an empty group mark, so it is a plain item that can go on document
        // lines.
        bolt = row(QStringLiteral("JC_WPINFO"), {{"WP_NO", "A001"}, {"WP_MC", "螺栓"}, {"WP_XH", "M8"}, {"WP_JLDW", "个"},
                                                 {"WP_CCBM", "A001"}, {"WP_SFXJ", QString()}});
        // Stock to sell from, and 500 owed to the supplier.
        approved(doc(11, supplier, {line(bolt, 100, 5)}, day.addDays(-5)));
    }
    void cleanup() { db.reset(); }

    void documentColumnsAndTotals()
    {
        // The two lines come to 31.5 + 0.5 = 32, which gives 总金额 and its capitals. Line numbering
        // xh starts at 1. The 备注 variable is built from the collection plus a fixed suffix, not
        // from the remark field.
        StockDocument d = doc(21, customer, {line(bolt, 3, 10.5), line(bolt, 2, 0.25)}, day);
        d.number = QStringLiteral("XS-1");
        d.collection = QStringLiteral("现金");
        d.remark = QStringLiteral("送到门口");
        const PrintData p = StockDocumentPrintData(*db, d);
        QCOMPARE(p.header.value("djbh").toString(), QStringLiteral("XS-1"));
        QCOMPARE(p.header.value("djrq").toString(), QStringLiteral("2024-01-15"));
        QCOMPARE(p.header.value("dw_mc").toString(), QStringLiteral("百联"));
        QCOMPARE(p.header.value("dw_lxr").toString(), QStringLiteral("王经理"));
        QCOMPARE(p.header.value("ck_mc").toString(), QStringLiteral("成品库"));
        QCOMPARE(p.header.value("djmc").toString(), QStringLiteral("销售出库单"));
        QCOMPARE(p.lines.size(), 2);
        QCOMPARE(p.lines[1].value("xh").toInt(), 2);
        QCOMPARE(p.lines[0].value("wp_no").toString(), QStringLiteral("A001"));
        QCOMPARE(p.lines[0].value("wp_mc").toString(), QStringLiteral("螺栓"));
        QCOMPARE(p.lines[0].value("wp_jldw").toString(), QStringLiteral("个"));
        QCOMPARE(p.lines[0].value("ck_mc").toString(), QStringLiteral("成品库"));
        QVERIFY(near(p.lines[0].value("sub_wpje"), 31.5));
        QVERIFY(near(p.variables.value(QStringLiteral("总金额")), 32));
        QCOMPARE(p.variables.value(QStringLiteral("大写金额")).toString(), AmountInCapitals(32));
        QCOMPARE(p.variables.value(QStringLiteral("备注")).toString(), QStringLiteral("现金,不含税"));
    }

    void balancesComeFromTheLedger()
    {
        // An earlier approved delivery leaves 100 owed, less 20 paid on it.
        StockDocument first = doc(21, customer, {line(bolt, 10, 12)}, day.addDays(-1));
        first.paid = 20;
        approved(first);

        // A new delivery of 30 (5 off), unsaved: the balance before it is the ledger's.
        StockDocument second = doc(21, customer, {line(bolt, 3, 10)}, day);
        second.discount = 5;
        PrintData p = StockDocumentPrintData(*db, second);
        QVERIFY(near(p.variables.value(QStringLiteral("上欠余额")), 100));
        QVERIFY(near(p.variables.value(QStringLiteral("本次余额")), 125));
        QVERIFY(near(p.variables.value(QStringLiteral("退货金额")), 0));

        // Approved, it does not count itself before itself.
        second.id = approved(second);
        second = LoadStockDocument(*db, second.id);
        p = StockDocumentPrintData(*db, second);
        QVERIFY(near(p.variables.value(QStringLiteral("上欠余额")), 100));
        QVERIFY(near(p.variables.value(QStringLiteral("本次余额")), 125));

        // A later document is not before an earlier one, neither by date
        // nor, on the same day, by approval.
        approved(doc(21, customer, {line(bolt, 1, 1000)}, day.addDays(3)));
        const qint64 sameDay = approved(doc(21, customer, {line(bolt, 1, 7)}, day));
        QVERIFY(near(StockDocumentPrintData(*db, second).variables.value(QStringLiteral("上欠余额")), 100));
        QVERIFY(near(StockDocumentPrintData(*db, LoadStockDocument(*db, sameDay)).variables.value(QStringLiteral("上欠余额")), 125));

        // A return on the day lowers the balance; approved, the journal gives the returned amount.
        const StockDocument ret = doc(22, customer, {line(bolt, 2, 10)}, day);
        p = StockDocumentPrintData(*db, ret);
        QVERIFY(near(p.variables.value(QStringLiteral("上欠余额")), 132));
        QVERIFY(near(p.variables.value(QStringLiteral("本次余额")), 112));
        QVERIFY(near(p.variables.value(QStringLiteral("退货金额")), 20));
        approved(ret);
        // second was approved before the return, yet once the return is approved second also
        // prints 退货金额 20. That figure is not limited to documents ordered before it.
        QVERIFY(near(StockDocumentPrintData(*db, second).variables.value(QStringLiteral("退货金额")), 20));
    }

    // An unapproved document prints the balance its approval will leave:
    // from the discounted total, not the lines' sum.
    void discountedTotalBeforeAndAfterApproval()
    {
        // The lines sum to 100 (jsje). The discounted total is 100 × 0.8 × 0.9 = 72 (zhje), and
        // the balance after the 2 paid is 70. The same 70 prints unsaved, saved and approved, with
        // no earlier customer debt, so 上欠余额 is 0.
        StockDocument d = doc(21, customer, {line(bolt, 10, 10)}, day);
        d.salesRate = 0.8;
        d.prepaidRate = 0.9;
        d.paid = 2;
        PrintData p = StockDocumentPrintData(*db, d);
        QVERIFY(near(p.header.value("jsje"), 100));
        QVERIFY(near(p.header.value("zhje"), 72));
        QVERIFY(near(p.variables.value(QStringLiteral("本次余额")), 70));

        d.id = SaveStockDocument(*db, admin, d);
        QVERIFY(near(StockDocumentPrintData(*db, LoadStockDocument(*db, d.id)).variables.value(QStringLiteral("本次余额")), 70));
        ApproveStockDocument(*db, admin, d.id);
        p = StockDocumentPrintData(*db, LoadStockDocument(*db, d.id));
        QVERIFY(near(p.variables.value(QStringLiteral("上欠余额")), 0));
        QVERIFY(near(p.variables.value(QStringLiteral("本次余额")), 70));
    }

    void supplierBalancesReadAsPayable()
    {
        // The opening receipt left 500 owed to the supplier; a return of 50 lowers it.
        const StockDocument ret = doc(12, supplier, {line(bolt, 10, 5)}, day);
        const PrintData p = StockDocumentPrintData(*db, ret);
        QVERIFY(near(p.variables.value(QStringLiteral("上欠余额")), 500));
        QVERIFY(near(p.variables.value(QStringLiteral("本次余额")), 450));
        QVERIFY(near(p.variables.value(QStringLiteral("退货金额")), 50));
        // Without a unit there is no balance.
        const PrintData loss = StockDocumentPrintData(*db, doc(61, 0, {line(bolt, 1, 5)}, day));
        QVERIFY(near(loss.variables.value(QStringLiteral("上欠余额")), 0));
        QVERIFY(near(loss.variables.value(QStringLiteral("本次余额")), 0));
        QCOMPARE(loss.header.value("dw_mc").toString(), QString());
    }

    void orderColumnsAndTotals()
    {
        OrderForm o;
        o.kind = OrderKind::Purchase;
        o.unitId = supplier;
        o.date = day;
        o.deliveryDate = day.addDays(10);
        o.warehouseId = warehouse;
        o.number = QStringLiteral("CD-1");
        OrderLineForm l;
        l.itemId = bolt;
        l.quantity = 4;
        l.price = 2.5;
        // Each line's amount is set directly to 10, so two lines total 20. The header carries a
        // pic key even though no picture was given.
        l.amount = 10;
        o.lines = {l, l};
        const PrintData p = OrderPrintData(*db, o);
        QCOMPARE(p.header.value("djmc").toString(), QStringLiteral("采购订单"));
        QCOMPARE(p.header.value("jhrq").toString(), QStringLiteral("2024-01-25"));
        QCOMPARE(p.header.value("dw_mc").toString(), QStringLiteral("宝钢"));
        QCOMPARE(p.lines.size(), 2);
        QCOMPARE(p.lines[0].value("wp_mc").toString(), QStringLiteral("螺栓"));
        QVERIFY(near(p.lines[0].value("sub_ddsl"), 4));
        QVERIFY(near(p.variables.value(QStringLiteral("总金额")), 20));
        QCOMPARE(p.variables.value(QStringLiteral("大写金额")).toString(), AmountInCapitals(20));
        QVERIFY(p.header.contains("pic"));
    }

    // The shipping mark printed is the one the window shows, saved or not.
    void orderPictureFollowsTheWindow()
    {
        OrderForm o = NewOrderForm(*db, admin, OrderKind::Purchase);
        o.unitId = supplier;
        o.date = day;
        o.deliveryDate = day.addDays(10);
        o.currency = QStringLiteral("RMB");
        OrderLineForm l;
        l.itemId = bolt;
        l.quantity = 1;
        l.price = 2;
        l.amount = 2;
        o.lines = {l};
        o.pictureChange = OrderForm::Picture::Set;
        o.picture = QByteArray("stored");
        // The saved order stores the picture "stored". Each case below prints from a copy of the
        // form with a different change mode: Keep prints the stored picture, Set prints the
        // form's, and Clear prints none.
        SaveOrder(*db, admin, o);

        const struct {
            OrderForm::Picture change;
            QByteArray formPicture, printed;
        } cases[] = {
            {OrderForm::Picture::Keep, QByteArray(), QByteArray("stored")},
            {OrderForm::Picture::Set, QByteArray("pasted"), QByteArray("pasted")},
            {OrderForm::Picture::Clear, QByteArray(), QByteArray()},
        };
        for (const auto& c : cases) {
            OrderForm shown = o;
            shown.pictureChange = c.change;
            shown.picture = c.formPicture;
            QCOMPARE(OrderPrintData(*db, shown).header.value("pic").toByteArray(), c.printed);
        }
    }

    void demoDocumentsAreThoseWithTheMostLines()
    {
        // Sales documents with 1, 3, 3 and 2 lines are saved. The first of the two three-line
        // documents is expected to win the tie.
        auto save = [&](int kind, int lines) {
            QList<StockLine> l;
            for (int i = 0; i < lines; ++i)
                l << line(bolt, 1, 1);
            return SaveStockDocument(*db, admin, doc(kind, customer, l, day));
        };
        auto order = [&](int lines) {
            OrderForm o;
            o.kind = OrderKind::Purchase;
            o.unitId = supplier;
            o.date = day;
            o.deliveryDate = day;
            o.warehouseId = warehouse;
            OrderLineForm l;
            l.itemId = bolt;
            l.quantity = 1;
            l.price = 1;
            l.amount = 1;
            for (int i = 0; i < lines; ++i)
                o.lines << l;
            return SaveOrder(*db, admin, o);
        };
        save(21, 1);
        const qint64 sale = save(21, 3);
        save(21, 3);  // a tie: the first one stays
        save(21, 2);
        // The only kind 11 document is init's receipt. Its sub_id is the id expected for kind 11.
        const qint64 receipt = db->queryInt(QStringLiteral("SELECT sub_id FROM dbjlsub WHERE sub_djlx = 11"));
        order(1);
        const qint64 purchase = order(2);
        order(1);

        QList<QPair<int, qint64>> got;
        for (const PrintSample& s : DocumentsWithMostLines(*db))
            got.append({s.kind, s.id});
        // Expected results are sales, then receipt, then the purchase order with two lines.
        // Single-line orders on either side lose.
        const QList<QPair<int, qint64>> expected = {{21, sale}, {11, receipt}, {int(OrderKind::Purchase), purchase}};
        QCOMPARE(got, expected);
    }

    // Groups print their mark; without batches the batch column prints blank.
    void stockStatusMarksGroupsAndBatches()
    {
        // One row is a group marked "*" and one a plain item with a null mark. Each has a batch
        // number that only the by-batch print keeps.
        const QList<QVariantMap> rows = {{{"wp_sfxj", "*"}, {"wp_no", "G"}, {"sub_ph", "P1"}, {"zsl", 8.0}, {"zje", 32.0}},
                                         {{"wp_sfxj", QVariant()}, {"wp_no", "A"}, {"sub_ph", "P2"}, {"zsl", 1.5}, {"zje", 3.0}}};
        for (bool byBatch : {false, true}) {
            const PrintData d = StockStatusPrintData(QStringLiteral("全部仓库"), QDate(2026, 3, 1), QStringLiteral("张三"), rows, byBatch);
            QCOMPARE(d.lines.size(), 2);
            QCOMPARE(d.lines.at(0).value(QStringLiteral("wp_sfxj")).toString(), QStringLiteral("*"));
            QCOMPARE(d.lines.at(1).value(QStringLiteral("wp_sfxj")).toString(), QString());
            QCOMPARE(d.lines.at(0).value(QStringLiteral("sub_ph")).toString(), byBatch ? QStringLiteral("P1") : QString());
            QCOMPARE(d.lines.at(1).value(QStringLiteral("sub_ph")).toString(), byBatch ? QStringLiteral("P2") : QString());
            // The total quantity 8 + 1.5 = 9.5 is the same whether or not batches are shown.
            QCOMPARE(d.variables.value(QStringLiteral("总数量")).toDouble(), 9.5);
        }
    }
};

HANLIN_TEST_MAIN(TstPrintData)
#include "tst_printdata.moc"
