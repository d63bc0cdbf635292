/*
 * Browses and maintains the item master as a category tree beside an item list. levels_ holds the
 * path of codes from the root down to the category being listed, and reload lists level() into the
 * grid. The tree loads children lazily, once per node, through LoadedRole. syncTree selects the
 * node for the current level while syncing_ is set, so that the tree's change signal does not list
 * a second time. Toolbar and pop-up commands call the item functions on App().db inside Guarded,
 * then reload the list and refresh or rebuild the tree. Activating a plain item edits it in Browse
 * mode; in the other modes it emits chosen.
 */
#include "masterdata/itemmanagementwindow.h"

#include "common/appcontext.h"
#include "common/dialogbuttons.h"
#include "common/buttonpermissions.h"
#include "common/datagrid.h"
#include "common/fieldsettings.h"
#include "common/gridfinddialog.h"
#include "common/messages.h"
#include "masterdata/codetree.h"
#include "masterdata/itemdialogs.h"
#include "masterdata/itementrywindow.h"
#include "masterdata/items.h"
#include "masterdata/itemwindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace hl {

namespace {

// One name is used both for the hosted window and for the field-settings menu of the grid.
const QString kWindow = QStringLiteral("Tfrm_wpfl");
// drillDown ignores a category whose path would be longer than this, which allows the root plus
// five code segments.
constexpr int kMaxLevels = 6;     // the level stack, "00000" included
// reload reads 0 as "keep the current row", so -1 is used to force the first row: locate is tried
// only for positive ids.
constexpr qint64 kFirstRow = -1;  // a locate id no item has
// Tree items carry their category code under CodeRole. LoadedRole marks that their children have
// already been fetched.
constexpr int CodeRole = Qt::UserRole;
constexpr int LoadedRole = Qt::UserRole + 1;

// The codes from the root down to the code: "00000", "00001", "0000100002", ...
QStringList pathTo(const QString& code)
{
    // Example, with five-character segments: "0000100002" gives n=5 → "00001" and n=10 →
    // "0000100002", so the result is ["00000", "00001", "0000100002"]. A trailing piece shorter
    // than a segment is never added.
    QStringList path{CodeTrees::Root};
    if (code == CodeTrees::Root)
        return path;
    for (int n = CodeTrees::SegmentLength; n <= code.size(); n += CodeTrees::SegmentLength)
        path << code.left(n);
    return path;
}

}  // namespace

