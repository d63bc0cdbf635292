// "库存状况", "库存明细账" and "虚拟库存状况表": figures through the windows,
// the walk down the item tree and back, the ledger and the document behind
// one of its rows, and the operator's grants over all warehouses.
#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "data/documents.h"
#include "stock/balance.h"
#include "stock/stockstatuswindow.h"
#include "stockwindowsession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace hl;

class TstStockStatusWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    std::unique_ptr<test::StockFixture> fx;
    qint64 wh = 0, wh2 = 0, a = 0, b = 0;
    qint64 receipt = 0, issue = 0;
    QDate day1, day2;

    qint64 node(const QString& number, const QString& code, const QString& parent, bool group = false)
    {
        return test::insertTreeItem(*db, number, code, parent, group);
    }
    qint64 line(int kind, const QDate& d, qint64 item, double qty, double cost, qint64 warehouse, const QString& batch = {})
    {
        const qint64 id = fx->line({fx->document(kind, d), item, warehouse, qty, cost, cost, true});
        if (!batch.isEmpty())
            db->exec(QStringLiteral("UPDATE dbjlsub SET sub_ph = ? WHERE autoid = ?"), {batch, id});
        return id;
    }
    // An approved open order line: kind 1 sales, 2 purchase.
    void order(int kind, qint64 item, double quantity, qint64 warehouse)
    {
        const qint64 h = test::insertRow(*db, QStringLiteral("XS_DD"),
                                         {{"djlx", kind}, {"DJRQ", day1}, {"CKID", warehouse}, {"shzt", 1}, {"DJZT", 0}});
        test::insertRow(*db, QStringLiteral("XS_DDSUB"), {{"SUB_FID", h}, {"SUB_WPID", item}, {"SUB_DDSL", quantity}});
    }
    static QStringList rows(DataGrid* g, const QString& key, const QString& x, const QString& y)
    {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << QStringLiteral("%1:%2/%3").arg(g->value(r, key).toString(), QString::number(g->value(r, x).toDouble()),
                                                  QString::number(g->value(r, y).toDouble()));
        return out;
    }

    QList<HostedWindow*> hosted;
    std::unique_ptr<test::RecordingHost> host;

