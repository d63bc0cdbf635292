/*
 * Builds the sales-return entry on the shared StockEntry form. It has a header of unit, date,
 * warehouse, currency and remark, a footer of received payment and discount, and a line grid whose
 * rows are filled from three sources. Typing or choosing an item goes through priceItem, which may
 * propose an order line and otherwise falls back to the latest returnable delivery line. The
 * picker buttons copy whole delivery lines or order lines into rows. Every order-line path passes
 * returnsInEntry, the quantities other rows already return on each order line, to its query.
 * choosing_ is set only while chosen items are taken, and makes priceItem skip the order proposal.
 */
#include "stock/salesreturnwindow.h"

#include "common/appcontext.h"
#include "common/choosers.h"
#include "common/messages.h"
#include "data/amounts.h"
#include "data/doctypes.h"
#include "data/toolkit.h"
#include "stock/returnpickers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace hl {

SalesReturnWindow::SalesReturnWindow(QWidget* parent)
    : StockEntry(DocKinds::SalesReturn, QStringLiteral("Tfrm_xsthdgl"), QStringLiteral("销售退货单"), parent)
{
    setLineFamily(LineFamily::SalesReturn);
    // Price columns use the decimals of the price format and the amount column those of the amount
    // format; quantity, discount and tax rate keep two decimals.
    const LineRounding r = rounding();
    const int p = TKVRTOOL::DecimalsOfFormat(r.priceFormat);
    const int a = TKVRTOOL::DecimalsOfFormat(r.amountFormat);

    taxLabel_ = new QLabel(QStringLiteral("不含税价"), this);
    taxLabel_->setObjectName(QStringLiteral("taxLabel"));
    addHeader(0, 0, QStringLiteral("单位名称"), unitField(), 2);
    addHeader(0, 2, QStringLiteral("登记日期"), dateEdit());
    addHeader(0, 3, QStringLiteral("单据编号"), numberEdit());
    addHeader(1, 0, QStringLiteral("仓库编号"), warehouseBox());
    addHeader(1, 1, QStringLiteral("制单员"), makerEdit());
    addHeader(1, 2, QStringLiteral("经手人"), handlerField());
    addHeader(1, 3, QStringLiteral("币别"), currencyBox());
    addHeader(2, 0, QStringLiteral("备注"), remarkEdit(), 3);
    // The tax label sits beside the remark row, and showUnit relabels it for each unit; a link
    // setting can hide it for good.
    headerGrid()->addWidget(taxLabel_, 2, 7);
    if (HasApp() && App().link->hideTaxLabel())
        taxLabel_->hide();
    addFooter(0, 0, QStringLiteral("收款账户"), accountBox());
    addFooter(0, 1, QStringLiteral("收款金额"), paidEdit());
    addFooter(0, 2, QStringLiteral("优惠金额"), discountEdit());

    EntryColumn number = TextColumn(QStringLiteral("wp_no"), QStringLiteral("物品编号"), true, 100);
    // The item number is the only column with item search and a picker, whose "..." reaches
    // pickCell with its key.
    number.itemSearch = true;
    number.picker = true;
    // Size, tax-inclusive price and tax rate stay hidden, yet priceItem and the pickers still
    // write them, so the stored line carries them.
    EntryColumn sizeColumn = TextColumn(QStringLiteral("wp_gg"), QStringLiteral("规格"));
    sizeColumn.hidden = true;
    EntryColumn price = NumberColumn(QStringLiteral("sub_wpdj"), QStringLiteral("含税单价"), p, LineCell::Price);
    price.hidden = true;
    EntryColumn rate = NumberColumn(QStringLiteral("sub_sl"), QStringLiteral("税率(%)"), 2, LineCell::TaxRate);
    rate.hidden = true;
    setColumns({
        number,
        TextColumn(QStringLiteral("wp_mc"), QStringLiteral("物品名称"), false, 140),
        TextColumn(QStringLiteral("wp_xh"), QStringLiteral("型号"), false),
        sizeColumn,
        TextColumn(QStringLiteral("wp_jldw"), QStringLiteral("计量单位"), false, 60),
        NumberColumn(QStringLiteral("sub_wpsl"), QStringLiteral("数量"), 2, LineCell::Quantity, true, true),
        NumberColumn(QStringLiteral("sub_zqdj"), QStringLiteral("单价"), p, LineCell::ListPrice),
        NumberColumn(QStringLiteral("sub_zkl"), QStringLiteral("浮动率"), 2, LineCell::Discount),
        price,
        rate,
        NumberColumn(QStringLiteral("sub_bhsdj"), QStringLiteral("不含税单价"), p, LineCell::NetPrice),
        NumberColumn(QStringLiteral("sub_wpje"), QStringLiteral("金额"), a, LineCell::Amount, false, true),
        TextColumn(QStringLiteral("sub_ddbh"), QStringLiteral("销售单号"), false, 110),
        TextColumn(QStringLiteral("sub_bz"), QStringLiteral("备注"), true, 120),
    });

    addPickerButton(QStringLiteral("pickDeliveries"), QStringLiteral("销售单"), [this] { pickDeliveries(); });
    // The click handler is empty; because a menu is set on the button, pressing it opens the menu,
    // which offers delivery lines or order lines.
    QPushButton* pick = addPickerButton(QStringLiteral("pick"), QStringLiteral("选单"), [] {});
    auto* menu = new QMenu(pick);
    menu->addAction(QStringLiteral("选择销售单"), this, [this] { pickDeliveries(); })->setObjectName(QStringLiteral("pickDeliveryLines"));
    menu->addAction(QStringLiteral("选择订单"), this, [this] { pickOrders(); })->setObjectName(QStringLiteral("pickOrderLines"));
    pick->setMenu(menu);
    resize(1100, 620);
}

