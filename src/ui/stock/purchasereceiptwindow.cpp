/*
 * Builds the purchase entries. PurchaseEntry sets up the header, footer and line columns shared by
 * the receipt and the return, and sends the price cell's "..." to the supplier's price history.
 * PurchaseReceiptWindow adds order picking, a payment shortcut and save checks. It also ties typed
 * item names to sub_wpid: editing the name or model clears the id unless items must exist first,
 * and in that case those columns lock on rows that already have an item. Order lines taken from
 * the picker fill rows through takeOrderLine and bring along their batch and order line id.
 */
#include "stock/purchasereceiptwindow.h"

#include "common/appcontext.h"
#include "common/messages.h"
#include "common/unitdocuments.h"
#include "data/doctypes.h"
#include "data/toolkit.h"
#include "stock/orderlinepicker.h"
#include "stock/returnpickers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace hl {

// ---- what the receipt and the return share ---------------------------------------

PurchaseEntry::PurchaseEntry(int kind, const QString& name, const QString& caption, const QString& priceCaption, bool itemLookup,
                             QWidget* parent)
    : StockEntry(kind, name, caption, parent)
{
    // Any kind other than the receipt gets the return's line family.
    setLineFamily(kind == DocKinds::PurchaseReceipt ? LineFamily::PurchaseReceipt : LineFamily::PurchaseReturn);
    setAuthorizedWarehousesOnly(true);
    const LineRounding r = rounding();
    const int p = TKVRTOOL::DecimalsOfFormat(r.priceFormat);
    // Price columns use p decimals and the amount column uses a decimals. Quantity, discount and
    // tax rate are fixed at 2.
    const int a = TKVRTOOL::DecimalsOfFormat(r.amountFormat);

    addHeader(0, 0, QStringLiteral("单位名称"), unitField(), 2);
    addHeader(0, 2, QStringLiteral("登记日期"), dateEdit());
    addHeader(0, 3, QStringLiteral("单据编号"), numberEdit());
    addHeader(1, 0, QStringLiteral("仓库编号"), warehouseBox());
    addHeader(1, 1, QStringLiteral("制单员"), makerEdit());
    addHeader(1, 2, QStringLiteral("经手人"), handlerField());
    addHeader(1, 3, QStringLiteral("币别"), currencyBox());
    addHeader(2, 0, QStringLiteral("备注"), remarkEdit(), 4);
    addFooter(0, 0, QStringLiteral("付款账户"), accountBox());
    addFooter(0, 1, QStringLiteral("付款金额"), paidEdit());
    addFooter(0, 2, QStringLiteral("优惠金额"), discountEdit());

    // A receipt's number column looks nothing up: its items are typed.
    EntryColumn number = TextColumn(QStringLiteral("wp_no"), QStringLiteral("物品编号"), itemLookup, 100);
    // itemLookup is false for the receipt and true for the return. The number column searches and
    // has a picker only with lookup. The name, model and unit columns are editable only without
    // it.
    number.itemSearch = itemLookup;
    number.picker = itemLookup;
    EntryColumn sizeColumn = TextColumn(QStringLiteral("wp_gg"), QStringLiteral("规格"));
    sizeColumn.hidden = true;
    EntryColumn price = NumberColumn(QStringLiteral("sub_wpdj"), priceCaption, p, LineCell::Price);
    // The picker on the price column leads to pickCell and then to showPriceHistory.
    price.picker = true;
    EntryColumn cost = NumberColumn(QStringLiteral("sub_cbj"), QStringLiteral("成本价"), p, {}, true);
    cost.hidden = true;
    EntryColumn batch = TextColumn(QStringLiteral("sub_ph"), QStringLiteral("批号"), true);
    // The cost and batch columns are hidden but still carried. takeOrderLines writes sub_ph.
    batch.hidden = true;
    // Lines of a receipt are typed: name, model and unit name the item.
    setColumns({
        number,
        TextColumn(QStringLiteral("wp_mc"), QStringLiteral("物品名称"), !itemLookup, 140),
        TextColumn(QStringLiteral("wp_xh"), QStringLiteral("型号"), !itemLookup),
        sizeColumn,
        TextColumn(QStringLiteral("wp_jldw"), QStringLiteral("计量单位"), !itemLookup, 60),
        NumberColumn(QStringLiteral("sub_wpsl"), QStringLiteral("数量"), 2, LineCell::Quantity, true, true),
        NumberColumn(QStringLiteral("sub_zqdj"), QStringLiteral("折前单价"), p, LineCell::ListPrice),
        NumberColumn(QStringLiteral("sub_zkl"), QStringLiteral("折扣率"), 2, LineCell::Discount),
        price,
        NumberColumn(QStringLiteral("sub_sl"), QStringLiteral("税率(%)"), 2, LineCell::TaxRate),
        NumberColumn(QStringLiteral("sub_bhsdj"), QStringLiteral("不含税单价"), p, LineCell::NetPrice),
        NumberColumn(QStringLiteral("sub_wpje"), QStringLiteral("金额"), a, LineCell::Amount, true, true),
        cost,
        batch,
        TextColumn(QStringLiteral("sub_ddbh"), QStringLiteral("订单编号"), false, 110),
        TextColumn(QStringLiteral("sub_bz"), QStringLiteral("备注"), true, 120),
    });
    resize(1100, 620);
}

