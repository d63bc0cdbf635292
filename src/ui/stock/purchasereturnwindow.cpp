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
    if (unitId() == 0) {
        ShowInfo(this, QStringLiteral("请选择单位!!!"));
        return;
    }
    ItemSetRequest request;
    request.title = QStringLiteral("当前搜索：") + unit().name;
    request.region = unit().name;
    request.unit = unitId();
    const QList<qint64> items = ChooseItemSet(this, request);
    int row = std::max(0, currentLine());
    for (int i = 0; i < items.size(); ++i) {
        if (i > 0 || row >= lineCount())
            row = appendLine();
        takeItem(row, items.at(i));
    }
    if (!items.isEmpty()) {
        appendLine();
        markDirty();
    }
}

}  // namespace hl
