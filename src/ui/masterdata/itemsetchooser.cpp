/*
 * Builds the modal item chooser from three parts: a category tree that loads lazily, a search bar
 * and an item grid with tick boxes, all filled through the itemsetqueries queries. A search, a
 * tree click and opening a group each replace the grid's rows. groups_ is a stack of the groups
 * opened by double-click: activate pushes onto it, goBack pops from it, and every search or tree
 * listing clears it. choose gathers the ticked rows into chosen_ and accepts, so callers read
 * chosenIds only after exec returns Accepted. RegisterDocumentChoosers hands this dialog, and the
 * unit, staff and dictionary pickers, to the shared chooser registry.
 */
#include "masterdata/itemsetchooser.h"

#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/enterkeys.h"
#include "common/hostedwindow.h"
#include "common/messages.h"
#include "masterdata/codetree.h"
#include "masterdata/items.h"
#include "masterdata/itemsetqueries.h"
#include "masterdata/itemwindows.h"
#include "masterdata/reference.h"
#include "masterdata/referencewindows.h"
#include "masterdata/unitwindows.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace hl {

namespace {

// Used both as the dialog's object name and as the key under which the grid's saved settings are
// applied.
const QString kWindow = QStringLiteral("Tfrm_wpset");
// Each tree node keeps its code under kCodeRole; kExpandedRole marks a node whose children were
// already fetched.
constexpr int kCodeRole = Qt::UserRole;
constexpr int kExpandedRole = Qt::UserRole + 1;

// A row is a group when its WP_SFXJ mark is "*" once spaces are trimmed; any other value, empty
// included, counts as an item.
bool isGroup(const QVariant& mark) { return mark.toString().trimmed() == QLatin1String("*"); }

}  // namespace

ItemSetWindow::ItemSetWindow(const ItemSetRequest& request, QWidget* parent) : QDialog(parent), request_(request)
{
    setObjectName(kWindow);
    setWindowTitle(request.title.isEmpty() ? QStringLiteral("物品选择") : request.title);
    resize(980, 560);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("searchText"));
    rows_ = new QSpinBox(this);
    rows_->setObjectName(QStringLiteral("rows"));
    rows_->setRange(0, 100000);
    allItems_ = new QCheckBox(QStringLiteral("显示所有物料"), this);
    allItems_->setObjectName(QStringLiteral("allItems"));
    unitItems_ = new QCheckBox(QStringLiteral("只显示供应商设置的物料"), this);
    unitItems_->setObjectName(QStringLiteral("unitItems"));
    // The supplier filter needs a request with a unit. With unit 0 the box is disabled, and search
    // ignores it anyway.
    unitItems_->setEnabled(request.unit != 0);
    QPushButton* find = MakeButton(this, QStringLiteral("find"), QStringLiteral("查找"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("查找："), this));
    top->addWidget(search_, 1);
    top->addWidget(find);
    top->addWidget(new QLabel(QStringLiteral("显示行数"), this));
    top->addWidget(rows_);
    top->addWidget(allItems_);
    top->addWidget(unitItems_);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("tree"));
    tree_->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("所有物料")});
    // The root keeps CodeTrees::Root as its code. It is expanded at once so the first level shows,
    // but clicking it lists nothing.
    root->setData(0, kCodeRole, CodeTrees::Root);
    expand(root);
    root->setExpanded(true);
    // A region limits the list to a unit's items: no tree then.
    tree_->setVisible(!request.region);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("items"));
    // The first column is the tick box that choose reads and setTicked writes; its raw value is 1
    // or 0.
    GridColumn tick{QStringLiteral("wp_chk"), QStringLiteral("供选"), 40};
    tick.checkable = true;
    grid_->setColumns({tick,
        {QStringLiteral("WP_SFXJ"), QStringLiteral("下级否"), 50},
        {QStringLiteral("WP_NO"), QStringLiteral("物品编号"), 110},
        {QStringLiteral("WP_MC"), QStringLiteral("物品名称"), 160},
        {QStringLiteral("WP_XH"), QStringLiteral("型号"), 100},
        {QStringLiteral("WP_GG"), QStringLiteral("规格"), 100},
        {QStringLiteral("WP_JLDW"), QStringLiteral("计量单位"), 60},
        {QStringLiteral("dw_mc"), QStringLiteral("单位名称"), 120},
        {QStringLiteral("WP_BZ"), QStringLiteral("备注"), 120},
        {QStringLiteral("ID"), QStringLiteral("ID"), 40},
        {QStringLiteral("WP_CCBM"), QStringLiteral("层次编码"), 80}});
    // Counting the tick column as 0, columns 9 (ID) and 10 (WP_CCBM) are hidden. They stay in the
    // model because choose and activate read them.
    grid_->view()->setColumnHidden(9, true);
    grid_->view()->setColumnHidden(10, true);
    grid_->setEditable(true);
    // The grid is editable, but with no edit triggers no cell opens an editor by click or key.
    // Enter runs activate on the current row instead.
    grid_->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OnEnter(grid_->view(), [this] { activate(grid_->currentRow()); });

    auto* split = new QSplitter(this);
    split->addWidget(tree_);
    split->addWidget(grid_);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 760});

    auto* buttons = new ButtonRow(this);
    QPushButton* back = buttons->add(QStringLiteral("back"), QStringLiteral("返回"));
    QPushButton* items = buttons->add(QStringLiteral("items"), QStringLiteral("商品资料"));
    QPushButton* select = buttons->addRight(QStringLiteral("choose"), QStringLiteral("选中"));
    QPushButton* cancel = buttons->addRight(QStringLiteral("cancel"), QStringLiteral("取消"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    connect(find, &QPushButton::clicked, this, &ItemSetWindow::search);
    OnEnter(search_, [this] { search(); });
    connect(unitItems_, &QCheckBox::toggled, this, [this] { search(); });
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
        // Only a node with no children is expanded, and expand skips a node already marked, so
        // repeated clicks fetch each level once.
        if (node->childCount() == 0)
            expand(node);
        const QString code = node->data(0, kCodeRole).toString();
        if (code != CodeTrees::Root)
            showNode(code);
    });
    connect(grid_, &DataGrid::rowActivated, this, &ItemSetWindow::activate);
    connect(back, &QPushButton::clicked, this, &ItemSetWindow::goBack);
    connect(items, &QPushButton::clicked, this, &ItemSetWindow::openItems);
    connect(select, &QPushButton::clicked, this, &ItemSetWindow::choose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    ApplyGridSettingsOf(kWindow, grid_);
    // The list is filled before the dialog is shown; with the box still empty, this first search
    // uses an empty text.
    search();
    search_->setFocus();
}

