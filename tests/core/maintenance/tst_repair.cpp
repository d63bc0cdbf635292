// "数据修复", "维护" and "成本重算": derived data rebuilt from its records,
// all or nothing.
#include "data/amounts.h"
#include "db/dblink.h"
#include "maintenance/demodata.h"
#include "maintenance/repair.h"
#include "stock/costing.h"
#include "stock/costsheets.h"
#include "stock/documents.h"
#include "stock/invariants.h"
#include "testdb.h"

#include <QTest>
#include <QThread>
#include <thread>

using namespace hl;

// Each test function gets a fresh database, with the demo company only where the test loads it. It
// then drives the repair commands with an administrator session or with clerk sessions that lack
// the administrator flag and may hold one grant.
class TstRepair : public QObject {
    Q_OBJECT

    std::unique_ptr<Database> db;
    // Administrator session, rebuilt in init before each test function.
    Session admin;

    // Operator 42 without the administrator flag. A non-empty grant first inserts an enabled
    // permission row (qxzt = 1) for that operator. Each call with a grant inserts another row.
    Session clerk(const QString& grant = {})
    {
        Session s;
        s.operatorId = 42;
        s.name = QStringLiteral("李四");
        if (!grant.isEmpty())
            test::insertRow(*db, QStringLiteral("SYS_CZYQXB1"), {{"qxmc", grant}, {"ryid", s.operatorId}, {"qxzt", 1}});
        return s;
    }
    // The finished quantity stored on one department row of a production order.
    double finished(qint64 row) { return db->queryDouble(QStringLiteral("SELECT SUB_WCSL FROM SC_SCZLDSUB_BM WHERE ID = ?"), {row}); }
    // Register rows of a document: maker, status, approver, approval date.
    QString registers(qint64 id, int kind)
    {
        QStringList out;
        // MYDJINFO rows contribute "maker/status". The JC_DJQXB rows that follow add approver and
        // ISO date, with a null approver or date shown as empty. For example,
        // "赵六/已审|赵六/已审/王五/2024-02-09". A doubled register row shows up as an extra piece.
        Rows m = db->exec(QStringLiteral("SELECT ZDY, DJZT FROM MYDJINFO WHERE DJID = ? AND DJLX = ?"), {id, kind});
        while (m.next())
            out << m.value(0).toString() + QLatin1Char('/') + m.value(1).toString();
        Rows q = db->exec(QStringLiteral("SELECT zdy, djzt, COALESCE(shy, ''), shrq FROM JC_DJQXB WHERE djid = ? AND djlx = ?"), {id, kind});
        while (q.next())
            out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toDate().toString(Qt::ISODate)}.join(
                QLatin1Char('/'));
        return out.join(QLatin1Char('|'));
    }
    // Everything "维护" may write, for before/after comparisons.
    QString snapshot()
    {
        // Three ordered lists joined by newlines: document makers, register makers with status,
        // and approval-register approvers. Equal text means none of these changed.
        QStringList out = test::columnOf(*db, QStringLiteral("SELECT CAST(ID AS VARCHAR(20)) || ':' || COALESCE(zdr, '') AS x FROM dbjl ORDER BY ID"), {},
                                         QStringLiteral("x"));
        out += test::columnOf(*db, QStringLiteral("SELECT CAST(DJID AS VARCHAR(20)) || ':' || COALESCE(ZDY, '') || DJZT AS x FROM MYDJINFO ORDER BY DJLX, DJID"), {},
                              QStringLiteral("x"));
        out += test::columnOf(*db, QStringLiteral("SELECT CAST(djid AS VARCHAR(20)) || ':' || COALESCE(shy, '') AS x FROM JC_DJQXB ORDER BY djlx, djid"), {},
                              QStringLiteral("x"));
        return out.join(QLatin1Char('\n'));
    }

