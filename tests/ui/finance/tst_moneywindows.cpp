// The receipt and payment windows through a document's life, the transfer
// window's refusals and posting, and the account balance and statement lists.
#include "app/mainwindow.h"
#include "app/session.h"
#include "common/appcontext.h"
#include "common/commands.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "finance/moneywindows.h"
#include "reports/printdata.h"
#include "security/password.h"
#include "security/users.h"
#include "stock/purchasereceiptwindow.h"
#include "stock/salesdeliverywindow.h"
#include "testdb.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace hl;

// The slots share one database and run in declaration order. The transfer slot leaves 300 moved
// from bank to cash, which balancesAndStatement then compares against.
class TstMoneyWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    qint64 customer = 0, supplier = 0, bank = 0, cash = 0;

    qint64 addRow(const QString& table, const QList<QPair<QString, QVariant>>& values) { return test::insertRow(*db, table, values); }
    // An account's balance is the sum of zjje minus jsje over its ZW_ZKJL rows. It is 0 when the
    // account has none.
    double accountBalance(qint64 account)
    {
        return db->scalar(QStringLiteral("SELECT COALESCE(SUM(zjje - jsje), 0) FROM ZW_ZKJL WHERE zkid = ?"), {account}).toDouble();
    }
    qint64 count(const QString& sql, const QVariantList& values = {}) { return db->queryInt(sql, values); }
    // The window is kept alive by the unique_ptr even if it closes itself, and it starts as a new
    // document.
    std::unique_ptr<MoneyWindow> window(int kind)
    {
        auto w = std::make_unique<MoneyWindow>(kind);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->prepareNew();
        return w;
    }

