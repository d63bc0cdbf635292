#pragma once
// Spreadsheet import of business units: open a workbook, look at its rows,
// import them one unit per row under the list's current level.

#include "common/importwindow.h"

namespace hl
{

class UnitImportWindow : public ImportWindow
{
    Q_OBJECT
public:
    UnitImportWindow(const QString& parentCode, const QString& kind, QWidget* parent = nullptr);

    // "导入": one unit per row; "处理成功" and OK when every row went in.
    void import();

protected:
    QString checkSheet(const SheetData& sheet) const override;

private:
    QString parentCode_;
    QString kind_;
    QPushButton* import_;
};

} // namespace hl
