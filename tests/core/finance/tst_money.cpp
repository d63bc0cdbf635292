// Receipts, payments and transfers through their services: the ledger rows
// approval writes and cancellation removes, the refusals, permissions, the
// registers, and the account balance and statement queries.
#include "data/amounts.h"
#include "data/doctypes.h"
#include "data/error.h"
#include "finance/invariants.h"
#include "finance/receipts.h"
#include "finance/transfers.h"
#include "security/workflow.h"
#include "stock/ledger.h"
#include "testdb.h"

#include <QMutex>
#include <QSet>
#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

using namespace hl;
using hl::test::failure;

namespace {
// Compares two amounts through Equal at kAmountScale; it is used for balances summed from several
// rows, while single stored values such as 100.01 are checked with an exact QCOMPARE.
bool near(double a, double b) { return Equal(a, b, kAmountScale); }
}  // namespace

// Each slot gets a new database from init and loses it in cleanup, so no rows or ids carry from
// one test to the next; the fields only hold the ids that init seeds.
class TstMoney : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    // The admin session saves, approves and deletes everything in these tests without any grant,
    // while the clerk (id 7) is refused until grant writes rows for that id.
    Session admin{1, QStringLiteral("管理员"), QStringLiteral("001"), QString(), true};
    Session clerk{7, QStringLiteral("张三"), QStringLiteral("007"), QString(), false};
    // Row ids of the seeded units and accounts, set again by init for every test; they stay 0
    // until then.
    qint64 customer = 0, supplier = 0, bank = 0, cash = 0, spare = 0;
    // Fixed document date, so statement windows can be built as offsets from it, as
    // balancesAndStatement does with addDays.
    const QDate day{2026, 3, 10};

    // Inserts one row and returns its id, which the tests use as the unit or account id.
    qint64 row(const QString& table, const QList<QPair<QString, QVariant>>& values) { return test::insertRow(*db, table, values); }
    // With no filter, the where clause 1 = 1 counts every row; table and where are pasted into the
    // SQL text, and only the values are bound to the ? placeholders.
    qint64 count(const QString& table, const QString& where = QStringLiteral("1 = 1"), const QVariantList& values = {})
    {
        return db->queryInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), values);
    }
    // Gives user 7, the clerk, one permission row with state 1; the granted name is either a
    // window command such as act_skd_ok or a right such as 收款单审核.
    void grant(const QString& permission) { row(QStringLiteral("SYS_CZYQXB1"), {{"qxmc", permission}, {"ryid", 7}, {"qxzt", 1}}); }
    // The form comes from NewMoneyDocument under admin, so its maker stays admin even when the
    // clerk saves it. A receipt goes to the customer and any other kind to the supplier. Each
    // (account, amount) pair becomes a new line with id 0.
    MoneyDocument money(int kind, const QList<QPair<qint64, double>>& lines, double discount = 0)
    {
        MoneyDocument d = NewMoneyDocument(*db, admin, kind);
        d.date = day;
        d.unitId = kind == MoneyKind::Receipt ? customer : supplier;
        d.remark = QStringLiteral("货款");
        d.discount = discount;
        for (const auto& l : lines)
            d.lines << MoneyLineForm{0, l.first, l.second, QString()};
        return d;
    }
    // A default, invalid date falls back to day; callers pass a date only to place a transfer
    // elsewhere in the statement.
    TransferForm transfer(qint64 from, qint64 to, double amount, const QDate& date = {})
    {
        TransferForm t = NewTransfer(*db, admin);
        t.date = date.isValid() ? date : day;
        t.fromAccount = from;
        t.toAccount = to;
        t.amount = amount;
        t.remark = QStringLiteral("提现");
        return t;
    }
    // Only the first breach's detail is reported, although CheckFinanceInvariants may return
    // several.
    void noBreaches()
    {
        const auto breaches = CheckFinanceInvariants(*db);
        if (!breaches.isEmpty())
            QFAIL(qPrintable(breaches.first().detail));
    }
    // Reads the state text of the document's MYDJINFO register row; the tests look for kind 31
    // with receipts and 33 with transfers.
    QString registerState(qint64 id, int kind)
    {
        return db->scalar(QStringLiteral("SELECT DJZT FROM MYDJINFO WHERE DJID = ? AND DJLX = ?"), {id, kind}).toString();
    }