ItemManagementWindow::ItemManagementWindow(Mode mode, QWidget* parent)
    : HostedWindow(kWindow, QStringLiteral("物品管理"), parent), mode_(mode)
{
    setMinimumSize(900, 520);
    // The window opens at the root category.
    levels_ << CodeTrees::Root;

    // Toolbar.
    auto* toolbar = new ButtonRow(this);
    QPushButton* select = toolbar->add(QStringLiteral("sel"), QStringLiteral("选择"));
    // "选择" only makes sense when the window is used to pick an item.
    select->setVisible(mode_ != Browse);
    QPushButton* add = toolbar->add(QStringLiteral("add"), QStringLiteral("新增.&A"));
    QPushButton* edit = toolbar->add(QStringLiteral("edt"), QStringLiteral("编辑.&E"));
    QPushButton* del = toolbar->add(QStringLiteral("del"), QStringLiteral("删除"));
    QPushButton* addBelow = toolbar->add(QStringLiteral("add1"), QStringLiteral("分类新增"));
    QPushButton* findTool = toolbar->add(QStringLiteral("find"), QStringLiteral("查找"));
    // Production commands stay reachable from the pop-up menu only.
    QPushButton* module = toolbar->add(QStringLiteral("Action1"), QStringLiteral("生产模块"));
    module->setVisible(false);
    QPushButton* bom = toolbar->add(QStringLiteral("Action2"), QStringLiteral("BOM清单"));
    bom->setVisible(false);
    QPushButton* back = toolbar->addRight(QStringLiteral("undo"), QStringLiteral("返回"));
    // button() searches this list by visible text.
    buttons_ = {select, add, edit, del, addBelow, findTool, module, bom, back};
    ProtectButtons(this, {add, edit, del, addBelow});

    // Tree.
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("tv"));
    tree_->setHeaderHidden(true);
    tree_->setMinimumWidth(180);

    // Find bar.
    findField_ = new QComboBox(this);
    findField_->setObjectName(QStringLiteral("cmb_field"));
    findField_->addItem(QStringLiteral("物品编号"), QStringLiteral("WP_NO"));
    findField_->addItem(QStringLiteral("物品名称"), QStringLiteral("WP_MC"));
    findField_->addItem(QStringLiteral("规格"), QStringLiteral("WP_GG"));
    findField_->addItem(QStringLiteral("型号"), QStringLiteral("WP_XH"));
    findText_ = new QLineEdit(this);
    findText_->setObjectName(QStringLiteral("edt_find"));
    locate_ = new QRadioButton(QStringLiteral("定位"), this);
    filter_ = new QRadioButton(QStringLiteral("过滤"), this);
    locate_->setChecked(true);
    allScope_ = new QCheckBox(QStringLiteral("所有范围内"), this);
    QPushButton* findButton = MakeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("查找"));
    QPushButton* copyButton = MakeButton(this, QStringLiteral("Button1"), QStringLiteral("导入"));
    copyButton->setToolTip(QStringLiteral("从生产物料(ptype)导入物料资料"));
    auto* findBar = new QHBoxLayout;
    findBar->addWidget(findField_);
    findBar->addWidget(findText_, 1);
    findBar->addWidget(locate_);
    findBar->addWidget(filter_);
    findBar->addWidget(allScope_);
    findBar->addWidget(findButton);
    findBar->addWidget(copyButton);

    // Grid.
    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGridEh1"));
    grid_->setColumns({GridColumn{QStringLiteral("WP_SFXJ"), QStringLiteral("标志"), 40},
                       GridColumn{QStringLiteral("wp_mc1"), QStringLiteral("上级类型"), 110, false, true},
                       GridColumn{QStringLiteral("WP_XH"), QStringLiteral("型号"), 100},
                       GridColumn{QStringLiteral("WP_NO"), QStringLiteral("物品编号"), 110},
                       GridColumn{QStringLiteral("WP_MC"), QStringLiteral("物品名称"), 180, false, true},
                       GridColumn{QStringLiteral("WP_GG"), QStringLiteral("规格"), 100},
                       GridColumn{QStringLiteral("WP_JLDW"), QStringLiteral("计量单位"), 70},
                       GridColumn{QStringLiteral("WP_BZ"), QStringLiteral("产品描述"), 160, false, true},
                       GridColumn{QStringLiteral("WP_TYF"), QStringLiteral("停用否"), 55, false, false, true},
                       GridColumn{QStringLiteral("wp_aqkc"), QStringLiteral("安全库存"), 80},
                       GridColumn{QStringLiteral("WP_CCBM"), QStringLiteral("层次编码"), 120},
                       GridColumn{QStringLiteral("WP_SJBM"), QStringLiteral("上级编码"), 120},
                       GridColumn{QStringLiteral("ID"), QStringLiteral("ID"), 60}});
    // Codes and id serve the drill-down, cut and paste; they are not shown.
    for (const char* hidden : {"WP_CCBM", "WP_SJBM", "ID"})
        grid_->view()->setColumnHidden(grid_->model()->fieldIndex(QString::fromLatin1(hidden)), true);
    setSettingsGrid(grid_);
    // A click on a title opens the column's find dialog (which also sorts).
    QHeaderView* header = grid_->view()->horizontalHeader();
    // Removes the grid's own handling of header clicks, so that a click only opens the find
    // dialog.
    disconnect(header, &QHeaderView::sectionClicked, grid_, nullptr);
    connect(header, &QHeaderView::sectionClicked, this, [this](int logical) {
        // Guards against a section index outside the model's columns.
        if (logical >= 0 && logical < grid_->model()->columnCount())
            ShowGridFindDialog(this, grid_, grid_->model()->columns().at(logical).field);
        updateStatus();
    });

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("StatusBar1"));

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(findBar);
    rightLayout->addWidget(grid_, 1);
    auto* split = new QSplitter(this);
    split->addWidget(tree_);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 760});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(split, 1);
    layout->addWidget(status_);

    // Pop-up menu: the field settings first, then the item commands.
    menu_ = AddFieldSettingsMenu(grid_, kWindow, true);
    // Drops the settings menu's own export and print entries; the menu built below adds its own.
    for (QAction* a : menu_->actions())
        if (a->text() == QStringLiteral("导出EXCEL") || a->text() == QStringLiteral("打印"))
            menu_->removeAction(a);  // replaced below: the print has its own title
    // Adds a named menu action wired to slot; the names let other code find the actions.
    auto item = [&](const char* name, const QString& text, auto slot) {
        QAction* a = menu_->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    menu_->addSeparator();
    item("N15", QStringLiteral("禁用"), [this] { stopItem(); });
    item("N16", QStringLiteral("反禁用"), [this] { unstopItems(); });
    menu_->addSeparator();
    item("N7", QStringLiteral("剪切"), [this] { cut(); });
    item("A1", QStringLiteral("粘贴"), [this] { paste(); });
    menu_->addSeparator();
    item("N8", QStringLiteral("批量更改物料"), [this] { batchChange(); });
    item("N9", QStringLiteral("批量删除"), [this] { batchDelete(); });
    item("N11", QStringLiteral("批量设置安全库存"), [this] { batchSafetyStock(); });
    menu_->addSeparator();
    item("N1", QStringLiteral("打印"), [this] { print(); });
    item("Excel1", QStringLiteral("导出Excel"), [this] { exportExcel(); });
    item("Excel2", QStringLiteral("导入Excel"), [this] { importExcel(); });
    menu_->addSeparator();
    item("Action1", QStringLiteral("生产模块"), [this] { productionModule(); });
    item("Action2", QStringLiteral("BOM清单"), [this] { bomList(); });
    // The bill-of-materials windows are not there yet.
    for (QAction* a : {item("BOM1", QStringLiteral("反查BOM"), [] {}), item("BOM2", QStringLiteral("BOM查询"), [] {})}) {
        a->setEnabled(false);
        a->setToolTip(NotProvidedText());
    }
    menu_->setToolTipsVisible(true);
    menu_->addSeparator();
    item("N10", QStringLiteral("修复代码"), [this] { repairCodes(); });
    // "粘贴" only has something to do after "剪切".
    connect(menu_, &QMenu::aboutToShow, this, [this] {
        if (QAction* p = command(QStringLiteral("粘贴")))
            p->setEnabled(!cut_.isEmpty());
    });

    connect(select, &QPushButton::clicked, this, &ItemManagementWindow::choose);
    connect(add, &QPushButton::clicked, this, &ItemManagementWindow::addItem);
    connect(edit, &QPushButton::clicked, this, &ItemManagementWindow::editItem);
    connect(del, &QPushButton::clicked, this, &ItemManagementWindow::deleteItem);
    connect(addBelow, &QPushButton::clicked, this, &ItemManagementWindow::addUnderCurrent);
    // With an empty search text the button only moves the focus to the text field.
    connect(findTool, &QPushButton::clicked, this, [this] {
        if (findText_->text().trimmed().isEmpty())
            findText_->setFocus();
        else
            find();
    });
    connect(module, &QPushButton::clicked, this, &ItemManagementWindow::productionModule);
    connect(bom, &QPushButton::clicked, this, &ItemManagementWindow::bomList);
    connect(back, &QPushButton::clicked, this, &ItemManagementWindow::goBack);
    connect(findButton, &QPushButton::clicked, this, &ItemManagementWindow::find);
    connect(findText_, &QLineEdit::returnPressed, this, &ItemManagementWindow::find);
    connect(copyButton, &QPushButton::clicked, this, &ItemManagementWindow::importFromPtype);
    connect(grid_, &DataGrid::rowActivated, this, &ItemManagementWindow::drillDown);
    connect(grid_, &DataGrid::currentRowChanged, this, [this](int) { updateStatus(); });
    connect(grid_, &DataGrid::totalsChanged, this, &ItemManagementWindow::updateStatus);
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { nodeClicked(node); });
    // Moving by keyboard lists as well; a mouse press waits for the click.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        // syncing_ stops the setCurrentItem calls made by syncTree, refillTree and refreshNode
        // from listing again. A mouse press is left to itemClicked, so that one click lists only
        // once.
        if (!syncing_ && node && QApplication::mouseButtons() == Qt::NoButton)
            nodeClicked(node);
    });
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) { loadChildren(node); });

    refillTree();
    reload(kFirstRow);
}