private slots:
    void initTestCase()
    {
        db = test::fresh();
        MessageLog::setAutoAnswer(true);
        StartSession(*db, LoadSession(*db, SetFirstAdministrator(*db, QStringLiteral("pw"))));
        customer = addRow(QStringLiteral("JC_DWINFO"), {{"dw_no", "K1"}, {"dw_mc", "客户甲"}, {"dw_lx", "K"}});
        supplier = addRow(QStringLiteral("JC_DWINFO"), {{"dw_no", "G1"}, {"dw_mc", "供应商甲"}, {"dw_lx", "G"}});
        // Two accounts of the same type, so a receipt and a transfer can each move money between
        // two of them.
        bank = addRow(QStringLiteral("JC_ZKINFO"), {{"zk_mc", "工商银行"}, {"zk_lx", "Y"}});
        cash = addRow(QStringLiteral("JC_ZKINFO"), {{"zk_mc", "现金"}, {"zk_lx", "Y"}});
    }
    void cleanupTestCase()
    {
        EndSession();
        db.reset();
    }
    void init()
    {
        MessageLog::setAutoAnswer(true, true);
        MessageLog::clear();
        // Errors left over from an earlier slot are dropped here. That way each takeErrors
        // comparison sees only the current slot's errors.
        MessageLog::takeErrors();
    }

    void commandsAndOpenersRegistered()
    {
        // QVERIFY2 reports which command name was missing.
        for (const char* c : {"act_skd_ok", "act_fkd_ok", "act_yhzz_ok", "act_yhxj_ok"})
            QVERIFY2(HasCommandHandler(QString::fromLatin1(c)), c);
        for (int kind : {31, 32, 33})
            QVERIFY(DocumentRegistry::instance().hasModal(kind));
    }

    // The delivery's "收款单" and the purchase receipt's "采购付款单" open a
    // new receipt or payment for the document's unit in a tab.
    void openedFromStockDocuments()
    {
        auto* main = qobject_cast<MainWindow*>(MainWidget());
        QVERIFY(main);
        SalesDeliveryWindow delivery;
        delivery.prepareNew();
        delivery.setUnit(customer);
        // The buttons are found by object name. Each click opens a money window for the document's
        // current unit in the main window's tabs.
        delivery.findChild<QPushButton*>(QStringLiteral("receipt"))->click();
        PurchaseReceiptWindow receipt;
        receipt.prepareNew();
        receipt.setUnit(supplier);
        receipt.findChild<QPushButton*>(QStringLiteral("payment"))->click();
        const QList<HostedWindow*> hosted = main->navigation()->hostedWindows();
        // Exactly the two new windows are hosted, in the order the buttons were clicked.
        QCOMPARE(hosted.size(), 2);
        auto* r = qobject_cast<MoneyWindow*>(hosted.at(0));
        auto* p = qobject_cast<MoneyWindow*>(hosted.at(1));
        QVERIFY(r && p);
        QCOMPARE(r->kind(), int(MoneyKind::Receipt));
        QCOMPARE(r->unitId(), customer);
        QCOMPARE(r->tag(), 0);
        QCOMPARE(p->kind(), int(MoneyKind::Payment));
        QCOMPARE(p->unitId(), supplier);
        // Closing the tabs leaves the main window empty for later slots.
        QVERIFY(main->closeHostedWindows());
    }

    // Save without lines, without unit, then save, post, cancel and delete.
    void receiptLife()
    {
        auto w = window(MoneyKind::Receipt);
        // The receipt window has a blank-new button; the payment window does not.
        QVERIFY(w->blankNewButton());
        QCOMPARE(w->stateField()->text(), QStringLiteral("未审"));
        QVERIFY(!w->save());
        QCOMPARE(MessageLog::last(), QStringLiteral("收款明细不能为空!!!"));
        w->addLine(bank, 500, QStringLiteral("转账"));
        QVERIFY(!w->save());
        QCOMPARE(MessageLog::last(), QStringLiteral("单位名称不能为空"));
        // Neither refused save wrote a header to sfd.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM sfd")), 0);

        w->setUnit(customer);
        // Nothing has been posted for this customer yet, so the balance shows 0.00.
        QCOMPARE(w->balanceField()->text(), QStringLiteral("0.00"));
        // Typing an account's name takes it; a row without account is dropped.
        const int typed = w->appendLine();
        // Typing an account name into zk_mc resolves it to that account's id in sub_zkid.
        w->editCell(typed, QStringLiteral("zk_mc"), QStringLiteral("现金"));
        QCOMPARE(w->lineValue(typed, QStringLiteral("sub_zkid")).toLongLong(), cash);
        w->editCell(typed, QStringLiteral("sub_sfje"), 100.0);
        // This trailing row has no account. It counts as 0 in the footer and is not saved, which
        // is why only two lines are stored.
        w->appendLine();
        // 500 on the bank line plus 100 on the cash line gives 600.
        QCOMPARE(w->grid()->footerText(QStringLiteral("sub_sfje")).toDouble(), 600.0);
        QVERIFY(w->save());
        QCOMPARE(MessageLog::last(), QStringLiteral("保存成功!!"));
        const qint64 id = w->documentId();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM sfdsub WHERE sub_fid = ?"), {id}), 2);
        QVERIFY(!w->numberEdit()->text().isEmpty());
        // Saving alone does not touch account balances; only posting does.
        QCOMPARE(accountBalance(bank), 0.0);
        // The print: the lines with their account names and the total in capitals.
        const PrintData print = MoneyDocumentPrintData(*db, w->currentDocument());
        QCOMPARE(print.lines.size(), 2);
        QCOMPARE(print.lines.at(1).value(QStringLiteral("zk_mc")).toString(), QStringLiteral("现金"));
        QCOMPARE(print.header.value(QStringLiteral("dw_mc")).toString(), QStringLiteral("客户甲"));
        // The capitals variable must equal AmountInCapitals of the 600 total.
        QCOMPARE(print.variables.value(QStringLiteral("大写")).toString(), AmountInCapitals(600));

        QVERIFY(w->saveAndPost());
        QCOMPARE(MessageLog::last(), QStringLiteral("保存过账成功!!!"));
        QCOMPARE(w->stateField()->text(), QStringLiteral("已审"));
        QVERIFY(!w->approverField()->text().isEmpty());
        // Posting credits bank with 500 and cash with 100, and the customer's balance becomes
        // −600.
        QCOMPARE(accountBalance(bank), 500.0);
        QCOMPARE(accountBalance(cash), 100.0);
        QCOMPARE(w->balanceField()->text(), QStringLiteral("-600.00"));
        // Approved: the delete is refused by the core, the document stays.
        QVERIFY(!w->deleteDocument());
        QCOMPARE(MessageLog::takeErrors(), QStringList{QStringLiteral("错误:此单已经审核!!!")});

        QVERIFY(w->cancelApproval());
        QCOMPARE(MessageLog::last(), QStringLiteral("取消审核成功!!!"));
        QCOMPARE(w->stateField()->text(), QStringLiteral("未审"));
        // Cancelling the approval reverses the postings, so bank is back to 0.
        QCOMPARE(accountBalance(bank), 0.0);

        QVERIFY(w->deleteDocument());
        QCOMPARE(MessageLog::last(), QStringLiteral("删除成功!!!"));
        // Deleting removes both the header and its lines.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM sfd WHERE ID = ?"), {id}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM sfdsub WHERE sub_fid = ?"), {id}), 0);
    }

    // The payment's own checks and its discount; a line of 0 is refused.
    void paymentWithDiscount()
    {
        auto w = window(MoneyKind::Payment);
        QVERIFY(!w->blankNewButton());
        w->addLine(bank, 1000);
        QVERIFY(!w->save());
        // The payment window uses its own unit check and message, not the receipt's.
        QCOMPARE(MessageLog::last(), QStringLiteral("单位编号不能为空!!!"));
        w->setUnit(supplier);
        const int zero = w->addLine(cash, 0);
        // The zero amount is set explicitly on the line.
        w->setLineValue(zero, QStringLiteral("sub_sfje"), 0.0);
        QVERIFY(!w->saveAndPost());
        QCOMPARE(MessageLog::takeErrors(), QStringList{QStringLiteral("错误:金额必须大于零")});
        // The core refuses the zero line, so no payment document (DJLX 32) is written at all.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM sfd WHERE DJLX = 32")), 0);
        // The zero line is removed before the real save.
        w->setCurrentLine(zero);
        w->deleteCurrentLine();
        w->discountField()->setValue(50);
        const double before = MoneyUnitBalance(*db, supplier);
        QVERIFY(w->saveAndPost());
        QCOMPARE(MessageLog::last(), QStringLiteral("保存过账成功"));
        QCOMPARE(accountBalance(bank), -1000.0);
        // The bank pays out 1000, while the supplier's balance drops by 1000 + 50 discount = 1050.
        QCOMPARE(MoneyUnitBalance(*db, supplier), before - 1050);
        QCOMPARE(w->discountField()->value(), 50.0);
        // Browsing finds it.
        auto other = window(MoneyKind::Payment);
        other->browse(BrowseStep::Last);
        QCOMPARE(other->documentId(), w->documentId());
        // Approval is cancelled and the document deleted, so no payment remains for later slots.
        QVERIFY(w->cancelApproval());
        QVERIFY(w->deleteDocument());
    }

    // A transfer of 0 and one to the same account are refused; 300 posts.
    void transfer()
    {
        const QList<std::tuple<qint64, qint64, double, QString>> refused = {
            {bank, cash, 0.0, QStringLiteral("错误:提现或存现不能金额不能为零!!!")},
            {bank, bank, 300.0, QStringLiteral("错误:收款付款账户不能一致!!!")},
        };
        // Each refused case uses a new window, and each must give exactly its one error.
        for (const auto& [from, to, amount, message] : refused) {
            TransferWindow w;
            QVERIFY(w.loaded());
            w.setAccounts(from, to);
            w.amountField()->setValue(amount);
            QVERIFY(!w.save(true));
            QCOMPARE(MessageLog::takeErrors(), QStringList{message});
        }
        // Neither refusal wrote a QL_TXZZ row.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM QL_TXZZ")), 0);

        // Balances are read first, because earlier slots may have left rows on these accounts.
        const double bankBefore = accountBalance(bank), cashBefore = accountBalance(cash);
        TransferWindow w;
        w.setAccounts(bank, cash);
        w.amountField()->setValue(300);
        w.remarkField()->setText(QStringLiteral("提现"));
        QVERIFY(w.save(true));
        QCOMPARE(MessageLog::last(), QStringLiteral("保存过账成功!!!"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // The 300 leaves bank and arrives in cash.
        QCOMPARE(accountBalance(bank), bankBefore - 300);
        QCOMPARE(accountBalance(cash), cashBefore + 300);
        // Opened again it is approved: nothing to save.
        TransferWindow again(w.transferId());
        QCOMPARE(again.amountField()->value(), 300.0);
        QVERIFY(!again.findChild<QPushButton*>(QStringLiteral("post"))->isEnabled());
    }

    // Balances per account and the statement with its running balance.
    void balancesAndStatement()
    {
        AccountBalanceWindow list;
        list.setAttribute(Qt::WA_DeleteOnClose, false);
        // The list has a row for each account, and the bank's zhye must match the ledger sum.
        QVERIFY(list.grid()->locate(QStringLiteral("id"), bank));
        QCOMPARE(list.grid()->currentValue(QStringLiteral("zhye")).toDouble(), accountBalance(bank));
        AccountStatementWindow st(bank, QStringLiteral("工商银行"));
        st.setAttribute(Qt::WA_DeleteOnClose, false);
        // The range is wide enough to take in every row the account has.
        st.fromField()->setDate(QDate(2000, 1, 1));
        st.toField()->setDate(QDate(2100, 1, 1));
        const int rows = st.grid()->rowCount();
        QVERIFY(rows >= 1);
        // The running balance on the last row equals the account's current balance.
        QCOMPARE(st.grid()->value(rows - 1, QStringLiteral("ye")).toDouble(), accountBalance(bank));
        // The footer sums of zjje and jsje differ by that same balance.
        QCOMPARE(st.grid()->footerText(QStringLiteral("zjje")).toDouble() - st.grid()->footerText(QStringLiteral("jsje")).toDouble(),
                 accountBalance(bank));
    }
};

QTEST_MAIN(TstMoneyWindows)
#include "tst_moneywindows.moc"
