#pragma once
// "销售订单": the sales order window over the order layer of the entry base.

#include "stock/orderentry.h"

namespace hl {

class SalesOrderWindow : public OrderEntry {
    Q_OBJECT
public:
    // `caption`: the tab's title ("销售订单" when empty).
    explicit SalesOrderWindow(const QString& caption = QString(), QWidget* parent = nullptr);

    QComboBox* currencyBox() const { return currency_; }
    // The "..." of 物品编号: "物品选择" over the customer's region.
    void chooseItems();
    // "获取最近销售订单记录": the lines of the customer's latest sales order
    // appended as new rows.
    void copyLatestOrder();
    // "物料清单查找" / "调用模板": the product template of the current row's item.
    void showProductTemplate();

protected:
    void showOrder(const OrderForm& form) override;
    void prepareHeader() override;
    void fillOrder(OrderForm& form) const override;
    void priceItem(int row, const EntryItem& item) override;
    void pickCell(int row, const QString& key) override;
    std::optional<ListQuery> quickSearchQuery(int row, const QString& text) override;
    QString printTemplateName() const override { return QStringLiteral("销售订单"); }

private:
    QComboBox* currency_;
};

}  // namespace hl
