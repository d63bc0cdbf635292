#pragma once
// Database views and the queries that stand in for stored procedures. The
// SQL is portable (SQLite and PostgreSQL alike) and UTF-8 encoded; names and
// column names are unquoted.

#include <QList>

namespace hl::db {

struct ViewDef {
    const char* name;
    const char* sql;  // the SELECT that follows "CREATE VIEW name AS"
};

struct QueryDef {
    const char* name;
    const char* sql;  // a SELECT with '?' placeholders
    int params;       // number of positional parameters
};

// In dependency order: a view comes after every view it reads. Drop in
// reverse order.
const QList<ViewDef>& viewDefinitions();

// The stored procedures the windows call by name, as plain SELECTs:
// r_GetOrderStock (item code; column 12 of the first row is the stock) and
// the four outstanding purchase order summaries (none or one integer id).
const QList<QueryDef>& procedureQueries();

}  // namespace hl::db
