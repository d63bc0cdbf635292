/*
 * Reads a worksheet of an .xlsx or .xls file as a header row plus value rows, and lists a file's
 * worksheet names. formatOf picks the reader from the file's leading bytes. For .xlsx, ZipArchive
 * opens the package, relationships lead from the root to the workbook and on to shared strings,
 * styles and the chosen worksheet, and each XML part is parsed with QXmlStreamReader; any broken
 * part throws Malformed, which the entry points turn into one invalid-file message. For .xls,
 * FreeXL supplies the cells. Both paths end in toSheet, which trims and pads the grid.
 */
#include "data/spreadsheet.h"

#include "data/error.h"
#include "data/spreadsheetlimits.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <freexl.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <cmath>

namespace hl {

namespace {

using namespace sheetlimits;

[[noreturn]] void raiseInvalid(const QString& path) { RaiseError(QStringLiteral("不是有效的Excel文件：") + path); }

bool isEmptyValue(const QVariant& v)
{
    // A string of spaces is not empty and is kept.
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// Whole numbers come back as qlonglong so that codes such as 1000000 read as
// "1000000", not "1e+06", when an import takes them as text.
QVariant numberValue(double d)
{
    // Example: 1000000.0 becomes qlonglong 1000000; 2.5, infinities, NaN and values at or beyond
    // kExactInteger stay double.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < kExactInteger)
        return QVariant(qlonglong(d));
    return QVariant(d);
}

QString textOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Double:
        // The C locale with the shortest form gives text that reads back as the same double,
        // always with a '.' point.
        return QLocale::c().toString(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return v.toString();
    }
}

// Trailing empty cells and rows go, then every row is padded to the widest.
SheetData toSheet(QList<QVariantList> grid)
{
    // Example: rows [a, b, ""], [1], [] trim to [a, b] and [1]; the empty last row goes; width is
    // 2, so [1] is padded to [1, invalid]; headers are "a" and "b".
    qsizetype width = 0;
    for (QVariantList& row : grid) {
        while (!row.isEmpty() && isEmptyValue(row.last()))
            row.removeLast();
        width = std::max(width, row.size());
    }
    while (!grid.isEmpty() && grid.last().isEmpty())
        grid.removeLast();
    SheetData out;
    if (grid.isEmpty())
        return out;
    for (QVariantList& row : grid)
        row.resize(width);
    for (const QVariant& v : grid.first())
        out.headers << textOf(v);
    out.rows = grid.mid(1);
    return out;
}

// ---- reading .xlsx ----

constexpr qint64 kMaxPartSize = qint64(1) << 30;

class ZipArchive {
public:
    explicit ZipArchive(const QString& path) : zip_(unzOpen64(QFile::encodeName(path).constData())) {}
    ~ZipArchive()
    {
        if (zip_)
            unzClose(zip_);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool isOpen() const { return zip_ != nullptr; }
    // The 2 asks minizip for a case-insensitive name lookup; a found entry also becomes the
    // current file, which read relies on.
    bool contains(const QString& name) { return unzLocateFile(zip_, name.toUtf8().constData(), 2) == UNZ_OK; }

    // False when the part is missing or damaged.
    bool read(const QString& name, QByteArray* out)
    {
        out->clear();
        if (!contains(name))
            return false;
        unz_file_info64 info;
        // A part declaring more than kMaxPartSize (1 GiB) is refused before any decompression.
        if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
            || info.uncompressed_size > quint64(kMaxPartSize) || unzOpenCurrentFile(zip_) != UNZ_OK)
            return false;
        // The declared size is only a hint: a damaged entry may claim anything.
        out->reserve(qsizetype(std::min<quint64>(info.uncompressed_size, 64 << 20)));
        bool ok = true;
        char buffer[65536];
        for (;;) {
            const int n = unzReadCurrentFile(zip_, buffer, sizeof buffer);
            // A negative count is a read or decompression error; the running size is checked
            // against the same limit because the declared size may be false.
            if (n < 0 || out->size() + n > kMaxPartSize) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            out->append(buffer, n);
        }
        // Also checks the CRC once the whole part was read.
        if (unzCloseCurrentFile(zip_) != UNZ_OK)
            ok = false;
        return ok;
    }

private:
    unzFile zip_;
};

// Thrown inside the reader for any malformed part; turned into the user's
// message with the path at the top.
struct Malformed {
};

void checkXml(const QXmlStreamReader& x)
{
    if (x.hasError())
        throw Malformed{};
}

QStringView attribute(const QXmlStreamReader& x, QStringView name)
{
    for (const QXmlStreamAttribute& a : x.attributes())
        if (a.name() == name)
            return a.value();
    return {};
}

// Excel writes characters that XML cannot carry as _xHHHH_.
QString decodeEscapes(QString text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    auto it = escape.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Example: "A_x000D_B" becomes "A", a carriage return, "B".
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

void collectRuns(QXmlStreamReader& x, QString* text)
{
    // readNextStartElement returns false at the end of the current element, so the loop consumes
    // exactly its children: <t> text is added, <r> runs recurse, anything else such as <rPh> is
    // skipped with its content.
    while (x.readNextStartElement()) {
        if (x.name() == u"t")
            *text += x.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (x.name() == u"r")
            collectRuns(x, text);
        else
            x.skipCurrentElement();
    }
    checkXml(x);
}

// The text of an <si> or <is> element: its <t> runs without the phonetic
// guides (<rPh>) that East Asian editions add.
QString readRichText(QXmlStreamReader& x)
{
    QString text;
    collectRuns(x, &text);
    return decodeEscapes(text);
}

struct Relation {
    QString type;
    QString target;  // full part name
};

QString relsPartOf(const QString& part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    // Example: "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; the empty root part gives
    // "_rels/.rels".
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

QHash<QString, Relation> readRelations(ZipArchive& zip, const QString& part)
{
    QHash<QString, Relation> rels;
    QByteArray bytes;
    // A missing relations part yields no relations rather than an error.
    if (!zip.read(relsPartOf(part), &bytes))
        return rels;
    const QString dir = part.left(part.lastIndexOf(QLatin1Char('/')) + 1);
    QXmlStreamReader x(bytes);
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement || x.name() != u"Relationship")
            continue;
        // External targets point outside the package and cannot be read from the zip.
        if (attribute(x, u"TargetMode") == u"External")
            continue;
        QString target = attribute(x, u"Target").toString();
        // An absolute target loses its slash to become a zip entry name; a relative one is
        // resolved from the source part's directory, so "worksheets/sheet1.xml" from
        // "xl/workbook.xml" gives "xl/worksheets/sheet1.xml", with ".." folded by cleanPath.
        target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QDir::cleanPath(dir + target);
        rels.insert(attribute(x, u"Id").toString(), Relation{attribute(x, u"Type").toString(), target});
    }
    checkXml(x);
    return rels;
}

QString relationOfType(const QHash<QString, Relation>& rels, QStringView type)
{
    for (const Relation& r : rels)
        if (r.type.endsWith(type))
            return r.target;
    return {};
}

QStringList readSharedStrings(const QByteArray& bytes)
{
    QStringList strings;
    QXmlStreamReader x(bytes);
    while (!x.atEnd()) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"si")
            strings << readRichText(x);
    }
    checkXml(x);
    return strings;
}

