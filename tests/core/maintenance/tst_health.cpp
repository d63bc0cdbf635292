// The data-health check finds each kind of breach planted by direct SQL,
// names the row behind it, and its repair clears it.
#include "data/amounts.h"
#include "data/doctypes.h"
#include "db/dblink.h"
#include "maintenance/demodata.h"
#include "maintenance/health.h"
#include "testdb.h"

#include <QTest>

using namespace hl;

// Registers HealthRepair with Qt's meta-type system, so it can be a QTest data column and be read
// back with QFETCH in plantedBreach.
Q_DECLARE_METATYPE(hl::HealthRepair)

class TstHealth : public QObject {
    Q_OBJECT

    std::unique_ptr<Database> db;
    // Administrator session handed to RunHealthRepair. init rebuilds it before every test
    // function.
    Session admin;

    // Placeholders in a planting statement: the ids the demo company holds.
    QString resolve(QString sql)
    {
        // Each entry pairs a placeholder with a query for the lowest id of one kind of record the
        // demo company holds. A planting statement then hits a real approved delivery, receipt,
        // complete order, category, item, unit, delivery line, money document or transfer.
        const struct {
            const char* key;
            const char* query;
        } ids[] = {
            {"{delivery}", "SELECT MIN(ID) FROM dbjl WHERE DJLX = 21 AND sh = 1"},
            {"{receipt}", "SELECT MIN(ID) FROM dbjl WHERE DJLX = 11 AND sh = 1"},
            {"{order}", "SELECT MIN(ID) FROM XS_DD WHERE DJZT = 1"},
            {"{category}", "SELECT MIN(ID) FROM JC_WPINFO WHERE WP_SFXJ = '*'"},
            {"{item}", "SELECT MIN(ID) FROM JC_WPINFO WHERE COALESCE(WP_SFXJ, '') <> '*'"},
            {"{unit}", "SELECT MIN(ID) FROM JC_DWINFO WHERE COALESCE(dw_sfxj, '') <> '*'"},
            {"{line}", "SELECT MIN(autoid) FROM dbjlsub WHERE sub_djlx = 21 AND sub_sh = 1"},
            {"{money}", "SELECT MIN(ID) FROM sfd WHERE DJLX = 31 AND SH = 1"},
            {"{transfer}", "SELECT MIN(ID) FROM QL_TXZZ WHERE SH = 1"},
        };
        // Each key found in the text has every occurrence replaced by the number its query returns
        // at that moment. For example, "{order}" becomes the lowest id of an order with DJZT = 1.
        // The queries read the current data, so resolving the same text after a plant can give a
        // different id. Text without placeholders comes back unchanged.
        for (const auto& i : ids)
            if (sql.contains(QLatin1String(i.key)))
                sql.replace(QLatin1String(i.key), QString::number(db->queryInt(QString::fromLatin1(i.query))));
        return sql;
    }

private slots:
    // Runs before every test function, so each data row of plantedBreach plants into a freshly
    // loaded, untouched demo company.
    void init()
    {
        db = test::fresh();
        LoadDemoCompany(*db);
        // The session is reset first so that no field from an earlier test survives. Only the
        // operator id, name and administrator flag are set.
        admin = Session{};
        admin.operatorId = 1;
        admin.name = QStringLiteral("管理员");
        admin.administrator = true;
    }
    // Drops the database after each test function, so the next init starts from an empty one.
    void cleanup() { db.reset(); }

    void soundDemoHasNoBreach()
    {
        // The progress callback must never report more done than total. It also counts how often
        // it is called.
        int calls = 0;
        const QList<HealthBreach> breaches = RunHealthCheck(*db, [&](int done, int total, const QString&) {
            QVERIFY(done <= total);
            ++calls;
        });
        for (const HealthBreach& b : breaches)
            qWarning("%s: %s", qPrintable(b.check), qPrintable(b.detail));
        QVERIFY(breaches.isEmpty());
        // The callback is called exactly once more than there are registered checks.
        QCOMPARE(calls, int(HealthChecks().size()) + 1);
    }

