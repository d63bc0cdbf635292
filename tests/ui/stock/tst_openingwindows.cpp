// The opening-balance windows: unit, bank and stock figures entered through
// their windows, the opening date offered while unset, the question once
// later documents exist, the all-or-nothing import and the operator's rights.
#include "app/session.h"
#include "common/appcontext.h"
#include "common/commands.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "data/amounts.h"
#include "data/spreadsheet.h"
#include "security/datascope.h"
#include "security/password.h"
#include "security/users.h"
#include "stock/documents.h"
#include "stock/ledger.h"
#include "stock/openingwindows.h"
#include "testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace hl;

namespace {
// The opening date that every slot after openingDateFirst relies on. openingDateFirst stores it
// through the bank window's date bar.
const QDate opening(2026, 1, 1);
// Compares two amounts at kAmountScale, so small floating differences in the stored figures do not
// fail a check.
bool near(double a, double b) { return Equal(a, b, kAmountScale); }
}  // namespace

// Qt Test runs the private slots in declaration order, and they all share one database, so each
// test builds on the ones before it. For example, laterDocumentsAsk expects the 500 receivable
// that unitOpeningsThroughTheWindows saved, and rightsOfTheOperator expects the 600 that
// laterDocumentsAsk leaves.
class TstOpeningWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    // The administrator's session is captured once in initTestCase, so init can put it back after
    // rightsOfTheOperator switches App().session to a clerk.
    Session admin;
    // Row IDs of the fixtures made in initTestCase. cash is reassigned in bankWindowSavesTheGrid,
    // because that test deletes the row and then adds it again under a new ID.
    qint64 wh = 0, customer = 0, supplier = 0, bank = 0, cash = 0, bolt = 0, nut = 0;

    qint64 addRow(const QString& table, const QList<QPair<QString, QVariant>>& values) { return test::insertRow(*db, table, values); }
    // Counts the rows of table that match where, binding values as the query's positional
    // parameters. table and where are pasted straight into the SQL text, so callers pass only
    // fixed strings.
    qint64 count(const QString& table, const QString& where, const QVariantList& values = {})
    {
        return db->queryInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), values);
    }
    // Counts every stored opening across three tables: kind-0 unit ledger rows, kind-0 account
    // rows, and stock lines that are either marked kind 0 themselves or sit under a kind-0 header.
    // The tests compare it before and after a refused write to show that nothing was written.
    qint64 writtenOpenings()
    {
        return count(QStringLiteral("ZW_ZWJL"), QStringLiteral("DJLX = 0")) + count(QStringLiteral("ZW_ZKJL"), QStringLiteral("djlx = 0"))
               + count(QStringLiteral("dbjlsub"), QStringLiteral("sub_djlx = 0 OR sub_id IN (SELECT ID FROM dbjl WHERE DJLX = 0)"));
    }
    // Writes a header row (item number, quantity, unit price) and then rows, always to the same
    // file name in dir, so each call replaces the previous sheet. Because the header is row 1, the
    // second data row is reported as row 3.
    QString writeSheet(const QTemporaryDir& dir, const QList<QVariantList>& rows)
    {
        const QString path = dir.filePath(QStringLiteral("opening.xlsx"));
        WriteXlsx(path, {{QStringLiteral("物品编号"), QStringLiteral("数量"), QStringLiteral("单价")}, rows});
        return path;
    }

