#pragma once
// The versioned schema: table metadata, DDL generation for each dialect,
// creation of an empty database and forward upgrades.

#include "db/schemadef.h"

#include <QList>
#include <functional>

namespace hl {
class Database;
class Dialect;
}

namespace hl::db {

// Version of the schema this program writes. Raise it when a table or column
// is added (declare it with since(N)) or a step is added to upgradeSteps().
constexpr int kSchemaVersion = 6;

const QList<TableDef>& schemaTables();
const TableDef* findTable(const QString& name);  // case-insensitive

QStringList createTableStatements(const TableDef& t, const Dialect& d);
QString createIndexStatement(const TableDef& t, const IndexDef& ix);
QString addColumnStatement(const TableDef& t, const ColumnDef& c, const Dialect& d);

struct SchemaStatus {
    bool created = false;   // the database was empty and got the whole schema
    int fromVersion = 0;    // version found (0 for an empty database)
    int toVersion = 0;
};

// Creates the schema on an empty database (then runs onCreate in the same
// transaction) or upgrades an older one, in one transaction. Several
// processes may call it at once. A database newer than this program is refused.
SchemaStatus ensureSchema(Database& db, const std::function<void(Database&)>& onCreate = {});
// Brings an existing database in step: missing tables, columns, indexes and
// prepared rows are added, views re-created, the version raised.
void upgradeSchema(Database& db, int fromVersion);
int storedSchemaVersion(Database& db);  // 0 when the database has no schema

// Writes the stored stock balance afresh from the approved lines (the
// upgrade that adds it, and the repair command).
void FillStockBalanceFromLines(Database& db);

// Re-creates every view (used after upgrades).
void createViews(Database& db);

}  // namespace hl::db
