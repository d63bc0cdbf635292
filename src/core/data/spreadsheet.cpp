#include "data/spreadsheet.h"

#include "data/error.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <freexl.h>
#include <minizip/unzip.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace hl {

namespace {

constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;
// Whole numbers up to here are exact in a double.
constexpr double kExactInteger = 9007199254740992.0;

[[noreturn]] void raiseInvalid(const QString& path) { RaiseError(QStringLiteral("不是有效的Excel文件：") + path); }

bool isEmptyValue(const QVariant& v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// Whole numbers come back as qlonglong so that codes such as 1000000 read as
// "1000000", not "1e+06", when an import takes them as text.
QVariant numberValue(double d)
{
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
        return QLocale::c().toString(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return v.toString();
    }
}

// Trailing empty cells and rows go, then every row is padded to the widest.
SheetData toSheet(QList<QVariantList> grid)
{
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

// ---- writing ----

bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
        || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Width in Excel's character units: Chinese characters take two.
int displayWidth(const QString& text)
{
    int best = 0, width = 0;
    for (char32_t c : text.toUcs4()) {
        if (c == U'\n') {
            best = std::max(best, width);
            width = 0;
        } else {
            width += isWide(c) ? 2 : 1;
        }
    }
    return std::max(best, width);
}

enum class Kind { Empty, Text, Number, Date, DateTime, Bool };

struct Cell {
    Kind kind = Kind::Empty;
    QString text;
    double number = 0;
    QDateTime when;
    bool longInteger = false;  // shown with all digits instead of 1.23457E+12
};

Cell classify(const QVariant& v)
{
    Cell c;
    if (!v.isValid() || v.isNull())
        return c;
    switch (v.typeId()) {
    case QMetaType::Bool:
        c.kind = Kind::Bool;
        c.number = v.toBool();
        return c;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return c;
        if (std::fabs(d) >= kExactInteger && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float) {
            // Would lose digits as a number.
            c.kind = Kind::Text;
            c.text = v.toString();
            return c;
        }
        c.kind = Kind::Number;
        c.number = d;
        c.longInteger = d == std::trunc(d) && std::fabs(d) >= 1e11 && std::fabs(d) < kExactInteger;
        return c;
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const bool withTime = v.typeId() == QMetaType::QDateTime;
        const QDateTime when = withTime ? v.toDateTime() : QDateTime(v.toDate(), QTime(0, 0));
        if (!when.isValid())
            return c;
        if (when.date().year() < 1900) {
            // Excel has no dates before 1900.
            c.kind = Kind::Text;
            c.text = when.toString(withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
            return c;
        }
        c.kind = withTime ? Kind::DateTime : Kind::Date;
        c.when = when;
        return c;
    }
    default:
        c.text = v.toString();
        if (!c.text.isEmpty())
            c.kind = Kind::Text;
        return c;
    }
}

int widthOf(const Cell& c)
{
    switch (c.kind) {
    case Kind::Empty:
        return 0;
    case Kind::Text:
        return displayWidth(c.text);
    case Kind::Number:
        return c.longInteger ? int(QString::number(qlonglong(c.number)).size())
                             : std::min<int>(11, QLocale::c().toString(c.number, 'g', 10).size());
    case Kind::Date:
        return 10;
    case Kind::DateTime:
        return 19;
    case Kind::Bool:
        return 5;
    }
    return 0;
}

// Sheet names may not hold []:*?/\ nor start or end with an apostrophe, and
// are at most 31 characters long.
QString sheetNameFrom(const QString& wanted)
{
    QString name = wanted;
    for (QChar& ch : name)
        if (QStringView(u"[]:*?/\\").contains(ch))
            ch = QLatin1Char('_');
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    const QList<uint> chars = name.toUcs4();
    if (chars.size() > 31)
        name = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), 31);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

lxw_datetime excelTime(const QDateTime& t)
{
    const QDate d = t.date();
    const QTime tm = t.time();
    return lxw_datetime{d.year(), d.month(), d.day(), tm.hour(), tm.minute(), tm.second() + tm.msec() / 1000.0};
}

// Builds the workbook at the given (temporary) place; false when
// libxlsxwriter failed.
bool buildWorkbook(const QString& file, const SheetData& data, const QString& sheetName)
{
    qsizetype cols = data.headers.size();
    for (const QVariantList& row : data.rows)
        cols = std::max(cols, row.size());

    QList<QList<Cell>> cells;
    cells.reserve(data.rows.size());
    QList<int> widths(cols, 0);
    for (qsizetype c = 0; c < data.headers.size(); ++c)
        widths[c] = displayWidth(data.headers[c]) * 11 / 10;  // bold
    for (const QVariantList& row : data.rows) {
        QList<Cell> line;
        line.reserve(row.size());
        for (qsizetype c = 0; c < row.size(); ++c) {
            line << classify(row[c]);
            widths[c] = std::max(widths[c], widthOf(line.last()));
        }
        cells << line;
    }

    lxw_workbook* wb = workbook_new(QFile::encodeName(file).constData());
    if (!wb)
        return false;
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* dateFormat = workbook_add_format(wb);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    lxw_format* dateTimeFormat = workbook_add_format(wb);
    format_set_num_format(dateTimeFormat, "yyyy-mm-dd hh:mm:ss");
    lxw_format* integerFormat = workbook_add_format(wb);
    format_set_num_format_index(integerFormat, 1);  // built-in "0"

    lxw_worksheet* ws = workbook_add_worksheet(wb, sheetNameFrom(sheetName).toUtf8().constData());
    if (!ws)
        ws = workbook_add_worksheet(wb, nullptr);
    if (!ws) {
        workbook_close(wb);
        return false;
    }

    bool ok = true;
    auto check = [&ok](lxw_error e) {
        if (e != LXW_NO_ERROR)
            ok = false;
    };
    // Longer strings are refused by Excel.
    auto writeText = [&](lxw_row_t r, lxw_col_t c, const QString& text, lxw_format* format) {
        check(worksheet_write_string(ws, r, c, text.left(32767).toUtf8().constData(), format));
    };

    for (qsizetype c = 0; c < cols; ++c)
        check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::clamp(widths[c] + 2, 6, 60), nullptr));
    for (qsizetype c = 0; c < data.headers.size(); ++c)
        if (!data.headers[c].isEmpty())
            writeText(0, lxw_col_t(c), data.headers[c], bold);
    worksheet_freeze_panes(ws, 1, 0);

