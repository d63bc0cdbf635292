#pragma once
// "采购进货单" (kind 11) and what it shares with the purchase return: the
// supplier, the operator's warehouses, the discount factor and the
// supplier's price history on the price's "...".

#include "stock/stockentry.h"

namespace hl {

class PurchaseEntry : public StockEntry {
    Q_OBJECT
public:
    // "历史价格选择" of the row's item.
    void showPriceHistory(int row);

protected:
    PurchaseEntry(int kind, const QString& name, const QString& caption, const QString& priceCaption, bool itemLookup,
                  QWidget* parent);
    void pickCell(int row, const QString& key) override;
};

class PurchaseReceiptWindow : public PurchaseEntry {
    Q_OBJECT
public:
    explicit PurchaseReceiptWindow(QWidget* parent = nullptr);

    // "订单选择": open lines of the supplier's purchase orders.
    void pickOrders();
    // Takes order lines as the picker gives them (rows of "选择订单").
    void takeOrderLines(const QList<QVariantMap>& lines);
    // "采购付款单".
    void openPayment();

protected:
    bool checkBeforeSave(bool post) override;
    void lineEdited(int row, const QString& key) override;
    bool cellEditable(int row, const QString& key) const override;
};

}  // namespace hl
