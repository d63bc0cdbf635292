#pragma once
// The small windows of the item management window: the batch change grid,
// the stopped items ("反禁/禁用") and the safety stock of several items.

#include "common/entrywindow.h"
#include "masterdata/items.h"

class QDoubleSpinBox;
class QPushButton;

namespace hl {

class DataGrid;

// "批量更改物料": number, name, model, standard and unit of the items,
// edited in a grid and saved together.
class ItemBatchChangeWindow : public EntryWindow {
    Q_OBJECT
public:
    ItemBatchChangeWindow(const QList<ItemBatchRow>& rows, QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    QList<ItemBatchRow> rows() const;

protected:
    // "保存": every row through the item save in one action, then closes.
    qint64 saveRecord() override;

private:
    DataGrid* grid_;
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
class SafetyStockDialog : public EntryWindow {
    Q_OBJECT
public:
    SafetyStockDialog(const QList<qint64>& ids, QWidget* parent = nullptr);

    QDoubleSpinBox* valueEdit() const { return value_; }
    QPushButton* okButton() const { return saveButton(); }

protected:
    qint64 saveRecord() override;

private:
    QList<qint64> ids_;
    QDoubleSpinBox* value_;
};

}  // namespace hl
