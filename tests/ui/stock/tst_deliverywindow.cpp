// The sales delivery window over the entry base: save, post, cancel, delete,
// the line arithmetic and item search in the grid, the order picker, rows
// inserted, the unsaved-changes guard and permissions per mode.
#include "app/mainwindow.h"
#include "app/session.h"
#include "common/appcontext.h"
#include "common/commands.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "data/amounts.h"
#include "security/password.h"
#include "security/permissions.h"
#include "security/users.h"
#include "masterdata/itemsetchooser.h"
#include "stock/documents.h"
#include "stock/orderlinepicker.h"
#include "stock/orders.h"
#include "stock/salesdeliverywindow.h"
#include "testdb.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QTreeWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace hl;

class TstDeliveryWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    // Filled once in initTestCase and shared by every test. Later tests rely on documents saved by
    // earlier ones, for example the latest delivery of kind 21.
    qint64 warehouse = 0, customer = 0, other = 0, bolt = 0, nut = 0, foreign = 0;

    qint64 addRow(const QString& table, const QList<QPair<QString, QVariant>>& values) { return test::insertRow(*db, table, values); }
    // Each item gets code "9" plus its number under root 00000, the unit 个, and a region in wp_qy.
    // Searches made for a customer are limited to that region.
    qint64 addItem(const QString& no, const QString& name, const QString& region)
    {
        return addRow(QStringLiteral("JC_WPINFO"),
            {{"WP_NO", no}, {"WP_MC", name}, {"WP_CCBM", "9" + no}, {"WP_SJBM", "00000"}, {"wp_qy", region}, {"WP_JLDW", "个"}});
    }
    // Stock to deliver from: an approved other receipt.
    void receive(qint64 item, double quantity)
    {
        // Price 5 and amount 5 × quantity, so receive(bolt, 100) leaves 100 in the warehouse with
        // an amount of 500.
        StockDocument d;
        d.kind = 13;
        d.date = QDate(2026, 1, 2);
        d.warehouse = warehouse;
        StockLine l;
        l.item = item;
        l.quantity = quantity;
        l.price = 5;
        l.amount = 5 * quantity;
        d.lines << l;
        SaveAndApproveStockDocument(*db, App().session, d);
    }
    // Reads the sh flag of a delivery in dbjl: 1 after posting, 0 after cancelling.
    int approved(qint64 id) { return int(db->queryInt(QStringLiteral("SELECT sh FROM dbjl WHERE ID = ?"), {id})); }
    // The unique_ptr owns the window, so delete-on-close is turned off. prepareNew puts it in the
    // state of a new, unsaved document.
    std::unique_ptr<SalesDeliveryWindow> window()
    {
        auto w = std::make_unique<SalesDeliveryWindow>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->prepareNew();
        return w;
    }
    QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QString::fromLatin1(name)); }
    // Loads every grant of the current operator, sets granted only where the name is listed and
    // clears all others, then saves them as the administrator. An empty list therefore revokes
    // everything.
    void grant(const QStringList& names)
    {
        QList<Grant> grants = LoadGrants(*db, App().session.operatorId);
        for (Grant& g : grants)
            g.granted = names.contains(g.name);
        SaveGrants(*db, test::administrator(), App().session.operatorId, grants);
    }

