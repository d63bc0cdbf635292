#pragma once
// The schema as C++ metadata: one definition from which both SQL dialects
// are generated. Tables are declared with SchemaBuilder in the tables_*.cpp
// files of this folder.

#include "data/amounts.h"
#include "data/columntype.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace hl::db {

// How a new row gets its key.
enum class IdScheme {
    None,      // no generated key (key given by the caller, or no key)
    MaxPlus1,  // next id handed out by the id allocator (above every existing id)
    Identity,  // filled by the database, read back from the inserted row
    Counter    // numbered through the sys_js counters (NextId)
};

struct ColumnDef {
    QString name;
    ColType type = ColType::Text;
    bool notNull = false;
    QVariant defaultValue;  // invalid: no default
    int since = 1;          // schema version that added the column
    int scale = kDefaultScale;  // Real: decimals kept when a record writes the value
};

// The schema version that gave every keyed table the row version (kRowVersion).
inline constexpr int kRowVersionSince = 2;

struct IndexDef {
    QString name;
    QStringList columns;
    bool unique = false;
    bool skipEmpty = false;  // unique only among non-empty values
    QString message;         // shown instead of the database's text when the index refuses a row
    QString where;           // partial index condition (portable SQL), empty for none
};

struct TableDef {
    QString name;
    IdScheme ids = IdScheme::None;
    QStringList primaryKey;   // one column for generated keys; several for natural keys
    QList<ColumnDef> columns;
    QList<IndexDef> indexes;
    int since = 1;            // schema version that introduced the table

    const ColumnDef* column(const QString& name) const;  // case-insensitive
    QString keyColumn() const { return primaryKey.size() == 1 ? primaryKey.first() : QString(); }
};

class SchemaBuilder;

// Fluent declaration of one table. Column helpers append in order; the key
// helpers also declare the primary key.
class TableBuilder {
public:
    explicit TableBuilder(TableDef& t) : t_(t) {}

    TableBuilder& key(const QString& name);       // integer primary key, scheme from table()
    TableBuilder& identity(const QString& name);  // identity primary key
    TableBuilder& naturalKey(const QStringList& columns);

    TableBuilder& integer(const QString& name);
    TableBuilder& bigint(const QString& name);
    // Doubles, rounded to their scale when a record writes them (data/amounts.h).
    TableBuilder& real(const QString& name, int scale = kDefaultScale);
    TableBuilder& amount(const QString& name) { return real(name, kAmountScale); }
    TableBuilder& price(const QString& name) { return real(name, kPriceScale); }
    TableBuilder& quantity(const QString& name) { return real(name, kQuantityScale); }
    TableBuilder& rate(const QString& name) { return real(name, kRateScale); }
    TableBuilder& text(const QString& name);
    TableBuilder& date(const QString& name);
    TableBuilder& datetime(const QString& name);
    TableBuilder& flag(const QString& name);
    TableBuilder& blob(const QString& name);

    // Modifiers of the column declared last.
    TableBuilder& notNull();
    TableBuilder& defaultTo(const QVariant& v);

    // Unique keys. The message, when given, is what the user sees when a
    // write would break the key (also when two workstations race past the
    // program's own check).
    TableBuilder& unique(const QStringList& columns, const QString& message = {});
    TableBuilder& uniqueNonEmpty(const QStringList& columns, const QString& message = {});  // where not NULL/''
    // Unique among the rows that satisfy the condition (for example one kind of document).
    TableBuilder& uniqueWhere(const QStringList& columns, const QString& where, const QString& message = {});
    TableBuilder& index(const QStringList& columns);
    TableBuilder& since(int version);

private:
    TableBuilder& add(const QString& name, ColType type);
    TableDef& t_;
};

class SchemaBuilder {
public:
    TableBuilder table(const QString& name, IdScheme ids = IdScheme::None);
    QList<TableDef> tables;
};

// Per-subsystem declarations; each appends its tables.
void defineSystemTables(SchemaBuilder& b);
void defineSecurityTables(SchemaBuilder& b);
void defineMasterDataTables(SchemaBuilder& b);
void defineStockTables(SchemaBuilder& b);
void defineFinanceTables(SchemaBuilder& b);
void defineProductionTables(SchemaBuilder& b);

}  // namespace hl::db

namespace hl::db {

// Prepared rows written when a database is created. Values are bound, so
// texts may hold anything.
class SeedSink {
public:
    virtual ~SeedSink() = default;
    virtual void row(const QString& table, std::initializer_list<std::pair<const char*, QVariant>> values) = 0;
};

void seedSystemRows(SeedSink& s);
void seedSecurityRows(SeedSink& s);

}  // namespace hl::db