// Built-in number formats that show a date (including the Chinese ones);
// the time-only ones are left out.
bool isBuiltinDateFormat(int id)
{
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54)
        || id == 57 || id == 58;
}

// A format code shows a date when its first section has a day or year field
// outside quotes, escapes and [...] parts ("m" alone could be minutes).
bool isDateFormatCode(const QString& code)
{
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (quoted) {
            // Inside quotes only the closing quote matters.
            quoted = ch != QLatin1Char('"');
            continue;
        }
        switch (ch.unicode()) {
        case '"':
            quoted = true;
            break;
        case '\\':
        case '_':
        case '*':
            // These take the next character literally, so skipping it keeps a "\d" from counting
            // as a day field.
            ++i;
            break;
        case '[': {
            // Bracketed parts such as colours or conditions are skipped whole; an unclosed bracket
            // means no date.
            const qsizetype close = code.indexOf(QLatin1Char(']'), i);
            if (close < 0)
                return false;
            i = close;
            break;
        }
        case ';':
            // Only the first section is examined. Example: "yyyy-mm-dd" is a date at its first
            // 'y'; "0.00;[Red]-0.00" and "h:mm" are not.
            return false;
        case 'd':
        case 'D':
        case 'y':
        case 'Y':
            return true;
        default:
            break;
        }
    }
    return false;
}

