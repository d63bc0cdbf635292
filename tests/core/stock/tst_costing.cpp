// Costing: the moving average, the cost a line takes, incremental re-costing
// of later lines and the fixed cost sheets.
#include "data/amounts.h"
#include "db/dblink.h"
#include "stock/balance.h"
#include "stock/costing.h"
#include "stock/costsheets.h"
#include "stockfixture.h"
#include "testdb.h"

#include <QTest>

using namespace hl;
using hl::test::failure;
using Line = hl::test::StockFixture::Line;

namespace {
const QDate d1(2026, 3, 1), d2(2026, 3, 2), d3(2026, 3, 3), d4(2026, 3, 4);
bool near(double a, double b) { return Equal(a, b, kPriceScale); }
}  // namespace

class TstCosting : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    std::unique_ptr<test::StockFixture> fx;
    Session boss;

    qint64 receipt(qint64 item, const QDate& d, double qty, double price, qint64 warehouse = 1, int kind = 11)
    {
        return fx->line({fx->document(kind, d), item, warehouse, qty, price, price});
    }
    qint64 issue(qint64 item, const QDate& d, double qty, double cost, qint64 warehouse = 1, int kind = 21, double price = 0)
    {
        return fx->line({fx->document(kind, d), item, warehouse, qty, price, cost});
    }
    // What a from-scratch computation gives every line whose cost follows the
    // average, in sequence order.
    void checkAgainstScratch(qint64 item)
    {
        Rows r = db->exec(QStringLiteral("SELECT autoid, sub_djlx, sub_ckid, sub_blxh, sub_wpdj, sub_cbj FROM dbjlsub WHERE sub_wpid = ? "
                                         "ORDER BY sub_blxh"),
                          {item});
        QList<QVariantList> lines;
        while (r.next())
            lines << QVariantList{r.value(0), r.value(1), r.value(2), r.value(3), r.value(4), r.value(5)};
        for (const QVariantList& l : lines) {
            const int kind = l[1].toInt();
            if (kind == 11 || kind == 12 || kind == 22)
                continue;
            const double expected = (kind != 21 && Greater(l[4].toDouble(), 0, kPriceScale))
                                        ? l[4].toDouble()
                                        : MovingAverageCost(*db, item, l[2].toLongLong(), l[3].toLongLong());
            QVERIFY2(near(l[5].toDouble(), expected), qPrintable(QStringLiteral("line %1: %2 != %3").arg(l[0].toString()).arg(l[5].toDouble()).arg(expected)));
        }
    }

