/*
 * Shows the stock-take dates above a lazily loaded item category tree, and beside them the
 * stock-take rows of the selected date, narrowed by warehouse and category. A change of date row,
 * warehouse or category always ends in reloadRows, which rebuilds the list query and puts the
 * cursor back on the same autoid when it is still listed. Counted quantities are typed into the
 * grid through CountDelegate, which hands each changed value to setCounted; setCounted recomputes
 * the difference and saves that row at once. The toolbar commands create, delete or adjust one
 * date's stock-take and then reload the dates or rows from the database. The grid's settings are
 * applied after its columns exist and saved again in done.
 */
#include "stock/stocktakewindow.h"

#include "common/appcontext.h"
#include "common/buttonpermissions.h"
#include "common/commands.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/hostedwindow.h"
#include "common/messages.h"
#include "data/amounts.h"
#include "data/database.h"
#include "masterdata/codetree.h"
#include "masterdata/items.h"
#include "stock/documents.h"
#include "stock/stocktake.h"
#include "stock/stockwindows.h"
#include "stock/warehousebox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace hl {

namespace {

// Names the window object and keys its saved grid settings, both when they are applied in the
// constructor and when they are saved in done.
const QString kWindow = QStringLiteral("Tfrm_pd");
// CodeRole holds a tree node's category code. LoadedRole marks a node whose children were already
// fetched, so loadChildren queries each node at most once.
constexpr int CodeRole = Qt::UserRole + 1;
constexpr int LoadedRole = Qt::UserRole + 2;

}  // namespace

// Only 盘点数量 is edited, and only on rows not adjusted yet; posting the
// value saves the row.
class CountDelegate : public QStyledItemDelegate {
public:
    // The window is the parent, so Qt deletes the delegate with it. window_ reaches the private
    // rows_ and rowAdjusted through the friend declaration.
    explicit CountDelegate(StockTakeWindow* w) : QStyledItemDelegate(w), window_(w) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // modelRow maps the view index to the model row that raw, rowAdjusted and setCounted
        // expect.
        const int row = window_->rows_->modelRow(index);
        // A null editor keeps a cell read-only even though the grid is editable. Only pdsl (盘点数量)
        // cells of rows without a note in bz get a spin box.
        if (index.column() != window_->rows_->model()->fieldIndex(QStringLiteral("pdsl")) || window_->rowAdjusted(row))
            return nullptr;
        auto* spin = new QDoubleSpinBox(parent);
        spin->setDecimals(4);
        spin->setRange(-1e12, 1e12);  // a negative count is the core's to refuse
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        Q_UNUSED(option);
        return spin;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QDoubleSpinBox*>(editor)->setValue(index.data(Qt::EditRole).toDouble());
    }
    // The passed model is ignored: the value goes through setCounted, which writes the model and
    // saves. interpretText commits text the spin box has not parsed yet.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* spin = static_cast<QDoubleSpinBox*>(editor);
        spin->interpretText();
        const int row = window_->rows_->modelRow(index);
        const double before = window_->rows_->model()->raw(row, index.column()).toDouble();
        // Nothing is saved when the value equals the stored one at kQuantityScale, for example
        // when an editor is opened and left unchanged.
        if (!Equal(before, spin->value(), kQuantityScale))
            window_->setCounted(row, spin->value());
    }

private:
    StockTakeWindow* window_;
};