// For each cell style (index in <cellXfs>), whether it shows a date.
QList<bool> readDateStyles(const QByteArray& bytes)
{
    QHash<int, QString> customFormats;
    QList<bool> dateStyles;
    QXmlStreamReader x(bytes);
    bool inCellXfs = false;
    while (!x.atEnd()) {
        const auto token = x.readNext();
        // Only <xf> elements inside <cellXfs> are collected, since a cell's s attribute indexes
        // that list and not the ones in <cellStyleXfs>.
        if (token == QXmlStreamReader::EndElement && x.name() == u"cellXfs")
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == u"numFmt") {
            customFormats.insert(attribute(x, u"numFmtId").toInt(), attribute(x, u"formatCode").toString());
        } else if (x.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (inCellXfs && x.name() == u"xf") {
            const int id = attribute(x, u"numFmtId").toInt();
            const auto custom = customFormats.constFind(id);
            // A custom code for an id overrides the built-in meaning of that id.
            dateStyles << (custom != customFormats.cend() ? isDateFormatCode(*custom) : isBuiltinDateFormat(id));
            x.skipCurrentElement();
        }
    }
    checkXml(x);
    return dateStyles;
}

struct Workbook {
    QString firstSheet;  // part name
    QList<QPair<QString, QString>> sheets;  // worksheet name and part, in workbook order
    bool date1904 = false;
    QString sharedStrings, styles;
};

Workbook readWorkbook(ZipArchive& zip)
{
    // The root relationships name the workbook part; when none is found the usual location is
    // tried.
    QString part = relationOfType(readRelations(zip, QString()), u"/officeDocument");
    if (part.isEmpty())
        part = QStringLiteral("xl/workbook.xml");
    QByteArray bytes;
    if (!zip.read(part, &bytes))
        throw Malformed{};
    const QHash<QString, Relation> rels = readRelations(zip, part);

    Workbook wb;
    wb.sharedStrings = relationOfType(rels, u"/sharedStrings");
    wb.styles = relationOfType(rels, u"/styles");
    QXmlStreamReader x(bytes);
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == u"workbookPr") {
            const QStringView v = attribute(x, u"date1904");
            wb.date1904 = v == u"1" || v == u"true";
        } else if (x.name() == u"sheet") {
            // Chart sheets have no cells: the first real worksheet counts.
            const auto rel = rels.constFind(attribute(x, u"id").toString());
            if (rel != rels.cend() && rel->type.endsWith(u"/worksheet")) {
                if (wb.firstSheet.isEmpty())
                    wb.firstSheet = rel->target;
                // Every worksheet is kept with its name so readXlsx can pick one by name and
                // xlsxSheetNames can list them.
                wb.sheets.append({attribute(x, u"name").toString(), rel->target});
            }
        }
    }
    checkXml(x);
    if (wb.firstSheet.isEmpty())
        throw Malformed{};
    return wb;
}

// "C12" gives 2; -1 when the reference has no column letters.
int columnOf(QStringView ref)
{
    // Letters read as base 26 with A = 1: "AB7" gives 1·26 + 2 = 28, returned as 27. The check at
    // each letter stops a long run of letters from overflowing.
    int col = 0;
    qsizetype i = 0;
    for (; i < ref.size(); ++i) {
        const char16_t ch = QChar::toUpper(ref[i].unicode());
        if (ch < u'A' || ch > u'Z')
            break;
        col = col * 26 + (ch - u'A' + 1);
        if (col > kMaxCols)
            return -1;
    }
    return i == 0 ? -1 : col - 1;
}