private slots:
    void initTestCase()
    {
        db = test::fresh();
        MessageLog::setAutoAnswer(true);
        StartSession(*db, LoadSession(*db, SetFirstAdministrator(*db, QStringLiteral("pw"))));
        // The formats of the model window's examples.
        db->exec(QStringLiteral("UPDATE sys_xtcs SET defvalue = ? WHERE ID IN (25, 26)"), {QStringLiteral("0.0")});
        // Parameters are reread so that the "0.0" formats just written are used by the windows
        // opened afterwards, e.g. 23.31 is shown as 23.3.
        App().link->reloadParameters();
        warehouse = addRow(QStringLiteral("JC_CKINFO"), {{"CK_NO", "01"}, {"CK_MC", "成品库"}, {"ck_jsf", 1}});
        // The customer's bank text is what setUnit copies into the dw_yhxx field.
        customer = addRow(QStringLiteral("JC_DWINFO"), {{"dw_no", "K1"}, {"dw_mc", "客户甲"}, {"dw_lx", "K"}, {"dw_yhxx", "工行 123"}});
        other = addRow(QStringLiteral("JC_DWINFO"), {{"dw_no", "K2"}, {"dw_mc", "客户乙"}, {"dw_lx", "K"}});
        // Bolt and nut share the first customer's region and foreign has the second's. This is why
        // a search for 螺 under the first customer finds two items, not three.
        bolt = addItem(QStringLiteral("B01"), QStringLiteral("螺栓"), QStringLiteral("客户甲"));
        nut = addItem(QStringLiteral("B02"), QStringLiteral("螺母"), QStringLiteral("客户甲"));
        foreign = addItem(QStringLiteral("B03"), QStringLiteral("螺钉"), QStringLiteral("客户乙"));
        // 100 of each is received, so the kcs and kcsl columns later show 100.
        receive(bolt, 100);
        receive(nut, 100);
    }
    void cleanupTestCase()
    {
        EndSession();
        db.reset();
    }
    void init()
    {
        // Restores the administrator flag that permissionsPerMode clears. The second argument is
        // the answer given to questions: unsavedChangesGuard sets it to false to refuse, so each
        // test starts with "yes".
        App().session.administrator = true;
        MessageLog::setAutoAnswer(true, true);
        MessageLog::clear();
    }

    // Typing an item, the arithmetic of the model window, then the whole
    // life of the document: save, post, cancel, delete.
    void enterSavePostCancelDelete()
    {
        auto w = window();
        // A new document without lines is refused before anything else is checked.
        QVERIFY(!w->save());
        QCOMPARE(MessageLog::last(), QStringLiteral("没有明细记录不能保存?"));

        const int row = w->appendLine();
        // Searching an item needs a unit first, because the search is limited to the unit's
        // region.
        QVERIFY(!w->quickSearch(row, QStringLiteral("螺")));
        QCOMPARE(MessageLog::last(), QStringLiteral("单位名称不能为空"));

        w->setUnit(customer);
        w->setWarehouseId(warehouse);
        QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("dw_yhxx"))->text(), QStringLiteral("工行 123"));
        // Only the customer's region, by number, name, model ...
        QVERIFY(w->quickSearch(row, QStringLiteral("螺")));
        QVERIFY(w->quickSearchShown());
        // 螺 matches 螺栓 and 螺母 in the customer's region. 螺钉 is left out because its region is the
        // other customer's.
        QCOMPARE(w->quickSearchResults()->rowCount(), 2);
        QVERIFY(w->quickSearchResults()->locate(QStringLiteral("wp_no"), QStringLiteral("B01")));
        // Taking a result closes the popup and fills the row with the item's id, its name and the
        // stock in the header's warehouse.
        w->takeQuickSearch(w->quickSearchResults()->currentRow());
        QVERIFY(!w->quickSearchShown());
        QCOMPARE(w->lineValue(row, QStringLiteral("sub_wpid")).toLongLong(), bolt);
        QCOMPARE(w->lineText(row, QStringLiteral("wp_mc")), QStringLiteral("螺栓"));
        QCOMPARE(w->lineNumber(row, QStringLiteral("kcs")), 100.0);  // stock in the header's warehouse

        // 100 with -10 gives 90; a rate of 13 gives 79.6 (one ex-tax rule).
        w->editCell(row, QStringLiteral("sub_wpsl"), 2.0);
        w->editCell(row, QStringLiteral("sub_zqdj"), 100.0);
        w->editCell(row, QStringLiteral("sub_zkl"), -10.0);
        w->editCell(row, QStringLiteral("sub_sl"), 13.0);
        QVERIFY(Equal(w->lineNumber(row, QStringLiteral("sub_wpdj")), 90, kPriceScale));
        QVERIFY(Equal(w->lineNumber(row, QStringLiteral("sub_bhsdj")), 79.6, kPriceScale));
        // The amount is quantity 2 × price 90 = 180, and the footer sums it over the rows.
        QVERIFY(Equal(w->lineNumber(row, QStringLiteral("sub_wpje")), 180, kAmountScale));
        QCOMPARE(w->grid()->footerText(QStringLiteral("sub_wpje")).toDouble(), 180.0);
        // A row without a name is not saved.
        w->appendLine();
        QVERIFY(w->hasUnsavedChanges());

        // The trailing row without a name is dropped by the save, so one line is stored and one
        // remains in the grid.
        QVERIFY(w->save());
        QCOMPARE(MessageLog::last(), QStringLiteral("保存成功!!!"));
        // After a save the tag is 1, while a new document keeps 0, as the failed save and "是否新增"
        // tests show.
        QCOMPARE(w->tag(), 1);
        QVERIFY(!w->hasUnsavedChanges());
        const qint64 id = w->documentId();
        const StockDocument saved = LoadStockDocument(*db, id);
        QCOMPARE(saved.lines.size(), 1);
        QCOMPARE(saved.unit, customer);
        QCOMPARE(saved.warehouse, warehouse);
        // A new delivery is saved with the collection state 未收款 unless it is set otherwise.
        QCOMPARE(saved.collection, QStringLiteral("未收款"));
        QVERIFY(Equal(saved.lines.first().priceExTax, 79.6, kPriceScale));
        QVERIFY(!saved.number.isEmpty());
        // The document number is given on save and written back into the window.
        QCOMPARE(w->numberEdit()->text(), saved.number);
        QCOMPARE(w->lineCount(), 1);

        QVERIFY(w->saveAndPost());
        QCOMPARE(MessageLog::last(), QStringLiteral("保存过账成功!!!"));
        QCOMPARE(approved(id), 1);

        QVERIFY(w->cancelApproval());
        QCOMPARE(MessageLog::last(), QStringLiteral("取消审核成功!!!"));
        QCOMPARE(approved(id), 0);

        // The spy is created before the delete, so the single closed() emitted by deleting the
        // document is counted.
        QSignalSpy closed(w.get(), &HostedWindow::closed);
        QVERIFY(w->deleteDocument());
        QCOMPARE(MessageLog::last(), QStringLiteral("删除成功!!!"));
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjl WHERE ID = ?"), {id}), 0);
        QCOMPARE(closed.count(), 1);
    }

    // The grid as typed: the item search opens under the row, Down and Enter
    // take an item; a typed quantity runs the arithmetic.
    void typingInTheGrid()
    {
        auto w = window();
        // The window must be shown and exposed for focus and cell editors to work with simulated
        // keys.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Enter in 单位名称 takes the only unit the chooser finds.
        w->unitNameEdit()->setText(QStringLiteral("客户甲"));
        QTest::keyClick(w->unitNameEdit(), Qt::Key_Return);
        QCOMPARE(w->unitId(), customer);
        const int row = w->appendLine();
        QTableView* view = w->grid()->view();
        // Maps a field name to its view index by scanning the grid model's columns. An unknown
        // field gives an invalid index.
        auto cell = [&](const char* key) {
            for (int c = 0; c < view->model()->columnCount(); ++c)
                if (w->grid()->model()->columns().at(c).field == QLatin1String(key))
                    return view->model()->index(row, c);
            return QModelIndex();
        };
        // Opens the cell's editor and types into whatever widget took focus. The editor must be a
        // QLineEdit for typing to reach it.
        auto type = [&](const char* key, const QString& text, bool enter) {
            view->setCurrentIndex(cell(key));
            view->edit(cell(key));
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(editor);
            QTest::keyClicks(editor, text);
            if (enter)
                QTest::keyClick(editor, Qt::Key_Return);
        };
        // "B0" matches B01 and B02 in the customer's region (B03 is in the other one), giving two
        // results.
        type("wp_no", QStringLiteral("B0"), false);
        QVERIFY(w->quickSearchShown());
        QCOMPARE(w->quickSearchResults()->rowCount(), 2);
        // Down moves from the first result to the second and Return takes it, so the row gets the
        // nut. QTRY waits because the take may land after the key event.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(w->lineValue(row, QStringLiteral("sub_wpid")).toLongLong(), nut);
        QVERIFY(!w->quickSearchShown());

        w->editCell(row, QStringLiteral("sub_wpdj"), 2.5);
        // Quantity 4 at price 2.5 gives an amount of 10 once Return commits the cell.
        type("sub_wpsl", QStringLiteral("4"), true);
        QTRY_VERIFY(Equal(w->lineNumber(row, QStringLiteral("sub_wpje")), 10, kAmountScale));
        // Amount is not typed in this window.
        view->setCurrentIndex(cell("sub_wpje"));
        view->edit(cell("sub_wpje"));
        // No line editor takes focus, so the amount column is read-only here.
        QVERIFY(!qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        w->hide();
    }

    // Shown modally, "关闭" ends the dialog; nothing saved, nothing changed.
    void modalWindowCloses()
    {
        auto w = window();
        // The zero timer fires only once execModal's event loop runs, and clicks close from inside
        // it.
        QTimer::singleShot(0, w.get(), [&] { w->closeButton()->click(); });
        QVERIFY(!w->execModal(nullptr));
        QVERIFY(w->parent() == nullptr);
    }

    // A failed save keeps what was typed and shows the service's text.
    void failedSaveKeepsTheWindow()
    {
        auto w = window();
        const int row = w->appendLine();
        // Values are written straight into the line, with no unit, so the save fails in the
        // service rather than in the window's own checks.
        w->setLineValue(row, QStringLiteral("sub_wpid"), bolt);
        w->setLineValue(row, QStringLiteral("wp_mc"), QStringLiteral("螺栓"));
        w->editCell(row, QStringLiteral("sub_wpsl"), 1.0);
        QVERIFY(!w->save());  // no customer
        QVERIFY(MessageLog::last().startsWith(QStringLiteral("错误:")));
        QCOMPARE(w->tag(), 0);
        QCOMPARE(w->lineCount(), 1);
        QVERIFY(w->hasUnsavedChanges());
    }

    // A new document: cancel and delete do nothing; what needs a customer says so.
    void newDocumentRefusals()
    {
        auto w = window();
        // Cleared so that an empty last() proves cancel and delete on an unsaved document log
        // nothing.
        MessageLog::clear();
        QVERIFY(!w->cancelApproval());
        QVERIFY(!w->deleteDocument());
        QVERIFY(MessageLog::last().isEmpty());
        w->chooseItems();
        QCOMPARE(MessageLog::last(), QStringLiteral("请选择单位!!!"));
        w->print(PrintMode::Direct);
        QCOMPARE(MessageLog::last(), QStringLiteral("请选择好单位资料"));
    }

    // 10 ordered, 4 delivered, 1 returned: 7 proposed; the picker's own
    // filters; the line keeps its order link through the save.
    void pickFromOrders()
    {
        OrderForm f = NewOrderForm(*db, App().session, OrderKind::Sales);
        f.unitId = customer;
        f.date = db->serverDate();
        f.deliveryDate = f.date.addDays(10);
        f.customerOrderNo = QStringLiteral("PO-7");
        f.currency = QStringLiteral("RMB");
        f.warehouseId = warehouse;
        OrderLineForm l;
        l.itemId = nut;
        l.quantity = 10;
        l.price = 3.33;
        l.amount = 33.3;
        f.lines << l;
        const qint64 order = SaveOrder(*db, App().session, f, true);
        const qint64 orderLine = LoadOrder(*db, order).lines.first().id;
        // Delivered and returned quantities are written directly into XS_DDSUB, with no delivery
        // documents behind them.
        db->exec(QStringLiteral("UPDATE XS_DDSUB SET SUB_FHSL = 4, SUB_THSL = 1 WHERE AUTOID = ?"), {orderLine});

        auto w = window();
        // Picking order lines needs a unit and says so.
        w->pickOrders();
        QCOMPARE(MessageLog::last(), QStringLiteral("请选择好单位"));
        w->setUnit(customer);

        // A picker for kind 1 and this customer lists the open nut line. Its kcsl is the 100
        // received in initTestCase.
        OrderLinePicker picker(1, customer);
        QCOMPARE(picker.grid()->rowCount(), 1);
        QCOMPARE(picker.grid()->value(0, QStringLiteral("wfsl")).toDouble(), 7.0);
        QCOMPARE(picker.grid()->value(0, QStringLiteral("kcsl")).toDouble(), 100.0);
        // A number matching nothing empties the list. After clearing it, the item name 螺母 alone
        // finds the line again.
        picker.numberEdit()->setText(QStringLiteral("no-such-number"));
        picker.search();
        QCOMPARE(picker.grid()->rowCount(), 0);
        picker.numberEdit()->clear();
        picker.itemEdit()->setText(QStringLiteral("螺母"));
        picker.search();
        QCOMPARE(picker.grid()->rowCount(), 1);
        QVERIFY(picker.chosenLines().isEmpty());
        // Nothing is ticked at first, so inverting ticks the only row.
        picker.invertTicks();
        QCOMPARE(picker.chosenLines().size(), 1);
        OrderLinePicker otherCustomer(1, other);
        QCOMPARE(otherCustomer.grid()->rowCount(), 0);

        // The taken line brings quantity 7, its order line id, and the order's customer number
        // PO-7 into the header.
        w->takeOrderLines(picker.chosenLines());
        QCOMPARE(w->lineCount(), 1);
        QCOMPARE(w->lineNumber(0, QStringLiteral("sub_wpsl")), 7.0);
        // 7 × 3.33 = 23.31, to the amount format "0.0".
        QVERIFY(Equal(w->lineNumber(0, QStringLiteral("sub_wpje")), 23.3, kAmountScale));
        QCOMPARE(w->lineValue(0, QStringLiteral("sub_ddsubid")).toLongLong(), orderLine);
        QCOMPARE(w->customerOrderEdit()->text(), QStringLiteral("PO-7"));
        // Both order links and the customer order number must survive the save and reload.
        QVERIFY(w->save());
        const StockDocument saved = LoadStockDocument(*db, w->documentId());
        QCOMPARE(saved.lines.first().orderLineId, orderLine);
        QCOMPARE(saved.lines.first().orderId, order);
        QCOMPARE(saved.customerOrder, QStringLiteral("PO-7"));
    }

    // "插入行" puts an empty row above the current one; the save keeps the order.
    void insertRowKeepsOrder()
    {
        auto w = window();
        w->setUnit(customer);
        // Each chosen item is followed by a new empty row.
        w->takeItems(w->appendLine(), {bolt});
        // Row 1 is the empty row that followed the bolt, so the nut fills it and a third, empty
        // row follows.
        w->takeItems(1, {nut});
        QCOMPARE(w->lineCount(), 3);
        w->setCurrentLine(1);
        // Inserting at row 1 pushes the nut to row 2, and the new empty row stays current.
        w->insertLine();
        QCOMPARE(w->lineCount(), 4);
        QCOMPARE(w->currentLine(), 1);
        QCOMPARE(w->lineValue(0, QStringLiteral("sub_wpid")).toLongLong(), bolt);
        QCOMPARE(w->lineValue(1, QStringLiteral("sub_wpid")).toLongLong(), 0);
        QCOMPARE(w->lineValue(2, QStringLiteral("sub_wpid")).toLongLong(), nut);
        // The inserted row gets the bolt. Quantities 1, 2 and 3 then go to rows 0 to 2, and the
        // trailing empty row is not saved.
        w->takeItems(1, {bolt});
        for (int row : {0, 1, 2})
            w->editCell(row, QStringLiteral("sub_wpsl"), double(row + 1));
        QVERIFY(w->save());
        const StockDocument saved = LoadStockDocument(*db, w->documentId());
        QCOMPARE(saved.lines.size(), 3);
        QCOMPARE(saved.lines.at(0).quantity, 1.0);
        QCOMPARE(saved.lines.at(1).quantity, 2.0);
        QCOMPARE(saved.lines.at(1).item, bolt);
        QCOMPARE(saved.lines.at(2).item, nut);
    }

    // Browsing away from edits asks first; refusing keeps them.
    void unsavedChangesGuard()
    {
        auto w = window();
        w->setUnit(customer);
        const int row = w->appendLine();
        w->takeItems(row, {bolt});
        w->editCell(row, QStringLiteral("sub_wpsl"), 1.0);
        QVERIFY(w->save());
        const qint64 first = w->documentId();
        w->editCell(row, QStringLiteral("sub_wpsl"), 3.0);
        QVERIFY(w->hasUnsavedChanges());
        // With "no" as the answer, browsing keeps the first document and its unsaved quantity of
        // 3, and prepareNew is refused as well.
        MessageLog::setAutoAnswer(true, false);
        w->browse(BrowseStep::Last);
        QCOMPARE(w->documentId(), first);
        QCOMPARE(w->lineNumber(row, QStringLiteral("sub_wpsl")), 3.0);
        QVERIFY(!w->prepareNew());
        MessageLog::setAutoAnswer(true, true);
        // With "yes", the edits are dropped and the window moves away from the first document.
        w->browse(BrowseStep::Last);  // the oldest delivery
        QVERIFY(w->documentId() != first);
        QVERIFY(!w->hasUnsavedChanges());
        w->browse(BrowseStep::First);
        // Back on the first document the stored quantity 1 shows that the typed 3 was never
        // written.
        QCOMPARE(w->documentId(), first);
        QCOMPARE(w->lineNumber(0, QStringLiteral("sub_wpsl")), 1.0);
    }

    // Buttons follow the operator's grants in every mode; "是否新增" on a
    // document opened to look at prepares a new one under the same grants.
    void permissionsPerMode()
    {
        // Needs a delivery saved by an earlier test.
        const qint64 id = LatestStockDocuments(*db, 21, 1).value(0);
        QVERIFY(id > 0);
        {
            auto probe = window();  // registers the buttons' permissions
        }
        // From here the operator is not an administrator and holds only the save grant.
        App().session.administrator = false;
        grant({QStringLiteral("Tfrm_xsdgl_save")});
        auto w = std::make_unique<SalesDeliveryWindow>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        // In View mode save and row deletion stay disabled even with the save grant, and save()
        // itself returns false.
        QVERIFY(w->openDocument(id, OpenMode::View));
        QCOMPARE(w->mode(), EntryMode::View);
        QVERIFY(!w->saveButton()->isEnabled());
        QVERIFY(!w->deleteRowButton()->isEnabled());
        QVERIFY(!w->save());

        // Switching to New gives tag 0. Save follows its grant, while post, delete and order
        // picking stay disabled because they are not granted.
        w->setAddNew(true);
        QCOMPARE(w->mode(), EntryMode::New);
        QCOMPARE(w->tag(), 0);
        QVERIFY(w->saveButton()->isEnabled());
        QVERIFY(!w->postButton()->isEnabled());
        QVERIFY(!w->deleteButton()->isEnabled());
        QVERIFY(!button(w.get(), "pickOrders")->isEnabled());

        // Opened without a mode, the stored document allows saving under the grant, but deleting
        // is still not granted.
        QVERIFY(w->openDocument(id));
        QVERIFY(w->saveButton()->isEnabled());
        QVERIFY(!w->deleteButton()->isEnabled());
    }

    // "物品选择": the customer's region, the unit's priced items, groups
    // opened by double-click, and what "选中" accepts.
    void itemChooser()
    {
        // The group G9 (code 00077) and its member 垫圈 both carry the first customer's region.
        const qint64 group = addRow(QStringLiteral("JC_WPINFO"),
            {{"WP_NO", "G9"}, {"WP_MC", "紧固件"}, {"WP_CCBM", "00077"}, {"WP_SJBM", "00000"}, {"WP_SFXJ", "*"}, {"wp_qy", "客户甲"}});
        const qint64 member = addRow(QStringLiteral("JC_WPINFO"),
            {{"WP_NO", "G9-1"}, {"WP_MC", "垫圈"}, {"WP_CCBM", "0007700001"}, {"WP_SJBM", "00077"}, {"wp_qy", "客户甲"}});
        // The price record for the customer and the nut is what the "unit's items" box filters on.
        addRow(QStringLiteral("JC_KHWPZL"), {{"dwid", customer}, {"wpid", nut}, {"khlb", "K"}, {"djrq", QDate(2026, 1, 1)}, {"zqdj", 2}});
        // Ids are sorted so the comparisons do not depend on the grid's row order.
        auto ids = [](DataGrid* g) {
            QList<qint64> out;
            for (int r = 0; r < g->rowCount(); ++r)
                out << g->value(r, QStringLiteral("ID")).toLongLong();
            std::sort(out.begin(), out.end());
            return out;
        };
        ItemSetRequest request;
        request.title = QStringLiteral("当前搜索：客户甲");
        request.region = QStringLiteral("客户甲");
        request.unit = customer;
        ItemSetWindow w(request);
        QCOMPARE(w.windowTitle(), QStringLiteral("当前搜索：客户甲"));
        QVERIFY(w.tree()->isHidden());
        // The group is left out of the region list, and foreign is outside the region, leaving
        // bolt, nut and the group's member.
        QCOMPARE(ids(w.grid()), (QList<qint64>{bolt, nut, member}));
        w.unitItemsBox()->setChecked(true);  // searches at once
        QCOMPARE(ids(w.grid()), QList<qint64>{nut});
        w.unitItemsBox()->setChecked(false);
        // With all items ticked the region no longer limits the search, so 螺钉 finds foreign.
        w.allItemsBox()->setChecked(true);
        w.searchEdit()->setText(QStringLiteral("螺钉"));
        w.search();
        QCOMPARE(ids(w.grid()), QList<qint64>{foreign});

        // A request without region or unit shows the item tree.
        ItemSetWindow all(ItemSetRequest{});
        QVERIFY(!all.tree()->isHidden());
        all.showNode(QStringLiteral("00000"));
        QVERIFY(all.grid()->locate(QStringLiteral("ID"), group));
        // Ticking a group and choosing is refused.
        all.setTicked(all.grid()->currentRow(), true);
        all.choose();
        QCOMPARE(MessageLog::last(), QStringLiteral("选择内容不合法!!!"));
        // Activating a group opens it instead of choosing it, and goBack returns to the root list.
        all.activate(all.grid()->currentRow());
        QCOMPARE(all.openedGroup(), QStringLiteral("00077"));
        QCOMPARE(ids(all.grid()), QList<qint64>{member});
        all.goBack();
        QVERIFY(all.openedGroup().isEmpty());
        QVERIFY(all.grid()->locate(QStringLiteral("ID"), bolt));
        all.activate(all.grid()->currentRow());  // an item is taken at once
        QCOMPARE(all.result(), int(QDialog::Accepted));
        QCOMPARE(all.chosenIds(), QList<qint64>{bolt});
    }

    // The main window's command opens a new delivery in a tab; the registry
    // opens a stored one there.
    void openedFromCommandAndRegistry()
    {
        auto* main = qobject_cast<MainWindow*>(MainWidget());
        QVERIFY(main);
        const qint64 id = LatestStockDocuments(*db, 21, 1).value(0);
        QVERIFY(id > 0);
        // The command opens a new delivery, then the registry opens the stored one. Hosted windows
        // keep that order, so the fresh one is first.
        QVERIFY(RunCommand(QStringLiteral("act_xsd_ok")));
        DocumentRegistry::instance().OpenDocumentInTab(*db, 21, id);
        const QList<HostedWindow*> hosted = main->navigation()->hostedWindows();
        QCOMPARE(hosted.size(), 2);
        auto* fresh = qobject_cast<SalesDeliveryWindow*>(hosted.at(0));
        auto* stored = qobject_cast<SalesDeliveryWindow*>(hosted.at(1));
        QVERIFY(fresh && stored);
        QCOMPARE(fresh->tag(), 0);
        QCOMPARE(stored->documentId(), id);
        // closeHostedWindows returns true only when every hosted window closed, leaving none.
        QVERIFY(main->closeHostedWindows());
        QCOMPARE(main->navigation()->hostedCount(), 0);
    }

    // With "是否新增" ticked a successful save prepares the next document.
    // With parameter 10 the discount factors are entered, saved, reloaded
    // and posted; the footer shows the balance before the document and the
    // day's returns, as the print does, before and after its approval.
    void discountPanelAndFooterBalances()
    {
        // Parameter 10 set to 1 shows the discount panel. It is set back to 0 at the end so that
        // addNewAfterSave runs without it.
        db->exec(QStringLiteral("UPDATE sys_xtcs SET value1 = 1 WHERE ID = 10"));
        App().link->reloadParameters();
        // A customer of its own keeps the earlier tests' deliveries out of the balance.
        const qint64 third = addRow(QStringLiteral("JC_DWINFO"), {{"dw_no", "K3"}, {"dw_mc", "客户丙"}, {"dw_lx", "K"}});
        const QDate today = db->serverDate();
        auto trade = [&](int kind, const QDate& date, double quantity) {
            StockDocument d;
            d.kind = kind;
            d.date = date;
            d.unit = third;
            d.warehouse = warehouse;
            StockLine l;
            l.item = bolt;
            l.quantity = quantity;
            l.price = 10;
            l.amount = 10 * quantity;
            d.lines << l;
            SaveAndApproveStockDocument(*db, App().session, d);
        };
        trade(21, today.addDays(-1), 3);  // owes 30
        trade(22, today, 1);              // returns 10 today

        auto w = window();
        QVERIFY(!w->discountPanel()->isHidden());
        QCOMPARE(w->salesRateField()->value(), 1.0);
        w->setUnit(third);
        w->setWarehouseId(warehouse);
        // Owing 30 less 10 returned gives a balance of 20.00, and the day's returns show 10.00.
        QCOMPARE(w->balanceField()->text(), QStringLiteral("20.00"));
        QCOMPARE(w->returnedField()->text(), QStringLiteral("10.00"));
        const int row = w->appendLine();
        w->takeItems(row, {bolt});
        w->editCell(row, QStringLiteral("sub_wpsl"), 5.0);
        w->editCell(row, QStringLiteral("sub_zqdj"), 10.0);
        // With an amount of 5 × 10 = 50, the rates 0.8 and 0.5 give the discounted 20.00 shown.
        w->salesRateField()->setValue(0.8);
        w->prepaidRateField()->setValue(0.5);
        QCOMPARE(w->discountedField()->text(), QStringLiteral("20.00"));

        QVERIFY(w->save());
        const qint64 id = w->documentId();
        auto reopened = window();
        QVERIFY(reopened->openDocument(id));
        QCOMPARE(reopened->salesRateField()->value(), 0.8);
        QCOMPARE(reopened->prepaidRateField()->value(), 0.5);
        QCOMPARE(reopened->discountedField()->text(), QStringLiteral("20.00"));
        QCOMPARE(reopened->balanceField()->text(), QStringLiteral("20.00"));

        QVERIFY(reopened->saveAndPost());
        QCOMPARE(approved(id), 1);
        // The discounted amount is stored as zhje on posting.
        QVERIFY(Equal(db->queryDouble(QStringLiteral("SELECT zhje FROM dbjl WHERE ID = ?"), {id}), 20, kAmountScale));
        QCOMPARE(reopened->salesRateField()->value(), 0.8);
        QCOMPARE(reopened->balanceField()->text(), QStringLiteral("20.00"));
        QCOMPARE(reopened->returnedField()->text(), QStringLiteral("10.00"));

        db->exec(QStringLiteral("UPDATE sys_xtcs SET value1 = 0 WHERE ID = 10"));
        App().link->reloadParameters();
    }

    void addNewAfterSave()
    {
        auto w = window();
        // "是否新增" is ticked, so a successful save clears the window for the next document.
        w->setAddNew(true);
        w->setUnit(customer);
        const int row = w->appendLine();
        w->takeItems(row, {nut});
        w->editCell(row, QStringLiteral("sub_wpsl"), 1.0);
        QVERIFY(w->save());
        // Tag 0, no lines and no unit, with the maker reset to the operator's name.
        QCOMPARE(w->tag(), 0);
        QCOMPARE(w->lineCount(), 0);
        QCOMPARE(w->unitId(), 0);
        QCOMPARE(w->makerEdit()->text(), App().session.name);
    }
};

HANLIN_GUI_TEST_MAIN(TstDeliveryWindow)
#include "tst_deliverywindow.moc"
