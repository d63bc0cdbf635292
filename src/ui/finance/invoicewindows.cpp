/*
 * Sales and purchase invoice windows, told apart by a kind string, plus the list and summary
 * windows around them. The entry window builds on DocumentEntry. LoadInvoice results become line
 * maps keyed by field name, currentForm turns the lines back into an InvoiceForm for SaveInvoice,
 * and each edit of a numeric cell passes all five numbers through RecalculateInvoiceLine. Lines
 * come from the item chooser or from source lines ticked in InvoiceSourcePicker, whose hidden
 * autoid values go to InvoiceLineFromSource. Registration adds the commands and one tab and one
 * modal opener for each invoice journal kind. The modal opener's answer is what the journal
 * windows use to decide whether to read again.
 */
#include "finance/invoicewindows.h"

#include "common/fieldfactory.h"
#include "common/appcontext.h"
#include "common/buttonpermissions.h"
#include "common/choosers.h"
#include "common/commands.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "data/database.h"
#include "data/doctypes.h"
#include "finance/financewindows.h"
#include "data/toolkit.h"
#include "reports/printdata.h"
#include "stock/entryqueries.h"

#include <QTableView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

namespace {

// The keys of the five numeric cells that recalculate each other; cellOf maps each to its
// LineCell.
const QString kQuantity = QStringLiteral("kpsl");
const QString kPrice = QStringLiteral("kpdj");
const QString kRate = QStringLiteral("sl");
const QString kNet = QStringLiteral("bhsdj");
const QString kAmount = QStringLiteral("kpje");

// The match is exact and case-sensitive, so "kpdj" gives Price but "KPDJ" gives nothing.
// cellEditable lowercases first; lineEdited does not.
std::optional<LineCell> cellOf(const QString& key)
{
    if (key == kQuantity)
        return LineCell::Quantity;
    if (key == kPrice)
        return LineCell::Price;
    if (key == kRate)
        return LineCell::TaxRate;
    if (key == kNet)
        return LineCell::NetPrice;
    if (key == kAmount)
        return LineCell::Amount;
    return std::nullopt;
}

QString titleOf(const QString& kind)
{
    // Any kind other than Purchase, including an empty one, is treated as sales. windowOf and
    // unitKind behave the same way.
    return kind == InvoiceKind::Purchase ? QStringLiteral("采购开票") : QStringLiteral("销售开票");
}

QString windowOf(const QString& kind)
{
    return kind == InvoiceKind::Purchase ? QStringLiteral("Tfrm_cgkp") : QStringLiteral("Tfrm_kpdj");
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// Enter on an empty item cell opens the item picker.
class EnterPicksItems : public QObject {
public:
    // Parented to the view, so the filter is deleted with it.
    EnterPicksItems(QTableView* view, std::function<bool()> onEnter) : QObject(view), onEnter_(std::move(onEnter))
    {
        view->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Only Return or Enter is swallowed, and only when the callback handled it. Every other
        // key, and an Enter the callback declines, reaches the view as usual.
        return (key == Qt::Key_Return || key == Qt::Key_Enter) && onEnter_();
    }

private:
    std::function<bool()> onEnter_;
};

}  // namespace

// ---- entry -------------------------------------------------------------------------

InvoiceEntryWindow::InvoiceEntryWindow(const QString& kind, QWidget* parent)
    : DocumentEntry(windowOf(kind), titleOf(kind), parent), kind_(kind)
{
    setWindowTitle(titleOf(kind));
    const LineRounding r = rounding();
    // Price and amount decimals follow the rounding formats; quantity and tax rate use 2 decimals.
    const int p = TKVRTOOL::DecimalsOfFormat(r.priceFormat);
    const int a = TKVRTOOL::DecimalsOfFormat(r.amountFormat);

    unitNumber_ = shownField(QStringLiteral("dw_no"));
    total_ = shownField(QStringLiteral("kpje_total"));
    addHeader(0, 0, QStringLiteral("单据编号"), numberEdit());
    addHeader(0, 1, QStringLiteral("单位编号"), unitNumber_);
    addHeader(0, 2, QStringLiteral("单位名称"), unitField(), 2);
    addHeader(1, 0, QStringLiteral("开票日期"), dateEdit());
    addHeader(1, 1, QStringLiteral("开票金额："), total_);
    addHeader(1, 2, QStringLiteral("备注"), remarkEdit(), 2);

    EntryColumn number = TextColumn(QStringLiteral("wp_no"), QStringLiteral("物品编号"), true, 100);
    number.picker = true;
    // The net-price and amount columns pass !sales where the other price columns pass true.
    // InvoiceCellEditable is asked per kind as well, in cellEditable.
    const bool sales = kind_ == InvoiceKind::Sales;
    setColumns({
        number,
        TextColumn(QStringLiteral("wp_mc"), QStringLiteral("物品名称"), false, 140),
        TextColumn(QStringLiteral("wp_gg"), QStringLiteral("规格"), false),
        TextColumn(QStringLiteral("wp_xh"), QStringLiteral("型号"), false),
        TextColumn(QStringLiteral("wp_jldw"), QStringLiteral("计量单位"), false, 60),
        NumberColumn(kQuantity, QStringLiteral("开票数量"), 2, {}, true, true),
        NumberColumn(kPrice, QStringLiteral("开票单价"), p, {}, true),
        NumberColumn(kRate, QStringLiteral("税率(%)"), 2, {}, true),
        NumberColumn(kNet, QStringLiteral("不含税单价"), p, {}, !sales),
        NumberColumn(kAmount, QStringLiteral("开票金额"), a, {}, !sales, true),
        TextColumn(QStringLiteral("bz"), QStringLiteral("备注"), true, 120),
        TextColumn(QStringLiteral("fdh"), sales ? QStringLiteral("销售单号") : QStringLiteral("采购单号"), false, 110),
    });
    new EnterPicksItems(grid()->view(), [this] {
        const int row = currentLine();
        const QModelIndex cur = grid()->view()->currentIndex();
        // Enter opens the chooser only outside View mode, on the wp_no column (compared
        // lowercased), and on a line with no item yet. Enter on a filled line reaches the view
        // unchanged.
        if (mode() == EntryMode::View || row < 0 || !cur.isValid()
            || grid()->model()->columns().value(cur.column()).field.toLower() != QLatin1String("wp_no")
            || lineValue(row, QStringLiteral("sub_wpid")).toLongLong() != 0)
            return false;
        pickCell(row, QStringLiteral("wp_no"));
        return true;
    });
    pick_ = addPickerButton(QStringLiteral("pickSources"), sales ? QStringLiteral("选单") : QStringLiteral("选择"),
        [this] { pickSources(); });

    // Invoices are saved and posted in one action: no approval, printing or browsing here.
    for (QWidget* w : {static_cast<QWidget*>(postButton()), static_cast<QWidget*>(cancelApprovalButton()),
             static_cast<QWidget*>(deleteButton()), static_cast<QWidget*>(insertRowButton()), static_cast<QWidget*>(printButton()),
             static_cast<QWidget*>(addNewBox())})
        w->hide();
    // The box is checked while hidden, so its setting applies without the operator seeing it.
    addNewBox()->setChecked(true);
    saveButton()->setText(QStringLiteral("保存"));
    deleteRowButton()->setText(QStringLiteral("删行"));
    closeButton()->setText(QStringLiteral("关闭"));
    texts().saved = QStringLiteral("保存成功");
    texts().deleted = QStringLiteral("删除成功");
    // The total is recomputed on cell changes, on whole reloads and on removed lines.
    connect(grid()->model(), &QAbstractItemModel::dataChanged, this, [this] { updateTotal(); });
    connect(grid()->model(), &QAbstractItemModel::modelReset, this, [this] { updateTotal(); });
    connect(grid()->model(), &QAbstractItemModel::rowsRemoved, this, [this] { updateTotal(); });
    resize(1000, 600);
}

QString InvoiceEntryWindow::unitKind() const
{
    return kind_ == InvoiceKind::Purchase ? QStringLiteral("G") : QStringLiteral("K");
}

void InvoiceEntryWindow::showUnit(const EntryUnit& unit)
{
    DocumentEntry::showUnit(unit);
    // The unit number field belongs to this window, so it is filled after the base class has shown
    // the unit.
    unitNumber_->setText(unit.number);
}

// The total is always shown with 2 decimals, whatever the amount format: a sum of 1234.5 shows as
// "1234.50".
void InvoiceEntryWindow::updateTotal() { total_->setText(QString::number(lineSum(kAmount), 'f', 2)); }

void InvoiceEntryWindow::newDocument()
{
    // -1 marks a document not yet stored. loadDocument keeps the stored version, and currentForm
    // hands it to SaveInvoice.
    version_ = -1;
    showHeader(EntryUnit{}, QDate::currentDate(), QString(), QString(), 0, QString(), QString());
    unitNumber_->clear();
    updateTotal();
}

void InvoiceEntryWindow::loadDocument(qint64 id)
{
    const InvoiceForm f = LoadInvoice(*App().db, id);
    // kind_ becomes the stored kind, which cellEditable, lineEdited and currentForm then follow.
    // OpenInvoiceWindow builds the window with that same kind.
    kind_ = f.kind;
    version_ = f.version;
    showHeader(LoadEntryUnit(*App().db, f.unit), f.date, f.number, f.remark, 0, QString(), QString());
    QList<QVariantMap> lines;
    for (const InvoiceLine& l : f.lines) {
        // Item details are looked up with one LoadEntryItem call per line. fdhid and fdhsubid
        // travel in the line map although no column shows them.
        const EntryItem item = LoadEntryItem(*App().db, l.item);
        lines << QVariantMap{{QStringLiteral("sub_wpid"), l.item}, {QStringLiteral("wp_no"), item.number},
            {QStringLiteral("wp_mc"), item.name}, {QStringLiteral("wp_gg"), item.size}, {QStringLiteral("wp_xh"), item.model},
            {QStringLiteral("wp_jldw"), item.unit}, {kQuantity, l.quantity}, {kPrice, l.price}, {kRate, l.taxRate},
            {kNet, l.priceExTax}, {kAmount, l.amount}, {QStringLiteral("bz"), l.remark}, {QStringLiteral("fdh"), l.sourceNumber},
            {QStringLiteral("fdhid"), l.sourceId}, {QStringLiteral("fdhsubid"), l.sourceLineId}};
    }
    setLines(lines);
    updateTotal();
}

InvoiceForm InvoiceEntryWindow::currentForm() const
{
    InvoiceForm f;
    f.id = documentId();
    f.version = version_;
    f.kind = kind_;
    f.unit = unitId();
    QDate date;
    QString number, remark, maker, order;
    qint64 warehouse = 0;
    // readHeader also fills the warehouse, maker and order arguments, which an invoice does not
    // keep.
    readHeader(date, number, remark, warehouse, maker, order);
    f.date = date;
    f.number = number;
    f.remark = remark;
    for (int r = 0; r < lineCount(); ++r) {
        const qint64 item = lineValue(r, QStringLiteral("sub_wpid")).toLongLong();
        // Lines without an item are skipped, so blank rows never reach SaveInvoice.
        if (item == 0)
            continue;
        InvoiceLine l;
        l.item = item;
        l.quantity = lineNumber(r, kQuantity);
        l.price = lineNumber(r, kPrice);
        l.taxRate = lineNumber(r, kRate);
        l.priceExTax = lineNumber(r, kNet);
        l.amount = lineNumber(r, kAmount);
        l.remark = lineText(r, QStringLiteral("bz"));
        l.sourceNumber = lineText(r, QStringLiteral("fdh"));
        l.sourceId = lineValue(r, QStringLiteral("fdhid")).toLongLong();
        l.sourceLineId = lineValue(r, QStringLiteral("fdhsubid")).toLongLong();
        f.lines << l;
    }
    return f;
}

bool InvoiceEntryWindow::checkBeforeSave(bool)
{
    // The unit is the only check here; an invoice with no lines passes it.
    if (unitId() == 0) {
        ShowInfo(this, QStringLiteral("单位名称不能为空"));
        return false;
    }
    return true;
}

qint64 InvoiceEntryWindow::saveDocument(bool) { return SaveInvoice(*App().db, App().session, currentForm()); }

void InvoiceEntryWindow::deleteDocumentRecord(qint64 id) { DeleteInvoice(*App().db, App().session, id); }

void InvoiceEntryWindow::takeItem(int row, qint64 item)
{
    fillItem(row, item);
}

void InvoiceEntryWindow::pickCell(int row, const QString& key)
{
    // Only the item number cell has a chooser. The request carries the unit's id and name.
    if (key != QLatin1String("wp_no"))
        return;
    ItemSetRequest request;
    request.title = QStringLiteral("当前搜索：") + unit().name;
    request.unit = unitId();
    const QList<qint64> items = ChooseItemSet(this, request);
    if (items.isEmpty())
        return;
    // On an empty grid a line is appended first, so the chosen items have a row to start from.
    if (lineCount() == 0)
        row = appendLine();
    takeItemsFrom(row, items);
}

bool InvoiceEntryWindow::cellEditable(int, const QString& key) const
{
    const auto cell = cellOf(key.toLower());
    // Keys outside the five numeric cells pass this check. The five ask InvoiceCellEditable for
    // the current kind.
    return !cell || InvoiceCellEditable(kind_, *cell);
}

void InvoiceEntryWindow::lineEdited(int row, const QString& key)
{
    // All five values are read and recalculated around the changed cell. All five are then written
    // back, inside the scope of f.
    if (const auto cell = cellOf(key)) {
        LineValues v;
        v.quantity = lineNumber(row, kQuantity);
        v.price = lineNumber(row, kPrice);
        v.taxRate = lineNumber(row, kRate);
        v.netPrice = lineNumber(row, kNet);
        v.amount = lineNumber(row, kAmount);
        const LineValues after = RecalculateInvoiceLine(kind_, v, *cell);
        Filling f(this);
        setLineValue(row, kQuantity, after.quantity);
        setLineValue(row, kPrice, after.price);
        setLineValue(row, kRate, after.taxRate);
        setLineValue(row, kNet, after.netPrice);
        setLineValue(row, kAmount, after.amount);
    }
    // The total follows any edited key, not only the numeric ones.
    updateTotal();
}

void InvoiceEntryWindow::pickSources()
{
    // Source lines are listed per unit, so none can be offered without one.
    if (unitId() == 0) {
        ShowInfo(this, QStringLiteral("单位名称不能为空"));
        return;
    }
    InvoiceSourcePicker picker(kind_, unitId(), this);
    // Only OK hands over the ticked lines; cancel adds nothing.
    if (picker.exec() == QDialog::Accepted)
        takeSources(picker.tickedLines());
}

void InvoiceEntryWindow::takeSources(const QList<qint64>& sourceLineIds)
{
    if (sourceLineIds.isEmpty())
        return;
    QList<InvoiceLine> lines;
    // All source lines are converted inside one guard. If any conversion fails, none is added.
    if (!Guarded(this, [&] {
            for (qint64 id : sourceLineIds)
                lines << InvoiceLineFromSource(*App().db, id);
        }))
        return;
    // An empty last row takes the first line.
    int row = lineCount() - 1;
    // The last row is reused only when it has no item. With 3 rows whose last is empty and 2
    // sources, the first fills row 2 and the second is appended as row 3.
    if (row < 0 || lineValue(row, QStringLiteral("sub_wpid")).toLongLong() != 0)
        row = -1;
    for (const InvoiceLine& l : lines) {
        if (row < 0)
            row = appendLine();
        fillItem(row, l.item);
        // The source values are written after fillItem, so they are what the cells finally hold.
        for (const auto& [key, value] : QList<std::pair<QString, QVariant>>{{kQuantity, l.quantity}, {kPrice, l.price},
                 {kRate, l.taxRate}, {kNet, l.priceExTax}, {kAmount, l.amount}, {QStringLiteral("bz"), l.remark},
                 {QStringLiteral("fdh"), l.sourceNumber}, {QStringLiteral("fdhid"), l.sourceId},
                 {QStringLiteral("fdhsubid"), l.sourceLineId}})
            setLineValue(row, key, value);
        row = -1;
    }
    // The cells were set by code rather than typed, so the document is marked changed here.
    markDirty();
    updateTotal();
}

// ---- the source picker -----------------------------------------------------------------

InvoiceSourcePicker::InvoiceSourcePicker(const QString& kind, qint64 unit, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_kpgx"));
    setWindowTitle(QStringLiteral("销售开票供选"));
    auto* lay = new QVBoxLayout(this);
    grid_ = new DataGrid(this);
    // The tick column is the only one that changes. autoid, hidden below, is the source line id
    // that tickedLines returns.
    GridColumn tickColumn{QStringLiteral("sub_chk"), QStringLiteral("选择"), 40};
    tickColumn.checkable = true;
    grid_->setColumns({tickColumn, {QStringLiteral("djbh"), kind == InvoiceKind::Purchase ? QStringLiteral("采购单号") : QStringLiteral("销售单号"), 110},
        {QStringLiteral("WP_NO"), QStringLiteral("物品编号"), 100}, {QStringLiteral("WP_MC"), QStringLiteral("物品名称"), 140},
        {QStringLiteral("WP_XH"), QStringLiteral("型号")}, {QStringLiteral("WP_GG"), QStringLiteral("规格")},
        {QStringLiteral("WP_JLDW"), QStringLiteral("计量单位"), 60}, {QStringLiteral("kpsl"), QStringLiteral("未开票数量"), 90, true, false, false, 2},
        {QStringLiteral("sub_wpdj"), QStringLiteral("单价"), 90, false, false, false, 2},
        {QStringLiteral("sub_wpje"), QStringLiteral("金额"), 90, true, false, false, 2},
        {QStringLiteral("sub_sl"), QStringLiteral("税率(%)"), 70, false, false, false, 2},
        {QStringLiteral("autoid"), QStringLiteral("autoid"), 60}});
    grid_->hideColumns({QStringLiteral("autoid")});
    if (HasApp()) {
        // Without an app, or when the load fails, the picker opens empty.
        const ListQuery q = InvoiceSourceLinesQuery(kind, unit);
        Guarded(this, [&] { grid_->load(*App().db, q.sql, q.values); });
    }
    grid_->setEditable(true);
    // Only the tick changes here.
    grid_->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(grid_, &DataGrid::rowActivated, this, [this](int row) {
        // Activation flips the tick: 0 becomes 1, and any other value becomes 0.
        tick(row, grid_->model()->raw(row, grid_->model()->fieldIndex(QStringLiteral("sub_chk"))).toInt() == 0);
    });
    lay->addWidget(grid_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);
    resize(900, 480);
}

void InvoiceSourcePicker::tick(int row, bool on)
{
    const int c = grid_->model()->fieldIndex(QStringLiteral("sub_chk"));
    grid_->model()->setRaw(row, c, on ? 1 : 0);
}

QList<qint64> InvoiceSourcePicker::tickedLines() const
{
    QList<qint64> out;
    const int c = grid_->model()->fieldIndex(QStringLiteral("sub_chk"));
    const int id = grid_->model()->fieldIndex(QStringLiteral("autoid"));
    // Any non-zero tick counts. The ids come back in row order.
    for (int r = 0; r < grid_->model()->rowCount(); ++r)
        if (grid_->model()->raw(r, c).toInt() != 0)
            out << grid_->model()->raw(r, id).toLongLong();
    return out;
}

// ---- opening an invoice ----------------------------------------------------------------

InvoiceEntryWindow* OpenInvoiceWindow(qint64 id, OpenMode mode)
{
    if (!HasApp())
        return nullptr;
    InvoiceForm f;
    // The invoice is loaded here only to learn its kind, so the window is built as sales or
    // purchase before it opens the document.
    if (!Guarded(MainWidget(), [&] { f = LoadInvoice(*App().db, id); }))
        return nullptr;
    auto* w = new InvoiceEntryWindow(f.kind);
    // A window that cannot open the document is deleted here. On success the caller owns the
    // returned window.
    if (!w->openDocument(id, mode)) {
        delete w;
        return nullptr;
    }
    return w;
}

// ---- the list ---------------------------------------------------------------------------

InvoiceListWindow::InvoiceListWindow(QWidget* parent) : HostedWindow(QStringLiteral("Tfrm_kpcx"), QStringLiteral("开票信息"), parent)
{
    setWindowTitle(QStringLiteral("开票信息"));
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    // The range defaults from the first of the server's month to the server's today.
    const QDate today = ServerToday();
    from_ = MakeDateField(this, QStringLiteral("rq1"), QDate(today.year(), today.month(), 1));
    to_ = MakeDateField(this, QStringLiteral("rq2"), today);
    kind_ = new QComboBox(this);
    // Index 0 is sales and index 1 is purchase, the mapping kind() uses.
    kind_->addItems({QStringLiteral("销售开票"), QStringLiteral("进货开票")});
    auto* findB = button(this, QStringLiteral("find"), QStringLiteral("查找"));
    auto* openB = button(this, QStringLiteral("open"), QStringLiteral("调阅单据"));
    delete_ = button(this, QStringLiteral("delete"), QStringLiteral("删单"));
    auto* closeB = button(this, QStringLiteral("close"), QStringLiteral("关闭"));
    top->addWidget(new QLabel(QStringLiteral("开票日期"), this));
    top->addWidget(from_);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(to_);
    top->addWidget(new QLabel(QStringLiteral("类型"), this));
    top->addWidget(kind_);
    for (QPushButton* b : {findB, openB, delete_, closeB})
        top->addWidget(b);
    top->addStretch();
    lay->addLayout(top);
    grid_ = new DataGrid(this);
    grid_->setColumns({{QStringLiteral("djbh"), QStringLiteral("单据编号"), 120}, {QStringLiteral("kprq"), QStringLiteral("开票日期"), 90},
        {QStringLiteral("dw_no"), QStringLiteral("单位编号"), 90}, {QStringLiteral("dw_mc"), QStringLiteral("单位名称"), 180},
        {QStringLiteral("kpje"), QStringLiteral("开票金额"), 100, true, false, false, 2}, {QStringLiteral("bz"), QStringLiteral("备注"), 160},
        {QStringLiteral("lx"), QStringLiteral("类型"), 40}, {QStringLiteral("id"), QStringLiteral("id"), 50}});
    grid_->hideColumns({QStringLiteral("id")});
    lay->addWidget(grid_);
    setSettingsGrid(grid_);
    connect(findB, &QPushButton::clicked, this, [this] { find(); });
    connect(openB, &QPushButton::clicked, this, [this] { openCurrent(); });
    connect(delete_, &QPushButton::clicked, this, [this] { deleteCurrent(); });
    connect(closeB, &QPushButton::clicked, this, [this] { close(); });
    // A double-click opens the row like the button.
    connect(grid_->view(), &QAbstractItemView::doubleClicked, this, [this] { openCurrent(); });
    // The delete right is the invoice delete permission, not the window's button.
    if (HasApp())
        delete_->setEnabled(Allowed(InvoiceDeletePermission()));
    resize(900, 560);
}

QString InvoiceListWindow::kind() const { return kind_->currentIndex() == 1 ? InvoiceKind::Purchase : InvoiceKind::Sales; }

bool InvoiceListWindow::find()
{
    if (!HasApp())
        return false;
    const ListQuery q = InvoiceListQuery(from_->date(), to_->date(), kind());
    return Guarded(this, [&] { grid_->load(*App().db, q.sql, q.values); });
}

void InvoiceListWindow::openCurrent()
{
    const qint64 id = grid_->currentValue(QStringLiteral("id")).toLongLong();
    if (id == 0)
        return;
    if (InvoiceEntryWindow* w = OpenInvoiceWindow(id))
        HostWindow(w);
}

bool InvoiceListWindow::deleteCurrent()
{
    const qint64 id = grid_->currentValue(QStringLiteral("id")).toLongLong();
    // The enabled state is checked again, so a call not made through the button still needs the
    // delete permission.
    if (!HasApp() || id == 0 || !delete_->isEnabled())
        return false;
    if (!Confirm(this, QStringLiteral("删除当前记录吗")))
        return false;
    if (!Guarded(this, [&] { DeleteInvoice(*App().db, App().session, id); }))
        return false;
    ShowInfo(this, QStringLiteral("删除成功"));
    // After a delete, the list is read again with the same filters.
    find();
    return true;
}

// ---- the summaries ---------------------------------------------------------------------

UninvoicedSummaryWindow::UninvoicedSummaryWindow(bool sales, QWidget* parent)
    : HostedWindow(sales ? QStringLiteral("Tfrm_kpqkb") : QStringLiteral("Tfrm_kpgl"),
          sales ? QStringLiteral("未开票信息") : QStringLiteral("进项发票汇总表"), parent),
      sales_(sales)
{
    setWindowTitle(caption());
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("filter"));
    auto* findB = button(this, QStringLiteral("find"), QStringLiteral("查找"));
    auto* printB = button(this, QStringLiteral("print"), QStringLiteral("打印"));
    auto* designB = button(this, QStringLiteral("design"), QStringLiteral("打印设计"));
    auto* exportB = button(this, QStringLiteral("export"), QStringLiteral("导出"));
    auto* closeB = button(this, QStringLiteral("close"), QStringLiteral("关闭"));
    top->addWidget(new QLabel(QStringLiteral("单位编号或名称"), this));
    top->addWidget(filter_);
    for (QPushButton* b : {findB, printB, designB, exportB, closeB})
        top->addWidget(b);
    // Only the sales summary has a print template to design.
    designB->setVisible(sales_);
    top->addStretch();
    lay->addLayout(top);
    grid_ = new DataGrid(this);
    // The third column's field is sxje for sales and cgrk for purchase.
    grid_->setColumns({{QStringLiteral("dw_no"), QStringLiteral("单位编号"), 100}, {QStringLiteral("dw_mc"), QStringLiteral("单位名称"), 200},
        {sales_ ? QStringLiteral("sxje") : QStringLiteral("cgrk"), sales_ ? QStringLiteral("销售金额") : QStringLiteral("进货金额"), 110,
            true, false, false, 2},
        {QStringLiteral("kpje"), QStringLiteral("已票金额"), 110, true, false, false, 2},
        {QStringLiteral("wkpje"), QStringLiteral("未开票金额"), 110, true, false, false, 2}});
    lay->addWidget(grid_);
    setSettingsGrid(grid_);
    ProtectButtons(this, {printB, designB, exportB});
    connect(findB, &QPushButton::clicked, this, [this] { find(); });
    connect(filter_, &QLineEdit::returnPressed, this, [this] { find(); });
    connect(printB, &QPushButton::clicked, this, [this] { print(); });
    connect(designB, &QPushButton::clicked, this, [this] {
        Guarded(this, [&] { PrintWithTemplate(this, QStringLiteral("未开票汇总表"), UninvoicedSummaryPrintData(rowsShown()), PrintMode::Design); });
    });
    connect(exportB, &QPushButton::clicked, this, [this] { grid_->exportWithDialog(this); });
    connect(closeB, &QPushButton::clicked, this, [this] { close(); });
    resize(800, 520);
}

