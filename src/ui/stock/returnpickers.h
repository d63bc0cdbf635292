#pragma once
// The pickers of the return and purchase windows: the customer's returnable
// delivery lines ("供选销售单物料"), the customer's order lines to return
// against ("销售订单选择") and the supplier's price history of an item
// ("历史价格选择"). Each is a modal dialog; the functions open one and
// return what the user took.

#include "stock/returnqueries.h"

#include <QDialog>

class QLineEdit;

namespace hl {

class DataGrid;

// Ticked lines are taken; "查找" narrows the shown rows to a name or model.
class DeliveryLinePicker : public QDialog {
    Q_OBJECT
public:
    DeliveryLinePicker(const QList<ReturnableDeliveryLine>& lines, QWidget* parent = nullptr);
    DataGrid* grid() const { return grid_; }
    QLineEdit* searchField() const { return search_; }
    void search();
    void setTicked(int row, bool on);
    // "选择": the ticked lines; "没有选择" and false when none is ticked.
    bool choose();
    QList<ReturnableDeliveryLine> chosen() const { return chosen_; }

private:
    QList<ReturnableDeliveryLine> lines_;
    QList<ReturnableDeliveryLine> chosen_;
    DataGrid* grid_;
    QLineEdit* search_;
};

// Lines are taken by selecting them in the grid.
class ReturnOrderLinePicker : public QDialog {
    Q_OBJECT
public:
    ReturnOrderLinePicker(const QList<ReturnableOrderLine>& lines, QWidget* parent = nullptr);
    DataGrid* grid() const { return grid_; }
    void selectRow(int row, bool add = true);
    // "选中": closes when at least one row is selected.
    bool choose();
    QList<ReturnableOrderLine> chosen() const { return chosen_; }

private:
    QList<ReturnableOrderLine> lines_;
    QList<ReturnableOrderLine> chosen_;
    DataGrid* grid_;
};

// The view-only list of the supplier's prices of an item.
class PriceHistoryDialog : public QDialog {
    Q_OBJECT
public:
    PriceHistoryDialog(const QList<PriceHistoryEntry>& entries, QWidget* parent = nullptr);
    DataGrid* grid() const { return grid_; }

private:
    DataGrid* grid_;
};

QList<ReturnableDeliveryLine> PickDeliveryLines(QWidget* parent, qint64 customer);
// The entry's rows count as returned.
QList<ReturnableOrderLine> PickReturnOrderLines(QWidget* parent, qint64 customer, const ReturnsInEntry& entry = {});
// Refuses "物品名称，单位名称不能为空!!!" without supplier or item.
void ShowSupplierPriceHistory(QWidget* parent, qint64 supplier, qint64 item, const QString& name, const QString& model);

}  // namespace hl
