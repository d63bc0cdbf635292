// "盘点档案": a stock-take created, counted and adjusted through the window,
// with the refusals it shows (a date taken, no warehouse, a second
// adjustment, a stale snapshot offered to refresh, deletion with documents).
#include "app/session.h"
#include "common/appcontext.h"
#include "common/commands.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "data/amounts.h"
#include "security/password.h"
#include "security/users.h"
#include "stock/documents.h"
#include "stock/stocktake.h"
#include "stock/stocktakewindow.h"
#include "testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>

using namespace hl;

class TstStockTakeWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    // wh1 and wh2 are the two warehouses; steel sits under the category code 00001 and bolt at the
    // top level 00000, so a category filter on 00001 keeps steel only.
    qint64 wh1 = 0, wh2 = 0, steel = 0, bolt = 0;

    qint64 row(const QString& table, const QList<QPair<QString, QVariant>>& values) { return test::insertRow(*db, table, values); }
    // Appends the caller's WHERE fragment verbatim to a count over dbjl headers and binds values
    // to its placeholders; the tests count the kind 61 and 62 documents an adjustment creates.
    qint64 count(const QString& where, const QVariantList& values = {})
    {
        return db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjl WHERE ") + where, values);
    }
    // Saves and approves a kind 13 document into wh1 at price and cost 4, so amount is qty times 4
    // (5 units give 20); it sets book stock before a snapshot or, back-dated, after one.
    void receive(qint64 item, double qty, const QDate& date)
    {
        StockDocument d;
        d.kind = 13;
        d.date = date;
        d.warehouse = wh1;
        StockLine l;
        l.item = item;
        l.quantity = qty;
        l.price = 4;
        l.cost = 4;
        l.amount = qty * 4;
        d.lines << l;
        SaveAndApproveStockDocument(*db, App().session, d);
    }
    // Buttons are found by object name: scpdd creates the stock-take, tzkc adjusts stock, del
    // deletes it.
    static void click(QWidget* w, const char* name) { w->findChild<QPushButton*>(QString::fromLatin1(name))->click(); }
    // Searches only the rows the grid shows, by the wpid column, and returns -1 when a filter
    // hides the item.
    static int rowOf(StockTakeWindow& w, qint64 item)
    {
        for (int r = 0; r < w.rows()->rowCount(); ++r)
            if (w.rows()->value(r, QStringLiteral("wpid")).toLongLong() == item)
                return r;
        return -1;
    }
    // Reads the saved rows for the day in wh1 from the database rather than the grid, so it shows
    // what was stored; an item with no row gives a default StockTakeRow.
    StockTakeRow stored(const QDate& day, qint64 item)
    {
        for (const StockTakeRow& r : StockTakeRows(*db, day, wh1))
            if (r.item == item)
                return r;
        return {};
    }

