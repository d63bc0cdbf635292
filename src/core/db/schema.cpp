/*
 * Builds the table list once from the define* functions and adds a row-version column to each
 * keyed table that lacks one, then serves it by name. Dialect-specific CREATE TABLE, CREATE INDEX
 * and ALTER TABLE text is generated from those definitions. ensureSchema reads the stored version,
 * takes the schema lock inside one transaction and reads it again, then either creates everything
 * or hands over to upgradeSchema. upgradeSchema adds only what is missing, runs the data steps
 * newer than the stored version, seeds, re-creates views and rewrites the single version row.
 */
#include "db/schema.h"

#include "data/database.h"
#include "db/seed.h"
#include "db/views.h"

#include <QSqlRecord>

#include <algorithm>

namespace hl::db {

const QList<TableDef>& schemaTables()
{
    // Built on the first call and never changed afterwards. Only tables with a primary key get the
    // row-version column. Its since is the later of kRowVersionSince and the table's own since, so
    // a table that is newer than the row-version column keeps its own version.
    static const QList<TableDef> tables = [] {
        SchemaBuilder b;
        defineSystemTables(b);
        defineSecurityTables(b);
        defineMasterDataTables(b);
        defineStockTables(b);
        defineFinanceTables(b);
        defineProductionTables(b);
        for (TableDef& t : b.tables) {
            if (t.primaryKey.isEmpty() || t.column(QLatin1String(kRowVersion)))
                continue;
            ColumnDef v;
            v.name = QLatin1String(kRowVersion);
            v.type = ColType::Int;
            v.notNull = true;
            v.defaultValue = 0;  // rows inserted by plain statements start at 0
            v.since = std::max(kRowVersionSince, t.since);
            t.columns.append(v);
        }
        return b.tables;
    }();
    return tables;
}

const TableDef* findTable(const QString& name)
{
    // Keys are lowercased, so the lookup ignores case. The pointers stay valid because the list
    // behind them is a function-local static that never changes. An unknown name gives nullptr.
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
    // The dialect writes the identity key column whole, and nothing is appended here.
    // createTableStatements also leaves out the PRIMARY KEY clause for identity tables.
    if (t.ids == IdScheme::Identity && t.keyColumn().compare(c.name, Qt::CaseInsensitive) == 0)
        return d.identityColumn(c.name);
    QString s = c.name + QLatin1Char(' ') + d.columnType(c.type);
    if (c.notNull)
        s += QStringLiteral(" NOT NULL");
    if (c.defaultValue.isValid())
        s += QStringLiteral(" DEFAULT ") + d.literal(c.defaultValue);
    return s;
}

QString createIndexStatement(const TableDef& t, const IndexDef& ix)
{
    QString sql = QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                      .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), ix.name, t.name, ix.columns.join(QStringLiteral(", ")));
    // With skipEmpty, text columns exclude '' and other columns exclude NULL, which makes the
    // index partial. For example, uniqueNonEmpty({"code"}) on a text column ends with " WHERE code
    // <> ''". An extra where clause is wrapped in parentheses so that an OR inside it does not
    // bind across the ANDs.
    QStringList conds;
    if (ix.skipEmpty)
        for (const QString& c : ix.columns) {
            const ColumnDef* col = t.column(c);
            conds << (col && col->type == ColType::Text ? QStringLiteral("%1 <> ''").arg(c) : QStringLiteral("%1 IS NOT NULL").arg(c));
        }
    if (!ix.where.isEmpty())
        conds << QLatin1Char('(') + ix.where + QLatin1Char(')');
    if (!conds.isEmpty())
        sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    return sql;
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
    // The CREATE TABLE statement comes first, then one statement per index. A table with an empty
    // primaryKey gets no key clause.
    out << QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(t.name, parts.join(QStringLiteral(",\n  ")));
    for (const IndexDef& ix : t.indexes)
        out << createIndexStatement(t, ix);
    return out;
}

QString addColumnStatement(const TableDef& t, const ColumnDef& c, const Dialect& d)
{
    // The column carries the same NOT NULL and DEFAULT as it would in a new table, so existing
    // rows take the default.
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(t.name, columnSql(t, c, d));
}

