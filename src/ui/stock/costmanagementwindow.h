#pragma once
// "成本管理": the items of one level of the item tree beside the fixed cost
// sheets of the chosen item, with add, edit, approve and cancel.

#include "common/hostedwindow.h"
#include "masterdata/codelevels.h"

#include <optional>

class QPushButton;

namespace hl {
class DataGrid;

class CostManagementWindow : public HostedWindow {
    Q_OBJECT
public:
    explicit CostManagementWindow(QWidget* parent = nullptr);

    DataGrid* items() const { return items_; }
    DataGrid* sheets() const { return sheets_; }
    QString level() const { return levels_->current(); }

    // Lists the level again; the item and sheet stay where they were when
    // still there.
    void reload();
    void showSheets();
    void drillDown(int modelRow);
    void goBack();
    void addSheet();
    void editSheet();
    void approveSheet();
    void cancelSheet();

private:
    qint64 currentItem() const;
    qint64 currentSheet() const;

    DataGrid* items_;
    DataGrid* sheets_;
    std::optional<CodeLevels> levels_;
};

}  // namespace hl