    // Each row lists one or more planting statements with placeholders, the check that must report
    // the breach, a query for the text its detail must contain, and the repair the breach must
    // name.
    void plantedBreach_data()
    {
        QTest::addColumn<QStringList>("plant");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("names");  // a query giving the text the detail must hold
        QTest::addColumn<HealthRepair>("repair");
        const auto R = [](const char* s) { return QString::fromUtf8(s); };
        // Adds 5 to the stored balance of the lowest item id. The detail must name that item as
        // "物品 " followed by its id.
        QTest::newRow("balance") << QStringList{R("UPDATE hl_stock_balance SET quantity = quantity + 5 WHERE wpid = (SELECT MIN(wpid) FROM hl_stock_balance)")}
                                 << R("库存余额") << R("SELECT '物品 ' || CAST(MIN(wpid) AS VARCHAR(20)) FROM hl_stock_balance")
                                 << HealthRepair::RepairData;
        // Marks the complete order as not complete, so its stored progress no longer matches its
        // deliveries.
        QTest::newRow("order progress") << QStringList{R("UPDATE XS_DD SET DJZT = 0 WHERE ID = {order}")} << R("订单进度")
                                        << R("SELECT DJBH FROM XS_DD WHERE ID = {order}") << HealthRepair::RepairData;
        // Raises the stored cost of the first approved delivery line by 3. The detail must name
        // that line's autoid.
        QTest::newRow("line cost") << QStringList{R("UPDATE dbjlsub SET sub_cbj = COALESCE(sub_cbj, 0) + 3 WHERE autoid = {line}")} << R("成本")
                                   << R("SELECT '明细 ' || CAST({line} AS VARCHAR(20))") << HealthRepair::RecostLines;
        // Deletes the approval-register row of the first approved receipt, while its MYDJINFO row
        // stays.
        QTest::newRow("register missing") << QStringList{R("DELETE FROM JC_DJQXB WHERE djid = {receipt} AND djlx = 11")} << R("审批登记")
                                          << R("SELECT djbh FROM dbjl WHERE ID = {receipt}") << HealthRepair::MaintainRegisters;
        // Copies the first delivery's MYDJINFO row, so that document has two register rows.
        QTest::newRow("register doubled") << QStringList{R("INSERT INTO MYDJINFO (DJID, DJLX, ZDY, DJBH, DJZT) SELECT DJID, DJLX, ZDY, DJBH, DJZT "
                                                           "FROM MYDJINFO WHERE DJID = {delivery} AND DJLX = 21")}
                                          << R("审批登记") << R("SELECT djbh FROM dbjl WHERE ID = {delivery}") << HealthRepair::MaintainRegisters;
        QTest::newRow("register approver") << QStringList{R("UPDATE JC_DJQXB SET shy = 'x' WHERE djid = {delivery} AND djlx = 21")} << R("审批登记")
                                           << R("SELECT djbh FROM dbjl WHERE ID = {delivery}") << HealthRepair::MaintainRegisters;
        QTest::newRow("register approval date lost") << QStringList{R("UPDATE JC_DJQXB SET shrq = NULL WHERE djid = {delivery} AND djlx = 21")} << R("审批登记")
                                                << R("SELECT djbh FROM dbjl WHERE ID = {delivery}") << HealthRepair::MaintainRegisters;
        QTest::newRow("register approval date wrong") << QStringList{R("UPDATE JC_DJQXB SET shrq = '2001-01-01' WHERE djid = {delivery} AND djlx = 21")}
                                                      << R("审批登记") << R("SELECT djbh FROM dbjl WHERE ID = {delivery}") << HealthRepair::MaintainRegisters;
        QTest::newRow("register status") << QStringList{R("UPDATE MYDJINFO SET DJZT = '未审' WHERE DJID = {receipt} AND DJLX = 11")} << R("审批登记")
                                         << R("SELECT djbh FROM dbjl WHERE ID = {receipt}") << HealthRepair::MaintainRegisters;
        // Adds a register row for an id and kind 302 that no document has. The detail must carry
        // "id 987654".
        QTest::newRow("register orphan") << QStringList{R("INSERT INTO MYDJINFO (DJID, DJLX, ZDY, DJBH, DJZT) VALUES (987654, 302, 'a', 'W1', '未审')")}
                                         << R("审批登记") << R("SELECT 'id 987654'") << HealthRepair::MaintainRegisters;
        // Both the document and its register lose the approver, so the register still matches the
        // document. The repair is None, so plantedBreach stops before repairing.
        QTest::newRow("no approver") << QStringList{R("UPDATE dbjl SET shy = '' WHERE ID = {delivery}"),
                                                    R("UPDATE JC_DJQXB SET shy = '' WHERE djid = {delivery} AND djlx = 21")}
                                     << R("无审核人") << R("SELECT djbh FROM dbjl WHERE ID = {delivery}") << HealthRepair::None;
        QTest::newRow("category unmarked") << QStringList{R("UPDATE JC_WPINFO SET WP_SFXJ = '' WHERE ID = {category}")} << R("编码树")
                                           << R("SELECT WP_CCBM FROM JC_WPINFO WHERE ID = {category}") << HealthRepair::RepairCodeTrees;
        QTest::newRow("item count") << QStringList{R("UPDATE JC_WPINFO SET WP_XJCS = 4 WHERE ID = {item}")} << R("编码树")
                                    << R("SELECT WP_CCBM FROM JC_WPINFO WHERE ID = {item}") << HealthRepair::RepairCodeTrees;
        QTest::newRow("unit marked") << QStringList{R("UPDATE JC_DWINFO SET dw_sfxj = '*' WHERE ID = {unit}")} << R("编码树")
                                     << R("SELECT dw_bcbm FROM JC_DWINFO WHERE ID = {unit}") << HealthRepair::RepairCodeTrees;
        // Production order 777 has one department row that claims 3 finished but has no work
        // sheets. plantedBreach also checks that the breach points at document 777 of the
        // production-order kind.
        QTest::newRow("department") << QStringList{R("INSERT INTO SC_SCZLD (ID, DJBH) VALUES (777, 'SC777')"),
                                                   R("INSERT INTO SC_SCZLDSUB_BM (ID, SUB_FID, SUB_BMMC, SUB_WCSL) VALUES (778, 777, '装配', 3)")}
                                    << R("生产部门完工数") << R("SELECT 'SC777'") << HealthRepair::RepairData;
        QTest::newRow("ledger") << QStringList{R("UPDATE ZW_ZWJL SET ZJJE = ZJJE + 1 WHERE DJLX = 21 AND DJID = {delivery}")} << R("往来账")
                                << R("SELECT '单据 ' || CAST({delivery} AS VARCHAR(20))") << HealthRepair::RebuildLedgers;
        QTest::newRow("ledger missing") << QStringList{R("DELETE FROM ZW_ZWJL WHERE DJLX = 21 AND DJID = {delivery}")} << R("往来账")
                                        << R("SELECT '单据 ' || CAST({delivery} AS VARCHAR(20))") << HealthRepair::RebuildLedgers;
        // Adds a ledger entry for a delivery id that does not exist. It is expected under 往来余额 and
        // names the unit, not the document.
        QTest::newRow("ledger orphan") << QStringList{R("INSERT INTO ZW_ZWJL (DJLX, DJID, DWID, DJRQ, ZJJE, JSJE) VALUES (21, 987654, {unit}, '2024-01-05', 8, 0)")}
                                       << R("往来余额") << R("SELECT '单位 ' || CAST({unit} AS VARCHAR(20))") << HealthRepair::RebuildLedgers;
        QTest::newRow("money wrong") << QStringList{R("UPDATE ZW_ZKJL SET zjje = zjje + 1 WHERE djlx = 31 AND djid = (SELECT MIN(autoid) FROM sfdsub WHERE sub_fid = {money})")}
                                     << R("收付款流水") << R("SELECT DJBH FROM sfd WHERE ID = {money}") << HealthRepair::RebuildLedgers;
        QTest::newRow("money journal missing") << QStringList{R("DELETE FROM CW_JCJL WHERE djlx = 31 AND fid = {money}")} << R("收付款流水")
                                               << R("SELECT DJBH FROM sfd WHERE ID = {money}") << HealthRepair::RebuildLedgers;
        // Adds a money-ledger row whose document id matches no money line.
        QTest::newRow("money orphan") << QStringList{R("INSERT INTO ZW_ZKJL (djlx, djid, zkid, djrq, zjje, jsje) VALUES (31, 987654, 1, '2024-01-05', 7, 0)")}
                                      << R("收付款流水") << R("SELECT '987654'") << HealthRepair::RebuildLedgers;
        // Removing a transfer's kind-92 ledger rows must show up under the money checks, not a
        // transfer check of its own.
        QTest::newRow("transfer missing") << QStringList{R("DELETE FROM ZW_ZKJL WHERE djlx = 92 AND djid = {transfer}")} << R("收付款流水")
                                          << R("SELECT DJBH FROM QL_TXZZ WHERE ID = {transfer}") << HealthRepair::RebuildLedgers;
    }

