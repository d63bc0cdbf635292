// "数据体检" and the repair commands: a planted breach is listed and its
// repair clears it, the document behind a breach opens, and "数据修复" and
// "维护" run from their commands without an error box.
#include "common/appcontext.h"
#include "common/commands.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "data/amounts.h"
#include "data/documents.h"
#include "maintenance/healthwindows.h"
#include "maintenance/repair.h"
#include "stockwindowsession.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace hl;

class TstHealthWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    std::unique_ptr<test::StockFixture> fx;
    QList<HostedWindow*> hosted;
    std::unique_ptr<test::RecordingHost> host;
    qint64 wh = 0, item = 0;

    // A stored balance for a pair without any approved line: the balance
    // check's breach, which "数据修复" clears.
    void plantBalance(double quantity)
    {
        db->exec(QStringLiteral("DELETE FROM hl_stock_balance WHERE ckid = ? AND wpid = ?"), {wh, item});
        db->exec(QStringLiteral("INSERT INTO hl_stock_balance (ckid, wpid, quantity) VALUES (?, ?, ?)"), {wh, item, quantity});
    }
    double storedBalance()
    {
        Rows r = db->exec(QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM hl_stock_balance WHERE ckid = ? AND wpid = ?"), {wh, item});
        return r.next() ? r.value(0).toDouble() : 0;
    }
    HealthWindow* openWindow()
    {
        hosted.clear();
        if (!RunCommand(QStringLiteral("act_sjtj_ok")) || hosted.size() != 1)
            return nullptr;
        return qobject_cast<HealthWindow*>(hosted.first());
    }

private slots:
    void initTestCase()
    {
        test::StartStockWindowSession(db, fx);
        host = std::make_unique<test::RecordingHost>(&hosted);
        App().host = host.get();
        wh = test::insertRow(*db, QStringLiteral("JC_CKINFO"), {{"CK_NO", "01"}, {"CK_MC", "成品库"}});
        item = fx->item(QStringLiteral("A"));
        RepairCodeTrees(*db, App().session);  // the fixture's item leaves its tree's counts unset
    }
    void cleanupTestCase()
    {
        App().host = nullptr;
        test::EndStockWindowSession(db, fx);
    }
    void cleanup()
    {
        qDeleteAll(hosted);
        hosted.clear();
        MessageLog::takeErrors();
    }

    void plantedBreachIsListedAndRepaired()
    {
        QVERIFY(RunHealthCheck(*db).isEmpty());
        plantBalance(5);
        HealthWindow* w = openWindow();
        QVERIFY(w);
        // The command opens the window with the check run.
        QCOMPARE(w->grid()->rowCount(), 1);
        const HealthBreach b = w->breaches().first();
        QCOMPARE(w->grid()->value(0, QStringLiteral("check")).toString(), b.check);
        QVERIFY(w->summary()->text() != QStringLiteral("数据正常"));
        // The summary counts it under its check.
        bool counted = false;
        for (int r = 0; r < w->checksGrid()->rowCount(); ++r)
            if (w->checksGrid()->value(r, QStringLiteral("check")).toString() == b.check)
                counted = w->checksGrid()->value(r, QStringLiteral("count")).toInt() == 1;
        QVERIFY(counted);

        w->grid()->setCurrentRow(0);
        QVERIFY(w->repairButton()->isEnabled());
        QTest::mouseClick(w->repairButton(), Qt::LeftButton);  // the confirmation is answered yes
        QCOMPARE(MessageLog::takeErrors(), QStringList());
        QVERIFY(IsZero(storedBalance(), kQuantityScale));
        QCOMPARE(w->grid()->rowCount(), 0);
        QCOMPARE(w->summary()->text(), QStringLiteral("数据正常"));
        QVERIFY(!w->repairButton()->isEnabled());
    }

    void repairNotConfirmedChangesNothing()
    {
        plantBalance(2);
        HealthWindow* w = openWindow();
        QVERIFY(w);
        QCOMPARE(w->grid()->rowCount(), 1);
        MessageLog::setAutoAnswer(true, false);
        w->repairCurrent();
        MessageLog::setAutoAnswer(true);
        QVERIFY(Equal(storedBalance(), 2, kQuantityScale));
        QCOMPARE(w->grid()->rowCount(), 1);
        // Clean up through the command, which must clear it as well.
        QVERIFY(RunCommand(QStringLiteral("act_sjxf_ok")));
        QCOMPARE(MessageLog::takeErrors(), QStringList());
        QVERIFY(RunHealthCheck(*db).isEmpty());
    }

    void breachOpensItsDocument()
    {
        const qint64 doc = fx->document(11, db->serverDate(), 0, false);
        QList<qint64> opened;
        // Stand-ins for the session's document windows.
        DocumentRegistry::instance().registerTab(11, [&opened](qint64 id) { opened << id; });
        DocumentRegistry::instance().registerModal(11, [&opened](qint64 id, OpenMode) {
            opened << id;
            return false;
        });
        HealthWindow w;
        w.showBreaches({{QStringLiteral("无审核人"), QStringLiteral("采购入库单 T1 (id %1): 已审核但没有审核人").arg(doc), doc, HealthRepair::None, 11},
                        {QStringLiteral("编码树"), QStringLiteral("物品 00001 A (id %1)").arg(item), item, HealthRepair::RepairCodeTrees}});
        QCOMPARE(w.grid()->rowCount(), 2);
        w.grid()->setCurrentRow(0);
        QVERIFY(!w.repairButton()->isEnabled());  // only a person can fix it
        emit w.grid()->rowActivated(0);
        QCOMPARE(opened, QList<qint64>{doc});
        // An item's breach opens no document.
        w.grid()->setCurrentRow(1);
        QVERIFY(w.repairButton()->isEnabled());
        w.openCurrent();
        QCOMPARE(opened.size(), 1);
        db->exec(QStringLiteral("DELETE FROM dbjl WHERE ID = ?"), {doc});
    }

    void repairCommandsRunWithoutError()
    {
        for (const char* command : {"act_sjxf_ok", "act_wh_ok"}) {
            MessageLog::clear();
            QVERIFY2(RunCommand(QString::fromLatin1(command)), command);
            QCOMPARE(MessageLog::takeErrors(), QStringList());
            QVERIFY2(MessageLog::last().contains(QStringLiteral("完成")), qPrintable(MessageLog::last()));
        }
        QVERIFY(RunHealthCheck(*db).isEmpty());
    }
};

QTEST_MAIN(TstHealthWindows)
#include "tst_healthwindows.moc"
