/*
 * A drawing library window with a tree of drawing codes beside a grid that lists the drawings of
 * one level, plus search, add, edit, delete, unapprove, batch load and cut-and-paste moves.
 * levels_ is a stack of codes whose last entry is the level shown, starting at the root;
 * nodeClicked replaces it with a node's ancestry, descend pushes a code and back pops one. rows_
 * matches the grid model row for row, so actions map a model row to its DrawingRow through
 * drawingAt and must change both together. The delegate greys stopped rows and edits the status
 * column, writing changes through changeStatus after the editor closes.
 */
#include "masterdata/drawinglibrarywindow.h"

#include "common/appcontext.h"
#include "common/dialogbuttons.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "data/database.h"
#include "data/toolkit.h"
#include "masterdata/codetree.h"
#include "masterdata/drawingwindows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace hl {

namespace {

const QString kWindow = QStringLiteral("Tfrm_tkgl");
constexpr int kMaxLevels = 6;  // the level stack, "00000" included

// Maps a view index to its model row, going through the sort proxy when the view has one, so
// indices into rows_ stay right after sorting.
int sourceRow(const QModelIndex& i)
{
    if (const auto* proxy = qobject_cast<const QSortFilterProxyModel*>(i.model()))
        return proxy->mapToSource(i).row();
    return i.row();
}

// Greys stopped drawings and offers the status pick list in its column.
class DrawingDelegate : public QStyledItemDelegate {
public:
    DrawingDelegate(DrawingLibraryWindow* window, DataGrid* grid) : QStyledItemDelegate(grid), window_(window), grid_(grid) {}

    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        QStyledItemDelegate::initStyleOption(o, i);
        // Stopped drawings get a light grey background; a row with no DrawingRow is drawn as
        // usual.
        const DrawingRow* d = window_->drawingAt(sourceRow(i));
        if (d && d->stopped)
            o->backgroundBrush = QColor(0xDD, 0xDD, 0xDD);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& i) const override
    {
        // Only the status column gets an editor; returning nullptr keeps every other cell
        // read-only although the grid is editable.
        if (i.column() != grid_->model()->fieldIndex(QStringLiteral("djlx")))
            return nullptr;
        auto* box = new QComboBox(parent);
        box->addItems(DrawingStatuses());
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& i) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentText(i.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& i) const override
    {
        auto* box = qobject_cast<QComboBox*>(editor);
        // Choosing the status already shown writes nothing.
        if (!box || box->currentText() == i.data(Qt::EditRole).toString())
            return;
        // Written after the editor has closed, so a refusal's message does not
        // meet an editor still committing; the grid takes the value only then.
        const DrawingRow* d = window_->drawingAt(sourceRow(i));
        if (!d)
            return;
        const qint64 id = d->id;
        const QString status = box->currentText();
        // The QPointer drops the queued call if the window is gone before it runs; the cell itself
        // is updated only by changeStatus.
        QPointer<DrawingLibraryWindow> w = window_;
        QMetaObject::invokeMethod(
            window_, [w, id, status] { if (w) w->changeStatus(id, status); }, Qt::QueuedConnection);
    }

private:
    DrawingLibraryWindow* window_;
    DataGrid* grid_;
};

}  // namespace

