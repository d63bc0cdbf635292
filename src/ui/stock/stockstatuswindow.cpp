/*
 * Three hosted report windows over stock, with the commands that open them and a builder of
 * ready-filled instances. The status window lists each item's quantity and amount level by level
 * along the item codes (or as one flat list after 全部列表), filtered by warehouse, date and batch.
 * Activating an item there builds a StockLedgerFilter from its current row and hosts a ledger
 * window. The ledger lists one item's movements between two dates and opens the document behind a
 * row through DocumentRegistry in view mode. The projected-stock window lists stock with open
 * order quantities for one warehouse or all. Every list is rebuilt from its query whenever a
 * filter changes.
 */
#include "stock/stockstatuswindow.h"

#include "common/fieldfactory.h"
#include "common/appcontext.h"
#include "common/commands.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/gridfinddialog.h"
#include "common/messages.h"
#include "data/amounts.h"
#include "data/database.h"
#include "data/documents.h"
#include "data/doctypes.h"
#include "data/toolkit.h"
#include "masterdata/codetree.h"
#include "masterdata/items.h"
#include "print/printing.h"
#include "stock/stockwindows.h"
#include "stock/warehousebox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

namespace {


// "查找": the find dialog on the current column (the name when none).
void FindInGrid(QWidget* parent, DataGrid* grid, const QString& fallback)
{
    // The column of the current index, -1 when there is none; a hidden or out-of-range column
    // falls back to the given field.
    const int column = grid->view()->currentIndex().column();
    const QString field = column >= 0 && column < grid->model()->columnCount() && !grid->view()->isColumnHidden(column)
        ? grid->model()->columns().at(column).field
        : fallback;
    ShowGridFindDialog(parent, grid, field);
}

}  // namespace

// ---- 库存状况 --------------------------------------------------------------

