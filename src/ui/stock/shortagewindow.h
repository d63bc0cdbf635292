#pragma once
// "缺料表": the items of a warehouse whose minimum exceeds their projected
// stock, with their shortage and usual supplier. Ticked items become a new
// purchase order, opened unsaved in its window for the user to complete.

#include "common/hostedwindow.h"
#include "stock/orders.h"

#include <optional>

class QComboBox;

namespace hl {
class DataGrid;
class OrderEntry;

class ShortageWindow : public HostedWindow {
    Q_OBJECT
public:
    explicit ShortageWindow(QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    QComboBox* warehouseBox() const { return warehouses_; }
    qint64 warehouse() const;
    // Chooses the warehouse in the box and lists its shortages.
    void setWarehouse(qint64 id);
    void reload();

    // The tick column ("选择") of a row.
    void setTicked(int modelRow, bool on);
    QList<qint64> tickedItems() const;

    // The new purchase order of the ticked items still short, from their usual
    // supplier when those share one; nothing when none is ticked (said so).
    std::optional<OrderForm> draftOrder();
    // "生成采购订单": the purchase order of the ticked items in a tab, not
    // saved; nullptr when nothing is ticked (said so) or it failed.
    OrderEntry* generateOrder();
    // "编辑.&E": "物品资料" of the current row.
    void editItem();
    void print();
    void exportSheet();

private:
    DataGrid* grid_;
    QComboBox* warehouses_;
};

}  // namespace hl
