// The order windows and the order search windows. Sales order: entry,
// rounding, a row delete that takes effect with the save, approval, its
// reversal, delete, the latest order copied, the approval message. Purchase order: prices from the
// item and the supplier, the shipping mark and the printed state. Search:
// filters, ticks, force completion and its undo, approval, delete, and the
// buttons an operator without rights gets.
#include "app/mainwindow.h"
#include "app/session.h"
#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "security/password.h"
#include "security/users.h"
#include "stock/orderqueries.h"
#include "stock/orders.h"
#include "stock/ordersearchwindow.h"
#include "stock/purchaseorderwindow.h"
#include "stock/salesorderwindow.h"
#include "testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QDateEdit>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace hl;
using hl::test::failure;

namespace {
// Printing opens the preview or the designer modally; each is closed as it
// comes, or accepted as the preview is once the user printed from it.
class ModalCloser {
public:
    // A 20 ms timer polls for as long as the object lives. On each tick it takes the active modal
    // widget: if accept is set and the widget is a QDialog it is accepted, otherwise it is closed.
    // When no modal is open, the tick does nothing.
    explicit ModalCloser(bool accept = false)
    {
        QObject::connect(&timer_, &QTimer::timeout, [accept] {
            QWidget* m = QApplication::activeModalWidget();
            if (auto* d = qobject_cast<QDialog*>(m); d && accept)
                d->accept();
            else if (m)
                m->close();
        });
        timer_.start(20);
    }

private:
    // The timer stops when the closer is destroyed, so each closer acts only within its own scope.
    QTimer timer_;
};

// Creates the window with delete-on-close turned off, so that the unique_ptr alone owns it.
// prepareNew then puts it into the new-document state.
template <class W>
std::unique_ptr<W> window()
{
    auto w = std::make_unique<W>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->prepareNew();
    return w;
}
}  // namespace

// The slots share one database. cleanup deletes every order line and header after each slot, while
// other rows, such as generated documents, are removed by the slot that made them.
class TstOrderWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    // Set by StartSession. editInATab reads the windows hosted in its navigation.
    MainWindow* main = nullptr;
    Session admin;
    qint64 customer = 0, otherCustomer = 0, supplier = 0, itemA = 0, itemB = 0, regional = 0;
    // Incremented by each order() call to give unique customer order numbers: KH-1, KH-2, and so
    // on.
    int serial = 0;

    qint64 addRow(const QString& table, const QList<QPair<QString, QVariant>>& values) { return test::insertRow(*db, table, values); }
    // The amount is quantity × price, unrounded. For example, line(itemB, 4, 2.5) has an amount of
    // 10.
    static OrderLineForm line(qint64 item, double quantity, double price)
    {
        OrderLineForm l;
        l.itemId = item;
        l.quantity = quantity;
        l.price = price;
        l.amount = quantity * price;
        return l;
    }
    // Saves an order of the given kind for unit: a delivery date five days later, RMB, and one
    // itemA line of 2 at 3. approve is passed on to SaveOrder, and the new ID is returned.
    qint64 order(int kind, qint64 unit, const QDate& date, bool approve)
    {
        OrderForm f = NewOrderForm(*db, admin, kind);
        f.unitId = unit;
        f.date = date;
        f.deliveryDate = date.addDays(5);
        f.customerOrderNo = QStringLiteral("KH-%1").arg(++serial);
        f.currency = QStringLiteral("RMB");
        f.lines = {line(itemA, 2, 3)};
        return SaveOrder(*db, admin, f, approve);
    }
    static QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QString::fromLatin1(name)); }
    // Returns the order numbers in the grid's current row order.
    QStringList listed(OrderSearchWindow& w)
    {
        QStringList out;
        for (int r = 0; r < w.grid()->rowCount(); ++r)
            out << w.grid()->value(r, QStringLiteral("DJBH")).toString();
        return out;
    }
    QString number(qint64 id) { return db->scalar(QStringLiteral("SELECT DJBH FROM XS_DD WHERE ID = ?"), {id}).toString(); }
    qint64 lineCount(qint64 order) { return db->queryInt(QStringLiteral("SELECT COUNT(*) FROM XS_DDSUB WHERE SUB_FID = ?"), {order}); }
    // A NULL DJZT reads as 0. Force completion sets it to 1, and undoing completion sets it back
    // to 0.
    int state(qint64 id) { return int(db->queryInt(QStringLiteral("SELECT COALESCE(DJZT, 0) FROM XS_DD WHERE ID = ?"), {id})); }
    // Searches May 2026 with the given completion index. As searchFiltersAndTicks shows, 0 lists
    // all orders, 1 only completed ones, and 2 only uncompleted ones, including orders whose state
    // is NULL.
    void searchMay(OrderSearchWindow& w, int completion)
    {
        w.fromField()->setDate(QDate(2026, 5, 1));
        w.toField()->setDate(QDate(2026, 5, 31));
        w.stateField()->setCurrentIndex(completion);
        button(&w, "cz")->click();
    }