// Serial day numbers: day 1 is 1900-01-01, and Excel counts a 29 February
// 1900 that never was, so later days are one behind a plain count; the 1904
// system starts at day 0 = 1904-01-01.
QVariant dateFromSerial(double serial, bool date1904)
{
    // Rounding to whole seconds first keeps a serial just short of midnight, from floating-point
    // error, on the correct day; floor then drops the time of day. Values outside the range stay
    // numbers.
    const double days = std::floor(std::round(serial * 86400.0) / 86400.0);
    if (!std::isfinite(days) || days < 0 || days > 2958465)
        return numberValue(serial);
    if (date1904)
        return QDate(1904, 1, 1).addDays(qint64(days));
    // Example: serial 1 gives 1900-01-01 and 59 gives 1900-02-28; serial 61 gives 1899-12-30 + 61
    // = 1900-03-01, and 60 also lands on 1900-02-28.
    if (days < 60)
        return QDate(1899, 12, 31).addDays(qint64(days));
    return QDate(1899, 12, 30).addDays(qint64(days));
}

struct SheetContext {
    QStringList sharedStrings;
    QList<bool> dateStyles;
    bool date1904 = false;
};

QVariant cellValue(QStringView type, const QString& v, const QString* inlineText, int style, const SheetContext& ctx)
{
    QVariant value;
    // Types: "s" shared string index, "inlineStr" inline text, "str" formula text, "e" error text,
    // "b" boolean, "d" ISO date; no type means a number.
    if (type == u"s") {
        bool ok = false;
        const int index = v.trimmed().toInt(&ok);
        if (!ok || index < 0 || index >= ctx.sharedStrings.size())
            throw Malformed{};
        value = ctx.sharedStrings[index];
    } else if (type == u"inlineStr") {
        // The <is> text is preferred; the <v> text is a fallback.
        value = inlineText ? *inlineText : decodeEscapes(v);
    } else if (type == u"str") {
        value = decodeEscapes(v);
    } else if (type == u"e") {
        value = v;
    } else if (type == u"b") {
        value = v.trimmed() == u"1" || v.trimmed() == u"true";
    } else if (type == u"d") {
        const QDate d = QDate::fromString(v.trimmed().left(10), Qt::ISODate);
        // Only the first ten characters are read, so a time after the date is dropped; unparseable
        // text is kept as it is.
        value = d.isValid() ? QVariant(d) : QVariant(v);
    } else {
        if (v.trimmed().isEmpty())
            return {};
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            value = v;
        else if (style >= 0 && style < ctx.dateStyles.size() && ctx.dateStyles[style])
            value = dateFromSerial(d, ctx.date1904);
        else
            value = numberValue(d);
    }
    // Empty values become invalid so readWorksheet stores nothing for them.
    return isEmptyValue(value) ? QVariant() : value;
}