    for (qsizetype r = 0; r < cells.size() && ok; ++r) {
        const auto row = lxw_row_t(r + 1);
        for (qsizetype c = 0; c < cells[r].size(); ++c) {
            const Cell& cell = cells[r][c];
            const auto col = lxw_col_t(c);
            lxw_datetime when;
            switch (cell.kind) {
            case Kind::Empty:
                break;
            case Kind::Text:
                writeText(row, col, cell.text, nullptr);
                break;
            case Kind::Number:
                check(worksheet_write_number(ws, row, col, cell.number, cell.longInteger ? integerFormat : nullptr));
                break;
            case Kind::Date:
            case Kind::DateTime:
                when = excelTime(cell.when);
                check(worksheet_write_datetime(ws, row, col, &when,
                                               cell.kind == Kind::Date ? dateFormat : dateTimeFormat));
                break;
            case Kind::Bool:
                check(worksheet_write_boolean(ws, row, col, cell.number != 0, nullptr));
                break;
            }
        }
    }
    const lxw_error closed = workbook_close(wb);
    return ok && closed == LXW_NO_ERROR;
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
    bool contains(const QString& name) { return unzLocateFile(zip_, name.toUtf8().constData(), 2) == UNZ_OK; }

    // False when the part is missing or damaged.
    bool read(const QString& name, QByteArray* out)
    {
        out->clear();
        if (!contains(name))
            return false;
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
            || info.uncompressed_size > quint64(kMaxPartSize) || unzOpenCurrentFile(zip_) != UNZ_OK)
            return false;
        // The declared size is only a hint: a damaged entry may claim anything.
        out->reserve(qsizetype(std::min<quint64>(info.uncompressed_size, 64 << 20)));
        bool ok = true;
        char buffer[65536];
        for (;;) {
            const int n = unzReadCurrentFile(zip_, buffer, sizeof buffer);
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
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

void collectRuns(QXmlStreamReader& x, QString* text)
{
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
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

QHash<QString, Relation> readRelations(ZipArchive& zip, const QString& part)
{
    QHash<QString, Relation> rels;
    QByteArray bytes;
    if (!zip.read(relsPartOf(part), &bytes))
        return rels;
    const QString dir = part.left(part.lastIndexOf(QLatin1Char('/')) + 1);
    QXmlStreamReader x(bytes);
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement || x.name() != u"Relationship")
            continue;
        if (attribute(x, u"TargetMode") == u"External")
            continue;
        QString target = attribute(x, u"Target").toString();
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
            ++i;
            break;
        case '[': {
            const qsizetype close = code.indexOf(QLatin1Char(']'), i);
            if (close < 0)
                return false;
            i = close;
            break;
        }
        case ';':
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
    const double days = std::floor(std::round(serial * 86400.0) / 86400.0);
    if (!std::isfinite(days) || days < 0 || days > 2958465)
        return numberValue(serial);
    if (date1904)
        return QDate(1904, 1, 1).addDays(qint64(days));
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
    if (type == u"s") {
        bool ok = false;
        const int index = v.trimmed().toInt(&ok);
        if (!ok || index < 0 || index >= ctx.sharedStrings.size())
            throw Malformed{};
        value = ctx.sharedStrings[index];
    } else if (type == u"inlineStr") {
        value = inlineText ? *inlineText : decodeEscapes(v);
    } else if (type == u"str") {
        value = decodeEscapes(v);
    } else if (type == u"e") {
        value = v;
    } else if (type == u"b") {
        value = v.trimmed() == u"1" || v.trimmed() == u"true";
    } else if (type == u"d") {
        const QDate d = QDate::fromString(v.trimmed().left(10), Qt::ISODate);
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
            row = r.isEmpty() ? row + 1 : r.toInt() - 1;
            col = -1;
            if (row < 0 || row >= kMaxRows)
                throw Malformed{};
        } else if (inSheetData && x.name() == u"c") {
            if (row < 0)
                throw Malformed{};
            const QStringView ref = attribute(x, u"r");
            col = ref.isEmpty() ? col + 1 : columnOf(ref);
            if (col < 0 || col >= kMaxCols)
                throw Malformed{};
            const QString type = attribute(x, u"t").toString();
            const QStringView s = attribute(x, u"s");
            const int style = s.isEmpty() ? 0 : s.toInt();
            QString v, inlineText;
            bool hasInline = false;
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
    if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        RaiseError(QStringLiteral("文件有密码保护：") + path);
    unsigned int sheets = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        raiseInvalid(path);
    if (names) {
        xlsSheetIndex(xls.get(), sheets, QString(), names);
        return {};
    }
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
                const QDate d = QDate::fromString(QString::fromLatin1(cell.value.text_value).left(10), Qt::ISODate);
                value = d.isValid() ? QVariant(d) : QVariant(QString::fromUtf8(cell.value.text_value));
                break;
            }
            default:
                break;
            }
            line << (isEmptyValue(value) ? QVariant() : value);
        }
        grid << line;
    }
    return toSheet(grid);
}

}  // namespace

