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

} // namespace hl