private slots:
    // The demo company is not loaded here. Tests that need it load it themselves, and the others
    // run on an empty schema.
    void init()
    {
        db = test::fresh();
        admin = Session{};
        admin.operatorId = 1;
        admin.name = QStringLiteral("管理员");
        admin.administrator = true;
    }
    void cleanup() { db.reset(); }

    void repairDataRecomputesDepartmentsBalancesAndProgress()
    {
        LoadDemoCompany(*db);
        // Two production orders. Order 501 has two departments, and order 502 has two departments,
        // one of them with no finished quantity at all.
        test::insertRow(*db, QStringLiteral("SC_SCZLD"), {{"ID", 501}, {"DJBH", "SC501"}});
        test::insertRow(*db, QStringLiteral("SC_SCZLD"), {{"ID", 502}, {"DJBH", "SC502"}});
        const qint64 withSheets = test::insertRow(*db, QStringLiteral("SC_SCZLDSUB_BM"), {{"SUB_FID", 501}, {"SUB_BMMC", "装配"}, {"SUB_WCSL", 1}});
        const qint64 without = test::insertRow(*db, QStringLiteral("SC_SCZLDSUB_BM"), {{"SUB_FID", 501}, {"SUB_BMMC", "喷漆"}, {"SUB_WCSL", 7}});
        const qint64 otherOrder = test::insertRow(*db, QStringLiteral("SC_SCZLDSUB_BM"), {{"SUB_FID", 502}, {"SUB_BMMC", "装配"}, {"SUB_WCSL", 0}});
        test::insertRow(*db, QStringLiteral("SC_SCZLDSUB_BM"), {{"SUB_FID", 502}, {"SUB_BMMC", "喷漆"}});
        // Two sheets of the department, one of another department's name, one of another order.
        test::insertRow(*db, QStringLiteral("SC_JQGZ"), {{"sczldid", 501}, {"sjbmmc", "装配"}, {"SCSL", 2.5}});
        // Each sheet counts only for the department of the same order and name.
        test::insertRow(*db, QStringLiteral("SC_JQGZ"), {{"sczldid", 501}, {"sjbmmc", "装配"}, {"SCSL", 3}});
        test::insertRow(*db, QStringLiteral("SC_JQGZ"), {{"sczldid", 501}, {"sjbmmc", "包装"}, {"SCSL", 9}});
        test::insertRow(*db, QStringLiteral("SC_JQGZ"), {{"sczldid", 502}, {"sjbmmc", "装配"}, {"SCSL", 4}});
        // Wrong stored figures of the stock engine.
        db->exec(QStringLiteral("UPDATE hl_stock_balance SET quantity = quantity - 3"));
        // Every complete order is marked not complete. The two checks below confirm both planted
        // faults before the repair.
        db->exec(QStringLiteral("UPDATE XS_DD SET DJZT = 0 WHERE DJZT = 1"));
        QVERIFY(!CheckStockBalance(*db).isEmpty());
        QVERIFY(!CheckOrderProgress(*db).isEmpty());

        RepairData(*db, admin);
        // 2.5 + 3 from the two 装配 sheets of order 501. The 包装 sheet matches no department, so it
        // adds nothing.
        QCOMPARE(finished(withSheets), 5.5);
        // 喷漆 on order 501 has no sheet, so its stored 7 becomes 0.
        QCOMPARE(finished(without), 0.0);
        // The single 装配 sheet of order 502 gives 4.
        QCOMPARE(finished(otherOrder), 4.0);
        // The department row of order 502 that started with no finished quantity is filled in as
        // well.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM SC_SCZLDSUB_BM WHERE SUB_WCSL IS NULL")), 0);
        QVERIFY(CheckStockBalance(*db).isEmpty());
        QVERIFY(CheckOrderProgress(*db).isEmpty());
    }

    void repairDataWithoutProductionChangesNothing()
    {
        // On an empty database the repair succeeds and creates no department rows.
        RepairData(*db, admin);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM SC_SCZLDSUB_BM")), 0);
    }

    void maintainRebuildsRegistersFromEachDocument()
    {
        LoadDemoCompany(*db);
        // The lowest and highest approved deliveries. The check below ensures the two cases do not
        // land on one document.
        const qint64 approved = db->queryInt(QStringLiteral("SELECT MIN(ID) FROM dbjl WHERE DJLX = 21 AND sh = 1"));
        const qint64 noApprover = db->queryInt(QStringLiteral("SELECT MAX(ID) FROM dbjl WHERE DJLX = 21 AND sh = 1"));
        // A pending receipt with an empty maker and a stale approver, which the rebuild must
        // clear.
        const qint64 pending = test::insertRow(*db, QStringLiteral("dbjl"), {{"DJLX", 13}, {"djbh", "QR9"}, {"DJRQ", QDate(2024, 3, 1)}, {"zdr", ""}, {"sh", 0}, {"shy", "旧人"}});
        QVERIFY(approved != noApprover);
        // Gives the approved delivery its own approver, date and maker. The register's approver is
        // then set to the maker, so copying the maker would be caught.
        db->exec(QStringLiteral("UPDATE dbjl SET shy = '王五', shrq = ?, zdr = '赵六' WHERE ID = ?"), {QDate(2024, 2, 9), approved});
        db->exec(QStringLiteral("UPDATE dbjl SET shy = '' WHERE ID = ?"), {noApprover});
        // Stale and foreign rows: gone after the rebuild.
        db->exec(QStringLiteral("UPDATE JC_DJQXB SET shy = '赵六', shrq = NULL WHERE djid = ?"), {approved});
        // Foreign register rows, of kinds 301 and 302, that no document table holds.
        test::insertRow(*db, QStringLiteral("MYDJINFO"), {{"DJID", 9001}, {"DJLX", 301}, {"ZDY", "x"}});
        test::insertRow(*db, QStringLiteral("JC_DJQXB"), {{"djid", 9002}, {"djlx", 302}, {"zdy", "x"}});
        // Documents across the four document tables. The command must return this count and leave
        // exactly one MYDJINFO row for each.
        const qint64 documents = db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjl")) + db->queryInt(QStringLiteral("SELECT COUNT(*) FROM XS_DD")) +
                                 db->queryInt(QStringLiteral("SELECT COUNT(*) FROM sfd")) + db->queryInt(QStringLiteral("SELECT COUNT(*) FROM QL_TXZZ"));

        // The registers' table names as the saves write them.
        const QString tablesOfSaves = test::columnOf(*db, QStringLiteral("SELECT DISTINCT bm FROM MYDJINFO WHERE DJLX < 300 ORDER BY bm"), {}, QStringLiteral("bm")).join(QLatin1Char(','));

        // The bm table names must come out as the document saves wrote them.
        QCOMPARE(MaintainApprovalRegisters(*db, admin), int(documents));
        QCOMPARE(test::columnOf(*db, QStringLiteral("SELECT DISTINCT bm FROM MYDJINFO WHERE DJLX < 300 ORDER BY bm"), {}, QStringLiteral("bm")).join(QLatin1Char(',')),
                 tablesOfSaves);
        // Its own approver and date, never the maker.
        QCOMPARE(registers(approved, 21), QStringLiteral("赵六/已审|赵六/已审/王五/2024-02-09"));
        // The third field of the JC_DJQXB part, the approver, stays empty for the delivery whose
        // approver was blanked.
        QCOMPARE(registers(noApprover, 21).section(QLatin1Char('|'), 1).section(QLatin1Char('/'), 2, 2), QString());
        // The empty maker becomes the operator; a pending document shows no approver.
        QCOMPARE(db->scalar(QStringLiteral("SELECT zdr FROM dbjl WHERE ID = ?"), {pending}).toString(), admin.name);
        // The empty maker becomes the operator's name. The stale approver and the date are both
        // empty.
        QCOMPARE(registers(pending, 13), QStringLiteral("管理员/未审|管理员/未审//"));
        // The foreign rows of kinds 301 and 302 are removed from both registers.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM MYDJINFO WHERE DJLX IN (301, 302)")) +
                     db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_DJQXB WHERE djlx IN (301, 302)")),
                 0);
        // One pair per document; running it again changes nothing.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM MYDJINFO")), documents);
        // A second run over rebuilt registers must leave the snapshot unchanged.
        const QString once = snapshot();
        MaintainApprovalRegisters(*db, admin);
        QCOMPARE(snapshot(), once);
    }

    void maintainWithoutDocumentsChangesNothing()
    {
        const QString before = snapshot();
        // With no documents the command reports 0 and writes nothing.
        QCOMPARE(MaintainApprovalRegisters(*db, admin), 0);
        QCOMPARE(snapshot(), before);
    }

    // One run of "成本重算" clears every cost breach: a delivery off its
    // average with the return that follows it, a line off the fixed cost in
    // force, and the lines after them.
    void recostClearsEveryCostBreachInOneRun()
    {
        LoadDemoCompany(*db);
        QVERIFY(CheckLineCosts(*db).isEmpty());
        // The smallest delivery-line reference on a return line. It is then used as the autoid of
        // the delivery line that the return points at.
        const qint64 returned = db->queryInt(QStringLiteral("SELECT MIN(sub_xsddsubid) FROM dbjlsub WHERE sub_djlx = 22 AND sub_xsddsubid > 0"));
        QVERIFY(returned > 0);
        // An item with a delivery line that is not the returned line's item, so the two faults sit
        // on different items.
        const qint64 fixed = db->queryInt(QStringLiteral("SELECT MIN(sub_wpid) FROM dbjlsub WHERE sub_djlx = 21 AND sub_wpid NOT IN "
                                                         "(SELECT sub_wpid FROM dbjlsub WHERE autoid = ?)"),
                                          {returned});
        // Switches that item to the fixed-cost method. The approved sheet's cost of 3 takes effect
        // in 2000, before every demo document.
        db->exec(QStringLiteral("UPDATE JC_WPINFO SET wp_cbhx = ? WHERE ID = ?"), {QString::fromUtf8(kFixedCostMethod), fixed});
        CostSheetForm sheet = NewCostSheetForm(*db, fixed, admin);
        sheet.cost = 3;
        sheet.effective = QDate(2000, 1, 1);
        ApproveCostSheet(*db, admin, SaveCostSheet(*db, admin, sheet));
        QVERIFY(CheckLineCosts(*db).isEmpty());

        // Moves the delivery line, and every return line pointing at it, 3 off their cost.
        db->exec(QStringLiteral("UPDATE dbjlsub SET sub_cbj = sub_cbj + 3 WHERE autoid = ? OR sub_xsddsubid = ?"), {returned, returned});
        // Every line of the fixed-cost item now carries 4.5 instead of the sheet's 3.
        db->exec(QStringLiteral("UPDATE dbjlsub SET sub_cbj = 4.5 WHERE sub_wpid = ?"), {fixed});
        // Every line of both items after the first receipt.
        db->exec(QStringLiteral("UPDATE dbjlsub SET sub_cbj = sub_cbj * 2 WHERE sub_djlx IN (21, 23, 61) AND sub_wpid = "
                                "(SELECT sub_wpid FROM dbjlsub WHERE autoid = ?)"),
                 {returned});
        // At least three cost breaches must be seen before the single recost run.
        QVERIFY(CheckLineCosts(*db).size() >= 3);
        RecostLines(*db, admin);
        const auto left = CheckLineCosts(*db);
        QVERIFY2(left.isEmpty(), left.isEmpty() ? "" : qPrintable(left.first().detail));
        // A maximum of 3 means every line of the fixed-cost item was brought back to the sheet.
        QCOMPARE(db->queryDouble(QStringLiteral("SELECT MAX(sub_cbj) FROM dbjlsub WHERE sub_wpid = ?"), {fixed}), 3.0);
    }

    // The repair locks the items it rewrites as approval does: an approval of
    // one of them waits for it and costs from what it wrote, not from the
    // fault it repairs.
    void approvalWaitsForTheCostRepair()
    {
        // A minimal company with one warehouse, one customer and one item, so the costs can be
        // traced by hand.
        const qint64 warehouse = test::insertRow(*db, QStringLiteral("JC_CKINFO"), {{"CK_NO", "01"}, {"CK_MC", "成品库"}});
        const qint64 customer = test::insertRow(*db, QStringLiteral("JC_DWINFO"), {{"dw_no", "K1"}, {"dw_mc", "K1"}});
        const qint64 item = test::insertRow(*db, QStringLiteral("JC_WPINFO"), {{"WP_NO", "A"}, {"WP_MC", "A"}, {"WP_CCBM", "A"}});
        // A kind-21 document sells 4 units to the customer. Any other kind moves 10 units with no
        // unit set. The amount is quantity times price.
        const auto document = [&](int kind, double price, int day) {
            StockDocument d;
            d.kind = kind;
            d.date = QDate(2024, 3, day);
            d.warehouse = warehouse;
            d.unit = kind == 21 ? customer : 0;
            StockLine l;
            l.item = item;
            l.quantity = kind == 21 ? 4 : 10;
            l.price = price;
            l.amount = l.quantity * price;
            d.lines << l;
            return d;
        };
        // A receipt of 10 at 5 on day 1, an approved sale of 4 on day 2, and a draft sale on day
        // 3.
        SaveAndApproveStockDocument(*db, admin, document(13, 5, 1));
        const qint64 sold = SaveAndApproveStockDocument(*db, admin, document(21, 9, 2));
        const qint64 draft = SaveStockDocument(*db, admin, document(21, 9, 3));
        // Gives the approved sale's lines a cost of 9 instead of the receipt's 5.
        db->exec(QStringLiteral("UPDATE dbjlsub SET sub_cbj = 9 WHERE sub_id = ?"), {sold});
        QString e;
        std::thread worker;
        // RecostLines and the start of the worker both happen inside runAction. The approval on
        // the second connection therefore begins while the repair's action is still open.
        db->runAction([&] {
            RecostLines(*db, admin);
            worker = std::thread([&] {
                auto other = test::connectAgain(*db);
                e = test::failure([&] { ApproveStockDocument(*other, admin, draft); });
            });
            QThread::msleep(1000);  // the approval reaches the item and waits
        });
        // The worker is joined only after runAction has returned.
        worker.join();
        QVERIFY2(e.isEmpty(), qPrintable(e));
        // The draft is costed at 5, the repaired average, not from the planted 9.
        QVERIFY(Equal(db->queryDouble(QStringLiteral("SELECT sub_cbj FROM dbjlsub WHERE sub_id = ?"), {draft}), 5, kPriceScale));
        QVERIFY(CheckLineCosts(*db).isEmpty());
    }

    void commandsNeedTheirPermission()
    {
        LoadDemoCompany(*db);
        const QString before = snapshot();
        // A clerk without a grant is refused by each command with the same message, and the
        // snapshot shows nothing written.
        QCOMPARE(test::failure([&] { MaintainApprovalRegisters(*db, clerk()); }), QStringLiteral("无此权限"));
        QCOMPARE(test::failure([&] { RepairData(*db, clerk()); }), QStringLiteral("无此权限"));
        QCOMPARE(test::failure([&] { RecostLines(*db, clerk()); }), QStringLiteral("无此权限"));
        QCOMPARE(snapshot(), before);
        // The act_wh_ok grant admits the maintain command and act_sjxf_ok admits RepairData. No
        // grant for RecostLines is tried here.
        QVERIFY(test::failure([&] { MaintainApprovalRegisters(*db, clerk(QStringLiteral("act_wh_ok"))); }).isEmpty());
        QVERIFY(test::failure([&] { RepairData(*db, clerk(QStringLiteral("act_sjxf_ok"))); }).isEmpty());
    }

    void maintainFailureRollsEverythingBack()
    {
        LoadDemoCompany(*db);
        // Emptied makers on receipts give the maintain command something to write before it fails.
        db->exec(QStringLiteral("UPDATE dbjl SET zdr = '' WHERE DJLX = 11"));
        // The approval register refuses its first row, after the makers and
        // the first document's own register row are written.
        db->execRaw(QStringLiteral("ALTER TABLE JC_DJQXB DROP COLUMN djmc"));
        // The snapshot is taken after the damage, so it records the emptied makers.
        const QString before = snapshot();
        QVERIFY(!test::failure([&] { MaintainApprovalRegisters(*db, admin); }).isEmpty());
        // Equality shows the makers and MYDJINFO rows written before the failure were all undone.
        QCOMPARE(snapshot(), before);
    }
};

HANLIN_TEST_MAIN(TstRepair)
#include "tst_repair.moc"
