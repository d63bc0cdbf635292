// Sales and purchase orders: save checks and line ids, approval and its
// reversal, completion by hand and by documents, deletion, look-ups and the
// delivery or receipt drawn from an order.
#include "data/amounts.h"
#include "stock/orderhooks.h"
#include "stock/orderprogress.h"
#include "stock/orders.h"
#include "testdb.h"

#include <QTest>
#include <QThread>
#include <thread>

using namespace hl;
using hl::test::failure;

// Each slot gets a fresh database and cleared order hooks; stockLine gives each line its own
// document id unless one is passed.
class TstOrders : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    Session admin;
    qint64 customer = 0, supplier = 0, itemA = 0, itemB = 0, itemC = 0;
    // Incremented before use, so the first automatic document id is 1001; the explicit ids in
    // these tests are 5000 and above.
    qint64 nextDocument = 1000;

    qint64 addRow(const QString& table, const QList<QPair<QString, QVariant>>& values) { return test::insertRow(*db, table, values); }
    qint64 addItem(const QString& no)
    {
        // Number, name and code are all set to the same text.
        return addRow(QStringLiteral("JC_WPINFO"), {{"WP_NO", no}, {"WP_MC", no}, {"WP_CCBM", no}, {"WP_SJBM", "00000"}});
    }
    // Amount is quantity times price and the tax rate defaults to 0; e.g. line(itemA, 2, 11.3, 13)
    // carries amount 22.6.
    static OrderLineForm line(qint64 item, double quantity, double price, double rate = 0)
    {
        OrderLineForm l;
        l.itemId = item;
        l.quantity = quantity;
        l.price = price;
        l.amount = quantity * price;
        l.taxRate = rate;
        return l;
    }
    // Valid sales form dated 10 May, due 10 June by default, in USD, with warehouse 7, which later
    // shows in sub_ckid and in the delivery draft.
    OrderForm salesForm(const QString& customerNo, const QList<OrderLineForm>& lines, const QDate& due = QDate(2026, 6, 10))
    {
        OrderForm f = NewOrderForm(*db, admin, OrderKind::Sales);
        f.unitId = customer;
        f.date = QDate(2026, 5, 10);
        f.deliveryDate = due;
        f.customerOrderNo = customerNo;
        f.currency = QStringLiteral("USD");
        f.warehouseId = 7;
        f.lines = lines;
        return f;
    }
    // Leaves currency and customer order number empty, which a purchase save accepts; warehouse 3
    // shows in the receipt draft.
    OrderForm purchaseForm(const QList<OrderLineForm>& lines)
    {
        OrderForm f = NewOrderForm(*db, admin, OrderKind::Purchase);
        f.unitId = supplier;
        f.date = QDate(2026, 5, 10);
        f.deliveryDate = QDate(2026, 5, 20);
        f.warehouseId = 3;
        f.lines = lines;
        return f;
    }
    // Approves by default, so orders from here are open for deliveries unless false is passed.
    qint64 savedSales(const QString& customerNo, const QList<OrderLineForm>& lines, bool approve = true,
                      const QDate& due = QDate(2026, 6, 10))
    {
        OrderForm f = salesForm(customerNo, lines, due);
        return SaveOrder(*db, admin, f, approve);
    }
    // Line ids in the order LoadOrder returns the lines.
    QList<qint64> lineIds(qint64 order)
    {
        QList<qint64> ids;
        for (const OrderLineForm& l : LoadOrder(*db, order).lines)
            ids << l.id;
        return ids;
    }
    // A stock line drawn from (or returning to) an order; returns its autoid.
    qint64 stockLine(int kind, qint64 item, double quantity, bool approved, qint64 orderId, qint64 orderLine,
                     qint64 xsddsubid = 0, qint64 documentId = 0)
    {
        // sub_fg is 1 for kinds 11 and 22 and −1 otherwise, so a kind-21 delivery gets −1. Zero
        // order, order-line and sales-line ids are written as NULL.
        return addRow(QStringLiteral("dbjlsub"), {{"sub_id", documentId ? documentId : ++nextDocument},
                                                  {"sub_djlx", kind},
                                                  {"sub_wpid", item},
                                                  {"sub_wpsl", quantity},
                                                  {"sub_fg", kind == 11 || kind == 22 ? 1 : -1},
                                                  {"sub_sh", approved ? 1 : 0},
                                                  {"sub_ddid", orderId ? QVariant(orderId) : QVariant()},
                                                  {"sub_ddsubid", orderLine ? QVariant(orderLine) : QVariant()},
                                                  {"sub_xsddsubid", xsddsubid ? QVariant(xsddsubid) : QVariant()}});
    }
    QVariant orderValue(qint64 id, const QString& column)
    {
        // The column is spliced into the SQL text, so only fixed column names from the tests are
        // passed.
        return db->scalar(QStringLiteral("SELECT %1 FROM XS_DD WHERE ID = ?").arg(column), {id});
    }
    double lineValue(qint64 id, const QString& column)
    {
        return db->queryDouble(QStringLiteral("SELECT %1 FROM XS_DDSUB WHERE AUTOID = ?").arg(column), {id});
    }
    qint64 count(const QString& table, const QString& where, const QVariantList& values)
    {
        // Table and condition are spliced into the SQL text; "1 = 1" counts every row.
        return db->queryInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), values);
    }
    // Wraps the refresh in its own action; with true it refuses a force-completed order, while
    // forcedCompletion shows that false recomputes it and keeps the mark.
    void refresh(qint64 order) { db->runAction([&] { RefreshOrderProgress(*db, order, true); }); }