StockTakeWindow::StockTakeWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(kWindow);
    setWindowTitle(QStringLiteral("盘点档案"));
    resize(1180, 660);

    auto* toolbar = new ButtonRow(this);
    toolbar->addLeft(new QLabel(QStringLiteral("盘点日期"), this));
    datePicker_ = new QDateEdit(this);
    datePicker_->setObjectName(QStringLiteral("rq"));
    datePicker_->setCalendarPopup(true);
    datePicker_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The server's date when a session exists, otherwise the local date.
    datePicker_->setDate(HasApp() ? App().db->serverDate() : QDate::currentDate());
    toolbar->addLeft(datePicker_);
    toolbar->addLeft(new QLabel(QStringLiteral("仓库名称"), this));
    // With the blank first entry, selectWarehouse can fall back to index 0 for an unknown name.
    warehouse_ = NewWarehouseBox(this, QStringLiteral("ckmc"), WarehouseBoxFirst::Blank, 120);
    toolbar->addLeft(warehouse_);
    QPushButton* create = toolbar->add(QStringLiteral("scpdd"), QStringLiteral("生成盘点单"));
    QPushButton* remove = toolbar->add(QStringLiteral("del"), QStringLiteral("删除"));
    QPushButton* adjust = toolbar->add(QStringLiteral("tzkc"), QStringLiteral("调整库存"));
    QPushButton* exportButton = toolbar->add(QStringLiteral("dc"), QStringLiteral("导出"));
    QPushButton* print = toolbar->add(QStringLiteral("dy"), QStringLiteral("打印"));
    QPushButton* quit = toolbar->addRight(QStringLiteral("exit"), QStringLiteral("退出.&Q"));
    // Only the three commands that write are passed to ProtectButtons; export, print and exit are
    // not.
    ProtectButtons(this, {create, remove, adjust});

    dates_ = new DataGrid(this);
    dates_->setObjectName(QStringLiteral("dbgrq"));
    dates_->setColumns({{QStringLiteral("djrq"), QStringLiteral("盘点日期"), 110}});

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("tv"));
    tree_->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("主目录")});
    // Root is the code that adjustStock compares against to tell whether a category narrows the
    // rows.
    root->setData(0, CodeRole, CodeTrees::Root);
    // The root is filled directly because itemExpanded is not connected yet; LoadedRole still
    // stops a second load once it is.
    loadChildren(root);
    root->setExpanded(true);

    category_ = new QLabel(this);
    category_->setObjectName(QStringLiteral("dqml"));
    rows_ = new DataGrid(this);
    rows_->setObjectName(QStringLiteral("dbgpd"));
    rows_->setColumns({{QStringLiteral("ck_mc"), QStringLiteral("仓库名称"), 80},
                       {QStringLiteral("bz"), QStringLiteral("备注"), 120},
                       {QStringLiteral("wp_no"), QStringLiteral("物品编号"), 90},
                       {QStringLiteral("wp_mc"), QStringLiteral("物品名称"), 130},
                       {QStringLiteral("wp_xh"), QStringLiteral("型号"), 70},
                       {QStringLiteral("wp_gg"), QStringLiteral("规格"), 90},
                       {QStringLiteral("kcsl"), QStringLiteral("库存数量"), 80, true},
                       {QStringLiteral("pdsl"), QStringLiteral("盘点数量"), 80, true},
                       {QStringLiteral("cl"), QStringLiteral("差量"), 70, true},
                       {QStringLiteral("djrq"), QStringLiteral("日期"), 90},
                       {QStringLiteral("autoid"), QStringLiteral("autoid"), 50},
                       {QStringLiteral("ckid"), QStringLiteral("ckid"), 50},
                       {QStringLiteral("wpid"), QStringLiteral("wpid"), 50}});
    // autoid, ckid and wpid stay in the model, hidden, because autoid is read to save a count and
    // to find a row again after reloads.
    rows_->hideColumns({"autoid", "ckid", "wpid"});
    rows_->setEditable(true);
    rows_->view()->setItemDelegate(new CountDelegate(this));

    auto* left = new QSplitter(Qt::Vertical, this);
    left->addWidget(dates_);
    left->addWidget(tree_);
    left->setStretchFactor(0, 1);
    left->setStretchFactor(1, 2);
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(category_);
    rightLayout->addWidget(rows_, 1);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 5);
    split->setSizes({200, 980});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(split, 1);

    // Sets categoryCode_ and the label before any signal is connected, so reloadRows always has a
    // category code; reloadDates at the end then fills the dates and the rows.
    selectCategory(CodeTrees::Root, QStringLiteral("主目录"));
    if (HasApp())
        ApplyGridSettingsOf(kWindow, rows_);

    connect(create, &QPushButton::clicked, this, &StockTakeWindow::createStockTake);
    connect(remove, &QPushButton::clicked, this, &StockTakeWindow::deleteStockTake);
    connect(adjust, &QPushButton::clicked, this, &StockTakeWindow::adjustStock);
    connect(exportButton, &QPushButton::clicked, this, [this] { rows_->exportWithDialog(this); });
    connect(print, &QPushButton::clicked, this, [this] { rows_->printWithPreview(this, QStringLiteral("盘点档案")); });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // Every filter change reloads the rows; expanding a tree node only fetches its children, and a
    // click selects that category.
    connect(dates_, &DataGrid::currentRowChanged, this, [this](int) { reloadRows(); });
    connect(warehouse_, &QComboBox::currentIndexChanged, this, [this](int) { reloadRows(); });
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) { loadChildren(node); });
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
        selectCategory(node->data(0, CodeRole).toString(), node->text(0));
    });
    reloadDates();
}

