// Look-ups of the entry windows (item search, order lines to pick, proposed
// prices), and what the document service does for them: lines typed by name
// without an item, the delete right.
#include "data/amounts.h"
#include "stock/documents.h"
#include "stock/entryqueries.h"
#include "stock/orders.h"
#include "testdb.h"

#include <QTest>

using namespace hl;
using hl::test::failure;

// Exercises the entry-window look-ups and the stock document service against a fresh test database
// that init builds for each test function: one warehouse with ck_jsf 1, one with ck_jsf 0, and two
// units of type K. Helpers insert raw rows, run a ListQuery's SQL with its bound values and
// collect wp_no, and build a kind-21 document whose lines carry only typed name, model and unit.
// Each test seeds its own items and orders, then compares query rows, saved rows, or the error
// text that test::failure returns for a throwing service call. cleanup drops the database, so no
// rows carry over from one test to the next.
class TstEntryQueries : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    // Session used for every save; it has the administrator flag, which the clerk in
    // deleteNeedsTheKindsRight lacks.
    Session admin;
    // Row ids returned by addRow in init; zero until init has run.
    qint64 warehouse = 0, store = 0, customer = 0, other = 0;

    qint64 addRow(const QString& table, const QList<QPair<QString, QVariant>>& values) { return test::insertRow(*db, table, values); }
    // Every item gets WP_CCBM as "9" followed by its number and a fixed WP_SJBM; the extra columns
    // are appended after these, and wp_qy is the region that quickItemSearch filters on.
    qint64 addItem(const QString& no, const QString& name, const QString& region, const QList<QPair<QString, QVariant>>& more = {})
    {
        QList<QPair<QString, QVariant>> v{{"WP_NO", no}, {"WP_MC", name}, {"WP_CCBM", "9" + no}, {"WP_SJBM", "00000"}, {"wp_qy", region}};
        return addRow(QStringLiteral("JC_WPINFO"), v + more);
    }
    // Returns wp_no for each row in the order the query yields it, so the expected lists in
    // quickItemSearch_data also check the query's ordering.
    QStringList numbers(const ListQuery& q)
    {
        QStringList out;
        Rows r = db->exec(q.sql, q.values);
        while (r.next())
            out << r.value(QStringLiteral("wp_no")).toString();
        return out;
    }
    // Writes 1 or 0 into value1 of the sys_xtcs row with that ID; because this is an UPDATE, a
    // missing row stays missing.
    void setSwitch(int id, bool on) { db->exec(QStringLiteral("UPDATE sys_xtcs SET value1 = ? WHERE ID = ?"), {on ? 1 : 0, id}); }
    // Kind, date, unit and warehouse are fixed, so only the lines vary between the document tests.
    StockDocument delivery(const QList<StockLine>& lines)
    {
        StockDocument d;
        d.kind = 21;
        d.date = QDate(2026, 3, 2);
        d.unit = customer;
        d.warehouse = warehouse;
        d.lines = lines;
        return d;
    }
    // A line with no item id, only text; the price is always 2 and the amount is kept equal to
    // price times quantity, e.g. quantity 3 gives amount 6.
    static StockLine typed(const QString& name, const QString& model, const QString& unit, double quantity = 1)
    {
        StockLine l;
        l.itemName = name;
        l.itemModel = model;
        l.itemUnit = unit;
        l.quantity = quantity;
        l.price = 2;
        l.amount = 2 * quantity;
        return l;
    }

