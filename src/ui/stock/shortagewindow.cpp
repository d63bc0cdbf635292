/*
 * Lists the shortages of one warehouse and turns ticked rows into a purchase-order draft. The
 * warehouse box drives reload, which reruns the shortage query and tries to keep the current item.
 * The tick column is the only cell the user changes, and tickedItems reads it back for draftOrder.
 * generateOrder opens the draft in its own window and reloads the list once that order is saved.
 * The file also registers the stock-limits and shortage commands and builds both windows for the
 * tour.
 */
#include "stock/shortagewindow.h"

#include "common/appcontext.h"
#include "common/buttonpermissions.h"
#include "common/commands.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/messages.h"
#include "data/database.h"
#include "masterdata/codelevels.h"
#include "masterdata/itemwindows.h"
#include "reports/stockstatus.h"
#include "stock/orderentry.h"
#include "stock/orderwindows.h"
#include "stock/purchaseorderwindow.h"
#include "stock/stocklimitswindow.h"
#include "stock/stockwindows.h"
#include "stock/warehousebox.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

ShortageWindow::ShortageWindow(QWidget* parent) : HostedWindow(QStringLiteral("Tfrm_qlb"), QStringLiteral("缺料表"), parent)
{
    setMinimumSize(900, 480);

    auto* toolbar = new ButtonRow(this);
    toolbar->addLeft(new QLabel(QStringLiteral("仓库"), this));
    warehouses_ = NewWarehouseBox(this, QStringLiteral("ckmc"), WarehouseBoxFirst::None);
    toolbar->addLeft(warehouses_);
    QPushButton* order = toolbar->add(QStringLiteral("scdd"), QStringLiteral("生成采购订单"));
    QPushButton* edit = toolbar->add(QStringLiteral("edt"), QStringLiteral("编辑.&E"));
    QPushButton* print = toolbar->add(QStringLiteral("print"), QStringLiteral("打印"));
    QPushButton* exportButton = toolbar->add(QStringLiteral("export"), QStringLiteral("导出"));
    QPushButton* exit = toolbar->addRight(QStringLiteral("close"), QStringLiteral("退出"));
    // The four action buttons are protected; exit is left out.
    ProtectButtons(this, {order, edit, print, exportButton});

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("dbgqlb"));
    grid_->setColumns({{QStringLiteral("chk"), QStringLiteral("选择"), 40, false, false, true},
                       {QStringLiteral("wp_no"), QStringLiteral("物品编号"), 90},
                       {QStringLiteral("wp_mc"), QStringLiteral("物品名称"), 130},
                       {QStringLiteral("wp_xh"), QStringLiteral("型号"), 80},
                       {QStringLiteral("wp_gg"), QStringLiteral("规格"), 90},
                       {QStringLiteral("wp_jldw"), QStringLiteral("计量单位"), 60},
                       {QStringLiteral("xx1"), QStringLiteral("下限"), 70, true},
                       {QStringLiteral("xx2"), QStringLiteral("上限"), 70, true},
                       {QStringLiteral("ynsl"), QStringLiteral("预计库存"), 70, true},
                       {QStringLiteral("qks"), QStringLiteral("缺料数量"), 70, true},
                       {QStringLiteral("dw_no"), QStringLiteral("供应商编号"), 80},
                       {QStringLiteral("dw_mc"), QStringLiteral("供应商"), 150},
                       {QStringLiteral("wpid"), QStringLiteral("物品ID"), 60},
                       {QStringLiteral("wp_dwid"), QStringLiteral("供应商ID"), 60}});
    // The ID columns stay in the model, only hidden, because reload, editItem, tickedItems and the
    // tour read them.
    grid_->hideColumns({"wpid", "wp_dwid"});
    // Only the tick column changes: its box toggles without an editor.
    grid_->setEditable(true);
    grid_->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSettingsGrid(grid_);

    // The warehouse of the last purchase order first: the one being bought for.
    qint64 first = 0;
    // If reading the last warehouse fails, first stays 0 and the box keeps its own first entry.
    if (HasApp())
        Guarded(this, [&] { first = App().link->LastWarehouse(OrderKind::Purchase); });
    // A warehouse that is no longer in the box is ignored.
    if (first != 0 && warehouses_->findData(first) >= 0)
        warehouses_->setCurrentIndex(warehouses_->findData(first));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(grid_, 1);

    connect(order, &QPushButton::clicked, this, [this] { generateOrder(); });
    connect(edit, &QPushButton::clicked, this, &ShortageWindow::editItem);
    connect(print, &QPushButton::clicked, this, &ShortageWindow::print);
    connect(exportButton, &QPushButton::clicked, this, &ShortageWindow::exportSheet);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    // This is connected after the initial selection, so setting the warehouse above reloads
    // nothing; the single reload below fills the grid.
    connect(warehouses_, &QComboBox::currentIndexChanged, this, &ShortageWindow::reload);
    connect(grid_, &DataGrid::rowActivated, this, [this](int) { editItem(); });
    reload();
}

qint64 ShortageWindow::warehouse() const { return ChosenWarehouse(warehouses_); }

void ShortageWindow::setWarehouse(qint64 id)
{
    const int index = warehouses_->findData(id);
    // A new index reloads through the currentIndexChanged connection. The else branch covers the
    // same index and an id not in the box, so each call reloads exactly once.
    if (index >= 0 && index != warehouses_->currentIndex())
        warehouses_->setCurrentIndex(index);
    else
        reload();
}

