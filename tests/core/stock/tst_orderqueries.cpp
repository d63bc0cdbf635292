// What the order windows read and write around the order service: the
// search filters, the browse list, related documents, the latest order's
// lines, purchase prices, the printed state, the shipping mark inside the
// save, items created by a sales order save, and the operator's rights.
#include "data/amounts.h"
#include "security/workflow.h"
#include "stock/documents.h"
#include "stock/orderqueries.h"
#include "stock/orders.h"
#include "testdb.h"

#include <QTest>

using namespace hl;
using hl::test::failure;

// Each slot starts from a fresh database made in init, so the only state carried from one slot to
// the next is the static serial inside form.
class TstOrderQueries : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    // Administrator session built in init and used for every save; the rights tests switch to
    // clerk() for the operator being checked.
    Session admin;
    qint64 customer = 0, otherCustomer = 0, supplier = 0, itemA = 0, itemB = 0;

    // Returns the new row's id, which the tests then store as foreign keys in later rows or pass
    // to the order service.
    qint64 addRow(const QString& table, const QList<QPair<QString, QVariant>>& values) { return test::insertRow(*db, table, values); }
    // Amount is quantity times price, so line(itemA, 2, 3) carries amount 6; tests that need
    // another amount or a tax rate set those fields afterwards.
    static OrderLineForm line(qint64 item, double quantity, double price)
    {
        OrderLineForm l;
        l.itemId = item;
        l.quantity = quantity;
        l.price = price;
        l.amount = quantity * price;
        return l;
    }
    // Starts from NewOrderForm so the kind's defaults stay, puts the delivery date ten days after
    // the order date, and draws customer order numbers K-1, K-2, … from a static counter. The
    // counter survives across slots, so no two forms in one run repeat a number, which a sales
    // save would otherwise refuse.
    OrderForm form(int kind, qint64 unit, const QDate& date, const QList<OrderLineForm>& lines)
    {
        static int serial = 0;
        OrderForm f = NewOrderForm(*db, admin, kind);
        f.unitId = unit;
        f.date = date;
        f.deliveryDate = date.addDays(10);
        f.customerOrderNo = QStringLiteral("K-%1").arg(++serial);
        f.currency = QStringLiteral("RMB");
        f.lines = lines;
        return f;
    }
    // Returns the id SaveOrder hands back; approve is passed straight through, so by default the
    // order stays an unapproved draft.
    qint64 saved(int kind, qint64 unit, const QDate& date, const QList<OrderLineForm>& lines, bool approve = false)
    {
        OrderForm f = form(kind, unit, date, lines);
        return SaveOrder(*db, admin, f, approve);
    }
    // Runs the query's SQL with its bound values and keeps DJBH in the row order the query yields,
    // so the comparisons also check the query's ordering.
    QStringList numbers(const ListQuery& q)
    {
        QStringList out;
        Rows r = db->exec(q.sql, q.values);
        while (r.next())
            out << r.value(QStringLiteral("DJBH")).toString();
        return out;
    }
    // Looks up an order's DJBH, the key searchFilters uses to map query results back to its
    // labels.
    QString number(qint64 order) { return db->scalar(QStringLiteral("SELECT DJBH FROM XS_DD WHERE ID = ?"), {order}).toString(); }
    // Operator 42 without the administrator flag; it has no rights until grant adds rows for it.
    Session clerk()
    {
        Session s;
        s.operatorId = 42;
        s.name = QStringLiteral("李四");
        return s;
    }
    // One SYS_CZYQXB1 row per right, with qxzt 1, is what the tests treat as the operator holding
    // that right.
    void grant(const Session& who, const QString& permission)
    {
        addRow(QStringLiteral("SYS_CZYQXB1"), {{"qxmc", permission}, {"ryid", who.operatorId}, {"qxzt", 1}});
    }

