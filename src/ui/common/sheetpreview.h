#pragma once
// The first steps of every spreadsheet import window: choose the file, show
// the sheet as it is.

#include "data/spreadsheet.h"

class QWidget;

namespace hl {

class DataGrid;

// The open dialog for .xlsx and .xls files; empty when cancelled.
QString ChooseSpreadsheetFile(QWidget* parent);
// Columns titled by their letter and header, rows as the sheet has them.
void ShowSheetInGrid(DataGrid* grid, const SheetData& sheet);

}  // namespace hl
