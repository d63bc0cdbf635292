/*
 * Lists the sales or purchase orders of a date range, filtered by unit name and completion state,
 * in a grid whose rows the operator can tick and act on. The constructor builds the button row,
 * the filters, the grid and its pop-up menu, and wires each button to a method. Every command
 * works on the ID of the current row, read through currentOrder, where 0 means no order. Changing
 * commands call the data layer inside Guarded, search again and put the cursor back. Ticks live
 * only in the grid model: showTickedOnly keeps the full result in allRows_ while only ticked rows
 * are shown, showAll merges the ticks back by ID, and search discards that copy.
 */
#include "stock/ordersearchwindow.h"

#include "common/appcontext.h"
#include "common/buttonpermissions.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/messages.h"
#include "data/documents.h"
#include "data/doctypes.h"
#include "data/toolkit.h"
#include "stock/orderqueries.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

namespace {

const QString kId = QStringLiteral("ID");
const QString kTick = QStringLiteral("chk");

}  // namespace

// Only OrderKind::Purchase picks the purchase name and caption; every other kind gets the sales
// ones.
OrderSearchWindow::OrderSearchWindow(int kind, QWidget* parent)
    : HostedWindow(kind == OrderKind::Purchase ? QStringLiteral("Tfrm_cgddgl") : QStringLiteral("Tfrm_xsddgl"),
                   kind == OrderKind::Purchase ? QStringLiteral("采购订单查找") : QStringLiteral("销售订单查找"), parent),
      kind_(kind)
{
    setWindowTitle(caption());
    setMinimumSize(900, 520);
    const bool purchase = kind == OrderKind::Purchase;

    auto* buttons = new ButtonRow(this);
    QPushButton* find = buttons->add(QStringLiteral("cz"), QStringLiteral("查找"));
    QPushButton* edit = buttons->add(QStringLiteral("bj"), QStringLiteral("编辑.&E"));
    QPushButton* del = buttons->add(QStringLiteral("sc"), QStringLiteral("删除"));
    QPushButton* force = buttons->add(QStringLiteral("qzwc"), QStringLiteral("强制完成"));
    QPushButton* undo = buttons->add(QStringLiteral("qxwc"), QStringLiteral("取消完成"));
    QPushButton* approve = buttons->add(QStringLiteral("sh"), QStringLiteral("审核"));
    QPushButton* cancel = buttons->add(QStringLiteral("fs"), QStringLiteral("反审"));
    QPushButton* xls = buttons->add(QStringLiteral("dc"), QStringLiteral("导出Excel"));
    QPushButton* print = buttons->add(QStringLiteral("dy"), QStringLiteral("打印"));
    QPushButton* close = buttons->addRight(QStringLiteral("gb"), QStringLiteral("关闭"));
    // The completion commands are rights of their own; the service checks
    // them, the delete right and the approval right again.
    ProtectButtons(this, {force, undo});
    // Without an app context no rights are read, and delete, approve and reverse are left as
    // ButtonRow created them.
    if (HasApp()) {
        const DocKind* k = DocKinds::find(kind);
        // An unknown document kind greys delete as well as a missing delete permission.
        del->setEnabled(k && Allowed(k->deletePermission()));
        // A failed read is shown, and the buttons stay greyed.
        bool approver = false;
        // approver stays false when the read throws, so both approve and reverse stay greyed; the
        // two buttons share this one right.
        Guarded(this, [&] { approver = MayApproveOrders(*App().db, App().session, kind); });
        approve->setEnabled(approver);
        cancel->setEnabled(approver);
    }

    // The default range runs from the first day of the server's current month to the server's
    // today, falling back to the local clock without an app.
    const QDate today = HasApp() ? App().db->serverDate() : QDate::currentDate();
    from_ = new QDateEdit(TKVRTOOL::MonthStartOf(today), this);
    from_->setObjectName(QStringLiteral("rq1"));
    to_ = new QDateEdit(today, this);
    to_->setObjectName(QStringLiteral("rq2"));
    for (QDateEdit* d : {from_, to_}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    unit_ = new QLineEdit(this);
    unit_->setObjectName(QStringLiteral("dwmc"));
    state_ = new QComboBox(this);
    state_->setObjectName(QStringLiteral("zt"));
    // The item order matters: search maps index 1 to Completed, 2 to Open and anything else to
    // All.
    state_->addItems({QStringLiteral("二者"), QStringLiteral("已完成"), QStringLiteral("未完成")});
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("登记日期："), this));
    filters->addWidget(from_);
    filters->addWidget(new QLabel(QStringLiteral("至"), this));
    filters->addWidget(to_);
    filters->addWidget(new QLabel(QStringLiteral("单位名称："), this));
    filters->addWidget(unit_, 1);
    filters->addWidget(new QLabel(QStringLiteral("状态："), this));
    filters->addWidget(state_);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    QList<GridColumn> columns{{kTick, QStringLiteral("选择"), 40, false, false, true},
                              {QStringLiteral("DJBH"), QStringLiteral("单据编号"), 130}};
    // The print state column exists only for purchase orders, so column positions differ between
    // kinds; the code therefore finds columns by name through fieldIndex.
    if (purchase)
        columns.append({QStringLiteral("prizt"), QStringLiteral("打印状态"), 70});
    columns.append({{QStringLiteral("DJRQ"), QStringLiteral("登记日期"), 90},
                    {QStringLiteral("jhrq"), QStringLiteral("交货日期"), 90},
                    {QStringLiteral("ZDR"), QStringLiteral("制单人"), 70},
                    {QStringLiteral("dw_mc"), QStringLiteral("单位名称"), 160},
                    {QStringLiteral("rkzt"), QStringLiteral("状态"), 50},
                    {QStringLiteral("DJZT"), QStringLiteral("完成状态"), 60, false, false, true},
                    {QStringLiteral("wcbz"), QStringLiteral("完成备注"), 80},
                    {QStringLiteral("khddh"), QStringLiteral("客户订单号"), 110},
                    {QStringLiteral("ddsm"), QStringLiteral("订单类型"), 70},
                    {QStringLiteral("shzt"), QStringLiteral("审核否"), 50, false, false, true},
                    {QStringLiteral("ztsm"), QStringLiteral("状态说明"), 90},
                    {QStringLiteral("BZ"), QStringLiteral("备注"), 140},
                    {kId, kId, 50}});
    grid_->setColumns(columns);
    // ID is hidden but kept in the model, since currentOrder, locate and the tick merge in showAll
    // all read it.
    grid_->view()->setColumnHidden(grid_->model()->fieldIndex(kId), true);
    grid_->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    setSettingsGrid(grid_);

    menu_ = new QMenu(this);
    menu_->addAction(QStringLiteral("只显示打勾"), this, &OrderSearchWindow::showTickedOnly);
    menu_->addAction(QStringLiteral("显示所有"), this, &OrderSearchWindow::showAll);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(filters);
    layout->addWidget(grid_, 1);

    connect(find, &QPushButton::clicked, this, &OrderSearchWindow::search);
    connect(unit_, &QLineEdit::returnPressed, this, &OrderSearchWindow::search);
    connect(edit, &QPushButton::clicked, this, &OrderSearchWindow::editOrder);
    connect(del, &QPushButton::clicked, this, &OrderSearchWindow::deleteOrder);
    connect(force, &QPushButton::clicked, this, &OrderSearchWindow::forceComplete);
    connect(undo, &QPushButton::clicked, this, &OrderSearchWindow::undoCompletion);
    connect(approve, &QPushButton::clicked, this, &OrderSearchWindow::approve);
    connect(cancel, &QPushButton::clicked, this, &OrderSearchWindow::cancelApproval);
    connect(xls, &QPushButton::clicked, this, &OrderSearchWindow::exportList);
    connect(print, &QPushButton::clicked, this, &OrderSearchWindow::printList);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // An activated row opens the order just as 编辑 does.
    connect(grid_, &DataGrid::rowActivated, this, [this](int) { editOrder(); });
    // The click point arrives in viewport coordinates and is mapped to the screen so the menu
    // opens under the pointer.
    connect(grid_->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { menu_->exec(grid_->view()->viewport()->mapToGlobal(p)); });
    // The tick is the operator's choice of rows, kept in the list only.
    connect(grid_->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // Only clicks in the tick column flip the tick, and they flip the current row's.
        if (index.column() == grid_->model()->fieldIndex(kTick))
            toggleTick(grid_->currentRow());
    });
}

