/*
 * A dialog listing the open lines of one unit's orders; the user ticks lines and takes them with
 * "选中". The constructor builds the filters and the grid, adds hidden fields a taken line needs
 * beside the shown columns, and loads every open line of the unit without filters; "查找" or Enter
 * in either text field reloads with them. Ticks exist only as the raw sub_xz value in the grid's
 * model, changed by activating a row, "全选" or "反选". After the dialog is accepted, chosenLines
 * gives each ticked row as a map keyed by lower-case field names.
 */
#include "stock/orderlinepicker.h"

#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/enterkeys.h"
#include "common/fieldsettings.h"
#include "common/hostedwindow.h"
#include "common/messages.h"
#include "data/doctypes.h"
#include "data/toolkit.h"
#include "stock/entryqueries.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

static const QString kWindow = QStringLiteral("Tfrm_xsddsel");

OrderLinePicker::OrderLinePicker(int orderKind, qint64 unit, QWidget* parent) : QDialog(parent), orderKind_(orderKind), unit_(unit)
{
    setObjectName(kWindow);
    setWindowTitle(QStringLiteral("选择订单"));
    resize(1000, 520);

    item_ = new QLineEdit(this);
    item_->setObjectName(QStringLiteral("itemText"));
    number_ = new QLineEdit(this);
    number_->setObjectName(QStringLiteral("orderNumber"));
    from_ = new QDateEdit(this);
    from_->setObjectName(QStringLiteral("dateFrom"));
    to_ = new QDateEdit(this);
    to_->setObjectName(QStringLiteral("dateTo"));
    for (QDateEdit* d : {from_, to_}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    // The dates run from the start of the month to today (server date with an app, local
    // otherwise); they apply only once a search runs.
    const QDate today = HasApp() ? App().db->serverDate() : QDate::currentDate();
    from_->setDate(TKVRTOOL::MonthStartOf(today));
    to_->setDate(today);
    QPushButton* find = MakeButton(this, QStringLiteral("find"), QStringLiteral("查找"));
    OnEnter(item_, [this] { search(); });
    OnEnter(number_, [this] { search(); });

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("物品编号、物品名称"), this));
    filters->addWidget(item_, 1);
    filters->addWidget(new QLabel(QStringLiteral("单据编号"), this));
    filters->addWidget(number_, 1);
    filters->addWidget(new QLabel(QStringLiteral("制单日期"), this));
    filters->addWidget(from_);
    filters->addWidget(new QLabel(QStringLiteral("至"), this));
    filters->addWidget(to_);
    filters->addWidget(find);

    // The kind only changes two column captions.
    const bool purchase = orderKind == DocKinds::PurchaseOrder;
    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("lines"));
    GridColumn tick{QStringLiteral("sub_xz"), QStringLiteral("选择"), 40};
    tick.checkable = true;
    GridColumn amount{QStringLiteral("sub_ddje"), QStringLiteral("金额"), 90};
    amount.sum = true;
    grid_->setColumns({
        tick,
        {QStringLiteral("dw_mc"), QStringLiteral("单位名称"), 140},
        {QStringLiteral("djbh"), QStringLiteral("单据编号"), 120},
        {QStringLiteral("djrq"), QStringLiteral("制单日期"), 90},
        {QStringLiteral("wp_no"), QStringLiteral("物品编号"), 100},
        {QStringLiteral("wp_mc"), QStringLiteral("物品名称"), 130},
        {QStringLiteral("wp_xh"), QStringLiteral("型号"), 90},
        {QStringLiteral("wp_gg"), QStringLiteral("规格"), 90},
        {QStringLiteral("sub_ddsl"), purchase ? QStringLiteral("采购订单数量") : QStringLiteral("订单数量"), 80},
        {QStringLiteral("wfsl"), purchase ? QStringLiteral("未入库数量") : QStringLiteral("未发货数量"), 80},
        {QStringLiteral("wgsl"), QStringLiteral("生产完工数量"), 80},
        {QStringLiteral("kcsl"), QStringLiteral("库存数量"), 80},
        {QStringLiteral("wp_jldw"), QStringLiteral("单位"), 50},
        {QStringLiteral("sub_wpdj"), QStringLiteral("单价"), 80},
        amount,
    });
    // What a taken line needs besides what is shown.
    QList<GridColumn> columns = grid_->model()->columns();
    // Visible columns come first; every column from this index on is appended below and hidden by
    // index.
    const int shown = int(columns.size());
    for (const char* field : {"autoid", "sub_fid", "sub_wpid", "sub_fhsl", "sub_thsl", "sub_wpsl", "sub_wpbhsdj", "sub_ph", "sub_xflh",
             "sub_xsddsubid", "sub_bz", "khddh", "bbfh"})
        columns.append(GridColumn{QString::fromLatin1(field), QString::fromLatin1(field), 60});
    grid_->setColumns(columns);
    for (int c = shown; c < columns.size(); ++c)
        grid_->view()->setColumnHidden(c, true);
    grid_->setEditable(true);
    // Only the tick is changed here.
    grid_->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AddFieldSettingsMenu(grid_, kWindow, true);
    connect(grid_, &DataGrid::rowActivated, this, [this](int row) {
        // Activating a row flips its tick: 0 becomes 1, any other value becomes 0.
        setTicked(row, grid_->value(row, QStringLiteral("sub_xz")).toInt() == 0);
    });

    auto* buttons = new ButtonRow(this);
    QPushButton* all = buttons->add(QStringLiteral("tickAll"), QStringLiteral("全选"));
    QPushButton* invert = buttons->add(QStringLiteral("invert"), QStringLiteral("反选"));
    QPushButton* fields = buttons->add(QStringLiteral("fields"), QStringLiteral("字段设置"));
    QPushButton* select = buttons->addRight(QStringLiteral("choose"), QStringLiteral("选中"));
    QPushButton* close = buttons->addRight(QStringLiteral("close"), QStringLiteral("关闭"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);

    connect(find, &QPushButton::clicked, this, &OrderLinePicker::search);
    connect(all, &QPushButton::clicked, this, &OrderLinePicker::tickAll);
    connect(invert, &QPushButton::clicked, this, &OrderLinePicker::invertTicks);
    connect(fields, &QPushButton::clicked, this, [this] { ShowFieldSettings(this, kWindow, grid_); });
    connect(select, &QPushButton::clicked, this, &OrderLinePicker::choose);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Saved grid settings are applied before the first load.
    ApplyGridSettingsOf(kWindow, grid_);
    // Opened on every open line of the unit; the filters narrow it.
    load(false);
}

