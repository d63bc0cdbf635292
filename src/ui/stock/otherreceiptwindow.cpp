/*
 * The layer for stock documents without a business unit, set up through a Layout: the constructor
 * lays out the header and the line columns it asks for. The overrides carry the optional
 * department and in/out type between the combo boxes and StockDocument, require at least one line
 * naming an item before saving, suggest an item's cost as its price and show each row's warehouse
 * name and stock. OtherReceiptWindow is this layer with a plain line family and the post button
 * labelled 审核.
 */
#include "stock/otherreceiptwindow.h"

#include "common/appcontext.h"
#include "common/messages.h"
#include "data/doctypes.h"
#include "data/toolkit.h"
#include "masterdata/reference.h"
#include "stock/costing.h"
#include "stock/returnqueries.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLineEdit>
#include <QDateEdit>
#include <QPushButton>

namespace hl {

InternalStockEntry::InternalStockEntry(int kind, const QString& name, const QString& caption, const Layout& layout, QWidget* parent)
    : StockEntry(kind, name, caption, parent), layout_(layout)
{
    setLineFamily(layout.family);
    // Only OtherReceipt and OtherIssue are limited to the operator's authorized warehouses.
    setAuthorizedWarehousesOnly(kind == DocKinds::OtherReceipt || kind == DocKinds::OtherIssue);
    const LineRounding r = rounding();
    // The decimals of the price and amount columns follow the rounding formats.
    const int p = TKVRTOOL::DecimalsOfFormat(r.priceFormat);
    const int a = TKVRTOOL::DecimalsOfFormat(r.amountFormat);

    addHeader(0, 0, QStringLiteral("登记日期"), dateEdit());
    addHeader(0, 1, QStringLiteral("单据编号"), numberEdit());
    addHeader(0, 2, QStringLiteral("仓库编号"), warehouseBox());
    addHeader(1, 0, QStringLiteral("制单员"), makerEdit());
    addHeader(1, 1, QStringLiteral("经手人"), handlerField());
    if (layout.departmentAndType) {
        department_ = choiceField(QStringLiteral("bmid"));
        type_ = choiceField(QStringLiteral("crlx"));
        // A blank entry with data 0 comes first, so 0 stands for none and is what prepareHeader
        // and showDocument fall back to.
        department_->addItem(QString(), 0);
        type_->addItem(QString(), 0);
        if (HasApp())
            Guarded(this, [&] {
                for (const NamedChoice& c : DepartmentChoices(*App().db))
                    department_->addItem(c.text, c.id);
                // In/out types are read for the issue direction on other issues and for the
                // receipt direction otherwise.
                const QString direction = kind == DocKinds::OtherIssue ? InOutDirection::Issue : InOutDirection::Receipt;
                for (const NamedChoice& c : InOutTypeChoices(*App().db, direction))
                    type_->addItem(c.text, c.id);
            });
        addHeader(1, 2, QStringLiteral("部门"), department_);
        addHeader(0, 3, QStringLiteral("出入类型"), type_);
    }
    addHeader(2, 0, QStringLiteral("备注"), remarkEdit(), 4);

    EntryColumn number = TextColumn(QStringLiteral("wp_no"), QStringLiteral("物品编号"), true, 100);
    number.itemSearch = true;
    QList<EntryColumn> columns{
        number,
        TextColumn(QStringLiteral("wp_mc"), QStringLiteral("物品名称"), false, 140),
        TextColumn(QStringLiteral("wp_xh"), QStringLiteral("型号"), false),
        TextColumn(QStringLiteral("wp_gg"), QStringLiteral("规格"), false),
        TextColumn(QStringLiteral("wp_jldw"), QStringLiteral("计量单位"), false, 60),
    };
    if (layout.costAndStock)
        columns << TextColumn(QStringLiteral("ck_mc"), QStringLiteral("仓库"), false, 90);
    // Quantity always has 2 decimals; whether price and amount can be edited follows the layout.
    columns << NumberColumn(QStringLiteral("sub_wpsl"), QStringLiteral("数量"), 2, LineCell::Quantity, true, true)
            << NumberColumn(QStringLiteral("sub_wpdj"), QStringLiteral("单价"), p, LineCell::Price, layout.priceEditable)
            << NumberColumn(QStringLiteral("sub_wpje"), QStringLiteral("金额"), a, LineCell::Amount, layout.priceEditable, true);
    if (layout.costAndStock)
        columns << NumberColumn(QStringLiteral("kcs"), QStringLiteral("库存数"), 2, {}, false);
    columns << TextColumn(QStringLiteral("sub_bz"), QStringLiteral("备注"), true, 140);
    setColumns(columns);
    resize(1000, 600);
}

bool InternalStockEntry::lineIncluded(int row) const
{
    // Only rows that name an item are saved.
    return lineValue(row, QStringLiteral("sub_wpid")).toLongLong() != 0;
}

void InternalStockEntry::fillDocument(StockDocument& doc) const
{
    if (department_)
        doc.department = department_->currentData().toLongLong();
    if (type_)
        doc.otherType = type_->currentData().toLongLong();
    // The row's price is the cost it moves at.
    for (StockLine& l : doc.lines)
        l.cost = l.price;
}

void InternalStockEntry::showDocument(const StockDocument& doc)
{
    Filling f(this);
    if (department_)
        department_->setCurrentIndex(std::max(0, department_->findData(doc.department)));
    if (type_)
        type_->setCurrentIndex(std::max(0, type_->findData(doc.otherType)));
    if (layout_.costAndStock)
        for (int row = 0; row < lineCount(); ++row)
            showRowStock(row);
}

void InternalStockEntry::prepareHeader()
{
    if (department_)
        department_->setCurrentIndex(0);
    if (type_)
        type_->setCurrentIndex(0);
}

bool InternalStockEntry::checkBeforeSave(bool)
{
    // The post flag is ignored; saving and posting need the same lines.
    return requireLines(layout_.noLinesText);
}

qint64 InternalStockEntry::rowWarehouse(int row) const
{
    const qint64 own = lineValue(row, QStringLiteral("sub_ckid")).toLongLong();
    // A row's own warehouse of 0 means none, so the header's is used.
    return own != 0 ? own : warehouseId();
}

void InternalStockEntry::showRowStock(int row)
{
    const qint64 item = lineValue(row, QStringLiteral("sub_wpid")).toLongLong();
    const qint64 own = lineValue(row, QStringLiteral("sub_ckid")).toLongLong();
    // The name is looked up in the header's warehouse box, so a row warehouse missing there shows
    // an empty name.
    const int at = own != 0 ? warehouseBox()->findData(own) : -1;
    setLineValue(row, QStringLiteral("ck_mc"), at >= 0 ? warehouseBox()->itemText(at) : QString());
    double stock = 0;
    // Stock stays 0 when the row names no item, there is no app or the read fails.
    if (item != 0 && HasApp())
        Guarded(this, [&] { stock = StockQuantity(*App().db, rowWarehouse(row), item); });
    setLineValue(row, QStringLiteral("kcs"), stock);
}

void InternalStockEntry::priceItem(int row, const EntryItem& item)
{
    // Without costAndStock no price is suggested and the row is left as entered.
    if (!layout_.costAndStock || !HasApp())
        return;
    double cost = 0;
    // The cost is read for the row's warehouse on the document date; a failed read writes a price
    // of 0.
    Guarded(this, [&] { cost = ItemCost(*App().db, item.id, rowWarehouse(row), dateEdit()->date()); });
    setLineValue(row, QStringLiteral("sub_wpdj"), cost);
    // Recalculating from the quantity carries the new price into the amount.
    recalculateLine(row, LineCell::Quantity);
    showRowStock(row);
}

// ---- 其他入库单 ----------------------------------------------------------------------

namespace {

InternalStockEntry::Layout receiptLayout()
{
    InternalStockEntry::Layout l;
    l.family = LineFamily::PlainEntry;
    l.departmentAndType = true;
    l.costAndStock = true;
    l.noLinesText = QStringLiteral("没有明细记录不能保存?");
    return l;
}

}  // namespace

OtherReceiptWindow::OtherReceiptWindow(QWidget* parent)
    : InternalStockEntry(DocKinds::OtherReceipt, QStringLiteral("Tfrm_qtrkdgl"), QStringLiteral("其他入库单"), receiptLayout(), parent)
{
    postButton()->setText(QStringLiteral("审核"));
}

}  // namespace hl
