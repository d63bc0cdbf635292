#pragma once
// Spreadsheet files: grids are exported as .xlsx; imports read .xlsx and the
// older .xls.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace hl {

// One worksheet as a table. A value is a QString, a number (qlonglong for
// whole numbers, otherwise double), a QDate, a bool, or null for an empty cell.
struct SheetData {
    QStringList headers;
    QList<QVariantList> rows;
};

// Writes the data as the only worksheet of a new .xlsx file, replacing the
// file: a bold, frozen header row, numbers as numbers, dates as yyyy-mm-dd
// dates (QDateTime with the time, dates before 1900 as text), columns about
// as wide as their contents. Null and empty values leave the cell empty.
// Raises hl::Error "无法写入文件：" + path (an existing file is then left as
// it was), or "数据超过Excel工作表的上限…" for more than 1048576 rows or
// 16384 columns.
void WriteXlsx(const QString& path, const SheetData& data, const QString& sheetName = QStringLiteral("Sheet1"));

// Reads the first worksheet of an .xlsx or .xls file (told apart by content,
// not by extension). Row 1 gives the headers (as text), the other rows the
// values; trailing empty rows are dropped and every row, the headers too, is
// padded to the widest row. Cells formatted as dates, with or without time
// of day, come back as QDate; formulas as their last computed value; error
// cells as their text ("#N/A"). In .xls files booleans read as 1 and 0 and
// times of day as text.
// Raises hl::Error "文件不存在：", "不是有效的Excel文件：" or "文件有密码保护：" + path.
SheetData ReadSpreadsheet(const QString& path);
// The worksheet of that name (the first one for an empty name); raises
// "工作表不存在：" + name when the workbook has none of that name.
SheetData ReadSpreadsheet(const QString& path, const QString& sheetName);
// The worksheet names, in workbook order.
QStringList SpreadsheetSheetNames(const QString& path);

}  // namespace hl