QList<QVariantList> readWorksheet(const QByteArray& bytes, const SheetContext& ctx)
{
    QList<QVariantList> grid;
    QXmlStreamReader x(bytes);
    bool inSheetData = false;
    int row = -1, col = -1;
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::EndElement && x.name() == u"sheetData")
            inSheetData = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == u"sheetData") {
            inSheetData = true;
        } else if (inSheetData && x.name() == u"row") {
            const QStringView r = attribute(x, u"r");
            // A row without r follows the previous one; r is 1-based, so "5" gives index 4. The
            // column position restarts in each row.
            row = r.isEmpty() ? row + 1 : r.toInt() - 1;
            col = -1;
            // Rows are placed by the given index, so kMaxRows bounds how far the grid can grow.
            if (row < 0 || row >= kMaxRows)
                throw Malformed{};
        } else if (inSheetData && x.name() == u"c") {
            if (row < 0)
                throw Malformed{};
            const QStringView ref = attribute(x, u"r");
            // A cell without r follows the previous cell of its row.
            col = ref.isEmpty() ? col + 1 : columnOf(ref);
            if (col < 0 || col >= kMaxCols)
                throw Malformed{};
            const QString type = attribute(x, u"t").toString();
            const QStringView s = attribute(x, u"s");
            const int style = s.isEmpty() ? 0 : s.toInt();
            QString v, inlineText;
            bool hasInline = false;
            // Only <v> and <is> are read; others, such as a formula, are skipped.
            while (x.readNextStartElement()) {
                if (x.name() == u"v") {
                    v = x.readElementText();
                } else if (x.name() == u"is") {
                    inlineText = readRichText(x);
                    hasInline = true;
                } else {
                    x.skipCurrentElement();
                }
            }
            checkXml(x);
            const QVariant value = cellValue(type, v, hasInline ? &inlineText : nullptr, style, ctx);
            // The grid grows only for non-empty cells, so rows may be missing or short; toSheet
            // pads them.
            if (value.isValid()) {
                if (row >= grid.size())
                    grid.resize(row + 1);
                QVariantList& line = grid[row];
                if (col >= line.size())
                    line.resize(col + 1);
                line[col] = value;
            }
        }
    }
    checkXml(x);
    return grid;
}

[[noreturn]] void raiseNoSheet(const QString& path, const QString& sheet)
{
    RaiseError(QStringLiteral("工作表不存在：") + sheet + QStringLiteral("（") + path + QStringLiteral("）"));
}

QStringList xlsxSheetNames(const QString& path)
{
    ZipArchive zip(path);
    if (!zip.isOpen())
        raiseInvalid(path);
    // A Malformed from anywhere in parsing becomes the one invalid-file message; raiseInvalid
    // never returns.
    try {
        QStringList names;
        for (const auto& sheet : readWorkbook(zip).sheets)
            names << sheet.first;
        return names;
    } catch (const Malformed&) {
        raiseInvalid(path);
    }
}

// An empty sheet name reads the first worksheet.
SheetData readXlsx(const QString& path, const QString& sheetName)
{
    ZipArchive zip(path);
    if (!zip.isOpen())
        raiseInvalid(path);
    try {
        Workbook wb = readWorkbook(zip);
        if (!sheetName.isEmpty()) {
            wb.firstSheet.clear();
            for (const auto& sheet : wb.sheets)
                if (sheet.first == sheetName && wb.firstSheet.isEmpty())
                    wb.firstSheet = sheet.second;
            if (wb.firstSheet.isEmpty())
                raiseNoSheet(path, sheetName);
        }
        SheetContext ctx;
        ctx.date1904 = wb.date1904;
        QByteArray bytes;
        // Both parts are optional: a sheet of numbers only needs neither.
        if (!wb.sharedStrings.isEmpty() && zip.read(wb.sharedStrings, &bytes))
            ctx.sharedStrings = readSharedStrings(bytes);
        if (!wb.styles.isEmpty() && zip.read(wb.styles, &bytes))
            ctx.dateStyles = readDateStyles(bytes);
        if (!zip.read(wb.firstSheet, &bytes))
            throw Malformed{};
        return toSheet(readWorksheet(bytes, ctx));
    } catch (const Malformed&) {
        raiseInvalid(path);
    }
}

// ---- reading .xls ----

class XlsHandle {
public:
    ~XlsHandle()
    {
        if (handle_)
            freexl_close(handle_);
    }
    // freexl_open fills the handle through this address; the destructor closes it only when set.
    const void** out() { return &handle_; }
    const void* get() const { return handle_; }

private:
    const void* handle_ = nullptr;
};

// The worksheet's index by name; -1 when there is none.
int xlsSheetIndex(const void* xls, unsigned int sheets, const QString& name, QStringList* names = nullptr)
{
    int found = -1;
    for (unsigned int i = 0; i < sheets; ++i) {
        const char* text = nullptr;
        if (freexl_get_worksheet_name(xls, static_cast<unsigned short>(i), &text) != FREEXL_OK || !text)
            continue;
        const QString n = QString::fromUtf8(text);
        if (names)
            *names << n;
        // The first exact match wins, while names, when given, collects every readable name.
        if (found < 0 && n == name)
            found = int(i);
    }
    return found;
}

