#pragma once
// Value helpers shared by every subsystem. No widgets, no business rules.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace hl {

class Database;

namespace TKVRTOOL {

// A date whose year is 1899 or 1905 counts as no date (as does a null date).
bool IsEmptyDate(const QDate& d);
QDate EmptyDate();  // 1905-01-01
// A date as it goes into the database: NULL for an empty date.
QVariant DateValue(const QDate& d);

// The value formatted with a number format such as "0.00" and read back:
// rounding half away from zero to the format's decimals.
double RoundByFormat(const QString& format, double value);
int DecimalsOfFormat(const QString& format);
// The text right-aligned in a field of the width (never cut), every blank
// then replaced by "0".
QString PadZero(const QString& text, int width);
double AddMarkup(double percent, double value);
QDate MonthStart(int year, int month);
QDate MonthStartOf(const QDate& d);
// yyyymmdd as text: 5 January 2024 gives "20240105".
QString DateCode(const QDate& d);
// Year, month, day, hour, minute, second, millisecond without leading zeros.
QString TimeStamp(const QDateTime& t = QDateTime::currentDateTime());
QString BackupFileName(const QString& database, const QDateTime& t);
// The file name up to the first occurrence of its own extension; empty when
// the name has no extension.
QString FileBaseName(const QString& path);

// Statement helpers in the toolkit's terms. ExecSql runs nothing for a blank
// statement and returns false; errors raise "错误:" + message + statement.
bool ExecSql(Database& db, const QString& sql, const QVariantList& values = {});
qint64 QueryInt(Database& db, const QString& sql, const QVariantList& values = {});
QDate ServerDate(Database& db);
QString ReadIni(const QString& section, const QString& key, const QString& path);
void WriteIni(const QString& section, const QString& key, const QString& path, const QString& value);

// Initial capitals of Chinese text by the GB2312 code ranges; other
// characters are copied, a Chinese character outside every range gives " ".
QString PinyinInitials(const QString& text);
// Initials through the RS_HZZD dictionary, with one query for the whole text.
QString PinyinInitialsByTable(Database& db, const QString& text);

}  // namespace TKVRTOOL

// Level logic of a tree built from codes of fixed-length segments. Feed rows
// ordered by code; each call says where the row goes.
class CodeTreeBuilder {
public:
    explicit CodeTreeBuilder(int segment = 5, int maxLevels = 7)
        : n_(segment), max_(maxLevels), lastAtLevel_(QList<int>(maxLevels + 1, -2))
    {
    }
    struct Placement {
        bool skipped = true;  // length is no multiple of n between n and 7n
        int level = 0;        // 1 = child of the root
        int parent = -1;      // accepted-row index of the parent; -1 the root; -2 top level (parent level not seen)
    };
    // Accepts the row's code; accepted rows are numbered 0, 1, 2, ... in order.
    Placement add(const QString& code);

private:
    int n_;
    int max_;
    int accepted_ = 0;
    QList<int> lastAtLevel_;
};

}  // namespace hl