private slots:
    void initTestCase()
    {
        db = test::fresh();
        // Confirmation questions are answered yes unless a test says otherwise.
        MessageLog::setAutoAnswer(true);
        // The first administrator's session is the operator under which every document here is
        // saved.
        StartSession(*db, LoadSession(*db, SetFirstAdministrator(*db, QStringLiteral("pw"))));
        wh1 = row(QStringLiteral("JC_CKINFO"), {{"CK_NO", "01"}, {"CK_MC", "成品库"}});
        wh2 = row(QStringLiteral("JC_CKINFO"), {{"CK_NO", "02"}, {"CK_MC", "原料库"}});
        // G1 is a group row (WP_SFXJ "*") named 钢材 with code 00001, the parent of steel and the
        // category the test selects.
        row(QStringLiteral("JC_WPINFO"), {{"WP_NO", "G1"}, {"WP_MC", "钢材"}, {"WP_CCBM", "00001"}, {"WP_SJBM", "00000"}, {"WP_SFXJ", "*"}});
        steel = row(QStringLiteral("JC_WPINFO"),
                    {{"WP_NO", "S1"}, {"WP_MC", "冷轧钢板"}, {"WP_CCBM", "0000100001"}, {"WP_SJBM", "00001"}, {"wp_cbhx", "移动加权平均法"}});
        bolt = row(QStringLiteral("JC_WPINFO"),
                   {{"WP_NO", "B1"}, {"WP_MC", "螺栓"}, {"WP_CCBM", "00002"}, {"WP_SJBM", "00000"}, {"wp_cbhx", "移动加权平均法"}});
    }
    void cleanupTestCase()
    {
        EndSession();
        db.reset();
    }
    // Restores the yes answer and drains errors so no slot sees another's leftovers.
    void init() { MessageLog::setAutoAnswer(true); MessageLog::takeErrors(); }

    void createCountAdjustDelete()
    {
        QVERIFY(HasCommandHandler(QStringLiteral("act_pdd_ok")));
        const QDate day(2026, 3, 15);
        // Book stock in wh1 on the day becomes 5 steel and 4 bolt.
        receive(steel, 5, day.addDays(-1));
        receive(bolt, 4, day.addDays(-1));

        StockTakeWindow w;
        w.datePicker()->setDate(day);
        click(&w, "scpdd");
        QVERIFY2(MessageLog::takeErrors().isEmpty(), qPrintable(MessageLog::last()));
        QCOMPARE(w.dates()->rowCount(), 1);
        QCOMPARE(w.selectedDate(), day);
        // The snapshot covers each item in each warehouse, wh2 included though it holds no stock.
        QCOMPARE(w.rows()->rowCount(), 4);  // two items in two warehouses
        // A second create for a date that already has a stock-take is refused.
        click(&w, "scpdd");
        QCOMPARE(MessageLog::last(), QStringLiteral("已经生成盘点档"));
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM CK_PDDA")), 4);

        // Warehouse and category narrow the rows.
        w.selectWarehouse(QStringLiteral("成品库"));
        QCOMPARE(w.rows()->rowCount(), 2);
        // Bolt counted 6 against a book of 4, a surplus of 2.
        QVERIFY(w.setCounted(rowOf(w, bolt), 6));
        w.selectCategory(QStringLiteral("00001"), QStringLiteral("钢材"));
        QCOMPARE(w.categoryText(), QStringLiteral("当前目录：钢材"));
        QCOMPARE(w.rows()->rowCount(), 1);
        QVERIFY(w.setCounted(rowOf(w, steel), 3));
        // Steel counted 3 against a book of 5 gives -2; under the category only steel shows, so
        // the footer sum is -2 as well.
        QCOMPARE(w.rows()->footerText(QStringLiteral("cl")).toDouble(), -2.0);
        QVERIFY(Equal(stored(day, steel).difference, -2, kQuantityScale));

        // Adjusting under a category takes the whole warehouse, and says so first.
        MessageLog::setAutoAnswer(true, false);
        // With the question declined, no kind 61 or 62 document appears.
        click(&w, "tzkc");
        QVERIFY2(MessageLog::last().contains(QStringLiteral("全部盘点物品")), qPrintable(MessageLog::last()));
        QCOMPARE(count(QStringLiteral("DJLX IN (61, 62)")), 0);
        MessageLog::setAutoAnswer(true);
        click(&w, "tzkc");
        const QString done = MessageLog::last();
        QVERIFY2(done.startsWith(QStringLiteral("生成成功!!!")), qPrintable(done));
        // Each adjustment document stays unapproved (sh = 0): one carries steel's shortage of 2,
        // the other bolt's surplus of 2.
        QCOMPARE(count(QStringLiteral("DJLX = 61 AND sh = 0")), 1);
        QCOMPARE(count(QStringLiteral("DJLX = 62 AND sh = 0")), 1);
        const QString lossNo = db->scalar(QStringLiteral("SELECT DJBH FROM dbjl WHERE DJLX = 61")).toString();
        const QString overflowNo = db->scalar(QStringLiteral("SELECT DJBH FROM dbjl WHERE DJLX = 62")).toString();
        QVERIFY2(!lossNo.isEmpty() && done.contains(lossNo) && done.contains(overflowNo), qPrintable(done));
        QCOMPARE(w.rows()->value(0, QStringLiteral("bz")).toString(), QString::fromUtf8(kStockTakeAdjustedRemark));

        // Refusals: a second adjustment, a count on an adjusted row, no warehouse.
        click(&w, "tzkc");
        QStringList errors = MessageLog::takeErrors();
        QVERIFY2(errors.size() == 1 && errors.first().contains(QStringLiteral("已经调整过库存")), qPrintable(errors.join('|')));
        // An adjusted row refuses a new count: the grid keeps the typed 1 while the database still
        // holds 3.
        QVERIFY(!w.setCounted(rowOf(w, steel), 1));
        QCOMPARE(MessageLog::last(), QStringLiteral("保存失败!!!"));
        QCOMPARE(MessageLog::takeErrors().size(), 1);
        QCOMPARE(w.rows()->value(rowOf(w, steel), QStringLiteral("pdsl")).toDouble(), 1.0);  // kept, unsaved
        QVERIFY(Equal(stored(day, steel).counted, 3, kQuantityScale));
        // With no warehouse selected, adjusting is refused and the two documents stay as they are.
        w.selectWarehouse(QString());
        click(&w, "tzkc");
        QCOMPARE(MessageLog::last(), QStringLiteral("请指定仓库名称"));
        QCOMPARE(count(QStringLiteral("DJLX IN (61, 62)")), 2);

        // Deletion asks, naming date and warehouses, and is refused while the documents exist.
        click(&w, "del");
        errors = MessageLog::takeErrors();
        QVERIFY2(errors.size() == 1 && errors.first().contains(QStringLiteral("请先删除这些单据")), qPrintable(errors.join('|')));
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM CK_PDDA")), 4);
        // Takes one document per kind, which holds while a single adjustment exists, and reloads
        // the rows so the adjusted remark clears.
        auto deleteDocuments = [&] {
            for (int kind : {61, 62})
                DeleteStockDocument(*db, App().session, db->queryInt(QStringLiteral("SELECT ID FROM dbjl WHERE DJLX = ?"), {kind}));
            w.reloadRows();
        };
        deleteDocuments();

        // The documents gone, the rows are editable and adjust again.
        w.selectWarehouse(QStringLiteral("成品库"));
        QCOMPARE(w.rows()->value(rowOf(w, steel), QStringLiteral("bz")).toString(), QString());
        // Steel now counted 4 against 5 and bolt still 6 against 4, so the new adjustment again
        // makes one document of each kind.
        QVERIFY(w.setCounted(rowOf(w, steel), 4));
        click(&w, "tzkc");
        QVERIFY2(MessageLog::last().startsWith(QStringLiteral("生成成功!!!")), qPrintable(MessageLog::last()));
        QCOMPARE(count(QStringLiteral("DJLX IN (61, 62)")), 2);
        QVERIFY(!w.rows()->value(rowOf(w, steel), QStringLiteral("bz")).toString().isEmpty());
        deleteDocuments();
        // Declined, the question names the date and 原料库, and the date stays listed.
        MessageLog::setAutoAnswer(true, false);
        click(&w, "del");
        QVERIFY2(MessageLog::last().contains(QStringLiteral("2026-03-15")) && MessageLog::last().contains(QStringLiteral("原料库")),
                 qPrintable(MessageLog::last()));
        QCOMPARE(w.dates()->rowCount(), 1);
        MessageLog::setAutoAnswer(true);
        // Accepted, the date and all its rows go.
        click(&w, "del");
        QVERIFY(MessageLog::takeErrors().isEmpty());
        QCOMPARE(w.dates()->rowCount(), 0);
        QCOMPARE(w.rows()->rowCount(), 0);
    }

    void staleSnapshotOffersRefresh()
    {
        const QDate day(2026, 4, 10);
        StockTakeWindow w;
        w.datePicker()->setDate(day);
        click(&w, "scpdd");
        QVERIFY(w.selectDate(day));
        w.selectWarehouse(QStringLiteral("成品库"));
        // The book quantity is cut to a whole number so the count below can add one to it.
        const qint64 before = qint64(stored(day, steel).book);
        QVERIFY(w.setCounted(rowOf(w, steel), before + 1));
        // Receiving after the snapshot makes its book figure stale.
        receive(steel, 2, day.addDays(-3));  // approved back-dated after the snapshot

        // The first adjustment only refreshes the book to before + 2, keeps the count of before +
        // 1 and creates no document.
        click(&w, "tzkc");
        QCOMPARE(MessageLog::last(), QStringLiteral("账面数量已刷新，请核对盘点数量后再调整库存"));
        QCOMPARE(count(QStringLiteral("DJLX IN (61, 62) AND DJRQ = ?"), {day}), 0);
        const StockTakeRow refreshed = stored(day, steel);
        QVERIFY(Equal(refreshed.book, before + 2, kQuantityScale));
        QVERIFY(Equal(refreshed.counted, before + 1, kQuantityScale));
        QCOMPARE(w.rows()->value(rowOf(w, steel), QStringLiteral("kcsl")).toDouble(), double(before + 2));

        // On the refreshed snapshot the adjustment goes through; count one below book gives a
        // single kind 61 document.
        click(&w, "tzkc");
        QVERIFY2(MessageLog::last().startsWith(QStringLiteral("生成成功!!!")), qPrintable(MessageLog::last()));
        QCOMPARE(count(QStringLiteral("DJLX = 61 AND DJRQ = ?"), {day}), 1);
        QVERIFY(MessageLog::takeErrors().isEmpty());
    }

    // A restricted operator chooses among his warehouses only.
    void warehousesFollowGrants()
    {
        // The operator is granted wh2 only; scoped is set just while the window is built and then
        // restored, so the window reads the grants as it is constructed.
        const Session saved = App().session;
        test::insertRow(*db, QStringLiteral("SYS_JBXXSQ"), {{"LX", "仓库"}, {"RYID", saved.operatorId}, {"kzid", wh2}, {"kzmm", "02"}});
        App().session.scoped = true;
        StockTakeWindow w;
        App().session = saved;
        QCOMPARE(w.warehouseBox()->count(), 2);  // the empty entry and the granted one
        QCOMPARE(w.warehouseBox()->itemText(1), QStringLiteral("原料库"));
    }
};

HANLIN_GUI_TEST_MAIN(TstStockTakeWindow)
#include "tst_stocktakewindow.moc"