QPushButton* ItemManagementWindow::button(const QString& text) const
{
    // Matches the full text, including any "&" mnemonic: "新增.&A" must be passed as written.
    for (QPushButton* b : buttons_)
        if (b->text() == text)
            return b;
    return nullptr;
}

QAction* ItemManagementWindow::command(const QString& text) const
{
    for (QAction* a : menu_->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// A missing or non-numeric ID reads as 0, which callers treat as "no item".
qint64 ItemManagementWindow::currentId() const { return grid_->currentValue(QStringLiteral("ID")).toLongLong(); }

QList<qint64> ItemManagementWindow::selectedIds() const
{
    QList<qint64> ids;
    for (const QString& id : grid_->selectedValues(QStringLiteral("ID")))
        ids << id.toLongLong();
    // With no explicit selection, the current row alone is used.
    if (ids.isEmpty() && currentId() > 0)
        ids << currentId();
    return ids;
}

// ---- tree -------------------------------------------------------------------

void ItemManagementWindow::loadChildren(QTreeWidgetItem* node)
{
    // Each node is fetched at most once. LoadedRole is set before the query, so a failed query is
    // not retried until refreshNode clears the mark.
    if (!node || node->data(0, LoadedRole).toBool() || !HasApp())
        return;
    node->setData(0, LoadedRole, true);
    QList<TreeNode> children;
    const QString code = node->data(0, CodeRole).toString();
    if (!Guarded(this, [&] { children = ItemTreeChildren(*App().db, App().session, code); }))
        return;
    for (const TreeNode& c : children) {
        // A child with an empty name shows its code. Every child gets an expand indicator until
        // its own load shows whether it has children.
        auto* child = new QTreeWidgetItem(node, {c.name.isEmpty() ? c.code : c.name});
        child->setData(0, CodeRole, c.code);
        child->setToolTip(0, c.code);
        child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    // Once this node is loaded, its indicator disappears if it turned out to have no children.
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void ItemManagementWindow::refreshNode(QTreeWidgetItem* node)
{
    if (!node)
        return;
    // Rebuilds a node's children from the database. It keeps the node's expanded state, and the
    // root is always left expanded.
    const bool wasExpanded = node->isExpanded();
    // The previous syncing_ value is restored rather than cleared, because this may run inside
    // another syncing scope.
    const bool wasSyncing = syncing_;
    syncing_ = true;
    qDeleteAll(node->takeChildren());
    node->setData(0, LoadedRole, false);
    loadChildren(node);
    node->setExpanded(wasExpanded || node == tree_->topLevelItem(0));
    syncing_ = wasSyncing;
}

void ItemManagementWindow::refillTree()
{
    syncing_ = true;
    tree_->clear();
    auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("所有物料")});
    root->setData(0, CodeRole, CodeTrees::Root);
    loadChildren(root);
    root->setExpanded(true);
    syncing_ = false;
    syncTree();
}

// Walks the path, loading each level as it goes. It stops at the deepest node that exists, so the
// result can be an ancestor of code. Callers compare CodeRole to tell an exact match.
QTreeWidgetItem* ItemManagementWindow::nodeOf(const QString& code)
{
    QTreeWidgetItem* node = tree_->topLevelItem(0);
    if (!node)
        return nullptr;
    const QStringList path = pathTo(code);
    for (int i = 1; i < path.size(); ++i) {
        loadChildren(node);
        QTreeWidgetItem* next = nullptr;
        for (int c = 0; c < node->childCount() && !next; ++c)
            if (node->child(c)->data(0, CodeRole).toString() == path.at(i))
                next = node->child(c);
        if (!next)
            break;
        node = next;
    }
    return node;
}

void ItemManagementWindow::syncTree()
{
    syncing_ = true;
    // Expands every ancestor of the level's node, then selects the node, all with syncing_ set.
    QTreeWidgetItem* node = nodeOf(level());
    for (QTreeWidgetItem* p = node ? node->parent() : nullptr; p; p = p->parent())
        p->setExpanded(true);
    if (node)
        tree_->setCurrentItem(node);
    syncing_ = false;
}

void ItemManagementWindow::nodeClicked(QTreeWidgetItem* node)
{
    if (!node)
        return;
    loadChildren(node);
    const QString code = node->data(0, CodeRole).toString();
    // A click replaces the whole level path and clears any filter before listing.
    levels_ = pathTo(code);
    grid_->setFilter(QString(), QString());
    reload(kFirstRow);
}

// ---- list -------------------------------------------------------------------

void ItemManagementWindow::updateStatus()
{
    // Adds the count of cut items while a cut is pending.
    QString text = grid_->recordPosition();
    if (!cut_.isEmpty())
        text += QStringLiteral("    已剪切%1条").arg(cut_.size());
    status_->setText(text);
}

void ItemManagementWindow::reload(qint64 locateId)
{
    // 0 keeps the current row.
    if (!locateId)
        locateId = currentId();
    // Any search over all items ends here, because the list goes back to the level.
    searching_ = false;
    if (HasApp()) {
        const ItemQuery q = ItemListQuery(App().session, level());
        Guarded(this, [&] { grid_->load(*App().db, q.sql, q.values); });
    }
    bool found = false;
    // If the id is not positive or is not found, the first row is selected when the list has any
    // rows.
    Guarded(this, [&] { found = locateId > 0 && grid_->locate(QStringLiteral("ID"), locateId); });
    if (!found && !grid_->isEmpty())
        grid_->view()->selectRow(0);
    updateStatus();
}

void ItemManagementWindow::drillDown(int modelRow)
{
    if (modelRow < 0)
        return;
    grid_->setCurrentRow(modelRow);
    // A category row opens its level. For example, a row coded "0000100002" sets levels_ to the
    // three-entry path and lists it. A plain row is edited or chosen instead.
    if (IsGroupMark(grid_->value(modelRow, QStringLiteral("WP_SFXJ")))) {
        const QStringList path = pathTo(grid_->value(modelRow, QStringLiteral("WP_CCBM")).toString());
        if (path.size() > kMaxLevels)
            return;
        levels_ = path;
        grid_->setFilter(QString(), QString());
        reload(kFirstRow);
        syncTree();
        return;
    }
    if (mode_ == Browse)
        editItem();
    else
        choose();
}

void ItemManagementWindow::goBack()
{
    grid_->setFilter(QString(), QString());
    // The order of cases matters: first leave a search, then leave the window at the root, and
    // only then pop one level.
    if (searching_) {
        // Out of the search over all items, back to the level.
        reload(kFirstRow);
        return;
    }
    // At the root, backedOut is always emitted; only Browse mode closes the window.
    if (levels_.size() <= 1) {
        emit backedOut();
        if (mode_ == Browse)
            close();
        return;
    }
    // Example: levels_ ["00000","00001"] pops "00001", lists the root, and then selects the row
    // whose WP_CCBM is "00001", the category just left.
    const QString left = levels_.takeLast();
    reload(kFirstRow);
    Guarded(this, [&] { grid_->locate(QStringLiteral("WP_CCBM"), left); });
    syncTree();
    updateStatus();
}

void ItemManagementWindow::choose()
{
    const qint64 id = currentId();
    if (id <= 0 || !HasApp())
        return;
    // Only ChooseItemMode checks that the item may be chosen; other choosing modes emit it
    // directly.
    if (mode_ == ChooseItemMode && !Guarded(this, [&] { CheckItemSelectable(*App().db, id); }))
        return;
    emit chosen(id);
}

// The category the list shows: the parent of its rows, the level when empty.
QString ItemManagementWindow::targetParent() const
{
    const QString parent = grid_->currentValue(QStringLiteral("WP_SJBM")).toString();
    // The parent is used only when a row is current and the row has one; otherwise level() is
    // used.
    return grid_->currentRow() >= 0 && !parent.isEmpty() ? parent : level();
}

// ---- item commands -------------------------------------------------------------

void ItemManagementWindow::addItem()
{
    // The current row serves as a template for the new item.
    ItemForm form = NewItemForm(level());
    // The current row is the starting point of the new item.
    if (grid_->currentRow() >= 0) {
        form.number = grid_->currentValue(QStringLiteral("WP_NO")).toString();
        form.name = grid_->currentValue(QStringLiteral("WP_MC")).toString();
        form.model = grid_->currentValue(QStringLiteral("WP_XH")).toString();
        form.standard = grid_->currentValue(QStringLiteral("WP_GG")).toString();
        form.unit = grid_->currentValue(QStringLiteral("WP_JLDW")).toString();
    }
    // A non-zero id is the new item. The level's node is refreshed because the new item may be a
    // new category below it.
    if (const qint64 id = OpenNewItemEntry(this, form)) {
        reload(id);
        refreshNode(nodeOf(level()));
        syncTree();
    }
}

void ItemManagementWindow::addUnderCurrent()
{
    const int row = grid_->currentRow();
    if (row < 0) {
        ShowInfo(this, QStringLiteral("没有选择记录"));
        return;
    }
    const qint64 rowId = currentId();
    // The new item's parent is the current row's own code, which turns that row into a category.
    // rowId is taken first so that reload can reselect that row.
    ItemForm form = NewItemForm(grid_->value(row, QStringLiteral("WP_CCBM")).toString());
    form.number = grid_->value(row, QStringLiteral("WP_NO")).toString();
    form.name = grid_->value(row, QStringLiteral("WP_MC")).toString();
    form.model = grid_->value(row, QStringLiteral("WP_XH")).toString();
    form.standard = grid_->value(row, QStringLiteral("WP_GG")).toString();
    form.unit = grid_->value(row, QStringLiteral("WP_JLDW")).toString();
    if (!OpenNewItemEntry(this, form))
        return;
    // The row is a category now: a node below the level's node.
    reload(rowId);
    refreshNode(nodeOf(level()));
    syncTree();
}

void ItemManagementWindow::editItem()
{
    const qint64 id = currentId();
    if (id <= 0)
        return;
    if (!ShowItem(this, id, true))
        return;
    reload(id);
    // The tree is renamed only if the edited row is still current, is a category, and has an
    // exactly matching node.
    if (grid_->currentValue(QStringLiteral("ID")).toLongLong() == id && IsGroupMark(grid_->currentValue(QStringLiteral("WP_SFXJ")))) {
        const QString code = grid_->currentValue(QStringLiteral("WP_CCBM")).toString();
        QTreeWidgetItem* node = nodeOf(code);
        if (node && node->data(0, CodeRole).toString() == code)
            node->setText(0, grid_->currentValue(QStringLiteral("WP_MC")).toString());
    }
}

void ItemManagementWindow::deleteItem()
{
    const int row = grid_->currentRow();
    if (row < 0) {
        ShowInfo(this, QStringLiteral("没有要删除的记录"));
        return;
    }
    if (!Confirm(this, QStringLiteral("删除当前记录吗?")) || !HasApp())
        return;
    const qint64 id = grid_->value(row, QStringLiteral("ID")).toLongLong();
    const QString code = grid_->value(row, QStringLiteral("WP_CCBM")).toString();
    if (!Guarded(this, [&] { DeleteItem(*App().db, App().session, id); }))
        return;
    // The row is removed from the loaded list; no reload takes place.
    grid_->model()->removeRowAt(row);
    syncing_ = true;
    // The code check makes sure that only the exact node is deleted, never an ancestor. The parent
    // check keeps the root.
    if (QTreeWidgetItem* node = nodeOf(code); node && node->parent() && node->data(0, CodeRole).toString() == code)
        delete node;  // a category mark left without children
    // The last item of a category gone: the category is a plain item again.
    if (grid_->model()->rowCount() == 0 && level() != CodeTrees::Root)
        if (QTreeWidgetItem* node = nodeOf(level()); node && node->parent() && node->data(0, CodeRole).toString() == level())
            delete node;
    syncing_ = false;
    syncTree();
    updateStatus();
}

void ItemManagementWindow::find()
{
    const QString field = findField_->currentData().toString();
    const QString text = findText_->text().trimmed();
    // "所有范围内" replaces the list with every item and sets searching_, so that "返回" goes back to the
    // level.
    if (allScope_->isChecked() && HasApp()) {
        const ItemQuery q = AllItemsQuery(App().session);
        if (!Guarded(this, [&] { grid_->load(*App().db, q.sql, q.values); }))
            return;
        searching_ = true;
        if (!grid_->isEmpty())
            grid_->view()->selectRow(0);
    }
    // "过滤" narrows the list, even with empty text. "定位" only moves to the first match, and only
    // when text was given.
    if (filter_->isChecked())
        grid_->setFilter(field, text);
    else if (!text.isEmpty()) {
        bool found = false;
        if (Guarded(this, [&] { found = grid_->locate(field, text); }) && !found)
            ShowInfo(this, QStringLiteral("没有找到记录"));
    }
    updateStatus();
}

void ItemManagementWindow::stopItem()
{
    const int row = grid_->currentRow();
    if (row < 0 || !HasApp())
        return;
    const qint64 id = grid_->value(row, QStringLiteral("ID")).toLongLong();
    if (!Guarded(this, [&] { StopItem(*App().db, App().session, id); }))
        return;
    // The row is removed from the loaded list; no reload takes place.
    grid_->model()->removeRowAt(row);  // stopped items are not listed
    updateStatus();
}

void ItemManagementWindow::unstopItems()
{
    StoppedItemsDialog dlg(this);
    // reload() without an id keeps the current row.
    if (dlg.exec() == QDialog::Accepted)
        reload();
}

void ItemManagementWindow::print() { grid_->printWithPreview(this, QStringLiteral("物品资料打印")); }

void ItemManagementWindow::exportExcel()
{
    // Any filter is cleared, and the status updated, before the export dialog opens.
    grid_->setFilter(QString(), QString());
    updateStatus();
    grid_->exportWithDialog(this);
}

void ItemManagementWindow::importExcel()
{
    if (!OpenItemImport(this, targetParent()))
        return;
    reload();
    refreshNode(nodeOf(level()));
    syncTree();
}

void ItemManagementWindow::cut()
{
    // Each cut replaces the previous one. Only explicitly selected rows count here; unlike
    // selectedIds, the current row is not used as a fallback.
    cut_.clear();
    for (const QString& id : grid_->selectedValues(QStringLiteral("ID")))
        cut_ << id.toLongLong();
    updateStatus();
}

void ItemManagementWindow::paste()
{
    if (cut_.isEmpty() || !HasApp())
        return;
    const QString target = targetParent();
    bool ok = false;
    {
        // The wait indicator lives only inside this block, so it is gone before any message is
        // shown.
        WaitScope wait(QStringLiteral("正在处理粘贴，请稍候!!!"));
        ok = Guarded(this, [&] { MoveItems(*App().db, App().session, cut_, target); });
    }
    if (!ok)
        return;
    // After a move, the list goes to the target category and the whole tree is rebuilt, because
    // items may have left several branches.
    cut_.clear();
    levels_ = pathTo(target);
    refillTree();
    reload(kFirstRow);
    ShowInfo(this, QStringLiteral("粘贴成功"));
}

void ItemManagementWindow::batchChange()
{
    const QStringList ids = grid_->selectedValues(QStringLiteral("ID"));
    if (ids.isEmpty())
        return;
    const QStringList numbers = grid_->selectedValues(QStringLiteral("WP_NO"));
    const QStringList names = grid_->selectedValues(QStringLiteral("WP_MC"));
    const QStringList models = grid_->selectedValues(QStringLiteral("WP_XH"));
    const QStringList specs = grid_->selectedValues(QStringLiteral("WP_GG"));
    const QStringList units = grid_->selectedValues(QStringLiteral("WP_JLDW"));
    QList<ItemBatchRow> rows;
    // The lists are paired by index. QStringList::value gives an empty string where a list is
    // shorter than ids.
    for (int i = 0; i < ids.size(); ++i)
        rows.append({ids.at(i).toLongLong(), numbers.value(i), names.value(i), models.value(i), specs.value(i), units.value(i)});
    ItemBatchChangeWindow w(rows, this);
    if (w.exec() == QDialog::Accepted)
        reload();
}

void ItemManagementWindow::batchDelete()
{
    const QList<qint64> ids = selectedIds();
    if (ids.isEmpty()) {
        ShowInfo(this, QStringLiteral("没有要删除的记录"));
        return;
    }
    if (!Confirm(this, QStringLiteral("确定删除当前记录吗？")) || !HasApp())
        return;
    if (!Guarded(this, [&] { BatchDeleteItems(*App().db, App().session, ids); }))
        return;
    // The whole tree is rebuilt, because the deleted items may be categories in any branch, and
    // the list returns to its first row.
    refillTree();
    reload(kFirstRow);
}

void ItemManagementWindow::batchSafetyStock()
{
    const QList<qint64> ids = selectedIds();
    if (ids.isEmpty())
        return;
    SafetyStockDialog dlg(ids, this);
    if (dlg.exec() == QDialog::Accepted)
        reload();
}

void ItemManagementWindow::repairCodes()
{
    if (!HasApp())
        return;
    int changed = 0;
    bool ok = false;
    {
        WaitScope wait(QStringLiteral("正在处理，请稍候!!!"));
        // changed holds the count of records RepairItemCodes reports, which is shown once the tree
        // and list are rebuilt.
        ok = Guarded(this, [&] { changed = RepairItemCodes(*App().db, App().session); });
    }
    if (!ok)
        return;
    refillTree();
    reload();
    ShowInfo(this, QStringLiteral("修复完成，修正了%1条记录").arg(changed));
}

void ItemManagementWindow::importFromPtype()
{
    if (!HasApp())
        return;
    int added = 0;
    bool ok = false;
    {
        WaitScope wait(QStringLiteral("正在处理"));
        // added is the count ImportFromPtype reports, which is shown after the rebuild.
        ok = Guarded(this, [&] { added = ImportFromPtype(*App().db, App().session); });
    }
    if (!ok)
        return;
    refillTree();
    reload();
    ShowInfo(this, QStringLiteral("导入完成，新增%1条物料").arg(added));
}

void ItemManagementWindow::productionModule()
{
    const qint64 id = currentId();
    if (id <= 0 || !HasApp())
        return;
    // Runs the allowance check on the current item before showing the not-provided notice.
    if (!Guarded(this, [&] { CheckProductionModuleAllowed(*App().db, id); }))
        return;
    ShowNotProvided(this);
}

void ItemManagementWindow::bomList()
{
    if (!HasApp())
        return;
    // An empty list passes 0 as the id to the check.
    const qint64 id = !grid_->isEmpty() ? currentId() : 0;
    if (Guarded(this, [&] { CheckBomListAllowed(*App().db, id); }))
        ShowNotProvided(this);
}

}  // namespace hl