bool UninvoicedSummaryWindow::find()
{
    if (!HasApp())
        return false;
    const ListQuery q = sales_ ? UninvoicedSalesSummaryQuery(App().session, filter_->text())
                               : UninvoicedPurchaseSummaryQuery(App().session, filter_->text());
    return Guarded(this, [&] { grid_->load(*App().db, q.sql, q.values); });
}

void UninvoicedSummaryWindow::print()
{
    // Purchase prints the grid as shown. Sales goes through the template with the rows from
    // rowsShown.
    if (!sales_) {
        grid_->printWithPreview(this, caption());
        return;
    }
    Guarded(this, [&] { PrintWithTemplate(this, QStringLiteral("未开票汇总表"), UninvoicedSummaryPrintData(rowsShown()), PrintMode::Preview); });
}

QList<QVariantMap> UninvoicedSummaryWindow::rowsShown() const
{
    // sxje is a column only in the sales grid, and only the sales paths call this.
    return grid_->outputRecords({QStringLiteral("dw_no"), QStringLiteral("dw_mc"), QStringLiteral("sxje"), QStringLiteral("kpje"),
                                 QStringLiteral("wkpje")});
}

// ---- registration -----------------------------------------------------------------------

void RegisterInvoiceWindows()
{
    RegisterCommand(QStringLiteral("act_xskp_ok"), [] {
        auto* w = new InvoiceEntryWindow(InvoiceKind::Sales);
        // Entry commands clear the window for a new invoice before hosting it.
        w->prepareNew();
        HostWindow(w);
    });
    RegisterCommand(QStringLiteral("act_cgfp_ok"), [] {
        auto* w = new InvoiceEntryWindow(InvoiceKind::Purchase);
        w->prepareNew();
        HostWindow(w);
    });
    RegisterCommand(QStringLiteral("act_fpgl_ok"), [] {
        auto* w = new InvoiceListWindow;
        w->find();
        HostWindow(w);
    });
    // The sales summary is "未开票表"; the purchase reports' "未开票汇总表" is the purchase one.
    for (const bool sales : {true, false})
        RegisterCommand(QString::fromLatin1(sales ? "act_wkpb_ok" : "act_wkphz_ok"), [sales] {
            auto* w = new UninvoicedSummaryWindow(sales);
            w->find();
            HostWindow(w);
        });
    // Either kind's journal rows open the invoice in the window of the invoice's own kind.
    for (int kind : {int(DocKinds::SalesInvoiceLine), int(DocKinds::PurchaseInvoiceLine)}) {
        DocumentRegistry::instance().registerTab(kind, [](qint64 id) {
            if (InvoiceEntryWindow* w = OpenInvoiceWindow(id))
                HostWindow(w);
        });
        // The modal window runs over the main widget and is deleted afterwards. Its changed flag
        // becomes openDocument's answer in the journal windows, which decides whether they search
        // again.
        DocumentRegistry::instance().registerModal(kind, [](qint64 id, OpenMode mode) {
            InvoiceEntryWindow* w = OpenInvoiceWindow(id, mode);
            if (!w)
                return false;
            const bool changed = w->execModal(MainWidget());
            delete w;
            return changed;
        });
    }
}

