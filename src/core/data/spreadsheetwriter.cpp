/*
 * Exports a SheetData grid as a single-sheet .xlsx through libxlsxwriter. Each value is first
 * sorted by classify into a Cell kind, and column widths are measured from those cells and the
 * headers. buildWorkbook then writes a header row, frozen panes, typed cells and date formats into
 * a file inside a temporary directory. WriteXlsx checks the sheet limits before any building, then
 * copies the finished file over the target through QSaveFile, so the target changes only when the
 * whole workbook was built.
 */
#include "data/spreadsheet.h"

#include "data/error.h"
#include "data/spreadsheetlimits.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace hl {

namespace {

using namespace sheetlimits;

// The code points in these ranges count as two width units and all others as one.
bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
        || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Width in Excel's character units: Chinese characters take two.
int displayWidth(const QString& text)
{
    // The widest line counts, so "ab\ncdef" gives 4, not 6.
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

// Empty cells are skipped when writing. A QString value that converts to empty text also ends up
// Empty.
enum class Kind { Empty, Text, Number, Date, DateTime, Bool };

struct Cell {
    Kind kind = Kind::Empty;
    QString text;
    // Holds the numeric value, and for Bool it holds 1 or 0.
    double number = 0;
    QDateTime when;
    bool longInteger = false;  // shown with all digits instead of 1.23457E+12
};

// Decides how one value is written. Invalid, null, NaN and infinite numbers all become Empty.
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
        // Only integer types go to text here, because a double at or above 2^53 is already inexact
        // and stays a number.
        if (std::fabs(d) >= kExactInteger && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float) {
            // Would lose digits as a number.
            c.kind = Kind::Text;
            c.text = v.toString();
            return c;
        }
        c.kind = Kind::Number;
        c.number = d;
        // Whole numbers from 1e11 up to below 2^53 get the "0" format. For example, 123456789012
        // shows as all 12 digits instead of in exponent form.
        c.longInteger = d == std::trunc(d) && std::fabs(d) >= 1e11 && std::fabs(d) < kExactInteger;
        return c;
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const bool withTime = v.typeId() == QMetaType::QDateTime;
        // A plain date becomes midnight of that day, so Date and DateTime share one path.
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

// Estimates the characters a cell shows, for sizing its column.
int widthOf(const Cell& c)
{
    switch (c.kind) {
    case Kind::Empty:
        return 0;
    case Kind::Text:
        return displayWidth(c.text);
    case Kind::Number:
        // Long integers count every digit. Other numbers count their 10-significant-digit text,
        // capped at 11. For example, 3.14159 counts 7.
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
    // The forbidden characters become "_" and edge apostrophes are stripped. For example,
    // "'Q1/Q2'" gives "Q1_Q2".
    QString name = wanted;
    for (QChar& ch : name)
        if (QStringView(u"[]:*?/\\").contains(ch))
            ch = QLatin1Char('_');
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    // Cutting by code points keeps a surrogate pair from being split at the 31st character.
    const QList<uint> chars = name.toUcs4();
    if (chars.size() > 31)
        name = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), 31);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

lxw_datetime excelTime(const QDateTime& t)
{
    const QDate d = t.date();
    const QTime tm = t.time();
    // Milliseconds go into fractional seconds, so 12:30:05.250 gives second 5.25.
    return lxw_datetime{d.year(), d.month(), d.day(), tm.hour(), tm.minute(), tm.second() + tm.msec() / 1000.0};
}

// Builds the workbook at the given (temporary) place; false when
// libxlsxwriter failed.
bool buildWorkbook(const QString& file, const SheetData& data, const QString& sheetName)
{
    // The column count is the wider of the headers and the widest row. Each row index stays below
    // it, so indexing widths is in range.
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

    // A rejected name falls back to the library's default sheet name.
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheetNameFrom(sheetName).toUtf8().constData());
    if (!ws)
        ws = workbook_add_worksheet(wb, nullptr);
    if (!ws) {
        workbook_close(wb);
        return false;
    }

    bool ok = true;
    // Records any failed write so the whole build reports false.
    auto check = [&ok](lxw_error e) {
        if (e != LXW_NO_ERROR)
            ok = false;
    };
    // Longer strings are refused by Excel.
    auto writeText = [&](lxw_row_t r, lxw_col_t c, const QString& text, lxw_format* format) {
        // The text is cut to 32767 UTF-16 units before it is converted to UTF-8.
        check(worksheet_write_string(ws, r, c, text.left(32767).toUtf8().constData(), format));
    };

    for (qsizetype c = 0; c < cols; ++c)
        check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::clamp(widths[c] + 2, 6, 60), nullptr));
    for (qsizetype c = 0; c < data.headers.size(); ++c)
        if (!data.headers[c].isEmpty())
            writeText(0, lxw_col_t(c), data.headers[c], bold);
    worksheet_freeze_panes(ws, 1, 0);

    // Data rows start at sheet row 1, below the header. Writing stops after the first failed row,
    // but the workbook is still closed.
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
    // The workbook file is written only at close, so its error counts as well.
    const lxw_error closed = workbook_close(wb);
    return ok && closed == LXW_NO_ERROR;
}

}  // namespace

void WriteXlsx(const QString& path, const SheetData& data, const QString& sheetName)
{
    const QString cannotWrite = QStringLiteral("无法写入文件：") + path;
    qsizetype cols = data.headers.size();
    for (const QVariantList& row : data.rows)
        cols = std::max(cols, row.size());
    // The header row counts toward the row limit, so 1048576 data rows are already too many.
    if (data.rows.size() + 1 > kMaxRows || cols > kMaxCols)
        RaiseError(QStringLiteral("数据超过Excel工作表的上限（%1行，%2列）：").arg(kMaxRows).arg(kMaxCols) + path);

    // Built aside and then swapped in, so a failed export leaves an existing
    // file as it was.
    QTemporaryDir dir;
    // The temporary directory and the built file are removed when dir goes out of scope.
    const QString built = dir.filePath(QStringLiteral("export.xlsx"));
    QFile builtFile(built);
    if (!dir.isValid() || !buildWorkbook(built, data, sheetName) || !builtFile.open(QIODevice::ReadOnly))
        RaiseError(cannotWrite);
    QSaveFile out(path);
    // A short write or a failed commit discards the new data and leaves the target untouched.
    if (!out.open(QIODevice::WriteOnly) || out.write(builtFile.readAll()) != builtFile.size() || !out.commit())
        RaiseError(cannotWrite);
}

}  // namespace hl