static bool hasTable(Database& db, const QString& name)
{
    for (const QString& t : db.tableNames())
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int storedSchemaVersion(Database& db)
{
    if (!hasTable(db, QStringLiteral("hl_schema")))
        return 0;
    // This is the highest version stored; a database without the hl_schema table counts as 0.
    return int(db.queryInt(QStringLiteral("SELECT MAX(version) FROM hl_schema")));
}

void createViews(Database& db)
{
    const auto& views = viewDefinitions();
    // A view may select from one defined before it, so views are dropped from last to first and
    // created from first to last.
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        db.execRaw(QStringLiteral("DROP VIEW IF EXISTS %1").arg(QString::fromUtf8(it->name)));
    for (const ViewDef& v : views)
        db.execRaw(QStringLiteral("CREATE VIEW %1 AS %2").arg(QString::fromUtf8(v.name), QString::fromUtf8(v.sql)));
}

// Data changes an upgrade needs beyond tables, columns, indexes, views and
// prepared rows (which upgradeSchema brings in step by itself), by version.
struct UpgradeStep {
    int version;
    std::function<void(Database&)> apply;
};
void FillStockBalanceFromLines(Database& db)
{
    db.exec(QStringLiteral("DELETE FROM hl_stock_balance"));
    db.exec(QStringLiteral("INSERT INTO hl_stock_balance (ckid, wpid, quantity) "
                           "SELECT COALESCE(sub_ckid, 0), COALESCE(sub_wpid, 0), COALESCE(SUM(sub_fg * sub_wpsl), 0) FROM dbjlsub "
                           "WHERE sub_sh = 1 GROUP BY COALESCE(sub_ckid, 0), COALESCE(sub_wpid, 0)"));
}

static const QList<UpgradeStep>& upgradeSteps()
{
    // Steps run in list order, and only those newer than the stored version run. From version 4
    // only step 6 runs; from version 2 both run.
    static const QList<UpgradeStep> steps = {
        // The stored stock balance starts from the lines approved so far.
        {3, [](Database& db) { FillStockBalanceFromLines(db); }},
        // Every stock-take date found takes its key row.
        {6, [](Database& db) {
             db.exec(QStringLiteral("DELETE FROM hl_stocktake"));
             db.exec(QStringLiteral("INSERT INTO hl_stocktake (djrq) SELECT DISTINCT djrq FROM CK_PDDA WHERE djrq IS NOT NULL"));
         }},
    };
    return steps;
}

void upgradeSchema(Database& db, int fromVersion)
{
    const Dialect& d = db.dialect();
    for (const TableDef& t : schemaTables()) {
        if (!hasTable(db, t.name)) {
            for (const QString& sql : createTableStatements(t, d))
                db.execRaw(sql);
            continue;
        }
        // A query that returns no rows still yields the column names. Columns are only added,
        // never dropped or altered. The index statements are reissued every time and rely on IF
        // NOT EXISTS.
        Rows shape = db.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(t.name));
        const QSqlRecord have = shape.query().record();
        for (const ColumnDef& c : t.columns)
            if (have.indexOf(c.name) < 0)
                db.execRaw(addColumnStatement(t, c, d));
        for (const IndexDef& ix : t.indexes)
            db.execRaw(createIndexStatement(t, ix));
    }
    for (const UpgradeStep& s : upgradeSteps())
        if (s.version > fromVersion)
            s.apply(db);
    // Seeding comes after the structure and data steps, and views come last so they see every
    // column. The version is kept as one row.
    seedDatabase(db);
    createViews(db);
    db.exec(QStringLiteral("DELETE FROM hl_schema"));
    db.exec(QStringLiteral("INSERT INTO hl_schema (version) VALUES (?)"), {kSchemaVersion});
}

SchemaStatus ensureSchema(Database& db, const std::function<void(Database&)>& onCreate)
{
    SchemaStatus st;
    st.fromVersion = storedSchemaVersion(db);
    st.toVersion = kSchemaVersion;
    // A database newer than this program is refused before any transaction is opened.
    if (st.fromVersion > kSchemaVersion)
        RaiseError(QStringLiteral("数据库版本(%1)比程序(%2)新，请升级程序").arg(st.fromVersion).arg(kSchemaVersion));
    if (st.fromVersion == kSchemaVersion)
        return st;

    Transaction tx(db);
    // Another workstation may be creating or upgrading the same database:
    // wait for it, then look again.
    if (const QString lock = db.dialect().schemaLock(); !lock.isEmpty())
        db.execRaw(lock);
    // The first read is only a fast path. After the lock, the version is read again because
    // another process may have finished meanwhile; in that case this call commits and returns
    // without doing any work.
    st.fromVersion = storedSchemaVersion(db);
    if (st.fromVersion == kSchemaVersion) {
        tx.commit();
        return st;
    }
    if (st.fromVersion == 0) {
        // A new database gets every table, the version row, views, seed rows and onCreate, all in
        // one transaction. The upgrade steps do not run here.
        for (const TableDef& t : schemaTables())
            for (const QString& sql : createTableStatements(t, db.dialect()))
                db.execRaw(sql);
        db.exec(QStringLiteral("INSERT INTO hl_schema (version) VALUES (?)"), {kSchemaVersion});
        createViews(db);
        seedDatabase(db);
        if (onCreate)
            onCreate(db);
        st.created = true;
    } else {
        upgradeSchema(db, st.fromVersion);
    }
    tx.commit();
    return st;
}

}  // namespace hl::db