private slots:
    // Two units, typed K for the customer and G for the supplier, and three accounts of type Y;
    // spare is never used by a document until balancesAndStatement and workstationsAtOnce.
    void init()
    {
        db = test::fresh();
        customer = row(QStringLiteral("JC_DWINFO"), {{"dw_no", "K1"}, {"dw_mc", "百联"}, {"dw_lx", "K"}});
        supplier = row(QStringLiteral("JC_DWINFO"), {{"dw_no", "G1"}, {"dw_mc", "宝钢"}, {"dw_lx", "G"}});
        bank = row(QStringLiteral("JC_ZKINFO"), {{"zk_mc", "工商银行"}, {"zk_lx", "Y"}});
        cash = row(QStringLiteral("JC_ZKINFO"), {{"zk_mc", "现金"}, {"zk_lx", "Y"}});
        spare = row(QStringLiteral("JC_ZKINFO"), {{"zk_mc", "备用"}, {"zk_lx", "Y"}});
    }
    // Releasing the database here lets the next init start from an empty one.
    void cleanup() { db.reset(); }

    // Lines 500 (bank) and 100 (cash), discount 20: accounts +600, the
    // customer owes 620 less by goods and 600 less by invoices.
    void receiptPostsItsLedgersAndCancellationRemovesThem()
    {
        // The lines total 500 + 100 = 600; the discount of 20 brings the settled amount to 620.
        MoneyDocument d = money(MoneyKind::Receipt, {{bank, 500}, {cash, 100}}, 20);
        const qint64 id = SaveMoneyDocument(*db, admin, d);
        QVERIFY(!d.number.isEmpty());
        QCOMPARE(d.lines.size(), 2);
        QCOMPARE(d.discount, 20.0);
        QCOMPARE(registerState(id, 31), QStringLiteral("未审"));
        // Saving alone writes no ledger rows; only approval posts them.
        QCOMPARE(count("ZW_ZKJL"), 0);
        noBreaches();

        // Two rounds show that approval after a cancellation posts exactly the same rows and
        // balances again, and that each cancellation removes all of them.
        for (int round = 0; round < 2; ++round) {
            ApproveMoneyDocument(*db, admin, id);
            QVERIFY(near(AccountBalance(*db, bank), 500));
            QVERIFY(near(AccountBalance(*db, cash), 100));
            // Receivable falls by 600 + 20 = 620, because the discount counts as settled. The
            // invoiced ledger on the next line falls by only the 600 of the lines.
            QVERIFY(near(Receivable(*db, customer), -620));
            QVERIFY(near(Receivable(*db, customer, UnitLedger::Invoiced), -600));
            QVERIFY(near(MoneyUnitBalance(*db, customer), -620));
            // Approval writes a single CW_JCJL row for the whole document, holding the line total
            // 600 and the discount 20, rather than one row per line.
            QCOMPARE(count("CW_JCJL", "djlx = 31 AND fid = ? AND skje = 600 AND yhje = 20 AND wpid = -2 AND zysm = '销售收款'", {id}), 1);
            QCOMPARE(count("ZW_ZWJL"), 1);
            QCOMPARE(registerState(id, 31), QStringLiteral("已审"));
            // The JC_DJQXB row for the document carries SKD001 for the first receipt of a fresh
            // database; the payment test expects FKD001 in the same place.
            QCOMPARE(db->scalar(QStringLiteral("SELECT qxbh FROM JC_DJQXB WHERE djid = ? AND djlx = 31"), {id}).toString(), QStringLiteral("SKD001"));
            const MoneyDocument shown = LoadMoneyDocument(*db, id);
            QVERIFY(shown.approved);
            QCOMPARE(shown.approver, admin.name);
            noBreaches();

            CancelMoneyDocumentApproval(*db, admin, id);
            // Cancellation leaves all five ledger tables empty, including ZW_ZWJLF and CW_JCJL1,
            // which a receipt's approval does not fill.
            for (const char* t : {"ZW_ZKJL", "ZW_ZWJL", "ZW_ZWJLF", "CW_JCJL", "CW_JCJL1"})
                QCOMPARE(count(QLatin1String(t)), 0);
            // Cancellation also clears the approver and the approval date, not just the approved
            // flag.
            QVERIFY(LoadMoneyDocument(*db, id).approver.isEmpty());
            QVERIFY(!LoadMoneyDocument(*db, id).approvedOn.isValid());
            noBreaches();
        }
    }

    // A payment of 1000 with discount 50 lowers the payable by 1050 and the
    // invoiced payable by 1000.
    void paymentMirrorsOnTheSupplierSide()
    {
        // Seeds a goods row owing 2000 to the supplier with ZJJE 0, under an invented document id
        // 99, so that the payable starts at 2000 before any payment.
        const qint64 goods = row(QStringLiteral("ZW_ZWJL"), {{"DWID", supplier}, {"JSJE", 2000}, {"ZJJE", 0}, {"DJLX", 11}, {"DJID", 99}, {"DJRQ", day}});
        Q_UNUSED(goods);
        QVERIFY(near(MoneyUnitBalance(*db, supplier), 2000));
        MoneyDocument d = money(MoneyKind::Payment, {{bank, 1000}}, 50);
        const qint64 id = SaveAndApproveMoneyDocument(*db, admin, d);
        QVERIFY(d.approved);
        // 2000 - 1000 paid - 50 discount = 950.
        QVERIFY(near(Payable(*db, supplier), 950));
        // The seeded row adds 0 to the invoiced side, so the payment alone moves it, by -1000 with
        // no discount.
        QVERIFY(near(Payable(*db, supplier, UnitLedger::Invoiced), -1000));
        // A payment draws from the account, so bank goes to -1000.
        QVERIFY(near(AccountBalance(*db, bank), -1000));
        QCOMPARE(count("CW_JCJL1", "djlx = 32 AND fid = ? AND fkje = 1000 AND yhje = 50 AND ZYSM = '采购付款'", {id}), 1);
        // Payments post to CW_JCJL1; CW_JCJL stays empty.
        QCOMPARE(count("CW_JCJL"), 0);
        QCOMPARE(db->scalar(QStringLiteral("SELECT qxbh FROM JC_DJQXB WHERE djid = ? AND djlx = 32"), {id}).toString(), QStringLiteral("FKD001"));
        // The seeded row is removed before noBreaches, so only rows written by the services are
        // checked.
        db->exec(QStringLiteral("DELETE FROM ZW_ZWJL WHERE DJLX = 11"));
        noBreaches();
    }

    void saveRefusalsStoreNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("withUnit");
        QTest::addColumn<qint64>("account");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("message");
        // An account value of -1 adds no line, 0 adds a line with no account (which saving drops),
        // and 1 adds a bank line. The same refusal has different wording for receipts and
        // payments.
        QTest::newRow("receipt without lines") << 31 << true << qint64(-1) << 0.0 << "收款明细不能为空!!!";
        QTest::newRow("payment without lines") << 32 << true << qint64(-1) << 0.0 << "明细记录不能为空!!!";
        QTest::newRow("only lines without account") << 31 << true << qint64(0) << 50.0 << "收款明细不能为空!!!";
        QTest::newRow("receipt without unit") << 31 << false << qint64(1) << 50.0 << "单位名称不能为空";
        QTest::newRow("payment without unit") << 32 << false << qint64(1) << 50.0 << "单位编号不能为空!!!";
        // Zero and negative amounts share one message for both kinds.
        QTest::newRow("line of 0") << 31 << true << qint64(1) << 0.0 << "金额必须大于零";
        QTest::newRow("line below 0") << 32 << true << qint64(1) << -5.0 << "金额必须大于零";
    }
    // Every case goes through both the plain save and the save-and-approve path. Neither may leave
    // a document, a line or a register row behind.
    void saveRefusalsStoreNothing()
    {
        QFETCH(int, kind);
        QFETCH(bool, withUnit);
        QFETCH(qint64, account);
        QFETCH(double, amount);
        QFETCH(QString, message);
        MoneyDocument d = money(kind, {});
        if (account >= 0)
            d.lines << MoneyLineForm{0, account ? bank : 0, amount, QString()};
        if (!withUnit)
            d.unitId = 0;
        QCOMPARE(failure([&] { SaveMoneyDocument(*db, admin, d); }), message);
        QCOMPARE(failure([&] { SaveAndApproveMoneyDocument(*db, admin, d); }), message);
        QCOMPARE(count("sfd"), 0);
        QCOMPARE(count("sfdsub"), 0);
        QCOMPARE(count("MYDJINFO"), 0);
    }

    // A line without account is dropped; a save of a stored document replaces
    // its lines and keeps its number.
    void savingReplacesLinesAndKeepsTheNumber()
    {
        // The middle line has no account and is dropped on save, so only the bank 10 and cash 20
        // lines are stored.
        MoneyDocument d = money(MoneyKind::Receipt, {{bank, 10}, {0, 99}, {cash, 20}});
        const qint64 id = SaveMoneyDocument(*db, admin, d);
        QCOMPARE(d.lines.size(), 2);
        const QString number = d.number;
        // After dropping the bank line, the cash line is changed to 25. Saving the same form
        // returns the same id and keeps the number, and the old lines are replaced rather than
        // added to.
        d.lines.removeFirst();
        d.lines[0].amount = 25;
        QCOMPARE(SaveMoneyDocument(*db, admin, d), id);
        QCOMPARE(d.number, number);
        QCOMPARE(count("sfdsub", "sub_fid = ?", {id}), 1);
        QVERIFY(near(db->scalar(QStringLiteral("SELECT sub_sfje FROM sfdsub WHERE sub_fid = ?"), {id}).toDouble(), 25));
        MoneyDocument other = money(MoneyKind::Receipt, {{bank, 1}});
        SaveMoneyDocument(*db, admin, other);
        // A second receipt draws a new number and its own register row, giving two of kind 31.
        QVERIFY(other.number != number);
        QCOMPARE(count("MYDJINFO", "DJLX = 31"), 2);
        MoneyDocument payment = money(MoneyKind::Payment, {{bank, 1}});
        SaveMoneyDocument(*db, admin, payment);
        // Only receipts are listed, in save order; the payment saved just before is left out.
        QCOMPARE(MoneyDocumentIds(*db, MoneyKind::Receipt), (QList<qint64>{id, other.id}));
    }

    void approvedStateRefusals()
    {
        MoneyDocument d = money(MoneyKind::Receipt, {{bank, 10}});
        const qint64 id = SaveMoneyDocument(*db, admin, d);
        // Cancelling a document that was never approved is refused.
        QCOMPARE(failure([&] { CancelMoneyDocumentApproval(*db, admin, id); }), QStringLiteral("已经取消此单审核"));
        ApproveMoneyDocument(*db, admin, id);
        QCOMPARE(failure([&] { ApproveMoneyDocument(*db, admin, id); }), QStringLiteral("此单已经审核!!!"));
        MoneyDocument edit = LoadMoneyDocument(*db, id);
        edit.lines[0].amount = 99;
        // An approved document refuses edits with a message naming its number, and refuses
        // deletion too.
        QCOMPARE(failure([&] { SaveMoneyDocument(*db, admin, edit); }), QStringLiteral("单号：") + d.number + QStringLiteral(" 已经审核了，不能更改"));
        QCOMPARE(failure([&] { DeleteMoneyDocument(*db, admin, id); }), QStringLiteral("此单已经审核!!!"));
        // The refused save and delete left the posted balance of 10 unchanged.
        QVERIFY(near(AccountBalance(*db, bank), 10));
        noBreaches();
        CancelMoneyDocumentApproval(*db, admin, id);
        // Once the approval is cancelled, delete removes the document, its lines, its register row
        // and its JC_DJQXB row, and loading it then fails.
        DeleteMoneyDocument(*db, admin, id);
        QCOMPARE(count("sfd"), 0);
        QCOMPARE(count("sfdsub"), 0);
        QCOMPARE(count("MYDJINFO"), 0);
        QCOMPARE(count("JC_DJQXB"), 0);
        QCOMPARE(failure([&] { LoadMoneyDocument(*db, id); }), QStringLiteral("单据不存在"));
    }

    // An account row already there at approval, or missing at cancellation,
    // says so and changes nothing.
    void inconsistentAccountRowsAreRefused()
    {
        MoneyDocument d = money(MoneyKind::Receipt, {{bank, 10}, {cash, 5}});
        const qint64 id = SaveMoneyDocument(*db, admin, d);
        // Plants an account row as approval would post it for the cash line, using kind 31 and the
        // line's id (not the document's) as djid.
        const qint64 stray = row(QStringLiteral("ZW_ZKJL"), {{"zkid", cash}, {"djlx", 31}, {"djid", d.lines[1].id}, {"zjje", 5}, {"djrq", day}});
        // Approval refuses and writes nothing: the document stays unapproved, the planted row is
        // the only ZW_ZKJL row, and no ZW_ZWJL row appears.
        QCOMPARE(failure([&] { ApproveMoneyDocument(*db, admin, id); }), QStringLiteral("该单据的账户流水已经存在，数据不一致"));
        QVERIFY(!LoadMoneyDocument(*db, id).approved);
        QCOMPARE(count("ZW_ZKJL"), 1);
        QCOMPARE(count("ZW_ZWJL"), 0);
        db->exec(QStringLiteral("DELETE FROM ZW_ZKJL WHERE autoid = ?"), {stray});
        ApproveMoneyDocument(*db, admin, id);
        // Removing the cash posting after approval leaves the ledgers out of step, which
        // CheckMoneyLedgers reports. Cancellation then refuses and leaves the document approved
        // with its bank row in place.
        db->exec(QStringLiteral("DELETE FROM ZW_ZKJL WHERE zkid = ?"), {cash});
        QVERIFY(!CheckMoneyLedgers(*db).isEmpty());
        QCOMPARE(failure([&] { CancelMoneyDocumentApproval(*db, admin, id); }), QStringLiteral("该单据的账户流水不存在，数据不一致"));
        QVERIFY(LoadMoneyDocument(*db, id).approved);
        QCOMPARE(count("ZW_ZKJL"), 1);
    }

    void permissionsFollowTheWindowsAndTheKind()
    {
        MoneyDocument d = money(MoneyKind::Receipt, {{bank, 10}});
        // Without the act_skd_ok command the clerk cannot save receipts.
        QCOMPARE(failure([&] { SaveMoneyDocument(*db, clerk, d); }), QStringLiteral("无此权限"));
        grant(QStringLiteral("act_skd_ok"));
        const qint64 id = SaveMoneyDocument(*db, clerk, d);
        // The maker was set when money() built the form under admin; saving as the clerk does not
        // change it.
        QCOMPARE(d.maker, admin.name);  // the form's maker
        // Approval needs its own right. Save-and-approve checks that right before storing
        // anything, so sfd still holds only the first receipt.
        QCOMPARE(failure([&] { ApproveMoneyDocument(*db, clerk, id); }), QStringLiteral("无此权限: 收款单审核"));
        MoneyDocument again = money(MoneyKind::Receipt, {{bank, 10}});
        QCOMPARE(failure([&] { SaveAndApproveMoneyDocument(*db, clerk, again); }), QStringLiteral("无此权限: 收款单审核"));
        QCOMPARE(count("sfd"), 1);
        grant(QStringLiteral("收款单审核"));
        ApproveMoneyDocument(*db, clerk, id);
        QCOMPARE(LoadMoneyDocument(*db, id).approver, clerk.name);
        // The approval right also lets the clerk cancel the approval; deleting needs 删除收款单 on top
        // of it.
        CancelMoneyDocumentApproval(*db, clerk, id);
        QCOMPARE(failure([&] { DeleteMoneyDocument(*db, clerk, id); }), QStringLiteral("无此权限"));
        // The payment window's command is another.
        MoneyDocument pay = money(MoneyKind::Payment, {{bank, 10}});
        // act_skd_ok does not cover payments, which need another window command.
        QCOMPARE(failure([&] { SaveMoneyDocument(*db, clerk, pay); }), QStringLiteral("无此权限"));
        grant(QStringLiteral("删除收款单"));
        DeleteMoneyDocument(*db, clerk, id);
        QCOMPARE(count("sfd"), 0);
        // Transfers: the window's command, and the kind's delete right.
        TransferForm t = transfer(bank, cash, 5);
        // For transfers, act_yhzz_ok allows saving, approving and cancelling, but not deleting.
        QCOMPARE(failure([&] { SaveTransfer(*db, clerk, t); }), QStringLiteral("无此权限"));
        grant(QStringLiteral("act_yhzz_ok"));
        const qint64 tid = SaveAndApproveTransfer(*db, clerk, t);
        CancelTransferApproval(*db, clerk, tid);
        QCOMPARE(failure([&] { DeleteTransfer(*db, clerk, tid); }), QStringLiteral("无此权限"));
    }

    // The drafts and journal lists delete through the services.
    void registerDeletesThroughTheServices()
    {
        // Registers the deleters that let DeleteRegisteredDocument handle a MYDJINFO row id by
        // calling the service for that row's kind, as both document kinds below show.
        RegisterMoneyDocumentDeleters();
        MoneyDocument d = money(MoneyKind::Payment, {{bank, 10}});
        const qint64 id = SaveMoneyDocument(*db, admin, d);
        TransferForm t = transfer(bank, cash, 5);
        const qint64 tid = SaveAndApproveTransfer(*db, admin, t);
        auto registerRow = [&](qint64 doc, int kind) {
            return db->queryInt(QStringLiteral("SELECT autoid FROM MYDJINFO WHERE DJID = ? AND DJLX = ?"), {doc, kind});
        };
        QVERIFY(registerRow(tid, 33) > 0);
        // The approved transfer is refused with the transfer service's own message, which shows
        // that the register path goes through the service.
        QCOMPARE(failure([&] { DeleteRegisteredDocument(*db, admin, registerRow(tid, 33)); }), QStringLiteral("已审核的转账单不能删除，请先取消审核"));
        // The unapproved payment is deleted through its register row, and its sfd row goes with
        // it.
        DeleteRegisteredDocument(*db, admin, registerRow(id, 32));
        QCOMPARE(count("sfd"), 0);
        CancelTransferApproval(*db, admin, tid);
        DeleteRegisteredDocument(*db, admin, registerRow(tid, 33));
        QCOMPARE(count("QL_TXZZ"), 0);
        QCOMPARE(count("MYDJINFO"), 0);
    }

    void transferRefusals_data()
    {
        // from and to index the accounts array in transferRefusals: 0 means no account, 1 is bank,
        // 2 is cash.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("message");
        // A zero amount and a negative amount are refused with different messages.
        QTest::newRow("zero") << 1 << 2 << 0.0 << "提现或存现不能金额不能为零!!!";
        QTest::newRow("below zero") << 1 << 2 << -3.0 << "转账金额必须大于零";
        QTest::newRow("same account") << 1 << 1 << 300.0 << "收款付款账户不能一致!!!";
        QTest::newRow("no receiving account") << 1 << 0 << 300.0 << "收款账户不能为空!!!";
        QTest::newRow("no paying account") << 0 << 2 << 300.0 << "付款账户不能为空!!!";
    }
    // What is typed past the fen is rounded half away from zero when saved,
    // so the accounts and ledgers hold whole fen; a line that rounds to
    // nothing is refused as one of 0.
    void moneySettlesInWholeFen()
    {
        // 100.005 rounds to 100.01 and 0.004 rounds to 0, so the cash line is refused as a line of
        // 0. The discount 0.004 also rounds to 0.
        MoneyDocument d = money(MoneyKind::Receipt, {{bank, 100.005}, {cash, 0.004}}, 0.004);
        QCOMPARE(failure([&] { SaveMoneyDocument(*db, admin, d); }), QStringLiteral("金额必须大于零"));
        d.lines.removeLast();
        const qint64 id = SaveAndApproveMoneyDocument(*db, admin, d);
        // The stored values are whole fen, so they are compared exactly instead of with near.
        QCOMPARE(db->queryDouble(QStringLiteral("SELECT sub_sfje FROM sfdsub WHERE sub_fid = ?"), {id}), 100.01);
        QCOMPARE(db->queryDouble(QStringLiteral("SELECT yhje FROM sfd WHERE ID = ?"), {id}), 0.0);
        QCOMPARE(AccountBalance(*db, bank), 100.01);
        QCOMPARE(Receivable(*db, customer), -100.01);

        // 0.005 rounds up to 0.01, so cash holds 0.01 and bank 100.01 - 0.01 = 100.00.
        TransferForm t = transfer(bank, cash, 0.005);
        SaveAndApproveTransfer(*db, admin, t);
        QCOMPARE(AccountBalance(*db, cash), 0.01);
        QCOMPARE(AccountBalance(*db, bank), 100.0);
        noBreaches();
    }

    void transferRefusals()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(double, amount);
        QFETCH(QString, message);
        const qint64 accounts[] = {0, bank, cash};
        TransferForm t = transfer(accounts[from], accounts[to], amount);
        // Both the plain save and save-and-approve refuse, leaving no transfer row and no account
        // rows.
        QCOMPARE(failure([&] { SaveTransfer(*db, admin, t); }), message);
        QCOMPARE(failure([&] { SaveAndApproveTransfer(*db, admin, t); }), message);
        QCOMPARE(count("QL_TXZZ"), 0);
        QCOMPARE(count("ZW_ZKJL"), 0);
    }

    // 300 from bank to cash moves 300; cancelling restores both; an approved
    // transfer is neither approved again, edited nor deleted.
    void transferMovesMoneyBetweenAccounts()
    {
        TransferForm t = transfer(bank, cash, 300);
        const qint64 id = SaveTransfer(*db, admin, t);
        QVERIFY(!t.number.isEmpty());
        QCOMPARE(count("ZW_ZKJL"), 0);
        ApproveTransfer(*db, admin, id);
        QVERIFY(near(AccountBalance(*db, bank), -300));
        QVERIFY(near(AccountBalance(*db, cash), 300));
        // The bank's posting uses kind 91 rather than the register kind 33, with djid holding the
        // transfer id and zy taken from the form's remark.
        QCOMPARE(count("ZW_ZKJL", "djlx = 91 AND zkid = ? AND djid = ? AND zy = '提现'", {bank, id}), 1);
        QCOMPARE(registerState(id, 33), QStringLiteral("已审"));
        noBreaches();
        // The transfer's refusal messages differ from those of money documents, so each is checked
        // here by its own text.
        QCOMPARE(failure([&] { ApproveTransfer(*db, admin, id); }), QStringLiteral("此单已经审核了，故不能再次审核"));
        TransferForm edit = LoadTransfer(*db, id);
        edit.amount = 1;
        QCOMPARE(failure([&] { SaveTransfer(*db, admin, edit); }), QStringLiteral("单号：") + t.number + QStringLiteral(" 已经审核了，不能更改"));
        QCOMPARE(failure([&] { DeleteTransfer(*db, admin, id); }), QStringLiteral("已审核的转账单不能删除，请先取消审核"));
        CancelTransferApproval(*db, admin, id);
        // Cancelling restores both accounts to 0 and removes both postings.
        QVERIFY(near(AccountBalance(*db, bank), 0));
        QVERIFY(near(AccountBalance(*db, cash), 0));
        QCOMPARE(count("ZW_ZKJL"), 0);
        QCOMPARE(failure([&] { CancelTransferApproval(*db, admin, id); }), QStringLiteral("此单已经取消审核了，故不能再次取消审核"));
        noBreaches();
        DeleteTransfer(*db, admin, id);
        QCOMPARE(count("QL_TXZZ"), 0);
        QCOMPARE(count("MYDJINFO"), 0);
    }

    // Every account appears, 0 without rows; the statement runs by (date, id)
    // and its balance counts the rows before the first date shown.
    void balancesAndStatement()
    {
        // The bank receives 500 on day, loses 100 to cash on day+5, and pays 50 on day+2, so its
        // balance is 500 - 50 - 100 = 350.
        MoneyDocument r = money(MoneyKind::Receipt, {{bank, 500}});
        SaveAndApproveMoneyDocument(*db, admin, r);
        TransferForm early = transfer(bank, cash, 100, day.addDays(5));
        SaveAndApproveTransfer(*db, admin, early);
        // Back-dated: lands before the transfer.
        MoneyDocument back = money(MoneyKind::Payment, {{bank, 50}});
        back.date = day.addDays(2);
        SaveAndApproveMoneyDocument(*db, admin, back);

        const ListQuery all = AccountBalanceListQuery();
        Rows b = db->exec(all.sql, all.values);
        QMap<qint64, QVariant> balance;
        // Column 0 holds the account id and column 3 the balance.
        while (b.next())
            balance.insert(b.value(0).toLongLong(), b.value(3));
        QCOMPARE(balance.size(), 3);
        QVERIFY(near(balance[bank].toDouble(), 350));
        QVERIFY(near(balance[cash].toDouble(), 100));
        // spare has no rows, but its balance comes back as 0 rather than null.
        QVERIFY(!balance[spare].isNull());
        QVERIFY(near(balance[spare].toDouble(), 0));

        auto statement = [&](const QDate& from, const QDate& to) {
            const ListQuery q = AccountStatementQuery(bank, from, to);
            Rows s = db->exec(q.sql, q.values);
            QList<QPair<int, double>> rows;  // kind, running balance
            // Column 6 holds the posting kind and column 8 the running balance.
            while (s.next())
                rows << qMakePair(s.value(6).toInt(), s.value(8).toDouble());
            return rows;
        };
        // The rows run by date rather than by approval order: receipt 500, then the back-dated
        // payment 500 - 50 = 450, then the transfer 450 - 100 = 350.
        const auto whole = statement({}, {});
        QCOMPARE(whole.size(), 3);
        QCOMPARE(whole[0].first, 31);
        QCOMPARE(whole[1].first, 32);
        QCOMPARE(whole[2].first, 91);
        QVERIFY(near(whole[1].second, 450));
        QVERIFY(near(whole[2].second, 350));
        // Only the payment falls between day+1 and day+3. Its running balance starts from the 500
        // posted before the window, which gives 450.
        const auto later = statement(day.addDays(1), day.addDays(3));
        QCOMPARE(later.size(), 1);
        QVERIFY(near(later[0].second, 450));
        QCOMPARE(statement(day.addDays(10), {}).size(), 0);

        // Rows lead to their documents.
        const QList<DocumentRef> expected{{31, r.id}, {32, back.id}, {33, early.id}};
        QList<QPair<int, qint64>> sources;
        {
            // Reads the bank's postings in the same (date, id) order as expected.
            Rows s = db->exec(QStringLiteral("SELECT djlx, djid FROM ZW_ZKJL WHERE zkid = ? ORDER BY djrq, autoid"), {bank});
            while (s.next())
                sources << qMakePair(s.value(0).toInt(), s.value(1).toLongLong());
        }
        QCOMPARE(sources.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const DocumentRef& e = expected[i];
            const DocumentRef got = SourceOfAccountRow(*db, sources[i].first, sources[i].second);
            QCOMPARE(got.kind, e.kind);
            QCOMPARE(got.id, e.id);
        }
        // An unknown kind, or an id that does not exist, gives a reference with id 0.
        QCOMPARE(SourceOfAccountRow(*db, 0, 0).id, 0);
        QCOMPARE(SourceOfAccountRow(*db, 31, 9999).id, 0);
        noBreaches();
    }

    // Workstations saving and approving at once: distinct numbers, one
    // approval of a shared document, ledgers in step with the documents.
    void workstationsAtOnce()
    {
        // One unapproved receipt that every worker tries to approve at the same moment.
        MoneyDocument shared = money(MoneyKind::Receipt, {{bank, 10}, {cash, 5}});
        const qint64 sharedId = SaveMoneyDocument(*db, admin, shared);
        constexpr int kWorkers = 3, kDocs = 4;
        std::atomic<int> approvals{0};
        QString unexpected;
        QMutex mutex;
        std::vector<std::thread> workers;
        for (int w = 0; w < kWorkers; ++w) {
            // Each thread opens its own connection. Errors are collected under the mutex instead
            // of being asserted inside the thread, and are checked after join.
            workers.emplace_back([&, w] {
                auto conn = test::connectAgain(*db);
                auto note = [&](const QString& e) {
                    QMutexLocker lock(&mutex);
                    if (unexpected.isEmpty())
                        unexpected = e;
                };
                // Exactly one approval may succeed; losing with "already approved" is expected,
                // and any other error is recorded.
                try {
                    ApproveMoneyDocument(*conn, admin, sharedId);
                    ++approvals;
                } catch (const Error& e) {
                    if (e.message() != QStringLiteral("此单已经审核!!!"))
                        note(e.message());
                }
                for (int i = 0; i < kDocs; ++i) {
                    try {
                        // Kinds alternate by i: even gives a receipt to the customer, odd a
                        // payment to the supplier. The amount 1 + w + i varies from document to
                        // document.
                        MoneyDocument d = NewMoneyDocument(*conn, admin, i % 2 ? MoneyKind::Payment : MoneyKind::Receipt);
                        d.date = day;
                        d.unitId = i % 2 ? supplier : customer;
                        d.lines << MoneyLineForm{0, w % 2 ? bank : cash, double(1 + w + i), QString()};
                        SaveAndApproveMoneyDocument(*conn, admin, d);
                        TransferForm t = NewTransfer(*conn, admin);
                        t.date = day;
                        t.fromAccount = bank;
                        t.toAccount = spare;
                        t.amount = 1;
                        // Each iteration moves 1 from bank to spare, so spare ends at kWorkers *
                        // kDocs = 12.
                        SaveAndApproveTransfer(*conn, admin, t);
                    } catch (const Error& e) {
                        note(e.message());
                    }
                }
            });
        }
        for (std::thread& t : workers)
            t.join();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
        QCOMPARE(approvals.load(), 1);
        // 1 shared receipt + 3 × 4 worker documents = 13 rows, all with distinct numbers.
        QCOMPARE(count("sfd"), 1 + kWorkers * kDocs);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(DISTINCT DJBH) FROM sfd")), count("sfd"));
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(DISTINCT DJBH) FROM QL_TXZZ")), kWorkers * kDocs);
        // The xh values of the account rows must all differ, even though the rows were written
        // from several connections at once.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(DISTINCT xh) FROM ZW_ZKJL")), count("ZW_ZKJL"));
        QVERIFY(near(AccountBalance(*db, spare), kWorkers * kDocs));
        noBreaches();
    }
};

HANLIN_TEST_MAIN(TstMoney)
#include "tst_money.moc"