private slots:
    void initTestCase()
    {
        db = test::fresh();
        MessageLog::setAutoAnswer(true);
        main = StartSession(*db, LoadSession(*db, SetFirstAdministrator(*db, QStringLiteral("pw"))));
        admin = App().session;
        // itemA has no item price. itemB carries wp_cgdj 8, which purchase lines take first.
        // regional's wp_qy equals the first customer's name, which limits its quick search to that
        // customer.
        customer = addRow(QStringLiteral("JC_DWINFO"), {{"dw_mc", "东方机械厂"}, {"dw_lx", "K"}});
        otherCustomer = addRow(QStringLiteral("JC_DWINFO"), {{"dw_mc", "西山五金"}, {"dw_lx", "K"}});
        supplier = addRow(QStringLiteral("JC_DWINFO"), {{"dw_no", "G01"}, {"dw_mc", "南方钢铁"}, {"dw_lx", "G"}, {"dw_lxr", "王五"}});
        itemA = addRow(QStringLiteral("JC_WPINFO"), {{"WP_NO", "A1"}, {"WP_MC", "轴承"}, {"WP_CCBM", "90001"}, {"WP_SJBM", "00000"}});
        itemB = addRow(QStringLiteral("JC_WPINFO"),
                       {{"WP_NO", "B1"}, {"WP_MC", "齿轮"}, {"WP_CCBM", "90002"}, {"WP_SJBM", "00000"}, {"wp_cgdj", 8}});
        regional = addRow(QStringLiteral("JC_WPINFO"),
                          {{"WP_NO", "C1"}, {"WP_MC", "法兰"}, {"WP_CCBM", "90003"}, {"WP_SJBM", "00000"}, {"wp_qy", "东方机械厂"}});
        // Two currencies. A saved sales order shows RMB.
        addRow(QStringLiteral("JC_BB"), {{"BBFH", "USD"}});
        addRow(QStringLiteral("JC_BB"), {{"BBFH", "RMB"}});
        // The amount format of the rounding examples.
        db->exec(QStringLiteral("UPDATE sys_xtcs SET defvalue = ? WHERE ID IN (25, 26)"), {QStringLiteral("0.0")});
        // Reloads the parameters so the running application picks up the changed format.
        App().link->reloadParameters();
    }
    void cleanupTestCase()
    {
        EndSession();
        db.reset();
    }
    // Runs after each slot. It restores the administrator and removes every order, lines first and
    // then headers.
    void cleanup()
    {
        App().session = admin;
        db->exec(QStringLiteral("DELETE FROM XS_DDSUB"));
        db->exec(QStringLiteral("DELETE FROM XS_DD"));
    }

    // Entry, the sales rounding, a row delete that waits for the save, and
    // the order's life: approve, reverse, delete.
    void salesOrderLife()
    {
        auto w = window<SalesOrderWindow>();
        // An order without lines is refused before anything else is checked.
        QVERIFY(!w->save());
        QCOMPARE(MessageLog::last(), QStringLiteral("明细记录不能为空!!!"));

        w->setUnit(customer);
        int row = w->appendLine();
        // Only the customer's region.
        QVERIFY(w->quickSearch(row, QStringLiteral("1")));
        QCOMPARE(w->quickSearchResults()->rowCount(), 1);
        w->takeQuickSearch(0);
        QCOMPARE(w->lineValue(row, QStringLiteral("sub_wpid")).toLongLong(), regional);
        // 3 × 10.04 under "0.0" is 30.1; the price without tax is unrounded.
        w->editCell(row, QStringLiteral("sub_ddsl"), 3.0);
        w->editCell(row, QStringLiteral("sub_wpdj"), 10.04);
        w->editCell(row, QStringLiteral("sub_wpsl"), 13.0);
        QVERIFY(Equal(w->lineNumber(row, QStringLiteral("sub_ddje")), 30.1, kAmountScale));
        QVERIFY(Equal(w->lineNumber(row, QStringLiteral("sub_wpbhsdj")), 10.04 / 1.13, kPriceScale));
        row = w->appendLine();
        w->takeItems(row, {itemA});
        w->editCell(row, QStringLiteral("sub_ddsl"), 1.0);
        w->customerOrderEdit()->setText(QStringLiteral("KH-S1"));
        QVERIFY2(w->save(), qPrintable(MessageLog::last()));
        QCOMPARE(MessageLog::last(), QStringLiteral("保存成功"));
        // The save switches the window to Existing mode and fills in the RMB currency.
        const qint64 id = w->documentId();
        QCOMPARE(w->mode(), EntryMode::Existing);
        QCOMPARE(w->currencyBox()->currentText(), QStringLiteral("RMB"));
        QCOMPARE(lineCount(id), 2);

        // The row leaves the grid now and the order at the save.
        w->setCurrentLine(1);
        // Deleting row 1 changes only the grid. The database keeps 2 lines until save, after which
        // 1 line remains.
        w->deleteCurrentLine();
        QCOMPARE(lineCount(id), 2);
        QVERIFY(w->save());
        QCOMPARE(lineCount(id), 1);

        // A line a delivery was drawn from stays, and so does the window's row.
        const qint64 kept = LoadOrder(*db, id).lines.first().id;
        const qint64 delivery = addRow(QStringLiteral("dbjl"), {{"DJLX", 21}, {"djbh", "XS-T1"}});
        const qint64 drawn = addRow(QStringLiteral("dbjlsub"), {{"sub_id", delivery}, {"sub_ddid", id}, {"sub_ddsubid", kept}, {"sub_wpid", regional}});
        w->openDocument(id);
        QCOMPARE(w->relatedBox()->count(), 1);
        QCOMPARE(w->relatedBox()->itemText(0), QStringLiteral("XS-T1"));
        w->setCurrentLine(0);
        w->deleteCurrentLine();
        w->takeItems(w->lineCount() - 1, {itemB});
        QVERIFY(!w->save());
        QCOMPARE(MessageLog::last(), QStringLiteral("错误:在销售单中已经发生,故不能删除"));
        QCOMPARE(lineCount(id), 1);
        QVERIFY(w->hasUnsavedChanges());
        // Removing the delivery line and then its header lets the order's life go on.
        db->exec(QStringLiteral("DELETE FROM dbjlsub WHERE autoid = ?"), {drawn});
        db->exec(QStringLiteral("DELETE FROM dbjl WHERE ID = ?"), {delivery});

        // Reopening discards the refused edits. saveAndPost approves the order and shows the
        // approver's name.
        w->openDocument(id);
        QVERIFY(w->saveAndPost());
        QCOMPARE(w->stateLabel()->text(), QStringLiteral("已审"));
        QCOMPARE(w->approverEdit()->text(), admin.name);
        // While the order is approved, save and delete are both refused. cancelApproval unlocks
        // it, and the delete then removes the header.
        QVERIFY(!w->save());
        QCOMPARE(MessageLog::last(), QStringLiteral("错误:此单已经审核，故不能保存"));
        QVERIFY(!w->deleteDocument());
        QCOMPARE(MessageLog::last(), QStringLiteral("错误:此单据已经审核了，估不能删除"));
        QVERIFY(w->cancelApproval());
        QCOMPARE(MessageLog::last(), QStringLiteral("反审成功"));
        QCOMPARE(w->stateLabel()->text(), QStringLiteral("未审"));
        QVERIFY(w->deleteDocument());
        QCOMPARE(MessageLog::last(), QStringLiteral("删除成功"));
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM XS_DD WHERE ID = ?"), {id}), 0);
    }

    // Generating draws from the stored order, so unsaved edits stop it.
    void generationNeedsTheEditsSaved()
    {
        // Each case pairs an order kind with the dbjl kind its generation writes and the message
        // shown when unsaved edits block it.
        const struct {
            int kind;
            int documentKind;
            QString message;
        } cases[] = {
            {OrderKind::Sales, 21, QStringLiteral("请先保存,才能生成")},
            {OrderKind::Purchase, 11, QStringLiteral("必须先保存数据")},
        };
        // Dismisses any modal window that generation opens.
        ModalCloser closer;
        for (const auto& c : cases) {
            const qint64 id = order(c.kind, c.kind == OrderKind::Sales ? customer : supplier, QDate(2026, 5, 3), true);
            const auto documents = [&] { return db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjl WHERE DJLX = ?"), {c.documentKind}); };
            const qint64 before = documents();
            std::unique_ptr<OrderEntry> w;
            if (c.kind == OrderKind::Sales)
                w = window<SalesOrderWindow>();
            else
                w = window<PurchaseOrderWindow>();
            QVERIFY(w->openDocument(id));
            // Editing row 0 of the approved order makes the window dirty, so generation is refused
            // and no document is written.
            w->editCell(0, QStringLiteral("sub_ddsl"), 5.0);
            QVERIFY(w->hasUnsavedChanges());
            MessageLog::clear();
            w->generateDocument();
            QCOMPARE(MessageLog::last(), c.message);
            QCOMPARE(documents(), before);
            // Reopened without the edit, the same order generates.
            QVERIFY(w->openDocument(id));
            w->generateDocument();
            QCOMPARE(documents(), before + 1);
            // Removes the generated lines and then every dbjl header left without lines, so the
            // next case counts from a clean slate.
            db->exec(QStringLiteral("DELETE FROM dbjlsub WHERE sub_ddid = ?"), {id});
            db->exec(QStringLiteral("DELETE FROM dbjl WHERE ID NOT IN (SELECT sub_id FROM dbjlsub)"));
        }
    }

    // "获取最近销售订单记录" copies the customer's latest order as new rows;
    // "是否新增" leaves a new order after the save.
    void copyLatestSalesOrder()
    {
        OrderForm older = NewOrderForm(*db, admin, OrderKind::Sales);
        older.unitId = customer;
        older.date = QDate(2026, 5, 8);
        older.deliveryDate = QDate(2026, 5, 9);
        older.customerOrderNo = QStringLiteral("KH-OLD");
        older.currency = QStringLiteral("RMB");
        older.lines = {line(itemB, 4, 2.5), line(regional, 6, 1.5)};
        const qint64 latest = SaveOrder(*db, admin, older);
        // A later order for otherCustomer, dated 20 May, shows that the copy takes the chosen
        // customer's latest order rather than the latest overall.
        order(OrderKind::Sales, otherCustomer, QDate(2026, 5, 20), false);

        auto w = window<SalesOrderWindow>();
        // Without a unit the copy is refused.
        w->copyLatestOrder();
        QCOMPARE(MessageLog::last(), QStringLiteral("单位名称不能为空"));
        w->setUnit(customer);
        w->appendLine();  // an empty row takes the first copied line
        w->copyLatestOrder();
        // Two copied lines: itemB at 4 × 2.5 and regional at 6 × 1.5. An autoid of 0 marks them as
        // new lines rather than the stored ones.
        QCOMPARE(w->lineCount(), 2);
        QCOMPARE(w->lineValue(0, QStringLiteral("sub_wpid")).toLongLong(), itemB);
        QCOMPARE(w->lineText(0, QStringLiteral("wp_mc")), QStringLiteral("齿轮"));
        QVERIFY(Equal(w->lineNumber(1, QStringLiteral("sub_ddsl")), 6, kQuantityScale));
        QVERIFY(Equal(w->lineNumber(1, QStringLiteral("sub_wpdj")), 1.5, kPriceScale));
        QCOMPARE(w->lineValue(0, QStringLiteral("autoid")).toLongLong(), 0);

        w->customerOrderEdit()->setText(QStringLiteral("KH-NEW"));
        // With add-new on, a successful save leaves a new, empty order. The copied order keeps its
        // own 2 lines, and the new one gets 2 of its own.
        w->setAddNew(true);
        QVERIFY2(w->save(), qPrintable(MessageLog::last()));
        QCOMPARE(w->mode(), EntryMode::New);
        QCOMPARE(w->lineCount(), 0);
        QVERIFY(w->customerOrderEdit()->text().isEmpty());
        QCOMPARE(lineCount(latest), 2);
        const qint64 copy = db->queryInt(QStringLiteral("SELECT ID FROM XS_DD WHERE khddh = 'KH-NEW'"));
        QCOMPARE(lineCount(copy), 2);
    }

    // "保存并审核" tells "保存成功" only under parameter 7; it approves either way.
    void approvalMessageFollowsParameter7()
    {
        // Puts value1 = 1 back for parameter 7 when the slot ends, even if a check returns early.
        const auto restore = qScopeGuard([&] {
            db->exec(QStringLiteral("UPDATE sys_xtcs SET value1 = 1 WHERE ID = 7"));
            App().link->reloadParameters();
        });
        for (const bool on : {true, false}) {
            db->exec(QStringLiteral("UPDATE sys_xtcs SET value1 = ? WHERE ID = 7"), {on ? 1 : 0});
            App().link->reloadParameters();
            auto w = window<SalesOrderWindow>();
            w->setUnit(customer);
            w->takeItems(0, {itemA});
            w->editCell(0, QStringLiteral("sub_ddsl"), 1.0);
            w->customerOrderEdit()->setText(QStringLiteral("KH-P%1").arg(int(on)));
            MessageLog::clear();
            QVERIFY2(w->saveAndPost(), qPrintable(MessageLog::last()));
            // The log is cleared before the save. With the parameter on, the success message
            // appears; with it off, the log stays empty. The order is approved in both cases.
            QCOMPARE(MessageLog::last(), on ? QStringLiteral("保存成功") : QString());
            QCOMPARE(w->stateLabel()->text(), QStringLiteral("已审"));
        }
    }

    // Prices: the item's purchase price first, then the supplier's last
    // order price; a supplier chosen later prices only the lines at 0. The
    // window keeps full precision.
    void purchaseOrderPricing()
    {
        // An earlier order from the supplier on 1 May: itemA at 7 with a tax rate of 13, and itemB
        // at 7.
        OrderForm earlier = NewOrderForm(*db, admin, OrderKind::Purchase);
        earlier.unitId = supplier;
        earlier.date = QDate(2026, 5, 1);
        earlier.deliveryDate = QDate(2026, 5, 2);
        OrderLineForm was = line(itemA, 1, 7);
        was.taxRate = 13;
        earlier.lines = {was, line(itemB, 1, 7)};
        const qint64 earlierId = SaveOrder(*db, admin, earlier);

        auto w = window<PurchaseOrderWindow>();
        w->dateEdit()->setDate(QDate(2026, 5, 10));
        const int row = w->appendLine();
        // Quick search is refused until a supplier is chosen.
        QVERIFY(!w->quickSearch(row, QStringLiteral("轴")));
        QCOMPARE(MessageLog::last(), QStringLiteral("请选择好单位"));
        // itemA has no item price, so it gets 0. itemB gets 8 from wp_cgdj.
        w->takeItems(row, {itemA, itemB});
        QVERIFY(IsZero(w->lineNumber(0, QStringLiteral("sub_wpdj")), kPriceScale));
        QVERIFY(Equal(w->lineNumber(1, QStringLiteral("sub_wpdj")), 8, kPriceScale));
        // Setting 10.04 with quantity 3 gives 30.12, with no rounding to "0.0" here.
        w->editCell(1, QStringLiteral("sub_wpdj"), 0.0);
        w->editCell(1, QStringLiteral("sub_wpdj"), 10.04);
        w->editCell(1, QStringLiteral("sub_ddsl"), 3.0);
        QVERIFY(Equal(w->lineNumber(1, QStringLiteral("sub_ddje")), 30.12, kAmountScale));

        w->editCell(0, QStringLiteral("sub_ddsl"), 3.0);
        w->setUnit(supplier);
        QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("dw_no"))->text(), QStringLiteral("G01"));
        QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("dw_lxr"))->text(), QStringLiteral("王五"));
        QVERIFY(Equal(w->lineNumber(0, QStringLiteral("sub_wpdj")), 7, kPriceScale));
        QVERIFY(Equal(w->lineNumber(0, QStringLiteral("sub_wpsl")), 13, kPriceScale));
        QVERIFY(Equal(w->lineNumber(0, QStringLiteral("sub_ddje")), 21, kAmountScale));
        QVERIFY(Equal(w->lineNumber(1, QStringLiteral("sub_wpdj")), 10.04, kPriceScale));

        // Amount back to price, unrounded.
        w->editCell(1, QStringLiteral("sub_ddje"), 31.0);
        // An amount of 31 over quantity 3 gives a price of 31 / 3 ≈ 10.3333, unrounded, and the
        // saved line keeps the amount of 31.
        QVERIFY(Equal(w->lineNumber(1, QStringLiteral("sub_wpdj")), 31.0 / 3, kPriceScale));
        QVERIFY(w->save());
        QCOMPARE(MessageLog::last(), QStringLiteral("保存成功"));
        const OrderForm saved = LoadOrder(*db, w->documentId());
        QCOMPARE(saved.lines.size(), 2);
        QVERIFY(Equal(saved.lines.at(1).amount, 31, kAmountScale));

        // Browsing starts from the newest purchase order.
        auto other = window<PurchaseOrderWindow>();
        // A fresh window's First step lands on the newest order (10 May), and Next moves to the
        // earlier one (1 May).
        other->browse(BrowseStep::First);
        QCOMPARE(other->documentId(), w->documentId());
        other->browse(BrowseStep::Next);
        QCOMPARE(other->documentId(), earlierId);
    }

    // The shipping mark goes in with the save, and out with "清空"; printing
    // marks the order without spoiling the window's next save.
    void shippingMarkAndPrintedState()
    {
        auto w = window<PurchaseOrderWindow>();
        w->setUnit(supplier);
        w->takeItems(0, {itemB});
        w->editCell(0, QStringLiteral("sub_ddsl"), 2.0);
        QImage mark(8, 4, QImage::Format_RGB32);
        mark.fill(Qt::red);
        QGuiApplication::clipboard()->clear();
        // With the clipboard empty, pasting leaves the picture state at Keep. After an image is
        // set on the clipboard, it becomes Set.
        w->pastePicture();  // nothing to paste
        QCOMPARE(w->pictureChange(), OrderForm::Picture::Keep);
        QGuiApplication::clipboard()->setImage(mark);
        w->pastePicture();
        QCOMPARE(w->pictureChange(), OrderForm::Picture::Set);
        QVERIFY(!w->pictureBox()->pixmap().isNull());
        QVERIFY(w->save());
        // The stored bytes load back into an image of the same size and first pixel. After the
        // save the state returns to Keep, while the picture stays shown.
        const qint64 id = w->documentId();
        QImage stored;
        QVERIFY(stored.loadFromData(LoadOrder(*db, id).picture));
        QCOMPARE(stored.size(), mark.size());
        QCOMPARE(stored.pixel(0, 0), mark.pixel(0, 0));
        QCOMPARE(w->pictureChange(), OrderForm::Picture::Keep);
        QVERIFY(!w->pictureBox()->pixmap().isNull());

        {
            // Neither the designer nor a preview closed unprinted marks the order.
            ModalCloser closer;
            // The closer shuts both the designer and the preview, so the field stays empty.
            // COALESCE turns a NULL prizt into an empty string.
            w->printOrder(QStringLiteral("采购订单1"), PrintMode::Design);
            w->printOrder(QStringLiteral("采购订单"), PrintMode::Preview);
            QVERIFY(w->printedField()->text().isEmpty());
            QCOMPARE(db->scalar(QStringLiteral("SELECT COALESCE(prizt, '') FROM XS_DD WHERE ID = ?"), {id}).toString(), QString());
        }
        // Accepting the preview counts as printing. Both the field and prizt then hold the printed
        // state.
        ModalCloser printer(true);
        w->printOrder(QStringLiteral("采购订单"), PrintMode::Preview);
        QCOMPARE(w->printedField()->text(), QStringLiteral("已打印"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT prizt FROM XS_DD WHERE ID = ?"), {id}).toString(), QStringLiteral("已打印"));

        // Clearing the picture and saving stores a null picture. prizt keeps its printed value, so
        // the save does not overwrite it.
        w->clearPicture();
        QVERIFY(w->pictureBox()->pixmap().isNull());
        QVERIFY2(w->save(), qPrintable(MessageLog::last()));
        QVERIFY(LoadOrder(*db, id).picture.isNull());
        QCOMPARE(db->scalar(QStringLiteral("SELECT prizt FROM XS_DD WHERE ID = ?"), {id}).toString(), QStringLiteral("已打印"));

        // A new order starts without a picture.
        w->setPicture(mark);
        w->prepareNew();
        QVERIFY(w->pictureBox()->pixmap().isNull());
        QCOMPARE(w->pictureChange(), OrderForm::Picture::Keep);
    }

    void searchFiltersAndTicks()
    {
        // open is a draft, noState has DJZT set to NULL, and done is approved and then
        // force-completed. The April order and the purchase order must not appear in a sales
        // search for May.
        const qint64 open = order(OrderKind::Sales, customer, QDate(2026, 5, 3), false);
        const qint64 noState = order(OrderKind::Sales, otherCustomer, QDate(2026, 5, 4), false);
        db->exec(QStringLiteral("UPDATE XS_DD SET DJZT = NULL WHERE ID = ?"), {noState});
        const qint64 done = order(OrderKind::Sales, customer, QDate(2026, 5, 5), true);
        ForceCompleteOrder(*db, App().session, done);
        order(OrderKind::Sales, customer, QDate(2026, 4, 30), false);     // before the period
        order(OrderKind::Purchase, supplier, QDate(2026, 5, 3), false);  // the other kind

        OrderSearchWindow w(OrderKind::Sales);
        QCOMPARE(w.windowTitle(), QStringLiteral("销售订单查找"));
        // The from date starts on the first day of a month.
        QCOMPARE(w.fromField()->date().day(), 1);
        searchMay(w, 0);
        QCOMPARE(listed(w), (QStringList{number(open), number(noState), number(done)}));
        searchMay(w, 2);
        QCOMPARE(listed(w), (QStringList{number(open), number(noState)}));
        searchMay(w, 1);
        QCOMPARE(listed(w), QStringList{number(done)});
        w.unitField()->setText(QStringLiteral("西山"));
        searchMay(w, 0);
        QCOMPARE(listed(w), QStringList{number(noState)});

        // Ticks: only the ticked rows, then all again with the ticks kept.
        w.unitField()->clear();
        searchMay(w, 0);
        // Ticks row 2 (done) through the chk column. Showing ticked rows only lists that row, and
        // showing all again restores the three rows with the tick kept.
        const int tick = w.grid()->model()->fieldIndex(QStringLiteral("chk"));
        w.grid()->model()->setRaw(2, tick, 1);
        w.showTickedOnly();
        QCOMPARE(listed(w), QStringList{number(done)});
        w.showAll();
        QCOMPARE(listed(w).size(), 3);
        QCOMPARE(w.grid()->value(2, QStringLiteral("chk")).toInt(), 1);
    }

    void completionApprovalAndDelete()
    {
        // An approved order dated 2 May. It is still listed after the target is deleted, which
        // leaves one row.
        order(OrderKind::Purchase, supplier, QDate(2026, 5, 2), true);
        const qint64 target = order(OrderKind::Purchase, supplier, QDate(2026, 5, 6), false);
        OrderSearchWindow w(OrderKind::Purchase);
        QCOMPARE(w.windowTitle(), QStringLiteral("采购订单查找"));
        searchMay(w, 0);
        QVERIFY(w.grid()->locate(QStringLiteral("ID"), target));

        // A draft cannot be completed; approved, it can, and the list stays on it.
        button(&w, "qzwc")->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("错误:此单据还没有审核，不能强制完成"));
        button(&w, "sh")->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("处理成功"));
        QCOMPARE(w.grid()->currentValue(QStringLiteral("ID")).toLongLong(), target);
        QCOMPARE(w.grid()->currentValue(QStringLiteral("shzt")).toInt(), 1);
        button(&w, "qzwc")->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("强制完成设置成功"));
        QCOMPARE(state(target), 1);
        QCOMPARE(w.grid()->currentValue(QStringLiteral("ID")).toLongLong(), target);
        QCOMPARE(w.grid()->currentValue(QStringLiteral("wcbz")).toString(), QStringLiteral("强制完成"));
        button(&w, "qxwc")->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("取消完成设置成功"));
        QCOMPARE(state(target), 0);

        // An approved order is not deleted; after the reversal it is.
        button(&w, "sc")->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("错误:此单据已经审核了，估不能删除"));
        button(&w, "fs")->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("处理成功"));
        button(&w, "sc")->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("删除成功"));
        QCOMPARE(w.grid()->rowCount(), 1);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM XS_DD WHERE ID = ?"), {target}), 0);
    }

    // "编辑.&E" opens the order in a tab titled with its unit.
    void editInATab()
    {
        const qint64 id = order(OrderKind::Sales, customer, QDate(2026, 5, 6), false);
        OrderSearchWindow w(OrderKind::Sales);
        searchMay(w, 0);
        QVERIFY(w.grid()->locate(QStringLiteral("ID"), id));
        // bj hosts a SalesOrderWindow in the main window, captioned with the unit name before the
        // title. closeHostedWindows leaves no tab behind for the next slot.
        button(&w, "bj")->click();
        const QList<HostedWindow*> hosted = main->navigation()->hostedWindows();
        QCOMPARE(hosted.size(), 1);
        auto* edited = qobject_cast<SalesOrderWindow*>(hosted.first());
        QVERIFY(edited);
        QCOMPARE(edited->caption(), QStringLiteral("东方机械厂 销售订单"));
        QCOMPARE(edited->documentId(), id);
        QCOMPARE(edited->mode(), EntryMode::Existing);
        QVERIFY(main->closeHostedWindows());
    }

    // Without rights the commands are off, and the service refuses them anyway.
    void rightsOfTheOperator()
    {
        // The approved order is made under admin, before the session switches to the clerk.
        const qint64 approved = order(OrderKind::Sales, customer, QDate(2026, 5, 6), true);
        UserForm clerk;
        clerk.number = QStringLiteral("07");
        clerk.name = QStringLiteral("李四");
        App().session = LoadSession(*db, SaveUser(*db, test::administrator(), clerk));
        {
            OrderSearchWindow w(OrderKind::Sales);
            // Each of the five command buttons is disabled while "cz" stays enabled, and the
            // service refuses force completion with its own message.
            for (const char* name : {"qzwc", "qxwc", "sc", "sh", "fs"})
                QVERIFY2(!button(&w, name)->isEnabled(), name);
            QVERIFY(button(&w, "cz")->isEnabled());
            QCOMPARE(failure([&] { ForceCompleteOrder(*db, App().session, approved); }), QStringLiteral("无此权限"));
        }
        // Granting force completion and deleting enables qzwc and sc, but not qxwc. With the
        // force-completion right alone, the approved order can now be completed.
        addRow(QStringLiteral("SYS_CZYQXB1"), {{"qxmc", ForceCompletionPermission(OrderKind::Sales)}, {"ryid", App().session.operatorId}, {"qxzt", 1}});
        addRow(QStringLiteral("SYS_CZYQXB1"), {{"qxmc", "删除销售订单"}, {"ryid", App().session.operatorId}, {"qxzt", 1}});
        OrderSearchWindow w(OrderKind::Sales);
        QVERIFY(button(&w, "qzwc")->isEnabled());
        QVERIFY(button(&w, "sc")->isEnabled());
        QVERIFY(!button(&w, "qxwc")->isEnabled());
        searchMay(w, 0);
        QVERIFY(w.grid()->locate(QStringLiteral("ID"), approved));
        button(&w, "qzwc")->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("强制完成设置成功"));
        QCOMPARE(state(approved), 1);
    }
};

HANLIN_GUI_TEST_MAIN(TstOrderWindows)
#include "tst_orderwindows.moc"
