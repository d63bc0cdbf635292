/*
 * Wraps a caller's SELECT as a subquery and builds each list statement around it: a one-column
 * filter, a sort with tie-breakers, pages by LIMIT and OFFSET, a full read, a count with sums, and
 * a value search. Columns are resolved against the result's own field names, learned once with a
 * LIMIT 0 query and refreshed by read and readAll. Filter text and paging values are bound after
 * the query's own values, in the order the statement uses them.
 */
#include "data/pagedquery.h"

#include "data/database.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace hl {

namespace {

QString quoted(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString containsPattern(const QString& text)
{
    QString t = text;
    // Backslash is escaped first so the backslashes added for % and _ are not doubled again;
    // "5%_a" becomes "%5\%\_a%".
    t.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    t.replace(QLatin1Char('%'), QLatin1String("\\%"));
    t.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

// The statement without its closing ORDER BY, for a count or a new order,
// where the engines would still carry it out; unchanged when it cannot be
// taken off safely (LIMIT after it, DISTINCT ON, comments).
QString withoutClosingOrder(const QString& sql)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z_]+"));
    int depth = 0;
    qsizetype orderAt = -1;
    bool afterOrder = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar ch = sql.at(i);
        // Quoted strings and names are skipped whole so words and brackets inside them are not
        // counted; an unclosed quote leaves the statement unchanged.
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            const qsizetype end = sql.indexOf(ch, i + 1);
            if (end < 0)
                return sql;
            i = end;  // a doubled quote reads as two strings: same result
            continue;
        }
        if (sql.mid(i, 2) == QLatin1String("--") || sql.mid(i, 2) == QLatin1String("/*"))
            return sql;
        // Only an ORDER BY at depth 0 belongs to the outer statement; one inside a subquery is
        // left alone.
        if (ch == QLatin1Char('('))
            ++depth;
        else if (ch == QLatin1Char(')'))
            --depth;
        else if (ch.isLetter() && (i == 0 || !(sql.at(i - 1).isLetterOrNumber() || sql.at(i - 1) == QLatin1Char('_')))) {
            const QRegularExpressionMatch m = word.match(sql, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (!m.hasMatch())
                continue;
            const QString w = m.captured().toUpper();
            if (w == QLatin1String("DISTINCT") && sql.mid(m.capturedEnd()).trimmed().startsWith(QLatin1String("ON"), Qt::CaseInsensitive))
                return sql;
            // A later top-level ORDER BY replaces the recorded position, so only the last one can
            // be removed.
            if (depth == 0 && w == QLatin1String("ORDER") && sql.mid(m.capturedEnd()).trimmed().startsWith(QLatin1String("BY"), Qt::CaseInsensitive)) {
                orderAt = i;
                afterOrder = true;
            } else if (depth == 0 && afterOrder
                       && (w == QLatin1String("LIMIT") || w == QLatin1String("OFFSET") || w == QLatin1String("FETCH") || w == QLatin1String("FOR")
                           || w == QLatin1String("UNION") || w == QLatin1String("EXCEPT") || w == QLatin1String("INTERSECT"))) {
                // A clause after the ORDER BY means the order limits or shapes the rows, so it
                // must stay.
                afterOrder = false;
            }
            i = m.capturedEnd() - 1;
        }
    }
    if (!afterOrder || sql.indexOf(QLatin1Char('?'), orderAt) >= 0)
        return sql;  // a bound value in the order stays, or the values would not match
    // Example: "SELECT a FROM t ORDER BY a" becomes "SELECT a FROM t"; "… ORDER BY a LIMIT 5"
    // stays whole.
    return sql.left(orderAt).trimmed();
}

QStringList fieldsOf(Rows& r)
{
    const QSqlRecord rec = r.query().record();
    QStringList out;
    for (int i = 0; i < rec.count(); ++i)
        out << rec.fieldName(i);
    return out;
}

// Where each column is in the result's rows; -1 for a column it lacks.
QList<int> positionsOf(const QStringList& columns, const QStringList& fields)
{
    QList<int> at;
    for (const QString& c : columns) {
        int found = -1;
        // An empty name stays -1; with repeated field names the first case-insensitive match wins.
        for (int i = 0; i < fields.size() && found < 0 && !c.isEmpty(); ++i)
            if (fields.at(i).compare(c, Qt::CaseInsensitive) == 0)
                found = i;
        at << found;
    }
    return at;
}

QVariantList rowOf(const Rows& r, const QList<int>& at)
{
    QVariantList row;
    row.reserve(at.size());
    for (int i : at)
        row << (i >= 0 ? r.value(i) : QVariant());
    return row;
}

}  // namespace

PagedQuery::PagedQuery(Database& db, const QString& sql, const QVariantList& values, const QStringList& columns)
    : db_(&db), values_(values), columns_(columns)
{
    sql_ = sql.trimmed();
    // A ';' would end the statement early once it is embedded inside "( … ) q".
    while (sql_.endsWith(QLatin1Char(';')))
        sql_ = sql_.chopped(1).trimmed();
}

