// The drafts and journal windows: a receipt approved from the drafts moves
// to the journal, a transfer's approval cancelled there returns it to the
// drafts, the kind filter, the delete and the hidden "收货".
#include "app/mainwindow.h"
#include "app/session.h"
#include "common/appcontext.h"
#include "common/commands.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "finance/draftwindows.h"
#include "finance/receipts.h"
#include "finance/transfers.h"
#include "security/password.h"
#include "security/users.h"
#include "testdb.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using namespace hl;

class TstDraftWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    MainWindow* main = nullptr;
    Session admin;
    qint64 customer = 0, bank = 0, cash = 0;
    QDate today;
    int serial = 0;

    qint64 addRow(const QString& table, const QList<QPair<QString, QVariant>>& values) { return test::insertRow(*db, table, values); }
    static QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QString::fromLatin1(name)); }

    qint64 receipt(double amount)
    {
        MoneyDocument d;
        d.kind = 31;
        d.number = QStringLiteral("SKD%1").arg(++serial);
        d.unitId = customer;
        d.date = today;
        d.lines << MoneyLineForm{0, bank, amount, QString()};
        return SaveMoneyDocument(*db, admin, d);
    }
    qint64 transfer(double amount)
    {
        TransferForm t;
        t.number = QStringLiteral("TX%1").arg(++serial);
        t.date = today;
        t.fromAccount = bank;
        t.toAccount = cash;
        t.amount = amount;
        return SaveTransfer(*db, admin, t);
    }
    // (kind, id) of the rows a window lists, sorted (rows of one day come in
    // no fixed order).
    static QList<QPair<int, qint64>> listed(DataGrid* g)
    {
        QList<QPair<int, qint64>> out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << qMakePair(g->value(r, QStringLiteral("djlx")).toInt(), g->value(r, QStringLiteral("id")).toLongLong());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::unique_ptr<DraftsWindow> drafts()
    {
        auto w = std::make_unique<DraftsWindow>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->reload();
        return w;
    }
    std::unique_ptr<JournalWindow> journal()
    {
        auto w = std::make_unique<JournalWindow>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->search();
        return w;
    }
    static void selectKind(JournalWindow* w, int kind) { w->kindField()->setCurrentIndex(w->kindField()->findData(kind)); }

private slots:
    void initTestCase()
    {
        db = test::fresh();
        MessageLog::setAutoAnswer(true);
        main = StartSession(*db, LoadSession(*db, SetFirstAdministrator(*db, QStringLiteral("pw"))));
        admin = App().session;
        today = db->serverDate();
        customer = addRow(QStringLiteral("JC_DWINFO"), {{"dw_no", "K01"}, {"dw_mc", "东方机械厂"}, {"dw_lx", "K"}});
        bank = addRow(QStringLiteral("JC_ZKINFO"), {{"zk_mc", "工行"}, {"zk_lx", "Y"}});
        cash = addRow(QStringLiteral("JC_ZKINFO"), {{"zk_mc", "现金"}, {"zk_lx", "Y"}});
    }
    void cleanupTestCase()
    {
        EndSession();
        db.reset();
    }

    // Approved from the drafts: "处理成功", the row leaves the drafts and the
    // journal, which opens on the current month, ends with it.
    void approveReceiptFromDrafts()
    {
        const qint64 other = transfer(50);
        const qint64 id = receipt(300);
        auto d = drafts();
        QCOMPARE(listed(d->grid()), (QList<QPair<int, qint64>>{{31, id}, {33, other}}));
        QVERIFY(d->grid()->locate(QStringLiteral("djlx"), 31));
        QCOMPARE(d->grid()->currentValue(QStringLiteral("djlxmc")).toString(), QStringLiteral("收款单"));
        QCOMPARE(d->grid()->currentValue(QStringLiteral("dw_mc")).toString(), QStringLiteral("东方机械厂"));
        button(d.get(), "sh")->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("处理成功"));
        QCOMPARE(listed(d->grid()), (QList<QPair<int, qint64>>{{33, other}}));

        auto j = journal();
        QCOMPARE(listed(j->grid()), (QList<QPair<int, qint64>>{{31, id}}));
        QCOMPARE(j->grid()->currentRow(), 0);
        QCOMPARE(j->grid()->value(0, QStringLiteral("lxmc")).toString(), QStringLiteral("收款单"));
        // The transfer too: the drafts are empty.
        QVERIFY(d->grid()->locate(QStringLiteral("djlx"), 33));
        button(d.get(), "sh")->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("处理成功"));
        QVERIFY(d->grid()->isEmpty());
        // Nothing left: edit says so.
        button(d.get(), "bj")->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("没有要编辑的单据"));
    }

    // 反审 of a transfer in the journal returns it to the drafts; the kind
    // filter 33 shows the transfers only; the name search leaves them in.
    void cancelTransferInJournal()
    {
        auto j = journal();
        QCOMPARE(j->grid()->rowCount(), 2);
        // The last row is current after each search.
        QCOMPARE(j->grid()->currentRow(), 1);
        selectKind(j.get(), 33);
        const QList<QPair<int, qint64>> transfers = listed(j->grid());
        QCOMPARE(transfers.size(), 1);
        QCOMPARE(transfers.first().first, 33);
        QCOMPARE(j->grid()->value(0, QStringLiteral("lxmc")).toString(), QStringLiteral("提现或转账"));
        selectKind(j.get(), 31);
        QCOMPARE(listed(j->grid()).size(), 1);
        QCOMPARE(listed(j->grid()).first().first, 31);
        selectKind(j.get(), 33);

        button(j.get(), "fs")->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("处理成功"));
        QVERIFY(j->grid()->isEmpty());
        auto d = drafts();
        QCOMPARE(listed(d->grid()), transfers);

        // Deleted from the drafts: the row goes with "删除成功!!!".
        button(d.get(), "sc")->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("删除成功!!!"));
        QVERIFY(d->grid()->isEmpty());
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM QL_TXZZ")), 0);
    }

    // An approved receipt is not deleted from the journal; the pop-ups copy
    // the unit's name and keep only ticked rows.
    void journalDeleteAndPopups()
    {
        auto j = journal();
        QCOMPARE(j->grid()->rowCount(), 1);
        const qint64 id = j->grid()->value(0, QStringLiteral("id")).toLongLong();
        MessageLog::takeErrors();
        button(j.get(), "sc")->click();
        QCOMPARE(MessageLog::takeErrors().size(), 1);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM sfd WHERE ID = ?"), {id}), 1);
        QCOMPARE(j->grid()->rowCount(), 1);

        j->copyToSearch();
        QCOMPARE(j->textField()->text(), QStringLiteral("东方机械厂"));
        j->showTickedOnly();
        QVERIFY(j->grid()->isEmpty());
        j->textField()->setText(QStringLiteral("无此单位"));
        j->search();
        QVERIFY(j->grid()->isEmpty());
    }

    // The hidden "收货" toggles the received flag of a sales delivery.
    void receivedToggle()
    {
        const qint64 id = addRow(QStringLiteral("dbjl"), {{"DJLX", 21}, {"DJRQ", today}, {"DWID", customer}, {"djbh", "XSD1"}, {"sh", 1}, {"shzt", 0}});
        auto j = journal();
        QVERIFY(j->receivedAction()->isVisible());
        QVERIFY(j->grid()->locate(QStringLiteral("djlx"), 21));
        j->receivedAction()->trigger();
        QCOMPARE(MessageLog::last(), QStringLiteral("设置成功"));
        QCOMPARE(db->queryInt(QStringLiteral("SELECT shzt FROM dbjl WHERE ID = ?"), {id}), 1);
    }

    // "业务草稿" and "经营历程" (also "已审单据") open in tabs, filled.
    void commandsOpenTabs()
    {
        QVERIFY(RunCommand(QStringLiteral("act_dsdj_ok")));
        QVERIFY(RunCommand(QStringLiteral("act_jylc_ok")));
        auto* d = main->findChild<DraftsWindow*>();
        auto* j = main->findChild<JournalWindow*>();
        QVERIFY(d && j);
        QVERIFY(!j->grid()->isEmpty());
        QVERIFY(main->closeHostedWindows());
    }

    // An operator without rights: no kinds listed, the protected buttons
    // off, "收货" hidden until granted.
    void rightsOfTheOperator()
    {
        UserForm clerk;
        clerk.number = QStringLiteral("07");
        clerk.name = QStringLiteral("李四");
        App().session = LoadSession(*db, SaveUser(*db, test::administrator(), clerk));
        {
            auto d = drafts();
            auto j = journal();
            QVERIFY(j->grid()->isEmpty());
            QVERIFY(!button(d.get(), "sh")->isEnabled());
            QVERIFY(!button(d.get(), "sc")->isEnabled());
            QVERIFY(!button(j.get(), "fs")->isEnabled());
            QVERIFY(!j->receivedAction()->isVisible());
        }
        addRow(QStringLiteral("SYS_CZYQXB1"), {{"qxmc", "Tfrm_jylc_shzt"}, {"ryid", App().session.operatorId}, {"qxzt", 1}});
        auto j = journal();
        QVERIFY(j->receivedAction()->isVisible());
        App().session = admin;
    }
};

QTEST_MAIN(TstDraftWindows)
#include "tst_draftwindows.moc"