void ItemSetWindow::expand(QTreeWidgetItem* node)
{
    // Without an application context, or for a node already fetched, nothing is queried.
    if (!HasApp() || node->data(0, kExpandedRole).toBool())
        return;
    // The mark is set before the query, so a node whose fetch failed is not fetched again and
    // stays without children.
    node->setData(0, kExpandedRole, true);
    QList<TreeNode> children;
    if (!Guarded(this, [&] { children = ItemTreeChildren(*App().db, App().session, node->data(0, kCodeRole).toString()); }))
        return;
    for (const TreeNode& c : children) {
        auto* child = new QTreeWidgetItem(node, {c.name});
        child->setData(0, kCodeRole, c.code);
    }
}

void ItemSetWindow::load(const QString& sql, const QVariantList& values)
{
    if (!HasApp())
        return;
    Guarded(this, [&] {
        grid_->load(*App().db, sql, values);
        // fetchAll pulls every row into the model, so choose, which walks rowCount, sees all
        // ticked rows and not only the first fetched batch.
        grid_->fetchAll();
    });
}

void ItemSetWindow::search()
{
    ItemSetSearch s;
    s.text = search_->text();
    s.region = request_.region;
    s.allItems = allItems_->isChecked();
    // unitItems is sent only when the request has a unit, whatever the box shows.
    s.unitItems = unitItems_->isChecked() && request_.unit != 0;
    s.unit = request_.unit;
    s.warehouse = request_.warehouse;
    s.rows = rows_->value();
    // A new search leaves any opened group, so "返回" afterwards closes the chooser.
    groups_.clear();
    const ListQuery q = ItemSetSearchQuery(s);
    load(q.sql, q.values);
    // The sort alternates because the flag flips after each sort: descending_ starts true, so the
    // first search sorts WP_NO ascending, the second descending, the third ascending again.
    grid_->sortBy(QStringLiteral("WP_NO"), descending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    descending_ = !descending_;
    if (!grid_->isEmpty())
        grid_->setCurrentRow(0);
}

void ItemSetWindow::showNode(const QString& code)
{
    // Listing a tree node also leaves any opened group.
    groups_.clear();
    const ListQuery q = ItemSetMembersQuery(code);
    load(q.sql, q.values);
}

void ItemSetWindow::activate(int row)
{
    if (row < 0 || !HasApp())
        return;
    if (isGroup(grid_->value(row, QStringLiteral("WP_SFXJ")))) {
        const QString code = grid_->value(row, QStringLiteral("WP_CCBM")).toString();
        // A group opens only when ItemGroupHasMembers reports members. An empty group or a failed
        // check leaves the list unchanged and pushes nothing onto groups_.
        bool members = false;
        if (!Guarded(this, [&] { members = ItemGroupHasMembers(*App().db, code); }) || !members)
            return;
        groups_ << code;
        const ListQuery q = ItemSetGroupQuery(code);
        load(q.sql, q.values);
        return;
    }
    // An item row is ticked and choose runs at once, so any rows ticked earlier are taken along
    // with it.
    setTicked(row, true);
    choose();
}

void ItemSetWindow::goBack()
{
    // Example: with groups A then B opened, the first "返回" lists A again, the second runs search,
    // and the third closes the dialog.
    if (groups_.isEmpty()) {
        reject();
        return;
    }
    groups_.removeLast();
    if (groups_.isEmpty()) {
        search();
        return;
    }
    const ListQuery q = ItemSetGroupQuery(groups_.last());
    load(q.sql, q.values);
}

void ItemSetWindow::setTicked(int row, bool on)
{
    // Writes the raw tick straight into the model, 1 or 0, the values choose tests with toInt.
    grid_->model()->setRaw(row, grid_->model()->fieldIndex(QStringLiteral("wp_chk")), on ? 1 : 0);
}

void ItemSetWindow::choose()
{
    const GridModel* m = grid_->model();
    const int tick = m->fieldIndex(QStringLiteral("wp_chk"));
    QList<qint64> ids;
    // With the tick column shown, every ticked row is taken. A single ticked group stops the whole
    // choice with a message, and the dialog stays open.
    if (!grid_->view()->isColumnHidden(tick)) {
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->raw(r, tick).toInt() == 0)
                continue;
            if (isGroup(grid_->value(r, QStringLiteral("WP_SFXJ")))) {
                ShowInfo(this, QStringLiteral("选择内容不合法!!!"));
                return;
            }
            ids << grid_->value(r, QStringLiteral("ID")).toLongLong();
        }
    } else {
        // With the tick column hidden, only the current row counts, and it must be an item row.
        const int row = grid_->currentRow();
        if (row < 0 || isGroup(grid_->value(row, QStringLiteral("WP_SFXJ")))) {
            ShowInfo(this, QStringLiteral("选择的内容不对"));
            return;
        }
        ids << grid_->value(row, QStringLiteral("ID")).toLongLong();
    }
    // chosen_ is set only on this path, just before accept; every refusal above returns with
    // chosen_ unchanged.
    chosen_ = ids;
    accept();
}