QList<QWidget*> CreateInvoiceWindowsForTour(QWidget* parent)
{
    QList<QWidget*> out;
    if (!HasApp())
        return out;
    InvoiceListWindow* sales = new InvoiceListWindow;
    // A wide fixed range, so any stored invoice of the kind is listed.
    sales->fromEdit()->setDate(QDate(2000, 1, 1));
    sales->toEdit()->setDate(QDate(2099, 12, 31));
    sales->find();
    out << sales;
    qint64 unit = 0;
    // k = 0 is sales and k = 1 is purchase. Each list serves only to find its first id and is
    // deleted. The entry window shows that invoice, or a new one when there is none or opening
    // fails.
    for (int k = 0; k < 2; ++k) {
        auto* list = new InvoiceListWindow;
        list->fromEdit()->setDate(QDate(2000, 1, 1));
        list->toEdit()->setDate(QDate(2099, 12, 31));
        list->kindBox()->setCurrentIndex(k);
        list->find();
        const qint64 id = !list->grid()->isEmpty() ? list->grid()->value(0, QStringLiteral("id")).toLongLong() : 0;
        delete list;
        auto* w = new InvoiceEntryWindow(k == 0 ? InvoiceKind::Sales : InvoiceKind::Purchase);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        if (id == 0 || !w->openDocument(id))
            w->prepareNew();
        // The sales invoice's unit feeds the source picker, which is built only when that unit is
        // not 0.
        if (k == 0)
            unit = w->unitId();
        out << w;
    }
    if (unit != 0)
        out << new InvoiceSourcePicker(InvoiceKind::Sales, unit, parent);
    for (bool s : {true, false}) {
        auto* w = new UninvoicedSummaryWindow(s);
        w->find();
        out << w;
    }
    return out;
}

}  // namespace hl
