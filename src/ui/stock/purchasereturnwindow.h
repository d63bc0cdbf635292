#pragma once
// "采购退货单" (kind 12): goods sent back to the supplier.

#include "stock/purchasereceiptwindow.h"

namespace hl {

class PurchaseReturnWindow : public PurchaseEntry {
    Q_OBJECT
public:
    explicit PurchaseReturnWindow(QWidget* parent = nullptr);
    // The "..." of 物品编号: items of the supplier's region become rows.
    void chooseItems();

protected:
    bool checkBeforeSave(bool post) override;
    void priceItem(int row, const EntryItem& item) override;
    void pickCell(int row, const QString& key) override;
};

}  // namespace hl