DrawingLibraryWindow::DrawingLibraryWindow(QWidget* parent) : HostedWindow(kWindow, QStringLiteral("图库管理"), parent)
{
    setMinimumSize(720, 480);
    // The level stack starts at the root code.
    levels_ << CodeTrees::Root;

    auto* buttons = new ButtonRow(this);
    QPushButton* add = buttons->add(QStringLiteral("xz"), QStringLiteral("新增.&A"));
    QPushButton* addBelow = buttons->add(QStringLiteral("flxz"), QStringLiteral("分类新增"));
    QPushButton* edit = buttons->add(QStringLiteral("bj"), QStringLiteral("编辑.&E"));
    QPushButton* del = buttons->add(QStringLiteral("sc"), QStringLiteral("删除"));
    QPushButton* view = buttons->add(QStringLiteral("ck"), QStringLiteral("查看"));
    QPushButton* unapprove = buttons->add(QStringLiteral("fs"), QStringLiteral("反审"));
    QPushButton* batch = buttons->add(QStringLiteral("plsl"), QStringLiteral("批量加载"));
    QPushButton* refresh = buttons->add(QStringLiteral("sx"), QStringLiteral("刷新"));
    QPushButton* back = buttons->addRight(QStringLiteral("fh"), QStringLiteral("返回"));

    number_ = new QLineEdit(this);
    number_->setObjectName(QStringLiteral("txmc"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("wpmc"));
    // Both dates start at the server's date when there is an app.
    const QDate today = HasApp() ? App().db->serverDate() : QDate::currentDate();
    from_ = new QDateEdit(today, this);
    from_->setObjectName(QStringLiteral("rq1"));
    to_ = new QDateEdit(today, this);
    to_->setObjectName(QStringLiteral("rq2"));
    for (QDateEdit* d : {from_, to_}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    auto* find = new QPushButton(QStringLiteral("查找"), this);
    find->setObjectName(QStringLiteral("cz"));
    find->setAutoDefault(false);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("图号："), this));
    searchRow->addWidget(number_, 1);
    searchRow->addWidget(new QLabel(QStringLiteral("名称："), this));
    searchRow->addWidget(name_, 1);
    searchRow->addWidget(new QLabel(QStringLiteral("登记日期："), this));
    searchRow->addWidget(from_);
    searchRow->addWidget(new QLabel(QStringLiteral("至"), this));
    searchRow->addWidget(to_);
    searchRow->addWidget(find);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("tree"));
    tree_->setHeaderHidden(true);
    tree_->setMinimumWidth(180);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setColumns({GridColumn{QStringLiteral("txmc"), QStringLiteral("图号"), 130},
                       GridColumn{QStringLiteral("wpmc"), QStringLiteral("名称"), 160},
                       GridColumn{QStringLiteral("djrq"), QStringLiteral("登记日期"), 90},
                       GridColumn{QStringLiteral("zdy"), QStringLiteral("制单员"), 80},
                       GridColumn{QStringLiteral("kzm"), QStringLiteral("扩展名"), 70},
                       GridColumn{QStringLiteral("djlx"), QStringLiteral("状态"), 70},
                       GridColumn{QStringLiteral("shzt"), QStringLiteral("审核状态"), 80},
                       GridColumn{QStringLiteral("ID"), QStringLiteral("ID"), 60}});
    // The ID column stays in the model for locate and for cut, but is hidden from view.
    grid_->view()->setColumnHidden(grid_->model()->fieldIndex(QStringLiteral("ID")), true);
    grid_->setEditable(true);
    // A double click opens a level; the status is edited by a click on the selected cell.
    grid_->view()->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    grid_->view()->setItemDelegate(new DrawingDelegate(this, grid_));
    grid_->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    setSettingsGrid(grid_);

    auto* split = new QSplitter(this);
    split->addWidget(tree_);
    split->addWidget(grid_);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 640});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(searchRow);
    layout->addWidget(split, 1);

    connect(add, &QPushButton::clicked, this, [this] { addDrawing(false); });
    connect(addBelow, &QPushButton::clicked, this, [this] { addDrawing(true); });
    connect(edit, &QPushButton::clicked, this, &DrawingLibraryWindow::editDrawing);
    connect(del, &QPushButton::clicked, this, &DrawingLibraryWindow::deleteDrawing);
    connect(view, &QPushButton::clicked, this, &DrawingLibraryWindow::viewDrawing);
    connect(unapprove, &QPushButton::clicked, this, &DrawingLibraryWindow::cancelApproval);
    connect(batch, &QPushButton::clicked, this, &DrawingLibraryWindow::batchLoad);
    connect(refresh, &QPushButton::clicked, this, &DrawingLibraryWindow::refreshTree);
    connect(back, &QPushButton::clicked, this, &DrawingLibraryWindow::back);
    connect(find, &QPushButton::clicked, this, &DrawingLibraryWindow::search);
    connect(number_, &QLineEdit::returnPressed, this, &DrawingLibraryWindow::search);
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { nodeClicked(item); });
    connect(grid_, &DataGrid::rowActivated, this, [this](int row) { descend(row); });
    connect(grid_->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("剪切"), this, &DrawingLibraryWindow::cut);
        QAction* p = menu.addAction(QStringLiteral("粘贴"), this, &DrawingLibraryWindow::paste);
        // Paste is enabled only after a cut has passed its check.
        p->setEnabled(!cut_.isEmpty());
        menu.exec(grid_->view()->viewport()->mapToGlobal(at));
    });

    // The tree is built first, then the grid lists the root level.
    refreshTree();
    reload();
}

const DrawingRow* DrawingLibraryWindow::drawingAt(int modelRow) const
{
    // Gives null for a negative or out-of-range row, such as a negative current row.
    return modelRow >= 0 && modelRow < rows_.size() ? &rows_.at(modelRow) : nullptr;
}

