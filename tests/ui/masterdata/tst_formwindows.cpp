// Entry windows hand back the row version they showed: a row another
// workstation saved while the window was open is not overwritten, and a
// window opened after that saves.
#include "app/session.h"
#include "common/appcontext.h"
#include "common/messages.h"
#include "masterdata/codetree.h"
#include "masterdata/drawingentrywindow.h"
#include "masterdata/reference.h"
#include "masterdata/referencetables.h"
#include "security/password.h"
#include "security/userentrywindow.h"
#include "security/users.h"
#include "testdb.h"

#include <QApplication>
#include <QTest>
#include <functional>
#include <memory>

using namespace hl;

namespace {

// One window kind under test: `create` makes a row through its save function and returns the row's
// id, `open` builds an entry window on that id, and `table` with `key` let the test read and bump
// the row's version column with plain SQL. `key` is "ID" for every kind but the user, whose rows
// are keyed by "autoid".
struct WindowCase {
    QString table;  // where the row lives, keyed by `key`
    QString key;
    std::function<qint64(Database&)> create;
    std::function<std::unique_ptr<EntryWindow>(qint64 id)> open;
};

// The returned function captures `shape` by reference, so the shape must stay alive for as long as
// the function is called.
std::function<std::unique_ptr<EntryWindow>(qint64)> referenceEntry(const ReferenceEntryShape& shape)
{
    return [&shape](qint64 id) { return std::make_unique<ReferenceEntryWindow>(shape, id, nullptr); };
}

// Rebuilt on each call, so the data function and each test row get closures of their own. QMap
// keeps its keys sorted, so the data rows run in alphabetical order of kind.
QMap<QString, WindowCase> windowCases()
{
    // The key column shared by all kinds except the user.
    const QString id = QStringLiteral("ID");
    return {
        {QStringLiteral("warehouse"),
         {QStringLiteral("JC_CKINFO"), id,
          [](Database& db) { return SaveWarehouse(db, test::administrator(), {0, QStringLiteral("01"), QStringLiteral("原料仓"), {}, false}); },
          referenceEntry(*ReferenceTables::Warehouses().entry)}},
        {QStringLiteral("department"),
         {QStringLiteral("JC_BMINFO"), id,
          [](Database& db) { return SaveDepartment(db, test::administrator(), {0, QStringLiteral("D01"), QStringLiteral("装配车间"), {}, true, false}); },
          referenceEntry(*ReferenceTables::Departments().entry)}},
        {QStringLiteral("staff"),
         {QStringLiteral("JC_RYXX"), id,
          [](Database& db) { return SaveStaff(db, test::administrator(), {0, QStringLiteral("001"), QStringLiteral("张伟"), {}, false, 0}); },
          referenceEntry(*ReferenceTables::Staff().entry)}},
        {QStringLiteral("money account"),
         {QStringLiteral("JC_ZKINFO"), id, [](Database& db) { return SaveMoneyAccount(db, test::administrator(), {0, QStringLiteral("工商银行")}); },
          referenceEntry(*ReferenceTables::MoneyAccounts().entry)}},
        {QStringLiteral("currency"),
         {QStringLiteral("JC_BB"), id,
          [](Database& db) { return SaveCurrency(db, test::administrator(), {0, QStringLiteral("USD"), QStringLiteral("美元"), 7.1}); },
          referenceEntry(*ReferenceTables::Currencies().entry)}},
        {QStringLiteral("in/out type"),
         {QStringLiteral("JC_QTCRLX"), id,
          [](Database& db) { return SaveInOutType(db, test::administrator(), {0, QStringLiteral("盘盈入库"), InOutDirection::Receipt}); },
          referenceEntry(*ReferenceTables::InOutTypes().entry)}},
        {QStringLiteral("dictionary"),
         {QStringLiteral("JC_QTLX"), id,
          [](Database& db) { return SaveDictionaryValue(db, test::administrator(), {0, DictType::Region, QStringLiteral("华东")}); },
          referenceEntry(ReferenceTables::DictionaryEntry())}},
        {QStringLiteral("drawing"),
         {QStringLiteral("JC_TXGLK"), id,
          [](Database& db) {
              // The item with ID 7 is inserted directly so that the drawing's `itemId` names a row
              // that exists. All kinds share one company made in `initTestCase`, so this runs once
              // per test run.
              db.exec(QStringLiteral("INSERT INTO JC_WPINFO (ID, WP_NO, WP_MC) VALUES (7, 'P7', '钢板')"));
              DrawingForm f = NewDrawingForm(db, CodeTrees::Root);
              f.number = QStringLiteral("T-1");
              f.itemId = 7;
              return SaveDrawing(db, test::administrator(), f, nullptr);
          },
          [](qint64 id) { return std::make_unique<DrawingEntryWindow>(nullptr, LoadDrawingForm(*App().db, id)); }}},
        {QStringLiteral("user"),
         {QStringLiteral("kh_yhyinfo"), QStringLiteral("autoid"),
          [](Database& db) {
              UserForm f;
              f.number = QStringLiteral("01");
              f.name = QStringLiteral("王芳");
              return SaveUser(db, test::administrator(), f);
          },
          [](qint64 id) { return std::make_unique<UserEntryWindow>(nullptr, id); }}},
    };
}

}  // namespace

// A single data-driven test, run once per window kind in `windowCases`.
class TstFormWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;

private slots:
    // One company for every case; each makes rows of its own.
    void initTestCase()
    {
        // `test::fresh` gives the one company; the drawing window later reads `App().db`, which
        // the session started below provides.
        db = test::fresh();
        MessageLog::setAutoAnswer(true);
        StartSession(*db, LoadSession(*db, SetFirstAdministrator(*db, QStringLiteral("pw"))));
    }
    void cleanupTestCase()
    {
        // The session is ended while the database it was started on still exists.
        EndSession();
        db.reset();
    }

    void staleWindowRefused_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QString& kind : windowCases().keys())
            QTest::newRow(qPrintable(kind)) << kind;
    }

    void staleWindowRefused()
    {
        QFETCH(QString, kind);
        const WindowCase c = windowCases().value(kind);
        // Each row comes with the version its save gave it.
        const qint64 id = c.create(*db);
        // Reads the row's version column `kRowVersion`, addressed by the case's table and key.
        const QString version = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(QLatin1String(kRowVersion), c.table, c.key);

        // Opened before the change, so this window holds the version as it was then.
        std::unique_ptr<EntryWindow> stale = c.open(id);
        // Stands for another workstation's save: the version is bumped with a raw UPDATE while the
        // window stays open.
        db->exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(c.table, BumpRowVersion(), c.key), {id});
        const qint64 changed = db->queryInt(version, {id});
        // The window's version no longer matches the row, so the save is refused.
        QVERIFY(!stale->saveAndClose());
        QCOMPARE(MessageLog::last(), QStringLiteral("错误:") + kChangedByOthers);
        // An unchanged version shows that the refused save wrote nothing.
        QCOMPARE(db->queryInt(version, {id}), changed);

        // Opened after the bump, so this window carries the current version and its save is
        // accepted. On failure, QVERIFY2 prints the last message to show why.
        std::unique_ptr<EntryWindow> fresh = c.open(id);
        QVERIFY2(fresh->saveAndClose(), qPrintable(MessageLog::last()));
        QVERIFY(db->queryInt(version, {id}) > changed);
    }
};

HANLIN_GUI_TEST_MAIN(TstFormWindows)
#include "tst_formwindows.moc"