// Runs for accept and reject alike, so the exit button, which rejects, still saves the grid
// settings.
void StockTakeWindow::done(int r)
{
    if (HasApp())
        SaveGridSettingsOf(kWindow, rows_);
    QDialog::done(r);
}

QString StockTakeWindow::categoryText() const { return category_->text(); }

QDate StockTakeWindow::selectedDate() const { return dates_->currentValue(QStringLiteral("djrq")).toDate(); }

qint64 StockTakeWindow::selectedWarehouse() const { return ChosenWarehouse(warehouse_); }

// When the date is not in the list, the current selection and the rows stay as they were.
bool StockTakeWindow::selectDate(const QDate& date)
{
    if (!dates_->locate(QStringLiteral("djrq"), date))
        return false;
    reloadRows();
    return true;
}

void StockTakeWindow::selectWarehouse(const QString& name)
{
    // findText returns -1 for a missing name, so std::max turns it into 0, the blank entry. A
    // changed index reloads the rows through currentIndexChanged.
    warehouse_->setCurrentIndex(std::max(0, warehouse_->findText(name)));
}

void StockTakeWindow::selectCategory(const QString& code, const QString& name)
{
    categoryCode_ = code;
    category_->setText(QStringLiteral("当前目录：") + name);
    reloadRows();
}

void StockTakeWindow::loadChildren(QTreeWidgetItem* node)
{
    // The node is marked loaded before the query, so a failed fetch is not retried on every expand
    // and leaves the node without children.
    if (!node || node->data(0, LoadedRole).toBool() || !HasApp())
        return;
    node->setData(0, LoadedRole, true);
    QList<TreeNode> children;
    if (!Guarded(this, [&] { children = ItemTreeChildren(*App().db, App().session, node->data(0, CodeRole).toString()); }))
        return;
    for (const TreeNode& c : children) {
        // A node without a name shows its code. The indicator lets unloaded nodes that have
        // children still be expanded.
        auto* child = new QTreeWidgetItem(node, {c.name.isEmpty() ? c.code : c.name});
        child->setData(0, CodeRole, c.code);
        child->setToolTip(0, c.code);
        child->setChildIndicatorPolicy(c.hasChildren ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicator);
    }
}

void StockTakeWindow::reloadDates()
{
    if (!HasApp())
        return;
    // The date shown before the reload is selected again if it is still listed; otherwise the
    // first date, or no row when the list is empty.
    const QDate keep = selectedDate();
    QList<QDate> dates;
    Guarded(this, [&] { dates = StockTakeDates(*App().db); });
    QList<QVariantList> rows;
    for (const QDate& d : dates)
        rows << QVariantList{d};
    // Blocks currentRowChanged so that setRows and setCurrentRow do not each trigger a reload; one
    // explicit reloadRows follows.
    const QSignalBlocker block(dates_);
    dates_->setRows(rows);
    if (!keep.isValid() || !dates_->locate(QStringLiteral("djrq"), keep))
        dates_->setCurrentRow(rows.isEmpty() ? -1 : 0);
    reloadRows();
}