private slots:
    void init()
    {
        db = hl::test::fresh();
        admin = Session{};
        admin.operatorId = 1;
        admin.name = QStringLiteral("张三");
        admin.administrator = true;
        customer = addRow(QStringLiteral("JC_DWINFO"), {{"dw_mc", "客户甲"}, {"dw_lx", "K"}});
        supplier = addRow(QStringLiteral("JC_DWINFO"), {{"dw_mc", "供应商乙"}, {"dw_lx", "G"}});
        itemA = addItem(QStringLiteral("A"));
        itemB = addItem(QStringLiteral("B"));
        itemC = addItem(QStringLiteral("C"));
        // Clears the hooks so a hook set by an earlier slot, whose captures are gone, is never
        // called.
        SetOrderHooks({});
    }
    void cleanup() { db.reset(); }

    // Each fault number picks one defect that saveChecks applies to an otherwise valid sales form.
    void saveChecks_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("no date") << 0 << "登记日期不能为空!!!";
        QTest::newRow("no customer order") << 1 << "客户订单不能为空";
        QTest::newRow("no currency") << 2 << "必须选择一下币别";
        QTest::newRow("no delivery date") << 3 << "交货日期不能为空";
        QTest::newRow("due before date") << 4 << "交货日期不能小于登记日期";
        QTest::newRow("purchase without delivery date") << 5 << "交货日期不能为空";
        QTest::newRow("line without item") << 6 << "物品编号不能为空";
        QTest::newRow("no lines") << 7 << "明细记录不能为空!!!";
    }
    void saveChecks()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        OrderForm f = salesForm(QStringLiteral("K-1"), {line(itemA, 1, 1)});
        switch (fault) {
        case 0: f.date = QDate(); break;
        case 1: f.customerOrderNo = QStringLiteral("  "); break;
        case 2: f.currency.clear(); break;
        case 3: f.deliveryDate = QDate(); break;
        // Delivery due one day before the order date.
        case 4: f.date = QDate(2026, 5, 10), f.deliveryDate = QDate(2026, 5, 9); break;
        // Swaps in a purchase form, so the purchase save must also insist on a delivery date.
        case 5: f = purchaseForm({line(itemA, 1, 1)}), f.deliveryDate = QDate(); break;
        // Adds an item-0 line after a valid one, so the line check must look at every line.
        case 6: f.lines << line(0, 1, 1); break;
        case 7: f.lines.clear(); break;
        }
        // Each row expects exactly its own message, so the checks must not stop on an earlier one.
        QCOMPARE(failure([&] { SaveOrder(*db, admin, f); }), message);
        // All or nothing: neither header nor lines remain.
        QCOMPARE(count(QStringLiteral("XS_DD"), QStringLiteral("1 = 1"), {}), 0);
        QCOMPARE(count(QStringLiteral("XS_DDSUB"), QStringLiteral("1 = 1"), {}), 0);
    }

    void customerOrderNumberIsUnique()
    {
        // Saved as a draft so that LoadOrder and a re-save are allowed later.
        const qint64 first = savedSales(QStringLiteral("K-7"), {line(itemA, 1, 1)}, false);
        OrderForm second = salesForm(QStringLiteral("K-7"), {line(itemA, 1, 1)});
        // The sales save refuses a second order with the same customer order number.
        QCOMPARE(failure([&] { SaveOrder(*db, admin, second); }), QStringLiteral("客户订单号：K-7 已经存在 "));
        // The order keeps its own number on a re-save; a purchase order may repeat it.
        OrderForm again = LoadOrder(*db, first);
        // The reloaded form carries the order's own id, so its own number does not count as a
        // repeat.
        QCOMPARE(failure([&] { SaveOrder(*db, admin, again); }), QString());
        OrderForm purchase = purchaseForm({line(itemA, 1, 1)});
        purchase.customerOrderNo = QStringLiteral("K-7");
        // A purchase order with the same number is accepted.
        QCOMPARE(failure([&] { SaveOrder(*db, admin, purchase); }), QString());
    }

    void numbersFollowTheKind()
    {
        const qint64 s = savedSales(QStringLiteral("K-1"), {line(itemA, 1, 1)}, false);
        OrderForm p = purchaseForm({line(itemA, 1, 1)});
        SaveOrder(*db, admin, p);
        // Generated numbers start with the kind's prefix and the server's date, not the
        // workstation's.
        const QString today = db->serverDate().toString(QStringLiteral("yyyyMMdd"));
        QVERIFY2(orderValue(s, QStringLiteral("DJBH")).toString().startsWith(QStringLiteral("XD") + today),
                 qPrintable(orderValue(s, QStringLiteral("DJBH")).toString()));
        // The save writes the generated number back into the form.
        QVERIFY(p.number.startsWith(QStringLiteral("CD") + today));
        OrderForm typed = purchaseForm({line(itemA, 1, 1)});
        typed.number = QStringLiteral("MY-1");
        SaveOrder(*db, admin, typed);
        // A number typed into the form is kept instead of generated.
        QCOMPARE(typed.number, QStringLiteral("MY-1"));
    }

    // Orders share the price list's ex-tax formula, guard against a rate of −100 included.
    void exTaxPriceOfARateOfMinus100()
    {
        // With a rate of −100 one plus the rate is zero.
        OrderForm f = salesForm(QStringLiteral("K-1"), {line(itemA, 1, 5, -100)});
        SaveOrder(*db, admin, f);
        // The ex-tax price stored for that line is the price itself, 5.
        QVERIFY(Equal(lineValue(lineIds(f.id).value(0), QStringLiteral("sub_wpbhsdj")), 5, kPriceScale));
    }

    // Lines keep their ids, removed ones go, header values are copied and the
    // price history holds one row per line.
    void resaveKeepsLines()
    {
        // Three lines, the first at 11.3 with 13% tax, whose ex-tax price is 11.3 / 1.13 = 10.
        OrderForm f = salesForm(QStringLiteral("K-1"), {line(itemA, 2, 11.3, 13), line(itemB, 3, 5), line(itemC, 4, 6)});
        SaveOrder(*db, admin, f);
        const QList<qint64> before = lineIds(f.id);
        QCOMPARE(before.size(), 3);
        // JC_GKJGB holds one price row per line, keyed by the order id.
        QCOMPARE(count(QStringLiteral("JC_GKJGB"), QStringLiteral("DJID = ?"), {f.id}), 3);
        QVERIFY(Equal(lineValue(before[0], QStringLiteral("sub_wpbhsdj")), Round(11.3 / 1.13, kPriceScale), kPriceScale));

        // A re-save with nothing changed must keep the line ids and must not add price rows.
        SaveOrder(*db, admin, f);  // unchanged re-save
        QCOMPARE(lineIds(f.id), before);
        QCOMPARE(count(QStringLiteral("JC_GKJGB"), QStringLiteral("DJID = ?"), {f.id}), 3);

        f.deliveryDate = QDate(2026, 7, 1);
        f.lines[0].quantity = 9;
        f.lines.removeAt(1);
        // The edits: new due date, first line's quantity 9, second line removed and a new itemB
        // line put first; the old first and third lines become positions 1 and 2.
        f.lines.prepend(line(itemB, 1, 2));
        SaveOrder(*db, admin, f);
        const QList<qint64> after = lineIds(f.id);
        QCOMPARE(after.size(), 3);
        // The removed line's id is gone for good, not reused by the new line.
        QVERIFY(!after.contains(before[1]));
        QCOMPARE(after[1], before[0]);
        QCOMPARE(after[2], before[2]);
        QVERIFY(Equal(lineValue(before[0], QStringLiteral("SUB_DDSL")), 9, kQuantityScale));
        // The header's new due date is copied into each line's sub_jhrq.
        QCOMPARE(db->scalar(QStringLiteral("SELECT sub_jhrq FROM XS_DDSUB WHERE AUTOID = ?"), {before[2]}).toDate(), QDate(2026, 7, 1));
        // sub_xh follows the new position, counted from 0.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT sub_xh FROM XS_DDSUB WHERE AUTOID = ?"), {before[2]}), 2);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT sub_flg FROM XS_DDSUB WHERE AUTOID = ?"), {before[2]}), -1);
        // The line's warehouse is the form's warehouse 7.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT sub_ckid FROM XS_DDSUB WHERE AUTOID = ?"), {before[2]}), 7);
        QCOMPARE(count(QStringLiteral("JC_GKJGB"), QStringLiteral("DJID = ?"), {f.id}), 3);
        // The removed itemB line's price row is replaced by the new itemB line's, so one row per
        // line remains.
        QCOMPARE(count(QStringLiteral("JC_GKJGB"), QStringLiteral("DJID = ? AND WPID = ? AND DJLX = 1 AND DWID = ?"), {f.id, itemB, customer}), 1);
    }

    void staleFormIsRefused()
    {
        OrderForm f = salesForm(QStringLiteral("K-1"), {line(itemA, 2, 1)});
        SaveOrder(*db, admin, f);
        // Loads the same order as a second workstation would.
        OrderForm other = LoadOrder(*db, f.id);
        other.remark = QStringLiteral("another workstation");
        // This save moves the row's version past the one held by f.
        SaveOrder(*db, admin, other);
        f.remark = QStringLiteral("mine");
        QCOMPARE(failure([&] { SaveOrder(*db, admin, f); }), kChangedByOthers);
    }

    // A drawn line stays, approved or not: removing it on a re-save and
    // deleting the order are refused, and nothing of either remains.
    void drawnLineCannotGo()
    {
        // The second line gets an unapproved delivery, so it counts as drawn.
        OrderForm f = salesForm(QStringLiteral("K-1"), {line(itemA, 2, 1), line(itemB, 2, 1)});
        SaveOrder(*db, admin, f);
        stockLine(21, itemB, 1, false, f.id, f.lines[1].id);
        f.lines.removeAt(1);
        f.lines[0].quantity = 5;
        // The removal is refused, and the quantity 5 typed on the first line is not stored either:
        // the whole save is undone.
        QCOMPARE(failure([&] { SaveOrder(*db, admin, f); }), QStringLiteral("在销售单中已经发生,故不能删除"));
        QCOMPARE(lineIds(f.id).size(), 2);
        QVERIFY(Equal(LoadOrder(*db, f.id).lines[0].quantity, 2, kQuantityScale));
        // Deleting the order is refused with the same message.
        QCOMPARE(failure([&] { DeleteOrder(*db, admin, f.id); }), QStringLiteral("在销售单中已经发生,故不能删除"));
        QCOMPARE(count(QStringLiteral("XS_DDSUB"), QStringLiteral("SUB_FID = ?"), {f.id}), 2);
        QCOMPARE(count(QStringLiteral("JC_GKJGB"), QStringLiteral("DJID = ?"), {f.id}), 2);
    }

    void deleteRemovesEverything()
    {
        int hooked = 0;
        OrderHooks hooks;
        // The deleting hook is called with the order's kind, 2 for a purchase order.
        hooks.orderDeleting = [&](Database&, qint64, int kind) { hooked = kind; };
        SetOrderHooks(hooks);
        OrderForm p = purchaseForm({line(itemA, 2, 1), line(itemB, 1, 1)});
        SaveOrder(*db, admin, p);
        DeleteOrder(*db, admin, p.id);
        QCOMPARE(hooked, 2);
        QCOMPARE(count(QStringLiteral("XS_DD"), QStringLiteral("ID = ?"), {p.id}), 0);
        QCOMPARE(count(QStringLiteral("XS_DDSUB"), QStringLiteral("SUB_FID = ?"), {p.id}), 0);
        // Delete removes the header, the lines and the price rows.
        QCOMPARE(count(QStringLiteral("JC_GKJGB"), QStringLiteral("DJID = ?"), {p.id}), 0);

        const qint64 approved = savedSales(QStringLiteral("K-2"), {line(itemA, 1, 1)});
        // An approved order cannot be deleted.
        QCOMPARE(failure([&] { DeleteOrder(*db, admin, approved); }), QStringLiteral("此单据已经审核了，估不能删除"));
        ForceCompleteOrder(*db, admin, approved);
        // Once force-completed, the completion message replaces the approval one, so completion is
        // checked first.
        QCOMPARE(failure([&] { DeleteOrder(*db, admin, approved); }), QStringLiteral("此单已经完成了，故不能删除"));
    }

    void approvalAndItsReversal()
    {
        QList<qint64> approvedHook;
        OrderHooks hooks;
        // Approval records the id, cancellation the negated id, so the list shows both calls and
        // their order.
        hooks.salesOrderApproved = [&](Database&, qint64 id) { approvedHook << id; };
        hooks.salesOrderApprovalCancelled = [&](Database&, qint64 id) { approvedHook << -id; };
        SetOrderHooks(hooks);
        const qint64 id = savedSales(QStringLiteral("K-1"), {line(itemA, 2, 1), line(itemB, 1, 1)}, false);

        Session clerk;
        clerk.operatorId = 42;
        clerk.name = QStringLiteral("李四");
        // By default the sales approval needs the right named 销售订单审核.
        QCOMPARE(failure([&] { ApproveOrder(*db, clerk, id); }), QStringLiteral("无此权限: 销售订单审核"));
        // The right follows the approval definition's control name.
        db->exec(QStringLiteral("UPDATE SYS_SHQXB SET kjmc = '订单审批' WHERE DJBH = 'XSDD01'"));
        // The old right name no longer helps once the approval definition names another control.
        addRow(QStringLiteral("SYS_CZYQXB1"), {{"qxmc", "销售订单审核"}, {"ryid", 42}, {"qxzt", 1}});
        QCOMPARE(failure([&] { ApproveOrder(*db, clerk, id); }), QStringLiteral("无此权限: 订单审批"));
        addRow(QStringLiteral("SYS_CZYQXB1"), {{"qxmc", "订单审批"}, {"ryid", 42}, {"qxzt", 1}});
        // Approves once the clerk holds the right named by the definition.
        ApproveOrder(*db, clerk, id);
        QCOMPARE(orderValue(id, QStringLiteral("shzt")).toInt(), 1);
        QCOMPARE(orderValue(id, QStringLiteral("SHR")).toString(), QStringLiteral("李四"));
        QCOMPARE(orderValue(id, QStringLiteral("shrq")).toDate(), db->serverDate());
        // Both lines get sub_djzt 1 with the header.
        QCOMPARE(count(QStringLiteral("XS_DDSUB"), QStringLiteral("SUB_FID = ? AND sub_djzt = 1"), {id}), 2);
        QCOMPARE(approvedHook, QList<qint64>{id});
        QCOMPARE(failure([&] { ApproveOrder(*db, clerk, id); }), QStringLiteral("此单据已经审核了，不能再次审核"));
        OrderForm f = LoadOrder(*db, id);
        // An approved order refuses any save.
        QCOMPARE(failure([&] { SaveOrder(*db, admin, f); }), QStringLiteral("此单已经审核，故不能保存"));
        // A purchase order's approval only needs its own right.
        OrderForm p = purchaseForm({line(itemA, 1, 1)});
        // A purchase draft, whose approval right is not touched by the sales definition's change.
        SaveOrder(*db, admin, p);
        QCOMPARE(failure([&] { ApproveOrder(*db, clerk, p.id); }), QStringLiteral("无此权限: 采购订单审核"));

        // The clerk cancels with no further right granted.
        CancelOrderApproval(*db, clerk, id);
        QCOMPARE(orderValue(id, QStringLiteral("shzt")).toInt(), 0);
        QCOMPARE(orderValue(id, QStringLiteral("SHR")).toString(), QString());
        // Cancelling clears the approver and sets the approval date to NULL.
        QVERIFY(orderValue(id, QStringLiteral("shrq")).isNull());
        QCOMPARE(count(QStringLiteral("XS_DDSUB"), QStringLiteral("SUB_FID = ? AND sub_djzt = 0"), {id}), 2);
        QCOMPARE(approvedHook, (QList<qint64>{id, -id}));
        QCOMPARE(failure([&] { CancelOrderApproval(*db, clerk, id); }), QStringLiteral("已经取消审核了，故不能再次取消审核"));

        OrderForm noUnit = purchaseForm({line(itemA, 1, 1)});
        noUnit.unitId = 0;
        // Unit 0 is refused even when the save would approve, and no row with DWID 0 remains.
        QCOMPARE(failure([&] { SaveOrder(*db, admin, noUnit, true); }), QStringLiteral("单位名称不能为空"));
        QCOMPARE(count(QStringLiteral("XS_DD"), QStringLiteral("DWID = 0"), {}), 0);
    }

    // Each row is one reason an approved sales order cannot be unapproved; fault 7 sits third in
    // the rows but is handled in the switch like the rest.
    void cancelRefusals_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("bill of materials approved") << 0 << "已经BOM物料审核了，故不能反审";
        // The whole message is the production order's number.
        QTest::newRow("production order") << 1 << "生产单号：SC-9";
        QTest::newRow("production order of a line") << 7 << "在生产指令单中已经发生了,故不能反审";
        QTest::newRow("completed") << 2 << "此单已经完成了,不能取消审核";
        QTest::newRow("purchase summary") << 3 << "已经生成采购汇总表，不能取消审核";
        QTest::newRow("unapproved delivery") << 4 << "已经在销售单中发生的记录，故不能反审";
        QTest::newRow("approved delivery") << 5 << "已经在销售单中发生的记录，故不能反审";
        QTest::newRow("return naming the line") << 6 << "已经在销售单中发生的记录，故不能反审";
    }
    void cancelRefusals()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        // Approved order with one line of 2 units, into which each case puts one blocking fact.
        const qint64 id = savedSales(QStringLiteral("K-1"), {line(itemA, 2, 1)});
        const qint64 lineId = lineIds(id).first();
        switch (fault) {
        // The bill-of-materials flag on the header.
        case 0: db->exec(QStringLiteral("UPDATE XS_DD SET bomsh = 1 WHERE ID = ?"), {id}); break;
        // A production order tied to the order header by xsddid.
        case 1: addRow(QStringLiteral("SC_SCZLD"), {{"DJBH", "SC-9"}, {"xsddid", id}}); break;
        case 2: ForceCompleteOrder(*db, admin, id); break;
        // A nonzero sub_sccgxh on the line.
        case 3: db->exec(QStringLiteral("UPDATE XS_DDSUB SET sub_sccgxh = 4 WHERE AUTOID = ?"), {lineId}); break;
        case 4: stockLine(21, itemA, 1, false, id, lineId); break;
        // Approved and unapproved deliveries block alike.
        case 5: stockLine(21, itemA, 1, true, id, lineId); break;
        // A production order tied to the line by xsddsubid.
        case 7: addRow(QStringLiteral("SC_SCZLD"), {{"DJBH", "SC-8"}, {"xsddsubid", lineId}}); break;
        case 6: stockLine(22, itemA, 1, false, 999, lineId); break;  // sub_ddid holds a delivery id
        }
        QCOMPARE(failure([&] { CancelOrderApproval(*db, admin, id); }), message);
        // After every refusal the order is still approved.
        QCOMPARE(orderValue(id, QStringLiteral("shzt")).toInt(), 1);
    }

    // On a return, sub_ddid holds the delivery: an order whose id happens to
    // equal it is neither blocked nor progressed by the return.
    void returnsFollowTheOrderLine()
    {
        const qint64 a = savedSales(QStringLiteral("K-A"), {line(itemA, 5, 1)});
        const qint64 b = savedSales(QStringLiteral("K-B"), {line(itemA, 5, 1)});
        const qint64 bLine = lineIds(b).first();
        // Delivery document 5000 draws all 5 units of b's line.
        const qint64 delivery = stockLine(21, itemA, 5, true, b, bLine, 0, 5000);
        stockLine(22, itemA, 2, true, a, 0, delivery, 5001);  // sub_ddid = a, by coincidence of ids
        // The return, document 5001, names order a through sub_ddid and the delivery line through
        // sub_xsddsubid, with no order line of its own.
        refresh(a);
        refresh(b);
        // Nothing ties the return to a, so a can be unapproved.
        QCOMPARE(failure([&] { CancelOrderApproval(*db, admin, a); }), QString());
        // The 2 returned units land on b's line, found through the delivery line; a's line gets
        // none.
        QVERIFY(Equal(lineValue(bLine, QStringLiteral("sub_sjthsl")), 2, kQuantityScale));
        QVERIFY(Equal(lineValue(lineIds(a).first(), QStringLiteral("sub_sjthsl")), 0, kQuantityScale));
        QSet<qint64> orders, boughtFor;
        // The return belongs to order b only, and no sales line was bought for.
        OrdersOfDocument(*db, 5001, &orders, &boughtFor);
        QCOMPARE(orders, QSet<qint64>{b});
        QVERIFY(boughtFor.isEmpty());
        // A delivery's own sub_ddid names its order, even without an order line.
        stockLine(21, itemA, 1, false, a, 0, 0, 5002);
        // Document 5002 is a delivery, so its sub_ddid names order a directly.
        orders.clear();
        OrdersOfDocument(*db, 5002, &orders, &boughtFor);
        QCOMPARE(orders, QSet<qint64>{a});
        QCOMPARE(orderValue(b, QStringLiteral("DJZT")).toInt(), 0);  // 5 − 5 + 2 still open
    }

    // The one rule: open while ordered − approved delivered + approved
    // returned > 0; every tracked quantity follows the documents.
    void progressFollowsDocuments()
    {
        // Approved order with 10 of itemA and 5 of itemB; the first delivery is approved, the
        // second not.
        const qint64 id = savedSales(QStringLiteral("K-1"), {line(itemA, 10, 1), line(itemB, 5, 1)});
        const QList<qint64> lines = lineIds(id);
        stockLine(21, itemA, 10, true, id, lines[0], 0, 7001);
        const qint64 pending = stockLine(21, itemB, 5, false, id, lines[1], 0, 7002);
        refresh(id);
        // SUB_FHSL counts everything drawn, approved or not; sub_sjfhsl only approved lines.
        QVERIFY(Equal(lineValue(lines[1], QStringLiteral("SUB_FHSL")), 5, kQuantityScale));
        QVERIFY(Equal(lineValue(lines[1], QStringLiteral("sub_sjfhsl")), 0, kQuantityScale));
        // Still open: itemB has 5 − 0 approved delivered.
        QCOMPARE(orderValue(id, QStringLiteral("DJZT")).toInt(), 0);

        db->exec(QStringLiteral("UPDATE dbjlsub SET sub_sh = 1 WHERE autoid = ?"), {pending});
        refresh(id);
        // With both deliveries approved nothing is open, and the order is marked as completed
        // normally.
        QCOMPARE(orderValue(id, QStringLiteral("DJZT")).toInt(), 1);
        QCOMPARE(orderValue(id, QStringLiteral("wcbz")).toString(), QStringLiteral("正常完成"));

        // An unapproved return is drawn back (SUB_THSL) but opens nothing.
        const qint64 ret = stockLine(22, itemA, 3, false, 7001, lines[0], 0, 7003);
        // The return is document 7003; its sub_ddid holds the delivery document 7001.
        refresh(id);
        QVERIFY(Equal(lineValue(lines[0], QStringLiteral("SUB_THSL")), 3, kQuantityScale));
        QCOMPARE(orderValue(id, QStringLiteral("DJZT")).toInt(), 1);
        db->exec(QStringLiteral("UPDATE dbjlsub SET sub_sh = 1 WHERE autoid = ?"), {ret});
        refresh(id);
        QVERIFY(Equal(lineValue(lines[0], QStringLiteral("sub_sjthsl")), 3, kQuantityScale));
        // Approved, the return reopens the order: 10 − 10 + 3 = 3 open on the itemA line, and the
        // completion mark is cleared.
        QCOMPARE(orderValue(id, QStringLiteral("DJZT")).toInt(), 0);
        QCOMPARE(orderValue(id, QStringLiteral("wcbz")).toString(), QString());
        QVERIFY(OrderProgressFaults(*db, id).isEmpty());

        // NULL progress columns read as 0; the faults name what differs.
        db->exec(QStringLiteral("UPDATE XS_DDSUB SET sub_sjfhsl = NULL, sub_sjthsl = NULL WHERE AUTOID = ?"), {lines[0]});
        // Two faults, one per NULL column, since the documents give 10 and 3.
        QCOMPARE(OrderProgressFaults(*db, id).size(), 2);
        // Returns 1, and afterwards no order has any faults left.
        QCOMPARE(RepairOrderProgress(*db), 1);
        QVERIFY(AllOrderProgressFaults(*db).isEmpty());
        // Lines deleted from the documents reopen the order.
        db->exec(QStringLiteral("DELETE FROM dbjlsub WHERE sub_id IN (7001, 7003)"));
        // Documents 7001 and 7003 are gone, so the itemA line is back at 10 open.
        refresh(id);
        QVERIFY(Equal(lineValue(lines[0], QStringLiteral("SUB_FHSL")), 0, kQuantityScale));
        QCOMPARE(orderValue(id, QStringLiteral("DJZT")).toInt(), 0);
    }

    void purchaseReceiptsForSalesLines()
    {
        // Approved sales order of 10 units, whose line the purchase order buys for.
        const qint64 sales = savedSales(QStringLiteral("K-1"), {line(itemA, 10, 1)});
        const qint64 salesLine = lineIds(sales).first();
        OrderLineForm bought = line(itemA, 6, 1);
        bought.salesOrderId = sales;
        bought.salesOrderLineId = salesLine;
        OrderForm p = purchaseForm({bought});
        // Saving the purchase order approved puts its 6 units on the sales line as sub_cgddsl.
        SaveOrder(*db, admin, p, true);
        QVERIFY(Equal(lineValue(salesLine, QStringLiteral("sub_cgddsl")), 6, kQuantityScale));
        const qint64 receipt = 8001;
        // Receipt 8001 of 4 units against the purchase line, naming the sales line through
        // sub_xsddsubid.
        stockLine(11, itemA, 4, true, p.id, p.lines[0].id, salesLine, receipt);
        QSet<qint64> orders, boughtFor;
        OrdersOfDocument(*db, receipt, &orders, &boughtFor);
        QCOMPARE(orders, QSet<qint64>{p.id});
        // The receipt reaches the purchase order directly and the sales order through the line it
        // was bought for.
        QCOMPARE(boughtFor, QSet<qint64>{sales});
        db->runAction([&] { RefreshOrders(*db, orders, boughtFor); });
        QVERIFY(Equal(lineValue(salesLine, QStringLiteral("sub_cgrksl")), 4, kQuantityScale));
        // The received 4 are counted on the purchase line in sub_sjfhsl and on the sales line in
        // sub_cgrksl.
        QVERIFY(Equal(lineValue(p.lines[0].id, QStringLiteral("sub_sjfhsl")), 4, kQuantityScale));
        // 6 − 4 = 2 still to receive, so the purchase order stays open.
        QCOMPARE(orderValue(p.id, QStringLiteral("DJZT")).toInt(), 0);
        db->exec(QStringLiteral("DELETE FROM dbjlsub WHERE sub_id = ?"), {receipt});
        // The receipt is deleted first; cancelling the approval then takes the 6 back off the
        // sales line.
        CancelOrderApproval(*db, admin, p.id);
        QVERIFY(Equal(lineValue(salesLine, QStringLiteral("sub_cgddsl")), 0, kQuantityScale));
    }

    // Two workstations approve deliveries of one order at once: the second
    // refresh waits for the first and counts its line too.
    void concurrentRefreshes()
    {
        const qint64 id = savedSales(QStringLiteral("K-1"), {line(itemA, 10, 1)});
        const qint64 lineId = lineIds(id).first();
        // Writes an approved delivery of 4 units on the given connection and refreshes the order
        // inside the caller's transaction.
        auto approvedLine = [&](Database& conn, qint64 document) {
            TRow l(conn, QStringLiteral("dbjlsub"));
            l.setValue(QStringLiteral("sub_id"), document);
            l.setValue(QStringLiteral("sub_djlx"), 21);
            l.setValue(QStringLiteral("sub_wpid"), itemA);
            l.setValue(QStringLiteral("sub_wpsl"), 4);
            l.setValue(QStringLiteral("sub_sh"), 1);
            l.setValue(QStringLiteral("sub_ddid"), id);
            l.setValue(QStringLiteral("sub_ddsubid"), lineId);
            l.Save();
            RefreshOrderProgress(conn, id, true);
        };
        QString otherFailure;
        {
            // The first transaction stays open until commit, holding its line and refresh
            // uncommitted.
            Transaction first(*db);
            approvedLine(*db, 9001);
            std::thread other([&] {
                // A second connection, so the other thread really competes with the first
                // transaction.
                auto conn = test::connectAgain(*db);
                otherFailure = failure([&] { conn->runAction([&] { approvedLine(*conn, 9002); }); });
            });
            // Gives the other thread time to start its refresh while the first transaction is
            // still open.
            QThread::msleep(400);  // the other one reads while this one is open
            first.commit();
            other.join();
        }
        QCOMPARE(otherFailure, QString());
        // 4 + 4 = 8: the second refresh counted the first's line; without waiting it would have
        // stored 4.
        QVERIFY(Equal(lineValue(lineId, QStringLiteral("sub_sjfhsl")), 8, kQuantityScale));
        QVERIFY(OrderProgressFaults(*db, id).isEmpty());
    }

    void forcedCompletion()
    {
        const qint64 id = savedSales(QStringLiteral("K-1"), {line(itemA, 10, 1)});
        const qint64 lineId = lineIds(id).first();
        // Approved with 10 open, nothing delivered.
        ForceCompleteOrder(*db, admin, id);
        QCOMPARE(orderValue(id, QStringLiteral("DJZT")).toInt(), 1);
        QCOMPARE(orderValue(id, QStringLiteral("wcbz")).toString(), QStringLiteral("强制完成"));
        // Forcing an already forced order is refused.
        QCOMPARE(failure([&] { ForceCompleteOrder(*db, admin, id); }), QStringLiteral("此单已经设置了，强制完成"));
        const QString number = orderValue(id, QStringLiteral("DJBH")).toString();
        // The normal refresh refuses a forced order and names its number.
        QCOMPARE(failure([&] { refresh(id); }), QStringLiteral("单据编号：") + number + QStringLiteral(" 强制完成"));
        // Line deletion and repair refresh quantities and keep the mark.
        stockLine(21, itemA, 4, true, id, lineId);
        // The false flag recomputes the 4 delivered without touching the forced mark.
        db->runAction([&] { RefreshOrderProgress(*db, id, false); });
        QVERIFY(Equal(lineValue(lineId, QStringLiteral("sub_sjfhsl")), 4, kQuantityScale));
        QCOMPARE(orderValue(id, QStringLiteral("wcbz")).toString(), QStringLiteral("强制完成"));

        // Returns 0: 10 − 4 = 6 still open, so the order goes back to open with no mark.
        QCOMPARE(UndoOrderCompletion(*db, admin, id), 0);
        QCOMPARE(orderValue(id, QStringLiteral("wcbz")).toString(), QString());
        QCOMPARE(failure([&] { UndoOrderCompletion(*db, admin, id); }), QStringLiteral("已经取消完成标志"));
        // Undone with nothing left open, the documents complete it.
        stockLine(21, itemA, 6, true, id, lineId);
        // 4 + 6 = 10 delivered, so nothing is left open when the order is forced again.
        ForceCompleteOrder(*db, admin, id);
        // Returns 1 and the mark becomes normal completion, since the documents alone complete the
        // order.
        QCOMPARE(UndoOrderCompletion(*db, admin, id), 1);
        QCOMPARE(orderValue(id, QStringLiteral("wcbz")).toString(), QStringLiteral("正常完成"));
        // A draft is not open for deliveries yet: nothing to force.
        const qint64 draft = savedSales(QStringLiteral("K-2"), {line(itemA, 1, 1)}, false);
        // A draft cannot be forced, and its state stays 0.
        QCOMPARE(failure([&] { ForceCompleteOrder(*db, admin, draft); }), QStringLiteral("此单据还没有审核，不能强制完成"));
        QCOMPARE(orderValue(draft, QStringLiteral("DJZT")).toInt(), 0);
    }

    void openLineLookUps()
    {
        // Due 3 June and 1 June: the look-up takes the one due first.
        const qint64 late = savedSales(QStringLiteral("K-1"), {line(itemA, 5, 2)}, true, QDate(2026, 6, 3));
        // Saved after the other but due two days earlier, so the choice goes by due date, not by
        // id.
        const qint64 early = savedSales(QStringLiteral("K-2"), {line(itemA, 5, 3)}, true, QDate(2026, 6, 1));
        const qint64 earlyLine = lineIds(early).first();
        OpenOrderLine found = OpenSalesOrderLine(*db, customer, itemA);
        QCOMPARE(found.lineId, earlyLine);
        QCOMPARE(found.orderId, early);
        // Open quantity is ordered minus drawn plus returned: 5 − 0 + 0 = 5.
        QVERIFY(Equal(found.open, 5, kQuantityScale));
        // The item look-up, across customers, finds the same line.
        QCOMPARE(OpenSalesOrderLineForItem(*db, itemA).lineId, earlyLine);
        // Both approved open orders appear for the customer.
        QCOMPARE(OpenOrderLines(*db, OrderKind::Sales, customer).size(), 2);

        // Drawn in full (approved or not) it is closed; a return opens it again.
        db->exec(QStringLiteral("UPDATE XS_DDSUB SET SUB_FHSL = 5 WHERE AUTOID = ?"), {earlyLine});
        // Drawn in full at 5 − 5 = 0, the early line is skipped and the late order is found.
        QCOMPARE(OpenSalesOrderLine(*db, customer, itemA).orderId, late);
        db->exec(QStringLiteral("UPDATE XS_DDSUB SET SUB_THSL = 1 WHERE AUTOID = ?"), {earlyLine});
        found = OpenSalesOrderLine(*db, customer, itemA);
        QCOMPARE(found.lineId, earlyLine);
        // A returned unit reopens it: 5 − 5 + 1 = 1, read from SUB_FHSL and SUB_THSL, which count
        // unapproved documents too.
        QVERIFY(Equal(found.open, 1, kQuantityScale));

        // The item look-up and the picker see approved open orders only.
        CancelOrderApproval(*db, admin, early);
        // With the early order unapproved, the item look-up falls to the late one.
        QCOMPARE(OpenSalesOrderLineForItem(*db, itemA).orderId, late);
        QCOMPARE(OpenOrderLines(*db, OrderKind::Sales, customer).size(), 1);
        ForceCompleteOrder(*db, admin, late);
        // With both orders closed or unapproved the item look-up returns line id 0.
        QCOMPARE(OpenSalesOrderLineForItem(*db, itemA).lineId, 0);
        // No order has an itemB line, so nothing is found.
        QCOMPARE(OpenSalesOrderLine(*db, customer, itemB).lineId, 0);
    }

    void lastOrderPrice()
    {
        // The 1 April order at 10 with 13% tax.
        OrderForm older = purchaseForm({line(itemA, 1, 10, 13)});
        older.date = QDate(2026, 4, 1);
        SaveOrder(*db, admin, older);
        // The 1 May order at 12 without tax.
        OrderForm newer = purchaseForm({line(itemA, 1, 12, 0)});
        newer.date = QDate(2026, 5, 1);
        SaveOrder(*db, admin, newer);
        // 15 April takes the latest order on or before that date: the 1 April one.
        OrderPrice p = LastOrderPrice(*db, OrderKind::Purchase, supplier, itemA, QDate(2026, 4, 15));
        QVERIFY(p.found);
        QVERIFY(Equal(p.price, 10, kPriceScale));
        QVERIFY(Equal(p.taxRate, 13, kRateScale));
        // Ex-tax price Round(10 / 1.13) ≈ 8.85 at the price scale.
        QVERIFY(Equal(p.priceExTax, Round(10 / 1.13, kPriceScale), kPriceScale));
        // An order dated on the asked day counts.
        QVERIFY(Equal(LastOrderPrice(*db, OrderKind::Purchase, supplier, itemA, QDate(2026, 5, 1)).price, 12, kPriceScale));
        QVERIFY(!LastOrderPrice(*db, OrderKind::Purchase, supplier, itemA, QDate(2026, 3, 1)).found);
        // The supplier has no sales orders, so the sales kind finds nothing.
        QVERIFY(!LastOrderPrice(*db, OrderKind::Sales, supplier, itemA, QDate(2026, 5, 1)).found);
    }

    // Open quantities only, closed lines skipped, the order's price and currency.
    void deliveryFromSalesOrder()
    {
        // Three lines: itemA 10 at 2.5 with 13% tax, itemB 4 at 3, itemC 6 at 1.
        const qint64 id = savedSales(QStringLiteral("K-1"), {line(itemA, 10, 2.5, 13), line(itemB, 4, 3), line(itemC, 6, 1)});
        const QList<qint64> lines = lineIds(id);
        // itemA: 10 − 10 + 3 = 3 open.
        db->exec(QStringLiteral("UPDATE XS_DDSUB SET SUB_FHSL = 10, SUB_THSL = 3 WHERE AUTOID = ?"), {lines[0]});
        // itemB: 4 − 4 = 0 open, so its line is left out of the draft.
        db->exec(QStringLiteral("UPDATE XS_DDSUB SET SUB_FHSL = 4 WHERE AUTOID = ?"), {lines[1]});
        // itemC: 6 − 2 = 4 open.
        db->exec(QStringLiteral("UPDATE XS_DDSUB SET SUB_FHSL = 2 WHERE AUTOID = ?"), {lines[2]});
        const StockDocumentDraft d = DraftFromOrder(*db, admin, OrderKind::Sales, id);
        QCOMPARE(d.kind, 21);
        QCOMPARE(d.numberKey, QStringLiteral("ck_xsd"));
        QCOMPARE(d.unitId, customer);
        QCOMPARE(d.currency, QStringLiteral("USD"));
        QCOMPARE(d.customerOrderNo, QStringLiteral("K-1"));
        QCOMPARE(d.maker, admin.name);
        QCOMPARE(d.warehouseId, 7);  // no delivery yet: the order's warehouse
        QCOMPARE(d.lines.size(), 2);
        QCOMPARE(d.lines[0].orderLineId, lines[0]);
        QVERIFY(Equal(d.lines[0].quantity, 3, kQuantityScale));
        QVERIFY(Equal(d.lines[0].price, 2.5, kPriceScale));
        // The amount is the open quantity times the order's price: 3 × 2.5 = 7.5.
        QVERIFY(Equal(d.lines[0].amount, 7.5, kAmountScale));
        QVERIFY(Equal(d.lines[0].priceExTax, 2.5 / 1.13, kPriceScale));
        // Delivery lines take direction −1.
        QCOMPARE(d.lines[0].direction, -1);
        QVERIFY(IsZero(d.lines[0].discountRate, kRateScale));  // 浮动 0: the price as ordered
        QCOMPARE(d.lines[0].orderId, id);
        QCOMPARE(d.lines[0].currency, QStringLiteral("USD"));
        QCOMPARE(d.lines[1].orderLineId, lines[2]);
        QVERIFY(Equal(d.lines[1].quantity, 4, kQuantityScale));
        // Positions are numbered again from 0 after the skipped line, so itemC becomes position 1.
        QCOMPARE(d.lines[1].position, 1);

        db->exec(QStringLiteral("UPDATE XS_DDSUB SET SUB_THSL = 0 WHERE AUTOID = ?"), {lines[0]});
        db->exec(QStringLiteral("UPDATE XS_DDSUB SET SUB_FHSL = 6 WHERE AUTOID = ?"), {lines[2]});
        // With every line closed the draft has no lines and is refused with the empty-lines
        // message.
        QCOMPARE(failure([&] { DraftFromOrder(*db, admin, OrderKind::Sales, id); }), QStringLiteral("明细记录不能为空!!!"));
    }

    void receiptFromPurchaseOrder()
    {
        OrderLineForm l = line(itemA, 3, 4.2);
        l.amount = 99;  // a hand-typed amount is not what the receipt is worth
        OrderForm p = purchaseForm({l});
        // Approved, so the receipt draft may be made.
        SaveOrder(*db, admin, p, true);
        const StockDocumentDraft d = DraftFromOrder(*db, admin, OrderKind::Purchase, p.id);
        QCOMPARE(d.kind, 11);
        QCOMPARE(d.numberKey, QStringLiteral("ck_rkd"));
        // The receipt takes the purchase order's warehouse 3.
        QCOMPARE(d.warehouseId, 3);
        QCOMPARE(d.lines.size(), 1);
        // Receipt lines take direction 1.
        QCOMPARE(d.lines[0].direction, 1);
        QVERIFY(Equal(d.lines[0].discountRate, 1, kRateScale));  // 折扣率 1: no discount
        // The amount is recomputed as 3 × 4.2 = 12.6, not the typed 99.
        QVERIFY(Equal(d.lines[0].amount, 12.6, kAmountScale));
    }

    void generationRefusals()
    {
        // An unsaved order (id 0) is refused with a different message for each kind.
        QCOMPARE(failure([&] { DraftFromOrder(*db, admin, OrderKind::Sales, 0); }), QStringLiteral("请先保存,才能生成"));
        QCOMPARE(failure([&] { DraftFromOrder(*db, admin, OrderKind::Purchase, 0); }), QStringLiteral("必须先保存数据"));
        const qint64 entered = savedSales(QStringLiteral("K-1"), {line(itemA, 1, 1)}, false);
        // A draft cannot produce a delivery.
        QCOMPARE(failure([&] { DraftFromOrder(*db, admin, OrderKind::Sales, entered); }), QStringLiteral("包括了没有审核的订单，不能保存"));
        const qint64 forced = savedSales(QStringLiteral("K-2"), {line(itemA, 1, 1)});
        ForceCompleteOrder(*db, admin, forced);
        const QString number = orderValue(forced, QStringLiteral("DJBH")).toString();
        // A force-completed order is refused by number, like the normal refresh.
        QCOMPARE(failure([&] { DraftFromOrder(*db, admin, OrderKind::Sales, forced); }), QStringLiteral("单据编号：") + number + QStringLiteral(" 强制完成"));
    }
};

HANLIN_TEST_MAIN(TstOrders)
#include "tst_orders.moc"
