// "库存上下限设置" and "缺料表": limits edited in place (refused for all
// warehouses, a minimum above the maximum keeps the row in edit, a row with
// only a minimum), and the shortage list turned into an unsaved purchase order.
#include "app/mainwindow.h"
#include "common/appcontext.h"
#include "common/commands.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "data/gridsettings.h"
#include "maintenance/demodata.h"
#include "reports/stockstatus.h"
#include "stock/balance.h"
#include "stock/orderentry.h"
#include "stock/orders.h"
#include "stock/shortagewindow.h"
#include "stock/stocklimits.h"
#include "stock/stocklimitswindow.h"
#include "stockwindowsession.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>

using namespace hl;

class TstLimitWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    // Created by StartStockWindowSession together with the database. It writes the stock documents
    // and lines used here.
    std::unique_ptr<test::StockFixture> fx;
    qint64 store = 0, other = 0, supplier = 0, a = 0, b = 0, c = 0;

    qint64 addRow(const QString& table, const QList<QPair<QString, QVariant>>& values) { return test::insertRow(*db, table, values); }
    // Leaf items carry the supplier in wp_dwid and groups carry 0. That supplier becomes the unit
    // of a purchase order generated from shortages.
    qint64 item(const QString& number, const QString& code, const QString& parent, bool group = false)
    {
        return test::insertTreeItem(*db, number, code, parent, group, {{"wp_dwid", group ? 0 : supplier}});
    }
    // Scans the source model, not the view, and returns -1 when no row holds the value.
    static int rowOf(DataGrid* g, const QString& field, const QVariant& v)
    {
        for (int row = 0; row < g->model()->rowCount(); ++row)
            if (g->value(row, field) == v)
                return row;
        return -1;
    }
    // The view shows a sort/filter proxy, so a source row must be mapped before the view can edit
    // it.
    static QModelIndex viewIndex(DataGrid* g, int row, const QString& field)
    {
        auto* proxy = qobject_cast<QSortFilterProxyModel*>(g->view()->model());
        return proxy->mapFromSource(g->model()->index(row, g->model()->fieldIndex(field)));
    }
    // Formats the stored limits as "lower/upper", e.g. "5/10". With nothing stored it gives "0/0".
    QString limitsOf(qint64 warehouse, qint64 item)
    {
        const StockLimit l = StockLimitOf(*db, warehouse, item);
        return QStringLiteral("%1/%2").arg(l.lower).arg(l.upper);
    }

