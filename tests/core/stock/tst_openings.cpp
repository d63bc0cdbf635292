// Opening balances: the fixed opening date, units, money accounts and stock
// written as kind-0 ledger rows that re-entry updates in place, the
// confirmation once later documents exist, and the all-or-nothing import.
#include "data/amounts.h"
#include "data/error.h"
#include "data/parameters.h"
#include "stock/balance.h"
#include "stock/costing.h"
#include "stock/documents.h"
#include "stock/invariants.h"
#include "stock/ledger.h"
#include "stock/openings.h"
#include "testdb.h"

#include <QHash>
#include <QTest>

using namespace hl;
using hl::test::failure;

namespace {
// Opening date that init sets for every test; later documents are dated relative to it with
// addDays, and a row on this day itself counts as later.
const QDate opening(2025, 1, 1);
// Money figures are compared with Equal at kAmountScale instead of ==.
bool near(double a, double b) { return Equal(a, b, kAmountScale); }
}  // namespace

// Each test slot gets a fresh database from init; the ids below are filled there and are valid
// only for that test.
class TstOpenings : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    // Session used for every write where rights are not under test; the rights tests build their
    // own operator 42 instead.
    Session admin{1, QStringLiteral("管理员"), QStringLiteral("001"), QString(), true};
    qint64 wh1 = 0, wh2 = 0, customer = 0, itemA = 0, itemB = 0, bank = 0, cash = 0;

    // Inserts a row through the test helper and returns its new id, which the fields above keep.
    qint64 row(const QString& table, const QList<QPair<QString, QVariant>>& values) { return test::insertRow(*db, table, values); }
    qint64 count(const QString& table, const QString& where, const QVariantList& values = {})
    {
        // Table and condition are spliced into the SQL text, so they must come from the test
        // itself; only the values are bound to "?" placeholders.
        return db->queryInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), values);
    }
    // Runs f and, if it throws an hl Error, logs its text with qWarning before rethrowing, so a
    // setup call that fails shows the reason in the test output; other exceptions pass without the
    // log.
    template <class F>
    static auto loud(F&& f)
    {
        try {
            return f();
        } catch (const Error& e) {
            qWarning("%s", qPrintable(e.text()));
            throw;
        }
    }
    OpeningOutcome stock(qint64 wh, qint64 item, double qty, double price, bool confirmed = false)
    {
        // Unless confirmed is passed, a change that reaches later documents comes back with saved
        // false instead of being written.
        return loud([&] { return SetStockOpening(*db, admin, wh, {item, qty, price}, confirmed); });
    }
    qint64 openingLine(qint64 wh, qint64 item)
    {
        // Returns the newest line of the kind-0 header for this warehouse and item; COALESCE makes
        // it 0 when there is none.
        return db->queryInt(QStringLiteral("SELECT COALESCE(MAX(l.autoid), 0) FROM dbjlsub l JOIN dbjl h ON h.ID = l.sub_id "
                                           "WHERE h.DJLX = 0 AND h.ckid = ? AND l.sub_wpid = ?"),
                            {wh, item});
    }
    // An approved sales delivery through the document service.
    qint64 deliver(qint64 item, double qty, const QDate& date)
    {
        // Prices the line at 8 with amount qty × 8; the returned id is what the cost checks match
        // against sub_id.
        StockDocument d;
        d.kind = 21;
        d.date = date;
        d.warehouse = wh1;
        d.unit = customer;
        StockLine l;
        l.item = item;
        l.quantity = qty;
        l.price = 8;
        l.amount = qty * 8;
        d.lines << l;
        return loud([&] { return SaveAndApproveStockDocument(*db, admin, d); });
    }
    static SheetData sheet(const QList<QVariantList>& rows)
    {
        // The import's error messages name columns A, B and C in this order: item number,
        // quantity, price.
        return {{QStringLiteral("物品编号"), QStringLiteral("数量"), QStringLiteral("单价")}, rows};
    }

