// Shared business functions: numbering, id counters, parameters, look-ups,
// permission probe, approval clean-up.
#include "db/dblink.h"
#include "data/parameters.h"
#include "data/toolkit.h"
#include "testdb.h"

#include <QTest>

using namespace hl;
using hl::test::failure;

// init gives each slot a fresh database and cleanup drops it, so counters and rows never carry
// from one slot to the next.
class TstDblink : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    QString today;

private slots:
    void init()
    {
        db = test::fresh();
        // Today's code comes from the server's date, not the local clock, so expected numbers
        // match what NextDocNo builds.
        today = TKVRTOOL::DateCode(db->serverDate());
    }
    void cleanup() { db.reset(); }

    void documentNumbers()
    {
        tdblink link(*db);
        // Seeded key: prefix + date + 001, then the stored value + 1.
        QCOMPARE(link.NextDocNo(3, QStringLiteral("ck_xsd")), QStringLiteral("XS") + today + QStringLiteral("001"));
        QCOMPARE(link.NextDocNo(3, QStringLiteral("ck_xsd")), QStringLiteral("XS") + today + QStringLiteral("002"));
        QCOMPARE(db->queryInt(QStringLiteral("SELECT js_hm FROM xt_js WHERE js_tb = 'ck_xsd'")), (today + "002").toLongLong());
        // Keys differ by case.
        QCOMPARE(link.NextDocNo(3, QStringLiteral("psd")), QStringLiteral("PS") + today + QStringLiteral("001"));
        // "psd" and "PSD" are separate rows with different prefixes.
        QCOMPARE(link.NextDocNo(3, QStringLiteral("PSD")), QStringLiteral("BS") + today + QStringLiteral("001"));

        // A stored number of an earlier day starts the serial again.
        db->exec(QStringLiteral("UPDATE xt_js SET js_hm = 20000101057 WHERE js_tb = 'SKD'"));
        // 20000101057 holds date 20000101 and serial 057; that date is earlier than today, so the
        // serial starts again at 001 with today's date.
        QCOMPARE(link.NextDocNo(3, QStringLiteral("SKD")), QStringLiteral("SK") + today + QStringLiteral("001"));

        // A number already given out for a later day (a clock running ahead)
        // is continued, not restarted.
        db->exec(QStringLiteral("UPDATE xt_js SET js_hm = 29991231004 WHERE js_tb = 'TX'"));
        // 29991231004 lies after today, so its date is kept and serial 004 becomes 005.
        QCOMPARE(link.NextDocNo(3, QStringLiteral("TX")), QStringLiteral("TX29991231005"));

        // Past 999 the serial grows a digit; the date never changes.
        db->exec(QStringLiteral("UPDATE xt_js SET js_hm = ? WHERE js_tb = 'FKD'"), {(today + "999").toLongLong()});
        // Serial 999 plus one gives 1000 with four digits, because padding never cuts the text.
        QCOMPARE(link.NextDocNo(3, QStringLiteral("FKD")), QStringLiteral("FK") + today + QStringLiteral("1000"));
        QCOMPARE(link.NextDocNo(3, QStringLiteral("FKD")), QStringLiteral("FK") + today + QStringLiteral("1001"));

        // A key without a row gets one with an empty prefix and keeps counting.
        QCOMPARE(link.NextDocNo(3, QStringLiteral("NEWKEY")), today + QStringLiteral("001"));
        QCOMPARE(link.NextDocNo(3, QStringLiteral("NEWKEY")), today + QStringLiteral("002"));
        // The count of one shows the second call reused the row made by the first.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM xt_js WHERE js_tb = 'NEWKEY'")), 1);
    }

    void numberRolledBackWithAction()
    {
        tdblink link(*db);
        try {
            // The Error raised inside runAction undoes the whole action, including the counter
            // step, so the call after it still gets 001.
            db->runAction([&] {
                link.NextDocNo(3, QStringLiteral("xsdd"));
                RaiseError(QStringLiteral("保存失败"));
            });
        } catch (const Error&) {
        }
        QCOMPARE(link.NextDocNo(3, QStringLiteral("xsdd")), QStringLiteral("XD") + today + QStringLiteral("001"));
    }

    void idCounters()
    {
        tdblink link(*db);
        db->exec(QStringLiteral("INSERT INTO JC_DJQXB (ID, djid) VALUES (7, 1)"));
        // No counter row: max + 1, and the row is made.
        QCOMPARE(link.NextId(QStringLiteral("JC_DJQXB"), QStringLiteral("id")), 8);
        // The counter row is stored under the upper-case table name, so a lower-case call finds
        // the same row.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT js FROM sys_js WHERE bm = 'JC_DJQXB'")), 8);
        QCOMPARE(link.NextId(QStringLiteral("jc_djqxb"), QStringLiteral("id")), 9);  // same counter whatever the case
        // A counter at 0 restarts from the table.
        db->exec(QStringLiteral("UPDATE sys_js SET js = 0 WHERE bm = 'JC_DJQXB'"));
        // With the counter at 0 the next id comes from the table's largest id, 7, giving 8 again.
        QCOMPARE(link.NextId(QStringLiteral("JC_DJQXB"), QStringLiteral("id")), 8);
        // Rows written with their own ids above the counter are never given again.
        db->exec(QStringLiteral("INSERT INTO JC_DJQXB (ID, djid) VALUES (20, 1)"));
        // The counter stood at 8 but the table now holds 20, so the larger of the two plus one,
        // 21, is given.
        QCOMPARE(link.NextId(QStringLiteral("JC_DJQXB"), QStringLiteral("id")), 21);
        // A table name that is not a plain identifier throws instead of being put into SQL.
        QVERIFY_THROWS_EXCEPTION(Error, link.NextId(QStringLiteral("no table; --"), QStringLiteral("id")));
    }

    void parameters()
    {
        db->exec(QStringLiteral("INSERT INTO JC_CKINFO (ID, CK_NO, CK_MC) VALUES (3, '01', '成品仓')"));
        db->exec(QStringLiteral("UPDATE sys_xtcs SET defvalue = '01' WHERE ID = 9"));
        db->exec(QStringLiteral("UPDATE sys_xtcs SET defvalue = '' WHERE ID = 25"));
        db->exec(QStringLiteral("UPDATE sys_xtcs SET value1 = 1 WHERE ID = 5"));
        tdblink link(*db);
        // Parameter 9 holds the warehouse code "01", which the link turns into warehouse id 3.
        QCOMPARE(link.defaultWarehouseId(), 3);
        QVERIFY(link.negativeStockAllowed());
        QCOMPARE(link.priceFormat(), QStringLiteral("0.0"));  // empty format
        QCOMPARE(link.amountFormat(), QStringLiteral("0.00"));
        // With the "0.00" amount format, 2.675 rounds half up to 2.68.
        QCOMPARE(link.roundAmount(2.675), 2.68);
        QCOMPARE(link.costMethod(), QStringLiteral("移动加权平均法"));

        // The accessor reads the row as it stands now; the link keeps what it read.
        QVERIFY(SystemSwitch(*db, Param::AllowNegativeStock));
        const qint64 version = db->queryInt(QStringLiteral("SELECT hl_rowver FROM sys_xtcs WHERE ID = 9"));
        SetSystemValue(*db, Param::DefaultWarehouse, QStringLiteral("02"));
        QCOMPARE(SystemValue(*db, Param::DefaultWarehouse), QStringLiteral("02"));
        // Each SetSystemValue raises the row's hl_rowver, which the stale-save check further down
        // relies on.
        QVERIFY(db->queryInt(QStringLiteral("SELECT hl_rowver FROM sys_xtcs WHERE ID = 9")) > version);
        QCOMPARE(link.defaultWarehouseId(), 3);
        // A database without the row reads the switch off and the value empty.
        db->exec(QStringLiteral("DELETE FROM sys_xtcs WHERE ID IN (5, 9)"));
        // Deleting the rows makes the switch read off and the value read empty, with no error.
        QVERIFY(!SystemSwitch(*db, Param::AllowNegativeStock));
        QCOMPARE(SystemValue(*db, Param::DefaultWarehouse), QString());
    }

    void parameterWindowSave()
    {
        ParameterSet set = LoadParameters(*db);
        QCOMPARE(set.costMethod, QStringLiteral("移动加权平均法"));
        for (ParameterRow& p : set.switches)
            p.on = p.id == 5;
        for (ParameterRow& p : set.values)
            if (p.id == 25)
                p.value = QStringLiteral("0.000");
        set.costMethod = QStringLiteral("设定成本");
        SaveParameters(*db, set);
        tdblink link(*db);
        QVERIFY(link.negativeStockAllowed());
        QVERIFY(!link.zeroPriceAllowed());
        QCOMPARE(link.priceFormat(), QStringLiteral("0.000"));
        QCOMPARE(link.costMethod(), QStringLiteral("设定成本"));

        // A window that loaded before another workstation saved is refused and changes nothing.
        ParameterSet stale = set;
        ParameterSet other = LoadParameters(*db);
        other.values.first().value = QStringLiteral("elsewhere");
        SaveParameters(*db, other);
        stale.costMethod = QStringLiteral("移动加权平均法");
        // The stale copy carries row versions from before the other save, so SaveParameters
        // refuses with this message.
        QCOMPARE(failure([&] { SaveParameters(*db, stale); }), QStringLiteral("此记录已被其他用户修改，请重新打开后再保存"));
        // Neither the cost method nor the value rows change, so the refused save leaves nothing
        // half written.
        QCOMPARE(tdblink(*db).costMethod(), QStringLiteral("设定成本"));
        QCOMPARE(LoadParameters(*db).values.first().value, QStringLiteral("elsewhere"));
        // Loaded again, it saves.
        ParameterSet fresh = LoadParameters(*db);
        fresh.costMethod = QStringLiteral("移动加权平均法");
        SaveParameters(*db, fresh);
        QCOMPARE(tdblink(*db).costMethod(), QStringLiteral("移动加权平均法"));
    }

    void lookups()
    {
        tdblink link(*db);
        // With no documents of either type the result is 0.
        QCOMPARE(link.LastWarehouse(11), 0);
        QCOMPARE(link.LastWarehouse(1), 0);
        db->exec(QStringLiteral("INSERT INTO dbjl (ID, DJLX, ckid, djbh) VALUES (1, 11, 4, 'a'), (2, 11, 5, 'b'), (3, 21, 6, 'c')"));
        db->exec(QStringLiteral("INSERT INTO XS_DD (ID, djlx, CKID, DJRQ) VALUES (1, 1, 7, '2024-01-05'), (2, 1, 8, '2024-01-04')"));
        // For type 11 the newest dbjl row by ID, 2, gives warehouse 5, and the type 21 row plays
        // no part.
        QCOMPARE(link.LastWarehouse(11), 5);
        // Type 1 reads XS_DD and takes the latest DJRQ, so ID 1 of 2024-01-05 gives 7 even though
        // ID 2 is higher.
        QCOMPARE(link.LastWarehouse(1), 7);

        db->exec(QStringLiteral("INSERT INTO JC_CKINFO (ID, CK_NO, CK_MC) VALUES (4, 'W4', '原料仓')"));
        QCOMPARE(link.WarehouseIdByCode(QStringLiteral("W4")), 4);
        QCOMPARE(link.WarehouseIdByName(QStringLiteral("原料仓")), 4);
        // An empty name finds no warehouse and returns 0.
        QCOMPARE(link.WarehouseIdByName(QString()), 0);
        // A value shaped like an SQL condition matches nothing and returns 0.
        QCOMPARE(link.WarehouseIdByCode(QStringLiteral("' or '1'='1")), 0);

        db->exec(QStringLiteral("INSERT INTO JC_WPINFO (ID, WP_NO, WP_CCBM) VALUES (9, 'P9', '0000100001')"));
        // The item is found by WP_CCBM, the tree code, not by WP_NO.
        QCOMPARE(link.ItemIdByCode(QStringLiteral("0000100001")), 9);

        QCOMPARE(link.LastCustomerPrice(1, 9), 0.0);
        db->exec(QStringLiteral("INSERT INTO JC_KHWPZL (id, dwid, wpid, wpdj, djrq) VALUES (1, 1, 9, 10, '2024-01-01'), "
                                "(2, 1, 9, 12.5, '2024-03-01'), (3, 2, 9, 99, '2024-05-01')"));
        // Of customer 1's prices for item 9, the one with the latest djrq, 12.5, wins; customer
        // 2's 99 is not considered.
        QCOMPARE(link.LastCustomerPrice(1, 9), 12.5);

        // Receivable balance: deliveries raise it, receipts settle it.
        db->exec(QStringLiteral("INSERT INTO JC_DWINFO (ID, dw_mc, dw_lx) VALUES (1, '客户甲', 'K'), (2, '供应商乙', 'G')"));
        db->exec(QStringLiteral("INSERT INTO ZW_ZWJL (DWID, DJLX, DJID, ZJJE, JSJE) VALUES (1, 21, 1, 100.1, 0), (1, 31, 2, 0, 150.2), "
                                "(2, 11, 3, 0, 80)"));
        // Unit 1 was raised by 100.1 and settled by 150.2, giving 100.1 - 150.2 = -50.1.
        QCOMPARE(link.UnitBalance(1), -50.1);
        // Unit 2, of type G, has only a JSJE of 80 and reads +80.
        QCOMPARE(link.UnitBalance(2), 80.0);
    }

    void permissionProbe()
    {
        db->exec(QStringLiteral("INSERT INTO SYS_CZYQXB1 (ryid, qxmc, qxzt) VALUES (5, '销售单录入', 1), (5, '采购单录入', 0)"));
        Session clerk{5, QStringLiteral("张伟"), QStringLiteral("05"), QString(), false};
        // A row with qxzt 1 grants the right, while qxzt 0 denies it.
        QVERIFY(HasPermission(*db, clerk, QStringLiteral("销售单录入")));
        QVERIFY(!HasPermission(*db, clerk, QStringLiteral("采购单录入")));
        QVERIFY(!HasPermission(*db, clerk, QStringLiteral("月结")));  // no row: no permission
        QVERIFY(!HasPermission(*db, clerk, QStringLiteral("' or '1'='1")));
        Session admin{1, QStringLiteral("管理员"), QStringLiteral("00"), QString(), true};
        // The session whose last field is true passes even though it has no permission row at all.
        QVERIFY(HasPermission(*db, admin, QStringLiteral("月结")));
    }

    void approvalCleanUp()
    {
        db->exec(QStringLiteral("INSERT INTO MYDJINFO (DJID, DJLX) VALUES (1, 21), (1, 11), (2, 21)"));
        db->exec(QStringLiteral("INSERT INTO JC_DJQXB (ID, djid, djlx) VALUES (1, 1, 21), (2, 1, 11)"));
        tdblink link(*db);
        link.DeletePending(1, 21);
        link.DeleteApprovalRecords(1, 21);
        // DeletePending removes only the MYDJINFO row matching both djid 1 and djlx 21, leaving
        // two of three.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM MYDJINFO")), 2);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_DJQXB WHERE djlx = 11")), 1);
        // DeleteApprovalRecords likewise removes only the row of type 21, and the type 11 row for
        // the same document remains.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_DJQXB")), 1);
    }

    void toolkitStatements()
    {
        // A statement that is only blanks returns false instead of being run.
        QVERIFY(!TKVRTOOL::ExecSql(*db, QStringLiteral("   ")));
        QVERIFY(TKVRTOOL::ExecSql(*db, QStringLiteral("INSERT INTO JC_BB (ID, BBFH) VALUES (?, ?)"), {5, QStringLiteral("RMB")}));
        QCOMPARE(TKVRTOOL::QueryInt(*db, QStringLiteral("SELECT ID FROM JC_BB WHERE BBFH = ?"), {QStringLiteral("RMB")}), 5);
        QCOMPARE(TKVRTOOL::QueryInt(*db, QStringLiteral("SELECT ID FROM JC_BB WHERE BBFH = 'none'")), 0);  // no row
        // The server date is expected to equal the local current date.
        QCOMPARE(TKVRTOOL::ServerDate(*db), QDate::currentDate());
    }

    void pinyinByTable()
    {
        // Initials come from the RS_HZZD table in the database rather than from a built-in table.
        QCOMPARE(TKVRTOOL::PinyinInitialsByTable(*db, QStringLiteral("华盛机械")), QStringLiteral("HSJX"));
        // Quote kept, unknown ASCII kept, a Chinese character without a reading: "?".
        QCOMPARE(TKVRTOOL::PinyinInitialsByTable(*db, QStringLiteral("O'钢a，")), QStringLiteral("O'Ga?"));
        // A dictionary that cannot be read is an error, not "????".
        db->execRaw(QStringLiteral("ALTER TABLE RS_HZZD RENAME TO RS_HZZD_gone"));
        // With the table renamed away, the lookup must throw DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, TKVRTOOL::PinyinInitialsByTable(*db, QStringLiteral("华盛机械")));
    }
};

HANLIN_TEST_MAIN(TstDblink)
#include "tst_dblink.moc"
