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

// The records, for tests that need cells of other kinds. Cell formats
// (xfIndex): 1 general, 2 a date.
namespace biff {
void put16(QByteArray& b, quint16 v);
void put32(QByteArray& b, quint32 v);
QByteArray numberCell(quint16 row, quint16 col, quint16 xfIndex, double v);
QByteArray boolCell(quint16 row, quint16 col, bool v);
QByteArray textCell(quint16 row, quint16 col, quint32 sstIndex);
QByteArray biffWorkbook(const QStringList& strings, const QByteArray& cells, quint16 rows, quint16 cols);
QByteArray compoundFile(QByteArray stream);
}  // namespace biff

}  // namespace hl::test