void ShortageWindow::reload()
{
    if (!HasApp())
        return;
    // The current item is read before the grid is reloaded, so the cursor can go back to it.
    const qint64 item = grid_->currentValue(QStringLiteral("wpid")).toLongLong();
    Guarded(this, [&] {
        const ListQuery q = ShortageListQuery(warehouse(), App().session);
        grid_->load(*App().db, q.sql, q.values);
    });
    // If the item is gone, the cursor moves to the first row, or to no row when the list is empty.
    if (item == 0 || !grid_->locate(QStringLiteral("wpid"), item))
        grid_->setCurrentRow(!grid_->isEmpty() ? 0 : -1);
}

void ShortageWindow::setTicked(int modelRow, bool on)
{
    GridModel* m = grid_->model();
    // Rows out of range are ignored; ticks are written as raw 1 or 0.
    if (modelRow >= 0 && modelRow < m->rowCount())
        m->setRaw(modelRow, m->fieldIndex(QStringLiteral("chk")), on ? 1 : 0);
}

QList<qint64> ShortageWindow::tickedItems() const
{
    GridModel* m = grid_->model();
    const int chk = m->fieldIndex(QStringLiteral("chk"));
    const int item = m->fieldIndex(QStringLiteral("wpid"));
    QList<qint64> items;
    for (int row = 0; row < m->rowCount(); ++row)
        if (m->raw(row, chk).toInt() != 0)
            items << m->raw(row, item).toLongLong();
    return items;
}

std::optional<OrderForm> ShortageWindow::draftOrder()
{
    if (!HasApp())
        return std::nullopt;
    const QList<qint64> items = tickedItems();
    if (items.isEmpty()) {
        ShowInfo(this, QStringLiteral("请先选择要采购的物品"));
        return std::nullopt;
    }
    OrderForm form;
    // If building the draft fails, no order is made.
    if (!Guarded(this, [&] { form = PurchaseOrderFromShortage(*App().db, App().session, warehouse(), items); }))
        return std::nullopt;
    if (form.lines.isEmpty()) {
        // Bought or stocked since the list was read.
        ShowInfo(this, QStringLiteral("所选物品已不缺料"));
        // Reloading drops the items that are no longer short.
        reload();
        return std::nullopt;
    }
    return form;
}

OrderEntry* ShortageWindow::generateOrder()
{
    const std::optional<OrderForm> form = draftOrder();
    if (!form)
        return nullptr;
    // When no window comes back, no save handler is connected and nullptr is returned.
    OrderEntry* w = OpenPurchaseOrderDraft(*form);
    if (w) {
        // The guard makes the save handler do nothing if this list has been destroyed by then.
        QPointer<ShortageWindow> self(this);
        connect(w, &OrderEntry::documentSaved, this, [self] {
            if (self)
                self->reload();
        });
    }
    return w;
}

void ShortageWindow::editItem()
{
    const qint64 item = grid_->currentValue(QStringLiteral("wpid")).toLongLong();
    if (item == 0 || !HasApp())
        return;
    // The list reloads only when ShowItem returns true.
    if (ShowItem(this, item, true))
        reload();
}

void ShortageWindow::print() { grid_->printWithPreview(this, QStringLiteral("缺料表")); }

void ShortageWindow::exportSheet() { grid_->exportWithDialog(this); }

// ---- commands and the tour ---------------------------------------------------------

void RegisterLimitCommands()
{
    RegisterCommand(QStringLiteral("act_kcsx_ok"), [] {
        if (!HasApp())
            return;
        // The limits window runs modally on the stack and is destroyed when exec returns.
        StockLimitsWindow w(MainWidget());
        w.exec();
    });
    RegisterCommand(QStringLiteral("act_ql_ok"), [] {
        if (HasApp())
            HostWindow(new ShortageWindow);
    });
}

QList<QWidget*> CreateLimitWindowsForTour(QWidget* parent)
{
    if (!HasApp())
        return {};
    QList<QWidget*> windows;
    // The shortage list of the first warehouse that has shortages; the limits
    // of that warehouse at the first level listing items.
    qint64 warehouse = 0;
    auto* shortage = new ShortageWindow;
    // It must outlive a close, because the caller receives it in the returned list.
    shortage->setAttribute(Qt::WA_DeleteOnClose, false);
    shortage->resize(1100, 520);
    // Each warehouse is tried in order until one lists shortages; if none does, the last one tried
    // stays selected.
    for (int i = 0; i < shortage->warehouseBox()->count() && shortage->grid()->isEmpty(); ++i)
        shortage->setWarehouse(shortage->warehouseBox()->itemData(i).toLongLong());
    warehouse = shortage->warehouse();

    auto* limits = new StockLimitsWindow(parent);
    limits->setWarehouse(warehouse);
    DrillToItemsForTour(limits->grid(), QStringLiteral("WP_SFXJ"), 3, [limits](int row) { limits->drillDown(row); });
    windows << limits << shortage;

    // The order it makes of the items of the last row's supplier, unsaved,
    // as a window of its own.
    const QVariant supplier = shortage->grid()->value(shortage->grid()->rowCount() - 1, QStringLiteral("wp_dwid"));
    for (int row = 0; row < shortage->grid()->rowCount(); ++row)
        shortage->setTicked(row, shortage->grid()->value(row, QStringLiteral("wp_dwid")) == supplier);
    if (!shortage->tickedItems().isEmpty()) {
        // The order window is kept only when a draft came back and loadDraft accepted it;
        // otherwise it is deleted at once.
        const std::optional<OrderForm> form = shortage->draftOrder();
        auto* order = new PurchaseOrderWindow;
        order->setAttribute(Qt::WA_DeleteOnClose, false);
        if (form && order->loadDraft(*form))
            windows << order;
        else
            delete order;
    }
    return windows;
}

}  // namespace hl
