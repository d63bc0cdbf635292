// The purchase receipt, sales return, other issue and loss windows: one of
// each line family through save, post, cancel and delete, with their pickers
// (purchase orders, price history, delivery and order lines, the issue
// template and the spreadsheet import).
#include "app/session.h"
#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "data/amounts.h"
#include "data/doctypes.h"
#include "data/documents.h"
#include "data/spreadsheet.h"
#include "security/password.h"
#include "security/users.h"
#include "stock/bomtemplatedialog.h"
#include "stock/documents.h"
#include "stock/lossreportwindow.h"
#include "stock/orderlinepicker.h"
#include "stock/orders.h"
#include "stock/otherissuewindow.h"
#include "stock/otherreceiptwindow.h"
#include "stock/purchasereceiptwindow.h"
#include "stock/purchasereturnwindow.h"
#include "stock/returnpickers.h"
#include "stock/salesreturnwindow.h"
#include "stock/stockquery.h"
#include "testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace hl;

// Slots run in declaration order against one database built once in initTestCase, so stock, orders
// and posted documents left by earlier slots are what later ones see; parameter switches are set
// back right after the step that needs them for the same reason.
class TstStockWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    // Row ids filled in initTestCase: two warehouses, a customer unit and a supplier unit, two
    // items whose region is the customer's name and one whose region is the supplier's; they stay
    // zero until then.
    qint64 wh = 0, wh2 = 0, customer = 0, supplier = 0, sold = 0, unsold = 0, bought = 0;

    // Inserts one row of column/value pairs into the table and returns its new ID.
    qint64 addRow(const QString& table, const QList<QPair<QString, QVariant>>& values) { return test::insertRow(*db, table, values); }
    // The item number is reused in the name ("物品" plus the number) and in the code ("9" plus the
    // number). The extra pairs are appended after the defaults, so callers can add columns such as
    // a type or a warehouse. Quick searches by number such as "S01" and the picker search by "物品"
    // both match these values.
    qint64 addItem(const QString& no, const QString& region, const QList<QPair<QString, QVariant>>& more = {})
    {
        return addRow(QStringLiteral("JC_WPINFO"), QList<QPair<QString, QVariant>>{{"WP_NO", no}, {"WP_MC", QStringLiteral("物品") + no},
                                                                                 {"WP_CCBM", "9" + no}, {"WP_SJBM", "00000"},
                                                                                 {"wp_qy", region}, {"WP_JLDW", "个"}} + more);
    }
    // Builds an undiscounted line: the price before discount equals the price, and the amount is
    // quantity times price, so line(sold, 100, 5) has an amount of 500. Callers overwrite fields
    // afterwards to add discount and tax.
    static StockLine line(qint64 item, double quantity, double price)
    {
        StockLine l;
        l.item = item;
        l.quantity = quantity;
        l.price = price;
        l.priceBeforeDiscount = price;
        l.amount = quantity * price;
        return l;
    }
    // Saves and approves a stock document of the given kind for the unit in one call. A warehouse
    // of 0 selects wh, so only an explicit nonzero id such as wh2 changes it. The value
    // SaveAndApproveStockDocument returns is used as the document id.
    qint64 approved(int kind, qint64 unit, const QList<StockLine>& lines, qint64 warehouse = 0)
    {
        StockDocument d;
        d.kind = kind;
        d.date = QDate(2026, 3, 2);
        d.unit = unit;
        d.warehouse = warehouse ? warehouse : wh;
        d.lines = lines;
        return SaveAndApproveStockDocument(*db, App().session, d);
    }
    // Creates an order with one line whose amount is quantity times price, at the given tax rate.
    // The customer order number is built from the kind and the item, so each pair gets its own
    // number. SaveOrder's result is what the tests pass to LoadOrder.
    qint64 order(int kind, qint64 unit, qint64 item, double quantity, double price, double rate)
    {
        OrderForm f = NewOrderForm(*db, App().session, kind);
        f.unitId = unit;
        f.date = QDate(2026, 3, 1);
        f.deliveryDate = QDate(2026, 3, 20);
        f.customerOrderNo = QStringLiteral("PO-%1-%2").arg(kind).arg(item);
        f.currency = QStringLiteral("RMB");
        OrderLineForm l;
        l.itemId = item;
        l.quantity = quantity;
        l.price = price;
        l.amount = quantity * price;
        l.taxRate = rate;
        f.lines << l;
        return SaveOrder(*db, App().session, f, true);
    }
    // Writes 1 or 0 into the parameter's value1, then reloads the parameters so the open windows
    // read the new value instead of the one loaded before.
    void setSwitch(int id, bool on)
    {
        db->exec(QStringLiteral("UPDATE sys_xtcs SET value1 = ? WHERE ID = ?"), {on ? 1 : 0, id});
        App().link->reloadParameters();
    }
    // Reads the document's sh flag: 1 after a post and 0 after a cancel in these tests.
    int approvedState(qint64 id) { return int(db->queryInt(QStringLiteral("SELECT sh FROM dbjl WHERE ID = ?"), {id})); }
    // Counts the document rows with that id; it is 0 once the document has been deleted.
    qint64 documents(qint64 id) { return db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjl WHERE ID = ?"), {id}); }
    template <class W>
    std::unique_ptr<W> window()
    {
        // Delete-on-close is switched off below, so closing the window cannot free an object the
        // unique_ptr still owns; prepareNew puts the window in new-document state.
        auto w = std::make_unique<W>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->prepareNew();
        return w;
    }
    // Acts on the modal window of type T once it is shown; one that never
    // turns up, or a check that fails inside, ends the wait instead of
    // hanging the test.
    template <class T>
    static void onModal(std::function<void(T*)> act, int tries = 200)
    {
        // This polls on the event loop every 10 ms, so it must be armed before the call that opens
        // the dialog and blocks in exec(). With the default 200 tries, the wait lasts at least
        // about two seconds before giving up.
        QTimer::singleShot(10, [act, tries] {
            if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
                act(w);
                // act may already have closed the dialog by accepting or rejecting it; only a
                // dialog that is still visible is rejected here.
                if (w->isVisible())
                    w->reject();
                return;
            }
            // Each retry schedules a new single shot with one try fewer. Once the tries run out,
            // whatever modal QDialog of another type is open gets rejected, so the blocking exec()
            // returns.
            if (tries > 0)
                onModal<T>(act, tries - 1);
            else if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                other->reject();
        });
    }
    // Cancel and delete close every life: the document is gone.
    template <class W>
    void cancelAndDelete(W* w, const QString& deleted)
    {
        // The id is kept first so the database can still be checked after the window has deleted
        // the document. A QVERIFY failing in this helper returns only from the helper; the calling
        // slot is marked failed but runs on.
        const qint64 id = w->documentId();
        QVERIFY(w->cancelApproval());
        QCOMPARE(MessageLog::last(), QStringLiteral("取消审核成功!!!"));
        QCOMPARE(approvedState(id), 0);
        QVERIFY(w->deleteDocument());
        // The deletion message differs per window, so the caller passes it in; the loss window has
        // its own wording.
        QCOMPARE(MessageLog::last(), deleted);
        QCOMPARE(documents(id), 0);
    }

