/*
 * Writes legacy .xls files byte by byte. Small helpers append little-endian integers and doubles,
 * wrap a body in a record with a type and length, and build cell records. biffWorkbook assembles
 * the workbook globals, one sheet and its cells into a BIFF8 stream, and compoundFile packs that
 * stream into a compound file with one FAT sector and one directory sector. WriteXls drives the
 * whole process from SheetData, collecting texts into the shared string list as it emits the cell
 * records.
 */
#include "xlsfixture.h"

#include <QFile>
#include <QtEndian>
#include <cstring>

namespace hl::test {

namespace biff {


void put16(QByteArray& b, quint16 v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}

void put32(QByteArray& b, quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}

void putDouble(QByteArray& b, double v)
{
    quint64 bits;
    // memcpy takes the double's bit pattern without breaking aliasing rules, and it is then
    // written little-endian like the integers.
    std::memcpy(&bits, &v, 8);
    char raw[8];
    qToLittleEndian(bits, raw);
    b.append(raw, 8);
}

QByteArray record(quint16 type, const QByteArray& body)
{
    QByteArray r;
    put16(r, type);
    // Every record is a 2-byte type, a 2-byte body length and then the body; an empty body gives a
    // 4-byte record.
    put16(r, quint16(body.size()));
    return r + body;
}

QByteArray utf16(const QString& s)
{
    QByteArray b;
    // One 16-bit unit is written per QChar, so a character outside the BMP goes out as the two
    // surrogate units QString already holds.
    for (QChar ch : s)
        put16(b, ch.unicode());
    return b;
}

QByteArray bof(quint16 kind)
{
    QByteArray b;
    put16(b, 0x0600);  // BIFF8
    put16(b, kind);
    put16(b, 0x0DBB);
    put16(b, 0x07CC);
    put32(b, 0);
    put32(b, 6);
    return record(0x0809, b);
}

QByteArray xf(quint16 format, quint16 flags)
{
    QByteArray b;
    put16(b, 0);  // font
    put16(b, format);
    put16(b, flags);
    // With the three 2-byte fields this makes a 20-byte body.
    b.append(14, '\0');
    return record(0x00E0, b);
}

QByteArray cellHead(quint16 row, quint16 col, quint16 xfIndex)
{
    QByteArray b;
    put16(b, row);
    put16(b, col);
    put16(b, xfIndex);
    return b;
}

QByteArray numberCell(quint16 row, quint16 col, quint16 xfIndex, double v)
{
    QByteArray b = cellHead(row, col, xfIndex);
    putDouble(b, v);
    return record(0x0203, b);
}

QByteArray boolCell(quint16 row, quint16 col, bool v)
{
    // Boolean and text cells always use format 1.
    QByteArray b = cellHead(row, col, 1);
    b.append(char(v));
    b.append('\0');  // a boolean, not an error code
    return record(0x0205, b);
}

QByteArray textCell(quint16 row, quint16 col, quint32 sstIndex)
{
    QByteArray b = cellHead(row, col, 1);
    put32(b, sstIndex);
    return record(0x00FD, b);
}

// Sheet "数据": the given strings in the shared string table, cells as
// records; xf 1 is General, xf 2 the built-in date format 14.
QByteArray biffWorkbook(const QStringList& strings, const QByteArray& cells, quint16 rows, quint16 cols)
{
    QByteArray sst;
    // The total and unique counts are written as equal. WriteXls adds an entry for every text,
    // repeats included.
    put32(sst, quint32(strings.size()));
    put32(sst, quint32(strings.size()));
    for (const QString& s : strings) {
        // Each string is its character count, a flags byte and then the UTF-16 characters.
        put16(sst, quint16(s.size()));
        sst.append('\1');  // UTF-16
        sst += utf16(s);
    }
    QByteArray codepage;
    put16(codepage, 1200);
    const QString sheetName = QStringLiteral("数据");
    QByteArray globals = bof(0x0005) + record(0x0042, codepage) + xf(0, 0xFFF5) + xf(0, 0x0001) + xf(14, 0x0001);
    // The body is 4 bytes of offset, four single bytes and the name; for the two-character name
    // that is 8 + 4 = 12 bytes, or 16 bytes with the record header.
    const qsizetype sheetEntrySize = 4 + (4 + 1 + 1 + 1 + 1 + sheetName.size() * 2);  // record header + body
    const QByteArray tail = record(0x00FC, sst) + record(0x000A, {});
    QByteArray sheetEntry;
    // The entry points at the byte where the sheet's own begin record starts, just after the
    // globals, this entry and the tail. That is why the entry's size has to be known before the
    // entry is built.
    put32(sheetEntry, quint32(globals.size() + sheetEntrySize + tail.size()));
    sheetEntry.append('\0');  // visible
    sheetEntry.append('\0');  // worksheet
    sheetEntry.append(char(sheetName.size()));
    sheetEntry.append('\1');
    sheetEntry += utf16(sheetName);
    globals += record(0x0085, sheetEntry) + tail;

    QByteArray dims;
    put32(dims, 0);
    // The row and column ranges run from 0 to the counts passed in, which are one past the last
    // used row and column.
    put32(dims, rows);
    put16(dims, 0);
    put16(dims, cols);
    put16(dims, 0);
    // The stream order is: globals ending in their end record, the sheet's begin record, its
    // dimensions, the cells, and the sheet's end record.
    return globals + bof(0x0010) + record(0x0200, dims) + cells + record(0x000A, {});
}

// The stream as "Workbook" of a version 3 compound file: header, one FAT
// sector, the stream (padded to 4096 bytes, as Excel does, so that it lives
// in regular sectors), one directory sector.
QByteArray compoundFile(QByteArray stream)
{
    const quint32 kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD;
    if (stream.size() < 4096)
        stream.append(4096 - stream.size(), '\0');
    // Then round up to whole 512-byte sectors. A 5000-byte stream gains 120 bytes and becomes 5120
    // bytes, or 10 sectors; the outer % 512 leaves an exact multiple unpadded.
    stream.append((512 - stream.size() % 512) % 512, '\0');
    const quint32 streamSectors = quint32(stream.size() / 512);
    // Sector 0 holds the FAT, sectors 1..streamSectors hold the stream, and the directory follows.
    // The 4096-byte minimum is 8 sectors, which puts the directory at sector 9.
    const quint32 dirSector = 1 + streamSectors;

    QByteArray header = QByteArray::fromHex("D0CF11E0A1B11AE1");
    header.append(16, '\0');
    put16(header, 0x003E);
    put16(header, 0x0003);
    put16(header, 0xFFFE);
    put16(header, 9);
    put16(header, 6);
    header.append(6, '\0');
    put32(header, 0);
    put32(header, 1);  // FAT sectors
    // This is the first directory sector, computed from the layout above.
    put32(header, dirSector);
    put32(header, 0);
    put32(header, 4096);
    put32(header, kEnd);
    put32(header, 0);
    put32(header, kEnd);
    put32(header, 0);
    put32(header, 0);  // the FAT is sector 0
    // The remaining 108 header FAT slots are unused. The fields written so far take 80 bytes, and
    // 80 + 108 × 4 gives a 512-byte header.
    for (int i = 1; i < 109; ++i)
        put32(header, kFree);

    QByteArray fat;
    put32(fat, kFatSector);
    // Each stream sector's entry names the next sector and the last one ends the chain. With 3
    // stream sectors, sectors 1, 2 and 3 hold 2, 3 and END.
    for (quint32 s = 1; s < streamSectors; ++s)
        put32(fat, s + 1);
    put32(fat, kEnd);
    put32(fat, kEnd);  // directory
    // One FAT sector holds 128 entries. After the FAT and directory sectors that leaves 126 stream
    // sectors, about 63 KB, which is the file-size limit the header describes.
    while (fat.size() < 512)
        put32(fat, kFree);

    // Each directory entry is 128 bytes: a 64-byte name, its byte length including the terminator,
    // type, colour, two sibling links set to none, the child, 36 zero bytes, the start sector, the
    // size and 4 final bytes.
    auto entry = [&](const QString& name, char type, quint32 child, quint32 start, quint32 size) {
        QByteArray e = utf16(name);
        e.append(64 - e.size(), '\0');
        put16(e, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        e.append(type);
        e.append(name.isEmpty() ? '\0' : '\1');  // black
        put32(e, kFree);
        put32(e, kFree);
        put32(e, child);
        e.append(16 + 4 + 16, '\0');
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        return e;
    };
    // The root's child is entry 1, Workbook, starting at sector 1. Two blank entries fill out the
    // sector, since four entries of 128 bytes make 512.
    const QByteArray dir = entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0)
        + entry(QStringLiteral("Workbook"), 2, kFree, 1, quint32(stream.size())) + entry({}, 0, kFree, 0, 0)
        + entry({}, 0, kFree, 0, 0);
    return header + fat + stream + dir;
}

}  // namespace biff

using namespace biff;

bool WriteXls(const QString& path, const SheetData& data)
{
    QStringList strings;
    QByteArray cells;
    int cols = int(data.headers.size());
    auto cell = [&](int row, int col, const QVariant& v) {
        // Invalid or null values write no record, so those cells stay empty.
        if (!v.isValid() || v.isNull())
            return;
        const int type = v.typeId();
        // Only these three types are written as numbers. Anything else, dates and booleans
        // included, goes out as its text.
        if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double) {
            cells += numberCell(quint16(row), quint16(col), 1, v.toDouble());
        } else {
            // Each text, repeats included, gets a new string entry, and its index is its position
            // in the list.
            strings << v.toString();
            cells += textCell(quint16(row), quint16(col), quint32(strings.size() - 1));
        }
    };
    for (int c = 0; c < data.headers.size(); ++c)
        cell(0, c, data.headers.at(c));
    for (int r = 0; r < data.rows.size(); ++r) {
        // The widest row decides the column count, so a row longer than the headers widens the
        // sheet.
        cols = std::max(cols, int(data.rows.at(r).size()));
        for (int c = 0; c < data.rows.at(r).size(); ++c)
            cell(r + 1, c, data.rows.at(r).at(c));
    }
    // The row count includes the header row.
    const QByteArray bytes = compoundFile(biffWorkbook(strings, cells, quint16(data.rows.size() + 1), quint16(cols)));
    QFile f(path);
    // Returns false when the file cannot be opened or fewer bytes are written than the workbook
    // holds.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace hl::test
