#pragma once
// "库存状况" (stock by item tree level, warehouse, date and batch), the item's
// "库存明细账" and the projected stock "虚拟库存状况表". They read, never write.

#include "common/hostedwindow.h"
#include "masterdata/codelevels.h"
#include "reports/printdata.h"
#include "reports/stockstatus.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace hl {
class DataGrid;

// "库存状况" (Tfrm_kczk).
class StockStatusWindow : public HostedWindow {
    Q_OBJECT
public:
    explicit StockStatusWindow(QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    QComboBox* warehouseBox() const { return warehouse_; }
    QDateEdit* dateField() const { return date_; }
    QCheckBox* batchBox() const { return batch_; }
    QString level() const { return levels_->current(); }
    bool isFlat() const { return flat_; }

    void reload();
    void drillDown(int modelRow);
    // A double-click: a group opens its level, an item its ledger.
    void activateRow(int modelRow);
    // Up one level; from "全部列表" back to the tree.
    void goBack();
    void showAll();
    // The ledger "明细账" opens for the current row; item 0 when the row is a group or none.
    StockLedgerFilter ledgerFilter() const;
    void openLedger();
    void find();
    // "库存状况表": the rows shown, in their order, with warehouse and date;
    // raises when they cannot be read.
    PrintData printData();
    void print();
    void exportList();

private:
    DataGrid* grid_;
    QComboBox* warehouse_;
    QDateEdit* date_;
    QCheckBox* batch_;
    std::optional<CodeLevels> levels_;
    bool flat_ = false;
};

// "库存明细账" (Tfrm_kczkmx, tab "库存明细表"): the approved lines of one item.
class StockLedgerWindow : public HostedWindow {
    Q_OBJECT
public:
    explicit StockLedgerWindow(const StockLedgerFilter& filter, QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    QDateEdit* fromField() const { return from_; }
    QDateEdit* toField() const { return to_; }
    QComboBox* warehouseBox() const { return warehouse_; }
    QCheckBox* batchBox() const { return batch_; }
    QLineEdit* batchField() const { return batchNo_; }
    QString itemText() const;

    void reload();
    // The document behind a row, in view mode.
    void openDocument(int modelRow);
    void print();
    void exportList();

private:
    StockLedgerFilter filter() const;

    qint64 item_;
    DataGrid* grid_;
    QLabel* itemLabel_;
    QDateEdit* from_;
    QDateEdit* to_;
    QComboBox* warehouse_;
    QCheckBox* batch_;
    QLineEdit* batchNo_;
};

// "虚拟库存状况表" (Tfrm_kczkyn).
class ProjectedStockWindow : public HostedWindow {
    Q_OBJECT
public:
    explicit ProjectedStockWindow(QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    QComboBox* warehouseBox() const { return warehouse_; }

    void reload();
    void print();
    void exportList();

private:
    DataGrid* grid_;
    QComboBox* warehouse_;
};

}  // namespace hl