private slots:
    void initTestCase()
    {
        // The database starts fresh, and auto-answer keeps confirmation prompts from blocking. The
        // session runs as the first administrator created here.
        db = test::fresh();
        MessageLog::setAutoAnswer(true);
        StartSession(*db, LoadSession(*db, SetFirstAdministrator(*db, QStringLiteral("pw"))));
        db->exec(QStringLiteral("UPDATE sys_xtcs SET defvalue = ? WHERE ID IN (25, 26)"), {QStringLiteral("0.00")});
        // The reload makes the new defaults of parameters 25 and 26 visible to the session.
        App().link->reloadParameters();
        wh = addRow(QStringLiteral("JC_CKINFO"), {{"CK_NO", "01"}, {"CK_MC", "成品库"}, {"ck_jsf", 1}});
        wh2 = addRow(QStringLiteral("JC_CKINFO"), {{"CK_NO", "02"}, {"CK_MC", "原料库"}, {"ck_jsf", 1}});
        // dw_lx tells the two units apart; the pickers and quick searches below filter by the unit
        // chosen on the window.
        customer = addRow(QStringLiteral("JC_DWINFO"), {{"dw_no", "K1"}, {"dw_mc", "客户甲"}, {"dw_lx", "K"}});
        supplier = addRow(QStringLiteral("JC_DWINFO"), {{"dw_no", "G1"}, {"dw_mc", "供应商乙"}, {"dw_lx", "G"}});
        // The region column holds a unit's name. S01 and S02 fall in the customer's region and P01
        // in the supplier's, which is why the purchase return's search for S01 finds no rows.
        sold = addItem(QStringLiteral("S01"), QStringLiteral("客户甲"));
        unsold = addItem(QStringLiteral("S02"), QStringLiteral("客户甲"));
        bought = addItem(QStringLiteral("P01"), QStringLiteral("供应商乙"));
        // Puts 100 of S01 at 5 into wh. The suggested cost of 5 in otherReceipt and the stock
        // checks in lossReport rest on this receipt.
        approved(13, 0, {line(sold, 100, 5)});
    }
    void cleanupTestCase()
    {
        EndSession();
        db.reset();
    }
    void init()
    {
        // Reset before each slot so that MessageLog::last() only shows messages from the current
        // test.
        MessageLog::setAutoAnswer(true, true);
        MessageLog::clear();
    }

    void everyKindHasItsWindow()
    {
        // QVERIFY2 prints the failing kind; each listed kind needs both a tab registration and a
        // modal registration.
        for (int kind : {11, 12, 13, 22, 23, 61, 62}) {
            QVERIFY2(DocumentRegistry::instance().hasTab(kind), qPrintable(QString::number(kind)));
            QVERIFY(DocumentRegistry::instance().hasModal(kind));
        }
    }

    // Factor discount: lines from the supplier's purchase order, the
    // arithmetic, the post, the price history, cancel and delete.
    void purchaseReceipt()
    {
        // A purchase order from the supplier for 6 of P01 at 8, with a tax rate of 13.
        const qint64 po = order(OrderKind::Purchase, supplier, bought, 6, 8, 13);
        const qint64 poLine = LoadOrder(*db, po).lines.first().id;
        auto w = window<PurchaseReceiptWindow>();
        QCOMPARE(w->postButton()->text(), QStringLiteral("保存过程"));
        // Without a unit the save fails with the empty unit-name message, before any line exists.
        QVERIFY(!w->save());
        QCOMPARE(MessageLog::last(), QStringLiteral("单位名称为空，故不能保存!!!"));
        // Without a unit the order picker refuses before it opens, so no onModal is armed for this
        // call.
        w->pickOrders();
        QCOMPARE(MessageLog::last(), QStringLiteral("请选择采购单位"));

        w->setUnit(supplier);
        w->setWarehouseId(wh);
        // Armed before pickOrders, which blocks in the picker; it ticks the only open line and
        // takes it.
        onModal<OrderLinePicker>([](OrderLinePicker* p) {
            p->setTicked(0, true);
            p->choose();
        });
        w->pickOrders();
        QCOMPARE(w->lineCount(), 1);
        QCOMPARE(w->lineValue(0, QStringLiteral("sub_wpid")).toLongLong(), bought);
        QCOMPARE(w->lineValue(0, QStringLiteral("sub_ddsubid")).toLongLong(), poLine);
        // The line takes quantity 6 from the order, a factor of 1 and an amount of 6 × 8 = 48.
        QVERIFY(Equal(w->lineNumber(0, QStringLiteral("sub_wpsl")), 6, kQuantityScale));
        QVERIFY(Equal(w->lineNumber(0, QStringLiteral("sub_zkl")), 1, kRateScale));
        QVERIFY(Equal(w->lineNumber(0, QStringLiteral("sub_wpje")), 48, kAmountScale));
        // Items must exist first (parameter 22): a row with an item keeps its
        // name, model and unit; a row without one takes them typed.
        setSwitch(22, true);
        // appendLine returns the new row's index; this row has no item, unlike row 0.
        const int typedRow = w->appendLine();
        for (const char* key : {"wp_mc", "wp_xh", "wp_jldw"}) {
            QVERIFY(!w->lineCellEditable(0, QString::fromLatin1(key)));
            QVERIFY(w->lineCellEditable(typedRow, QString::fromLatin1(key)));
        }
        // Only the descriptive cells lock on a row that has an item; the quantity stays editable.
        QVERIFY(w->lineCellEditable(0, QStringLiteral("sub_wpsl")));
        setSwitch(22, false);
        QVERIFY(w->lineCellEditable(0, QStringLiteral("wp_mc")));
        setSwitch(22, true);

        // 折前 8 at a factor of 0.9 is 7.2; the amount back-solves the price.
        w->editCell(0, QStringLiteral("sub_zkl"), 0.9);
        QVERIFY(Equal(w->lineNumber(0, QStringLiteral("sub_wpdj")), 7.2, kPriceScale));
        // The price excluding tax divides by 1 + 13/100, so 7.2 / 1.13 ≈ 6.37.
        QVERIFY(Equal(w->lineNumber(0, QStringLiteral("sub_bhsdj")), 7.2 / 1.13, kPriceScale));
        // An amount of 54 over quantity 6 gives a price of 9, and 9 / 0.9 gives the pre-discount
        // price of 10.
        w->editCell(0, QStringLiteral("sub_wpje"), 54.0);
        QVERIFY(Equal(w->lineNumber(0, QStringLiteral("sub_wpdj")), 9, kPriceScale));
        QVERIFY(Equal(w->lineNumber(0, QStringLiteral("sub_zqdj")), 10, kPriceScale));

        // The post adds 6 to wh and draws 6 on the order line.
        QVERIFY(w->saveAndPost());
        QCOMPARE(MessageLog::last(), QStringLiteral("保存并审核过账!!!"));
        const qint64 id = w->documentId();
        QCOMPARE(approvedState(id), 1);
        QVERIFY(Equal(StockOf(*db, wh, bought), 6, kQuantityScale));
        QVERIFY(Equal(LoadOrder(*db, po).lines.first().drawn, 6, kQuantityScale));

        int shown = -1;
        // The dialog opens on showPriceHistory. The posted receipt gives a single row at price 9.
        // Because d->reject closes the dialog here, onModal's own reject is skipped.
        onModal<PriceHistoryDialog>([&](PriceHistoryDialog* d) {
            shown = d->grid()->rowCount();
            QVERIFY(Equal(d->grid()->value(0, QStringLiteral("sub_wpdj")).toDouble(), 9, kPriceScale));
            d->reject();
        });
        w->showPriceHistory(0);
        QCOMPARE(shown, 1);

        cancelAndDelete(w.get(), QStringLiteral("删除成功!!!"));
        // Deleting the receipt gives the drawn quantity back, so the order line is fully open
        // again.
        QVERIFY(IsZero(LoadOrder(*db, po).lines.first().drawn, kQuantityScale));
    }

    // Lines of a receipt are typed: with parameter 22 off the save finds or
    // creates the item by name, model and supplier; typing another name on a
    // saved line names another item and leaves the first one as it was.
    void purchaseReceiptTypedLines()
    {
        // Switched off so the save may find or create items from the typed text.
        setSwitch(22, false);
        auto w = window<PurchaseReceiptWindow>();
        w->setUnit(supplier);
        w->setWarehouseId(wh);
        const int row = w->appendLine();
        w->editCell(row, QStringLiteral("wp_mc"), QStringLiteral("冷轧板"));
        w->editCell(row, QStringLiteral("wp_xh"), QStringLiteral("1.0mm"));
        w->editCell(row, QStringLiteral("wp_jldw"), QStringLiteral("张"));
        w->editCell(row, QStringLiteral("sub_wpsl"), 3.0);
        w->editCell(row, QStringLiteral("sub_wpdj"), 20.0);
        // 3 × 20 = 60; with no factor typed, the pre-discount price equals the price.
        QVERIFY(Equal(w->lineNumber(row, QStringLiteral("sub_wpje")), 60, kAmountScale));
        QVERIFY(Equal(w->lineNumber(row, QStringLiteral("sub_zqdj")), 20, kPriceScale));
        QVERIFY(w->save());
        // After the save, the line holds the item that was found or created for the typed name.
        const qint64 first = w->lineValue(0, QStringLiteral("sub_wpid")).toLongLong();
        QVERIFY(first != 0);
        auto itemText = [&](qint64 id, const char* column) {
            return db->scalar(QStringLiteral("SELECT %1 FROM JC_WPINFO WHERE ID = ?").arg(QLatin1String(column)), {id}).toString();
        };
        // The created item takes the supplier's name as its region and the typed 1.0mm as its
        // model.
        QCOMPARE(itemText(first, "wp_qy"), QStringLiteral("供应商乙"));
        QCOMPARE(itemText(first, "WP_XH"), QStringLiteral("1.0mm"));

        w->editCell(0, QStringLiteral("wp_mc"), QStringLiteral("热轧板"));
        // Renaming a saved line drops its item link at once; the next save links another item.
        QCOMPARE(w->lineValue(0, QStringLiteral("sub_wpid")).toLongLong(), 0);
        QVERIFY(w->save());
        const qint64 second = w->lineValue(0, QStringLiteral("sub_wpid")).toLongLong();
        QVERIFY(second != 0 && second != first);
        QCOMPARE(itemText(first, "WP_MC"), QStringLiteral("冷轧板"));
        QCOMPARE(itemText(second, "WP_MC"), QStringLiteral("热轧板"));
        // Set back before the delete so that later slots start with items required.
        setSwitch(22, true);
        QVERIFY(w->deleteDocument());
    }

    // The return to the supplier: only his items, a factor of 1 without
    // prices, the price history on the price's "...", the life.
    void purchaseReturn()
    {
        // Puts 10 of P01 at 6 into wh from the supplier. The return below takes 2 of this, and the
        // history dialog finds at least this row.
        approved(11, supplier, {line(bought, 10, 6)});
        auto w = window<PurchaseReturnWindow>();
        const int row = w->appendLine();
        // A unit is needed before a quick search; the refusal says the unit name is empty.
        QVERIFY(!w->quickSearch(row, QStringLiteral("P01")));
        QCOMPARE(MessageLog::last(), QStringLiteral("单位名称不能为空"));
        w->setUnit(supplier);
        w->setWarehouseId(wh);
        // The search succeeds but yields zero rows, because S01 lies in the customer's region.
        QVERIFY(w->quickSearch(row, QStringLiteral("S01")));
        QCOMPARE(w->quickSearchResults()->rowCount(), 0);
        QVERIFY(w->quickSearch(row, QStringLiteral("P01")));
        QCOMPARE(w->quickSearchResults()->rowCount(), 1);
        w->takeQuickSearch(0);
        QCOMPARE(w->lineValue(row, QStringLiteral("sub_wpid")).toLongLong(), bought);
        QVERIFY(Equal(w->lineNumber(row, QStringLiteral("sub_zkl")), 1, kRateScale));
        // The factor is 1 but there is no price: a return line starts without prices.
        QVERIFY(IsZero(w->lineNumber(row, QStringLiteral("sub_wpdj")), kPriceScale));

        int shown = -1;
        onModal<PriceHistoryDialog>([&](PriceHistoryDialog* d) {
            shown = d->grid()->rowCount();
            d->reject();
        });
        w->showPriceHistory(row);
        // At least one row, since earlier documents in the shared database can add more.
        QVERIFY(shown >= 1);
        w->editCell(row, QStringLiteral("sub_wpsl"), 2.0);
        // With a factor of 1 the price follows the pre-discount price of 6, so the amount is 2 × 6
        // = 12.
        w->editCell(row, QStringLiteral("sub_zqdj"), 6.0);
        QVERIFY(Equal(w->lineNumber(row, QStringLiteral("sub_wpje")), 12, kAmountScale));

        const double before = StockOf(*db, wh, bought);
        QVERIFY(w->saveAndPost());
        QCOMPARE(MessageLog::last(), QStringLiteral("保存过账成功!!!"));
        // A return to the supplier lowers the stock in wh by its quantity.
        QVERIFY(Equal(StockOf(*db, wh, bought), before - 2, kQuantityScale));
        cancelAndDelete(w.get(), QStringLiteral("删除成功!!!"));
    }

    // Percentage discount: lines picked from deliveries and from orders, an
    // item typed with the order proposal of parameter 17, and the life.
    void salesReturn()
    {
        // A delivery line at a pre-discount price of 10 with a discount of -10 percent, giving 9;
        // the price excluding tax is 9 / 1.13.
        StockLine delivered = line(sold, 5, 9);
        delivered.priceBeforeDiscount = 10;
        delivered.discountRate = -10;
        delivered.taxRate = 13;
        delivered.priceExTax = 9 / 1.13;
        // Approved for the customer so that the delivery picker lists its line.
        const qint64 delivery = approved(21, customer, {delivered});
        const StockDocument d = LoadStockDocument(*db, delivery);

        auto w = window<SalesReturnWindow>();
        // Without a unit the picker refuses before it opens, so nothing is armed for this call.
        w->pickDeliveries();
        QCOMPARE(MessageLog::last(), QStringLiteral("请选择好单位"));
        w->setUnit(customer);
        w->setWarehouseId(wh);
        QString refusal;
        // An unknown model empties the grid, and "物品", which is part of every name addItem builds,
        // brings the line back. choose refuses while nothing is ticked and leaves the picker open.
        // Its message is kept for a check after the picker closes, since later steps change
        // last().
        onModal<DeliveryLinePicker>([&](DeliveryLinePicker* p) {
            QCOMPARE(p->grid()->rowCount(), 1);
            p->searchField()->setText(QStringLiteral("没有的型号"));
            p->search();
            QCOMPARE(p->grid()->rowCount(), 0);
            p->searchField()->setText(QStringLiteral("物品"));
            p->search();
            QCOMPARE(p->grid()->rowCount(), 1);
            QVERIFY(!p->choose());
            refusal = MessageLog::last();
            p->setTicked(0, true);
            QVERIFY(p->choose());
            p->accept();
        });
        w->pickDeliveries();
        QCOMPARE(refusal, QStringLiteral("没有选择"));
        QCOMPARE(w->lineCount(), 1);
        // Quantity, prices and links come from the delivery line: pre-discount price 10, price 9,
        // the line id and the delivery's number.
        QVERIFY(Equal(w->lineNumber(0, QStringLiteral("sub_wpsl")), 5, kQuantityScale));
        QVERIFY(Equal(w->lineNumber(0, QStringLiteral("sub_zqdj")), 10, kPriceScale));
        QVERIFY(Equal(w->lineNumber(0, QStringLiteral("sub_wpdj")), 9, kPriceScale));
        QCOMPARE(w->lineValue(0, QStringLiteral("sub_xsddsubid")).toLongLong(), d.lines.first().id);
        QCOMPARE(w->lineText(0, QStringLiteral("sub_ddbh")), d.number);
        w->editCell(0, QStringLiteral("sub_wpsl"), 2.0);
        // 2 × 9 = 18.
        QVERIFY(Equal(w->lineNumber(0, QStringLiteral("sub_wpje")), 18, kAmountScale));

        QVERIFY(w->saveAndPost());
        QCOMPARE(MessageLog::last(), QStringLiteral("保存过账成功!!!"));
        // sub_thsl is the returned quantity on the delivery line: 2 after the post, 0 after cancel
        // and delete.
        auto returned = [&] { return db->queryDouble(QStringLiteral("SELECT sub_thsl FROM dbjlsub WHERE autoid = ?"), {d.lines.first().id}); };
        QVERIFY(Equal(returned(), 2, kQuantityScale));
        cancelAndDelete(w.get(), QStringLiteral("删除成功!!!"));
        QVERIFY(IsZero(returned(), kQuantityScale));

        // An order of 10 with 4 delivered and 1 returned: typing the item
        // proposes 3 (what is left to return), not the 7 still open.
        const qint64 so = order(OrderKind::Sales, customer, sold, 10, 12, 13);
        const qint64 soLine = LoadOrder(*db, so).lines.first().id;
        StockLine drawn = line(sold, 4, 12);
        drawn.orderId = so;
        drawn.orderLineId = soLine;
        approved(21, customer, {drawn});
        StockLine back = line(sold, 1, 12);
        back.orderId = so;
        back.orderLineId = soLine;
        approved(22, customer, {back});
        // Switched on only for the typing and off again right after the take, so no other step
        // gets proposals.
        setSwitch(17, true);
        auto typed = window<SalesReturnWindow>();
        typed->setUnit(customer);
        const int row = typed->appendLine();
        QVERIFY(typed->quickSearch(row, QStringLiteral("S01")));
        typed->takeQuickSearch(0);
        setSwitch(17, false);
        QCOMPARE(typed->lineValue(row, QStringLiteral("sub_ddsubid")).toLongLong(), soLine);
        QVERIFY(Equal(typed->lineNumber(row, QStringLiteral("sub_wpsl")), 3, kQuantityScale));
        QVERIFY(Equal(typed->lineNumber(row, QStringLiteral("sub_wpdj")), 12, kPriceScale));
        // 3 × 12 = 36.
        QVERIFY(Equal(typed->lineNumber(row, QStringLiteral("sub_wpje")), 36, kAmountScale));
        // The row returns against the order line only, though the item has a
        // returnable delivery line too.
        QCOMPARE(typed->lineValue(row, QStringLiteral("sub_xsddsubid")).toLongLong(), 0);
        QVERIFY(Equal(typed->lineNumber(row, QStringLiteral("sub_zqdj")), 12, kPriceScale));
        // The pre-discount price equals the price, and the percentage discount is 0.
        QVERIFY(IsZero(typed->lineNumber(row, QStringLiteral("sub_zkl")), kRateScale));

        // A second row of the item gets what the first one leaves; none when
        // nothing is left, and then the delivery line's values.
        setSwitch(17, true);
        // The first row is cut to 2, leaving 3 - 2 = 1 for the next row.
        typed->editCell(row, QStringLiteral("sub_wpsl"), 2.0);
        const int second = typed->appendLine();
        QVERIFY(typed->quickSearch(second, QStringLiteral("S01")));
        typed->takeQuickSearch(0);
        QCOMPARE(typed->lineValue(second, QStringLiteral("sub_ddsubid")).toLongLong(), soLine);
        QVERIFY(Equal(typed->lineNumber(second, QStringLiteral("sub_wpsl")), 1, kQuantityScale));
        const int third = typed->appendLine();
        QVERIFY(typed->quickSearch(third, QStringLiteral("S01")));
        typed->takeQuickSearch(0);
        // 3 - 2 - 1 = 0 is left on the order, so this row gets no order link and takes the
        // delivery line's link instead.
        QCOMPARE(typed->lineValue(third, QStringLiteral("sub_ddsubid")).toLongLong(), 0);
        QVERIFY(typed->lineValue(third, QStringLiteral("sub_xsddsubid")).toLongLong() != 0);
        typed->setCurrentLine(third);
        // The third row is removed before the save, so only the two order rows are saved.
        typed->deleteCurrentLine();
        // Saved, its own rows are not counted twice: typed again, the first
        // row is proposed what the second leaves.
        QVERIFY(typed->save());
        // The saved rows hold 2 and 1. Typing row 0 again gets 3 - 1 = 2, so the row's own saved
        // quantity is counted only once.
        QVERIFY(typed->quickSearch(row, QStringLiteral("S01")));
        typed->takeQuickSearch(0);
        QVERIFY(Equal(typed->lineNumber(row, QStringLiteral("sub_wpsl")), 2, kQuantityScale));
        // Deleting frees the order line. The new document starts empty, so its first row has the
        // same index as before.
        QVERIFY(typed->deleteDocument());
        typed->prepareNew();
        typed->setUnit(customer);
        QCOMPARE(typed->appendLine(), row);
        QVERIFY(typed->quickSearch(row, QStringLiteral("S01")));
        // The row now carries the order link, which the next search for another item must clear.
        typed->takeQuickSearch(0);
        setSwitch(17, false);
        // Another item typed on the row keeps nothing of the first one's links.
        QVERIFY(typed->quickSearch(row, QStringLiteral("S02")));
        typed->takeQuickSearch(0);
        QCOMPARE(typed->lineValue(row, QStringLiteral("sub_wpid")).toLongLong(), unsold);
        QCOMPARE(typed->lineValue(row, QStringLiteral("sub_ddsubid")).toLongLong(), 0);
        QCOMPARE(typed->lineText(row, QStringLiteral("sub_ddbh")), QString());
        QVERIFY(IsZero(typed->lineNumber(row, QStringLiteral("sub_wpdj")), kPriceScale));

        // "选择订单": the same line, quantity without prices.
        typed->clearLines();
        onModal<ReturnOrderLinePicker>([](ReturnOrderLinePicker* p) {
            // choose refuses while no row is selected; row 0 is the sales order line.
            QVERIFY(!p->choose());
            p->selectRow(0);
            QVERIFY(p->choose());
            p->accept();
        });
        typed->pickOrders();
        QCOMPARE(typed->lineCount(), 1);
        QCOMPARE(typed->lineValue(0, QStringLiteral("sub_ddsubid")).toLongLong(), soLine);
        QVERIFY(Equal(typed->lineNumber(0, QStringLiteral("sub_wpsl")), 3, kQuantityScale));
        QVERIFY(IsZero(typed->lineNumber(0, QStringLiteral("sub_wpdj")), kPriceScale));
        // The same line taken again gets only what the grid leaves.
        const QList<ReturnableOrderLine> picked = ReturnableOrderLines(*db, customer);
        // The same order line as the picker gave. Taking it again is checked against what the grid
        // already holds.
        typed->takeOrderLines(picked);
        QCOMPARE(typed->lineCount(), 1);
        // With 3 already in the grid nothing is left, so no row is added.
        QCOMPARE(MessageLog::last(), QStringLiteral("退货数量不能大于订单已发货数量,请重新选单"));
        // Cutting row 0 to 1 leaves 2, which the new second row takes.
        typed->editCell(0, QStringLiteral("sub_wpsl"), 1.0);
        typed->takeOrderLines(picked);
        QCOMPARE(typed->lineCount(), 2);
        QVERIFY(Equal(typed->lineNumber(1, QStringLiteral("sub_wpsl")), 2, kQuantityScale));
    }

    // Quantity, price and amount: department and in/out type, the item's
    // cost suggested, the amount back-solving the price, rows without item
    // left out, the cost the approval gives the line.
    void otherReceipt()
    {
        // A department and two in/out types with djlb R and C; the type box lists only the R type.
        const qint64 department = addRow(QStringLiteral("JC_BMINFO"), {{"bh", "01"}, {"mc", "仓储部"}});
        const qint64 inType = addRow(QStringLiteral("JC_QTCRLX"), {{"crlx", "盘盈入库"}, {"djlb", "R"}});
        const qint64 outType = addRow(QStringLiteral("JC_QTCRLX"), {{"crlx", "领料出库"}, {"djlb", "C"}});
        auto w = window<OtherReceiptWindow>();
        w->setWarehouseId(wh);
        QCOMPARE(w->postButton()->text(), QStringLiteral("审核"));
        // findData returns -1 because the C type is not listed.
        QCOMPARE(w->typeBox()->findData(outType), -1);
        w->typeBox()->setCurrentIndex(w->typeBox()->findData(inType));
        w->departmentBox()->setCurrentIndex(w->departmentBox()->findData(department));

        const int row = w->appendLine();
        QVERIFY(w->quickSearch(row, QStringLiteral("S01")));
        w->takeQuickSearch(0);
        // The price is suggested from S01's cost, 5 from the initial receipt; kcs shows its stock
        // in wh.
        QVERIFY(Equal(w->lineNumber(row, QStringLiteral("sub_wpdj")), 5, kPriceScale));
        QVERIFY(Equal(w->lineNumber(row, QStringLiteral("kcs")), StockOf(*db, wh, sold), kQuantityScale));
        w->editCell(row, QStringLiteral("sub_wpsl"), 4.0);
        // 4 × 5 = 20. Typing 30 then back-solves the price to 30 / 4 = 7.5.
        QVERIFY(Equal(w->lineNumber(row, QStringLiteral("sub_wpje")), 20, kAmountScale));
        w->editCell(row, QStringLiteral("sub_wpje"), 30.0);
        QVERIFY(Equal(w->lineNumber(row, QStringLiteral("sub_wpdj")), 7.5, kPriceScale));
        // A row with only a remark and no item; the save leaves it out.
        const int note = w->appendLine();
        w->editCell(note, QStringLiteral("sub_bz"), QStringLiteral("只有备注"));

        QVERIFY(w->saveAndPost());
        QCOMPARE(MessageLog::last(), QStringLiteral("保存过账成功!!!"));
        const StockDocument saved = LoadStockDocument(*db, w->documentId());
        // Only one line, because the remark-only row was not saved.
        QCOMPARE(saved.lines.size(), 1);
        QCOMPARE(saved.department, department);
        QCOMPARE(saved.otherType, inType);
        // The approval gives the line a cost equal to its price of 7.5.
        QVERIFY(Equal(saved.lines.first().cost, 7.5, kPriceScale));
        // The department choice stays on the window after the post.
        QCOMPARE(w->departmentBox()->currentData().toLongLong(), department);
        cancelAndDelete(w.get(), QStringLiteral("删除成功!!!"));
    }

    // Only quantities are typed: lines from the bill of materials template
    // and from a spreadsheet, the item's warehouse (parameter 16), the life.
    void otherIssue()
    {
        // A product and two components; C01 carries wh2 as its own warehouse.
        const qint64 product = addItem(QStringLiteral("M01"), QString(), {{"wp_lx", "成品"}});
        const qint64 part = addItem(QStringLiteral("C01"), QString(), {{"wp_ckid", wh2}});
        const qint64 screw = addItem(QStringLiteral("C02"), QString());
        // Each unit of the product needs 2 of C01 and 4 of C02.
        addRow(QStringLiteral("BOM"), {{"ZWPID", product}, {"SUBWPID", part}, {"BCBM", "00001"}, {"SJBM", "00000"}, {"djsl", 2}});
        addRow(QStringLiteral("BOM"), {{"ZWPID", product}, {"SUBWPID", screw}, {"BCBM", "00002"}, {"SJBM", "00000"}, {"djsl", 4}});
        // 50 of C01 at 3 go into wh2, and 50 of C02 at 0.5 into wh.
        approved(13, 0, {line(part, 50, 3)}, wh2);
        approved(13, 0, {line(screw, 50, 0.5)});

        auto w = window<OtherIssueWindow>();
        w->setWarehouseId(wh);
        // A save with no lines is refused.
        QVERIFY(!w->save());
        QCOMPARE(MessageLog::last(), QStringLiteral("没有明细不能保存!!!"));
        // Searching fills one product, and selecting it lists both components. choose refuses
        // until the quantity is set; a quantity of 3 lets it through.
        onModal<BomTemplateDialog>([](BomTemplateDialog* d) {
            d->searchField()->setText(QStringLiteral("M01"));
            d->query();
            QCOMPARE(d->products()->rowCount(), 1);
            d->products()->setCurrentRow(0);
            QCOMPARE(d->components()->rowCount(), 2);
            QVERIFY(!d->choose());
            d->quantityField()->setValue(3);
            QVERIFY(d->choose());
            d->accept();
        });
        w->chooseTemplate();
        // The template writes the product number and the quantity into the remark.
        QCOMPARE(w->remarkEdit()->text(), QStringLiteral("物品编号：M01 数量:3"));
        QCOMPARE(w->lineCount(), 2);
        // C01's line takes its own warehouse wh2 rather than the window's, and its quantity is 2 ×
        // 3 = 6.
        QCOMPARE(w->lineValue(0, QStringLiteral("sub_ckid")).toLongLong(), wh2);
        QVERIFY(Equal(w->lineNumber(0, QStringLiteral("sub_wpsl")), 6, kQuantityScale));
        QVERIFY(Equal(w->lineNumber(0, QStringLiteral("kcs")), 50, kQuantityScale));
        // The cost suggested for the item is the line's price.
        QVERIFY(Equal(w->lineNumber(0, QStringLiteral("sub_wpdj")), 3, kPriceScale));
        // 6 × 3 = 18.
        QVERIFY(Equal(w->lineNumber(0, QStringLiteral("sub_wpje")), 18, kAmountScale));
        // C02 gets 4 × 3 = 12.
        QVERIFY(Equal(w->lineNumber(1, QStringLiteral("sub_wpsl")), 12, kQuantityScale));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("issue.xlsx"));
        SheetData sheet;
        sheet.headers = {QStringLiteral("物品编号"), QStringLiteral("数量"), QStringLiteral("单价")};
        // A header and two rows: C02 with quantity 2 at 0.75, and NONE, a number no item has.
        sheet.rows = {{QStringLiteral("C02"), 2, 0.75}, {QStringLiteral("NONE"), 1, 1}};
        WriteXlsx(path, sheet);
        w->importSheet(path);
        // The message names sheet row 3, which is the NONE row counting the header as row 1; only
        // C02 is added.
        QVERIFY(MessageLog::last().contains(QStringLiteral("第3行")));
        QCOMPARE(w->lineCount(), 3);
        QCOMPARE(w->lineValue(2, QStringLiteral("sub_wpid")).toLongLong(), screw);
        // 2 × 0.75 = 1.5.
        QVERIFY(Equal(w->lineNumber(2, QStringLiteral("sub_wpje")), 1.5, kAmountScale));

        // Parameter 16: a typed item takes its own warehouse.
        setSwitch(16, true);
        const int row = w->appendLine();
        QVERIFY(w->quickSearch(row, QStringLiteral("C01")));
        w->takeQuickSearch(0);
        setSwitch(16, false);
        // With parameter 16 on, the typed C01 takes wh2.
        QCOMPARE(w->lineValue(row, QStringLiteral("sub_ckid")).toLongLong(), wh2);
        w->editCell(row, QStringLiteral("sub_wpsl"), 1.0);

        QVERIFY(w->saveAndPost());
        QCOMPARE(MessageLog::last(), QStringLiteral("保存过账成功!!!"));
        // wh2 holds 50 - 6 - 1 = 43 of C01, and wh holds 50 - 12 - 2 = 36 of C02.
        QVERIFY(Equal(StockOf(*db, wh2, part), 43, kQuantityScale));
        QVERIFY(Equal(StockOf(*db, wh, screw), 36, kQuantityScale));
        const StockDocument saved = LoadStockDocument(*db, w->documentId());
        QCOMPARE(saved.remark, QStringLiteral("物品编号：M01 数量:3"));
        // Two template lines, one sheet line and one typed line.
        QCOMPARE(saved.lines.size(), 4);
        cancelAndDelete(w.get(), QStringLiteral("删除成功!!!"));
        // Cancel and delete bring C01 in wh2 back to 50.
        QVERIFY(Equal(StockOf(*db, wh2, part), 50, kQuantityScale));

        // Parameter 19: the quantity still open on the item's sales order.
        order(OrderKind::Sales, customer, screw, 7, 1, 0);
        setSwitch(19, true);
        auto preset = window<OtherIssueWindow>();
        const int first = preset->appendLine();
        QVERIFY(preset->quickSearch(first, QStringLiteral("C02")));
        preset->takeQuickSearch(0);
        setSwitch(19, false);
        // The proposed quantity is the full 7 still open.
        QVERIFY(Equal(preset->lineNumber(first, QStringLiteral("sub_wpsl")), 7, kQuantityScale));
    }

    // Price and amount typed apart; the loss window's own messages.
    void lossReport()
    {
        auto w = window<LossReportWindow>();
        w->setWarehouseId(wh);
        QCOMPARE(w->postButton()->text(), QStringLiteral("审核"));
        QVERIFY(!w->save());
        // The comparison keeps the message's trailing space.
        QCOMPARE(MessageLog::last(), QStringLiteral("没有明细记录不能保存 "));
        const int row = w->appendLine();
        // Every item, whatever its region.
        QVERIFY(w->quickSearch(row, QStringLiteral("01")));
        QVERIFY(w->quickSearchResults()->rowCount() >= 2);
        // locate moves the current row to S01, which is then taken.
        QVERIFY(w->quickSearchResults()->locate(QStringLiteral("wp_no"), QStringLiteral("S01")));
        w->takeQuickSearch(w->quickSearchResults()->currentRow());
        w->editCell(row, QStringLiteral("sub_wpdj"), 4.0);
        w->editCell(row, QStringLiteral("sub_wpsl"), 2.0);
        // 2 × 4 = 8.
        QVERIFY(Equal(w->lineNumber(row, QStringLiteral("sub_wpje")), 8, kAmountScale));
        w->editCell(row, QStringLiteral("sub_wpje"), 7.0);
        // Typing an amount of 7 leaves the price at 4; here the amount does not back-solve the
        // price.
        QVERIFY(Equal(w->lineNumber(row, QStringLiteral("sub_wpdj")), 4, kPriceScale));

        const double before = StockOf(*db, wh, sold);
        QVERIFY(w->saveAndPost());
        QCOMPARE(MessageLog::last(), QStringLiteral("保存过账成功!!"));
        // The loss report lowers stock in wh by 2.
        QVERIFY(Equal(StockOf(*db, wh, sold), before - 2, kQuantityScale));
        const StockDocument saved = LoadStockDocument(*db, w->documentId());
        // The saved amount is the typed 7, not 2 × 4.
        QVERIFY(Equal(saved.lines.first().amount, 7, kAmountScale));
        // The loss window uses its own deletion message.
        cancelAndDelete(w.get(), QStringLiteral("删单成功!!!"));
    }
};

HANLIN_GUI_TEST_MAIN(TstStockWindows)
#include "tst_stockwindows.moc"