private slots:
    void init()
    {
        db = test::fresh();
        fx = std::make_unique<test::StockFixture>(*db);
        boss.name = QStringLiteral("张三");
        boss.administrator = true;  // the rights are tested elsewhere
    }
    void cleanup()
    {
        fx.reset();
        db.reset();
    }

    void movingAverage()
    {
        const qint64 a = fx->item(QStringLiteral("A"));
        QCOMPARE(MovingAverageCost(*db, a, 0, 0), 0.0);  // no line at all
        receipt(a, d1, 10, 5);
        receipt(a, d1, 10, 7);
        receipt(a, d2, 10, 20, 2);
        const qint64 out = issue(a, d2, 5, 0);
        // Warehouse 1 only, before the issue's own sequence; all warehouses; a
        // receipt of the same day sorts before the issue.
        QVERIFY(near(MovingAverageCost(*db, a, 1, fx->sequence(out)), 6));
        QVERIFY(near(MovingAverageCost(*db, a, 0, fx->sequence(out)), (50 + 70 + 200) / 30.0));
        QVERIFY(near(MovingAverageCost(*db, a, 2, 0), 20));
        // An unapproved receipt does not count.
        fx->line({fx->document(11, d1), a, 1, 10, 100, 100, false});
        QVERIFY(near(MovingAverageCost(*db, a, 1, fx->sequence(out)), 6));

        // Once all stock has gone, the latest approved line's cost.
        const qint64 b = fx->item(QStringLiteral("B"));
        receipt(b, d1, 4, 3);
        issue(b, d2, 4, 3.5);
        issue(b, d3, 1, 9);  // negative stock
        QVERIFY(near(MovingAverageCost(*db, b, 1, 0), 9));
        QVERIFY(near(MovingAverageCost(*db, b, 1, SequenceBeforeDate(d3)), 3.5));

        // The quantity on hand is the stored balance: these lines were written
        // past posting, so it counts them once rebuilt, and no line beside it.
        QCOMPARE(StockQuantity(*db, 0, a), 0.0);
        RebuildStockBalance(*db);
        QVERIFY(Equal(StockQuantity(*db, 0, a), 25, kQuantityScale));
        QVERIFY(Equal(StockQuantity(*db, 2, a), 10, kQuantityScale));
        QVERIFY(Equal(StockQuantity(*db, 1, b), -1, kQuantityScale));
        QCOMPARE(StockQuantity(*db, 0, fx->item(QStringLiteral("C"))), 0.0);
    }

    void costAtApproval()
    {
        const qint64 a = fx->item(QStringLiteral("A"));
        receipt(a, d1, 10, 5);
        receipt(a, d1, 10, 7);
        const qint64 delivery = issue(a, d2, 2, 6, 1, 21, 12);  // sold at 12: still costed at the average
        const qint64 plainOther = issue(a, d2, 1, 6, 1, 23, 0);
        const qint64 pricedOther = issue(a, d2, 1, 8.5, 1, 23, 8.5);
        const qint64 purchaseReturn = issue(a, d2, 1, 4.25, 1, 12, 4.25);
        fx->line({fx->document(21, d2), a, 1, 1, 10, 6.75});  // the delivery a return refers to
        const qint64 delivered = fx->line({fx->document(21, d2), a, 1, 1, 10, 6.75});
        const qint64 linkedReturn = fx->line({fx->document(22, d3), a, 1, 1, 10, 0, true, delivered});
        const qint64 plainReturn = fx->line({fx->document(22, d3), a, 1, 1, 10, 0});
        const qint64 bought = fx->line({fx->document(11, d3), a, 1, 1, 9.5, 0});

        struct Case { const char* name; qint64 line; double cost; };
        const QList<Case> cases = {
            {"delivery priced 12", delivery, 6},
            {"other issue without price", plainOther, 6},
            {"other issue priced", pricedOther, 8.5},
            {"purchase return keeps its price", purchaseReturn, 4.25},
            {"return of a delivery line", linkedReturn, 6.75},
            {"purchase receipt keeps its price", bought, 9.5},
        };
        for (const Case& c : cases)
            QVERIFY2(near(LineCostPrice(*db, c.line), c.cost), c.name);
        // An unlinked return at the average before it.
        QVERIFY(near(LineCostPrice(*db, plainReturn), MovingAverageCost(*db, a, 1, fx->sequence(plainReturn))));
    }

    void fixedCostByEffectiveDate()
    {
        const qint64 f = fx->item(QStringLiteral("F"), QStringLiteral("设定成本"));
        const qint64 s1 = SaveCostSheet(*db, test::administrator(), [&] { auto s = NewCostSheetForm(*db, f, boss); s.cost = 4; s.effective = QDate(2026, 3, 1); s.entered = QDate(2026, 6, 1); return s; }());
        ApproveCostSheet(*db, boss, s1);
        // Entered earlier but effective later: the effective date decides.
        const qint64 s2 = SaveCostSheet(*db, test::administrator(), [&] { auto s = NewCostSheetForm(*db, f, boss); s.cost = 5; s.effective = QDate(2026, 5, 1); s.entered = QDate(2026, 1, 1); return s; }());
        ApproveCostSheet(*db, boss, s2);
        QVERIFY(near(ItemCost(*db, f, 0, QDate(2026, 4, 30)), 4));
        QVERIFY(near(ItemCost(*db, f, 0, QDate(2026, 5, 1)), 5));
        bool found = true;
        QCOMPARE(FixedCostAt(*db, f, QDate(2026, 2, 28), &found), 0.0);
        QVERIFY(!found);
        const qint64 l = issue(f, QDate(2026, 4, 2), 1, 0, 1, 23, 7);
        QVERIFY(near(LineCostPrice(*db, l), 4));
        // An item on the moving average ignores sheets.
        const qint64 m = fx->item(QStringLiteral("M"));
        receipt(m, d1, 2, 3);
        QVERIFY(near(ItemCost(*db, m, 0, d4), 3));
    }

    void recostLaterLines()
    {
        const qint64 a = fx->item(QStringLiteral("A"));
        const qint64 other = fx->item(QStringLiteral("O"));
        receipt(a, d1, 10, 5);
        const qint64 i1 = issue(a, d2, 5, 5);
        const qint64 laterReceipt = receipt(a, d3, 5, 11);
        const qint64 i2 = issue(a, d3, 5, 8);
        const qint64 r2 = fx->line({fx->document(22, d4), a, 1, 1, 10, 8, true, i2});
        const qint64 unapproved = fx->line({fx->document(23, d4), a, 1, 1, 0, 0, false});
        const qint64 elsewhere = issue(a, d4, 1, 99, 2);  // other warehouse, nothing there before
        const qint64 o1 = receipt(other, d1, 1, 1);
        const qint64 o2 = issue(other, d4, 1, 1);
        const qint64 v1 = fx->version(o1), v2 = fx->version(o2);

        // Nothing changed yet: nothing is rewritten.
        QCOMPARE(RecostItemLines(*db, a, SequenceBeforeDate(d1)), 2);  // only the two lines still off
        const qint64 unchangedVersion = fx->version(i1);
        QCOMPARE(RecostItemLines(*db, a, SequenceBeforeDate(d1)), 0);

        // A back-dated receipt of 10 at 8.
        const qint64 back = receipt(a, d1, 10, 8);
        QCOMPARE(LinesOffTheirCost(*db, a), (QList<qint64>{i1, i2, r2, unapproved}));
        QCOMPARE(RecostItemLines(*db, a, fx->sequence(back)), 4);
        QVERIFY(LinesOffTheirCost(*db, a).isEmpty());
        QVERIFY(near(fx->cost(i1), 6.5));
        QVERIFY(near(fx->cost(laterReceipt), 11));  // a purchase keeps its price
        QVERIFY(near(fx->cost(i2), (15 * 6.5 + 55) / 20.0));
        QVERIFY(near(fx->cost(r2), fx->cost(i2)));  // the return follows its delivery line
        QVERIFY(near(fx->cost(unapproved), fx->cost(i2)));
        QVERIFY(near(fx->cost(elsewhere), 0));
        QVERIFY(fx->version(i1) != unchangedVersion);
        checkAgainstScratch(a);
        // The other item is not touched.
        QCOMPARE(fx->version(o1), v1);
        QCOMPARE(fx->version(o2), v2);

        // Cancelling the back-dated receipt and re-costing returns every cost.
        db->exec(QStringLiteral("UPDATE dbjlsub SET sub_sh = 0 WHERE autoid = ?"), {back});
        RecostItemAfter(*db, a, fx->sequence(back));
        QVERIFY(near(fx->cost(i1), 5));
        QVERIFY(near(fx->cost(i2), 8));
        checkAgainstScratch(a);

        // A fixed-cost item is never re-costed.
        const qint64 f = fx->item(QStringLiteral("F"), QStringLiteral("设定成本"));
        receipt(f, d1, 1, 3);
        const qint64 fi = issue(f, d2, 1, 42);
        QCOMPARE(RecostItemLines(*db, f, 0), 0);
        QVERIFY(near(fx->cost(fi), 42));
    }

    void costSheets()
    {
        const qint64 f = fx->item(QStringLiteral("F"), QStringLiteral("设定成本"));
        const qint64 other = fx->item(QStringLiteral("O"));
        receipt(f, QDate(2026, 2, 1), 100, 2);
        const qint64 feb = issue(f, QDate(2026, 2, 20), 10, 2);
        const qint64 mar = issue(f, QDate(2026, 3, 15), 10, 0, 1, 23, 0);
        const qint64 apr = issue(f, QDate(2026, 4, 30), 10, 0);
        const qint64 may = fx->line({fx->document(21, QDate(2026, 5, 1)), f, 2, 10, 0, 0, false});
        const qint64 foreign = issue(other, QDate(2026, 3, 15), 1, 1.5);

        auto sheet = [&](double cost, const QDate& effective) {
            CostSheetForm s = NewCostSheetForm(*db, f, boss);
            s.cost = cost;
            s.effective = effective;
            return SaveCostSheet(*db, test::administrator(), s);
        };
        QCOMPARE(failure([&] { ApproveCostSheet(*db, boss, sheet(1, QDate())); }), QStringLiteral("执行日期不能为空"));
        const qint64 march = sheet(4, QDate(2026, 3, 1));
        const qint64 mayFirst = sheet(5, QDate(2026, 5, 1));
        ApproveCostSheet(*db, boss, march);
        ApproveCostSheet(*db, boss, mayFirst);
        const CostSheetForm approved = LoadCostSheetForm(*db, march);
        QVERIFY(approved.isApproved);
        QCOMPARE(approved.approver, boss.name);
        QCOMPARE(approved.approved, db->serverDate());

        QVERIFY(near(fx->cost(feb), 2));
        QVERIFY(near(fx->cost(mar), 4));
        QVERIFY(near(fx->cost(apr), 4));
        QVERIFY(near(fx->cost(may), 5));  // every warehouse, approved or not
        QVERIFY(near(fx->cost(foreign), 1.5));
        QVERIFY(LinesOffTheirCost(*db, f).isEmpty());
        db->exec(QStringLiteral("UPDATE dbjlsub SET sub_cbj = 4.5 WHERE autoid = ?"), {apr});
        QCOMPARE(LinesOffTheirCost(*db, f), QList<qint64>{apr});
        db->exec(QStringLiteral("UPDATE dbjlsub SET sub_cbj = 4 WHERE autoid = ?"), {apr});

        QCOMPARE(failure([&] { ApproveCostSheet(*db, boss, march); }), QStringLiteral("此单已经审核"));
        CostSheetForm edit = LoadCostSheetForm(*db, march);
        edit.cost = 9;
        QCOMPARE(failure([&] { SaveCostSheet(*db, test::administrator(), edit); }), QStringLiteral("此单已经审核，不能保存"));
        // A second sheet of the same effective date is refused and leaves nothing.
        const qint64 twin = sheet(7, QDate(2026, 3, 1));
        QCOMPARE(failure([&] { ApproveCostSheet(*db, boss, twin); }), QStringLiteral("同一个物料执行日期不能重复"));
        QVERIFY(!LoadCostSheetForm(*db, twin).isApproved);
        QVERIFY(near(fx->cost(mar), 4));

        // Cancelling the later sheet: its period takes the earlier sheet's cost.
        CancelCostSheet(*db, test::administrator(), mayFirst);
        QVERIFY(near(fx->cost(may), 4));
        QCOMPARE(failure([&] { CancelCostSheet(*db, test::administrator(), mayFirst); }), QStringLiteral("已经取消审核了"));
        const CostSheetForm cancelled = LoadCostSheetForm(*db, mayFirst);
        QVERIFY(!cancelled.isApproved);
        QVERIFY(cancelled.approver.isEmpty());
        QVERIFY(!cancelled.approved.isValid());

        // Cancelling the first sheet: its period goes back to the moving average.
        CancelCostSheet(*db, test::administrator(), march);
        QVERIFY(near(fx->cost(mar), 2));
        QVERIFY(near(fx->cost(apr), 2));
        QVERIFY(near(fx->cost(foreign), 1.5));

        // A cancelled sheet can be edited and approved again.
        CostSheetForm again = LoadCostSheetForm(*db, march);
        again.cost = 3;
        SaveCostSheet(*db, test::administrator(), again);
        ApproveCostSheet(*db, boss, march);
        QVERIFY(near(fx->cost(apr), 3));
    }

    // Lines without a warehouse (none or 0) are one bucket of their own: the
    // cost a line takes, a walk from any place and both checks agree on it.
    void linesWithoutWarehouse()
    {
        const qint64 a = fx->item(QStringLiteral("A"));
        const qint64 none = receipt(a, d1, 10, 5, 0);
        db->exec(QStringLiteral("UPDATE dbjlsub SET sub_ckid = NULL WHERE autoid = ?"), {none});
        receipt(a, d1, 10, 7, 0);
        receipt(a, d1, 10, 100, 1);  // another warehouse, outside the bucket
        const qint64 out = issue(a, d2, 5, 0, 0);
        QVERIFY(near(LineCostPrice(*db, out), 6));
        QCOMPARE(RecostItemLines(*db, a, fx->sequence(out) - 1), 1);
        QVERIFY(near(fx->cost(out), 6));
        // From a later place the running figures start from both kinds of line.
        const qint64 later = issue(a, d3, 5, 0, 0);
        QCOMPARE(RecostItemLines(*db, a, fx->sequence(later) - 1), 1);
        QVERIFY(near(fx->cost(later), 6));
        QVERIFY(LinesOffTheirCost(*db, a).isEmpty());
        QVERIFY(AllLinesOffTheirCost(*db).isEmpty());
    }

    // The whole-database pass reports exactly what the per-item check does,
    // over items of both methods, several warehouses and returns linked
    // within and across items and before their delivery line.
    void wholeDatabasePass()
    {
        const qint64 a = fx->item(QStringLiteral("A"));
        const qint64 b = fx->item(QStringLiteral("B"));
        const qint64 f = fx->item(QStringLiteral("F"), QStringLiteral("设定成本"));
        const qint64 u = fx->item(QStringLiteral("U"));
        receipt(a, d1, 10, 5);
        receipt(a, d1, 4, 9, 2);
        const qint64 aOut = issue(a, d2, 5, 5);
        const qint64 aOut2 = issue(a, d3, 2, 9, 2);
        const qint64 aBack = fx->line({fx->document(22, d3), a, 1, 1, 5, 5, true, aOut});
        receipt(b, d1, 10, 3);
        const qint64 bOut = issue(b, d2, 4, 3);
        // Linked to a delivery line of another item, or posted before its
        // delivery line: costed as a return of none, at the average.
        const qint64 bBack = fx->line({fx->document(22, d4), b, 1, 1, 9, 9, true, aOut2});
        const qint64 bOut2 = issue(b, d4, 1, 3);
        const qint64 bEarly = fx->line({fx->document(22, d4), b, 1, 1, 9, 9, true, bOut2});
        receipt(b, d4, 2, 20);  // between the early return and its delivery
        const qint64 bUnapproved = fx->line({fx->document(23, d4), b, 1, 1, 0, 3, false});
        receipt(f, d1, 10, 2);
        const qint64 fOut = issue(f, d3, 1, 2);
        CostSheetForm sheet = NewCostSheetForm(*db, f, boss);
        sheet.cost = 4;
        sheet.effective = d2;
        ApproveCostSheet(*db, boss, SaveCostSheet(*db, test::administrator(), sheet));
        // Only unapproved lines: not an item the check covers.
        fx->line({fx->document(23, d2), u, 1, 1, 0, 77, false});

        const auto perItem = [&] {
            QList<QPair<qint64, qint64>> out;
            Rows r = db->exec(QStringLiteral("SELECT DISTINCT sub_wpid FROM dbjlsub WHERE sub_sh = 1 ORDER BY sub_wpid"));
            QList<qint64> items;
            while (r.next())
                items << r.value(0).toLongLong();
            for (qint64 item : items)
                for (qint64 line : LinesOffTheirCost(*db, item))
                    out.append({item, line});
            return out;
        };
        const auto whole = [&] {
            QList<QPair<qint64, qint64>> out;
            for (const LineOffCost& l : AllLinesOffTheirCost(*db))
                out.append({l.item, l.line});
            return out;
        };
        const auto plant = [&](qint64 line, const QVariant& cost) {
            db->exec(QStringLiteral("UPDATE dbjlsub SET sub_cbj = ? WHERE autoid = ?"), {cost, line});
        };

        // Consistent after the fixture's own re-costing except what it left.
        for (qint64 item : {a, b})
            RecostItemLines(*db, item, 0);
        QCOMPARE(whole(), perItem());
        QVERIFY(whole().isEmpty());
        QVERIFY(near(fx->cost(bBack), 3));
        QVERIFY(near(fx->cost(bEarly), 3));
        QVERIFY(near(fx->cost(bOut2), 6.4));

        plant(aOut, 6);          // the return of it follows the stored 6 in the walk's place
        plant(aOut2, 1);         // another item's return does not read it
        plant(bOut, QVariant(QMetaType(QMetaType::Double)));  // no cost at all
        plant(bUnapproved, 1);
        plant(fOut, 4.5);
        const auto expected = perItem();
        QCOMPARE(whole(), expected);
        const QList<QPair<qint64, qint64>> planted{{a, aOut}, {a, aOut2}, {b, bOut}, {b, bUnapproved}, {f, fOut}};
        for (const auto& p : planted)
            QVERIFY2(expected.contains(p), qPrintable(QString::number(p.second)));
        QVERIFY(!expected.contains({a, aBack}));  // follows the recomputed delivery
        QVERIFY(!expected.contains({b, bBack}));

        for (qint64 item : {a, b, f})
            RecostItemFromScratch(*db, item);
        QVERIFY(near(fx->cost(fOut), 4));  // the sheet in force
        QCOMPARE(whole(), perItem());
        QVERIFY(whole().isEmpty());
    }
};

HANLIN_TEST_MAIN(TstCosting)
#include "tst_costing.moc"