StockStatusWindow::StockStatusWindow(QWidget* parent)
    : HostedWindow(QStringLiteral("Tfrm_kczk"), QStringLiteral("库存状况"), parent)
{
    setWindowTitle(caption());
    setMinimumSize(900, 520);

    auto* buttons = new ButtonRow(this);
    QPushButton* find = buttons->add(QStringLiteral("cz"), QStringLiteral("查找"));
    QPushButton* back = buttons->add(QStringLiteral("fh"), QStringLiteral("返回"));
    QPushButton* ledger = buttons->add(QStringLiteral("mxz"), QStringLiteral("明细账"));
    QPushButton* all = buttons->add(QStringLiteral("qblb"), QStringLiteral("全部列表"));
    QPushButton* print = buttons->add(QStringLiteral("dy"), QStringLiteral("打印"));
    QPushButton* design = buttons->add(QStringLiteral("dysj"), QStringLiteral("打印设计"));
    QPushButton* xls = buttons->add(QStringLiteral("dc"), QStringLiteral("导出Excel"));
    QPushButton* close = buttons->addRight(QStringLiteral("gb"), QStringLiteral("关闭"));

    warehouse_ = NewWarehouseBox(this, QStringLiteral("ck"), WarehouseBoxFirst::All, 120);
    // Starts at the server's date rather than the workstation's.
    date_ = MakeDateField(this, QStringLiteral("rq"), ServerToday());
    batch_ = new QCheckBox(QStringLiteral("批号"), this);
    batch_->setObjectName(QStringLiteral("ph"));
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("仓库："), this));
    filters->addWidget(warehouse_);
    filters->addWidget(new QLabel(QStringLiteral("日期："), this));
    filters->addWidget(date_);
    filters->addWidget(batch_);
    filters->addStretch(1);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("dbg"));
    grid_->setColumns({{QStringLiteral("wp_sfxj"), QStringLiteral("标志"), 40},
                       {QStringLiteral("wp_no"), QStringLiteral("料号"), 100},
                       {QStringLiteral("wp_mc"), QStringLiteral("物品名称"), 150},
                       {QStringLiteral("wp_xh"), QStringLiteral("型号"), 100},
                       {QStringLiteral("wp_gg"), QStringLiteral("规格"), 90},
                       {QStringLiteral("wp_jldw"), QStringLiteral("计量单位"), 60},
                       {QStringLiteral("wp_iscpf"), QStringLiteral("产品否"), 50, false, false, true},
                       {QStringLiteral("wp_bz"), QStringLiteral("备注"), 100},
                       {QStringLiteral("zsl"), QStringLiteral("总数量"), 90, true, false, false, 2},
                       {QStringLiteral("zje"), QStringLiteral("总金额"), 100, true, false, false, 2},
                       {QStringLiteral("sub_ph"), QStringLiteral("批次号"), 90},
                       {QStringLiteral("wp_ccbm"), QStringLiteral("层次编码"), 90},
                       {QStringLiteral("id"), QStringLiteral("ID"), 50}});
    // sub_ph is shown only while 批号 is checked; the code and ID stay loaded for the levels and the
    // ledger.
    grid_->hideColumns({"sub_ph", "wp_ccbm", "id"});
    setSettingsGrid(grid_);
    // Built after the grid's columns exist, since it reads its wp_sfxj and wp_ccbm fields; it
    // calls reload whenever the level changes.
    levels_.emplace(grid_, QStringLiteral("wp_sfxj"), QStringLiteral("wp_ccbm"), [this] { reload(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(filters);
    layout->addWidget(grid_, 1);

    connect(find, &QPushButton::clicked, this, &StockStatusWindow::find);
    connect(back, &QPushButton::clicked, this, &StockStatusWindow::goBack);
    connect(ledger, &QPushButton::clicked, this, &StockStatusWindow::openLedger);
    connect(all, &QPushButton::clicked, this, &StockStatusWindow::showAll);
    connect(print, &QPushButton::clicked, this, &StockStatusWindow::print);
    connect(design, &QPushButton::clicked, this, [this] {
        // The same 库存状况表 template and data as 打印, opened in design mode.
        Guarded(this, [&] { PrintWithTemplate(this, QStringLiteral("库存状况表"), printData(), PrintMode::Design); });
    });
    connect(xls, &QPushButton::clicked, this, &StockStatusWindow::exportList);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(grid_, &DataGrid::rowActivated, this, &StockStatusWindow::activateRow);
    connect(warehouse_, &QComboBox::currentIndexChanged, this, &StockStatusWindow::reload);
    connect(date_, &QDateEdit::dateChanged, this, &StockStatusWindow::reload);
    // The batch column is shown with the box, and the list is queried again, since the filter's
    // byBatch changes.
    connect(batch_, &QCheckBox::toggled, this, [this](bool on) {
        grid_->view()->setColumnHidden(grid_->model()->fieldIndex(QStringLiteral("sub_ph")), !on);
        reload();
    });
    reload();
}

void StockStatusWindow::reload()
{
    if (!HasApp())
        return;
    StockStatusFilter f;
    f.warehouse = ChosenWarehouse(warehouse_);
    f.asOf = date_->date();
    f.byBatch = batch_->isChecked();
    // Both the current level and flat_ are passed; how they combine is left to StockStatusQuery.
    f.parentCode = level();
    f.flat = flat_;
    Guarded(this, [&] {
        const ListQuery q = StockStatusQuery(f, ServerToday(), App().session);
        grid_->load(*App().db, q.sql, q.values);
    });
    // A row is made current only when none is; the previous item is not looked up again.
    if (grid_->currentRow() < 0 && !grid_->isEmpty())
        grid_->setCurrentRow(0);
}

void StockStatusWindow::drillDown(int modelRow)
{
    // In the flat list there are no levels to enter.
    if (!flat_)
        levels_->enter(modelRow);
}

void StockStatusWindow::activateRow(int modelRow)
{
    if (modelRow < 0)
        return;
    if (!flat_ && levels_->isGroup(modelRow)) {
        drillDown(modelRow);
        return;
    }
    // openLedger reads the current row, so the activated row is made current first.
    grid_->setCurrentRow(modelRow);
    openLedger();
}

void StockStatusWindow::goBack()
{
    // 返回 from the flat list goes back to the level that was shown before, since 全部列表 leaves
    // levels_ unchanged.
    if (flat_) {
        flat_ = false;
        reload();
        return;
    }
    levels_->leave();
}

void StockStatusWindow::showAll()
{
    flat_ = true;
    reload();
}

StockLedgerFilter StockStatusWindow::ledgerFilter() const
{
    StockLedgerFilter f;
    const int row = grid_->currentRow();
    // No row or a group row gives item 0, which openLedger refuses.
    if (row < 0 || IsGroupMark(grid_->value(row, QStringLiteral("wp_sfxj"))))
        return f;
    f.item = grid_->value(row, QStringLiteral("id")).toLongLong();
    f.warehouse = ChosenWarehouse(warehouse_);
    // The ledger always runs from the first of the server's current month to today, not up to the
    // 日期 chosen above.
    f.to = ServerToday();
    f.from = TKVRTOOL::MonthStartOf(f.to);
    f.byBatch = batch_->isChecked();
    // The batch of the row is taken only while 批号 is checked; otherwise the filter has none.
    if (f.byBatch)
        f.batch = grid_->value(row, QStringLiteral("sub_ph")).toString();
    return f;
}

void StockStatusWindow::openLedger()
{
    const StockLedgerFilter f = ledgerFilter();
    if (f.item == 0) {
        ShowInfo(this, QStringLiteral("请选择物品"));
        return;
    }
    // A new ledger window per call, so several items can be open side by side.
    HostWindow(new StockLedgerWindow(f));
}

void StockStatusWindow::find() { FindInGrid(this, grid_, QStringLiteral("wp_mc")); }

PrintData StockStatusWindow::printData()
{
    // sub_ph is in the output even when its column is hidden; StockStatusPrintData gets the batch
    // flag too.
    const QList<QVariantMap> rows = grid_->outputRecords({QStringLiteral("wp_sfxj"), QStringLiteral("wp_no"), QStringLiteral("wp_mc"),
                                                          QStringLiteral("wp_xh"), QStringLiteral("wp_gg"), QStringLiteral("wp_jldw"),
                                                          QStringLiteral("wp_bz"), QStringLiteral("sub_ph"), QStringLiteral("zsl"),
                                                          QStringLiteral("zje")});
    // The operator's name is empty when no application context is present.
    return StockStatusPrintData(warehouse_->currentText(), date_->date(), HasApp() ? App().session.name : QString(), rows,
                                batch_->isChecked());
}

void StockStatusWindow::print()
{
    Guarded(this, [&] { PrintWithTemplate(this, QStringLiteral("库存状况表"), printData(), PrintMode::Preview); });
}

void StockStatusWindow::exportList() { grid_->exportWithDialog(this); }

// ---- 库存明细账 ------------------------------------------------------------

StockLedgerWindow::StockLedgerWindow(const StockLedgerFilter& filter, QWidget* parent)
    : HostedWindow(QStringLiteral("Tfrm_kczkmx"), QStringLiteral("库存明细表"), parent), item_(filter.item)
{
    setWindowTitle(QStringLiteral("库存明细账"));
    setMinimumSize(900, 480);

    auto* buttons = new ButtonRow(this);
    QPushButton* refresh = buttons->add(QStringLiteral("sx"), QStringLiteral("刷新"));
    QPushButton* view = buttons->add(QStringLiteral("dydj"), QStringLiteral("调阅单据"));
    QPushButton* print = buttons->add(QStringLiteral("dy"), QStringLiteral("打印"));
    QPushButton* xls = buttons->add(QStringLiteral("dc"), QStringLiteral("导出Excel"));
    QPushButton* close = buttons->addRight(QStringLiteral("gb"), QStringLiteral("关闭"));

    const QDate today = ServerToday();
    // A filter without dates falls back to the first of the current month and today.
    from_ = MakeDateField(this, QStringLiteral("rq1"), filter.from.isNull() ? TKVRTOOL::MonthStartOf(today) : filter.from);
    to_ = MakeDateField(this, QStringLiteral("rq2"), filter.to.isNull() ? today : filter.to);
    warehouse_ = NewWarehouseBox(this, QStringLiteral("ck"), WarehouseBoxFirst::All, 120);
    const int at = warehouse_->findData(filter.warehouse);
    // A warehouse not in the box falls back to its first entry, all warehouses.
    warehouse_->setCurrentIndex(at >= 0 ? at : 0);
    batch_ = new QCheckBox(QStringLiteral("批号"), this);
    batch_->setObjectName(QStringLiteral("ph"));
    batch_->setChecked(filter.byBatch);
    batchNo_ = new QLineEdit(filter.batch, this);
    batchNo_->setObjectName(QStringLiteral("phh"));
    batchNo_->setMaximumWidth(120);
    itemLabel_ = new QLabel(this);
    itemLabel_->setObjectName(QStringLiteral("wp"));
    // The label is filled only when an item is set and the application is present; otherwise it
    // stays empty.
    if (HasApp() && item_ > 0)
        Guarded(this, [&] {
            const ItemForm it = LoadItemForm(*App().db, item_);
            itemLabel_->setText(QStringLiteral("物品：%1  %2  %3").arg(it.number, it.name, it.model));
        });
    auto* filters = new QHBoxLayout;
    filters->addWidget(itemLabel_);
    filters->addSpacing(16);
    filters->addWidget(new QLabel(QStringLiteral("开始日期："), this));
    filters->addWidget(from_);
    filters->addWidget(new QLabel(QStringLiteral("结束日期："), this));
    filters->addWidget(to_);
    filters->addWidget(new QLabel(QStringLiteral("仓库："), this));
    filters->addWidget(warehouse_);
    filters->addWidget(batch_);
    filters->addWidget(batchNo_);
    filters->addStretch(1);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("dbg"));
    grid_->setColumns({{QStringLiteral("djbh"), QStringLiteral("单据编号"), 170},
                       {QStringLiteral("djmc"), QStringLiteral("单据类型"), 90},
                       {QStringLiteral("sub_djrq"), QStringLiteral("日期"), 85},
                       {QStringLiteral("rksl"), QStringLiteral("入库数量"), 80, true, false, false, 2},
                       {QStringLiteral("cksl"), QStringLiteral("出库数量"), 80, true, false, false, 2},
                       {QStringLiteral("ysl"), QStringLiteral("结存数量"), 80, false, false, false, 2},
                       {QStringLiteral("yye"), QStringLiteral("结存金额"), 90, false, false, false, 2},
                       {QStringLiteral("sub_cbj"), QStringLiteral("成本价"), 80, false, false, false, 4},
                       {QStringLiteral("dw_mc"), QStringLiteral("往来单位"), 140},
                       {QStringLiteral("sub_ph"), QStringLiteral("批次号"), 80},
                       {QStringLiteral("sub_bz"), QStringLiteral("备注"), 120},
                       {QStringLiteral("djlx"), QStringLiteral("类型"), 40},
                       {QStringLiteral("sub_id"), QStringLiteral("单据ID"), 50},
                       {QStringLiteral("autoid"), QStringLiteral("ID"), 50}});
    grid_->hideColumns({"djlx", "sub_id", "autoid"});
    const int kindColumn = grid_->model()->fieldIndex(QStringLiteral("djlx"));
    const int nameColumn = grid_->model()->fieldIndex(QStringLiteral("djmc"));
    // Runs on each loaded row: the stored kind in djlx replaces whatever djmc holds. The opening
    // stock shows 初始库存, a kind DocKinds knows shows its name, and any other shows its number (kind
    // 99 shows "99"). A row too short to hold djlx reads kind 0 and is named as opening stock.
    grid_->setRowTransform([kindColumn, nameColumn](QVariantList& row) {
        const int kind = row.value(kindColumn).toInt();
        const DocKind* k = DocKinds::find(kind);
        // The opening stock (kind 0) has no document name of its own.
        const QString name = kind == DocKinds::OpeningStock ? QStringLiteral("初始库存") : k ? k->nameText() : QString::number(kind);
        if (nameColumn < row.size())
            row[nameColumn] = name;
    });
    setSettingsGrid(grid_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(filters);
    layout->addWidget(grid_, 1);

    connect(refresh, &QPushButton::clicked, this, &StockLedgerWindow::reload);
    connect(view, &QPushButton::clicked, this, [this] { openDocument(grid_->currentRow()); });
    connect(print, &QPushButton::clicked, this, &StockLedgerWindow::print);
    connect(xls, &QPushButton::clicked, this, &StockLedgerWindow::exportList);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(grid_, &DataGrid::rowActivated, this, &StockLedgerWindow::openDocument);
    connect(warehouse_, &QComboBox::currentIndexChanged, this, &StockLedgerWindow::reload);
    connect(batch_, &QCheckBox::toggled, this, &StockLedgerWindow::reload);
    connect(from_, &QDateEdit::dateChanged, this, &StockLedgerWindow::reload);
    connect(to_, &QDateEdit::dateChanged, this, &StockLedgerWindow::reload);
    // The batch number is applied when typing ends, not on each keystroke.
    connect(batchNo_, &QLineEdit::editingFinished, this, &StockLedgerWindow::reload);
    reload();
}

QString StockLedgerWindow::itemText() const { return itemLabel_->text(); }

StockLedgerFilter StockLedgerWindow::filter() const
{
    StockLedgerFilter f;
    f.item = item_;
    f.warehouse = ChosenWarehouse(warehouse_);
    f.from = from_->date();
    f.to = to_->date();
    f.byBatch = batch_->isChecked();
    // Trimmed and passed even while 批号 is unchecked; StockLedgerQuery decides whether it counts.
    f.batch = batchNo_->text().trimmed();
    return f;
}

void StockLedgerWindow::reload()
{
    if (!HasApp())
        return;
    // Kept in step with 批号 on every reload, including the first one from the constructor.
    grid_->view()->setColumnHidden(grid_->model()->fieldIndex(QStringLiteral("sub_ph")), !batch_->isChecked());
    Guarded(this, [&] {
        const ListQuery q = StockLedgerQuery(filter(), App().session);
        grid_->load(*App().db, q.sql, q.values);
    });
}

void StockLedgerWindow::openDocument(int modelRow)
{
    if (modelRow < 0 || !HasApp())
        return;
    // Both come from hidden columns: djlx the kind, sub_id the document.
    const int kind = grid_->value(modelRow, QStringLiteral("djlx")).toInt();
    const qint64 id = grid_->value(modelRow, QStringLiteral("sub_id")).toLongLong();
    if (kind == DocKinds::OpeningStock) {
        ShowInfo(this, QStringLiteral("初始库存没有单据"));
        return;
    }
    Guarded(this, [&] {
        DocumentRegistry& registry = DocumentRegistry::instance();
        // A row opens only when the registry has a modal window for its kind and
        // DocumentIdForOpening finds the document; otherwise the message is shown.
        if (!registry.hasModal(kind) || DocumentIdForOpening(*App().db, kind, id) == 0)
            ShowInfo(this, QStringLiteral("此行没有可调阅的单据"));
        else
            registry.OpenDocument(*App().db, kind, id, OpenMode::View);
    });
}

void StockLedgerWindow::print()
{
    // The title carries the item label and both dates as yyyy-MM-dd.
    grid_->printWithPreview(this, QStringLiteral("库存明细账  %1  %2 至 %3")
                                      .arg(itemLabel_->text(), from_->date().toString(QStringLiteral("yyyy-MM-dd")),
                                           to_->date().toString(QStringLiteral("yyyy-MM-dd"))));
}

void StockLedgerWindow::exportList() { grid_->exportWithDialog(this); }

// ---- 虚拟库存状况表 --------------------------------------------------------

ProjectedStockWindow::ProjectedStockWindow(QWidget* parent)
    : HostedWindow(QStringLiteral("Tfrm_kczkyn"), QStringLiteral("虚拟库存状况表"), parent)
{
    setWindowTitle(caption());
    setMinimumSize(900, 480);

    auto* buttons = new ButtonRow(this);
    QPushButton* find = buttons->add(QStringLiteral("cz"), QStringLiteral("查找"));
    QPushButton* print = buttons->add(QStringLiteral("dy"), QStringLiteral("打印"));
    QPushButton* xls = buttons->add(QStringLiteral("dc"), QStringLiteral("导出Excel"));
    QPushButton* close = buttons->addRight(QStringLiteral("gb"), QStringLiteral("关闭"));

    warehouse_ = NewWarehouseBox(this, QStringLiteral("ck"), WarehouseBoxFirst::All, 120);
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("仓库："), this));
    filters->addWidget(warehouse_);
    filters->addSpacing(16);
    // The note states the formula for users; the figures themselves come from ProjectedStockQuery.
    auto* note = new QLabel(QStringLiteral("预计库存 = 库存数量 + 采购在途 + 生产在制 − 销售未发 − 需求数量（生产在制、需求数量暂未计入）"), this);
    note->setObjectName(QStringLiteral("note"));
    filters->addWidget(note);
    filters->addStretch(1);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("dbg"));
    grid_->setColumns({{QStringLiteral("wp_no"), QStringLiteral("料号"), 100},
                       {QStringLiteral("wp_mc"), QStringLiteral("物品名称"), 150},
                       {QStringLiteral("wp_xh"), QStringLiteral("型号"), 100},
                       {QStringLiteral("wp_gg"), QStringLiteral("规格"), 90},
                       {QStringLiteral("wp_jldw"), QStringLiteral("计量单位"), 60},
                       {QStringLiteral("zsl"), QStringLiteral("库存数量"), 80, true, false, false, 2},
                       {QStringLiteral("cgddsl"), QStringLiteral("采购在途"), 80, true, false, false, 2},
                       {QStringLiteral("scsl"), QStringLiteral("生产在制"), 80, true, false, false, 2},
                       {QStringLiteral("xsddsl"), QStringLiteral("销售未发"), 80, true, false, false, 2},
                       {QStringLiteral("xqsl"), QStringLiteral("需求数量"), 80, true, false, false, 2},
                       {QStringLiteral("ynsl"), QStringLiteral("预计库存"), 80, true, false, false, 2},
                       {QStringLiteral("wpid"), QStringLiteral("ID"), 50}});
    grid_->hideColumns({"wpid"});
    setSettingsGrid(grid_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(filters);
    layout->addWidget(grid_, 1);

    connect(find, &QPushButton::clicked, this, [this] { FindInGrid(this, grid_, QStringLiteral("wp_mc")); });
    connect(print, &QPushButton::clicked, this, &ProjectedStockWindow::print);
    connect(xls, &QPushButton::clicked, this, &ProjectedStockWindow::exportList);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(warehouse_, &QComboBox::currentIndexChanged, this, &ProjectedStockWindow::reload);
    reload();
}

