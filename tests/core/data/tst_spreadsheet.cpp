// Spreadsheet files: .xlsx written and read back, hand-made .xlsx and .xls
// files with what other programs write, damaged files.
#include "data/error.h"
#include "data/spreadsheet.h"
#include "xlsfixture.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cstring>

using namespace hl;
using namespace hl::test::biff;

namespace {

// A cell as type and value, so that a date never passes for its serial
// number nor "001" for 1.
QString describe(const QVariant& v)
{
    // An invalid QVariant and a null one both print as "null". The expected rows can therefore use
    // QVariant() for any cell that should come back empty.
    if (!v.isValid() || v.isNull())
        return QStringLiteral("null");
    switch (v.typeId()) {
    case QMetaType::QString:
        return QStringLiteral("text:") + v.toString();
    case QMetaType::QDate:
        return QStringLiteral("date:") + v.toDate().toString(Qt::ISODate);
    case QMetaType::Bool:
        return QStringLiteral("bool:") + (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    // Only LongLong counts as "int:". An int or uint variant falls to the default branch, so a
    // reader that returned int instead of qlonglong would not match the expected rows.
    case QMetaType::LongLong:
        return QStringLiteral("int:") + QString::number(v.toLongLong());
    case QMetaType::Double:
        // Seventeen significant digits tell any two distinct doubles apart. A value changed by a
        // write and read therefore never prints the same as the original.
        return QStringLiteral("number:") + QString::number(v.toDouble(), 'g', 17);
    default:
        // Other types keep their type name in the text, so a QDateTime never matches a QDate with
        // the same day.
        return QStringLiteral("other:") + QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString();
    }
}

// Comparing rows as lists of described cells makes QCOMPARE print the type and value of the cell
// that differs.
QStringList describeRow(const QVariantList& row)
{
    QStringList out;
    for (const QVariant& v : row)
        out << describe(v);
    return out;
}

using Parts = QList<QPair<QByteArray, QByteArray>>;

// Writes each part as a deflated entry of a new archive. After the first failing step, later parts
// are skipped by the short-circuit, but zipClose still runs. The result is true only if every part
// and the close succeeded.
bool writeZip(const QString& path, const Parts& parts)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    bool ok = true;
    for (const auto& [name, data] : parts) {
        zip_fileinfo info;
        // zip_fileinfo is zeroed so that no time or attribute field holds indeterminate bytes.
        std::memset(&info, 0, sizeof info);
        ok = ok
            && zipOpenNewFileInZip64(zf, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                     Z_DEFAULT_COMPRESSION, 0)
                == ZIP_OK
            && zipWriteInFileInZip(zf, data.constData(), unsigned(data.size())) == ZIP_OK && zipCloseFileInZip(zf) == ZIP_OK;
    }
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

// Returns the named entry's bytes. It returns an empty array when the archive cannot be opened or
// has no entry by that exact name, since a case-sensitivity argument of 1 makes the lookup
// case-sensitive.
QByteArray readZipEntry(const QString& path, const char* name)
{
    QByteArray out;
    unzFile zf = unzOpen64(QFile::encodeName(path).constData());
    if (zf && unzLocateFile(zf, name, 1) == UNZ_OK && unzOpenCurrentFile(zf) == UNZ_OK) {
        char buffer[4096];
        int n;
        // Reads in 4096-byte chunks until unzReadCurrentFile returns 0 at the end or a negative
        // error. An error therefore gives a shortened result, not an exception.
        while ((n = unzReadCurrentFile(zf, buffer, sizeof buffer)) > 0)
            out.append(buffer, n);
        unzCloseCurrentFile(zf);
    }
    if (zf)
        unzClose(zf);
    return out;
}

// Root relationships that point to xl/workbook.xml. Both the generated test workbooks and the
// hand-built foreign one use them.
const QByteArray kRootRels = R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";

// A workbook whose one sheet, styles and shared strings are given.
Parts xlsxParts(const QByteArray& sheet, const QByteArray& styles = {}, const QByteArray& sharedStrings = {},
                bool date1904 = false)
{
    QByteArray workbook = R"(<?xml version="1.0" encoding="UTF-8"?>)"
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
        R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)";
    // workbookPr is written only for the 1904 date system, so by default the reader must assume
    // the 1900 system.
    if (date1904)
        workbook += R"(<workbookPr date1904="1"/>)";
    workbook += R"(<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    // The relationships always name styles and shared strings, even when those parts are left out.
    // dateSerials shows a file without a shared-strings part still reads.
    const QByteArray rels = R"(<?xml version="1.0" encoding="UTF-8"?>)"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
        R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
        R"(</Relationships>)";
    Parts parts{{"_rels/.rels", kRootRels},
                {"xl/workbook.xml", workbook},
                {"xl/_rels/workbook.xml.rels", rels},
                {"xl/worksheets/sheet1.xml", sheet}};
    // Optional parts are added only when given, so xlsxParts(sheet) alone builds a workbook with
    // just the sheet.
    if (!styles.isEmpty())
        parts.append({"xl/styles.xml", styles});
    if (!sharedStrings.isEmpty())
        parts.append({"xl/sharedStrings.xml", sharedStrings});
    return parts;
}

QByteArray sheetXml(const QByteArray& rows)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>)"
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
        + rows + "</sheetData></worksheet>";
}