private slots:
    void initTestCase()
    {
        test::StartStockWindowSession(db, fx);
        host = std::make_unique<test::RecordingHost>(&hosted);
        App().host = host.get();
        const QDate today = db->serverDate();
        day1 = today.addDays(-3);
        day2 = today.addDays(-2);
        wh = test::insertRow(*db, QStringLiteral("JC_CKINFO"), {{"CK_NO", "01"}, {"CK_MC", "成品库"}});
        wh2 = test::insertRow(*db, QStringLiteral("JC_CKINFO"), {{"CK_NO", "02"}, {"CK_MC", "原料库"}});
        // Group G holds A and B.
        node(QStringLiteral("G"), QStringLiteral("00001"), QStringLiteral("00000"), true);
        a = node(QStringLiteral("A"), QStringLiteral("0000100001"), QStringLiteral("00001"));
        b = node(QStringLiteral("B"), QStringLiteral("0000100002"), QStringLiteral("00001"));
        receipt = line(11, day1, a, 10, 5, wh);
        issue = line(23, day2, a, 4, 6, wh);
        line(11, day2, b, 2, 3, wh2, QStringLiteral("P1"));
        RebuildStockBalance(*db);
    }
    void cleanupTestCase()
    {
        App().host = nullptr;
        test::EndStockWindowSession(db, fx);
    }

    // Receipts 10 at 5.00 and an issue 4 at 6.00: 6 and 26, today (stored
    // balance) and at a past date (lines); the group sums its items.
    void statusDrillDownAndBack()
    {
        StockStatusWindow w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(w.warehouseBox()->itemText(0), QStringLiteral("全部仓库"));
        QCOMPARE(rows(w.grid(), "wp_no", "zsl", "zje"), QStringList{"G:8/32"});
        QCOMPARE(w.printData().lines.value(0).value(QStringLiteral("wp_sfxj")).toString(), QStringLiteral("*"));
        w.activateRow(0);  // a double-click on a group opens its level
        QCOMPARE(w.level(), QStringLiteral("00001"));
        QCOMPARE(rows(w.grid(), "wp_no", "zsl", "zje"), (QStringList{"A:6/26", "B:2/6"}));
        QCOMPARE(w.grid()->footerText(QStringLiteral("zje")), QStringLiteral("32.00"));
        // The print takes the rows shown, under the grid's filter too.
        PrintData print = w.printData();
        QCOMPARE(print.lines.size(), 2);
        QCOMPARE(print.lines.at(0).value(QStringLiteral("wp_sfxj")).toString(), QString());
        QCOMPARE(print.header.value(QStringLiteral("ck_mc")).toString(), QStringLiteral("全部仓库"));
        QCOMPARE(print.variables.value(QStringLiteral("总金额")).toDouble(), 32.0);
        w.grid()->setFilter(QStringLiteral("wp_no"), QStringLiteral("B"));
        print = w.printData();
        QCOMPARE(print.lines.size(), 1);
        QCOMPARE(print.lines.at(0).value(QStringLiteral("wp_no")).toString(), QStringLiteral("B"));
        w.grid()->setFilter(QStringLiteral("wp_no"), QString());

        w.dateField()->setDate(day1);  // before the issue
        QCOMPARE(rows(w.grid(), "wp_no", "zsl", "zje"), (QStringList{"A:10/50", "B:0/0"}));
        w.dateField()->setDate(db->serverDate());
        w.warehouseBox()->setCurrentIndex(w.warehouseBox()->findData(wh));
        QCOMPARE(rows(w.grid(), "wp_no", "zsl", "zje"), (QStringList{"A:6/26", "B:0/0"}));
        w.warehouseBox()->setCurrentIndex(0);
        w.batchBox()->setChecked(true);
        QCOMPARE(rows(w.grid(), "sub_ph", "zsl", "zje"), (QStringList{":6/26", "P1:2/6"}));
        QCOMPARE(w.printData().lines.value(1).value(QStringLiteral("sub_ph")).toString(), QStringLiteral("P1"));
        w.batchBox()->setChecked(false);

        // A double-click on an item opens its ledger, staying on the level.
        w.activateRow(0);
        QCOMPARE(hosted.size(), 1);
        QCOMPARE(hosted.first()->objectName(), QStringLiteral("Tfrm_kczkmx"));
        QCOMPARE(w.level(), QStringLiteral("00001"));
        qDeleteAll(hosted);
        hosted.clear();

        // "明细账" on a group says so; on an item it opens that item's ledger.
        w.goBack();
        QCOMPARE(w.level(), QStringLiteral("00000"));
        QCOMPARE(w.ledgerFilter().item, 0);
        w.openLedger();
        QCOMPARE(MessageLog::last(), QStringLiteral("请选择物品"));
        w.goBack();  // at the top it stays
        QCOMPARE(w.level(), QStringLiteral("00000"));

        // "全部列表": the items without groups; "返回" goes back to the tree.
        w.showAll();
        QCOMPARE(rows(w.grid(), "wp_no", "zsl", "zje"), (QStringList{"A:6/26", "B:2/6"}));
        w.grid()->setCurrentRow(0);
        QCOMPARE(w.ledgerFilter().item, a);
        w.goBack();
        QVERIFY(!w.isFlat());
        QCOMPARE(w.grid()->rowCount(), 1);
    }

    // Running balance per row; a row opens its document in view mode.
    void ledgerAndItsDocuments()
    {
        StockStatusWindow w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.showAll();
        QVERIFY(w.grid()->locate(QStringLiteral("wp_no"), QStringLiteral("A")));
        StockLedgerFilter f = w.ledgerFilter();
        f.from = day1;
        StockLedgerWindow l(f);
        l.setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(l.itemText().contains(QStringLiteral("物品A")));
        QCOMPARE(rows(l.grid(), "autoid", "ysl", "yye"),
                 (QStringList{QString::number(receipt) + ":10/50", QString::number(issue) + ":6/26"}));
        QCOMPARE(l.grid()->value(0, QStringLiteral("djmc")).toString(), QStringLiteral("采购入库单"));
        QCOMPARE(l.grid()->value(1, QStringLiteral("cksl")).toDouble(), 4.0);
        QVERIFY(l.grid()->value(1, QStringLiteral("rksl")).isNull());
        QVERIFY(l.findChild<QPushButton*>(QStringLiteral("sx")));  // "刷新", not "查找"

        // The period's start leaves the receipt out but keeps it in the balance;
        // changing a date reloads.
        l.fromField()->setDate(day2);
        QCOMPARE(rows(l.grid(), "autoid", "ysl", "yye"), QStringList{QString::number(issue) + ":6/26"});

        qint64 opened = 0;
        OpenMode mode = OpenMode::Edit;
        DocumentRegistry::instance().registerModal(23, [&](qint64 id, OpenMode m) {
            opened = id;
            mode = m;
            return false;
        });
        l.openDocument(0);
        QCOMPARE(opened, db->queryInt(QStringLiteral("SELECT sub_id FROM dbjlsub WHERE autoid = ?"), {issue}));
        QVERIFY(mode == OpenMode::View);
        // The opening stock has no document, and says so.
        const qint64 opening = line(0, day1, a, 1, 5, wh);
        l.fromField()->setDate(day1);
        QVERIFY(l.grid()->locate(QStringLiteral("autoid"), opening));
        opened = 0;
        l.openDocument(l.grid()->currentRow());
        QCOMPARE(opened, 0);
        QCOMPARE(MessageLog::last(), QStringLiteral("初始库存没有单据"));
        db->exec(QStringLiteral("DELETE FROM dbjlsub WHERE autoid = ?"), {opening});
        const qint64 versions = db->queryInt(QStringLiteral("SELECT SUM(hl_rowver) FROM dbjlsub"));
        l.reload();
        QCOMPARE(db->queryInt(QStringLiteral("SELECT SUM(hl_rowver) FROM dbjlsub")), versions);  // reading never writes
    }

    // Open orders count; over all warehouses a restricted operator sees only
    // his warehouse's figures of his items.
    void projectedStockFollowsGrants()
    {
        order(2, a, 7, wh);
        order(1, a, 5, wh);
        order(2, b, 20, wh2);
        {
            ProjectedStockWindow w;
            w.setAttribute(Qt::WA_DeleteOnClose, false);
            QCOMPARE(w.caption(), QStringLiteral("虚拟库存状况表"));  // a tab name of its own
            QCOMPARE(rows(w.grid(), "wp_no", "zsl", "ynsl"), (QStringList{"A:6/8", "B:2/22"}));
            QCOMPARE(w.grid()->value(0, QStringLiteral("cgddsl")).toDouble(), 7.0);
            QCOMPARE(w.grid()->value(0, QStringLiteral("xsddsl")).toDouble(), 5.0);
            w.warehouseBox()->setCurrentIndex(w.warehouseBox()->findData(wh2));
            QCOMPARE(rows(w.grid(), "wp_no", "zsl", "ynsl"), QStringList{"B:2/22"});
        }

        const Session saved = App().session;
        const qint64 op = saved.operatorId;
        test::insertRow(*db, QStringLiteral("SYS_JBXXSQ"), {{"LX", "仓库"}, {"RYID", op}, {"kzid", wh}, {"kzmm", "01"}});
        test::insertRow(*db, QStringLiteral("SYS_JBXXSQ"), {{"LX", "物料"}, {"RYID", op}, {"kzid", a}, {"kzmm", "0000100001"}});
        App().session.scoped = true;
        ProjectedStockWindow w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        App().session = saved;
        QCOMPARE(w.warehouseBox()->count(), 2);  // "全部仓库" and the granted one
        QCOMPARE(rows(w.grid(), "wp_no", "zsl", "ynsl"), QStringList{"A:6/8"});
    }
};

HANLIN_GUI_TEST_MAIN(TstStockStatusWindows)
#include "tst_stockstatuswindows.moc"
