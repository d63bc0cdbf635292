#pragma once
// "库存上下限设置": the item tree level by level with each item's minimum and
// maximum stock in the warehouse chosen (summed over all warehouses for
// "全部仓库", read only there). The two limits are edited in place; a row is
// saved when the user leaves it (or presses Enter), and a refused save keeps
// the row in edit until it is corrected or cancelled with Esc.

#include "masterdata/codelevels.h"

#include <QDialog>
#include <optional>
#include <QVariant>

class QComboBox;
class QPushButton;

namespace hl {
class DataGrid;

class StockLimitsWindow : public QDialog {
    Q_OBJECT
public:
    explicit StockLimitsWindow(QWidget* parent = nullptr);
    ~StockLimitsWindow() override;

    DataGrid* grid() const { return grid_; }
    QComboBox* warehouseBox() const { return warehouses_; }
    QString level() const { return levels_->current(); }
    // 0: "全部仓库".
    qint64 warehouse() const;
    // Chooses the warehouse in the box (0: all) and lists its limits.
    void setWarehouse(qint64 id);

    // Lists the level again; the current item stays when still there.
    void reload();
    void drillDown(int modelRow);
    // "返回": up one level.
    void goBack();

    // Whether the row's limits may be typed: refused with "请选择好仓库"
    // while no single warehouse is chosen; groups take no limits.
    bool canEdit(int modelRow);
    // A limit typed in the row ("XX1" or "XX2"); a row left in edit is
    // posted first. False when refused.
    bool editLimit(int modelRow, const QString& field, double value);
    // Saves the row in edit in one action. On failure the error and "保存失败"
    // are shown and the row stays in edit (and current).
    bool postRow();
    // Esc: the row in edit gets its stored limits back.
    void cancelEdit();
    bool isEditing() const { return editRow_ >= 0; }
    int editingRow() const { return editRow_; }
    // "退出": posts the row in edit first; stays open when that fails.
    void exitWindow();
    void print();
    void exportSheet();

    void reject() override;
    // Saves the grid's settings however the window is left.
    void done(int r) override;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void warehouseChosen();

    DataGrid* grid_;
    QComboBox* warehouses_;
    std::optional<CodeLevels> levels_;
    int shownWarehouse_ = 0;  // index of the box the list shows
    int editRow_ = -1;
    QVariant editLower_, editUpper_;  // the row's limits before the edit
    bool posting_ = false;
};

}  // namespace hl
