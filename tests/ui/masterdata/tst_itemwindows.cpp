// The item windows as a user meets them: the tree beside the list, the
// entry window behind "新增", delete, choosing, and an operator who sees
// only the item group granted to him.
#include "app/mainwindow.h"
#include "app/session.h"
#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "masterdata/itementrywindow.h"
#include "masterdata/itemmanagementwindow.h"
#include "masterdata/items.h"
#include "security/datascope.h"
#include "security/password.h"
#include "security/users.h"
#include "testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using namespace hl;

// Each test gets a fresh company from `init` with one tree: root, then 标准件 (C1) holding A-001 and
// A-002, then 原材料 (C2) holding the sub-category 板材 (C21), which holds B-001.
class TstItemWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    qint64 adminId = 0;
    // Ids of the three categories, kept for locating rows and for the grant.
    qint64 parts = 0, materials = 0, sheets = 0;

    // The parent is passed as a tree code, not an id, so callers pass `code(id)` of the category.
    // Returns the new item's id.
    qint64 add(const QString& parent, const QString& number, const QString& name)
    {
        ItemForm f = NewItemForm(parent);
        f.number = number;
        f.name = name;
        return SaveItem(*db, test::administrator(), f);
    }
    // The item's tree code: the parent value that `add` expects and the value that `level()` and
    // `levels()` are compared against.
    QString code(qint64 id) { return db->scalar(QStringLiteral("SELECT WP_CCBM FROM JC_WPINFO WHERE ID = ?"), {id}).toString(); }

    // Each call starts a session as the given operator, so that operator's grants decide what the
    // window shows. The fixed size and the wait for exposure give the mouse clicks on the tree and
    // the buttons real pixels to land on. A window that is not exposed only logs a warning.
    ItemManagementWindow* open(qint64 operatorId)
    {
        MainWindow* main = StartSession(*db, LoadSession(*db, operatorId));
        auto* w = new ItemManagementWindow;
        main->host(w);
        main->resize(1100, 700);
        main->show();
        if (!QTest::qWaitForWindowExposed(main))
            qWarning("main window not exposed");
        return w;
    }
    // The column index comes from the grid's own model, while rows are read through the view's
    // model, so the list follows whatever filter the view applies.
    static QStringList column(DataGrid* g, const QString& field)
    {
        // Rows as shown, after any filter.
        QStringList out;
        const int c = g->model()->fieldIndex(field);
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->view()->model()->index(r, c).data(Qt::EditRole).toString();
        return out;
    }
    static QStringList childNames(QTreeWidgetItem* node)
    {
        QStringList out;
        for (int i = 0; i < node->childCount(); ++i)
            out << node->child(i)->text(0);
        return out;
    }
    // Returns the first direct child with that text, or nullptr if there is none.
    static QTreeWidgetItem* child(QTreeWidgetItem* node, const QString& text)
    {
        for (int i = 0; i < node->childCount(); ++i)
            if (node->child(i)->text(0) == text)
                return node->child(i);
        return nullptr;
    }
    // Scrolls first so that `visualItemRect` lies inside the viewport; a click on an off-screen
    // rect would miss the node.
    static void click(QTreeWidget* tree, QTreeWidgetItem* node)
    {
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    }
    // Acts on the modal window of type T once it is shown; a window that
    // never turns up ends the wait instead of hanging the test.
    template <class T>
    static void onModal(std::function<void(T*)> act, int tries = 200)
    {
        // A modal window's exec does not return until the window closes, so this must be scheduled
        // before the click that opens it. The timer still fires inside the modal's event loop,
        // checking every 10 ms, up to 200 more times.
        QTimer::singleShot(10, [act, tries] {
            if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
                act(w);
                return;
            }
            // Each retry passes one try fewer. When the count reaches zero, whatever dialog is
            // modal is rejected, which returns control to the test.
            if (tries > 0)
                onModal<T>(act, tries - 1);
            else if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                other->reject();
        });
    }

