#include "db/schema.h"

#include "data/database.h"
#include "db/seed.h"
#include "db/views.h"

namespace hl::db {

const QList<TableDef>& schemaTables()
{
    static const QList<TableDef> tables = [] {
        SchemaBuilder b;
        defineSystemTables(b);
        defineSecurityTables(b);
        defineMasterDataTables(b);
        defineStockTables(b);
        defineFinanceTables(b);
        defineProductionTables(b);
        return b.tables;
    }();
    return tables;
}

const TableDef* findTable(const QString& name)
{
    static const QHash<QString, const TableDef*> byName = [] {
        QHash<QString, const TableDef*> h;
        for (const TableDef& t : schemaTables())
            h.insert(t.name.toLower(), &t);
        return h;
    }();
    return byName.value(name.toLower(), nullptr);
}

static QString columnSql(const TableDef& t, const ColumnDef& c, const Dialect& d)
{
    if (t.ids == IdScheme::Identity && t.keyColumn().compare(c.name, Qt::CaseInsensitive) == 0)
        return d.identityColumn(c.name);
    QString s = c.name + QLatin1Char(' ') + d.columnType(c.type);
    if (c.notNull)
        s += QStringLiteral(" NOT NULL");
    if (c.defaultValue.isValid())
        s += QStringLiteral(" DEFAULT ") + d.literal(c.defaultValue);
    return s;
}

QStringList createTableStatements(const TableDef& t, const Dialect& d)
{
    QStringList parts;
    for (const ColumnDef& c : t.columns)
        parts << columnSql(t, c, d);
    const bool identityKey = t.ids == IdScheme::Identity;
    if (!t.primaryKey.isEmpty() && !identityKey)
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(t.primaryKey.join(QStringLiteral(", ")));
    QStringList out;
    out << QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(t.name, parts.join(QStringLiteral(",\n  ")));
    for (const IndexDef& ix : t.indexes) {
        QString sql = QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                          .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), ix.name, t.name,
                               ix.columns.join(QStringLiteral(", ")));
        if (ix.skipEmpty) {
            QStringList conds;
            for (const QString& c : ix.columns) {
                const ColumnDef* col = t.column(c);
                conds << (col && col->type == ColType::Text ? QStringLiteral("%1 <> ''").arg(c)
                                                            : QStringLiteral("%1 IS NOT NULL").arg(c));
            }
            sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
        }
        out << sql;
    }
    return out;
}

QString addColumnStatement(const TableDef& t, const ColumnDef& c, const Dialect& d)
{
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(t.name, columnSql(t, c, d));
}

static const char* kVersionTable = "hl_schema";

int storedSchemaVersion(Database& db)
{
    const QStringList tables = db.tableNames();
    bool has = false;
    for (const QString& t : tables)
        if (t.compare(QLatin1String(kVersionTable), Qt::CaseInsensitive) == 0)
            has = true;
    if (!has)
        return 0;
    return int(db.queryInt(QStringLiteral("SELECT version FROM hl_schema")));
}

void createViews(Database& db)
{
    const auto& views = viewDefinitions();
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        db.execRaw(QStringLiteral("DROP VIEW IF EXISTS %1").arg(QString::fromUtf8(it->name)));
    for (const ViewDef& v : views)
        db.execRaw(QStringLiteral("CREATE VIEW %1 AS %2").arg(QString::fromUtf8(v.name), QString::fromUtf8(v.sql)));
}

// Data changes an upgrade needs beyond new tables and columns, by target version.
struct UpgradeStep {
    int version;
    std::function<void(Database&)> apply;
};
static const QList<UpgradeStep>& upgradeSteps()
{
    static const QList<UpgradeStep> steps;
    return steps;
}

SchemaStatus ensureSchema(Database& db)
{
    SchemaStatus st;
    st.fromVersion = storedSchemaVersion(db);
    st.toVersion = kSchemaVersion;
    if (st.fromVersion > kSchemaVersion)
        RaiseError(QStringLiteral("数据库版本(%1)比程序(%2)新，请升级程序").arg(st.fromVersion).arg(kSchemaVersion));
    if (st.fromVersion == kSchemaVersion)
        return st;

    const Dialect& d = db.dialect();
    Transaction tx(db);
    if (st.fromVersion == 0) {
        db.execRaw(QStringLiteral("CREATE TABLE hl_schema (version integer NOT NULL)"));
        db.exec(QStringLiteral("INSERT INTO hl_schema (version) VALUES (?)"), {kSchemaVersion});
        for (const TableDef& t : schemaTables())
            for (const QString& sql : createTableStatements(t, d))
                db.execRaw(sql);
        createViews(db);
        seedDatabase(db);
        st.created = true;
    } else {
        for (const TableDef& t : schemaTables()) {
            if (t.since > st.fromVersion) {
                for (const QString& sql : createTableStatements(t, d))
                    db.execRaw(sql);
                continue;
            }
            for (const ColumnDef& c : t.columns)
                if (c.since > st.fromVersion)
                    db.execRaw(addColumnStatement(t, c, d));
            for (const IndexDef& ix : t.indexes) {
                bool isNew = false;
                for (const QString& col : ix.columns)
                    if (const ColumnDef* c = t.column(col); c && c->since > st.fromVersion)
                        isNew = true;
                if (isNew)
                    db.execRaw(createTableStatements(TableDef{t.name, t.ids, {}, t.columns, {ix}, t.since}, d).last());
            }
        }
        for (const UpgradeStep& s : upgradeSteps())
            if (s.version > st.fromVersion)
                s.apply(db);
        createViews(db);
        db.exec(QStringLiteral("UPDATE hl_schema SET version = ?"), {kSchemaVersion});
    }
    tx.commit();
    return st;
}

}  // namespace hl::db