const DrawingRow* DrawingLibraryWindow::currentDrawing() const { return drawingAt(grid_->currentRow()); }

void DrawingLibraryWindow::refreshTree()
{
    tree_->clear();
    auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("图纸库")});
    root->setData(0, Qt::UserRole, CodeTrees::Root);
    QList<DrawingNode> nodes;
    if (HasApp())
        Guarded(this, [&] { nodes = DrawingTreeNodes(*App().db); });
    // Each code goes below the last shorter code seen before it.
    CodeTreeBuilder builder(CodeTrees::SegmentLength);
    QList<QTreeWidgetItem*> placed;
    for (const DrawingNode& n : nodes) {
        // Skipped codes get no tree item. p.parent is used as an index into placed, which holds
        // only the items placed so far in order, and a negative parent hangs the item on the root.
        const CodeTreeBuilder::Placement p = builder.add(n.code);
        if (p.skipped)
            continue;
        QTreeWidgetItem* parent = p.parent >= 0 ? placed.at(p.parent) : root;
        // A node with no name shows its code instead.
        auto* item = new QTreeWidgetItem(parent, {n.name.isEmpty() ? n.code : n.name});
        item->setData(0, Qt::UserRole, n.code);
        item->setToolTip(0, n.code);
        placed << item;
    }
    tree_->expandAll();
}

void DrawingLibraryWindow::nodeClicked(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // The levels are the node's ancestors, so "返回" goes up one tree level.
    QStringList path;
    // Walking up from the clicked item meets codes child first, and prepend puts them top first;
    // the root item's code is dropped because the stack already starts with it. For example, node
    // B under node A gives root, A, B.
    for (QTreeWidgetItem* at = item; at; at = at->parent()) {
        const QString code = at->data(0, Qt::UserRole).toString();
        if (code != CodeTrees::Root)
            path.prepend(code);
    }
    levels_ = QStringList{CodeTrees::Root} + path;
    reload();
}

void DrawingLibraryWindow::setRows(const QList<DrawingRow>& rows)
{
    // rows_ is set before the grid so that drawingAt and the delegate see the new rows when the
    // grid repaints; the values follow the grid's column order, with ID last.
    rows_ = rows;
    QList<QVariantList> out;
    for (const DrawingRow& d : rows)
        out << QVariantList{d.number, d.itemName,  d.date, d.maker, d.extension, d.status,
                            d.approved ? QStringLiteral("已审") : QStringLiteral("未审"), d.id};
    grid_->setRows(out);
    // The first row becomes current so the buttons have a row to act on.
    if (!rows_.isEmpty())
        grid_->setCurrentRow(0);
}

void DrawingLibraryWindow::showLevel(const QString& level, bool push)
{
    // push is false for reload, which re-reads the level already on top.
    if (push)
        levels_ << level;
    QList<DrawingRow> rows;
    if (HasApp())
        Guarded(this, [&] { rows = DrawingsAt(*App().db, this->level()); });
    setRows(rows);
}

void DrawingLibraryWindow::reload() { showLevel(level(), false); }

void DrawingLibraryWindow::descend(int modelRow)
{
    const DrawingRow* d = drawingAt(modelRow);
    // A row with no code, a stack already holding kMaxLevels entries (the root and five codes), or
    // a missing app stops here; a code with no drawings below it is not entered either.
    if (!d || d->code.isEmpty() || levels_.size() >= kMaxLevels || !HasApp())
        return;
    const QString code = d->code;
    qint64 below = 0;
    if (Guarded(this, [&] { below = CountDrawingsAt(*App().db, code); }) && below > 0)
        showLevel(code, true);
}

void DrawingLibraryWindow::back()
{
    // The grid filter is cleared on every back, including the one at the root that closes the
    // window.
    grid_->setFilter(QString(), QString());
    if (levels_.size() <= 1) {
        close();
        return;
    }
    levels_.removeLast();
    reload();
}

void DrawingLibraryWindow::search()
{
    if (!HasApp())
        return;
    QList<DrawingRow> rows;
    // levels_ is left unchanged, so reload lists the level again in place of the results.
    if (Guarded(this, [&] { rows = SearchDrawings(*App().db, number_->text(), name_->text(), from_->date(), to_->date()); }))
        setRows(rows);
}