void PurchaseEntry::pickCell(int row, const QString& key)
{
    if (key == QLatin1String("sub_wpdj"))
        showPriceHistory(row);
}

void PurchaseEntry::showPriceHistory(int row)
{
    // A row outside the grid, such as -1 when there is no current line, gets the same message
    // ShowSupplierPriceHistory gives for missing input.
    if (row < 0 || row >= lineCount()) {
        ShowInfo(this, QStringLiteral("物品名称，单位名称不能为空!!!"));
        return;
    }
    // The item id may be 0 for a typed line. The helper then goes by the trimmed name and model.
    ShowSupplierPriceHistory(this, unitId(), lineValue(row, QStringLiteral("sub_wpid")).toLongLong(),
                             lineText(row, QStringLiteral("wp_mc")), lineText(row, QStringLiteral("wp_xh")));
}

// ---- 采购进货单 ----------------------------------------------------------------------

PurchaseReceiptWindow::PurchaseReceiptWindow(QWidget* parent)
    : PurchaseEntry(DocKinds::PurchaseReceipt, QStringLiteral("Tfrm_rkdgl"), QStringLiteral("采购进货单"), QStringLiteral("折后单价"),
                    false, parent)
{
    postButton()->setText(QStringLiteral("保存过程"));
    texts().posted = QStringLiteral("保存并审核过账!!!");
    texts().closeQuestion = QStringLiteral("还没保存，是否关闭");
    addPickerButton(QStringLiteral("pickOrders"), QStringLiteral("订单选择"), [this] { pickOrders(); });
    addPickerButton(QStringLiteral("payment"), QStringLiteral("采购付款单"), [this] { openPayment(); });
}

bool PurchaseReceiptWindow::checkBeforeSave(bool)
{
    // The supplier is checked before the lines. The post flag plays no part.
    if (unitId() == 0) {
        ShowInfo(this, QStringLiteral("单位名称为空，故不能保存!!!"));
        return false;
    }
    return requireLines(QStringLiteral("没有明细记录不能保存?"));
}

void PurchaseReceiptWindow::lineEdited(int row, const QString& key)
{
    // A name or model typed anew names another item: the save finds or
    // creates it by name, model and supplier (unless items must exist
    // first) and never renames the item the line had.
    if ((key == QLatin1String("wp_mc") || key == QLatin1String("wp_xh")) && HasApp() && !App().link->masterDataRequired())
        setLineValue(row, QStringLiteral("sub_wpid"), 0);
}

bool PurchaseReceiptWindow::cellEditable(int row, const QString& key) const
{
    // When items must exist first a typed name could name no other item: the
    // item columns of a row with an item stay as its item has them.
    if (key != QLatin1String("wp_mc") && key != QLatin1String("wp_xh") && key != QLatin1String("wp_jldw"))
        return true;
    // Locked only when all three hold: an app context exists, items must exist first, and the row
    // has an item id. If any one is missing, the cell stays editable.
    return !(HasApp() && App().link->masterDataRequired() && lineValue(row, QStringLiteral("sub_wpid")).toLongLong() != 0);
}

void PurchaseReceiptWindow::pickOrders()
{
    if (unitId() == 0) {
        ShowInfo(this, QStringLiteral("请选择采购单位"));
        return;
    }
    // The picker is modal. Lines are taken only when it is accepted.
    OrderLinePicker picker(2, unitId(), this);
    if (picker.exec() == QDialog::Accepted)
        takeOrderLines(picker.chosenLines());
}

void PurchaseReceiptWindow::takeOrderLines(const QList<QVariantMap>& lines)
{
    for (const QVariantMap& o : lines) {
        // Only when no supplier is set does the first line's dwid become the supplier. After that
        // unitId is nonzero, so later lines leave it alone.
        if (unitId() == 0)
            setUnit(o.value(QStringLiteral("dwid")).toLongLong());
        const int row = takeOrderLine(o, 1.0);
        // The batch and the order line id are copied on top of what takeOrderLine filled in.
        setLineValue(row, QStringLiteral("sub_ph"), o.value(QStringLiteral("sub_ph")));
        setLineValue(row, QStringLiteral("sub_xsddsubid"), o.value(QStringLiteral("sub_xsddsubid")));
    }
    // The entry is marked dirty only when at least one line was taken.
    if (!lines.isEmpty())
        markDirty();
}

void PurchaseReceiptWindow::openPayment()
{
    // A new payment to the receipt's supplier, in the finance window.
    if (!OpenUnitDocument(DocKinds::Payment, unitId()))
        ShowNotProvided(this);
}

}  // namespace hl