void StockTakeWindow::reloadRows()
{
    if (!HasApp() || !rows_)
        return;
    const QDate date = selectedDate();
    // With no date selected the grid is cleared instead of queried.
    if (!date.isValid()) {
        rows_->setRows({});
        return;
    }
    // The current autoid is remembered so that, after the reload, locate can put the cursor back
    // on the same row; when the row is gone, the cursor goes to the first row.
    const qint64 row = rows_->currentValue(QStringLiteral("autoid")).toLongLong();
    Guarded(this, [&] {
        const ListQuery q = StockTakeListQuery(date, selectedWarehouse(), categoryCode_);
        rows_->load(*App().db, q.sql, q.values);
    });
    if (row == 0 || !rows_->locate(QStringLiteral("autoid"), row))
        rows_->setCurrentRow(!rows_->isEmpty() ? 0 : -1);
}

bool StockTakeWindow::rowAdjusted(int modelRow) const
{
    // A non-empty bz (备注) marks a row as already adjusted. It locks the count cell and picks the
    // tour's warehouse.
    return !rows_->model()->raw(modelRow, rows_->model()->fieldIndex(QStringLiteral("bz"))).toString().isEmpty();
}

bool StockTakeWindow::setCounted(int modelRow, double counted)
{
    GridModel* m = rows_->model();
    const int countColumn = m->fieldIndex(QStringLiteral("pdsl"));
    const double book = m->raw(modelRow, m->fieldIndex(QStringLiteral("kcsl"))).toDouble();
    // The model is updated before saving. With kcsl 10 and a count of 7.5, cl becomes -2.5,
    // rounded at kQuantityScale.
    m->setRaw(modelRow, countColumn, counted);
    m->setRaw(modelRow, m->fieldIndex(QStringLiteral("cl")), Round(counted - book, kQuantityScale));
    const qint64 id = m->raw(modelRow, m->fieldIndex(QStringLiteral("autoid"))).toLongLong();
    if (Guarded(this, [&] { SetCountedQuantity(*App().db, App().session, id, counted); }))
        return true;
    ShowInfo(this, QStringLiteral("保存失败!!!"));
    // The typed value stays, unsaved, in an open editor to be corrected.
    QTimer::singleShot(0, this, [this, id] {
        if (!rows_->view()->isVisible() || !rows_->locate(QStringLiteral("autoid"), id))
            return;
        QModelIndex at = rows_->view()->currentIndex();
        at = at.sibling(at.row(), rows_->model()->fieldIndex(QStringLiteral("pdsl")));
        rows_->view()->setCurrentIndex(at);
        rows_->view()->edit(at);
    });
    return false;
}

void StockTakeWindow::createStockTake()
{
    // Uses the picker's date, not the date selected in the list, and selects the new date once the
    // list is reloaded.
    const QDate date = datePicker_->date();
    try {
        CreateStockTake(*App().db, App().session, date);
    } catch (const Error& e) {
        // The date's stock-take exists: a notice, as before any write.
        if (e.message() == QStringLiteral("已经生成盘点档"))
            ShowInfo(this, e.message());
        else
            ShowError(this, e);
        return;
    } catch (const std::exception& e) {
        ShowError(this, QStringLiteral("错误:") + QString::fromUtf8(e.what()));
        return;
    }
    reloadDates();
    selectDate(date);
}

void StockTakeWindow::deleteStockTake()
{
    const QDate date = selectedDate();
    if (!date.isValid())
        return;
    QString question;
    // The question text comes from StockTakeDeleteQuestion. Both fetching it and the user's
    // confirmation must succeed before anything is deleted.
    if (!Guarded(this, [&] { question = StockTakeDeleteQuestion(*App().db, date); }) || !Confirm(this, question))
        return;
    if (Guarded(this, [&] { DeleteStockTake(*App().db, App().session, date); }))
        reloadDates();
}

