#pragma once
// The small windows of the item management window: the batch change grid,
// the stopped items ("反禁/禁用") and the safety stock of several items.

#include "masterdata/items.h"

#include <QDialog>

class QDoubleSpinBox;
class QPushButton;

namespace hl {

class DataGrid;

// "批量更改物料": number, name, model, standard and unit of the items,
// edited in a grid and saved together.
class ItemBatchChangeWindow : public QDialog {
    Q_OBJECT
public:
    void reject() override;
    ItemBatchChangeWindow(const QList<ItemBatchRow>& rows, QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    QPushButton* saveButton() const { return save_; }
    QList<ItemBatchRow> rows() const;
    // "保存": every row through the item save in one action, then closes.
    void save();

private:
    DataGrid* grid_;
    QPushButton* save_;
    class EditGuard* guard_ = nullptr;
};

// "反禁/禁用": the stopped items; "反禁用" brings the current one back.
class StoppedItemsDialog : public QDialog {
    Q_OBJECT
public:
    explicit StoppedItemsDialog(QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    QPushButton* unstopButton() const { return unstop_; }
    void unstop();

private:
    DataGrid* grid_;
    QPushButton* unstop_;
};

// "安全库存设置": one safety stock for the items handed in.
class SafetyStockDialog : public QDialog {
    Q_OBJECT
public:
    SafetyStockDialog(const QList<qint64>& ids, QWidget* parent = nullptr);

    QDoubleSpinBox* valueEdit() const { return value_; }
    QPushButton* okButton() const { return ok_; }
    void accept() override;

private:
    QList<qint64> ids_;
    QDoubleSpinBox* value_;
    QPushButton* ok_;
};

}  // namespace hl
