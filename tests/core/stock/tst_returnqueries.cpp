// Look-ups of the return, purchase and other-issue windows: returnable
// delivery and order lines, the proposal of a return from an order, the
// supplier's price history, the issue template of a bill of materials and
// issue lines read from a spreadsheet.
#include "data/amounts.h"
#include "data/error.h"
#include "db/record.h"
#include "stock/documents.h"
#include "stock/orderhooks.h"
#include "stock/orders.h"
#include "stock/returnqueries.h"
#include "testdb.h"

#include <QTest>

using namespace hl;

class TstReturnQueries : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    Session admin;
    qint64 wh = 0, wh2 = 0, customer = 0, other = 0, supplier = 0, itemA = 0, itemB = 0;
    const QDate day{2026, 5, 12};

    // Inserts one row of column/value pairs into the given table through the test helper; the
    // qint64 it returns is kept and used as that row's id throughout these tests.
    qint64 row(const QString& table, const QList<QPair<QString, QVariant>>& values) { return test::insertRow(*db, table, values); }
    // Builds an item whose number and code are both `no`, whose name is "物品" followed by the
    // number (so A1 is named 物品A1, the name the price-history look-up searches by) and whose
    // parent code is "00000"; columns in `more` are appended after these four.
    qint64 item(const QString& no, const QList<QPair<QString, QVariant>>& more = {})
    {
        QList<QPair<QString, QVariant>> values{{"WP_NO", no}, {"WP_MC", QStringLiteral("物品") + no}, {"WP_CCBM", no}, {"WP_SJBM", "00000"}};
        return row(QStringLiteral("JC_WPINFO"), values + more);
    }
    // Makes an undiscounted stock line: the price before discount equals the price, and the amount
    // is quantity times price, e.g. 6 at 9 gives 54.
    static StockLine line(qint64 item, double qty, double price)
    {
        StockLine l;
        l.item = item;
        l.quantity = qty;
        l.price = price;
        l.priceBeforeDiscount = price;
        l.amount = qty * price;
        return l;
    }
    // Every document built here goes to warehouse `wh`; an invalid (default) date falls back to
    // the fixed test day.
    StockDocument doc(int kind, qint64 unit, const QList<StockLine>& lines, const QDate& date = {})
    {
        StockDocument d;
        d.kind = kind;
        d.date = date.isValid() ? date : day;
        d.unit = unit;
        d.warehouse = wh;
        d.lines = lines;
        return d;
    }
    // Saves and approves in one call and returns the new document's id.
    qint64 approved(const StockDocument& d) { return SaveAndApproveStockDocument(*db, admin, d); }
    // Reloads the document and returns the id of its first line, so the document must hold at
    // least one line.
    qint64 firstLine(qint64 document) { return LoadStockDocument(*db, document).lines.first().id; }
    // A return of `qty` against the delivery line.
    StockLine returning(qint64 deliveryLine, qint64 delivery, qint64 item, double qty)
    {
        // The price is always 10 whatever the delivery charged; only the link to the delivery line
        // and the delivery id tie the return to what it reduces.
        StockLine l = line(item, qty, 10);
        l.linkedLineId = deliveryLine;
        l.orderId = delivery;
        return l;
    }
    // Saves a one-line sales order for `customer`, due ten days after the test day, with a
    // customer order number built from the quantity (10 gives "K-10"); the value returned is used
    // as the order id.
    qint64 salesOrder(qint64 item, double qty, double price, double rate)
    {
        OrderForm f = NewOrderForm(*db, admin, OrderKind::Sales);
        f.unitId = customer;
        f.date = day;
        f.deliveryDate = day.addDays(10);
        f.customerOrderNo = QStringLiteral("K-%1").arg(qty);
        f.currency = QStringLiteral("RMB");
        OrderLineForm l;
        l.itemId = item;
        l.quantity = qty;
        l.price = price;
        l.amount = qty * price;
        l.taxRate = rate;
        f.lines = {l};
        return SaveOrder(*db, admin, f, true);
    }