void SalesReturnWindow::showUnit(const EntryUnit& u)
{
    // The base shows the unit first; the label then tells whether this unit's prices include tax.
    StockEntry::showUnit(u);
    taxLabel_->setText(u.pricesWithTax ? QStringLiteral("含税价") : QStringLiteral("不含税价"));
}

bool SalesReturnWindow::checkBeforeSave(bool)
{
    // Saving is refused with this message when no row is included; the post flag makes no
    // difference here.
    return requireLines(QStringLiteral("没有明细记录不能保存?"));
}

void SalesReturnWindow::pickCell(int, const QString& key)
{
    // Other keys are ignored.
    if (key == QLatin1String("wp_no"))
        chooseItems();
}

void SalesReturnWindow::chooseItems()
{
    // choosing_ is true only around takeItemsFrom, so each item priced there skips the order
    // proposal and goes straight to the delivery lookup. With no current line (-1) the items start
    // at row 0.
    const QList<qint64> items = chooseUnitItems();
    choosing_ = true;
    takeItemsFrom(std::max(0, currentLine()), items);
    choosing_ = false;
}

void SalesReturnWindow::priceItem(int row, const EntryItem& item)
{
    // With no unit, or no application, nothing is looked up and the row keeps what it had.
    if (unitId() == 0 || !HasApp())
        return;
    Database& db = *App().db;
    ReturnableDeliveryLine d;
    ReturnProposal proposal;
    // The order proposal runs only for typed items, and only when the link setting asks for it.
    // returnsInEntry(row) leaves this row out, so its own old quantity is not counted against it.
    const bool fromOrder = !choosing_ && App().link->salesReturnLinksOrder();
    // If Guarded reports a failure the row is left untouched; the clearing below runs only after
    // the lookups have run.
    if (!Guarded(this, [&] {
            if (fromOrder)
                proposal = ReturnProposalFromOrder(db, unitId(), item.id, returnsInEntry(row));
            if (proposal.orderLineId == 0)
                d = LatestReturnableDeliveryLine(db, unitId(), item.id);
        }))
        return;
    // Nothing of an item the row held before stays: neither its prices nor
    // the delivery or order it was returned against.
    for (const char* key : {"sub_zqdj", "sub_zkl", "sub_wpdj", "sub_sl", "sub_bhsdj", "sub_ddid", "sub_ddsubid", "sub_xsddsubid"})
        setLineValue(row, QString::fromLatin1(key), 0);
    setLineValue(row, QStringLiteral("sub_ddbh"), QString());
    if (proposal.orderLineId != 0) {
        // The row returns against the order line alone: its prices, no
        // discount, and never more than was delivered on it and not returned.
        setLineValue(row, QStringLiteral("sub_wpsl"), proposal.quantity);
        setLineValue(row, QStringLiteral("sub_ddid"), proposal.orderId);
        setLineValue(row, QStringLiteral("sub_ddsubid"), proposal.orderLineId);
        setLineValue(row, QStringLiteral("sub_ddbh"), proposal.orderNumber);
        setLineValue(row, QStringLiteral("sub_zqdj"), proposal.price);
        setLineValue(row, QStringLiteral("sub_wpdj"), proposal.price);
        setLineValue(row, QStringLiteral("sub_sl"), proposal.taxRate);
        setLineValue(row, QStringLiteral("sub_bhsdj"), proposal.priceExTax);
    } else if (d.lineId != 0) {
        setLineValue(row, QStringLiteral("sub_zqdj"), d.priceBeforeDiscount);
        setLineValue(row, QStringLiteral("sub_zkl"), d.discount);
        setLineValue(row, QStringLiteral("sub_wpdj"), d.price);
        setLineValue(row, QStringLiteral("sub_sl"), d.taxRate);
        setLineValue(row, QStringLiteral("sub_bhsdj"), d.priceExTax);
        setLineValue(row, QStringLiteral("sub_bz"), d.remark);
        setLineValue(row, QStringLiteral("sub_ddid"), d.deliveryId);
        setLineValue(row, QStringLiteral("sub_xsddsubid"), d.lineId);
        setLineValue(row, QStringLiteral("sub_ddbh"), d.deliveryNumber);
    }
    // The row is recalculated as if its quantity had been edited, so its other cells follow the
    // values just set.
    recalculateLine(row, LineCell::Quantity);
}