private slots:
    void init()
    {
        // A fresh database per slot, so ids and counts start over in each test.
        db = hl::test::fresh();
        admin = Session{};
        admin.operatorId = 1;
        admin.name = QStringLiteral("张三");
        admin.administrator = true;
        customer = addRow(QStringLiteral("JC_DWINFO"), {{"dw_mc", "东方机械厂"}, {"dw_lx", "K"}});
        // The second customer's name holds a literal '_' and '%', which the search tests rely on
        // to tell characters from wildcards.
        otherCustomer = addRow(QStringLiteral("JC_DWINFO"), {{"dw_mc", "西山_五金%"}, {"dw_lx", "K"}});
        // dw_lx G marks the supplier, K the customers; purchase orders are saved for the supplier.
        supplier = addRow(QStringLiteral("JC_DWINFO"), {{"dw_mc", "南方钢铁"}, {"dw_lx", "G"}});
        itemA = addRow(QStringLiteral("JC_WPINFO"), {{"WP_NO", "A1"}, {"WP_MC", "轴承"}, {"WP_CCBM", "90001"}, {"WP_SJBM", "00000"}});
        // Only itemB has a purchase price (wp_cgdj 8), which purchasePrice expects to win over the
        // supplier's order price.
        itemB = addRow(QStringLiteral("JC_WPINFO"),
                       {{"WP_NO", "B1"}, {"WP_MC", "齿轮"}, {"WP_CCBM", "90002"}, {"WP_SJBM", "00000"}, {"wp_cgdj", 8}});
    }
    void cleanup() { db.reset(); }

    // Every order is either completed or open: one without any state is open.
    void searchFilters_data()
    {
        QTest::addColumn<int>("completion");
        QTest::addColumn<QString>("unitName");
        QTest::addColumn<QStringList>("expected");  // order labels: open, nostate, forced, other, outside
        // All lists the four in-window sales orders in the order they were saved, which is also
        // date order from 2 to 5 May.
        QTest::newRow("二者") << int(CompletionFilter::All) << QString() << QStringList{"open", "nostate", "forced", "other"};
        // The order whose DJZT was set to NULL counts as open, next to the saved draft and the
        // other customer's order.
        QTest::newRow("未完成") << int(CompletionFilter::Open) << QString() << QStringList{"open", "nostate", "other"};
        // Only the force-completed order is listed as completed.
        QTest::newRow("已完成") << int(CompletionFilter::Completed) << QString() << QStringList{"forced"};
        // A part of the customer's name matches its three orders and leaves out the other
        // customer's.
        QTest::newRow("part of the name") << int(CompletionFilter::All) << QStringLiteral("东方") << QStringList{"open", "nostate", "forced"};
        // '%' and '_' typed in the name are characters, not wildcards.
        QTest::newRow("percent sign") << int(CompletionFilter::All) << QStringLiteral("%") << QStringList{"other"};
        // Only the other customer's name holds a literal '_', so a wildcard reading would have
        // matched every order instead.
        QTest::newRow("underscore") << int(CompletionFilter::All) << QStringLiteral("_") << QStringList{"other"};
        // As a wildcard '_' would match the third character between 东 and 机 in the first
        // customer's name; the empty result shows it is matched literally.
        QTest::newRow("underscore between") << int(CompletionFilter::All) << QStringLiteral("东_机") << QStringList{};
    }
    // Six orders are saved and each number mapped to a label; any order the filters wrongly let
    // through, such as the one outside the dates or the purchase order, shows up under its label
    // and fails the compare.
    void searchFilters()
    {
        QFETCH(int, completion);
        QFETCH(QString, unitName);
        QFETCH(QStringList, expected);
        QHash<QString, QString> labels;
        labels.insert(number(saved(OrderKind::Sales, customer, QDate(2026, 5, 2), {line(itemA, 1, 1)})), QStringLiteral("open"));
        const qint64 noState = saved(OrderKind::Sales, customer, QDate(2026, 5, 3), {line(itemA, 1, 1)});
        // Clears the state directly, bypassing the service, to build an order that has no state at
        // all.
        db->exec(QStringLiteral("UPDATE XS_DD SET DJZT = NULL WHERE ID = ?"), {noState});
        labels.insert(number(noState), QStringLiteral("nostate"));
        // Saved approved because forced completion is refused for a draft.
        const qint64 forced = saved(OrderKind::Sales, customer, QDate(2026, 5, 4), {line(itemA, 1, 1)}, true);
        ForceCompleteOrder(*db, admin, forced);
        labels.insert(number(forced), QStringLiteral("forced"));
        labels.insert(number(saved(OrderKind::Sales, otherCustomer, QDate(2026, 5, 5), {line(itemA, 1, 1)})), QStringLiteral("other"));
        // Outside the dates, and a purchase order of the same days.
        labels.insert(number(saved(OrderKind::Sales, customer, QDate(2026, 4, 30), {line(itemA, 1, 1)})), QStringLiteral("outside"));
        // A purchase order inside the dates must not appear in a sales search.
        labels.insert(number(saved(OrderKind::Purchase, supplier, QDate(2026, 5, 3), {line(itemA, 1, 1)})), QStringLiteral("purchase"));

        OrderSearch s;
        s.from = QDate(2026, 5, 1);
        s.to = QDate(2026, 5, 31);
        s.unitName = unitName;
        s.completion = CompletionFilter(completion);
        QStringList found;
        // An unknown number maps to an empty label, which would also make the compare fail.
        for (const QString& n : numbers(OrderSearchQuery(s)))
            found << labels.value(n);
        QCOMPARE(found, expected);
    }

    // The 100 newest, for purchase orders too, newest first.
    void browseListsTheNewest()
    {
        QList<qint64> purchase;
        // Raw rows with djlx 2 bypass SaveOrder, so only the kind and number are set; ids increase
        // with each insert.
        for (int i = 0; i < 103; ++i)
            purchase << addRow(QStringLiteral("XS_DD"), {{"djlx", 2}, {"DJBH", QStringLiteral("CD%1").arg(i)}});
        // One sales row (djlx 1) checks that the browse list filters by kind.
        const qint64 sales = addRow(QStringLiteral("XS_DD"), {{"djlx", 1}, {"DJBH", "XD1"}});
        const QList<qint64> ids = OrderBrowseIds(*db, OrderKind::Purchase);
        QCOMPARE(ids.size(), 100);
        // Newest first: the last inserted purchase row heads the list.
        QCOMPARE(ids.first(), purchase.last());
        // The 100th newest of ids 0..102 by index is 102 − 99 = 3, so indexes 0 to 2 fall off the
        // list.
        QCOMPARE(ids.last(), purchase.at(3));
        QVERIFY(!ids.contains(purchase.first()));
        QCOMPARE(OrderBrowseIds(*db, OrderKind::Sales), QList<qint64>{sales});
    }

    void relatedDocumentsAreTheDrawnOnes()
    {
        // Approved with one line of 2 units; the drawn document's lines point back at it through
        // sub_ddid.
        const qint64 order = saved(OrderKind::Sales, customer, QDate(2026, 5, 2), {line(itemA, 2, 1)}, true);
        const qint64 drawn = addRow(QStringLiteral("dbjl"), {{"DJLX", 21}, {"djbh", "XS2"}});
        addRow(QStringLiteral("dbjlsub"), {{"sub_id", drawn}, {"sub_ddid", order}, {"sub_wpid", itemA}});
        // A second line of the same document; the result must still hold that document only once.
        addRow(QStringLiteral("dbjlsub"), {{"sub_id", drawn}, {"sub_ddid", order}, {"sub_wpid", itemA}});
        const qint64 unrelated = addRow(QStringLiteral("dbjl"), {{"DJLX", 21}, {"djbh", "XS1"}});
        // sub_ddid 0 ties this document to no order, so it must not be listed.
        addRow(QStringLiteral("dbjlsub"), {{"sub_id", unrelated}, {"sub_ddid", 0}, {"sub_wpid", itemA}});
        const QList<RelatedDocument> docs = OrderRelatedDocuments(*db, order);
        QCOMPARE(docs.size(), 1);
        QCOMPARE(docs.first().id, drawn);
        QCOMPARE(docs.first().kind, 21);
        QCOMPARE(docs.first().number, QStringLiteral("XS2"));
    }

    void latestSalesOrderLines()
    {
        // A unit id of 0 is refused with the empty-unit message, while a known customer without
        // orders gives an empty list.
        QCOMPARE(failure([&] { LatestSalesOrderLines(*db, 0); }), QStringLiteral("单位名称不能为空"));
        QVERIFY(LatestSalesOrderLines(*db, customer).isEmpty());
        saved(OrderKind::Sales, customer, QDate(2026, 5, 9), {line(itemA, 1, 1)});
        // The latest by date, not by id; another customer's order is not his.
        saved(OrderKind::Sales, customer, QDate(2026, 5, 10), {line(itemB, 3, 10.04), line(itemA, 2, 5)});
        // Dated 8 May but saved after the 10 May order, so its higher id must not make it the
        // latest.
        saved(OrderKind::Sales, customer, QDate(2026, 5, 8), {line(itemA, 9, 9)});
        // Another customer's newer order must not be returned for this customer.
        saved(OrderKind::Sales, otherCustomer, QDate(2026, 5, 20), {line(itemA, 7, 7)});
        const QList<OrderLineForm> lines = LatestSalesOrderLines(*db, customer);
        QCOMPARE(lines.size(), 2);
        // Returned lines carry id 0, the value a new line holds before its first save, so they are
        // not tied to the source order's lines.
        QCOMPARE(lines.at(0).id, 0);
        // Lines keep the order they had on the source order: itemB first, then itemA.
        QCOMPARE(lines.at(0).itemId, itemB);
        // The price 10.04 survives to the price scale and the quantity 3 to the quantity scale.
        QVERIFY(Equal(lines.at(0).price, 10.04, kPriceScale));
        QVERIFY(Equal(lines.at(0).quantity, 3, kQuantityScale));
        QCOMPARE(lines.at(1).itemId, itemA);
    }

    // The generated document is saved in one action with what is open on
    // the order, and listed among the order's related documents.
    void generatedDocument()
    {
        const qint64 draft = saved(OrderKind::Sales, customer, QDate(2026, 5, 2), {line(itemA, 2, 3)});
        // A draft cannot generate a document, and the failure writes no dbjl row.
        QCOMPARE(failure([&] { GenerateDocumentFromOrder(*db, admin, draft, OrderKind::Sales); }),
                 QStringLiteral("包括了没有审核的订单，不能保存"));
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjl")), 0);
        // Approved purchase order of 4 units of itemA and 1 of itemB.
        const qint64 purchase = saved(OrderKind::Purchase, supplier, QDate(2026, 5, 2), {line(itemA, 4, 3), line(itemB, 1, 8)}, true);
        const GeneratedDocument g = GenerateDocumentFromOrder(*db, admin, purchase, OrderKind::Purchase);
        // A document generated from a purchase order has kind 11.
        QCOMPARE(g.kind, 11);
        // One document line per order line, each pointing back at the order through sub_ddid.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjlsub WHERE sub_id = ? AND sub_ddid = ?"), {g.id, purchase}), 2);
        // The whole open quantity is drawn: 4 + 1 = 5.
        QVERIFY(Equal(db->queryDouble(QStringLiteral("SELECT SUM(sub_wpsl) FROM dbjlsub WHERE sub_id = ?"), {g.id}), 5, kQuantityScale));
        QCOMPARE(OrderRelatedDocuments(*db, purchase).size(), 1);
        QCOMPARE(OrderRelatedDocuments(*db, purchase).first().id, g.id);
    }

    // The item's purchase price first; the supplier's last order price only
    // for an item without one.
    void purchasePrice()
    {
        // itemA has no wp_cgdj, so its price can only come from this order at 7 with 13% tax;
        // itemB is ordered at 7 too, yet its own price 8 must win.
        OrderLineForm a = line(itemA, 1, 7);
        a.taxRate = 13;
        OrderLineForm b = line(itemB, 1, 7);
        saved(OrderKind::Purchase, supplier, QDate(2026, 5, 1), {a, b});
        QVERIFY(Equal(PurchaseOrderPrice(*db, supplier, itemB, QDate(2026, 5, 2)).price, 8, kPriceScale));
        const OrderPrice p = PurchaseOrderPrice(*db, supplier, itemA, QDate(2026, 5, 2));
        QVERIFY(p.found);
        QVERIFY(Equal(p.price, 7, kPriceScale));
        QVERIFY(Equal(p.taxRate, 13, kPriceScale));
        // The ex-tax price is the price divided by one plus the rate: 7 / 1.13 ≈ 6.19.
        QVERIFY(Equal(p.priceExTax, 7 / 1.13, kPriceScale));
        // Not before the order's date, not from another unit.
        QVERIFY(!PurchaseOrderPrice(*db, supplier, itemA, QDate(2026, 4, 30)).found);
        // The customer has no purchase orders, so nothing is found for it.
        QVERIFY(!PurchaseOrderPrice(*db, customer, itemA, QDate(2026, 5, 2)).found);
    }

    // A new supplier prices only the lines still at 0, from his own orders.
    void supplierPricesZeroLines()
    {
        // The supplier's earlier order prices itemA at 7 with 13% tax and itemB at 6.
        OrderLineForm old = line(itemA, 1, 7);
        old.taxRate = 13;
        saved(OrderKind::Purchase, supplier, QDate(2026, 5, 1), {old, line(itemB, 1, 6)});
        // Two itemA lines at 0 and an itemB line typed at 5 to be kept although the supplier's
        // price is 6.
        QList<OrderLineForm> lines{line(itemA, 3, 0), line(itemB, 2, 5), line(itemA, 1, 0)};
        // Returns the count of lines it priced: both itemA lines.
        QCOMPARE(PriceZeroLinesFromSupplier(*db, supplier, QDate(2026, 5, 1), lines), 2);
        QVERIFY(Equal(lines.at(0).price, 7, kPriceScale));
        QVERIFY(Equal(lines.at(0).taxRate, 13, kPriceScale));
        // The amount is recomputed from the new price: 3 × 7 = 21.
        QVERIFY(Equal(lines.at(0).amount, 21, kPriceScale));
        QVERIFY(Equal(lines.at(1).price, 5, kPriceScale));  // typed: kept
        QVERIFY(Equal(lines.at(1).amount, 10, kPriceScale));
        QList<OrderLineForm> other{line(itemA, 3, 0)};
        // A unit without purchase orders prices nothing and returns 0.
        QCOMPARE(PriceZeroLinesFromSupplier(*db, customer, QDate(2026, 5, 1), other), 0);
        QVERIFY(IsZero(other.at(0).price, kPriceScale));
    }

    // Marking the order printed hands back the version a kept window needs.
    void printedStateKeepsTheWindowSaving()
    {
        // SaveOrder writes the saved version into f, which is captured as stale before printing.
        OrderForm f = form(OrderKind::Purchase, supplier, QDate(2026, 5, 2), {line(itemA, 1, 1)});
        const qint64 id = SaveOrder(*db, admin, f);
        const qint64 stale = f.version;
        // The printed mark changes the row's version; storing the returned value in f is what lets
        // the next save pass the version check.
        f.version = MarkOrderPrinted(*db, id);
        QCOMPARE(db->scalar(QStringLiteral("SELECT prizt FROM XS_DD WHERE ID = ?"), {id}).toString(), QStringLiteral("已打印"));
        QVERIFY(f.version != stale);
        // failure yields an empty string when the call succeeds.
        QCOMPARE(failure([&] { SaveOrder(*db, admin, f); }), QString());
        OrderForm old = f;
        old.version = stale;
        // The version from before printing is refused, as any stale form would be.
        QVERIFY(!failure([&] { SaveOrder(*db, admin, old); }).isEmpty());
    }

    // The picture is part of the save's action: set, kept, cleared, and not
    // written when the save fails.
    void shippingMarkInTheSave()
    {
        // Test bytes given with an explicit length, compared byte for byte after each load.
        const QByteArray png("\x89PNG\r\n\x1a\n-mark-", 15);
        OrderForm f = form(OrderKind::Purchase, supplier, QDate(2026, 5, 2), {line(itemA, 1, 1)});
        f.pictureChange = OrderForm::Picture::Set;
        f.picture = png;
        const qint64 id = SaveOrder(*db, admin, f);
        QCOMPARE(LoadOrder(*db, id).picture, png);
        // The save leaves the form's picture as it was given.
        QCOMPARE(f.picture, png);

        f.pictureChange = OrderForm::Picture::Keep;
        // With Keep the form's own picture is ignored, so clearing it must not remove the stored
        // one.
        f.picture.clear();
        SaveOrder(*db, admin, f);
        QCOMPARE(LoadOrder(*db, id).picture, png);

        f.pictureChange = OrderForm::Picture::Clear;
        f.lines << line(0, 1, 1);  // refused by the line check
        // The save fails on the item-0 line, and the Clear must be undone with it.
        QVERIFY(!failure([&] { SaveOrder(*db, admin, f); }).isEmpty());
        QCOMPARE(LoadOrder(*db, id).picture, png);

        // Reloading drops the bad line and brings the current version before the Clear is saved.
        f = LoadOrder(*db, id);
        f.pictureChange = OrderForm::Picture::Clear;
        SaveOrder(*db, admin, f);
        QVERIFY(LoadOrder(*db, id).picture.isNull());
    }

    // With parameter 22 off a sales row naming an unknown item creates it in
    // the customer's region, inside the save; existing items stay as they are.
    void salesRowCreatesItsItem()
    {
        // value1 of system parameter row 22 is 0 here, the setting under which unknown items are
        // created.
        db->exec(QStringLiteral("UPDATE sys_xtcs SET value1 = 0 WHERE ID = 22"));
        // Item count before the save, to show that the failed save creates no item.
        const qint64 items = db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO"));
        // Item id 0 with a name and model typed in instead of a known item.
        OrderLineForm typed = line(0, 2, 3);
        typed.itemName = QStringLiteral("法兰盘");
        typed.itemModel = QStringLiteral("DN50");
        OrderForm f = form(OrderKind::Sales, customer, QDate(2026, 5, 2), {typed, line(itemA, 1, 1)});
        f.deliveryDate = QDate();  // refused: nothing may remain
        QCOMPARE(failure([&] { SaveOrder(*db, admin, f); }), QStringLiteral("交货日期不能为空"));
        // The item count is unchanged, so the item is created inside the same all-or-nothing save.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO")), items);

        f.deliveryDate = QDate(2026, 5, 12);
        SaveOrder(*db, admin, f);
        // The save writes the created item's id back into the form's line.
        const qint64 created = f.lines.at(0).itemId;
        QVERIFY(created > 0 && created != itemA);
        Rows r = db->exec(QStringLiteral("SELECT WP_MC, WP_XH, wp_qy FROM JC_WPINFO WHERE ID = ?"), {created});
        QVERIFY(r.next());
        QCOMPARE(r.value(0).toString(), QStringLiteral("法兰盘"));
        QCOMPARE(r.value(1).toString(), QStringLiteral("DN50"));
        // The new item's region wp_qy holds the customer's name.
        QCOMPARE(r.value(2).toString(), QStringLiteral("东方机械厂"));
        // The named item keeps its region (none) although the customer is set.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COALESCE(wp_qy, '') FROM JC_WPINFO WHERE ID = ?"), {itemA}).toString(), QString());

        // With the parameter on, the row stays without item.
        db->exec(QStringLiteral("UPDATE sys_xtcs SET value1 = 1 WHERE ID = 22"));
        // Same typed line, now with parameter 22 on: the line check refuses it.
        OrderForm strict = form(OrderKind::Sales, customer, QDate(2026, 5, 2), {typed});
        QCOMPARE(failure([&] { SaveOrder(*db, admin, strict); }), QStringLiteral("物品编号不能为空"));
    }

    // The search windows' commands are checked in the service too.
    void commandsNeedTheirRights()
    {
        const Session who = clerk();
        const qint64 draft = saved(OrderKind::Sales, customer, QDate(2026, 5, 2), {line(itemA, 1, 1)});
        const qint64 approved = saved(OrderKind::Purchase, supplier, QDate(2026, 5, 2), {line(itemA, 1, 1)}, true);
        // Without any rights rows the clerk can neither delete a draft nor force-complete an
        // order.
        QCOMPARE(failure([&] { DeleteOrder(*db, who, draft); }), QStringLiteral("无此权限"));
        QCOMPARE(failure([&] { ForceCompleteOrder(*db, who, approved); }), QStringLiteral("无此权限"));
        QVERIFY(!MayApproveOrders(*db, who, OrderKind::Purchase));
        // The administrator may approve without any rights rows.
        QVERIFY(MayApproveOrders(*db, admin, OrderKind::Purchase));

        // The sales delete right does not delete purchase orders.
        grant(who, QStringLiteral("删除销售订单"));
        // The right's name comes from ForceCompletionPermission for the purchase kind.
        grant(who, ForceCompletionPermission(OrderKind::Purchase));
        // Holding the force-completion right does not grant undoing a completion.
        QCOMPARE(failure([&] { UndoOrderCompletion(*db, who, approved); }), QStringLiteral("无此权限"));
        QCOMPARE(failure([&] { ForceCompleteOrder(*db, who, approved); }), QString());
        grant(who, UndoCompletionPermission(OrderKind::Purchase));
        // Returns 0: with nothing delivered the undone order is still open.
        QCOMPARE(UndoOrderCompletion(*db, who, approved), 0);
        QCOMPARE(failure([&] { DeleteOrder(*db, who, draft); }), QString());
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM XS_DD WHERE ID = ?"), {draft}), 0);
        // The clerk gets the rights message, not the approved-order message the administrator
        // gets, so the right is checked before the order's state.
        QCOMPARE(failure([&] { DeleteOrder(*db, who, approved); }), QStringLiteral("无此权限"));

        // A right that cannot be read is an error, not a "no".
        db->execRaw(QStringLiteral("ALTER TABLE SYS_SHQXB RENAME TO SYS_SHQXB_gone"));
        // Renaming SYS_SHQXB makes the rights read fail, which must raise DbError instead of
        // returning false.
        QVERIFY_THROWS_EXCEPTION(DbError, MayApproveOrders(*db, who, OrderKind::Purchase));
    }

    // "我的单据" deletes an order through the same check, even when the kind
    // table names no right for the register to check first.
    void registeredDeleteNeedsTheRight()
    {
        // Registers the stock document deleters that DeleteRegisteredDocument dispatches to.
        RegisterStockDocumentDeleters();
        // Blanks kjmc for the sales kind in JC_DJLX, so the register has no right name of its own
        // to check.
        db->exec(QStringLiteral("UPDATE JC_DJLX SET kjmc = '' WHERE id = ?"), {OrderKind::Sales});
        const Session who = clerk();
        const qint64 id = saved(OrderKind::Sales, customer, QDate(2026, 5, 2), {line(itemA, 1, 1)});
        // Saving a sales order writes a MYDJINFO entry keyed by the order id and kind.
        const qint64 entry = db->queryInt(QStringLiteral("SELECT autoid FROM MYDJINFO WHERE DJID = ? AND DJLX = ?"), {id, OrderKind::Sales});
        QVERIFY(entry > 0);
        QCOMPARE(failure([&] { DeleteRegisteredDocument(*db, who, entry); }), QStringLiteral("无此权限"));
        // The refused delete leaves the order in place.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM XS_DD WHERE ID = ?"), {id}), 1);
        grant(who, QStringLiteral("删除销售订单"));
        DeleteRegisteredDocument(*db, who, entry);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM XS_DD WHERE ID = ?"), {id}), 0);
        // A successful delete removes both the order and its MYDJINFO entry.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM MYDJINFO WHERE autoid = ?"), {entry}), 0);
    }
};

HANLIN_TEST_MAIN(TstOrderQueries)
#include "tst_orderqueries.moc"
