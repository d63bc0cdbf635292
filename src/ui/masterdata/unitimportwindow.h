#pragma once
// Spreadsheet import of business units: open a workbook, look at its rows,
// import them one unit per row under the list's current level.

#include "data/spreadsheet.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace hl {

class DataGrid;

class UnitImportWindow : public QDialog {
    Q_OBJECT
public:
    UnitImportWindow(const QString& parentCode, const QString& kind, QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    QPlainTextEdit* messages() const { return messages_; }
    bool imported() const { return imported_; }

    // "打开": asks for a file and loads it.
    void open();
    // Loads the first worksheet into the grid; false (with the message
    // shown) when the file is no spreadsheet or lacks columns.
    bool loadFile(const QString& path);
    // "导入": one unit per row; "处理成功" and OK when every row went in.
    void import();

private:
    QString parentCode_;
    QString kind_;
    SheetData sheet_;
    bool loaded_ = false;
    bool imported_ = false;
    DataGrid* grid_;
    QPlainTextEdit* layout_;
    QPlainTextEdit* messages_;
    QPushButton* import_;
};

}  // namespace hl