private slots:
    // Each test starts on a fresh database with an administrator session and emptied order hooks,
    // so no state leaks between tests.
    void init()
    {
        db = test::fresh();
        admin = Session{};
        admin.operatorId = 1;
        admin.name = QStringLiteral("张三");
        admin.administrator = true;
        SetOrderHooks({});
        wh = row(QStringLiteral("JC_CKINFO"), {{"CK_NO", "01"}, {"CK_MC", "成品库"}});
        wh2 = row(QStringLiteral("JC_CKINFO"), {{"CK_NO", "02"}, {"CK_MC", "原料库"}});
        customer = row(QStringLiteral("JC_DWINFO"), {{"dw_no", "K1"}, {"dw_mc", "客户甲"}, {"dw_lx", "K"}});
        other = row(QStringLiteral("JC_DWINFO"), {{"dw_no", "K2"}, {"dw_mc", "客户丙"}, {"dw_lx", "K"}});
        supplier = row(QStringLiteral("JC_DWINFO"), {{"dw_no", "G1"}, {"dw_mc", "供应商乙"}, {"dw_lx", "G"}});
        itemA = item(QStringLiteral("A1"), {{"WP_XH", "M6"}});
        itemB = item(QStringLiteral("B1"));
        // A supplier receipt of 100 each of A1 and B1 at 5 into `wh`. It provides the 100 in stock
        // that the issue template reports for B1 and the oldest entry in the supplier's price
        // history.
        approved(doc(11, supplier, {line(itemA, 100, 5), line(itemB, 100, 5)}));
    }
    void cleanup() { db.reset(); }

    // Approved deliveries with something left, newest first; returns lower
    // what is left, a fully returned line drops out and the latest look-up
    // falls back to the older delivery.
    void returnableDeliveryLines()
    {
        // Price 9 against 10 before discount with a rate of -10; every one of these fields is read
        // back unchanged from the look-up below.
        StockLine discounted = line(itemA, 6, 9);
        discounted.priceBeforeDiscount = 10;
        discounted.discountRate = -10;
        discounted.taxRate = 13;
        discounted.priceExTax = 7.96;
        discounted.remark = QStringLiteral("加急");
        const qint64 older = approved(doc(21, customer, {discounted, line(itemB, 2, 4)}));
        const qint64 newer = approved(doc(21, customer, {line(itemA, 3, 11)}));
        // The unapproved delivery of 50 and the delivery to the other customer must not appear,
        // which leaves three lines: one from the newer delivery and two from the older.
        SaveStockDocument(*db, admin, doc(21, customer, {line(itemA, 50, 11)}));  // not approved
        approved(doc(21, other, {line(itemA, 1, 11)}));

        QList<ReturnableDeliveryLine> lines = ReturnableDeliveryLines(*db, customer);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.first().deliveryId, newer);
        const ReturnableDeliveryLine& d = lines.at(1);
        QCOMPARE(d.deliveryId, older);
        QCOMPARE(d.item.number, QStringLiteral("A1"));
        QCOMPARE(d.item.model, QStringLiteral("M6"));
        // Nothing has been returned yet, so the returnable quantity equals the delivered 6.
        QVERIFY(Equal(d.returnable, 6, kQuantityScale));
        QVERIFY(Equal(d.priceBeforeDiscount, 10, kPriceScale));
        QVERIFY(Equal(d.discount, -10, kRateScale));
        QVERIFY(Equal(d.price, 9, kPriceScale));
        QVERIFY(Equal(d.taxRate, 13, kRateScale));
        QVERIFY(Equal(d.priceExTax, 7.96, kPriceScale));
        QCOMPARE(d.remark, QStringLiteral("加急"));
        QVERIFY(!d.deliveryNumber.isEmpty());

        QCOMPARE(LatestReturnableDeliveryLine(*db, customer, itemA).deliveryId, newer);
        const qint64 newerLine = firstLine(newer);
        // Returning all 3 of the newer line removes it from the list; returning 2 of the older
        // line leaves 6 - 2 = 4.
        approved(doc(22, customer, {returning(newerLine, newer, itemA, 3)}));
        approved(doc(22, customer, {returning(d.lineId, older, itemA, 2)}));
        lines = ReturnableDeliveryLines(*db, customer);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.first().lineId, d.lineId);
        QVERIFY(Equal(lines.first().returned, 2, kQuantityScale));
        QVERIFY(Equal(lines.first().returnable, 4, kQuantityScale));
        // With the newer delivery fully returned, the latest look-up falls back to the older
        // delivery's line.
        QCOMPARE(LatestReturnableDeliveryLine(*db, customer, itemA).lineId, d.lineId);
        // The other customer was only delivered A1, so asking for B1 gives no line (id 0).
        QCOMPARE(LatestReturnableDeliveryLine(*db, other, itemB).lineId, 0);
    }

    // An order of 10 with 4 delivered and 1 returned leaves 7 open; the
    // return proposed from it is what was delivered and not returned: 3.
    void returnFromOrderNeverExceedsDelivered()
    {
        // With no order at all, no proposal is made.
        QCOMPARE(ReturnProposalFromOrder(*db, customer, itemA).orderLineId, 0);
        const qint64 order = salesOrder(itemA, 10, 20, 13);
        const qint64 orderLine = LoadOrder(*db, order).lines.first().id;
        // Ordered, nothing delivered yet: nothing to return.
        QCOMPARE(ReturnProposalFromOrder(*db, customer, itemA).orderLineId, 0);
        QVERIFY(ReturnableOrderLines(*db, customer).isEmpty());

        StockLine drawn = line(itemA, 4, 20);
        drawn.orderId = order;
        drawn.orderLineId = orderLine;
        // A delivery of 4 and a return of 1, both linked to the order line: the proposal becomes 4
        // - 1 = 3 while the open quantity is 10 - 4 + 1 = 7.
        approved(doc(21, customer, {drawn}));
        StockLine back = line(itemA, 1, 20);
        back.orderId = order;
        back.orderLineId = orderLine;
        approved(doc(22, customer, {back}));

        const ReturnProposal p = ReturnProposalFromOrder(*db, customer, itemA);
        QCOMPARE(p.orderLineId, orderLine);
        QCOMPARE(p.orderId, order);
        QVERIFY(Equal(p.quantity, 3, kQuantityScale));
        QVERIFY(Equal(p.price, 20, kPriceScale));
        QVERIFY(Equal(p.taxRate, 13, kRateScale));
        // The price excluding tax is 20 / 1.13, about 17.6991, compared at four decimals.
        QVERIFY(Equal(p.priceExTax, 20 / 1.13, 4));
        QVERIFY(Equal(OpenSalesOrderLine(*db, customer, itemA).open, 7, kQuantityScale));

        const QList<ReturnableOrderLine> lines = ReturnableOrderLines(*db, customer);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().lineId, orderLine);
        QCOMPARE(lines.first().unitName, QStringLiteral("客户甲"));
        QCOMPARE(lines.first().currency, QStringLiteral("RMB"));
        QVERIFY(Equal(lines.first().delivered, 4, kQuantityScale));
        QVERIFY(Equal(lines.first().returned, 1, kQuantityScale));
        QVERIFY(Equal(lines.first().returnable, 3, kQuantityScale));
        QVERIFY(ReturnableOrderLines(*db, other).isEmpty());

        // Rows of a window count: those on its grid instead of what its
        // stored document holds (the return of 1 above).
        const qint64 backDoc = db->queryInt(QStringLiteral("SELECT sub_id FROM dbjlsub WHERE sub_djlx = 22"));
        // Each case passes an entry made of the id of the document being edited (0 for a new one)
        // and its grid rows of order line and quantity, together with the quantity expected to be
        // left.
        const struct {
            ReturnsInEntry entry;
            double left;  // 0: no proposal, the line not listed
        } cases[] = {
            {{0, {{orderLine, 2}}}, 1},
            {{0, {{orderLine, 3}}}, 0},
            {{0, {{orderLine + 1, 3}}}, 3},
            {{backDoc, {}}, 4},
            {{backDoc, {{orderLine, 1}}}, 3},
            {{backDoc, {{orderLine, 4}}}, 0},
        };
        for (const auto& c : cases) {
            const ReturnProposal q = ReturnProposalFromOrder(*db, customer, itemA, c.entry);
            const QList<ReturnableOrderLine> listed = ReturnableOrderLines(*db, customer, c.entry);
            // A left quantity of zero must give both no proposal and an empty list; otherwise the
            // proposal and the single listed line must agree on the quantity.
            if (IsZero(c.left, kQuantityScale)) {
                QCOMPARE(q.orderLineId, 0);
                QVERIFY(listed.isEmpty());
            } else {
                QCOMPARE(q.orderLineId, orderLine);
                QVERIFY(Equal(q.quantity, c.left, kQuantityScale));
                QCOMPARE(listed.size(), 1);
                QVERIFY(Equal(listed.first().returnable, c.left, kQuantityScale));
            }
        }
    }

    // The supplier's receipts and returns of the item, newest first; an item
    // typed without id is found by name and model.
    void supplierPriceHistory()
    {
        const qint64 supplier2 = row(QStringLiteral("JC_DWINFO"), {{"dw_no", "G2"}, {"dw_mc", "供应商丁"}, {"dw_lx", "G"}});
        // This receipt is saved but not approved, yet it is the second history entry (day + 2,
        // quantity 2). The entries from supplier2 and for B1 are excluded, which leaves 3 ordered
        // by date, newest first.
        SaveStockDocument(*db, admin, doc(11, supplier, {line(itemA, 2, 6)}, day.addDays(2)));
        approved(doc(12, supplier, {line(itemA, 1, 5.5)}, day.addDays(3)));
        approved(doc(11, supplier2, {line(itemA, 1, 4)}, day.addDays(4)));
        approved(doc(11, supplier, {line(itemB, 1, 8)}, day.addDays(5)));

        const QList<PriceHistoryEntry> h = SupplierPriceHistory(*db, supplier, itemA);
        QCOMPARE(h.size(), 3);
        QCOMPARE(h.at(0).date, day.addDays(3));
        QCOMPARE(h.at(0).kind, 12);
        QVERIFY(Equal(h.at(0).price, 5.5, kPriceScale));
        QCOMPARE(h.at(1).date, day.addDays(2));
        QVERIFY(Equal(h.at(1).quantity, 2, kQuantityScale));
        QCOMPARE(h.at(2).date, day);

        // Without an item id, the name 物品A1 together with model M6 finds the same three entries;
        // an empty model does not match A1's M6, so nothing is found.
        QCOMPARE(SupplierPriceHistory(*db, supplier, 0, QStringLiteral("物品A1"), QStringLiteral("M6")).size(), 3);
        QVERIFY(SupplierPriceHistory(*db, supplier, 0, QStringLiteral("物品A1"), QString()).isEmpty());
    }

    // All levels in code order, quantities per product times the quantity
    // asked, each component's default warehouse; the remark names the product.
    void issueTemplate()
    {
        // P2 is of another kind, so the product query below filtered on 成品 and "P" returns only
        // P1. C1 carries wh2 as its default warehouse and C2 has none.
        const qint64 product = item(QStringLiteral("P1"), {{"wp_lx", "成品"}});
        const qint64 part = item(QStringLiteral("C1"), {{"wp_ckid", wh2}});
        const qint64 screw = item(QStringLiteral("C2"));
        item(QStringLiteral("P2"), {{"wp_lx", "半成品"}});
        // Adds a BOM row for `product`: the component, its own code, its parent's code and the
        // quantity per product.
        const auto bom = [&](qint64 sub, const QString& code, const QString& parent, double perUnit) {
            row(QStringLiteral("BOM"), {{"ZWPID", product}, {"SUBWPID", sub}, {"BCBM", code}, {"SJBM", parent}, {"djsl", perUnit}});
        };
        bom(itemB, QStringLiteral("00002"), QStringLiteral("00000"), 4);
        bom(part, QStringLiteral("00001"), QStringLiteral("00000"), 2);
        bom(screw, QStringLiteral("0000100001"), QStringLiteral("00001"), 0.5);

        // Lines come in code order (00001, then 0000100001 under it at level 2, then 00002). Each
        // quantity is its per-product figure times 3: the part 2 × 3 = 6, the screw 0.5 × 3 = 1.5,
        // not multiplied again by the part's 2.
        const IssueTemplate t = ExplodeIssueTemplate(*db, product, 3);
        QCOMPARE(t.remark, QStringLiteral("物品编号：P1 数量:3"));
        QCOMPARE(t.lines.size(), 3);
        QCOMPARE(t.lines.at(0).item.id, part);
        QCOMPARE(t.lines.at(0).warehouse, wh2);
        QVERIFY(Equal(t.lines.at(0).quantity, 6, kQuantityScale));
        QCOMPARE(t.lines.at(1).item.id, screw);
        QCOMPARE(t.lines.at(1).level, 2);
        QVERIFY(Equal(t.lines.at(1).quantity, 1.5, kQuantityScale));
        QCOMPARE(t.lines.at(2).item.number, QStringLiteral("B1"));
        // B1's stock of 100 comes from the receipt made in init.
        QVERIFY(Equal(t.lines.at(2).stock, 100, kQuantityScale));
        // A fractional quantity appears in the remark as written, 2.5.
        QCOMPARE(ExplodeIssueTemplate(*db, product, 2.5).remark, QStringLiteral("物品编号：P1 数量:2.5"));
        // An unknown product id fails with the message "物品不存在".
        QCOMPARE(test::failure([&] { ExplodeIssueTemplate(*db, 9999, 1); }), QStringLiteral("物品不存在"));

        // The query object provides both the SQL and its bound values; column 1 of each row holds
        // the item number.
        Rows r = db->exec(TemplateProductsQuery(QStringLiteral("成品"), QStringLiteral("P")).sql,
                          TemplateProductsQuery(QStringLiteral("成品"), QStringLiteral("P")).values);
        QVERIFY(r.next());
        QCOMPARE(r.value(1).toString(), QStringLiteral("P1"));
        QVERIFY(!r.next());
    }

    // Reads issue lines from a sheet whose first row is the header, so data rows are numbered from
    // 2. Usable rows become lines and unusable rows are reported, except a row with no quantity,
    // which is dropped without a report.
    void importIssueLines()
    {
        // Numbered 1001, so the integer cell on row 4 can match it.
        item(QStringLiteral("1001"));
        // A row marked with "*" in WP_SFXJ counts as a group, and row 6 must be rejected for
        // naming it.
        row(QStringLiteral("JC_WPINFO"), {{"WP_NO", "G1"}, {"WP_MC", "分类"}, {"WP_CCBM", "G1"}, {"WP_SFXJ", "*"}});
        SheetData sheet;
        sheet.headers = {"物品编号", "数量", "单价"};
        sheet.rows = {
            {"A1", 2.5, 4},            // row 2: taken
            {"B1", QVariant(), 3},     // row 3: no quantity, left out silently
            {qlonglong(1001), 3, QVariant()},  // row 4: a number read as a number; no price is 0
            {"X9", 1, 1},              // row 5: no such item
            {"G1", 1, 1},              // row 6: a group, not an item
            {"A1", "两个", 1},         // row 7: quantity not a number
            {"B1", 1},                 // row 8: short row
        };
        const IssueImport imp = IssueLinesFromSheet(*db, sheet);
        // Rows 2, 4 and 8 are taken: A1 is 2.5 × 4 = 10, 1001 with no price gets price and amount
        // 0, and the short row 8 is still accepted.
        QCOMPARE(imp.lines.size(), 3);
        QCOMPARE(imp.lines.at(0).item.id, itemA);
        QCOMPARE(imp.lines.at(0).sheetRow, 2);
        QVERIFY(Equal(imp.lines.at(0).amount, 10, kAmountScale));
        QCOMPARE(imp.lines.at(1).item.number, QStringLiteral("1001"));
        QVERIFY(IsZero(imp.lines.at(1).price, kPriceScale));
        QVERIFY(IsZero(imp.lines.at(1).amount, kAmountScale));
        QCOMPARE(imp.lines.at(2).sheetRow, 8);
        // The reports keep sheet order and name the rows they refer to: 5 (unknown item), 6
        // (group) and 7 (quantity not a number).
        QCOMPARE(imp.skipped.size(), 3);
        QVERIFY(imp.skipped.at(0).startsWith(QStringLiteral("第5行")));
        QVERIFY(imp.skipped.at(1).startsWith(QStringLiteral("第6行")));
        QVERIFY(imp.skipped.at(2).startsWith(QStringLiteral("第7行")));
        // A1 was created without a default warehouse, so 0 is returned.
        QCOMPARE(ItemDefaultWarehouse(*db, itemA), 0);
    }
};

HANLIN_TEST_MAIN(TstReturnQueries)
#include "tst_returnqueries.moc"
