// The queries that stand for stored procedures, on a small purchase fixture.
#include "reports/procedures.h"
#include "testdb.h"

#include <QTest>

using namespace hl;

class TstProcedures : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;

private slots:
    // Two suppliers and two items, plus orders 1 and 2 (approved and open), 3 (closed) and 4
    // (unapproved).
    void init()
    {
        db = test::fresh();
        db->exec(QStringLiteral("INSERT INTO JC_DWINFO (ID, dw_no, dw_mc, dw_lx) VALUES (1, 'G001', '宝钢', 'G'), (2, 'G002', '立创', 'G')"));
        db->exec(QStringLiteral("INSERT INTO JC_WPINFO (ID, WP_NO, WP_MC, WP_CCBM) VALUES (1, 'M001', '钢板', '0000100001'), "
                                "(2, 'M002', '钢管', '0000100002')"));
        // Approved open purchase orders; one closed, one unapproved.
        db->exec(QStringLiteral("INSERT INTO XS_DD (ID, djlx, DWID, DJBH, shzt, DJZT) VALUES (1, 2, 1, 'CD1', 1, 0), "
                                "(2, 2, 2, 'CD2', 1, 0), (3, 2, 1, 'CD3', 1, 1), (4, 2, 1, 'CD4', 0, 0)"));
        db->exec(QStringLiteral("INSERT INTO XS_DDSUB (AUTOID, SUB_FID, SUB_WPID, SUB_DDSL) VALUES (1, 1, 1, 10), (2, 1, 2, 0.3), "
                                "(3, 2, 1, 5), (4, 3, 1, 99), (5, 4, 1, 99)"));
        // Received 4, returned 1 on line 1; line 2 received in three parts with floating residue.
        db->exec(QStringLiteral("INSERT INTO dbjlsub (sub_id, sub_wpid, sub_ckid, sub_wpsl, sub_fg, sub_sh, sub_djlx, sub_ddsubid) VALUES "
                                "(1, 1, 1, 4, 1, 1, 11, 1), (2, 1, 1, 1, -1, 1, 12, 1), (3, 1, 1, 50, 1, 0, 11, 1), "
                                "(4, 2, 1, 0.1, 1, 1, 11, 2), (5, 2, 1, 0.2, 1, 1, 11, 2)"));
    }
    void cleanup() { db.reset(); }

    void outstandingPurchases()
    {
        {
            Rows r = OutstandingPurchaseBySupplier(*db);
            QVERIFY(r.next());
            QCOMPARE(r.value(QStringLiteral("dw_no")).toString(), QStringLiteral("G001"));
            QCOMPARE(r.value(QStringLiteral("ddsl")).toDouble(), 7.0);  // 10 - 4 + 1; line 2 is fully received
            QVERIFY(r.next());
            QCOMPARE(r.value(QStringLiteral("ddsl")).toDouble(), 5.0);
            QVERIFY(!r.next());
        }
        {
            Rows r = OutstandingPurchaseOfSupplier(*db, 1);
            QVERIFY(r.next());
            QCOMPARE(r.value(QStringLiteral("wp_no")).toString(), QStringLiteral("M001"));
            QCOMPARE(r.value(QStringLiteral("shsl")).toDouble(), 3.0);
            QVERIFY(!r.next());
        }
        {
            Rows r = OutstandingPurchaseByItem(*db);
            QVERIFY(r.next());
            // One row only: 12 is the 7 left on CD1 plus the 5 on CD2, and item 2 has nothing
            // outstanding.
            QCOMPARE(r.value(QStringLiteral("je")).toDouble(), 12.0);
            QVERIFY(!r.next());
        }
        {
            // Item 1 is outstanding on two open approved orders, giving one row each.
            Rows r = OutstandingPurchaseOfItem(*db, 1);
            int n = 0;
            while (r.next())
                ++n;
            QCOMPARE(n, 2);
        }
    }

    void orderStock()
    {
        // 3 is 4 received less 1 returned; the unapproved 50 and the lines of closed or unapproved
        // orders do not count.
        QCOMPARE(OrderStockQuantity(*db, QStringLiteral("0000100001")), 3.0);  // approved lines only
        // An unknown code yields 0 rather than a failure.
        QCOMPARE(OrderStockQuantity(*db, QStringLiteral("nope")), 0.0);
    }
};

HANLIN_TEST_MAIN(TstProcedures)
#include "tst_procedures.moc"
