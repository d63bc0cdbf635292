#pragma once
// Legacy .xls fixtures: a minimal BIFF8 workbook in a compound file, enough
// for the readers of imports to be tested on the old format too.

#include "data/spreadsheet.h"

namespace hl::test {

// One worksheet: the headers as row 1, then the rows. Texts and numbers
// (integers and doubles) are written as such; null cells stay empty. For
// small fixtures: the strings must fit one record (about 8 KB) and the file
// about 60 KB. False when the file cannot be written.
bool WriteXls(const QString& path, const SheetData& data);

}  // namespace hl::test
