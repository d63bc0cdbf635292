/*
 * Opens a file dialog filtered to .xlsx and .xls files, and fills a grid with a sheet's raw rows.
 * The grid gets one column per position up to the widest of the header row and the data rows.
 */
#include "common/sheetpreview.h"

#include "common/datagrid.h"

#include <QFileDialog>

namespace hl {

QString ChooseSpreadsheetFile(QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("打开"), QString(),
                                        QStringLiteral("Excel文件 (*.xlsx *.xls);;所有文件 (*)"));
}

void ShowSheetInGrid(DataGrid* grid, const SheetData& sheet)
{
    // Ragged sheets still get a column for their longest row, even when it is wider than the
    // header row.
    int width = int(sheet.headers.size());
    for (const QVariantList& row : sheet.rows)
        width = std::max(width, int(row.size()));
    QList<GridColumn> columns;
    for (int c = 0; c < width; ++c) {
        // Letters wrap after Z, so c = 26 is titled "A" again. Field names stay unique as c0, c1
        // and so on.
        const QString letter(QChar(u'A' + (c % 26)));
        const QString head = c < sheet.headers.size() ? sheet.headers.at(c) : QString();
        columns << GridColumn{QStringLiteral("c%1").arg(c), head.isEmpty() ? letter : letter + QLatin1Char(' ') + head, 100};
    }
    grid->setColumns(columns);
    grid->setRows(sheet.rows);
}

}  // namespace hl
