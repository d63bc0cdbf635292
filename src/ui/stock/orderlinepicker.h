#pragma once
// "选择订单": open lines of a unit's approved, open orders with their stock,
// ticked and taken by the delivery and the purchase receipt.

#include <QDialog>
#include <QVariantMap>

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace hl {

class DataGrid;

class OrderLinePicker : public QDialog {
    Q_OBJECT
public:
    // orderKind 1: sales orders (deliveries), 2: purchase orders (receipts).
    OrderLinePicker(int orderKind, qint64 unit, QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    QLineEdit* itemEdit() const { return item_; }
    QLineEdit* numberEdit() const { return number_; }
    QDateEdit* fromEdit() const { return from_; }
    QDateEdit* toEdit() const { return to_; }

    // "查找": the open lines that match the filters.
    void search();
    void tickAll();     // "全选"
    void invertTicks(); // "反选"
    void setTicked(int row, bool on);
    // "选中": closes with OK.
    void choose();
    // The ticked rows, every column by name (lower case).
    QList<QVariantMap> chosenLines() const;

private:
    void load(bool filtered);

    int orderKind_;
    qint64 unit_;
    QLineEdit* item_;
    QLineEdit* number_;
    QDateEdit* from_;
    QDateEdit* to_;
    DataGrid* grid_;
};

}  // namespace hl