    void plantedBreach()
    {
        QFETCH(QStringList, plant);
        QFETCH(QString, check);
        QFETCH(QString, names);
        QFETCH(HealthRepair, repair);
        // The expected name is read before any planting. Plants such as the order-progress one
        // change the very rows the placeholder query selects, so resolving afterwards could name
        // another record.
        const QString name = db->scalar(resolve(names)).toString();
        // QString::contains returns true for an empty string. A names query that matched nothing
        // would therefore make the detail test pass no matter what, so an empty name fails here
        // first.
        QVERIFY(!name.isEmpty());
        // Statements run in the listed order, each resolved just before it runs. The no-approver
        // row needs both of its statements.
        for (const QString& sql : plant)
            db->exec(resolve(sql));
        // Only breaches of the expected check are kept, and only the first is examined. Breaches a
        // plant causes in other checks are ignored.
        QList<HealthBreach> found;
        for (const HealthBreach& b : RunHealthCheck(*db))
            if (b.check == check)
                found << b;
        QVERIFY2(!found.isEmpty(), qPrintable(check));
        QVERIFY2(found.first().detail.contains(name), qPrintable(found.first().detail + QStringLiteral(" / ") + name));
        QCOMPARE(found.first().repair, repair);
        if (check == QStringLiteral("生产部门完工数"))
            QCOMPARE(std::pair(found.first().documentId, found.first().documentKind), std::pair(qint64(777), int(DocKinds::ProductionOrder)));
        // A breach naming no repair has nothing more to test.
        if (repair == HealthRepair::None)
            return;
        // After the named repair, no breach of this check may remain. Other checks are not
        // asserted here.
        RunHealthRepair(*db, admin, repair);
        for (const HealthBreach& b : RunHealthCheck(*db))
            QVERIFY2(b.check != check, qPrintable(b.detail));
    }