void PagedQuery::learnFields() const
{
    if (fieldsKnown_)
        return;
    // LIMIT 0 fetches no rows but still yields the field names, all resultField needs.
    Rows r = db_->exec(QStringLiteral("SELECT * FROM (") + sql_ + QStringLiteral(") q LIMIT 0"), values_);
    fields_ = fieldsOf(r);
    fieldsKnown_ = true;
}

QString PagedQuery::resultField(int column) const
{
    if (column < 0 || column >= columns_.size() || columns_.at(column).isEmpty())
        return QString();
    learnFields();
    const int at = positionsOf({columns_.at(column)}, fields_).constFirst();
    return at < 0 ? QString() : fields_.at(at);
}

void PagedQuery::setFilter(int column, const QString& text)
{
    filterColumn_ = column;
    // A negative column clears the text, so statement and isFiltered both see no filter.
    filterText_ = column < 0 ? QString() : text;
}

void PagedQuery::setSort(int column, bool descending)
{
    sortColumn_ = column;
    descending_ = descending;
}

// The query wrapped: `select` over its rows, with the filter and, when
// `ordered`, the sort.
QString PagedQuery::statement(const QString& select, QVariantList* values, bool ordered) const
{
    const QString key = resultField(sortColumn_);
    // The inner ORDER BY is dropped when no order is wanted (totals) or the wrapper sorts itself;
    // otherwise the query's own order stays inside.
    const bool reordered = !ordered || !key.isEmpty();
    QString sql = select + QStringLiteral(" FROM (") + (reordered ? withoutClosingOrder(sql_) : sql_) + QStringLiteral(") q");
    *values = values_;
    const QString filterField = filterText_.isEmpty() ? QString() : resultField(filterColumn_);
    if (!filterField.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + db_->dialect().containsText(quoted(filterField));
        *values << containsPattern(filterText_);
    }
    if (ordered && !key.isEmpty()) {
        // Ascending puts nulls first and descending last, so descending is the exact reverse of
        // ascending.
        QStringList order{quoted(key) + (descending_ ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" ASC NULLS FIRST"))};
        QStringList seen{key};
        // Every other resolved column is added once as a tie-breaker, fixing the order of rows
        // equal on the key.
        for (int c = 0; c < columns_.size(); ++c) {
            const QString f = resultField(c);
            if (!f.isEmpty() && !seen.contains(f)) {
                seen << f;
                order << quoted(f);
            }
        }
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    }
    return sql;
}

PagedQuery::Page PagedQuery::read(qint64 offset, qint64 count) const
{
    QVariantList values;
    const QString sql = statement(QStringLiteral("SELECT *"), &values, true);
    // Example: read(40, 20) binds LIMIT 21 OFFSET 40; a 21st row sets more and is dropped, leaving
    // rows 40 to 59.
    values << count + 1 << offset;  // one more: does the result go on?
    Rows r = db_->exec(sql + QStringLiteral(" LIMIT ? OFFSET ?"), values);
    fields_ = fieldsOf(r);
    fieldsKnown_ = true;
    const QList<int> at = positionsOf(columns_, fields_);
    Page page;
    while (r.next())
        page.rows << rowOf(r, at);
    page.more = page.rows.size() > count;
    if (page.more)
        page.rows.removeLast();
    return page;
}

void PagedQuery::readAll(const std::function<void(QVariantList&)>& row) const
{
    QVariantList values;
    const QString sql = statement(QStringLiteral("SELECT *"), &values, true);
    Rows r = db_->exec(sql, values);
    fields_ = fieldsOf(r);
    fieldsKnown_ = true;
    const QList<int> at = positionsOf(columns_, fields_);
    while (r.next()) {
        QVariantList v = rowOf(r, at);
        row(v);
    }
}

PagedQuery::Totals PagedQuery::totals(const QList<int>& summed) const
{
    QString select = QStringLiteral("SELECT COUNT(*)");
    QList<int> read;
    for (int c : summed) {
        const QString f = resultField(c);
        if (!f.isEmpty()) {
            select += QStringLiteral(", SUM(") + quoted(f) + QLatin1Char(')');
            read << c;
        }
    }
    QVariantList values;
    const QString sql = statement(select, &values, false);
    Rows r = db_->exec(sql, values);
    Totals t;
    // One slot per column; columns not summed or missing from the result stay 0.
    t.sums = QList<double>(columns_.size(), 0.0);
    if (r.next()) {
        t.count = r.value(0).toLongLong();
        for (int i = 0; i < read.size(); ++i)
            t.sums[read.at(i)] = r.value(i + 1).toDouble();
    }
    return t;
}

qint64 PagedQuery::find(int column, const QString& text, qint64 from) const
{
    const QString key = resultField(column);
    if (key.isEmpty())
        return -1;
    // One column of the result, in its order; only the position is kept.
    QVariantList values;
    // Every row's value is fetched under the current filter and sort and compared as text here; i
    // counts from the start of that result, matching read's offsets.
    Rows r = db_->exec(statement(QStringLiteral("SELECT ") + quoted(key), &values, true), values);
    for (qint64 i = 0; r.next(); ++i)
        if (i >= from && r.value(0).toString() == text)
            return i;
    return -1;
}

}  // namespace hl
