// The schema on an empty database: tables, views, prepared rows, versioning.
#include "data/doctypes.h"
#include "db/schema.h"
#include "testdb.h"

#include <QRegularExpression>
#include <QTest>

using namespace hl;

// Each test function gets its own database from test::fresh in init, and cleanup drops it. The
// versioning and upgrade tests change stored versions, tables, columns and views, so those changes
// never reach another test.
class TstSchema : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;

private slots:
    void init() { db = test::fresh(); }
    void cleanup() { db.reset(); }

    void everyTableAndColumnExists()
    {
        // Table names are lower-cased before comparison because the definitions mix cases
        // (JC_CKINFO beside dbjlsub). A name counts as present whatever case tableNames reports.
        QStringList have;
        for (const QString& t : db->tableNames())
            have << t.toLower();
        for (const db::TableDef& t : db::schemaTables()) {
            // The failure message is the table's name, so a failed run shows which definition has
            // no table.
            QVERIFY2(have.contains(t.name.toLower()), qPrintable(t.name));
            // All of a definition's column names go into one select, so a single absent column
            // makes exec fail for the whole table.
            QStringList cols;
            for (const auto& c : t.columns)
                cols << c.name;
            // Every declared column answers a select.
            db->exec(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(cols.join(QLatin1Char(',')), t.name));
            // Every definition must declare a primary key. The message names the table that lacks
            // one.
            QVERIFY2(!t.primaryKey.isEmpty(), qPrintable(t.name + QStringLiteral(" has no primary key")));
        }
        // This is a lower bound and not an exact count. It passes with 85 or more definitions,
        // which catches a list that comes back empty or cut short.
        QVERIFY(db::schemaTables().size() >= 85);
    }

    // Names are compared lower-cased, so two definitions that differ only in case count as
    // duplicates. The first repeat is reported by name.
    void tableNamesAreUnique()
    {
        QSet<QString> seen;
        for (const db::TableDef& t : db::schemaTables()) {
            QVERIFY2(!seen.contains(t.name.toLower()), qPrintable(t.name));
            seen.insert(t.name.toLower());
        }
    }

    void stockViewNetsApprovedLines()
    {
        // The warehouse and item rows are there only so that the views' joins find a match for
        // sub_ckid 1 and sub_wpid 1.
        db->exec(QStringLiteral("INSERT INTO JC_CKINFO (ID, CK_NO, CK_MC, ck_jsf) VALUES (1, '01', 'A', 1)"));
        db->exec(QStringLiteral("INSERT INTO JC_WPINFO (ID, WP_NO, WP_CCBM) VALUES (1, 'P1', '00001')"));
        db->exec(QStringLiteral("INSERT INTO dbjlsub (sub_id, sub_wpid, sub_ckid, sub_wpsl, sub_fg, sub_sh) VALUES "
                                "(1, 1, 1, 10, 1, 1), (2, 1, 1, 3, -1, 1), (3, 1, 1, 100, 1, 0), (4, 1, 1, 1, 1, 1)"));
        QCOMPARE(db->queryDouble(QStringLiteral("SELECT sub_sjkc FROM VIEW_KC WHERE ckid = 1 AND sub_wpid = 1")), 8.0);
        QCOMPARE(db->queryDouble(QStringLiteral("SELECT kcsl FROM VIEW_JSKCSL WHERE sub_wpid = 1")), 8.0);
    }

    void preparedRows()
    {
        // Parameters the program reads.
        for (int id : {2, 5, 6, 7, 8, 9, 10, 16, 17, 19, 21, 22, 23, 24, 25, 26, 27})
            QVERIFY2(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM sys_xtcs WHERE ID = ?"), {id}) == 1, qPrintable(QString::number(id)));
        // Every numbering key of the document kinds.
        for (const DocKind& k : DocKinds::all())
            if (*k.numberingKey)
                QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM xt_js WHERE js_tb = ?"), {QString::fromLatin1(k.numberingKey)}), 1);
        // The table's total is fixed at 21 rows. A stray or lost seed row fails here even when
        // every kind's own key is present.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM xt_js")), 21);
        // Document kinds and their approval definitions.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_DJLX")), DocKinds::all().size());
        // One readable name is spot-checked so that the check covers content as well as row
        // counts.
        QCOMPARE(db->scalar(QStringLiteral("SELECT djmc FROM JC_DJLX WHERE id = 21")).toString(), QStringLiteral("销售出库单"));
        for (const DocKind& k : DocKinds::all())
            if (*k.approvalCode)
                QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM SYS_SHQXB WHERE DJBH = ?"), {QString::fromLatin1(k.approvalCode)}), 1);
        // No built-in user.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM kh_yhyinfo")), 0);
        // The pinyin dictionary covers the common block.
        QVERIFY(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM RS_HZZD")) > 20000);
        // A single character's reading is checked, which shows the py column is filled and not
        // only that rows exist.
        QCOMPARE(db->scalar(QStringLiteral("SELECT py FROM RS_HZZD WHERE hz = ?"), {QStringLiteral("翰")}).toString(), QStringLiteral("han"));
    }

    // A fresh database already stores the current version. Running ensureSchema again must report
    // that it created nothing and that it started from that same version.
    void versioning()
    {
        QCOMPARE(db::storedSchemaVersion(*db), db::kSchemaVersion);
        const db::SchemaStatus again = db::ensureSchema(*db);
        QVERIFY(!again.created);
        QCOMPARE(again.fromVersion, db::kSchemaVersion);

        // A newer database is refused, not touched.
        db->exec(QStringLiteral("UPDATE hl_schema SET version = ?"), {db::kSchemaVersion + 1});
        // A stored version above kSchemaVersion makes ensureSchema throw Error.
        QVERIFY_THROWS_EXCEPTION(Error, db::ensureSchema(*db));

        // The stored version is set back, so the database ends the test at the current version.
        db->exec(QStringLiteral("UPDATE hl_schema SET version = ?"), {db::kSchemaVersion});
    }

    void upgradeBringsAnOlderDatabaseInStep()
    {
        // An older database: a table, a column, an index, a view and
        // prepared rows are missing; rows of the company are there.
        db->exec(QStringLiteral("INSERT INTO JC_WPINFO (ID, WP_NO, WP_CCBM, WP_MC) VALUES (1, 'P1', '00001', '钢板')"));
        // The objects are removed through execRaw, one statement each, to build the older shape
        // that the upgrade must rebuild.
        db->execRaw(QStringLiteral("DROP VIEW IF EXISTS view_jc_wpinfo1"));
        db->execRaw(QStringLiteral("DROP TABLE JC_BB"));
        db->execRaw(QStringLiteral("ALTER TABLE JC_WPINFO DROP COLUMN wp_fpsl"));
        db->execRaw(QStringLiteral("ALTER TABLE JC_WPINFO DROP COLUMN hl_rowver"));  // older than row versions
        db->execRaw(QStringLiteral("DROP INDEX ix_dbjlsub_sub_wpid_sub_ckid_sub_sh"));
        db->exec(QStringLiteral("DELETE FROM sys_xtcs WHERE ID = 26"));
        db->exec(QStringLiteral("UPDATE sys_xtcs SET value1 = 1 WHERE ID = 5"));  // a company's own choice

        // upgradeSchema is told the database is one version behind, and it must restore each
        // removed object in place.
        db::upgradeSchema(*db, db::kSchemaVersion - 1);

        // The company's own row survives the upgrade, and its text is unchanged.
        QCOMPARE(db->scalar(QStringLiteral("SELECT WP_MC FROM JC_WPINFO WHERE ID = 1")).toString(), QStringLiteral("钢板"));
        // The re-added column exists and reads as 0 (or null, folded by COALESCE) on the existing
        // row.
        QCOMPARE(db->queryDouble(QStringLiteral("SELECT COALESCE(wp_fpsl, 0) FROM JC_WPINFO WHERE ID = 1")), 0.0);
        // The row-version column comes back on the existing row and reads 0.
        QCOMPARE(db->scalar(QStringLiteral("SELECT hl_rowver FROM JC_WPINFO WHERE ID = 1")).toLongLong(), 0);
        // The dropped table accepts rows again.
        db->exec(QStringLiteral("INSERT INTO JC_BB (ID, BBFH) VALUES (1, 'RMB')"));
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM view_jc_wpinfo1")), 0);
        // The seed row that was deleted is recreated with its default value.
        QCOMPARE(db->scalar(QStringLiteral("SELECT defvalue FROM sys_xtcs WHERE ID = 26")).toString(), QStringLiteral("0.00"));
        QCOMPARE(db->queryInt(QStringLiteral("SELECT value1 FROM sys_xtcs WHERE ID = 5")), 1);  // kept
        // The index is back: creating it again fails without IF NOT EXISTS.
        QVERIFY_THROWS_EXCEPTION(Error, db->execRaw(QStringLiteral("CREATE INDEX ix_dbjlsub_sub_wpid_sub_ckid_sub_sh ON dbjlsub (sub_wpid)")));
        // After the upgrade the stored version is the current one.
        QCOMPARE(db::storedSchemaVersion(*db), db::kSchemaVersion);
    }

    // Rows 1 and 2 share 'K-01' under different djlx values, and rows 3 and 4 share an empty
    // number, so none of them collide. Only a second djlx 1 row with 'K-01' is refused.
    void partialUniqueKeys()
    {
        // A customer order number names one sales order; purchase orders may repeat it.
        db->exec(QStringLiteral("INSERT INTO XS_DD (ID, djlx, khddh) VALUES (1, 1, 'K-01'), (2, 2, 'K-01'), (3, 1, ''), (4, 1, '')"));
        QVERIFY_THROWS_EXCEPTION(Error, db->exec(QStringLiteral("INSERT INTO XS_DD (ID, djlx, khddh) VALUES (5, 1, 'K-01')")));
    }

    void ddlFromOneDefinition()
    {
        // Both dialects come from the same metadata; spot-check the differences.
        const db::TableDef& t = *db::findTable(QStringLiteral("dbjlsub"));
        const auto sqlite = db::createTableStatements(t, *Dialect::create(Engine::SQLite));
        const auto pg = db::createTableStatements(t, *Dialect::create(Engine::PostgreSQL));
        // Both dialects must produce the same number of statements (the table and its indexes), so
        // no index exists in only one engine.
        QCOMPARE(sqlite.size(), pg.size());
        // The SQLite table statement comes first in the list and carries the autoincrement key.
        QVERIFY(sqlite.first().contains(QStringLiteral("autoid INTEGER PRIMARY KEY AUTOINCREMENT")));
        QVERIFY(pg.first().contains(QStringLiteral("GENERATED BY DEFAULT AS IDENTITY")));
        QVERIFY(pg.first().contains(QStringLiteral("sub_blxh bigint")));
        QVERIFY(pg.first().contains(QStringLiteral("sub_wpsl double precision")));
        QVERIFY(pg.first().contains(QStringLiteral("sub_djrq date")));
        // The index is looked for in any statement, so its place in the list does not matter. The
        // parentheses are escaped because the pattern is a regular expression.
        bool stockIndex = false;
        for (const QString& s : pg)
            stockIndex = stockIndex || s.contains(QRegularExpression(QStringLiteral("ON dbjlsub \\(sub_wpid, sub_ckid, sub_sh\\)")));
        QVERIFY(stockIndex);
    }
};

HANLIN_TEST_MAIN(TstSchema)
#include "tst_schema.moc"