void WriteXlsx(const QString& path, const SheetData& data, const QString& sheetName)
{
    const QString cannotWrite = QStringLiteral("无法写入文件：") + path;
    qsizetype cols = data.headers.size();
    for (const QVariantList& row : data.rows)
        cols = std::max(cols, row.size());
    if (data.rows.size() + 1 > kMaxRows || cols > kMaxCols)
        RaiseError(QStringLiteral("数据超过Excel工作表的上限（%1行，%2列）：").arg(kMaxRows).arg(kMaxCols) + path);

    // Built aside and then swapped in, so a failed export leaves an existing
    // file as it was.
    QTemporaryDir dir;
    const QString built = dir.filePath(QStringLiteral("export.xlsx"));
    QFile builtFile(built);
    if (!dir.isValid() || !buildWorkbook(built, data, sheetName) || !builtFile.open(QIODevice::ReadOnly))
        RaiseError(cannotWrite);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(builtFile.readAll()) != builtFile.size() || !out.commit())
        RaiseError(cannotWrite);
}

namespace {

enum class Format { Xlsx, Xls };

Format formatOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        RaiseError(QStringLiteral("文件不存在：") + path);
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        raiseInvalid(path);
    const QByteArray magic = file.read(8);
    file.close();
    if (magic.startsWith("PK\x03\x04"))
        return Format::Xlsx;
    if (magic == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return Format::Xls;
    raiseInvalid(path);
}

}  // namespace

SheetData ReadSpreadsheet(const QString& path)
{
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
