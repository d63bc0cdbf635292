#pragma once
// Spreadsheet import of items: open a workbook, look at its rows, import
// one item per row under the list's level, or update names and purchase
// prices of the items the rows name.

#include "common/importwindow.h"

namespace hl
{

class ItemImportWindow : public ImportWindow
{
    Q_OBJECT
public:
    ItemImportWindow(const QString& parentCode, QWidget* parent = nullptr);

    QPushButton* importButton() const { return import_; }
    QPushButton* updateButton() const { return update_; }

    // "导入": one item per row; "处理成功" and OK when every row went in.
    void import();
    // "更新价格": name and purchase price of the item each row's number names.
    void updatePrices();

private:
    QString parentCode_;
    QPushButton* import_;
    QPushButton* update_;
};

} // namespace hl
