#pragma once
// "盘点档案": the stock-take dates, the item category tree and the rows of
// the chosen date; creates a stock-take, takes the counted quantities,
// deletes one and generates its loss and overflow documents.

#include <QDate>
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace hl {
class DataGrid;

class StockTakeWindow : public QDialog {
    Q_OBJECT
public:
    explicit StockTakeWindow(QWidget* parent = nullptr);

    DataGrid* dates() const { return dates_; }
    DataGrid* rows() const { return rows_; }
    QTreeWidget* tree() const { return tree_; }
    QDateEdit* datePicker() const { return datePicker_; }
    QComboBox* warehouseBox() const { return warehouse_; }
    QString categoryText() const;

    QDate selectedDate() const;
    qint64 selectedWarehouse() const;
    // Selects a date of the list and shows its rows; false when absent.
    bool selectDate(const QDate& date);
    // Chooses a warehouse by name (empty: all warehouses).
    void selectWarehouse(const QString& name);
    // Restricts the rows to the items under the category (root: all).
    void selectCategory(const QString& code, const QString& name);

    // The toolbar's commands.
    void createStockTake();
    void deleteStockTake();
    void adjustStock();
    // Enters the counted quantity of a grid row (model row) and saves it; on
    // failure the error and "保存失败!!!" are shown and the row keeps the
    // typed value, unsaved. False when not saved.
    bool setCounted(int modelRow, double counted);

    void reloadDates();
    void reloadRows();

protected:
    void done(int r) override;

private:
    void loadChildren(QTreeWidgetItem* node);
    bool rowAdjusted(int modelRow) const;
    friend class CountDelegate;

    QDateEdit* datePicker_;
    QComboBox* warehouse_;
    DataGrid* dates_;
    DataGrid* rows_;
    QTreeWidget* tree_;
    QLabel* category_;
    QString categoryCode_;
};

}  // namespace hl
