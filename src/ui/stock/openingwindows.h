#pragma once
// The opening-balance windows: units ("初始应收", "初始应付") with their entry
// window, money accounts ("银行初始化"), stock ("初始库存数量") with its
// entry window and sheet import. Each shows the opening date and offers to
// set it while it is not; the core refuses figures until then.

#include "common/datagrid.h"
#include "common/entrywindow.h"
#include "common/importwindow.h"
#include "masterdata/codelevels.h"
#include "masterdata/listquery.h"
#include "stock/openings.h"
#include "stock/stockwindows.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace hl {

class DataGrid;

// Commands of the menu "初始化". The two unit commands' captions are
// crosswise: "初始应收" (customers) runs act_yfcs_ok, "初始应付" act_yscs_ok.
inline constexpr char kCustomerOpeningCommand[] = "act_yfcs_ok";
inline constexpr char kSupplierOpeningCommand[] = "act_yscs_ok";
inline constexpr char kBankOpeningCommand[] = "act_yhcs_ok";
inline constexpr char kStockOpeningCommand[] = "act_kccs_ok";

// Runs write(false); when later documents need a confirmation, asks naming
// how many and runs write(true). False when the user declined. Errors pass.
bool WriteOpeningAsking(QWidget* parent, const QString& follows, const std::function<OpeningOutcome(bool)>& write);

// The opening date, or a date field and a button to set it once (enabled
// for an operator with any of the opening rights).
class OpeningDateBar : public QWidget {
    Q_OBJECT
public:
    explicit OpeningDateBar(QWidget* parent = nullptr);
    QDate date() const { return date_; }
    // Asks once (it cannot be changed later) and sets it; false when declined
    // or refused (the error shown).
    bool setOpeningDate(const QDate& date);
    void refresh();

signals:
    void dateSet();

private:
    QDate date_;
    QLabel* shown_;
    QDateEdit* field_;
    QPushButton* button_;
};

// A code tree level by level, with a keyword, the opening date and the
// figures of each row; a row that is no group opens its entry window.
class OpeningTreeWindow : public QDialog {
    Q_OBJECT
public:
    DataGrid* grid() const { return grid_; }
    QLineEdit* keyword() const { return keyword_; }
    OpeningDateBar* dateBar() const { return dateBar_; }
    QString level() const { return levels_->current(); }
    bool isGroup(int modelRow) const;

    // Lists the level again; the current row stays when still there.
    void reload();
    void find();
    // A group lists its children; any other row opens the entry window.
    void activate(int modelRow);
    void drillDown(int modelRow);
    // Up one level; at the top the window closes.
    void goBack();

protected:
    explicit OpeningTreeWindow(QWidget* parent) : QDialog(parent) {}
    // The date bar, the toolbar (what `lead` puts first, then the keyword,
    // "返回", "打印" and "导出Excel") and the grid, whose rows carry an "ID",
    // the group mark and the code.
    void build(const std::function<void(ButtonRow*)>& lead, const QString& gridName, const QList<GridColumn>& columns,
               const QString& markField, const QString& codeField);
    virtual ListQuery listQuery() const = 0;
    // The entry window of the row's id; true when it saved.
    virtual bool openEntry(qint64 id) = 0;

private:
    std::optional<CodeLevels> levels_;
    DataGrid* grid_ = nullptr;
    QLineEdit* keyword_ = nullptr;
    OpeningDateBar* dateBar_ = nullptr;
};

// "初始应收" (Tfrm_ysyfcs, customers "K") and "初始应付" (Tfrm_ysyfcs1, "G").
class UnitOpeningWindow : public OpeningTreeWindow {
    Q_OBJECT
public:
    explicit UnitOpeningWindow(const QString& unitKind, QWidget* parent = nullptr);

protected:
    ListQuery listQuery() const override;
    bool openEntry(qint64 id) override;

private:
    QString kind_;
};

// "应收应付登记" (Tfrm_ysyfdj): the unit's two opening amounts.
class UnitOpeningDialog : public EntryWindow {
    Q_OBJECT
public:
    // With the unit's kind, "确定" follows the operator's right for it; the
    // core checks it in any case.
    explicit UnitOpeningDialog(qint64 unit, QWidget* parent = nullptr, const QString& unitKind = QString());
    QDoubleSpinBox* receivable() const { return receivable_; }
    QDoubleSpinBox* payable() const { return payable_; }

protected:
    bool beforeSave() override;
    qint64 saveRecord() override { return unit_; }

private:
    qint64 unit_;
    QDoubleSpinBox* receivable_;
    QDoubleSpinBox* payable_;
};

// "银行初始化" (Tfrm_yhcs): every money account with its opening balance.
class BankOpeningWindow : public QDialog {
    Q_OBJECT
public:
    explicit BankOpeningWindow(QWidget* parent = nullptr);
    DataGrid* grid() const { return grid_; }
    OpeningDateBar* dateBar() const { return dateBar_; }
    // Sets the balance shown in the row of the account (as typed).
    void setBalance(qint64 account, double balance);
    // "保存": the whole grid in one action; false when refused or failed.
    bool save();
    void reload();

private:
    DataGrid* grid_;
    OpeningDateBar* dateBar_;
};

// "初始库存数量" (Tfrm_kccs): items by levels with their opening figures in
// the chosen warehouse.
class StockOpeningWindow : public OpeningTreeWindow {
    Q_OBJECT
public:
    explicit StockOpeningWindow(QWidget* parent = nullptr);

    QComboBox* warehouses() const { return warehouses_; }
    qint64 warehouse() const;
    bool chooseWarehouse(qint64 id);
    void exportExcel();
    // "导入库存数量": the import window for the chosen warehouse.
    void importSheet();

protected:
    ListQuery listQuery() const override;
    bool openEntry(qint64 id) override;

private:
    QComboBox* warehouses_ = nullptr;
};

// "初始数量登记" (Tfrm_wpcsdj): an item's opening quantity and price.
class StockOpeningDialog : public EntryWindow {
    Q_OBJECT
public:
    StockOpeningDialog(qint64 warehouse, qint64 item, QWidget* parent = nullptr);
    QDoubleSpinBox* quantity() const { return quantity_; }
    QDoubleSpinBox* price() const { return price_; }
    QLineEdit* amount() const { return amount_; }

protected:
    bool beforeSave() override;
    qint64 saveRecord() override { return item_; }

private:
    void showAmount();

    qint64 warehouse_;
    qint64 item_;
    QDoubleSpinBox* quantity_;
    QDoubleSpinBox* price_;
    QLineEdit* amount_;
};

// Tfrm_drkcsl: a workbook's first sheet (item number, quantity, price) as
// the warehouse's opening stock, all rows or none.
class OpeningImportWindow : public ImportWindow {
    Q_OBJECT
public:
    explicit OpeningImportWindow(qint64 warehouse, QWidget* parent = nullptr);
    // "保存"; false when refused (every bad cell listed) or declined.
    bool importRows();
    bool imported() const { return imported_; }

private:
    qint64 warehouse_;
    bool imported_ = false;
};

void OpenUnitOpenings(const QString& unitKind);
void OpenBankOpenings();
void OpenStockOpenings();

}  // namespace hl