// An empty or non-numeric value converts to 0, which every caller treats as no order.
qint64 OrderSearchWindow::currentOrder() const { return grid_->currentValue(kId).toLongLong(); }

void OrderSearchWindow::search()
{
    if (!HasApp())
        return;
    OrderSearch s;
    s.kind = kind_;
    s.from = from_->date();
    s.to = to_->date();
    s.unitName = unit_->text();
    s.completion = state_->currentIndex() == 1   ? CompletionFilter::Completed
                   : state_->currentIndex() == 2 ? CompletionFilter::Open
                                                 : CompletionFilter::All;
    // A new result drops the ticked-only view and its stored copy, so a later showAll does not
    // bring back rows of the old search.
    tickedOnly_ = false;
    allRows_.clear();
    Guarded(this, [&] {
        const ListQuery q = OrderSearchQuery(s);
        grid_->load(*App().db, q.sql, q.values);
    });
}

void OrderSearchWindow::editOrder()
{
    const qint64 id = currentOrder();
    if (id == 0 || !HasApp())
        return;
    Guarded(this, [&] {
        DocumentRegistry& r = DocumentRegistry::instance();
        // A kind with a tab editor opens beside the list and leaves it as is; the other opener
        // refreshes the list only when it returns true.
        if (r.hasTab(kind_))
            r.OpenDocumentInTab(*App().db, kind_, id);
        else if (r.OpenDocument(*App().db, kind_, id, OpenMode::Edit))
            search();
    });
}

