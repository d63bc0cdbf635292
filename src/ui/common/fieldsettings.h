#pragma once
// The two column-settings windows of a grid: the operator's stored settings
// of a window ("设置字段") and the temporary ones of an open grid ("字段设置"),
// and the grid's pop-up menu that opens them.

#include "data/gridsettings.h"

#include <QDialog>

class QMenu;
class QPushButton;

namespace hl {

class Database;
class DataGrid;

// "设置字段": the operator's stored rows of one window, edited in place.
class Tfrm_sfields : public QDialog {
    Q_OBJECT
public:
    Tfrm_sfields(Database& db, const QString& window, const QString& operatorName, QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    QPushButton* saveButton() const { return save_; }
    // The rows as edited so far, in stored order.
    QList<GridColumnSetting> editedSettings() const;

private:
    void save();

    Database& db_;
    QString window_;
    QString operator_;
    QList<GridColumnSetting> rows_;  // as loaded: field names and positions
    DataGrid* grid_;
    QPushButton* save_;
};

// "字段设置": caption, width and visibility of an open grid's columns;
// nothing is stored.
class Tfrm_dbgrdzdsel : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_dbgrdzdsel(DataGrid* target, QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    QPushButton* okButton() const { return ok_; }
    QList<GridColumnSetting> editedSettings() const;
    void accept() override;

private:
    DataGrid* target_;
    QList<GridColumnSetting> rows_;  // the target's columns in shown order
    DataGrid* grid_;
    QPushButton* ok_;
};

// Opens "设置字段" for the current operator; after "保存" the stored settings
// are applied to the grid at once. True when saved.
bool ShowFieldSettings(QWidget* parent, const QString& window, DataGrid* grid);
// Opens "字段设置" on the grid. True when the grid was changed.
bool ChooseGridColumns(QWidget* parent, DataGrid* grid);
// Windows that rebuild their columns from the stored rows: applied only when
// there are exactly as many rows as the grid has columns. True when applied.
bool LoadGridColumns(const QString& window, DataGrid* grid);

// The grid's pop-up menu: "字段设置" (lasting: the stored settings of the
// window, otherwise the temporary ones), "导出EXCEL" and "打印". The menu
// belongs to the grid; callers may add their own entries to it. Calling it
// again on the same grid returns the same menu.
QMenu* AddFieldSettingsMenu(DataGrid* grid, const QString& window, bool lasting);

}  // namespace hl