void ProjectedStockWindow::reload()
{
    if (!HasApp())
        return;
    Guarded(this, [&] {
        // Only the warehouse filters this list; 0 means all warehouses.
        const ListQuery q = ProjectedStockQuery(ChosenWarehouse(warehouse_), App().session);
        grid_->load(*App().db, q.sql, q.values);
    });
}

void ProjectedStockWindow::print()
{
    grid_->printWithPreview(this, QStringLiteral("虚拟库存状况表  仓库：%1").arg(warehouse_->currentText()));
}

void ProjectedStockWindow::exportList() { grid_->exportWithDialog(this); }

// ---- Commands and tour -----------------------------------------------------

void RegisterStockStatusCommands()
{
    // Without an application context the commands do nothing.
    RegisterCommand(QStringLiteral("act_kczk_ok"), [] {
        if (HasApp())
            HostWindow(new StockStatusWindow);
    });
    RegisterCommand(QStringLiteral("act_xnkc_ok"), [] {
        if (HasApp())
            HostWindow(new ProjectedStockWindow);
    });
}

QList<QWidget*> CreateStockStatusWindowsForTour(QWidget*)
{
    // Without an application context no windows are built.
    if (!HasApp())
        return {};
    // Top-level: hosted they would live in tabs. The status opened down to
    // the first level that lists items with stock; the ledger of such an item.
    auto* status = new StockStatusWindow;
    // Kept alive when closed, so the pointers returned stay valid for the caller.
    status->setAttribute(Qt::WA_DeleteOnClose, false);
    status->resize(1100, 620);
    // An item counts as stocked when its total quantity is above 0, compared by Greater at
    // precision 4.
    auto stocked = [status](int row) { return Greater(status->grid()->value(row, QStringLiteral("zsl")).toDouble(), 0, 4); };
    DrillToItemsForTour(status->grid(), QStringLiteral("wp_sfxj"), 4, [status](int row) { status->drillDown(row); }, stocked);
    // The first item row of the level reached that holds stock, or -1 when there is none.
    auto stockedItem = [status, stocked]() -> int {
        for (int row = 0; row < status->grid()->rowCount(); ++row)
            if (!IsGroupMark(status->grid()->value(row, QStringLiteral("wp_sfxj"))) && stocked(row))
                return row;
        return -1;
    };
    QList<QWidget*> out{status};
    // The ledger of the item of this level with the most movements.
    StockLedgerWindow* ledger = nullptr;
    // At most the first 30 rows are tried; each is made current because ledgerFilter reads the
    // current row, and group rows give item 0 and are skipped.
    for (int row = 0; row < status->grid()->rowCount() && row < 30; ++row) {
        status->grid()->setCurrentRow(row);
        StockLedgerFilter f = status->ledgerFilter();
        if (f.item == 0)
            continue;
        // Widens the period so that movements of any month are listed.
        f.from = QDate(2000, 1, 1);  // the demo's movements, whatever their month
        auto* candidate = new StockLedgerWindow(f);
        if (!ledger || candidate->grid()->rowCount() > ledger->grid()->rowCount())
            std::swap(ledger, candidate);
        delete candidate;
    }
    // The scan leaves the last tried row current, so the first stocked item is made current again.
    if (const int row = stockedItem(); row >= 0)
        status->grid()->setCurrentRow(row);
    // No ledger is added when no row of the level was an item.
    if (ledger) {
        ledger->setAttribute(Qt::WA_DeleteOnClose, false);
        ledger->resize(1100, 520);
        out << ledger;
    }
    auto* projected = new ProjectedStockWindow;
    projected->setAttribute(Qt::WA_DeleteOnClose, false);
    projected->resize(1100, 520);
    out << projected;
    return out;
}

}  // namespace hl