void DrawingLibraryWindow::addDrawing(bool underCurrent)
{
    if (!HasApp())
        return;
    // A plain add creates under the level shown, and "分类新增" creates under the current row's code.
    QString parent = level();
    if (underCurrent) {
        const DrawingRow* d = currentDrawing();
        if (!d)
            return;
        if (d->code.isEmpty()) {
            ShowInfo(this, QStringLiteral("当前图纸没有编码，不能在其下新增"));
            return;
        }
        parent = d->code;
    }
    DrawingForm form;
    if (!Guarded(this, [&] { form = NewDrawingForm(*App().db, parent); }))
        return;
    // The grid and the tree are refreshed only when the entry dialog saved.
    if (OpenDrawingEntry(this, form)) {
        reload();
        refreshTree();
    }
}

void DrawingLibraryWindow::editDrawing()
{
    const DrawingRow* d = currentDrawing();
    if (!d || !HasApp())
        return;
    const qint64 id = d->id;
    DrawingForm form;
    if (!Guarded(this, [&] { form = LoadDrawingForm(*App().db, id); }))
        return;
    if (OpenDrawingEntry(this, form)) {
        reload();
        // After the reload, the edited row is found again by its ID and made current.
        grid_->locate(QStringLiteral("ID"), id);
    }
}

void DrawingLibraryWindow::viewDrawing()
{
    if (const DrawingRow* d = currentDrawing())
        ViewStoredDrawing(this, d->id);
}

void DrawingLibraryWindow::deleteDrawing()
{
    // The row is read once and used for the server call and for both removals, which keeps rows_
    // and the model aligned.
    const int row = grid_->currentRow();
    const DrawingRow* d = drawingAt(row);
    if (!d || !HasApp() || !Confirm(this, QStringLiteral("删除当前记录吗")))
        return;
    const qint64 id = d->id;
    if (!Guarded(this, [&] { DeleteDrawing(*App().db, App().session, id); }))
        return;
    // rows_ and the model lose the same row, and only after the delete succeeded.
    rows_.removeAt(row);
    grid_->model()->removeRowAt(row);
    ShowInfo(this, QStringLiteral("删除成功"));
}

void DrawingLibraryWindow::cancelApproval()
{
    const int row = grid_->currentRow();
    const DrawingRow* d = drawingAt(row);
    if (!d || !HasApp() || !Confirm(this, QStringLiteral("反审当前图库吗?")))
        return;
    const qint64 id = d->id;
    if (!Guarded(this, [&] { CancelDrawingApproval(*App().db, App().session, id); }))
        return;
    ShowInfo(this, QStringLiteral("反审成功"));
    // An unapproved drawing leaves the list in the same way a deleted one does.
    rows_.removeAt(row);
    grid_->model()->removeRowAt(row);
}

bool DrawingLibraryWindow::changeStatus(qint64 id, const QString& status)
{
    int modelRow = -1;
    // The row is looked up by id, not by index, because the queued call runs later; a drawing no
    // longer listed returns false.
    for (int r = 0; r < rows_.size() && modelRow < 0; ++r)
        if (rows_.at(r).id == id)
            modelRow = r;
    if (modelRow < 0 || !HasApp())
        return false;
    if (!Guarded(this, [&] { SetDrawingStatus(*App().db, App().session, id, status); }))
        return false;
    rows_[modelRow].status = status;
    // The cell changes only after the server accepted the change, so a refused change leaves the
    // old status shown.
    grid_->model()->setRaw(modelRow, grid_->model()->fieldIndex(QStringLiteral("djlx")), status);
    return true;
}

void DrawingLibraryWindow::cut()
{
    QList<qint64> ids;
    // Selected IDs come back as strings and are converted to numbers.
    for (const QString& id : grid_->selectedValues(QStringLiteral("ID")))
        ids << id.toLongLong();
    // A new cut always drops the previous one, so a failed check leaves nothing to paste.
    cut_.clear();
    if (ids.isEmpty() || !HasApp())
        return;
    if (Guarded(this, [&] { CheckDrawingsCanBeCut(*App().db, ids); }))
        cut_ = ids;
}

void DrawingLibraryWindow::paste()
{
    if (cut_.isEmpty() || !HasApp())
        return;
    // The cut drawings move under the level shown; the cut list is kept when the move fails, so
    // paste can be tried again.
    if (!Guarded(this, [&] { MoveDrawings(*App().db, App().session, cut_, level()); }))
        return;
    cut_.clear();
    reload();
}

void DrawingLibraryWindow::batchLoad()
{
    const DrawingRow* d = currentDrawing();
    if (!d)
        return;
    // The loader's target level is the current row's parent code, so a current row is required.
    OpenDrawingBatchLoader(this, d->parent);
    // The grid and the tree are refreshed whether or not anything was loaded, since the dialog
    // returns no result.
    reload();
    refreshTree();
}

}  // namespace hl