template <class F>
void OrderSearchWindow::runOnCurrent(const QString& done, F&& f)
{
    const qint64 id = currentOrder();
    if (id == 0 || !HasApp())
        return;
    // The success message needs the command not to throw, but the reload and relocation run either
    // way, so the list always shows the service's current state.
    if (Guarded(this, [&] { f(*App().db, App().session, id); }))
        ShowInfo(this, done);
    search();
    Guarded(this, [&] { grid_->locate(kId, id); });
}

void OrderSearchWindow::deleteOrder()
{
    const qint64 id = currentOrder();
    // The question is asked only once there is an order and an app.
    if (id == 0 || !HasApp() || !Confirm(this, QStringLiteral("删除当前记录吗?")))
        return;
    if (!Guarded(this, [&] { DeleteOrder(*App().db, App().session, id); }))
        return;
    ShowInfo(this, QStringLiteral("删除成功"));
    // The position is taken before the reload and clamped to the new last row: with 10 rows and
    // row 9 deleted, 9 rows remain and the cursor goes to min(9, 8) = 8.
    const int row = grid_->currentRow();
    search();
    Guarded(this, [&] { grid_->setCurrentRow(std::min(row, grid_->rowCount() - 1)); });
}

void OrderSearchWindow::forceComplete()
{
    // Force completion and its undo are checked again by the service, so a refusal arrives as a
    // Guarded error.
    runOnCurrent(QStringLiteral("强制完成设置成功"),
                 [](Database& db, const Session& who, qint64 id) { ForceCompleteOrder(db, who, id); });
}

void OrderSearchWindow::undoCompletion()
{
    runOnCurrent(QStringLiteral("取消完成设置成功"),
                 [](Database& db, const Session& who, qint64 id) { UndoOrderCompletion(db, who, id); });
}

void OrderSearchWindow::approve()
{
    runOnCurrent(QStringLiteral("处理成功"), [](Database& db, const Session& who, qint64 id) { ApproveOrder(db, who, id); });
}

void OrderSearchWindow::cancelApproval()
{
    runOnCurrent(QStringLiteral("处理成功"), [](Database& db, const Session& who, qint64 id) { CancelOrderApproval(db, who, id); });
}

void OrderSearchWindow::exportList() { grid_->exportWithDialog(this); }

void OrderSearchWindow::printList() { grid_->printWithPreview(this, QStringLiteral("订单列表")); }

void OrderSearchWindow::toggleTick(int modelRow)
{
    const int column = grid_->model()->fieldIndex(kTick);
    // A negative row or a grid without the tick column changes nothing.
    if (modelRow < 0 || column < 0)
        return;
    GridModel* m = grid_->model();
    // Any non-zero tick becomes 0 and anything else, a null included, becomes 1.
    m->setRaw(modelRow, column, m->raw(modelRow, column).toInt() != 0 ? 0 : 1);
}

QList<QVariantList> OrderSearchWindow::rows() const
{
    // Copies every model row as raw values in column order, so callers can index a row with
    // fieldIndex; fetchAll runs before the row count is read.
    grid_->fetchAll();
    QList<QVariantList> out;
    const GridModel* m = grid_->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < m->columnCount(); ++c)
            row << m->raw(r, c);
        out << row;
    }
    return out;
}

void OrderSearchWindow::showTickedOnly()
{
    // Restoring any earlier filter first keeps allRows_ the full result, so calling this twice
    // does not shrink it to the ticked subset.
    showAll();
    // When reading the rows fails, the full list stays shown and tickedOnly_ stays false.
    if (!Guarded(this, [&] { allRows_ = rows(); }))
        return;
    const int tick = grid_->model()->fieldIndex(kTick);
    QList<QVariantList> ticked;
    for (const QVariantList& row : std::as_const(allRows_))
        if (row.value(tick).toInt() != 0)
            ticked << row;
    tickedOnly_ = true;
    grid_->setRows(ticked);
}

void OrderSearchWindow::showAll()
{
    // Does nothing unless the ticked-only view is active.
    if (!tickedOnly_)
        return;
    // Ticks changed while filtered go back into the full list.
    const int tick = grid_->model()->fieldIndex(kTick);
    const int id = grid_->model()->fieldIndex(kId);
    QHash<qint64, QVariant> ticks;
    for (const QVariantList& row : rows())
        ticks.insert(row.value(id).toLongLong(), row.value(tick));
    for (QVariantList& row : allRows_)
        if (const auto t = ticks.constFind(row.value(id).toLongLong()); t != ticks.constEnd())
            row[tick] = *t;
    tickedOnly_ = false;
    grid_->setRows(allRows_);
    // The stored copy is emptied once it is back in the grid.
    allRows_.clear();
}

}  // namespace hl
