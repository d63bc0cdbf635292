/*
 * Holds modal pickers: a ticked list of returnable delivery lines with a name and model filter, a
 * multi-select list of returnable order lines, and a supplier price history with only a close
 * button. Each list keeps its source lines and writes each row's index into a hidden "row" column,
 * so choose maps the chosen grid rows back to the source structs. The Pick and Show functions load
 * the data under Guarded. The Pick functions return an empty list when loading fails or the dialog
 * is not accepted.
 */
#include "stock/returnpickers.h"

#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/messages.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

namespace {

GridColumn col(const char* field, const char* caption, int width = 90, bool sum = false)
{
    // The field name is read as Latin-1 and the caption as UTF-8. sum marks a column to be summed.
    return GridColumn{QString::fromLatin1(field), QString::fromUtf8(caption), width, sum};
}

// Invalid dates become a null variant so the cell stays blank.
QVariant dateOrEmpty(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

// The grid's column of a field.
int column(const DataGrid* g, const char* field) { return g->model()->fieldIndex(QString::fromLatin1(field)); }

}  // namespace

// ---- 供选销售单物料 ------------------------------------------------------------

DeliveryLinePicker::DeliveryLinePicker(const QList<ReturnableDeliveryLine>& lines, QWidget* parent)
    : QDialog(parent), lines_(lines)
{
    setObjectName(QStringLiteral("Tfrm_xsckdsel"));
    setWindowTitle(QStringLiteral("供选销售单物料"));
    resize(900, 480);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("ed_find"));
    QPushButton* find = MakeButton(this, QStringLiteral("btn_find"), QStringLiteral("查找"));
    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    // The tick column must stay first, because setTicked and choose address it as column 0.
    GridColumn tick = col("sub_chk", "选择", 40);
    tick.checkable = true;
    grid_->setColumns({tick, col("djbh", "单据编号", 130), col("sub_shrq", "审核日期", 90), col("wp_no", "物品编号", 100),
                       col("wp_mc", "物品名称", 150), col("wp_xh", "型号", 90), col("wp_jldw", "计量单位", 60),
                       col("sub_wpsl", "数量", 70, true), col("sub_wpdj", "浮动后单价", 80), col("sub_wpje", "金额", 90, true),
                       col("sub_thsl", "退货数量", 70), col("sub_bz", "备注", 120), col("keys", "keys", 10), col("row", "row", 10)});
    QList<QVariantList> rows;
    for (int i = 0; i < lines_.size(); ++i) {
        const ReturnableDeliveryLine& l = lines_.at(i);
        // The hidden keys cell holds the name, a newline and the model, and search filters on it.
        // The last cell is the index into lines_.
        rows << QVariantList{0, l.deliveryNumber, dateOrEmpty(l.approvedOn), l.item.number, l.item.name, l.item.model, l.item.unit,
                             l.delivered, l.price, l.amount, l.returned, l.remark,
                             l.item.name + QLatin1Char('\n') + l.item.model, i};
    }
    grid_->setRows(rows);
    grid_->setEditable(true);
    grid_->view()->setColumnHidden(column(grid_, "keys"), true);
    grid_->view()->setColumnHidden(column(grid_, "row"), true);
    // The grid is editable, but no edit trigger opens an editor.
    grid_->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("物品名称、型号："), this));
    top->addWidget(search_, 1);
    top->addWidget(find);
    auto* buttons = new ButtonRow(this);
    QPushButton* take = buttons->addRight(QStringLiteral("btn_select"), QStringLiteral("选择"));
    QPushButton* close = buttons->addRight(QStringLiteral("btn_close"), QStringLiteral("关闭"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    connect(find, &QPushButton::clicked, this, &DeliveryLinePicker::search);
    connect(search_, &QLineEdit::returnPressed, this, &DeliveryLinePicker::search);
    connect(take, &QPushButton::clicked, this, [this] {
        if (choose())
            accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void DeliveryLinePicker::search() { grid_->setFilter(QStringLiteral("keys"), search_->text().trimmed()); }

// The tick is stored as 1 or 0 in column 0.
void DeliveryLinePicker::setTicked(int row, bool on) { grid_->model()->setRaw(row, 0, on ? 1 : 0); }

bool DeliveryLinePicker::choose()
{
    chosen_.clear();
    const int rowColumn = column(grid_, "row");
    // Goes over the model's rows in grid order and takes each one whose tick is nonzero.
    for (int r = 0; r < grid_->model()->rowCount(); ++r)
        if (grid_->model()->raw(r, 0).toInt() != 0)
            chosen_ << lines_.at(grid_->model()->raw(r, rowColumn).toInt());
    // With nothing ticked, a message is shown and the dialog stays open.
    if (chosen_.isEmpty()) {
        ShowInfo(this, QStringLiteral("没有选择"));
        return false;
    }
    return true;
}

QList<ReturnableDeliveryLine> PickDeliveryLines(QWidget* parent, qint64 customer)
{
    QList<ReturnableDeliveryLine> lines;
    if (!Guarded(parent, [&] { lines = ReturnableDeliveryLines(*App().db, customer); }))
        return {};
    DeliveryLinePicker dlg(lines, parent);
    // The chosen lines are returned only when the dialog is accepted.
    return dlg.exec() == QDialog::Accepted ? dlg.chosen() : QList<ReturnableDeliveryLine>{};
}

// ---- 销售订单选择 --------------------------------------------------------------

ReturnOrderLinePicker::ReturnOrderLinePicker(const QList<ReturnableOrderLine>& lines, QWidget* parent)
    : QDialog(parent), lines_(lines)
{
    setObjectName(QStringLiteral("Tfrm_xsdthsel"));
    setWindowTitle(QStringLiteral("销售订单选择"));
    resize(960, 480);
    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setColumns({col("djrq", "登记日期", 90), col("djbh", "单据编号", 130), col("dw_mc", "单位名称", 140),
                       col("wp_no", "物品编号", 100), col("wp_xh", "型号", 90), col("wp_gg", "规格", 90),
                       col("wp_jldw", "计量单位", 60), col("wp_mc", "物品名称", 150), col("sub_ddsl", "订单数量", 70, true),
                       col("sub_wpdj", "单价", 80), col("sub_ddje", "金额", 90, true), col("sub_fhsl", "已收数量", 70),
                       col("sub_thsl", "已退数量", 70), col("row", "row", 10)});
    QList<QVariantList> rows;
    for (int i = 0; i < lines_.size(); ++i) {
        const ReturnableOrderLine& l = lines_.at(i);
        rows << QVariantList{dateOrEmpty(l.date), l.orderNumber, l.unitName, l.item.number, l.item.model, l.item.size, l.item.unit,
                             l.item.name, l.ordered, l.price, l.amount, l.delivered, l.returned, i};
    }
    grid_->setRows(rows);
    grid_->view()->setColumnHidden(column(grid_, "row"), true);
    grid_->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected. choose reads their hidden row values.
    grid_->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* buttons = new ButtonRow(this);
    QPushButton* take = buttons->addRight(QStringLiteral("btn_select"), QStringLiteral("选中"));
    QPushButton* close = buttons->addRight(QStringLiteral("btn_close"), QStringLiteral("关闭"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    connect(take, &QPushButton::clicked, this, [this] {
        if (choose())
            accept();
    });
    // A double-click takes the selection, that row among it.
    connect(grid_, &DataGrid::rowActivated, this, [this] {
        if (choose())
            accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void ReturnOrderLinePicker::selectRow(int row, bool add)
{
    QTableView* v = grid_->view();
    const QModelIndex i = v->model()->index(row, 0);
    // With add set, the row joins the selection. Otherwise it replaces the selection.
    v->selectionModel()->select(i, (add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) | QItemSelectionModel::Rows);
}

bool ReturnOrderLinePicker::choose()
{
    chosen_.clear();
    for (const QString& r : grid_->selectedValues(QStringLiteral("row")))
        chosen_ << lines_.at(r.toInt());
    // An empty selection returns false and leaves the dialog open without a message.
    return !chosen_.isEmpty();
}

QList<ReturnableOrderLine> PickReturnOrderLines(QWidget* parent, qint64 customer, const ReturnsInEntry& entry)
{
    QList<ReturnableOrderLine> lines;
    if (!Guarded(parent, [&] { lines = ReturnableOrderLines(*App().db, customer, entry); }))
        return {};
    ReturnOrderLinePicker dlg(lines, parent);
    return dlg.exec() == QDialog::Accepted ? dlg.chosen() : QList<ReturnableOrderLine>{};
}

// ---- 历史价格选择 --------------------------------------------------------------

PriceHistoryDialog::PriceHistoryDialog(const QList<PriceHistoryEntry>& entries, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_lsjg"));
    setWindowTitle(QStringLiteral("历史价格选择"));
    resize(460, 360);
    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setColumns({col("sub_wpdj", "单价", 90), col("djrq", "日期", 100), col("sub_wpsl", "数量", 80), col("djbh", "单据编号", 130)});
    QList<QVariantList> rows;
    for (const PriceHistoryEntry& e : entries)
        rows << QVariantList{e.price, dateOrEmpty(e.date), e.quantity, e.number};
    grid_->setRows(rows);
    auto* buttons = new ButtonRow(this);
    QPushButton* close = buttons->addRight(QStringLiteral("btn_close"), QStringLiteral("关闭"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void ShowSupplierPriceHistory(QWidget* parent, qint64 supplier, qint64 item, const QString& name, const QString& model)
{
    // Needs a positive supplier, and either a positive item id or a name that is not blank.
    if (supplier <= 0 || (item <= 0 && name.trimmed().isEmpty())) {
        ShowInfo(parent, QStringLiteral("物品名称，单位名称不能为空!!!"));
        return;
    }
    QList<PriceHistoryEntry> entries;
    // The name and model are trimmed before the lookup.
    if (!Guarded(parent, [&] { entries = SupplierPriceHistory(*App().db, supplier, item, name.trimmed(), model.trimmed()); }))
        return;
    PriceHistoryDialog dlg(entries, parent);
    // The dialog's result is ignored and nothing is taken from it.
    dlg.exec();
}

}  // namespace hl
