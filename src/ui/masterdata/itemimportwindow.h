#pragma once
// Spreadsheet import of items: open a workbook, look at its rows, import
// one item per row under the list's level, or update names and purchase
// prices of the items the rows name.

#include "data/spreadsheet.h"

#include <QDialog>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace hl {

class DataGrid;
struct SheetImportResult;

class ItemImportWindow : public QDialog {
    Q_OBJECT
public:
    ItemImportWindow(const QString& parentCode, QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    QListWidget* messages() const { return messages_; }
    QPushButton* importButton() const { return import_; }
    QPushButton* updateButton() const { return update_; }
    // True when some row changed the items (the list is to be refreshed).
    bool changed() const { return changed_; }

    // "打开": asks for a file and loads it.
    void open();
    // Loads the first worksheet into the grid; false (message shown) when
    // the file cannot be read.
    bool loadFile(const QString& path);
    // "导入": one item per row; "处理成功" and OK when every row went in.
    void import();
    // "更新价格": name and purchase price of the item each row's number names.
    void updatePrices();

private:
    // Lists the failures; true when there were none.
    bool report(const SheetImportResult& result, const QString& done);

    QString parentCode_;
    SheetData sheet_;
    bool loaded_ = false;
    bool changed_ = false;
    DataGrid* grid_;
    QPlainTextEdit* layout_;
    QListWidget* messages_;
    QPushButton* import_;
    QPushButton* update_;
};

}  // namespace hl