// True only when the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

// All files go into one temporary directory that lives as long as the test object. File names must
// therefore differ between tests, or be removed first, as dateSerials does.
class TstSpreadsheet : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString pathOf(const QString& name) const { return dir.filePath(name); }

private slots:
    void roundTrip()
    {
        SheetData data;
        // The empty third header must come back as an empty column name, not as a shifted or
        // dropped column.
        data.headers = {QStringLiteral("编号"), QStringLiteral("名称"), QString(), QStringLiteral("数量"),
                        QStringLiteral("单价"), QStringLiteral("日期"), QStringLiteral("停用")};
        // "001" must stay text, not become 1. The 13-digit integer checks that a large qlonglong
        // keeps every digit.
        data.rows << QVariantList{QStringLiteral("001"), QStringLiteral("螺丝钉（不锈钢）M3×10"), QVariant(),
                                  100, 2.5, QDate(2024, 3, 15), false}
                  << QVariantList{QStringLiteral("=1+1"), QStringLiteral("  两端有空格  "), QString(),
                                  qlonglong(1234567890123), -0.125, QDate(1900, 1, 15), true}
                  << QVariantList{QStringLiteral("行一\n行二\x01"), QVariant(), QVariant(), 3.0,
                                  QDateTime(QDate(2024, 12, 31), QTime(18, 30)), QDate(1900, 3, 1)}
                  // A date Excel cannot hold goes as text; a short row is padded.
                  << QVariantList{QDate(1899, 12, 30)};
        // The non-ASCII file name exercises path encoding on both the write and the read.
        const QString path = pathOf(QStringLiteral("往来.xlsx"));
        // The sheet name contains "/", "[" and "]". The check on the workbook below expects each
        // of them replaced by "_".
        WriteXlsx(path, data, QStringLiteral("物品/清单[1]"));

        const SheetData back = ReadSpreadsheet(path);
        QCOMPARE(back.headers, data.headers);
        // Going by the expectations, the int 100 and the double 3.0 come back as qlonglong. The
        // QDateTime comes back as its date only. The empty QString comes back as null. "=1+1"
        // stays text, not a formula. The one-cell fourth row is padded with nulls to the seven
        // header columns.
        const QList<QVariantList> expected{
            {QStringLiteral("001"), QStringLiteral("螺丝钉（不锈钢）M3×10"), QVariant(), qlonglong(100), 2.5,
             QDate(2024, 3, 15), false},
            {QStringLiteral("=1+1"), QStringLiteral("  两端有空格  "), QVariant(), qlonglong(1234567890123), -0.125,
             QDate(1900, 1, 15), true},
            {QStringLiteral("行一\n行二\x01"), QVariant(), QVariant(), qlonglong(3), QDate(2024, 12, 31),
             QDate(1900, 3, 1), QVariant()},
            {QStringLiteral("1899-12-30"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        };
        QCOMPARE(back.rows.size(), expected.size());
        for (qsizetype r = 0; r < expected.size(); ++r)
            QCOMPARE(describeRow(back.rows[r]), describeRow(expected[r]));

        const QByteArray workbook = readZipEntry(path, "xl/workbook.xml");
        QVERIFY2(workbook.contains(QStringLiteral("name=\"物品_清单_1_\"").toUtf8()), workbook.constData());
        // The 13-digit serial is shown whole (number format "0", built-in 1),
        // not as 1.23457E+12.
        const QString sheet = QString::fromUtf8(readZipEntry(path, "xl/worksheets/sheet1.xml"));
        // D3 is the second data row's fourth column, the cell that holds 1234567890123. Its s
        // attribute gives the index of its cell style.
        const auto cell = QRegularExpression(QStringLiteral("<c r=\"D3\" s=\"(\\d+)\"")).match(sheet);
        QVERIFY2(cell.hasMatch(), qPrintable(sheet));
        const QString styles = QString::fromUtf8(readZipEntry(path, "xl/styles.xml"));
        // The text between "<cellXfs" and "</cellXfs>" is split on "<xf ". Piece 0 is what comes
        // before the first xf, so style s is piece s+1. Example: s="2" is checked in xfs[3].
        const QString cellXfs = styles.section(QStringLiteral("<cellXfs"), 1).section(QStringLiteral("</cellXfs>"), 0, 0);
        const QStringList xfs = cellXfs.split(QStringLiteral("<xf "));
        const int style = cell.captured(1).toInt();
        // Guards the index before it is used, so a missing style fails the check instead of
        // reading past the list.
        QVERIFY(style + 1 < xfs.size());
        QVERIFY2(xfs[style + 1].contains(QStringLiteral("numFmtId=\"1\"")), qPrintable(styles));
    }

    void columnWidthsFollowContent()
    {
        SheetData data;
        data.headers = {QStringLiteral("名称"), QStringLiteral("code"), QStringLiteral("n")};
        data.rows << QVariantList{QStringLiteral("一二三四五六七八九十"), QStringLiteral("abcdefghij"), 1};
        const QString path = pathOf(QStringLiteral("widths.xlsx"));
        WriteXlsx(path, data);

        const QString sheet = QString::fromUtf8(readZipEntry(path, "xl/worksheets/sheet1.xml"));
        // Captures each col element's min as the column number and its width. max is matched but
        // not used.
        static const QRegularExpression col(QStringLiteral("<col min=\"(\\d+)\" max=\"\\d+\" width=\"([0-9.]+)\""));
        QMap<int, double> widths;
        for (auto it = col.globalMatch(sheet); it.hasNext();) {
            const auto m = it.next();
            widths[m.captured(1).toInt()] = m.captured(2).toDouble();
        }
        // One col element for each of the three columns.
        QCOMPARE(widths.size(), 3);
        // Widths must fall in the same order as the widest content of each column. That is the ten
        // CJK characters, then ten Latin letters, then the short "n" and 1.
        QVERIFY2(widths[1] > widths[2] && widths[2] > widths[3], qPrintable(sheet));
        QVERIFY(widths[1] >= 20);  // ten Chinese characters take twenty places
    }

    void writeFailures()
    {
        SheetData data;
        data.headers = {QStringLiteral("a")};
        const QString inMissingDir = pathOf(QStringLiteral("无此目录/x.xlsx"));
        const QString aDirectory = dir.path();
        // A path under a directory that does not exist, and a path that is itself a directory,
        // must both fail the same way.
        for (const QString& path : {inMissingDir, aDirectory}) {
            try {
                WriteXlsx(path, data);
                QFAIL(qPrintable(QStringLiteral("written: ") + path));
            } catch (const Error& e) {
                // The message is the fixed prefix followed by the full path as given.
                QCOMPARE(e.message(), QStringLiteral("无法写入文件：") + path);
            }
        }
    }

    // What Excel and other programs write that our own files do not have.
    void foreignXlsx()
    {
        // The workbook lists "首页" first although its part is sheet2.xml.
        const QByteArray workbook = R"(<?xml version="1.0" encoding="UTF-8"?>)"
            R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
            R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
            R"(<sheets><sheet name="首页" sheetId="2" r:id="rId2"/><sheet name="其他" sheetId="1" r:id="rId1"/></sheets></workbook>)";
        // rId2's target is absolute, "/xl/...", while rId1's is relative to xl/. The reader must
        // take the first listed sheet through rId2 to sheet2.xml. If it opened sheet1.xml instead,
        // the single text cell there would become the header.
        const QByteArray rels = R"(<?xml version="1.0" encoding="UTF-8"?>)"
            R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
            R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
            R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/>)"
            R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
            R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
            R"(</Relationships>)";
        // Style 0 is General; a date format in <cellStyleXfs> must not shift
        // the cell styles. 1: custom Chinese date, 2: built-in date and time,
        // 3: a number format with "d" only inside quotes.
        const QByteArray styles = R"(<?xml version="1.0" encoding="UTF-8"?>)"
            R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
            R"(<numFmts count="2"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/>)"
            R"(<numFmt numFmtId="165" formatCode="&quot;day &quot;0.00;[Red]\-0.00"/></numFmts>)"
            R"(<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>)"
            R"(<cellXfs count="4"><xf numFmtId="0" xfId="0"/><xf numFmtId="164" xfId="0" applyNumberFormat="1"/>)"
            R"(<xf numFmtId="22" xfId="0"/><xf numFmtId="165" xfId="0"/></cellXfs>)"
            R"(</styleSheet>)";
        // String 1 is rich text. Its runs join to "螺丝 M3" and the rPh phonetic text is left out.
        // String 2 uses _xHHHH_ escapes: _x000D_ becomes a carriage return, and _x005F_ is an
        // escaped underscore, so the text that follows it stays literal.
        const QByteArray strings = R"(<?xml version="1.0" encoding="UTF-8"?>)"
            R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3">)"
            R"(<si><t>编号</t></si>)"
            R"(<si><r><rPr><b/></rPr><t>螺</t></r><r><t xml:space="preserve">丝 M3</t></r><rPh sb="0" eb="1"><t>luo</t></rPh></si>)"
            R"(<si><t>甲_x000D_乙_x005F_x0041_</t></si>)"
            R"(</sst>)";
        // Rows 3 and 5 are absent and row 6 holds only a styled empty cell. The result keeps a
        // null row for row 3 and ends after row 4. B1 is absent, so its header comes back empty.
        // The styled empty H4 does not widen the result past column E.
        const QByteArray sheet = sheetXml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="inlineStr"><is><t>名称</t></is></c></row>)"
            R"(<row r="2"><c r="A2"><v>1001</v></c><c r="B2" t="b"><v>1</v></c><c r="C2" t="s"><v>1</v></c>)"
            R"(<c r="D2" s="1"><v>45366</v></c><c r="E2" s="2"><v>45366.75</v></c></row>)"
            R"(<row r="4"><c r="A4" t="s"><v>2</v></c><c r="B4" s="3"><v>2.5</v></c><c r="C4" t="str"><f>A4&amp;""</f><v>公式</v></c>)"
            R"(<c r="D4" t="e"><v>#N/A</v></c><c r="H4" s="3"/></row>)"
            R"(<row r="6"><c r="A6" s="1"/></row>)");
        const QString path = pathOf(QStringLiteral("foreign.xlsx"));
        QVERIFY(writeZip(path, {{"_rels/.rels", kRootRels},
                                {"xl/workbook.xml", workbook},
                                {"xl/_rels/workbook.xml.rels", rels},
                                {"xl/worksheets/sheet1.xml", sheetXml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>错页</t></is></c></row>)")},
                                {"xl/worksheets/sheet2.xml", sheet},
                                {"xl/styles.xml", styles},
                                {"xl/sharedStrings.xml", strings}}));

        const SheetData back = ReadSpreadsheet(path);
        // Five headers match the widest row that holds values, A through E. The empty strings
        // stand for B1, D1 and E1.
        QCOMPARE(back.headers, (QStringList{QStringLiteral("编号"), QString(), QStringLiteral("名称"), QString(), QString()}));
        // 1001 comes back as an integer and t="b" as a bool. Style 1's custom format and built-in
        // 22 both give a date with the time dropped. Style 3's quoted "d" leaves 2.5 a number. The
        // formula gives its cached text, and the error cell its text "#N/A".
        const QList<QVariantList> expected{
            {qlonglong(1001), true, QStringLiteral("螺丝 M3"), QDate(2024, 3, 15), QDate(2024, 3, 15)},
            {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
            {QStringLiteral("甲\r乙_x0041_"), 2.5, QStringLiteral("公式"), QStringLiteral("#N/A"), QVariant()},
        };
        QCOMPARE(back.rows.size(), expected.size());
        for (qsizetype r = 0; r < expected.size(); ++r)
            QCOMPARE(describeRow(back.rows[r]), describeRow(expected[r]));
    }

    void dateSerials_data()
    {
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QByteArray>("serial");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("first day") << false << QByteArray("1") << QDate(1900, 1, 1);
        // Serial 60 is the 29 February 1900 that the 1900 system counts although it never existed.
        // So 59 is 28 February and 61 is 1 March.
        QTest::newRow("before the false leap day") << false << QByteArray("59") << QDate(1900, 2, 28);
        QTest::newRow("after it") << false << QByteArray("61") << QDate(1900, 3, 1);
        // The fraction is a time of day and is dropped, not rounded up to the next day.
        QTest::newRow("with time of day") << false << QByteArray("45366.999") << QDate(2024, 3, 15);
        QTest::newRow("1904 system start") << true << QByteArray("0") << QDate(1904, 1, 1);
        // The 1904 system starts 1462 days later: 45366 - 1462 = 43904, the same 15 March 2024 as
        // the 1900 serial in foreignXlsx.
        QTest::newRow("1904 system") << true << QByteArray("43904") << QDate(2024, 3, 15);
    }
    void dateSerials()
    {
        QFETCH(bool, date1904);
        QFETCH(QByteArray, serial);
        QFETCH(QDate, expected);
        // Style 1 uses built-in number format 14, a date format, so the A2 serial must read as a
        // date.
        const QByteArray styles = R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
            R"(<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs></styleSheet>)";
        const QByteArray sheet = sheetXml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>日期</t></is></c></row>)"
            R"(<row r="2"><c r="A2" s="1"><v>)" + serial + "</v></c></row>");
        const QString path = pathOf(QStringLiteral("dates.xlsx"));
        // The same file name serves every data row, so each row starts with the previous row's
        // file removed.
        QFile::remove(path);
        QVERIFY(writeZip(path, xlsxParts(sheet, styles, {}, date1904)));
        const SheetData back = ReadSpreadsheet(path);
        QCOMPARE(back.rows.size(), 1);
        // Both sides go through describe, so a serial returned as a number does not pass for the
        // date.
        QCOMPARE(describe(back.rows[0][0]), describe(expected));
    }

    // An .xls with shared Chinese strings, numbers, a date-formatted number,
    // a boolean and gaps.
    void legacyXls()
    {
        // Going by the expected result, the first two arguments are the row and column from zero,
        // and the third argument of textCell picks from strings. Row 2 (from zero) is absent, and
        // column 2 of the header row has no cell.
        QByteArray cells = textCell(0, 0, 0) + textCell(0, 1, 1) + textCell(0, 3, 2);
        // Number cells with third argument 2 come back as dates, while those with 1 stay numbers.
        cells += numberCell(1, 0, 1, 1001) + textCell(1, 1, 3) + numberCell(1, 2, 1, 2.5) + numberCell(1, 3, 2, 45366);
        cells += numberCell(3, 1, 1, -7) + boolCell(3, 2, true);
        const QStringList strings{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("日期"),
                                  QStringLiteral("螺丝钉")};
        const QString path = pathOf(QStringLiteral("旧版.xls"));
        QVERIFY(writeFile(path, compoundFile(biffWorkbook(strings, cells, 5, 4))));

        const SheetData back = ReadSpreadsheet(path);
        // The missing header cell in column 2 comes back as an empty name, which keeps "日期" in
        // column 3.
        QCOMPARE(back.headers, (QStringList{QStringLiteral("编号"), QStringLiteral("名称"), QString(), QStringLiteral("日期")}));
        // The whole number 1001 and -7 come back as qlonglong. The boolean cell comes back as
        // qlonglong 1, not as a bool as the .xlsx reader gives it. The absent row becomes a row of
        // nulls.
        const QList<QVariantList> expected{
            {qlonglong(1001), QStringLiteral("螺丝钉"), 2.5, QDate(2024, 3, 15)},
            {QVariant(), QVariant(), QVariant(), QVariant()},
            {QVariant(), qlonglong(-7), qlonglong(1), QVariant()},
        };
        QCOMPARE(back.rows.size(), expected.size());
        for (qsizetype r = 0; r < expected.size(); ++r)
            QCOMPARE(describeRow(back.rows[r]), describeRow(expected[r]));
    }

    void badFiles_data()
    {
        QTest::addColumn<QString>("name");
        // In "none" nothing is written, so the path does not exist when it is read.
        QTest::addColumn<QString>("form");  // none, file, zip (one part) or xlsx (the sheet part)
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        const QString missing = QStringLiteral("文件不存在：");
        const QString invalid = QStringLiteral("不是有效的Excel文件：");
        const QByteArray text = "编号,名称\n1,螺丝\n";
        QTest::newRow("missing") << "没有.xlsx" << "none" << QByteArray() << missing;
        QTest::newRow("text named .xlsx") << "文本.xlsx" << "file" << text << invalid;
        QTest::newRow("text named .xls") << "文本.xls" << "file" << text << invalid;
        // A file with the right leading bytes but nothing valid after them must still raise the
        // invalid-file message.
        QTest::newRow("compound file signature, then garbage")
            << "坏.xls" << "file" << QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, 'x') << invalid;
        // A valid zip that holds no workbook parts.
        QTest::newRow("zip without a workbook") << "别的.xlsx" << "zip" << QByteArray("readme") << invalid;
        // left(150) cuts the sheet XML off partway through the document.
        QTest::newRow("broken sheet xml") << "断.xlsx" << "xlsx" << sheetXml(R"(<row r="1"><c r="A1"><v>1</v>)").left(150)
                                          << invalid;
        // The cell names shared string 5, but xlsxParts(content) adds no shared-strings part at
        // all.
        QTest::newRow("shared string out of range")
            << "越界.xlsx" << "xlsx" << sheetXml(R"(<row r="1"><c r="A1" t="s"><v>5</v></c></row>)") << invalid;
    }
    void badFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, form);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString path = pathOf(name);
        if (form == u"file")
            QVERIFY(writeFile(path, content));
        else if (form == u"zip")
            QVERIFY(writeZip(path, {{"readme.txt", content}}));
        else if (form == u"xlsx")
            QVERIFY(writeZip(path, xlsxParts(content)));
        try {
            ReadSpreadsheet(path);
            QFAIL("no error");
        } catch (const Error& e) {
            // Every failure raises Error with the case's prefix followed by the full path.
            QCOMPARE(e.message(), message + path);
        }
    }
};

QTEST_GUILESS_MAIN(TstSpreadsheet)
#include "tst_spreadsheet.moc"
