#pragma once
// The query of a list window: statement and bound values, built here so that
// windows carry no SQL (DataGrid::load runs it).

#include <QString>
#include <QVariantList>

namespace hl
{

struct ListQuery {
    QString sql;
    QVariantList values;
};

// A "contains" search typed by the user: the bound pattern escapes '%' and
// '_' with '!' (the same on both engines) and is upper-cased, so the match
// ignores the case of ASCII letters.
inline QString ContainsPattern(const QString& text)
{
    QString p = text.trimmed();
    p.replace(QLatin1Char('!'), QStringLiteral("!!")).replace(QLatin1Char('%'), QStringLiteral("!%")).replace(QLatin1Char('_'), QStringLiteral("!_"));
    return QLatin1Char('%') + p.toUpper() + QLatin1Char('%');
}

// The condition matching `column` (NULL read as empty) with ContainsPattern's value.
inline QString ContainsCondition(const QString& column)
{
    return QStringLiteral("UPPER(COALESCE(%1, '')) LIKE ? ESCAPE '!'").arg(column);
}

} // namespace hl