void ItemSetWindow::openItems()
{
    // The current ID is kept before the item window runs, so after the reload the cursor goes back
    // to the same item if it is still listed.
    const QVariant current = grid_->currentValue(QStringLiteral("ID"));
    ChooseItem(this, false);
    // The reload matches the chooser's state: the search again at the top level, otherwise the
    // members of the group opened last.
    if (groups_.isEmpty())
        search();
    else
        load(ItemSetGroupQuery(groups_.last()).sql, ItemSetGroupQuery(groups_.last()).values);
    if (current.isValid())
        grid_->locate(QStringLiteral("ID"), current);
}

void RegisterDocumentChoosers()
{
    RegisterDocumentUnitChooser([](QWidget* parent, const QString& kind, const QString& search, bool takeSingle) {
        return ChooseUnit(parent, kind, search, takeSingle);
    });
    RegisterItemSetChooser([](QWidget* parent, const ItemSetRequest& request) {
        ItemSetWindow chooser(request, parent);
        // The dialog lives only inside the lambda; a cancelled chooser gives an empty list.
        return chooser.exec() == QDialog::Accepted ? chooser.chosenIds() : QList<qint64>{};
    });
    RegisterStaffChooser([](QWidget* parent, const QString& text) -> std::optional<QString> {
        // The staff chooser gives back the staff name, not the id. No choice, no application
        // context or a failed load all give nullopt.
        const auto id = SearchStaff(parent, text);
        if (!id || !HasApp())
            return std::nullopt;
        QString name;
        if (!Guarded(parent, [&] { name = LoadStaff(*App().db, *id).name; }))
            return std::nullopt;
        return name;
    });
    RegisterDictionaryChooser([](QWidget* parent, const QString& type) { return PickDictionaryValue(parent, type); });
}

}  // namespace hl
