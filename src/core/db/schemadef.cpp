/*
 * Collects table definitions through chained calls. SchemaBuilder::table appends a TableDef and
 * returns a TableBuilder bound to that entry. Each column call appends a column that inherits the
 * table's current since. notNull, defaultTo and the scale set in real act on the last column
 * added, so they must follow the column they modify. Index calls append IndexDefs with derived
 * names.
 */
#include "db/schemadef.h"

namespace hl::db {

const ColumnDef* TableDef::column(const QString& n) const
{
    for (const ColumnDef& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

TableBuilder SchemaBuilder::table(const QString& name, IdScheme ids)
{
    TableDef t;
    t.name = name;
    t.ids = ids;
    tables.append(t);
    // The builder refers to the entry just appended to tables.
    return TableBuilder(tables.last());
}

TableBuilder& TableBuilder::add(const QString& name, ColType type)
{
    ColumnDef c;
    c.name = name;
    c.type = type;
    c.since = t_.since;
    // Flags are 0/1 switches: a missing value means off.
    if (type == ColType::Flag)
        c.defaultValue = 0;
    t_.columns.append(c);
    return *this;
}

TableBuilder& TableBuilder::key(const QString& name)
{
    // Adds a not-null Int column and makes it the sole primary key; the id scheme is left
    // unchanged.
    add(name, ColType::Int).notNull();
    t_.primaryKey = {name};
    return *this;
}

TableBuilder& TableBuilder::identity(const QString& name)
{
    add(name, ColType::Int).notNull();
    t_.primaryKey = {name};
    // Only a table declared with IdScheme::None switches to Identity; any other scheme is kept.
    if (t_.ids == IdScheme::None)
        t_.ids = IdScheme::Identity;
    return *this;
}

TableBuilder& TableBuilder::naturalKey(const QStringList& columns)
{
    // Only the key list is replaced; the columns must be added separately.
    t_.primaryKey = columns;
    return *this;
}

TableBuilder& TableBuilder::integer(const QString& n) { return add(n, ColType::Int); }
TableBuilder& TableBuilder::bigint(const QString& n) { return add(n, ColType::BigInt); }
TableBuilder& TableBuilder::real(const QString& n, int scale)
{
    add(n, ColType::Real);
    t_.columns.last().scale = scale;
    return *this;
}
TableBuilder& TableBuilder::text(const QString& n) { return add(n, ColType::Text); }
TableBuilder& TableBuilder::date(const QString& n) { return add(n, ColType::Date); }
TableBuilder& TableBuilder::datetime(const QString& n) { return add(n, ColType::DateTime); }
TableBuilder& TableBuilder::flag(const QString& n) { return add(n, ColType::Flag); }
TableBuilder& TableBuilder::blob(const QString& n) { return add(n, ColType::Blob); }

TableBuilder& TableBuilder::notNull()
{
    t_.columns.last().notNull = true;
    return *this;
}

TableBuilder& TableBuilder::defaultTo(const QVariant& v)
{
    t_.columns.last().defaultValue = v;
    return *this;
}

static QString indexName(const TableDef& t, const QStringList& cols, const char* kind)
{
    // For example, kind "uq", table "Orders" and columns {"A","B"} give "uq_orders_a_b".
    return QStringLiteral("%1_%2_%3").arg(QString::fromLatin1(kind), t.name, cols.join(QLatin1Char('_'))).toLower();
}

TableBuilder& TableBuilder::unique(const QStringList& columns, const QString& message)
{
    // Field order: name, columns, unique, skipEmpty, message, where.
    t_.indexes.append({indexName(t_, columns, "uq"), columns, true, false, message, {}});
    return *this;
}

TableBuilder& TableBuilder::uniqueNonEmpty(const QStringList& columns, const QString& message)
{
    t_.indexes.append({indexName(t_, columns, "uq"), columns, true, true, message, {}});
    return *this;
}

TableBuilder& TableBuilder::uniqueWhere(const QStringList& columns, const QString& where, const QString& message)
{
    t_.indexes.append({indexName(t_, columns, "uq"), columns, true, false, message, where});
    return *this;
}

TableBuilder& TableBuilder::index(const QStringList& columns)
{
    t_.indexes.append({indexName(t_, columns, "ix"), columns, false, false, {}, {}});
    return *this;
}

TableBuilder& TableBuilder::since(int version)
{
    // Overwrites since for the table and for every column added so far. Columns added later
    // inherit it through add.
    t_.since = version;
    for (ColumnDef& c : t_.columns)
        c.since = version;
    return *this;
}

}  // namespace hl::db
