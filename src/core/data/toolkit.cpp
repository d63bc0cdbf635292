/*
 * Collects small helpers used across the program. Thin wrappers pass statements to Database and
 * keys to IniFile. Pure helpers handle empty dates, format decimals, zero padding, markup, date
 * codes and file names. Pinyin initials come either from GB2312 code ranges through an ICU
 * converter or from the RS_HZZD table with one query. CodeTreeBuilder places rows into a tree by
 * code length; it remembers the last accepted row at each level, so rows must arrive in code
 * order.
 */
#include "data/toolkit.h"

#include "data/amounts.h"
#include "data/database.h"
#include "data/inifile.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cmath>
#include <unicode/ucnv.h>

namespace hl {

namespace TKVRTOOL {

bool ExecSql(Database& db, const QString& sql, const QVariantList& values)
{
    // A blank statement is never sent to the database.
    if (sql.trimmed().isEmpty())
        return false;
    db.exec(sql, values);
    return true;
}

qint64 QueryInt(Database& db, const QString& sql, const QVariantList& values) { return db.queryInt(sql, values); }
QDate ServerDate(Database& db) { return db.serverDate(); }

QString ReadIni(const QString& section, const QString& key, const QString& path) { return IniFile::read(section, key, path); }
void WriteIni(const QString& section, const QString& key, const QString& path, const QString& value)
{
    IniFile::write(section, key, path, value);
}

bool IsEmptyDate(const QDate& d)
{
    // Any day of 1899 or 1905 counts as empty, not only EmptyDate itself.
    return !d.isValid() || d.year() == 1899 || d.year() == 1905;
}

QDate EmptyDate() { return QDate(1905, 1, 1); }

QVariant DateValue(const QDate& d)
{
    // The null variant keeps the QDate type, so it binds as a typed NULL.
    return IsEmptyDate(d) ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(d);
}

int DecimalsOfFormat(const QString& format)
{
    // Only digit marks right after the first dot are counted. For example, "#,##0.00" gives 2 and
    // "0.0%" gives 1.
    const int dot = format.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    int n = 0;
    for (int i = dot + 1; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            ++n;
        else
            break;
    }
    return n;
}

double RoundByFormat(const QString& format, double value) { return Round(value, DecimalsOfFormat(format)); }

QString PadZero(const QString& text, int width)
{
    // The text is never truncated. Every blank becomes "0", including blanks inside the text
    // itself: "12" at width 5 gives "00012", and "a b" at width 4 gives "0a0b".
    QString s = text.rightJustified(width, QLatin1Char(' '), false);
    s.replace(QLatin1Char(' '), QLatin1Char('0'));
    return s;
}

double AddMarkup(double percent, double value)
{
    // A rate that counts as zero returns the value unchanged. Otherwise 10 percent on 200 gives
    // 220.
    return IsZero(percent, kRateScale) ? value : value * (percent + 100) / 100;
}

QDate MonthStart(int year, int month) { return QDate(year, month, 1); }
QDate MonthStartOf(const QDate& d) { return QDate(d.year(), d.month(), 1); }

QString DateCode(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

static QString sevenNumbers(const QDateTime& t)
{
    const QDate d = t.date();
    const QTime tm = t.time();
    // The fields are not padded, so 2024-01-05 09:03:07.045 gives "20241593745".
    return QStringLiteral("%1%2%3%4%5%6%7")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(tm.hour())
        .arg(tm.minute())
        .arg(tm.second())
        .arg(tm.msec());
}

QString TimeStamp(const QDateTime& t) { return sevenNumbers(t); }

QString BackupFileName(const QString& database, const QDateTime& t) { return database + sevenNumbers(t); }

QString FileBaseName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // The extension runs from the last dot. The result stops at the first place that extension
    // text appears, so "a.txt.b.txt" gives "a". ".bashrc" gives an empty string.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    const QString ext = name.mid(dot);
    return name.left(name.indexOf(ext));
}

namespace {

struct Range {
    unsigned from, to;
    char letter;
};
const Range kRanges[] = {
    {0xB0A1, 0xB0C4, 'A'}, {0xB0C5, 0xB2C0, 'B'}, {0xB2C1, 0xB4ED, 'C'}, {0xB4EE, 0xB6E9, 'D'},
    {0xB6EA, 0xB7A1, 'E'}, {0xB7A2, 0xB8C0, 'F'}, {0xB8C1, 0xB9FD, 'G'}, {0xB9FE, 0xBBF6, 'H'},
    {0xBBF7, 0xBFA5, 'J'}, {0xBFA6, 0xC0AB, 'K'}, {0xC0AC, 0xC2E7, 'L'}, {0xC2E8, 0xC4C2, 'M'},
    {0xC4C3, 0xC5B5, 'N'}, {0xC5B6, 0xC5BD, 'O'}, {0xC5BE, 0xC6D9, 'P'}, {0xC6DA, 0xC8BA, 'Q'},
    {0xC8BB, 0xC8F5, 'R'}, {0xC8F6, 0xCBF9, 'S'}, {0xCBFA, 0xCDD9, 'T'}, {0xCDDA, 0xCEF3, 'W'},
    {0xCEF4, 0xD188, 'X'}, {0xD189, 0xD4D0, 'Y'}, {0xD4D1, 0xD7F9, 'Z'},
};

// A code outside every range, including 0, gives a blank.
QChar letterOfCode(unsigned code)
{
    for (const Range& r : kRanges)
        if (code >= r.from && code <= r.to)
            return QLatin1Char(r.letter);
    return QLatin1Char(' ');
}

class Gb2312 {
public:
    Gb2312()
    {
        UErrorCode st = U_ZERO_ERROR;
        // Falls back to windows-936 when GB2312 cannot be opened. If neither opens, conv_ stays
        // null and every code is 0.
        conv_ = ucnv_open("GB2312", &st);
        if (U_FAILURE(st)) {
            st = U_ZERO_ERROR;
            conv_ = ucnv_open("windows-936", &st);
        }
        if (conv_) {
            st = U_ZERO_ERROR;
            // With the stop callback, a character that cannot be converted fails the call instead
            // of producing a substitute byte.
            ucnv_setFromUCallBack(conv_, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &st);
        }
    }
    ~Gb2312()
    {
        if (conv_)
            ucnv_close(conv_);
    }
    // Two-byte code of one character, 0 when it has none.
    unsigned code(const QString& ch)
    {
        if (!conv_)
            return 0;
        char buf[8];
        UErrorCode st = U_ZERO_ERROR;
        // Resetting clears any state left over from the previous character.
        ucnv_reset(conv_);
        const int n = ucnv_fromUChars(conv_, buf, sizeof buf, reinterpret_cast<const UChar*>(ch.utf16()),
                                      int(ch.size()), &st);
        // Only two-byte results are codes. A single-byte result or a failure gives 0, which maps
        // to a blank.
        if (U_FAILURE(st) || n != 2)
            return 0;
        return (unsigned(uchar(buf[0])) << 8) | uchar(buf[1]);
    }

private:
    UConverter* conv_ = nullptr;
};

// Splits a text into code points, each as its own string.
QStringList characters(const QString& text)
{
    QStringList out;
    for (int i = 0; i < text.size(); ++i) {
        // A high surrogate followed by another unit stays joined to it. A lone trailing one
        // becomes its own entry.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()) {
            out << text.mid(i, 2);
            ++i;
        } else {
            out << text.mid(i, 1);
        }
    }
    return out;
}

}  // namespace

QString PinyinInitials(const QString& text)
{
    // Each thread opens its own converter, because an ICU converter holds state between calls.
    thread_local Gb2312 gb;
    QString out;
    for (const QString& ch : characters(text)) {
        // ASCII characters are copied unchanged.
        if (ch.size() == 1 && ch.at(0).unicode() < 0x80) {
            out += ch;
            continue;
        }
        out += letterOfCode(gb.code(ch));
    }
    return out;
}

QString PinyinInitialsByTable(Database& db, const QString& text)
{
    const QStringList chars = characters(text);
    // The set queries each distinct character once. Apostrophes are excluded from the query and
    // copied through.
    QSet<QString> wanted;
    for (const QString& c : chars)
        if (c != QLatin1String("'"))
            wanted.insert(c);
    QHash<QString, QString> py;
    if (!wanted.isEmpty()) {
        QStringList marks;
        QVariantList binds;
        for (const QString& c : std::as_const(wanted)) {
            marks << QStringLiteral("?");
            binds << c;
        }
        // A failed read is an error, never initials of "?" for every character.
        Rows r = db.exec(QStringLiteral("SELECT hz, py FROM RS_HZZD WHERE hz IN (%1)").arg(marks.join(QLatin1Char(','))), binds);
        while (r.next())
            py.insert(r.value(0).toString(), r.value(1).toString());
    }
    QString out;
    for (const QString& c : chars) {
        if (c == QLatin1String("'")) {
            out += c;
            continue;
        }
        const QString p = py.value(c).trimmed();
        // Uses the upper-cased first letter of the dictionary entry. Characters without an entry
        // are copied when they are single Latin-1 units and become "?" otherwise.
        if (!p.isEmpty())
            out += p.left(1).toUpper();
        else
            out += (c.at(0).unicode() >= 256 || c.size() > 1) ? QStringLiteral("?") : c;
    }
    return out;
}

}  // namespace TKVRTOOL

CodeTreeBuilder::Placement CodeTreeBuilder::add(const QString& code)
{
    Placement p;
    const int len = int(code.trimmed().size());
    // Codes whose trimmed length is not a multiple of n_ from n_ to max_·n_ are skipped and do not
    // take an index. With n_ = 5 and max_ = 7, lengths 5, 10, … 35 are accepted.
    if (n_ <= 0 || len < n_ || len > max_ * n_ || len % n_ != 0)
        return p;
    p.skipped = false;
    p.level = len / n_;
    // With n_ = 5, "00001" gets level 1 and parent -1, and then "0000100002" gets level 2 with
    // parent 0. A level whose parent level has not been seen yet gets -2.
    p.parent = p.level == 1 ? -1 : lastAtLevel_.value(p.level - 1, -2);
    const int index = accepted_++;
    // Later rows at the next level take this row as their parent.
    lastAtLevel_[p.level] = index;
    return p;
}

}  // namespace hl