SheetData readXls(const QString& path, const QString& sheetName, QStringList* names = nullptr)
{
    XlsHandle xls;
    if (freexl_open(QFile::encodeName(path).constData(), xls.out()) != FREEXL_OK)
        raiseInvalid(path);
    unsigned int info = 0;
    // A password-protected workbook gets its own message rather than the invalid-file one.
    if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        RaiseError(QStringLiteral("文件有密码保护：") + path);
    unsigned int sheets = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        raiseInvalid(path);
    // With names requested only the sheet names are gathered and empty data is returned.
    if (names) {
        xlsSheetIndex(xls.get(), sheets, QString(), names);
        return {};
    }
    // Index 0, the first sheet, when no name is given.
    int index = 0;
    if (!sheetName.isEmpty() && (index = xlsSheetIndex(xls.get(), sheets, sheetName)) < 0)
        raiseNoSheet(path, sheetName);
    unsigned int rowCount = 0;
    unsigned short colCount = 0;
    if (freexl_select_active_worksheet(xls.get(), static_cast<unsigned short>(index)) != FREEXL_OK
        || freexl_worksheet_dimensions(xls.get(), &rowCount, &colCount) != FREEXL_OK)
        raiseInvalid(path);

    QList<QVariantList> grid;
    grid.reserve(rowCount);
    for (unsigned int r = 0; r < rowCount; ++r) {
        QVariantList line;
        line.reserve(colCount);
        for (unsigned short c = 0; c < colCount; ++c) {
            FreeXL_CellValue cell;
            // One unreadable cell makes the whole file invalid.
            if (freexl_get_cell_value(xls.get(), r, c, &cell) != FREEXL_OK)
                raiseInvalid(path);
            QVariant value;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                value = qlonglong(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                value = numberValue(cell.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_TIME:
                value = QString::fromUtf8(cell.value.text_value);
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME: {
                // FreeXL gives dates as text; the first ten characters are read as an ISO date,
                // and the whole text is kept when that fails.
                const QDate d = QDate::fromString(QString::fromLatin1(cell.value.text_value).left(10), Qt::ISODate);
                value = d.isValid() ? QVariant(d) : QVariant(QString::fromUtf8(cell.value.text_value));
                break;
            }
            default:
                break;
            }
            // Every position is filled, so each row is full width; toSheet still trims trailing
            // empty cells and rows.
            line << (isEmptyValue(value) ? QVariant() : value);
        }
        grid << line;
    }
    return toSheet(grid);
}

enum class Format { Xlsx, Xls };

Format formatOf(const QString& path)
{
    const QFileInfo info(path);
    // A missing file gets its own message; a directory or unreadable file is reported invalid.
    if (!info.exists())
        RaiseError(QStringLiteral("文件不存在：") + path);
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        raiseInvalid(path);
    const QByteArray magic = file.read(8);
    file.close();
    // The leading bytes decide the reader, whatever the extension; anything else is invalid.
    if (magic.startsWith("PK\x03\x04"))
        return Format::Xlsx;
    if (magic == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return Format::Xls;
    raiseInvalid(path);
}

}  // namespace

SheetData ReadSpreadsheet(const QString& path)
{
    // An empty sheet name picks the first worksheet.
    return ReadSpreadsheet(path, QString());
}

SheetData ReadSpreadsheet(const QString& path, const QString& sheetName)
{
    return formatOf(path) == Format::Xlsx ? readXlsx(path, sheetName) : readXls(path, sheetName);
}

QStringList SpreadsheetSheetNames(const QString& path)
{
    if (formatOf(path) == Format::Xlsx)
        return xlsxSheetNames(path);
    QStringList names;
    readXls(path, QString(), &names);
    return names;
}

}  // namespace hl