ReturnsInEntry SalesReturnWindow::returnsInEntry(int exceptRow) const
{
    ReturnsInEntry entry;
    // A new document passes 0 instead of its id.
    entry.document = mode() == EntryMode::New ? 0 : documentId();
    for (int row = 0; row < lineCount(); ++row) {
        const qint64 orderLine = lineValue(row, QStringLiteral("sub_ddsubid")).toLongLong();
        if (row != exceptRow && orderLine > 0 && lineIncluded(row))
            entry.byOrderLine[orderLine] += lineNumber(row, QStringLiteral("sub_wpsl"));
    }
    return entry;
}

int SalesReturnWindow::rowForPicked()
{
    // A trailing empty row takes the first line.
    const int last = lineCount() - 1;
    // With no rows, last is -1 and a row is appended; a last row that is already included is never
    // overwritten.
    return last >= 0 && !lineIncluded(last) ? last : appendLine();
}

void SalesReturnWindow::pickDeliveries()
{
    // Without a unit the picker is not opened.
    if (unitId() == 0) {
        ShowInfo(this, QStringLiteral("请选择好单位"));
        return;
    }
    takeDeliveryLines(PickDeliveryLines(this, unitId()));
}

void SalesReturnWindow::takeDeliveryLines(const QList<ReturnableDeliveryLine>& lines)
{
    for (const ReturnableDeliveryLine& d : lines) {
        const int row = rowForPicked();
        setItemColumns(row, d.item);
        // The row takes the whole returnable quantity of the delivery line.
        setLineValue(row, QStringLiteral("sub_wpsl"), d.returnable);
        setLineValue(row, QStringLiteral("sub_zqdj"), d.priceBeforeDiscount);
        setLineValue(row, QStringLiteral("sub_zkl"), d.discount);
        setLineValue(row, QStringLiteral("sub_wpdj"), d.price);
        setLineValue(row, QStringLiteral("sub_sl"), d.taxRate);
        setLineValue(row, QStringLiteral("sub_bhsdj"), d.priceExTax);
        setLineValue(row, QStringLiteral("sub_ddid"), d.deliveryId);
        setLineValue(row, QStringLiteral("sub_xsddsubid"), d.lineId);
        setLineValue(row, QStringLiteral("sub_ddbh"), d.deliveryNumber);
        recalculateLine(row, LineCell::Quantity);
    }
    // The entry is marked changed only when at least one line was taken.
    if (!lines.isEmpty())
        markDirty();
}

void SalesReturnWindow::pickOrders()
{
    if (unitId() == 0) {
        ShowInfo(this, QStringLiteral("单位编号不能为空"));
        return;
    }
    // The rows already on order lines go to the picker, so it can offer what is left.
    takeOrderLines(PickReturnOrderLines(this, unitId(), returnsInEntry()));
}

void SalesReturnWindow::takeOrderLines(const QList<ReturnableOrderLine>& lines)
{
    // Nothing is read when nothing was picked.
    if (lines.isEmpty() || !HasApp())
        return;
    // What each order line has left, read again with the rows on the grid:
    // a line picked twice, or typed before, is not proposed twice.
    QHash<qint64, double> left;
    // If the reread fails, no line is taken.
    if (!Guarded(this, [&] {
            for (const ReturnableOrderLine& l : ReturnableOrderLines(*App().db, unitId(), returnsInEntry()))
                left.insert(l.lineId, l.returnable);
        }))
        return;
    bool refused = false;
    for (const ReturnableOrderLine& o : lines) {
        const double quantity = std::min(o.returnable, left.value(o.lineId));
        if (!Greater(quantity, 0, kQuantityScale)) {
            refused = true;
            continue;
        }
        // The left quantity is lowered before the next line, so duplicates in one pick share what
        // is left.
        left[o.lineId] -= quantity;
        const int row = rowForPicked();
        setItemColumns(row, o.item);
        setLineValue(row, QStringLiteral("sub_wpsl"), quantity);
        setLineValue(row, QStringLiteral("sub_ddid"), o.orderId);
        setLineValue(row, QStringLiteral("sub_ddsubid"), o.lineId);
        setLineValue(row, QStringLiteral("sub_ddbh"), o.orderNumber);
        // The document currency follows the order line; a currency not in the box selects its
        // first entry. When lines carry different currencies, the last taken line decides.
        if (!o.currency.isEmpty())
            currencyBox()->setCurrentIndex(std::max(0, currencyBox()->findText(o.currency)));
        markDirty();
    }
    // One message covers every refused line, shown after the others are taken.
    if (refused)
        ShowInfo(this, QStringLiteral("退货数量不能大于订单已发货数量,请重新选单"));
}

}  // namespace hl