private slots:
    // Builds the shared fixture once. Each unit and item is linked to its parent through its level
    // code, so one group sits under "00000" and its children under "00001". The supplier sits
    // directly at the top level.
    void initTestCase()
    {
        db = test::fresh();
        // With the auto answer on, every confirmation returns yes without a modal prompt. The
        // tests pass a second argument of false where they want the question declined.
        MessageLog::setAutoAnswer(true);
        // Creates the first administrator with a password, loads that operator's session and
        // starts it. The session is then copied into admin.
        StartSession(*db, LoadSession(*db, SetFirstAdministrator(*db, QStringLiteral("pw"))));
        admin = App().session;
        wh = addRow(QStringLiteral("JC_CKINFO"), {{"CK_NO", "01"}, {"CK_MC", "成品库"}});
        // The customer group row, with level code "00001". The customer below is its only child,
        // which is why the "K" window lists a single row at the top level.
        addRow(QStringLiteral("JC_DWINFO"), {{"dw_no", "K"}, {"dw_mc", "客户"}, {"dw_lx", "K"}, {"dw_bcbm", "00001"}, {"dw_sjbm", "00000"}, {"dw_sfxj", "*"}});
        customer = addRow(QStringLiteral("JC_DWINFO"), {{"dw_no", "K01"}, {"dw_mc", "东方机械厂"}, {"dw_lx", "K"}, {"dw_bcbm", "0000100001"}, {"dw_sjbm", "00001"}});
        supplier = addRow(QStringLiteral("JC_DWINFO"), {{"dw_no", "G01"}, {"dw_mc", "宝钢贸易"}, {"dw_lx", "G"}, {"dw_bcbm", "00002"}, {"dw_sjbm", "00000"}});
        bank = addRow(QStringLiteral("JC_ZKINFO"), {{"zk_mc", "工商银行"}});
        cash = addRow(QStringLiteral("JC_ZKINFO"), {{"zk_mc", "现金"}});
        // The item group. bolt and nut both sit under its code "00001", so the stock window shows
        // one row at the top level and two below it.
        addRow(QStringLiteral("JC_WPINFO"), {{"WP_NO", "C1"}, {"WP_MC", "标准件"}, {"WP_CCBM", "00001"}, {"WP_SJBM", "00000"}, {"WP_SFXJ", "*"}});
        bolt = addRow(QStringLiteral("JC_WPINFO"), {{"WP_NO", "A001"}, {"WP_MC", "螺栓"}, {"WP_CCBM", "0000100001"}, {"WP_SJBM", "00001"},
                                                    {"wp_cbhx", "移动加权平均法"}});
        nut = addRow(QStringLiteral("JC_WPINFO"), {{"WP_NO", "A002"}, {"WP_MC", "螺母"}, {"WP_CCBM", "0000100002"}, {"WP_SJBM", "00001"},
                                                   {"wp_cbhx", "移动加权平均法"}});
    }
    // Ends the session while the database still exists, then releases the database.
    void cleanupTestCase()
    {
        EndSession();
        db.reset();
    }
    // Runs before each slot. It restores the administrator, turns yes answers back on, and empties
    // the log, so that last() reflects only the current test.
    void init()
    {
        App().session = admin;
        MessageLog::setAutoAnswer(true);
        MessageLog::clear();
    }

    // Until the opening date is set nothing is saved (the core's message is
    // shown); the windows offer to set it, asking first.
    void openingDateFirst()
    {
        // No opening date is stored yet, so this save fails with the core's message and writes
        // nothing.
        UnitOpeningDialog early(customer);
        early.receivable()->setValue(500);
        QVERIFY(!early.saveAndClose());
        QCOMPARE(MessageLog::last(), QStringLiteral("错误:请先设定启用日期"));
        QCOMPARE(writtenOpenings(), 0);

        BankOpeningWindow bankWindow;
        QVERIFY(!bankWindow.dateBar()->date().isValid());
        // The question is declined, so setOpeningDate returns false and the database still has no
        // valid date.
        MessageLog::setAutoAnswer(true, false);
        QVERIFY(!bankWindow.dateBar()->setOpeningDate(opening));
        QVERIFY(!OpeningDate(*db).isValid());
        MessageLog::setAutoAnswer(true);
        // The question is accepted this time. The message warns that the date cannot be modified,
        // the bar shows the date, and its "szqyrq" set button is hidden.
        QVERIFY(bankWindow.dateBar()->setOpeningDate(opening));
        QVERIFY(MessageLog::last().contains(QStringLiteral("不能修改")));
        QCOMPARE(OpeningDate(*db), opening);
        QCOMPARE(bankWindow.dateBar()->date(), opening);
        QVERIFY(!bankWindow.dateBar()->findChild<QPushButton*>(QStringLiteral("szqyrq"))->isVisibleTo(&bankWindow));
    }

    void unitOpeningsThroughTheWindows()
    {
        UnitOpeningWindow w(QStringLiteral("K"));
        // At the top level of the customer type "K" only the group row is shown. activate(0)
        // descends to the group's code and leaves the customer as the current row.
        QCOMPARE(w.grid()->rowCount(), 1);  // the group
        w.activate(0);
        QCOMPARE(w.level(), QStringLiteral("00001"));
        QCOMPARE(w.grid()->currentValue(QStringLiteral("ID")).toLongLong(), customer);
        // 500 receivable saved twice: one row, receivable 500.
        for (int i = 0; i < 2; ++i) {
            // Saving the same 500 twice must update the one opening row rather than add a second
            // one.
            UnitOpeningDialog dlg(customer);
            dlg.receivable()->setValue(500);
            QVERIFY2(dlg.saveAndClose(), qPrintable(MessageLog::last()));
        }
        QCOMPARE(count(QStringLiteral("ZW_ZWJL"), QStringLiteral("DJLX = 0 AND DWID = ?"), {customer}), 1);
        QVERIFY(near(Receivable(*db, customer), 500));
        // After reload the row shows the amount, the opening date as the document date, and a
        // footer total that contains thousands separators, which are stripped before parsing.
        w.reload();
        QVERIFY(near(w.grid()->currentValue(QStringLiteral("zjje")).toDouble(), 500));
        QCOMPARE(w.grid()->currentValue(QStringLiteral("djrq")).toDate(), opening);
        QCOMPARE(w.grid()->footerText(QStringLiteral("zjje")).remove(QLatin1Char(',')).toDouble(), 500.0);

        // The keyword filters the level; "返回" pops, then closes at the top.
        w.keyword()->setText(QStringLiteral("没有"));
        // A keyword that matches nothing empties the current level. goBack then returns to
        // "00000", where the group row comes back.
        w.find();
        QCOMPARE(w.grid()->rowCount(), 0);
        w.goBack();
        QCOMPARE(w.level(), QStringLiteral("00000"));
        QCOMPARE(w.grid()->rowCount(), 1);

        // The supplier's parent code is "00000", so the "G" window lists it directly at the top
        // level under its own title.
        UnitOpeningWindow suppliers(QStringLiteral("G"));
        QCOMPARE(suppliers.windowTitle(), QStringLiteral("初始应付"));
        QCOMPARE(suppliers.grid()->rowCount(), 1);
        QCOMPARE(suppliers.grid()->value(0, QStringLiteral("ID")).toLongLong(), supplier);

        // Every list prints and exports.
        BankOpeningWindow bankWindow;
        StockOpeningWindow stockWindow;
        // findChild returns null when a window lacks "dy" or "dc", and the failure then names the
        // missing button.
        for (QWidget* list : QList<QWidget*>{&w, &suppliers, &bankWindow, &stockWindow})
            for (const char* button : {"dy", "dc"})
                QVERIFY2(list->findChild<QPushButton*>(QString::fromLatin1(button)), button);
    }

    // A change once later documents exist asks, naming how many; declined
    // nothing changes and the dialog stays open.
    void laterDocumentsAsk()
    {
        // A goods entry of 200, dated three days after the opening, counts as a later document for
        // the customer.
        WriteUnitLedger(*db, UnitLedger::Goods, {opening.addDays(3), customer, 200, 0, QString(), QStringLiteral("XS1"), 21, 77});
        UnitOpeningDialog dlg(customer);
        // The dialog loads the 500 saved by the previous test.
        QVERIFY(near(dlg.receivable()->value(), 500));
        dlg.receivable()->setValue(600);
        // Declining the question makes saveAndClose return false. The message names one later
        // document, and the stored opening stays at 500.
        MessageLog::setAutoAnswer(true, false);
        QVERIFY(!dlg.saveAndClose());
        QVERIFY2(MessageLog::last().startsWith(QStringLiteral("已有 1 张")), qPrintable(MessageLog::last()));
        QVERIFY(near(LoadUnitOpening(*db, customer).receivable, 500));
        MessageLog::setAutoAnswer(true);
        QVERIFY(dlg.saveAndClose());
        // Accepting stores 600. Receivable adds the later entry to it: 600 + 200 = 800.
        QVERIFY(near(Receivable(*db, customer), 800));
    }

    void bankWindowSavesTheGrid()
    {
        BankOpeningWindow w;
        // One row for each account, bank and cash.
        QCOMPARE(w.grid()->rowCount(), 2);
        // A negative opening balance is stored as it is: -200.
        w.setBalance(bank, -200);
        w.setBalance(cash, 50);
        QVERIFY(w.save());
        QCOMPARE(MessageLog::last(), QStringLiteral("保存成功!!!"));
        QVERIFY(near(LoadAccountOpening(*db, bank), -200));
        QVERIFY(near(AccountBalance(*db, cash), 50));

        // 0 removes the row; the success is reported once.
        MessageLog::clear();
        // Saving a zero removes cash's kind-0 row, while bank's row stays. takeErrors being empty
        // shows that the save logged no error.
        w.setBalance(cash, 0);
        QVERIFY(w.save());
        QCOMPARE(count(QStringLiteral("ZW_ZKJL"), QStringLiteral("djlx = 0 AND zkid = ?"), {cash}), 0);
        QCOMPARE(count(QStringLiteral("ZW_ZKJL"), QStringLiteral("djlx = 0 AND zkid = ?"), {bank}), 1);
        QVERIFY(MessageLog::takeErrors().isEmpty());

        // A failure shows only the error; the typed values stay.
        w.setBalance(bank, 70);
        // Deleting cash's account leaves the grid with a row whose account no longer exists, so
        // the next save is refused. bank keeps -200 in the database while the grid keeps the typed
        // 70.
        db->exec(QStringLiteral("DELETE FROM JC_ZKINFO WHERE ID = ?"), {cash});
        QVERIFY(!w.save());
        QCOMPARE(MessageLog::last(), QStringLiteral("错误:没有选择银行账户"));
        // Reads the raw model value rather than the formatted cell text.
        QVERIFY(near(w.grid()->model()->raw(0, w.grid()->model()->fieldIndex(QStringLiteral("zjje"))).toDouble(), 70));
        QVERIFY(near(LoadAccountOpening(*db, bank), -200));
        // Adds the cash account back and records its new ID.
        cash = addRow(QStringLiteral("JC_ZKINFO"), {{"zk_mc", "现金"}});
    }

    void stockOpeningsAndImport()
    {
        StockOpeningWindow w;
        // The top level shows the item group. activate(0) descends into it, where bolt and nut are
        // the two rows.
        QCOMPARE(w.grid()->rowCount(), 1);
        w.activate(0);
        QCOMPARE(w.level(), QStringLiteral("00001"));
        QCOMPARE(w.grid()->rowCount(), 2);
        // A leaf without a warehouse opens nothing.
        w.activate(0);
        // Until a warehouse is chosen, both activating an item and importing are refused with the
        // same message.
        QCOMPARE(MessageLog::last(), QStringLiteral("没有选择仓库名称"));
        w.importSheet();
        QCOMPARE(MessageLog::last(), QStringLiteral("没有选择仓库名称"));
        QVERIFY(w.chooseWarehouse(wh));

        // 10 at 3 makes a kind-0 document with its line; 12 updates the line.
        StockOpeningDialog dlg(wh, bolt);
        // The dialog shows the amount as quantity times price: 10 × 3 = 30.00.
        dlg.quantity()->setValue(10);
        dlg.price()->setValue(3);
        QCOMPARE(dlg.amount()->text(), QStringLiteral("30.00"));
        QVERIFY2(dlg.saveAndClose(), qPrintable(MessageLog::last()));
        // The first save creates one kind-0 header for the warehouse, with sh = 1, holding bolt's
        // line.
        QCOMPARE(count(QStringLiteral("dbjl"), QStringLiteral("DJLX = 0 AND ckid = ? AND sh = 1"), {wh}), 1);
        // Reads one column of bolt's line under the kind-0 header. column is pasted into the SQL
        // text, so only fixed names are passed.
        const auto line = [&](const char* column) {
            return db->queryDouble(QStringLiteral("SELECT l.%1 FROM dbjlsub l JOIN dbjl h ON h.ID = l.sub_id "
                                                  "WHERE h.DJLX = 0 AND l.sub_wpid = ?")
                                       .arg(QLatin1String(column)),
                                   {bolt});
        };
        QVERIFY(near(line("sub_wpje"), 30) && near(line("sub_cbj"), 3));
        // Reopening loads quantity 10. Saving 12 rewrites the same line, giving an amount of 12 ×
        // 3 = 36, and bolt still has only one line.
        StockOpeningDialog again(wh, bolt);
        QVERIFY(near(again.quantity()->value(), 10));
        again.quantity()->setValue(12);
        QVERIFY(again.saveAndClose());
        QVERIFY(near(line("sub_wpsl"), 12) && near(line("sub_wpje"), 36));
        QCOMPARE(count(QStringLiteral("dbjlsub"), QStringLiteral("sub_wpid = ?"), {bolt}), 1);
        w.reload();
        QVERIFY(w.grid()->locate(QStringLiteral("ID"), bolt));
        QVERIFY(near(w.grid()->currentValue(QStringLiteral("sub_wpsl")).toDouble(), 12));

        // An unknown item refuses the whole sheet, naming row and column.
        QTemporaryDir dir;
        // One valid row (A002) and one unknown item, X999. The whole sheet is refused, so nut gets
        // no line even though its row is valid. The message and the dialog's text both name the
        // bad row.
        OpeningImportWindow bad(wh);
        QVERIFY(bad.loadFile(writeSheet(dir, {{QStringLiteral("A002"), 5LL, 2LL}, {QStringLiteral("X999"), 1LL, 1LL}})));
        QVERIFY(!bad.importRows());
        QVERIFY2(MessageLog::last().contains(QStringLiteral("第3行 A列(物品编号)：物品编号 X999 不存在")), qPrintable(MessageLog::last()));
        QVERIFY(bad.messages()->toPlainText().contains(QStringLiteral("X999")));
        QCOMPARE(count(QStringLiteral("dbjlsub"), QStringLiteral("sub_wpid = ?"), {nut}), 0);

        OpeningImportWindow good(wh);
        // writeSheet overwrites the same file in dir. This sheet stores nut at 5 and rewrites bolt
        // at 12 × 3.
        QVERIFY(good.loadFile(writeSheet(dir, {{QStringLiteral("A002"), 5LL, 2LL}, {QStringLiteral("A001"), 12LL, 3LL}})));
        QVERIFY(good.importRows());
        QVERIFY(good.imported());
        QVERIFY(near(LoadStockOpening(*db, wh, nut).quantity, 5));

        // Once a later document holds an imported item, the import asks
        // first; declined, nothing is written.
        StockDocument later;
        // A kind-21 document for one nut, saved and approved five days after the opening, becomes
        // the later document that the import must ask about.
        later.kind = 21;
        later.date = opening.addDays(5);
        later.warehouse = wh;
        later.unit = customer;
        StockLine l;
        l.item = nut;
        l.quantity = 1;
        l.price = 8;
        l.amount = 8;
        later.lines << l;
        SaveAndApproveStockDocument(*db, admin, later);
        // Changing nut to 6 now asks first, and the question names the count and mentions cost.
        // Declined, the import returns false and nut stays at 5. Accepted, nut becomes 6.
        OpeningImportWindow change(wh);
        QVERIFY(change.loadFile(writeSheet(dir, {{QStringLiteral("A002"), 6LL, 2LL}})));
        MessageLog::setAutoAnswer(true, false);
        QVERIFY(!change.importRows());
        QVERIFY2(MessageLog::last().startsWith(QStringLiteral("已有 1 张")) && MessageLog::last().contains(QStringLiteral("成本")),
                 qPrintable(MessageLog::last()));
        QVERIFY(near(LoadStockOpening(*db, wh, nut).quantity, 5));
        MessageLog::setAutoAnswer(true);
        QVERIFY(change.importRows());
        QVERIFY(near(LoadStockOpening(*db, wh, nut).quantity, 6));
    }

    // Without the command's right the write is refused and nothing changes;
    // the command is registered under the crosswise name.
    void rightsOfTheOperator()
    {
        // Each of the four opening commands must have a handler registered.
        for (const char* c : {"act_yfcs_ok", "act_yscs_ok", "act_yhcs_ok", "act_kccs_ok"})
            QVERIFY2(HasCommandHandler(QString::fromLatin1(c)), c);
        // A clerk saved by the test administrator has no opening rights. The session switches to
        // the clerk, and init restores the administrator for the next slot.
        UserForm clerk;
        clerk.number = QStringLiteral("07");
        clerk.name = QStringLiteral("李四");
        App().session = LoadSession(*db, SaveUser(*db, test::administrator(), clerk));
        const qint64 before = writtenOpenings();

        // Without the right, the customer command is refused, the dialog's save is refused with
        // the no-permission error, and the save buttons are disabled.
        QVERIFY(!RunCommand(QString::fromLatin1(kCustomerOpeningCommand)));
        UnitOpeningDialog unit(customer);
        unit.receivable()->setValue(1);
        QVERIFY(!unit.saveAndClose());
        QCOMPARE(MessageLog::last(), QStringLiteral("错误:无此权限"));
        BankOpeningWindow bankWindow;
        QVERIFY(!bankWindow.findChild<QPushButton*>(QStringLiteral("bc"))->isEnabled());
        QVERIFY(!UnitOpeningDialog(customer, nullptr, QStringLiteral("K")).saveButton()->isEnabled());
        StockOpeningDialog stock(wh, nut);
        QVERIFY(!stock.saveButton()->isEnabled());
        // Even with its save button disabled, calling saveAndClose directly still refuses.
        stock.quantity()->setValue(99);
        QVERIFY(!stock.saveAndClose());
        // The opening date and the import follow the rights as well.
        const auto canSetDate = [] { return OpeningDateBar().findChild<QPushButton*>(QStringLiteral("szqyrq"))->isEnabled(); };
        const auto canImport = [&] { return OpeningImportWindow(wh).findChild<QPushButton*>(QStringLiteral("Button2"))->isEnabled(); };
        QVERIFY(!canSetDate());
        QVERIFY(!canImport());
        QCOMPARE(writtenOpenings(), before);
        // The 600 left by laterDocumentsAsk is unchanged.
        QVERIFY(near(LoadUnitOpening(*db, customer).receivable, 600));
        // The customers' right is the command the menu runs for "初始应收".
        addRow(QStringLiteral("SYS_CZYQXB1"), {{"qxmc", "act_yfcs_ok"}, {"ryid", App().session.operatorId}, {"qxzt", 1}});
        QVERIFY(UnitOpeningDialog(customer, nullptr, QStringLiteral("K")).saveButton()->isEnabled());
        QVERIFY(!UnitOpeningDialog(supplier, nullptr, QStringLiteral("G")).saveButton()->isEnabled());
        QVERIFY(canSetDate());  // any opening right will do
        QVERIFY(!canImport());
        addRow(QStringLiteral("SYS_CZYQXB1"), {{"qxmc", "act_kccs_ok"}, {"ryid", App().session.operatorId}, {"qxzt", 1}});
        QVERIFY(canImport());

        // An operator limited to granted warehouses is offered only those.
        const qint64 other = addRow(QStringLiteral("JC_CKINFO"), {{"CK_NO", "02"}, {"CK_MC", "原料库"}});
        App().session.scoped = true;
        GrantWarehouse(*db, test::administrator(), App().session.operatorId, other);
        StockOpeningWindow limited;
        QCOMPARE(limited.warehouses()->count(), 2);  // the empty choice and the granted one
        QVERIFY(!limited.chooseWarehouse(wh));
        QVERIFY(limited.chooseWarehouse(other));
    }
};

HANLIN_GUI_TEST_MAIN(TstOpeningWindows)
#include "tst_openingwindows.moc"
