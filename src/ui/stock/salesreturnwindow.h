#pragma once
// "销售退货单" (kind 22): goods a customer sends back, drawn from his
// deliveries or from his sales orders.

#include "stock/returnqueries.h"
#include "stock/stockentry.h"

class QLabel;

namespace hl {

class SalesReturnWindow : public StockEntry {
    Q_OBJECT
public:
    explicit SalesReturnWindow(QWidget* parent = nullptr);

    // "销售单" / "选择销售单": the customer's returnable delivery lines.
    void pickDeliveries();
    void takeDeliveryLines(const QList<ReturnableDeliveryLine>& lines);
    // "选择订单": the customer's order lines with something to return.
    void pickOrders();
    // Each line as a row of what it has left besides the grid's rows; a line
    // with nothing left is refused with a message.
    void takeOrderLines(const QList<ReturnableOrderLine>& lines);
    // The "..." of 物品编号: items of the customer's region become rows.
    void chooseItems();
    QLabel* taxLabel() const { return taxLabel_; }

protected:
    void showUnit(const EntryUnit& unit) override;
    bool checkBeforeSave(bool post) override;
    void priceItem(int row, const EntryItem& item) override;
    void pickCell(int row, const QString& key) override;

private:
    int rowForPicked();
    // The rows returning against order lines, but `exceptRow`.
    ReturnsInEntry returnsInEntry(int exceptRow = -1) const;

    QLabel* taxLabel_;
    bool choosing_ = false;  // items come from "...", not typed
};

}  // namespace hl
