// Stock limits: the minimum/maximum check, one row per pair, the list sums.
#include "stock/stocklimits.h"
#include "stockfixture.h"
#include "testdb.h"

#include <QTest>

using namespace hl;
using hl::test::failure;

// Each test function gets its own fresh database holding the fixture's item "A" through init, and
// cleanup drops it. The JC_KCSX row counts therefore see only what that function saved.
class TstStockLimits : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    // ID of the fixture item "A", set anew by init before every test.
    qint64 item = 0;

private slots:
    void init()
    {
        db = test::fresh();
        item = test::StockFixture(*db).item(QStringLiteral("A"));
    }
    void cleanup() { db.reset(); }

    void check_data()
    {
        QTest::addColumn<qint64>("warehouse");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<QString>("error");
        QTest::newRow("minimum above maximum") << qint64(1) << 10.0 << 5.0 << QStringLiteral("下限不能大于上限!!!");
        QTest::newRow("within") << qint64(1) << 5.0 << 10.0 << QString();
        QTest::newRow("equal") << qint64(1) << 10.0 << 10.0 << QString();
        // An upper of 0 with a lower of 10 is accepted rather than refused as a minimum above the
        // maximum.
        QTest::newRow("only a minimum") << qint64(1) << 10.0 << 0.0 << QString();
        // The lower limit exceeds the upper by 0.0000004, less than a rounding step, so the save
        // succeeds.
        QTest::newRow("below a rounding step") << qint64(1) << 10.0000004 << 10.0 << QString();
        QTest::newRow("negative minimum") << qint64(1) << -1.0 << 0.0 << QStringLiteral("上下限不能为负数");
        QTest::newRow("negative maximum") << qint64(1) << 0.0 << -5.0 << QStringLiteral("上下限不能为负数");
        QTest::newRow("no warehouse") << qint64(0) << 1.0 << 2.0 << QStringLiteral("请选择好仓库");
    }
    void check()
    {
        QFETCH(qint64, warehouse);
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(QString, error);
        // failure yields the thrown message, or an empty string when the save succeeds, so one
        // column covers both outcomes.
        QCOMPARE(failure([&] { SaveStockLimit(*db, test::administrator(), {warehouse, item, lower, upper}); }), error);
        const qint64 rows = db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_KCSX"));
        // A refused save must leave the table empty; an accepted one writes exactly one row.
        QCOMPARE(rows, error.isEmpty() ? 1 : 0);
    }

    void onePerPairAndSums()
    {
        const qint64 first = SaveStockLimit(*db, test::administrator(), {1, item, 5, 10});
        // Saving the same warehouse and item again returns the first row's ID and overwrites both
        // limits, including the upper of 0.
        QCOMPARE(SaveStockLimit(*db, test::administrator(), {1, item, 7, 0}), first);  // updates the pair's row
        SaveStockLimit(*db, test::administrator(), {2, item, 3, 4});
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_KCSX")), 2);
        const StockLimit one = StockLimitOf(*db, 1, item);
        QCOMPARE(one.lower, 7.0);
        QCOMPARE(one.upper, 0.0);

        auto figures = [&](qint64 warehouse) {
            const ListQuery q = StockLimitsQuery(warehouse, QStringLiteral("00000"));
            Rows r = db->exec(q.sql, q.values);
            QStringList out;
            while (r.next())
                out << QStringLiteral("%1:%2/%3").arg(r.value("wp_no").toString()).arg(r.value("xx1").toDouble()).arg(r.value("xx2").toDouble());
            return out;
        };
        // Warehouse 0 sums over all warehouses: lower 7 + 3 = 10, upper 0 + 4 = 4.
        QCOMPARE(figures(0), QStringList{QStringLiteral("A:10/4")});
        QCOMPARE(figures(2), QStringList{QStringLiteral("A:3/4")});
        // A warehouse with no limit row still lists the item, with both figures 0.
        QCOMPARE(figures(3), QStringList{QStringLiteral("A:0/0")});
    }
};

HANLIN_TEST_MAIN(TstStockLimits)
#include "tst_stocklimits.moc"