    // On sound data the rebuild writes the same ledgers again; planted faults
    // of every ledger check go at once and nothing else moves.
    void rebuildLedgersChangesOnlyWhatIsWrong()
    {
        // Dumps the five ledger tables, each in a fixed order, as "kind/id/unit/amount/amount"
        // lines. Amounts are rounded to kAmountScale, so tiny floating-point differences do not
        // count as changes. The CW_JCJL ordering uses ID, but ID itself is not in the output.
        const auto ledgers = [&] {
            QStringList out;
            for (const char* sql : {"SELECT DJLX, DJID, DWID, ZJJE, JSJE FROM ZW_ZWJL ORDER BY DJLX, DJID, DWID",
                                    "SELECT DJLX, DJID, DWID, ZJJE, JSJE FROM ZW_ZWJLF ORDER BY DJLX, DJID, DWID",
                                    "SELECT djlx, djid, zkid, zjje, jsje FROM ZW_ZKJL ORDER BY djlx, djid, zkid",
                                    "SELECT djlx, fid, dwid, COALESCE(skje, 0), COALESCE(yhje, 0) FROM CW_JCJL ORDER BY djlx, fid, ID",
                                    "SELECT djlx, fid, dwid, COALESCE(fkje, 0), COALESCE(yhje, 0) FROM CW_JCJL1 ORDER BY djlx, fid, ID"}) {
                Rows r = db->exec(QString::fromLatin1(sql));
                while (r.next())
                    out << QStringLiteral("%1/%2/%3/%4/%5")
                               .arg(r.value(0).toLongLong())
                               .arg(r.value(1).toLongLong())
                               .arg(r.value(2).toLongLong())
                               .arg(Round(r.value(3).toDouble(), kAmountScale))
                               .arg(Round(r.value(4).toDouble(), kAmountScale));
            }
            return out;
        };
        // The ledgers of the sound demo company, the reference for both comparisons below.
        const QStringList sound = ledgers();
        QVERIFY(!sound.isEmpty());
        RunHealthRepair(*db, admin, HealthRepair::RebuildLedgers);
        // A rebuild on sound data must reproduce every row exactly, with no row added or dropped.
        QCOMPARE(ledgers(), sound);

        // One fault per ledger kind, all planted together: a changed delivery amount, a missing
        // receipt entry, an orphan return entry, a changed settled amount on a kind-91 transfer
        // row, and a missing money journal.
        for (const char* sql : {"UPDATE ZW_ZWJL SET ZJJE = ZJJE + 1 WHERE DJLX = 21 AND DJID = {delivery}",
                                "DELETE FROM ZW_ZWJLF WHERE DJLX = 11 AND DJID = {receipt}",
                                "INSERT INTO ZW_ZWJL (DJLX, DJID, DWID, DJRQ, ZJJE, JSJE) VALUES (22, 987654, {unit}, '2024-01-05', 8, 0)",
                                "UPDATE ZW_ZKJL SET jsje = jsje + 2 WHERE djlx = 91 AND djid = {transfer}",
                                "DELETE FROM CW_JCJL WHERE djlx = 31 AND fid = {money}"})
            db->exec(resolve(QString::fromLatin1(sql)));
        QVERIFY(!RunHealthCheck(*db).isEmpty());
        // A single rebuild must clear all five faults at once.
        RunHealthRepair(*db, admin, HealthRepair::RebuildLedgers);
        // Prints any breaches still left, so a failure of the next assertion shows what remained.
        for (const HealthBreach& b : RunHealthCheck(*db))
            qWarning("%s: %s", qPrintable(b.check), qPrintable(b.detail));
        QVERIFY(RunHealthCheck(*db).isEmpty());
        // Equality with the sound dump shows the orphan removed, the missing rows restored and no
        // other row changed.
        QCOMPARE(ledgers(), sound);
    }

    // Every check names its repair the same way its breaches do.
    void checksListTheirRepair()
    {
        // Collects names to prove that no two checks share one.
        QStringList names;
        for (const HealthCheckInfo& c : HealthChecks()) {
            QVERIFY(!names.contains(c.name));
            names << c.name;
            // A check has a non-empty repair name exactly when its repair is not None.
            QCOMPARE(HealthRepairName(c.repair).isEmpty(), c.repair == HealthRepair::None);
        }
        // Both names are ones that rows of plantedBreach filter on.
        QVERIFY(names.contains(QStringLiteral("审批登记")));
        QVERIFY(names.contains(QStringLiteral("库存余额")));
    }
};

HANLIN_TEST_MAIN(TstHealth)
#include "tst_health.moc"