void OrderLinePicker::load(bool filtered)
{
    if (!HasApp())
        return;
    OrderLineFilter f;
    f.orderKind = orderKind_;
    f.unit = unit_;
    // The unfiltered load ignores both text fields and the dates.
    if (filtered) {
        f.itemText = item_->text();
        f.number = number_->text();
        f.from = from_->date();
        f.to = to_->date();
    }
    const ListQuery q = OpenOrderLinesQuery(f);
    Guarded(this, [&] {
        grid_->load(*App().db, q.sql, q.values);
        // All rows are fetched because ticking, inverting and chosenLines walk only the rows held
        // in the model.
        grid_->fetchAll();
    });
}

void OrderLinePicker::search() { load(true); }

void OrderLinePicker::setTicked(int row, bool on)
{
    const int column = grid_->model()->fieldIndex(QStringLiteral("sub_xz"));
    // The tick is written to the raw value directly, outside any cell editor.
    grid_->model()->setRaw(row, column, on ? 1 : 0);
}

void OrderLinePicker::tickAll()
{
    for (int r = 0; r < grid_->model()->rowCount(); ++r)
        setTicked(r, true);
}

void OrderLinePicker::invertTicks()
{
    for (int r = 0; r < grid_->model()->rowCount(); ++r)
        setTicked(r, grid_->value(r, QStringLiteral("sub_xz")).toInt() == 0);
}

// Accepting only closes the dialog; the caller reads chosenLines afterwards.
void OrderLinePicker::choose() { accept(); }

QList<QVariantMap> OrderLinePicker::chosenLines() const
{
    QList<QVariantMap> out;
    const GridModel* m = grid_->model();
    const int tick = m->fieldIndex(QStringLiteral("sub_xz"));
    for (int r = 0; r < m->rowCount(); ++r) {
        // Rows whose tick is 0 are skipped.
        if (m->raw(r, tick).toInt() == 0)
            continue;
        QVariantMap line;
        for (int c = 0; c < m->columnCount(); ++c)
            line.insert(m->columns().at(c).field.toLower(), m->raw(r, c));
        out << line;
    }
    return out;
}

}  // namespace hl