private slots:
    void initTestCase()
    {
        test::StartStockWindowSession(db, fx);
        store = addRow(QStringLiteral("JC_CKINFO"), {{"CK_NO", "91"}, {"CK_MC", "原料仓"}});
        other = addRow(QStringLiteral("JC_CKINFO"), {{"CK_NO", "92"}, {"CK_MC", "成品仓"}});
        supplier = addRow(QStringLiteral("JC_DWINFO"), {{"dw_no", "G01"}, {"dw_mc", "南方钢铁"}, {"dw_lx", "G"}});
        item(QStringLiteral("G"), QStringLiteral("00001"), QStringLiteral("00000"), true);
        a = item(QStringLiteral("A"), QStringLiteral("0000100001"), QStringLiteral("00001"));
        b = item(QStringLiteral("B"), QStringLiteral("0000100002"), QStringLiteral("00001"));
        c = item(QStringLiteral("C"), QStringLiteral("0000100003"), QStringLiteral("00001"));
        // Stock in the store: A 4, B 12, C none.
        fx->line({fx->document(11, QDate(2026, 3, 1)), a, store, 4, 5, 5});
        fx->line({fx->document(11, QDate(2026, 3, 1)), b, store, 12, 5, 5});
        // The stock lines are written through the fixture, so the balance is rebuilt before
        // windows read stock.
        RebuildStockBalance(*db);
    }
    void cleanupTestCase()
    {
        test::EndStockWindowSession(db, fx);
    }

    void limitsEditedInPlace()
    {
        QVERIFY(HasCommandHandler(QStringLiteral("act_kcsx_ok")));
        QVERIFY(HasCommandHandler(QStringLiteral("act_ql_ok")));
        StockLimitsWindow w;
        // The window starts on the all-warehouses entry, the state in which editing is refused
        // below.
        QCOMPARE(w.warehouseBox()->itemText(0), QStringLiteral("全部仓库"));
        QCOMPARE(w.grid()->rowCount(), 1);
        w.drillDown(0);
        QCOMPARE(w.level(), QStringLiteral("00001"));
        DataGrid* g = w.grid();
        const int rowA = rowOf(g, QStringLiteral("ID"), a), rowB = rowOf(g, QStringLiteral("ID"), b);
        QVERIFY(rowA >= 0 && rowB >= 0);

        // All warehouses: the editor does not open, nor does a typed figure stick.
        MessageLog::clear();
        g->view()->edit(viewIndex(g, rowA, QStringLiteral("XX1")));
        QCOMPARE(MessageLog::last(), QStringLiteral("请选择好仓库"));
        QVERIFY(!g->view()->indexWidget(viewIndex(g, rowA, QStringLiteral("XX1"))));
        QVERIFY(!w.editLimit(rowA, QStringLiteral("XX1"), 5));
        QVERIFY(!w.isEditing());

        w.setWarehouse(store);
        QCOMPARE(w.warehouse(), store);
        // A cell opened and left unchanged writes nothing.
        const QModelIndex untouched = viewIndex(g, rowA, QStringLiteral("XX1"));
        g->view()->edit(untouched);
        QVERIFY(g->view()->indexWidget(untouched));
        // Return on an unchanged editor closes it. The row is not posted and JC_KCSX stays empty.
        QTest::keyClick(g->view()->indexWidget(untouched), Qt::Key_Return);
        QTRY_VERIFY(!g->view()->indexWidget(untouched));
        QVERIFY(!w.isEditing());
        g->setCurrentRow(rowB);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_KCSX")), qint64(0));
        // Minimum above maximum: refused by the save, the row stays in edit and current.
        QVERIFY(w.editLimit(rowA, QStringLiteral("XX1"), 10));
        QVERIFY(w.editLimit(rowA, QStringLiteral("XX2"), 5));
        // Drains earlier errors so that only the error raised by posting the row is compared.
        MessageLog::takeErrors();
        g->setCurrentRow(rowB);  // leaving the row posts it
        QCOMPARE(MessageLog::takeErrors(), QStringList{QStringLiteral("错误:下限不能大于上限!!!")});
        QCOMPARE(MessageLog::last(), QStringLiteral("保存失败"));
        QVERIFY(w.isEditing());
        QCOMPARE(w.editingRow(), rowA);
        QCOMPARE(g->currentRow(), rowA);
        QCOMPARE(limitsOf(store, a), QStringLiteral("0/0"));
        // Nor does another row take typing meanwhile.
        QVERIFY(!w.editLimit(rowB, QStringLiteral("XX1"), 1));
        QCOMPARE(w.editingRow(), rowA);

        // Corrected: saved.
        QVERIFY(w.editLimit(rowA, QStringLiteral("XX1"), 5));
        QVERIFY(w.editLimit(rowA, QStringLiteral("XX2"), 10));
        // With lower 5 and upper 10 the post succeeds and the row leaves edit.
        QVERIFY(w.postRow());
        QVERIFY(!w.isEditing());
        QCOMPARE(limitsOf(store, a), QStringLiteral("5/10"));

        // Only a minimum, typed in the cell's editor.
        const QModelIndex cell = viewIndex(g, rowB, QStringLiteral("XX1"));
        g->view()->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(g->view()->indexWidget(cell));
        QVERIFY(editor);
        editor->setText(QStringLiteral("7"));
        // QTRY waits for the queued commit to put row B in edit. Moving to row A then posts it,
        // storing upper 0 beside the typed 7.
        QTest::keyClick(editor, Qt::Key_Return);  // the view commits it queued
        QTRY_COMPARE(w.editingRow(), rowB);
        g->setCurrentRow(rowA);
        QVERIFY(!w.isEditing());
        QCOMPARE(limitsOf(store, b), QStringLiteral("7/0"));

        // Esc gives the row its stored limits back; nothing is written.
        QVERIFY(w.editLimit(rowA, QStringLiteral("XX1"), 99));
        // Esc restores row A's stored 5 in place of the typed 99.
        w.reject();
        QVERIFY(!w.isEditing());
        QCOMPARE(g->value(rowA, QStringLiteral("XX1")).toDouble(), 5.0);
        QCOMPARE(limitsOf(store, a), QStringLiteral("5/10"));

        // "全部仓库" sums over the warehouses.
        SaveStockLimit(*db, test::administrator(), {other, a, 3, 0});
        w.setWarehouse(0);
        QCOMPARE(g->value(rowOf(g, QStringLiteral("ID"), a), QStringLiteral("XX1")).toDouble(), 8.0);
        w.goBack();
        QCOMPARE(w.level(), QStringLiteral("00000"));
        // Limits are cleared so that the next tests set their own.
        db->exec(QStringLiteral("DELETE FROM JC_KCSX"));

        // Esc keeps the grid's settings.
        g->view()->setColumnWidth(g->model()->fieldIndex(QStringLiteral("WP_MC")), 222);
        w.reject();
        bool kept = false;
        for (const GridColumnSetting& s : LoadGridSettings(*db, QStringLiteral("Tfrm_kcsx"), App().session.name))
            kept = kept || (s.field.compare(QLatin1String("WP_MC"), Qt::CaseInsensitive) == 0 && s.width == 222);
        QVERIFY(kept);
    }

    // An operator restricted to the store and item A: only they are offered.
    void restrictedOperator()
    {
        // Minimum 20: every item is short, A, B and C (10 on order since).
        for (qint64 i : {a, b, c})
            SaveStockLimit(*db, test::administrator(), {store, i, 20, 0});
        // Operator 77 is limited to the store by warehouse and to code 0000100001, item A, by
        // material.
        addRow(QStringLiteral("SYS_JBXXSQ"), {{"LX", QStringLiteral("仓库")}, {"RYID", 77}, {"kzid", store}, {"kzmm", QString("")}});
        addRow(QStringLiteral("SYS_JBXXSQ"), {{"LX", QStringLiteral("物料")}, {"RYID", 77}, {"kzid", 0}, {"kzmm", QStringLiteral("0000100001")}});
        // The administrator session is kept and restored after the scope, so later tests run
        // unrestricted.
        const Session admin = App().session;
        App().session.operatorId = 77;
        App().session.scoped = true;
        {
            StockLimitsWindow limits;
            // The limits window offers all warehouses plus the store. The shortage window has no
            // all-warehouses entry, so it starts on the store.
            QCOMPARE(limits.warehouseBox()->count(), 2);  // "全部仓库" and the store
            QCOMPARE(limits.warehouseBox()->itemData(1).toLongLong(), store);
            ShortageWindow shortage;
            shortage.setAttribute(Qt::WA_DeleteOnClose, false);
            QCOMPARE(shortage.warehouseBox()->count(), 1);
            QCOMPARE(shortage.warehouse(), store);
            // Of A, B and C all short against 20, only A is offered to this operator.
            QCOMPARE(shortage.grid()->rowCount(), 1);
            QCOMPARE(shortage.grid()->value(0, QStringLiteral("wpid")).toLongLong(), a);
        }
        App().session = admin;
        db->exec(QStringLiteral("DELETE FROM SYS_JBXXSQ"));
        db->exec(QStringLiteral("DELETE FROM JC_KCSX"));
    }

    void shortageToPurchaseOrder()
    {
        // Minimum 10: A with 4 is short 6, C without stock 10, B with 12 is not listed.
        for (qint64 i : {a, b, c})
            SaveStockLimit(*db, test::administrator(), {store, i, 10, 0});
        ShortageWindow w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.setWarehouse(store);
        DataGrid* g = w.grid();
        QCOMPARE(g->rowCount(), 2);
        QCOMPARE(g->value(0, QStringLiteral("wp_no")).toString(), QStringLiteral("A"));
        QCOMPARE(g->value(0, QStringLiteral("ynsl")).toDouble(), 4.0);
        QCOMPARE(g->value(0, QStringLiteral("qks")).toDouble(), 6.0);
        QCOMPARE(g->value(1, QStringLiteral("wp_no")).toString(), QStringLiteral("C"));
        QCOMPARE(g->value(1, QStringLiteral("qks")).toDouble(), 10.0);
        QCOMPARE(g->value(1, QStringLiteral("dw_mc")).toString(), QStringLiteral("南方钢铁"));
        // The footer sums the shortages, 6 + 10 = 16.
        QCOMPARE(g->footerText(QStringLiteral("qks")).toDouble(), 16.0);
        // The other warehouse has no limits, so nothing is short there.
        w.setWarehouse(other);
        QCOMPARE(g->rowCount(), 0);
        w.setWarehouse(store);

        MessageLog::clear();
        // With no row ticked no order is made, and null is returned.
        QVERIFY(!w.generateOrder());
        QCOMPARE(MessageLog::last(), QStringLiteral("请先选择要采购的物品"));

        // Ticked: a new purchase order, unsaved, ordering the shortages from the usual supplier.
        w.setTicked(0, true);
        w.setTicked(1, true);
        // QPointer becomes null if the order window is deleted, which is why it is tested before
        // close() at the end.
        QPointer<OrderEntry> order = w.generateOrder();
        QVERIFY2(order, qPrintable(MessageLog::last()));
        QCOMPARE(order->kind(), int(OrderKind::Purchase));
        QCOMPARE(order->documentId(), qint64(0));
        QVERIFY(order->hasUnsavedChanges());
        QCOMPARE(order->warehouseId(), store);
        // The unit is the supplier stored on the items, and the warehouse is the one the list was
        // built for.
        QCOMPARE(order->unitId(), supplier);
        const OrderForm f = order->currentOrder();
        QCOMPARE(f.lines.size(), 2);
        QCOMPARE(f.lines[0].itemId, a);
        QCOMPARE(f.lines[0].quantity, 6.0);
        QCOMPARE(f.lines[1].itemId, c);
        QCOMPARE(f.lines[1].quantity, 10.0);
        QCOMPARE(order->lineText(0, QStringLiteral("wp_no")), QStringLiteral("A"));
        // No XS_DD row exists yet: the order lives only in the window.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM XS_DD")), qint64(0));

        // Saved and approved there: ordered, no longer short, the list follows.
        QVERIFY2(order->saveAndPost(), qPrintable(MessageLog::last()));
        QCOMPARE(g->rowCount(), 0);
        if (order)
            order->close();
    }

    // The demo company shows a shortage list (and the tour a non-empty one).
    void demoCompanyHasShortages()
    {
        // A separate fresh database holds the demo company, so the class's own data does not
        // count.
        auto demo = test::fresh();
        LoadDemoCompany(*demo);
        const ListQuery q = ShortageListQuery(2, Session{});
        Rows r = demo->exec(q.sql, q.values);
        QStringList short_;
        // Each shortage is collected as "wp_no:qks" so that a failure shows what was listed.
        while (r.next())
            short_ << r.value(QStringLiteral("wp_no")).toString() + QLatin1Char(':') + QString::number(r.value(QStringLiteral("qks")).toDouble());
        QVERIFY2(short_.size() >= 2, qPrintable(short_.join(QLatin1Char(' '))));
    }
};

HANLIN_GUI_TEST_MAIN(TstLimitWindows)
#include "tst_limitwindows.moc"
