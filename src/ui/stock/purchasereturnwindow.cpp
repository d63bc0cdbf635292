/*
 * Builds the purchase return window on PurchaseEntry with item lookup, so rows come from the
 * supplier's items rather than being typed. A taken item gets zero prices and a discount factor of
 * 1, and the line is recalculated from its quantity. The number cell's "..." opens the item
 * chooser, and other cells fall back to the shared price history.
 */
#include "stock/purchasereturnwindow.h"

#include "common/choosers.h"
#include "common/messages.h"
#include "data/doctypes.h"

#include <QPushButton>

namespace hl {

PurchaseReturnWindow::PurchaseReturnWindow(QWidget* parent)
    : PurchaseEntry(DocKinds::PurchaseReturn, QStringLiteral("Tfrm_cgthdgl"), QStringLiteral("采购退货单"), QStringLiteral("退货单价"),
                    true, parent)
{
    texts().closeQuestion = QStringLiteral("没有保存，是否关闭?");
}

bool PurchaseReturnWindow::checkBeforeSave(bool)
{
    // Only the lines are checked. Unlike the receipt, no supplier check is made here.
    return requireLines(QStringLiteral("没有明细记录不能保存?"));
}

void PurchaseReturnWindow::priceItem(int row, const EntryItem&)
{
    // The item and a discount factor of 1; the prices are typed.
    for (const char* key : {"sub_zqdj", "sub_wpdj", "sub_bhsdj"})
        setLineValue(row, QString::fromLatin1(key), 0.0);
    setLineValue(row, QStringLiteral("sub_zkl"), 1.0);
    recalculateLine(row, LineCell::Quantity);
}

void PurchaseReturnWindow::pickCell(int row, const QString& key)
{
    if (key == QLatin1String("wp_no"))
        chooseItems();
    else
        PurchaseEntry::pickCell(row, key);
}

void PurchaseReturnWindow::chooseItems()
{
    // With no current line (-1), the items go in from row 0.
    takeItemsFrom(std::max(0, currentLine()), chooseUnitItems());
}

}  // namespace hl