private slots:
    // The opening date is set last, after the base data; opening writes on a database without it
    // fail with "请先设定启用日期".
    void init()
    {
        db = test::fresh();
        wh1 = row(QStringLiteral("JC_CKINFO"), {{"CK_NO", "01"}, {"CK_MC", "成品库"}});
        wh2 = row(QStringLiteral("JC_CKINFO"), {{"CK_NO", "02"}, {"CK_MC", "原料库"}});
        customer = row(QStringLiteral("JC_DWINFO"), {{"dw_no", "K01"}, {"dw_mc", "客户"}, {"dw_lx", "K"}});
        itemA = row(QStringLiteral("JC_WPINFO"), {{"WP_NO", "A001"}, {"WP_MC", "螺丝"}, {"WP_CCBM", "00001"}, {"wp_cbhx", "移动加权平均法"}});
        itemB = row(QStringLiteral("JC_WPINFO"), {{"WP_NO", "B001"}, {"WP_MC", "螺母"}, {"WP_CCBM", "00002"}, {"wp_cbhx", "移动加权平均法"}});
        bank = row(QStringLiteral("JC_ZKINFO"), {{"zk_mc", "工商银行"}});
        cash = row(QStringLiteral("JC_ZKINFO"), {{"zk_mc", "现金"}});
        SetOpeningDate(*db, admin, opening);
    }
    // Dropping the database here keeps one test's rows from leaking into the next test's init.
    void cleanup() { db.reset(); }

    void openingDateIsSetOnce()
    {
        // A second database without a date, so refusals and first-time setting can be checked
        // apart from db.
        auto fresh = test::fresh();
        QVERIFY(!OpeningDate(*fresh).isValid());
        QCOMPARE(failure([&] { SetUnitOpening(*fresh, admin, {customer, 1, 0}); }), QStringLiteral("请先设定启用日期"));
        QCOMPARE(failure([&] { SetOpeningDate(*fresh, admin, QDate()); }), QStringLiteral("启用日期不对"));

        QCOMPARE(OpeningDate(*db), opening);
        // The parameter window does not offer it for editing.
        for (const ParameterRow& p : LoadParameters(*db).values)
            QVERIFY(p.id != int(Param::OpeningDate));
        // The date already stored passes without error; only a different date is refused, with the
        // stored date in the message.
        SetOpeningDate(*db, admin, opening);  // the same date again is no change
        QCOMPARE(failure([&] { SetOpeningDate(*db, admin, opening.addDays(1)); }), QStringLiteral("启用日期已经设定为 2025-01-01，不能修改"));
        QCOMPARE(OpeningDate(*db), opening);

        // A database whose parameter row is missing gets it.
        fresh->exec(QStringLiteral("DELETE FROM sys_xtcs WHERE ID = ?"), {int(Param::OpeningDate)});
        Session clerk;
        clerk.operatorId = 42;
        clerk.name = QStringLiteral("李四");
        // An operator without any opening right sets nothing, even with other rights.
        test::insertRow(*fresh, QStringLiteral("SYS_CZYQXB1"), {{"qxmc", "act_kcbb_ok"}, {"ryid", 42}, {"qxzt", 1}});
        QCOMPARE(failure([&] { SetOpeningDate(*fresh, clerk, opening); }), QStringLiteral("无此权限"));
        QVERIFY(!OpeningDate(*fresh).isValid());
        QVERIFY(!MaySetOpeningDate(*fresh, clerk));
        // Any one of the four opening rights will do.
        for (const QString& right : OpeningPermissions()) {
            fresh->exec(QStringLiteral("DELETE FROM SYS_CZYQXB1 WHERE ryid = 42"));
            test::insertRow(*fresh, QStringLiteral("SYS_CZYQXB1"), {{"qxmc", right}, {"ryid", 42}, {"qxzt", 1}});
            SetOpeningDate(*fresh, clerk, opening);
            QCOMPARE(OpeningDate(*fresh), opening);
        }
    }

    // Each write needs the right of the command that runs its window (the
    // unit commands' captions are crosswise); a refusal writes nothing.
    void writesNeedTheWindowsRight()
    {
        const qint64 supplier = row(QStringLiteral("JC_DWINFO"), {{"dw_no", "G01"}, {"dw_mc", "供应商"}, {"dw_lx", "G"}});
        Session clerk;
        clerk.operatorId = 42;
        clerk.name = QStringLiteral("李四");
        const auto grant = [&](const char* name) { row(QStringLiteral("SYS_CZYQXB1"), {{"qxmc", name}, {"ryid", 42}, {"qxzt", 1}}); };
        const auto refused = [&](auto&& f) { QCOMPARE(failure(f), QStringLiteral("无此权限")); };
        const auto written = [&] {
            // Counts kind-0 rows in the three ledgers the opening writes touch; after five
            // refusals the total must still be 0.
            return count(QStringLiteral("ZW_ZWJL"), QStringLiteral("DJLX = 0")) + count(QStringLiteral("ZW_ZKJL"), QStringLiteral("djlx = 0"))
                   + count(QStringLiteral("dbjl"), QStringLiteral("DJLX = 0"));
        };
        refused([&] { SetUnitOpening(*db, clerk, {customer, 1, 0}); });
        refused([&] { SetUnitOpening(*db, clerk, {supplier, 0, 1}); });
        refused([&] { SetAccountOpenings(*db, clerk, {{bank, 5}}); });
        refused([&] { SetStockOpening(*db, clerk, wh1, {itemA, 1, 1}); });
        refused([&] { ImportOpeningStock(*db, clerk, wh1, sheet({{QStringLiteral("A001"), 1LL, 1LL}})); });
        QCOMPARE(written(), 0);

        // Customers: the command the menu runs for "初始应收" is act_yfcs_ok.
        grant("act_yfcs_ok");
        // Grants add up: after act_yfcs_ok the customer opening saves but the supplier's is still
        // refused until act_yscs_ok.
        QVERIFY(SetUnitOpening(*db, clerk, {customer, 1, 0}).saved);
        refused([&] { SetUnitOpening(*db, clerk, {supplier, 0, 1}); });
        grant("act_yscs_ok");
        QVERIFY(SetUnitOpening(*db, clerk, {supplier, 0, 1}).saved);
        grant("act_yhcs_ok");
        QVERIFY(SetAccountOpenings(*db, clerk, {{bank, 5}}).saved);
        // The unit and account rights granted so far do not open the stock opening; only
        // act_kccs_ok does.
        refused([&] { SetStockOpening(*db, clerk, wh1, {itemA, 1, 1}); });
        grant("act_kccs_ok");
        QVERIFY(SetStockOpening(*db, clerk, wh1, {itemA, 1, 1}).saved);
    }

    void unitOpeningUpdatesItsRow()
    {
        QVERIFY(loud([&] { return SetUnitOpening(*db, admin, {customer, 500, 0}); }).saved);
        const qint64 first = db->queryInt(QStringLiteral("SELECT AUTOID FROM ZW_ZWJL WHERE DJLX = 0 AND DWID = ?"), {customer});
        // The summary is edited directly in the table so the two re-entries below can show they
        // update the row in place and keep it.
        db->exec(QStringLiteral("UPDATE ZW_ZWJL SET ZY = ? WHERE AUTOID = ?"), {QStringLiteral("上年结转"), first});
        QVERIFY(SetUnitOpening(*db, admin, {customer, 500, 0}).saved);
        QVERIFY(SetUnitOpening(*db, admin, {customer, 300, 50}).saved);

        // Both ZW_ZWJL and ZW_ZWJLF must still hold exactly one opening row for the customer after
        // three entries.
        for (const QString& table : {QStringLiteral("ZW_ZWJL"), QStringLiteral("ZW_ZWJLF")})
            QCOMPARE(count(table, QStringLiteral("DJLX = 0 AND DWID = ?"), {customer}), 1);
        Rows r = db->exec(QStringLiteral("SELECT AUTOID, DJRQ, ZY, DJID FROM ZW_ZWJL WHERE DJLX = 0 AND DWID = ?"), {customer});
        QVERIFY(r.next());
        QCOMPARE(r.value(0).toLongLong(), first);
        QCOMPARE(r.value(1).toDate(), opening);
        QCOMPARE(r.value(2).toString(), QStringLiteral("上年结转"));
        QCOMPARE(r.value(3).toLongLong(), 0);
        // Receivable 300 and payable 50 net on one ledger: 300 − 50 = 250, in the invoiced view
        // too, while LoadUnitOpening still returns the two figures apart.
        QVERIFY(near(Receivable(*db, customer), 250));
        QVERIFY(near(Receivable(*db, customer, UnitLedger::Invoiced), 250));
        const UnitOpening loaded = LoadUnitOpening(*db, customer);
        QVERIFY(near(loaded.receivable, 300) && near(loaded.payable, 50));

        // An id with no unit row is refused.
        QCOMPARE(failure([&] { SetUnitOpening(*db, admin, {99999, 1, 0}); }), QStringLiteral("没有选择单位"));
    }

    // Opening rows are ordinary ledger rows: later documents add to them.
    void openingsReachTheBalances()
    {
        SetUnitOpening(*db, admin, {customer, 500, 0});
        // Goods row three days after opening, +200 and −50: 500 + 200 − 50 = 650 for both
        // Receivable and UnitBalance.
        WriteUnitLedger(*db, UnitLedger::Goods, {opening.addDays(3), customer, 200, 50, QString(), QStringLiteral("XS1"), 21, 77});
        QVERIFY(near(Receivable(*db, customer), 650));
        QVERIFY(near(UnitBalance(*db, customer), 650));

        SetAccountOpenings(*db, admin, {{bank, 1000}});
        // 1000 − 300 = 700 for the bank account.
        WriteAccountLedger(*db, {bank, opening.addDays(2), 0, 300, QString(), 32, 5, QStringLiteral("FK1")});
        QVERIFY(near(AccountBalance(*db, bank), 700));

        // The journals' running balances start from the opening (re-entered once more).
        SetUnitOpening(*db, admin, {customer, 400, 0}, true);
        WriteJournal(*db, Journal::Sales, {{opening.addDays(3), customer, 5, 21, 77, QString(), 1, 200, 0, 0, 50, 0, 0}});
        const auto sales = JournalRunningBalances(*db, Journal::Sales, customer);
        QCOMPARE(sales.size(), 2);
        QCOMPARE(sales[0].kind, 0);
        // The opening is the first journal row (kind 0); the delivery then gives unpaid 400 + 200
        // − 50 = 550 and uninvoiced 200.
        QVERIFY(near(sales[0].unpaid, 400) && near(sales[0].uninvoiced, 0));
        QVERIFY(near(sales[1].unpaid, 550) && near(sales[1].uninvoiced, 200));

        const qint64 supplier = row(QStringLiteral("JC_DWINFO"), {{"dw_no", "G01"}, {"dw_mc", "供应商"}, {"dw_lx", "G"}});
        SetUnitOpening(*db, admin, {supplier, 20, 300});
        const auto purchases = JournalRunningBalances(*db, Journal::Purchase, supplier);
        QCOMPARE(purchases.size(), 1);
        // A supplier with 20 receivable and 300 payable starts the purchase journal at 300 − 20 =
        // 280.
        QVERIFY(near(purchases[0].unpaid, 280));
        QVERIFY(near(Payable(*db, supplier), 280));
        QVERIFY(near(Payable(*db, supplier, UnitLedger::Invoiced), 280));
        // A later purchase runs on from the opening.
        WriteJournal(*db, Journal::Purchase, {{opening.addDays(4), supplier, 5, 11, 78, QString(), 1, 100, 0, 0, 30, 0, 0}});
        const auto later = JournalRunningBalances(*db, Journal::Purchase, supplier);
        QCOMPARE(later.size(), 2);
        // 280 + 100 − 30 = 350.
        QVERIFY(near(later[1].unpaid, 350));
        RemoveJournal(*db, Journal::Purchase, 11, 78, supplier);
        SetUnitOpening(*db, admin, {supplier, 0, 0});
        // With the purchase removed, a 0/0 opening leaves no journal row at all and the payable
        // returns to 0.
        QVERIFY(JournalRunningBalances(*db, Journal::Purchase, supplier).isEmpty());
        QVERIFY(near(Payable(*db, supplier), 0));
    }

    void changeAfterLaterDocumentsNeedsConfirmation()
    {
        SetUnitOpening(*db, admin, {customer, 500, 0});
        // Before the opening date: not a later document.
        WriteUnitLedger(*db, UnitLedger::Goods, {opening.addDays(-1), customer, 10, 0, QString(), QString(), 21, 76});
        // The row dated the day before opening is not counted as later, so this change saves
        // without confirmation.
        QVERIFY(SetUnitOpening(*db, admin, {customer, 400, 0}).saved);
        WriteUnitLedger(*db, UnitLedger::Goods, {opening, customer, 200, 0, QString(), QString(), 21, 77});

        // The row on the opening date itself makes this change ask: laterDocuments is 1 and the
        // stored receivable stays 400.
        OpeningOutcome o = SetUnitOpening(*db, admin, {customer, 600, 0});
        QVERIFY(!o.saved);
        QCOMPARE(o.laterDocuments, 1);
        QVERIFY(near(LoadUnitOpening(*db, customer).receivable, 400));
        // An unchanged figure asks nothing.
        QVERIFY(SetUnitOpening(*db, admin, {customer, 400, 0}).saved);
        o = SetUnitOpening(*db, admin, {customer, 600, 0}, true);
        QVERIFY(o.saved);
        QCOMPARE(o.laterDocuments, 1);
        // The pre-opening row still counts in the balance: 600 + 10 + 200 = 810.
        QVERIFY(near(Receivable(*db, customer), 810));

        SetAccountOpenings(*db, admin, {{bank, 100}});
        WriteAccountLedger(*db, {bank, opening.addDays(1), 50, 0, QString(), 31, 5, QString()});
        // Unconfirmed, neither account is written, not even cash, which has no later rows of its
        // own.
        o = SetAccountOpenings(*db, admin, {{bank, 80}, {cash, 20}});
        QVERIFY(!o.saved);
        QCOMPARE(o.laterDocuments, 1);
        QVERIFY(near(LoadAccountOpening(*db, bank), 100));
        QVERIFY(near(LoadAccountOpening(*db, cash), 0));
        QVERIFY(SetAccountOpenings(*db, admin, {{bank, 80}, {cash, 20}}, true).saved);
        // 80 + 50 = 130.
        QVERIFY(near(AccountBalance(*db, bank), 130));
    }

    void accountOpenings()
    {
        // A negative opening is accepted and stored as its own row with djid 0.
        QVERIFY(loud([&] { return SetAccountOpenings(*db, admin, {{bank, -200}, {cash, 50}}); }).saved);
        Rows r = db->exec(QStringLiteral("SELECT autoid, xh, zjje, djrq FROM ZW_ZKJL WHERE djlx = 0 AND djid = 0 AND zkid = ?"), {bank});
        QVERIFY(r.next());
        const qint64 id = r.value(0).toLongLong(), serial = r.value(1).toLongLong();
        QVERIFY(near(r.value(2).toDouble(), -200));
        QCOMPARE(r.value(3).toDate(), opening);
        QVERIFY(near(AccountBalance(*db, bank), -200));

        // Re-entry keeps the row and its serial; 0 removes it.
        SetAccountOpenings(*db, admin, {{bank, -150}, {cash, 0}});
        // Re-entry keeps both autoid and the serial xh; the cash figure 0 removes its row, so no
        // cash rows remain at all.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT autoid FROM ZW_ZKJL WHERE djlx = 0 AND zkid = ?"), {bank}), id);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT xh FROM ZW_ZKJL WHERE djlx = 0 AND zkid = ?"), {bank}), serial);
        QVERIFY(near(AccountBalance(*db, bank), -150));
        QCOMPARE(count(QStringLiteral("ZW_ZKJL"), QStringLiteral("zkid = ?"), {cash}), 0);

        // One action: an unknown account leaves every row as it was.
        QCOMPARE(failure([&] { SetAccountOpenings(*db, admin, {{bank, 10}, {99999, 5}}); }), QStringLiteral("没有选择银行账户"));
        QVERIFY(near(LoadAccountOpening(*db, bank), -150));
    }

    void stockOpeningUpdatesItsLine()
    {
        QVERIFY(stock(wh1, itemA, 10, 3).saved);
        const qint64 header = db->queryInt(QStringLiteral("SELECT ID FROM dbjl WHERE DJLX = 0 AND ckid = ?"), {wh1});
        const QString number = db->scalar(QStringLiteral("SELECT djbh FROM dbjl WHERE ID = ?"), {header}).toString();
        QVERIFY(!number.isEmpty());
        const qint64 line = openingLine(wh1, itemA);
        Rows r = db->exec(QStringLiteral("SELECT h.sh, h.DJRQ, l.sub_wpje, l.sub_cbj, l.sub_sh, l.sub_fg FROM dbjlsub l "
                                         "JOIN dbjl h ON h.ID = l.sub_id WHERE l.autoid = ?"),
                          {line});
        QVERIFY(r.next());
        QCOMPARE(r.value(0).toInt(), 1);
        QCOMPARE(r.value(1).toDate(), opening);
        // The amount column holds quantity × price: 10 × 3 = 30, and the cost column holds the
        // price 3.
        QVERIFY(near(r.value(2).toDouble(), 30));
        QVERIFY(near(r.value(3).toDouble(), 3));
        QCOMPARE(r.value(4).toInt(), 1);
        QCOMPARE(r.value(5).toInt(), 1);

        stock(wh1, itemA, 12, 3);
        stock(wh1, itemB, 5, 2);
        stock(wh2, itemA, 7, 4);
        QCOMPARE(openingLine(wh1, itemA), line);
        // One header per warehouse holds all its items, so wh1 keeps a single header with its
        // number unchanged, and the two warehouses give two in all.
        QCOMPARE(count(QStringLiteral("dbjl"), QStringLiteral("DJLX = 0 AND ckid = ?"), {wh1}), 1);
        QCOMPARE(count(QStringLiteral("dbjl"), QStringLiteral("DJLX = 0")), 2);
        QCOMPARE(db->scalar(QStringLiteral("SELECT djbh FROM dbjl WHERE ID = ?"), {header}).toString(), number);
        // Re-entry with quantity 12 rewrites the same line: 12 × 3 = 36.
        QVERIFY(near(db->queryDouble(QStringLiteral("SELECT sub_wpje FROM dbjlsub WHERE autoid = ?"), {line}), 36));
        QVERIFY(near(StoredStock(*db, wh1, itemA), 12));
        QVERIFY(near(StoredStock(*db, wh2, itemA), 7));
        const StockOpening loaded = LoadStockOpening(*db, wh1, itemB);
        QVERIFY(near(loaded.quantity, 5) && near(loaded.price, 2));

        // Warehouse 0 means none chosen and is refused, as is a negative quantity.
        QCOMPARE(failure([&] { SetStockOpening(*db, admin, 0, {itemA, 1, 1}); }), QStringLiteral("没有选择仓库名称"));
        QCOMPARE(failure([&] { SetStockOpening(*db, admin, wh1, {itemA, -1, 1}); }), QStringLiteral("期初数量和单价不能为负数"));
    }

    // A changed opening cost reaches the later deliveries' costs, once confirmed.
    void stockChangeRecostsWhatFollows()
    {
        stock(wh1, itemA, 10, 3);
        const qint64 out = deliver(itemA, 4, opening.addDays(5));
        const auto deliveryCost = [&] { return db->queryDouble(QStringLiteral("SELECT sub_cbj FROM dbjlsub WHERE sub_id = ?"), {out}); };
        // The delivery of 4 is costed at the opening price 3.
        QVERIFY(near(deliveryCost(), 3));

        OpeningOutcome o = stock(wh1, itemA, 10, 5);
        QVERIFY(!o.saved);
        QCOMPARE(o.laterDocuments, 1);
        // Unconfirmed, the price change is not written and the price stays 3.
        QVERIFY(near(LoadStockOpening(*db, wh1, itemA).price, 3));
        // Another item's opening is not reached by the delivery.
        QVERIFY(stock(wh1, itemB, 1, 1).saved);

        // Confirmed, the delivery is recosted at 5 and stock stays 10 − 4 = 6, with no line off
        // its cost and no broken stock invariant.
        o = stock(wh1, itemA, 10, 5, true);
        QVERIFY(o.saved);
        QVERIFY(near(deliveryCost(), 5));
        QVERIFY(near(StoredStock(*db, wh1, itemA), 6));
        QVERIFY(LinesOffTheirCost(*db, itemA).isEmpty());
        QVERIFY(CheckStockInvariants(*db).isEmpty());

        // Lowering it below what was issued since is refused, not swallowed.
        QVERIFY(!failure([&] { SetStockOpening(*db, admin, wh1, {itemA, 2, 5}, true); }).isEmpty());
        QVERIFY(near(LoadStockOpening(*db, wh1, itemA).quantity, 10));
        QVERIFY(near(StoredStock(*db, wh1, itemA), 6));

        // The import asks the same way, before writing any of its rows.
        const SheetData changes = sheet({{QStringLiteral("B001"), 3LL, 1LL}, {QStringLiteral("A001"), 10LL, 4LL}});
        // The A001 price change reaches the delivery, so the whole import asks, and the unrelated
        // B001 row is not written either.
        o = ImportOpeningStock(*db, admin, wh1, changes);
        QVERIFY(!o.saved);
        QCOMPARE(o.laterDocuments, 1);
        QVERIFY(near(StoredStock(*db, wh1, itemB), 1));
        QVERIFY(ImportOpeningStock(*db, admin, wh1, changes, true).saved);
        QVERIFY(near(StoredStock(*db, wh1, itemB), 3));
        // The import's price 4 recosts the delivery.
        QVERIFY(near(deliveryCost(), 4));
    }

    void importWritesAllRows()
    {
        stock(wh1, itemA, 1, 1);
        const OpeningOutcome o = loud([&] {
            // The empty row is skipped, " B001 " is trimmed, the text "4" is read as a quantity
            // and the null price is accepted; A001's earlier 1 at 1 is replaced.
            return ImportOpeningStock(*db, admin, wh1, sheet({{QStringLiteral("A001"), 10LL, 2.5}, {}, {QStringLiteral(" B001 "), QStringLiteral("4"), QVariant()}}));
        });
        QVERIFY(o.saved);
        QVERIFY(near(StoredStock(*db, wh1, itemA), 10));
        QVERIFY(near(LoadStockOpening(*db, wh1, itemA).price, 2.5));
        QVERIFY(near(StoredStock(*db, wh1, itemB), 4));
        // Both imported items share wh1's one opening header.
        QCOMPARE(count(QStringLiteral("dbjl"), QStringLiteral("DJLX = 0")), 1);
        // A number read as a number from the sheet matches a numeric item number.
        row(QStringLiteral("JC_WPINFO"), {{"WP_NO", "1001"}, {"WP_MC", "垫片"}, {"WP_CCBM", "00003"}});
        // The sheet value 1001 comes as a number, not text, and still matches the item number
        // "1001".
        QVERIFY(ImportOpeningStock(*db, admin, wh2, sheet({{1001LL, 3LL, 1LL}})).saved);
        QCOMPARE(count(QStringLiteral("dbjlsub"), QStringLiteral("sub_ckid = ?"), {wh2}), 1);
    }

    void importRefusesABadSheetWhole()
    {
        stock(wh1, itemA, 1, 1);
        const qint64 group = row(QStringLiteral("JC_WPINFO"), {{"WP_NO", "G001"}, {"WP_MC", "紧固件"}, {"WP_CCBM", "00009"}});
        // The child's WP_SJBM equals G001's WP_CCBM, which is what makes G001 a category that
        // cannot hold stock.
        row(QStringLiteral("JC_WPINFO"), {{"WP_NO", "G001-1"}, {"WP_MC", "垫圈"}, {"WP_CCBM", "0000900001"}, {"WP_SJBM", "00009"}});
        QCOMPARE(failure([&] { SetStockOpening(*db, admin, wh1, {group, 1, 1}); }), QStringLiteral("物品 G001 是分类，不能登记期初库存"));
        // Sheet row 1 is the header, so data rows start at 2; the A001 row with the bad quantity
        // still counts as a first occurrence, which is why row 5 is a duplicate of row 4.
        const QString e = failure([&] {
            ImportOpeningStock(*db, admin, wh1,
                               sheet({{QStringLiteral("B001"), 5LL, 1LL},
                                      {QStringLiteral("X999"), 1LL, 1LL},
                                      {QStringLiteral("A001"), QStringLiteral("十"), 1LL},
                                      {QStringLiteral("A001"), 2LL, -1LL},
                                      {QStringLiteral("B001"), 1LL, QDate(2025, 1, 1)},
                                      {QStringLiteral("G001"), 1LL, 1LL}}));
        });
        // Every problem is collected into one message, and each expected part must appear in it.
        for (const QString& expected : {QStringLiteral("第3行 A列(物品编号)：物品编号 X999 不存在"),
                                        QStringLiteral("第4行 B列(数量)：“十”不是数字"),
                                        QStringLiteral("第5行 C列(单价)：不能为负数"),
                                        QStringLiteral("第5行 A列(物品编号)：物品编号 A001 与第4行重复"),
                                        QStringLiteral("第6行 C列(单价)：“2025-01-01”不是数字"),
                                        QStringLiteral("第7行 A列(物品编号)：物品 G001 是分类，不能登记期初库存")})
            QVERIFY2(e.contains(expected), qPrintable(e));
        // Nothing written, not even the good first row.
        QVERIFY(near(StoredStock(*db, wh1, itemB), 0));
        QVERIFY(near(LoadStockOpening(*db, wh1, itemA).quantity, 1));
        // The only line in the table is still the A001 opening written at the start of this test.
        QCOMPARE(count(QStringLiteral("dbjlsub"), QStringLiteral("1 = 1")), 1);

        QCOMPARE(failure([&] { ImportOpeningStock(*db, admin, 0, sheet({{QStringLiteral("A001"), 1LL, 1LL}})); }),
                 QStringLiteral("没有选择仓库名称"));
        // An empty row and a row of null and empty values both count as no data.
        QCOMPARE(failure([&] { ImportOpeningStock(*db, admin, wh1, sheet({{}, {QString(), QVariant(), QString()}})); }),
                 QStringLiteral("导入文件没有数据"));
    }

    void listsShowTheOpenings()
    {
        // Keys each row by the named column and stores every column under its lower-cased name, so
        // lookups below use lower case.
        const auto rows = [&](const ListQuery& q, const QString& key) {
            QHash<qint64, QVariantMap> out;
            Rows r = db->exec(q.sql, q.values);
            while (r.next()) {
                QVariantMap m;
                for (int c = 0; c < r.columnCount(); ++c)
                    m.insert(r.columnName(c).toLower(), r.value(c));
                out.insert(r.value(key).toLongLong(), m);
            }
            return out;
        };
        // Every unit and item is put under parent "00000", so lists under that parent include them
        // all.
        db->exec(QStringLiteral("UPDATE JC_DWINFO SET dw_sjbm = '00000'"));
        db->exec(QStringLiteral("UPDATE JC_WPINFO SET WP_SJBM = '00000'"));
        const qint64 other = row(QStringLiteral("JC_DWINFO"), {{"dw_no", "K02"}, {"dw_mc", "另一客户"}, {"dw_lx", "K"}, {"dw_sjbm", "00000"}});
        SetUnitOpening(*db, admin, {customer, 500, 20});
        SetAccountOpenings(*db, admin, {{bank, -200}});
        stock(wh1, itemA, 10, 3);
        stock(wh2, itemA, 10, 5);

        auto units = rows(UnitOpeningListQuery(QStringLiteral("K"), QStringLiteral("00000")), QStringLiteral("ID"));
        QCOMPARE(units.size(), 2);
        QVERIFY(near(units[customer]["zjje"].toDouble(), 500) && near(units[customer]["jsje"].toDouble(), 20));
        QCOMPARE(units[customer]["djrq"].toDate(), opening);
        // A unit without an opening still appears, with null figures.
        QVERIFY(units[other]["zjje"].isNull());
        units = rows(UnitOpeningListQuery(QStringLiteral("K"), QStringLiteral("00000"), QStringLiteral("另一")), QStringLiteral("ID"));
        QCOMPARE(units.keys(), QList<qint64>{other});
        // No supplier exists here, so the "G" list is empty.
        QVERIFY(rows(UnitOpeningListQuery(QStringLiteral("G"), QStringLiteral("00000")), QStringLiteral("ID")).isEmpty());

        const auto accounts = rows(AccountOpeningListQuery(), QStringLiteral("ID"));
        QVERIFY(near(accounts[bank]["zjje"].toDouble(), -200));
        QVERIFY(accounts[cash]["zjje"].isNull());

        auto items = rows(StockOpeningListQuery(wh2, QStringLiteral("00000")), QStringLiteral("ID"));
        QVERIFY(near(items[itemA]["sub_wpsl"].toDouble(), 10) && near(items[itemA]["sub_wpdj"].toDouble(), 5));
        QVERIFY(items[itemB]["sub_wpsl"].isNull());
        // No warehouse chosen: summed, priced at the average.
        items = rows(StockOpeningListQuery(0, QStringLiteral("00000"), QStringLiteral("a001")), QStringLiteral("ID"));
        QCOMPARE(items.size(), 1);
        QVERIFY(near(items[itemA]["sub_wpsl"].toDouble(), 20) && near(items[itemA]["sub_wpdj"].toDouble(), 4));
        QVERIFY(near(items[itemA]["sub_wpje"].toDouble(), 80));
    }
};

HANLIN_TEST_MAIN(TstOpenings)
#include "tst_openings.moc"