private slots:
    // A fresh database per test, so every test starts from the same tree with no session left
    // over.
    void init()
    {
        db = test::fresh();
        MessageLog::setAutoAnswer(true);
        // Cleared so that `MessageLog::last()` only shows this test's messages.
        MessageLog::clear();
        adminId = SetFirstAdministrator(*db, QStringLiteral("admin-pw"));
        parts = add(CodeTrees::Root, QStringLiteral("C1"), QStringLiteral("标准件"));
        add(code(parts), QStringLiteral("A-001"), QStringLiteral("螺栓"));
        add(code(parts), QStringLiteral("A-002"), QStringLiteral("螺母"));
        materials = add(CodeTrees::Root, QStringLiteral("C2"), QStringLiteral("原材料"));
        sheets = add(code(materials), QStringLiteral("C21"), QStringLiteral("板材"));
        add(code(sheets), QStringLiteral("B-001"), QStringLiteral("冷轧钢板"));
    }
    void cleanup()
    {
        EndSession();
        db.reset();
    }

    void treeListsItsLevels()
    {
        ItemManagementWindow* w = open(adminId);
        QTreeWidget* tree = w->tree();
        QTreeWidgetItem* root = tree->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("所有物料"));
        QCOMPARE(childNames(root), QStringList({"标准件", "原材料"}));
        QCOMPARE(column(w->grid(), QStringLiteral("WP_MC")), QStringList({"标准件", "原材料"}));

        click(tree, child(root, QStringLiteral("标准件")));
        // Clicking a category makes its code the current level, so the grid lists its direct
        // children.
        QCOMPARE(w->level(), code(parts));
        QCOMPARE(column(w->grid(), QStringLiteral("WP_NO")), QStringList({"A-001", "A-002"}));
        QCOMPARE(column(w->grid(), QStringLiteral("wp_mc1")), QStringList({"标准件", "标准件"}));
        // Row 1 of the 2 items at this level is current.
        QCOMPARE(w->statusLabel()->text(), QStringLiteral("当前数据：【1/2】"));

        // Sub-categories are loaded when their node is first clicked.
        QTreeWidgetItem* raw = child(root, QStringLiteral("原材料"));
        // Before the click the node has no children, because sub-categories are loaded on first
        // click.
        QCOMPARE(raw->childCount(), 0);
        click(tree, raw);
        QCOMPARE(childNames(raw), QStringList({"板材"}));

        // A double click on a category goes down and the tree follows; "返回" comes back up.
        w->drillDown(0);
        QCOMPARE(w->levels(), QStringList({CodeTrees::Root, code(materials), code(sheets)}));
        QCOMPARE(column(w->grid(), QStringLiteral("WP_NO")), QStringList({"B-001"}));
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("板材"));
        // "返回" pops one level and leaves the grid's current row on the category it came from.
        QTest::mouseClick(w->button(QStringLiteral("返回")), Qt::LeftButton);
        QCOMPARE(w->level(), code(materials));
        QCOMPARE(w->grid()->currentValue(QStringLiteral("WP_MC")).toString(), QStringLiteral("板材"));
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("原材料"));

        // Filter over all items from the find bar.
        w->allScopeBox()->setChecked(true);
        w->filterButton()->setChecked(true);
        w->findField()->setCurrentIndex(1);
        w->findText()->setText(QStringLiteral("螺"));
        w->find();
        QCOMPARE(column(w->grid(), QStringLiteral("WP_NO")), QStringList({"A-001", "A-002"}));
    }

    void addAndDeleteThroughTheWindows()
    {
        ItemManagementWindow* w = open(adminId);
        click(w->tree(), child(w->tree()->topLevelItem(0), QStringLiteral("标准件")));
        w->grid()->setCurrentRow(1);  // 螺母: the starting point of the new item

        QString seededNumber;
        bool stayed = false;
        // Scheduled before the "新增" click at the next step, whose modal window would otherwise
        // block the test.
        onModal<ItemEntryWindow>([&](ItemEntryWindow* e) {
            // Read before it is overwritten: the window is seeded from the grid's current row, 螺母,
            // so it shows A-002.
            seededNumber = e->numberEdit()->text();
            e->numberEdit()->setText(QStringLiteral("A-003"));
            e->nameEdit()->setText(QStringLiteral("垫圈"));
            e->unitEdit()->setText(QStringLiteral("个"));
            QTest::mouseClick(e->saveButton(), Qt::LeftButton);
            // A new item leaves the window open on the next one, copied from it.
            stayed = e->isVisible() && e->nameEdit()->text() == QStringLiteral("垫圈");
            // Cancelling closes the modal window, which lets the "新增" click return.
            QTest::mouseClick(e->cancelButton(), Qt::LeftButton);
        });
        QTest::mouseClick(w->button(QStringLiteral("新增.&A")), Qt::LeftButton);
        QCOMPARE(seededNumber, QStringLiteral("A-002"));
        QVERIFY(stayed);
        // The last message comes from the save inside the modal window.
        QCOMPARE(MessageLog::last(), QStringLiteral("保存成功"));
        QCOMPARE(column(w->grid(), QStringLiteral("WP_NO")), QStringList({"A-001", "A-002", "A-003"}));
        QCOMPARE(w->grid()->currentValue(QStringLiteral("WP_MC")).toString(), QStringLiteral("垫圈"));
        // After the window closes, the grid stands on the new row, so `currentId` is the added
        // item.
        const qint64 added = w->currentId();
        // The new item's parent code is that of 标准件, the level it was added at.
        QCOMPARE(db->scalar(QStringLiteral("SELECT WP_SJBM FROM JC_WPINFO WHERE ID = ?"), {added}).toString(), code(parts));

        // The delete asks for confirmation, which the automatic answer accepts.
        QTest::mouseClick(w->button(QStringLiteral("删除")), Qt::LeftButton);
        QCOMPARE(MessageLog::last(), QStringLiteral("删除当前记录吗?"));
        QCOMPARE(column(w->grid(), QStringLiteral("WP_NO")), QStringList({"A-001", "A-002"}));
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE ID = ?"), {added}), 0);

        // A category with items is refused and stays listed.
        click(w->tree(), w->tree()->topLevelItem(0));
        w->grid()->locate(QStringLiteral("ID"), parts);
        QTest::mouseClick(w->button(QStringLiteral("删除")), Qt::LeftButton);
        QCOMPARE(MessageLog::last(), QStringLiteral("错误:有下级节点，故不能删除!!!"));
        QCOMPARE(w->grid()->rowCount(), 2);
    }

    void chooserRefusesCategories()
    {
        StartSession(*db, LoadSession(*db, adminId));
        ItemManagementWindow w(ItemManagementWindow::ChooseItemMode);
        // The window lives on the stack, so delete-on-close would free an object the stack frees
        // again.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy chosen(&w, &ItemManagementWindow::chosen);
        w.grid()->locate(QStringLiteral("ID"), parts);
        QTest::mouseClick(w.button(QStringLiteral("选择")), Qt::LeftButton);
        QCOMPARE(MessageLog::last(), QStringLiteral("错误:含有下级的不能选择"));
        QCOMPARE(chosen.count(), 0);
        // Drilling into 标准件 leaves the grid on an item row, which the chooser accepts.
        w.drillDown(w.grid()->currentRow());
        QTest::mouseClick(w.button(QStringLiteral("选择")), Qt::LeftButton);
        QCOMPARE(chosen.count(), 1);
        // The signal's first argument is the id of the grid's current row.
        QCOMPARE(chosen.at(0).at(0).toString(), w.grid()->currentValue(QStringLiteral("ID")).toString());
    }

    void scopedOperatorSeesHisGroup()
    {
        UserForm clerk;
        clerk.number = QStringLiteral("01");
        clerk.name = QStringLiteral("张伟");
        clerk.password = QStringLiteral("abc");
        // Marks the user as one whose view is limited to granted item groups.
        clerk.scoped = true;
        const qint64 clerkId = SaveUser(*db, test::administrator(), clerk);
        // Grants the 原材料 group by its id.
        GrantItemGroup(*db, test::administrator(), clerkId, materials);

        ItemManagementWindow* w = open(clerkId);
        QTreeWidgetItem* root = w->tree()->topLevelItem(0);
        QCOMPARE(childNames(root), QStringList({"原材料"}));
        QCOMPARE(column(w->grid(), QStringLiteral("WP_MC")), QStringList({"原材料"}));
        // Searching all items stays within the grant too.
        w->allScopeBox()->setChecked(true);
        w->filterButton()->setChecked(true);
        w->find();
        // With no find text set here, the all-items filter lists only the granted category, its
        // sub-category and that sub-category's item; nothing from 标准件 appears.
        QCOMPARE(column(w->grid(), QStringLiteral("WP_NO")), QStringList({"C2", "C21", "B-001"}));
    }
};

HANLIN_GUI_TEST_MAIN(TstItemWindows)
#include "tst_itemwindows.moc"