private slots:
    void init()
    {
        db = test::fresh();
        admin = Session{};
        admin.operatorId = 1;
        admin.name = QStringLiteral("张三");
        admin.administrator = true;
        // ck_jsf decides whether a warehouse's stock counts: openOrderLines expects the 8 held
        // here, not the 50 held in store.
        warehouse = addRow(QStringLiteral("JC_CKINFO"), {{"CK_NO", "01"}, {"CK_MC", "成品库"}, {"ck_jsf", 1}});
        store = addRow(QStringLiteral("JC_CKINFO"), {{"CK_NO", "02"}, {"CK_MC", "杂品库"}, {"ck_jsf", 0}});
        customer = addRow(QStringLiteral("JC_DWINFO"), {{"dw_no", "K1"}, {"dw_mc", "客户甲"}, {"dw_lx", "K"}});
        // The second unit only serves to show that another unit's orders are left out.
        other = addRow(QStringLiteral("JC_DWINFO"), {{"dw_no", "K2"}, {"dw_mc", "客户乙"}, {"dw_lx", "K"}});
    }
    void cleanup() { db.reset(); }

    void quickItemSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("region");  // "-": no region condition
        QTest::addColumn<bool>("mnemonic");
        QTest::addColumn<int>("limit");
        // found lists wp_no values in the exact order expected.
        QTest::addColumn<QStringList>("found");
        // The region condition is the first customer's name: B1 lies in another region, G1 has
        // WP_SFXJ set and S1 has WP_TYF set, so only A1 and A2 remain.
        QTest::newRow("name, customer's region only") << "螺" << "客户甲" << true << 50 << QStringList{"A1", "A2"};
        QTest::newRow("model and size") << "M8" << "客户甲" << true << 50 << QStringList{"A1", "A2"};
        // "lm" matches only A2's wp_zjm "LM", and only while mnemonic is set; the next row, with
        // mnemonic off, finds nothing.
        QTest::newRow("mnemonic when asked") << "lm" << "客户甲" << true << 50 << QStringList{"A2"};
        QTest::newRow("no mnemonic") << "lm" << "-" << false << 50 << QStringList{};
        // Even without a region condition, G1 and S1 stay out, so the three matches are A1, A2 and
        // B1.
        QTest::newRow("all regions, no groups, no stopped") << "螺" << "-" << false << 0 << QStringList{"A1", "A2", "B1"};
        // A limit of 2 cuts those three matches after A2; a limit of 0 in the other rows means no
        // cut.
        QTest::newRow("limit") << "螺" << "-" << false << 2 << QStringList{"A1", "A2"};
        // "%" must match only the item literally numbered P%, not act as a LIKE wildcard that
        // matches every item.
        QTest::newRow("wildcards are text") << "%" << "-" << false << 0 << QStringList{"P%"};
        // Lower-case "p%" still finds P%.
        QTest::newRow("case ignored") << "p%" << "-" << false << 0 << QStringList{"P%"};
    }
    void quickItemSearch()
    {
        QFETCH(QString, text);
        QFETCH(QString, region);
        QFETCH(bool, mnemonic);
        QFETCH(int, limit);
        QFETCH(QStringList, found);
        addItem(QStringLiteral("A1"), QStringLiteral("螺栓"), QStringLiteral("客户甲"), {{"WP_XH", "M8"}});
        addItem(QStringLiteral("A2"), QStringLiteral("螺母"), QStringLiteral("客户甲"), {{"WP_GG", "M8x1"}, {"wp_zjm", "LM"}});
        addItem(QStringLiteral("B1"), QStringLiteral("螺钉"), QStringLiteral("客户乙"));
        addItem(QStringLiteral("G1"), QStringLiteral("螺类"), QStringLiteral("客户甲"), {{"WP_SFXJ", "*"}});
        addItem(QStringLiteral("S1"), QStringLiteral("螺杆"), QStringLiteral("客户甲"), {{"WP_TYF", 1}});
        addItem(QStringLiteral("P%"), QStringLiteral("百分"), QString());
        QuickItemSearch s;
        s.text = text;
        // "-" leaves s.region at its default, so the query adds no region condition.
        if (region != QLatin1String("-"))
            s.region = region;
        s.mnemonic = mnemonic;
        s.limit = limit;
        QCOMPARE(numbers(QuickItemSearchQuery(s)), found);
    }

    // Open lines of approved, open orders of the unit: the open quantity,
    // the stock of counted warehouses, the filters.
    void openOrderLines()
    {
        // The order helper puts the first quantity on the nut and every later quantity on the
        // bolt.
        const qint64 nut = addItem(QStringLiteral("N1"), QStringLiteral("螺母"), QStringLiteral("客户甲"));
        const qint64 bolt = addItem(QStringLiteral("N2"), QStringLiteral("螺栓"), QStringLiteral("客户甲"));
        // Saves a sales order through the order service, where approve decides whether it is
        // approved; returns the order id.
        auto order = [&](qint64 unit, const QString& number, const QDate& date, bool approve, QList<double> quantities) {
            OrderForm f = NewOrderForm(*db, admin, OrderKind::Sales);
            f.unitId = unit;
            f.number = number;
            f.customerOrderNo = QStringLiteral("PO-") + number;
            f.date = date;
            f.deliveryDate = date.addDays(5);
            f.currency = QStringLiteral("RMB");
            f.warehouseId = warehouse;
            for (int i = 0; i < quantities.size(); ++i) {
                OrderLineForm l;
                l.itemId = i == 0 ? nut : bolt;
                l.quantity = quantities.at(i);
                l.price = 2;
                l.amount = 2 * quantities.at(i);
                f.lines << l;
            }
            return SaveOrder(*db, admin, f, approve);
        };
        // XD-1: nut 10 and bolt 5, approved; this is the only order whose lines are changed below.
        const qint64 open = order(customer, QStringLiteral("XD-1"), QDate(2026, 3, 1), true, {10, 5});
        order(customer, QStringLiteral("XD-2"), QDate(2026, 3, 1), false, {3});  // not approved
        order(other, QStringLiteral("XD-3"), QDate(2026, 3, 1), true, {4});      // another customer
        // XD-4 has a later date, so the date range below drops it.
        const qint64 late = order(customer, QStringLiteral("XD-4"), QDate(2026, 4, 9), true, {6});
        const qint64 done = order(customer, QStringLiteral("XD-5"), QDate(2026, 3, 1), true, {6});
        // DJZT 1 closes XD-5, so its line is not offered.
        db->exec(QStringLiteral("UPDATE XS_DD SET DJZT = 1 WHERE ID = ?"), {done});
        // No state counts as open.
        db->exec(QStringLiteral("UPDATE XS_DD SET DJZT = NULL WHERE ID = ?"), {late});
        const QList<OrderLineForm> lines = LoadOrder(*db, open).lines;
        // Nut line: 10 ordered, 4 delivered and 1 returned give an open quantity of 10 - 4 + 1 =
        // 7, the wfsl checked below.
        db->exec(QStringLiteral("UPDATE XS_DDSUB SET SUB_FHSL = 4, SUB_THSL = 1 WHERE AUTOID = ?"), {lines.at(0).id});
        // With the bolt line fully delivered, XD-1 yields one row instead of two.
        db->exec(QStringLiteral("UPDATE XS_DDSUB SET SUB_FHSL = 5 WHERE AUTOID = ?"), {lines.at(1).id});  // all delivered
        // Stock: 8 counted, 50 in a warehouse that does not count; none of the bolt.
        db->exec(QStringLiteral("INSERT INTO hl_stock_balance (ckid, wpid, quantity) VALUES (?, ?, 8), (?, ?, 50)"),
            {warehouse, nut, store, nut});

        // Keys each row by its lower-cased column name, so the checks do not depend on the letter
        // case the SQL uses.
        auto rows = [&](const OrderLineFilter& f) {
            const ListQuery q = OpenOrderLinesQuery(f);
            QList<QVariantMap> out;
            Rows r = db->exec(q.sql, q.values);
            while (r.next()) {
                QVariantMap m;
                for (int c = 0; c < r.columnCount(); ++c)
                    m.insert(r.columnName(c).toLower(), r.value(c));
                out << m;
            }
            return out;
        };
        OrderLineFilter f;
        f.unit = customer;
        QList<QVariantMap> all = rows(f);
        // Two rows remain: XD-1's nut line and XD-4's single nut line. XD-2 is unapproved, XD-3
        // belongs to another unit, XD-5 is closed, and the bolt line is fully delivered.
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).value("djbh").toString(), QStringLiteral("XD-1"));
        QCOMPARE(all.at(0).value("wfsl").toDouble(), 7.0);
        // kcsl counts only the warehouse with ck_jsf 1: 8, not 8 + 50 = 58.
        QCOMPARE(all.at(0).value("kcsl").toDouble(), 8.0);
        QCOMPARE(all.at(1).value("djbh").toString(), QStringLiteral("XD-4"));

        f.from = QDate(2026, 3, 1);
        f.to = QDate(2026, 3, 31);
        // The range covers XD-1's date and ends before XD-4's date.
        QCOMPARE(rows(f).size(), 1);
        f.number = QStringLiteral("d-4");
        // The dates stay set, so XD-4 is already excluded and the result is empty.
        QCOMPARE(rows(f).size(), 0);
        f = OrderLineFilter{};
        f.unit = customer;
        // Item number N1 matches both rows, since both carry the nut.
        f.itemText = QStringLiteral("N1");
        QCOMPARE(rows(f).size(), 2);
        // The bolt's name matches no row, because its only line is fully delivered.
        f.itemText = QStringLiteral("螺栓");
        QCOMPARE(rows(f).size(), 0);
        f = OrderLineFilter{};
        f.unit = customer;
        // Every order here is a sales order, so a purchase filter finds none.
        f.orderKind = OrderKind::Purchase;
        QCOMPARE(rows(f).size(), 0);
    }

    void salesEntryPrice()
    {
        // WP_LSJG 12.5 is what listPrice returns when the last argument is true.
        const qint64 item = addItem(QStringLiteral("P1"), QStringLiteral("垫片"), QStringLiteral("客户甲"), {{"WP_LSJG", 12.5}});
        // Stores a remembered price zqdj and zkl for the customer and item, dated djrq.
        auto remember = [&](const QDate& date, double price, double markup) {
            addRow(QStringLiteral("JC_KHWPZL"), {{"dwid", customer}, {"wpid", item}, {"khlb", "K"}, {"djrq", date}, {"zqdj", price}, {"zkl", markup}});
        };
        remember(QDate(2026, 1, 1), 10, 5);
        remember(QDate(2026, 3, 1), 11, -10);
        // The date falls after the first record and before the second, so that earlier record's 10
        // and 5 apply.
        EntryPrice p = SalesEntryPrice(*db, customer, item, QDate(2026, 2, 1), false);
        QCOMPARE(p.listPrice, 10.0);
        QCOMPARE(p.discount, 5.0);
        p = SalesEntryPrice(*db, customer, item, QDate(2026, 3, 5), false);
        QCOMPARE(p.listPrice, 11.0);
        QCOMPARE(p.discount, -10.0);
        // The true flag takes listPrice from the item's WP_LSJG but keeps the discount of the
        // record in force, -10.
        p = SalesEntryPrice(*db, customer, item, QDate(2026, 3, 5), true);
        QCOMPARE(p.listPrice, 12.5);
        QCOMPARE(p.discount, -10.0);
        // With no record for the other unit, the list price is 0.
        p = SalesEntryPrice(*db, other, item, QDate(2026, 3, 5), false);
        QCOMPARE(p.listPrice, 0.0);
    }

    // A line typed by name finds or creates its item inside the save and
    // never changes an existing item.
    void typedLinesFindOrCreateTheirItem()
    {
        // Switch 22 off lets lines be typed by name; failedSavesCreateNoItem shows that with it
        // on, such lines are refused.
        setSwitch(22, false);
        // The existing item's unit and wp_sx differ from what a typed line would give, so any
        // overwrite would show in the checks below.
        const qint64 existing = addItem(QStringLiteral("E1"), QStringLiteral("法兰"), QStringLiteral("客户甲"),
            {{"WP_XH", "DN50"}, {"WP_JLDW", "片"}, {"wp_sx", "自制件"}});
        // The first line matches E1 by name and model even though its unit differs; the second
        // line has no match and creates an item.
        const qint64 id = SaveStockDocument(*db, admin, delivery({typed(QStringLiteral("法兰"), QStringLiteral("DN50"), QStringLiteral("个")),
                                                             typed(QStringLiteral("弯头"), QStringLiteral("90度"), QStringLiteral("只"))}));
        const StockDocument saved = LoadStockDocument(*db, id);
        QCOMPARE(saved.lines.size(), 2);
        QCOMPARE(saved.lines.at(0).item, existing);
        const qint64 created = saved.lines.at(1).item;
        QVERIFY(created > 0 && created != existing);
        auto item = [&](qint64 id, const char* column) {
            return db->scalar(QStringLiteral("SELECT %1 FROM JC_WPINFO WHERE ID = ?").arg(QString::fromLatin1(column)), {id}).toString();
        };
        // A created item takes name, model and unit from the line, takes its region from the
        // document unit's dw_mc, and gets the fixed wp_sx value checked below.
        QCOMPARE(item(created, "WP_MC"), QStringLiteral("弯头"));
        QCOMPARE(item(created, "WP_XH"), QStringLiteral("90度"));
        QCOMPARE(item(created, "wp_qy"), QStringLiteral("客户甲"));
        QCOMPARE(item(created, "WP_JLDW"), QStringLiteral("只"));
        QCOMPARE(item(created, "wp_sx"), QStringLiteral("外购件"));
        // The existing item is untouched.
        QCOMPARE(item(existing, "WP_JLDW"), QStringLiteral("片"));
        QCOMPARE(item(existing, "wp_sx"), QStringLiteral("自制件"));

        // Typed again: the same item, none more.
        const qint64 items = db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO"));
        // The unit is left empty this time, yet name and model still find the item created above.
        const qint64 again = SaveStockDocument(*db, admin, delivery({typed(QStringLiteral("弯头"), QStringLiteral("90度"), QString())}));
        QCOMPARE(LoadStockDocument(*db, again).lines.first().item, created);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO")), items);
    }

    // A save that fails leaves no item behind; with parameter 22 on, a typed
    // line is refused and nothing is created.
    void failedSavesCreateNoItem()
    {
        setSwitch(22, false);
        const qint64 items = db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO"));
        // A line with neither a name nor an item; the unknown item id set below makes the save
        // fail on this second line.
        StockLine bad = typed(QString(), QString(), QString());
        bad.item = 999999;  // refused after the first line made its item
        // The first line's item is created before the failure, so the unchanged count below shows
        // it went back with the rest of the save.
        QCOMPARE(failure([&] { SaveStockDocument(*db, admin, delivery({typed(QStringLiteral("弯头"), QString(), QString()), bad})); }),
            QStringLiteral("此物料代号不存在"));
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO")), items);

        // With switch 22 on, the typed line fails on its empty item number.
        setSwitch(22, true);
        QCOMPARE(failure([&] { SaveStockDocument(*db, admin, delivery({typed(QStringLiteral("弯头"), QString(), QString())})); }),
            QStringLiteral("物品编号不能为空"));
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO")), items);
        // dbjl is still empty, since no save in this test succeeded.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjl")), 0);
    }

    // Deleting checks the kind's delete right in the service, not only the
    // window's button.
    void deleteNeedsTheKindsRight()
    {
        const qint64 item = addItem(QStringLiteral("D1"), QStringLiteral("垫片"), QStringLiteral("客户甲"));
        // A line with a real item id and no typed text, so the save creates no item.
        StockLine l = typed(QString(), QString(), QString());
        l.item = item;
        const qint64 id = SaveStockDocument(*db, admin, delivery({l}));
        // A session without the administrator flag and, so far, with no rights row.
        Session clerk;
        clerk.operatorId = 77;
        clerk.name = QStringLiteral("李四");
        QCOMPARE(failure([&] { DeleteStockDocument(*db, clerk, id); }), QStringLiteral("无此权限"));
        // Grants the named right in SYS_CZYQXB1 with qxzt 1; after that, the same delete goes
        // through.
        TRow grant(*db, QStringLiteral("SYS_CZYQXB1"));
        grant.setValue(QStringLiteral("ryid"), clerk.operatorId);
        grant.setValue(QStringLiteral("qxmc"), QStringLiteral("删除销售出库单"));
        grant.setValue(QStringLiteral("qxzt"), 1);
        grant.Save();
        DeleteStockDocument(*db, clerk, id);
        // The document row is gone from dbjl.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjl WHERE ID = ?"), {id}), 0);
    }
};

HANLIN_TEST_MAIN(TstEntryQueries)
#include "tst_entryqueries.moc"