void StockTakeWindow::adjustStock()
{
    const QDate date = selectedDate();
    if (!date.isValid())
        return;
    const qint64 warehouse = selectedWarehouse();
    // Adjusting needs one warehouse; the blank entry gives 0.
    if (warehouse == 0) {
        ShowInfo(this, QStringLiteral("请指定仓库名称"));
        return;
    }
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    QString question = QStringLiteral("确定按 %1 %2 的盘点调整库存吗？").arg(day, warehouse_->currentText());
    // The adjustment takes every row of the warehouse, also those the category hides.
    if (categoryCode_ != CodeTrees::Root)
        question += QStringLiteral("\n注意：将调整该仓库的全部盘点物品，不只是当前目录下显示的物品。");
    if (!Confirm(this, question))
        return;
    // loss and overflow hold the ids of the documents generated; a value of 0 means no document of
    // that kind was made.
    StockTakeAdjustment made;
    try {
        made = AdjustStockTake(*App().db, App().session, date, warehouse);
    } catch (const StockTakeStale& e) {
        // A stale book quantity offers to refresh the book figures without adjusting anything.
        // Every failure path reloads the rows so the grid shows what the database now holds.
        if (Confirm(this, e.message() + QStringLiteral("\n是否现在刷新账面数量？（已录入的盘点数量保留）"))
            && Guarded(this, [&] { RefreshStockTakeBook(*App().db, App().session, date, warehouse); }))
            ShowInfo(this, QStringLiteral("账面数量已刷新，请核对盘点数量后再调整库存"));
        reloadRows();
        return;
    } catch (const Error& e) {
        ShowError(this, e);
        reloadRows();
        return;
    } catch (const std::exception& e) {
        ShowError(this, QStringLiteral("错误:") + QString::fromUtf8(e.what()));
        reloadRows();
        return;
    }
    QStringList notes;
    Guarded(this, [&] {
        if (made.loss > 0)
            notes << QStringLiteral("报损单：") + LoadStockDocument(*App().db, made.loss).number;
        if (made.overflow > 0)
            notes << QStringLiteral("报溢单：") + LoadStockDocument(*App().db, made.overflow).number;
    });
    // With no document id set, the note says the counts matched the stock.
    if (notes.isEmpty())
        notes << QStringLiteral("盘点数量与库存数量一致，没有生成单据");
    reloadRows();
    ShowInfo(this, QStringLiteral("生成成功!!!\n") + notes.join(QLatin1Char('\n')));
}

// ---- opening and registration ---------------------------------------------------

void OpenStockTake()
{
    if (!HasApp())
        return;
    // Modal on the stack: exec returns only when the window closes, and the window is then
    // destroyed.
    StockTakeWindow w(MainWidget());
    w.exec();
}

void RegisterStockTakeCommands()
{
    // Binds the command name to the modal opener.
    RegisterCommand(QStringLiteral("act_pdd_ok"), [] { OpenStockTake(); });
}

QList<QWidget*> CreateStockTakeWindowsForTour(QWidget* parent)
{
    if (!HasApp())
        return {};
    auto* w = new StockTakeWindow(parent);
    // The window is only created, not shown. The constructor has already selected the first date
    // and loaded its rows.
    w->setWindowFlag(Qt::Window);
    // The first date, in the warehouse of its first adjusted row.
    DataGrid* rows = w->rows();
    // Looks for the first row with a note in bz and selects that row's warehouse by name, which
    // reloads the rows. With no such row, the warehouse stays blank.
    for (int r = 0; r < rows->rowCount(); ++r)
        if (!rows->value(r, QStringLiteral("bz")).toString().isEmpty()) {
            w->selectWarehouse(rows->value(r, QStringLiteral("ck_mc")).toString());
            break;
        }
    return {w};
}

}  // namespace hl
