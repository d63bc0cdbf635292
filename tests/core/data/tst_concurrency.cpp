// Several workstations at once: every worker has its own connection and
// saves documents with numbers, counter ids and line ids in one action.
#include "db/dblink.h"
#include "db/ids.h"
#include "db/record.h"
#include "db/schema.h"
#include "masterdata/drawings.h"
#include "masterdata/items.h"
#include "masterdata/reference.h"
#include "security/datascope.h"
#include "security/permissions.h"
#include "security/users.h"
#include "testdb.h"

#include <QMutex>
#include <QSet>
#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

using namespace hl;

namespace {

// A window over one row: its form is loaded when it opens; the returned
// function makes the n-th edit and saves, later.
using SaveLater = std::function<void()>;
using OpenWindow = std::function<SaveLater(Database&, qint64 id, int n)>;

// Load runs when the window opens; edit and save run only when the returned SaveLater is called,
// on the form copy captured at opening. The closure is mutable so edit can change that copy, and
// it holds db by reference, so the Database must outlive it.
template <class Load, class Edit, class Save>
OpenWindow window(Load load, Edit edit, Save save)
{
    return [=](Database& db, qint64 id, int n) -> SaveLater {
        auto form = load(db, id);
        return [=, &db]() mutable {
            edit(form, n);
            save(db, test::administrator(), form);
        };
    };
}

// One case of the form race: create makes the row and returns its id, and snapshot is SQL whose
// one ? is bound to that id.
struct FormRace {
    std::function<qint64(Database&)> create;
    OpenWindow mine;
    OpenWindow theirs;  // empty: the same window as mine
    QString snapshot;   // the row and what is saved with it, by id
};

// Appends n to the text, e.g. nth("DC", 3) gives "DC3", so each edit writes a value no other edit
// writes.
QString nth(const char* text, int n) { return QString::fromUtf8(text) + QString::number(n); }

// Saves a user with one department as the administrator and returns the new id; several cases use
// it as their create.
qint64 addUser(Database& db)
{
    UserForm f;
    f.number = QStringLiteral("01");
    f.name = QStringLiteral("张伟");
    f.departments = {QStringLiteral("装配车间")};
    return SaveUser(db, test::administrator(), f);
}

// Built anew on each call; its keys name the data rows of formWindowsRace.
QMap<QString, FormRace> formRaces()
{
    // Snapshot of a single-table row by ID.
    auto byId = [](const char* table) { return QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(QLatin1String(table)); };
    const OpenWindow user = window(
        LoadUserForm,
        [](UserForm& f, int n) {
            f.phone = nth("1380000", n);
            f.departments = {nth("车间", n)};
        },
        SaveUser);
    // The permission window's tab of the user's departments.
    const OpenWindow userDepartments = window(
        LoadUserForm, [](UserForm& f, int n) { f.departments = {nth("班组", n)}; },
        [](Database& db, const Session& who, const UserForm& f) { SaveOperatorDepartments(db, who, f.id, f.departments, f.version); });
    // The join takes the department rows into the snapshot, so a save that changes only them still
    // alters it.
    const QString userRows = QStringLiteral(
        "SELECT u.*, d.bmmc FROM kh_yhyinfo u LEFT JOIN QX_bmsq d ON d.ryid = u.autoid WHERE u.autoid = ? ORDER BY d.ID");
    using Grants = std::pair<qint64, QList<Grant>>;  // the operator's id and rows

    // Each entry's edit changes one field per n. In the grants case n indexes the loaded grant
    // list, so with n of 1, 2 and 3 the user needs at least four grant rows.
    return {
        {QStringLiteral("warehouse"),
         {[](Database& db) { return SaveWarehouse(db, test::administrator(), {0, QStringLiteral("01"), QStringLiteral("原料仓"), {}, false}); },
          window(LoadWarehouse, [](WarehouseForm& f, int n) { f.remark = nth("备注", n); }, SaveWarehouse), {}, byId("JC_CKINFO")}},
        {QStringLiteral("department"),
         {[](Database& db) { return SaveDepartment(db, test::administrator(), {0, QStringLiteral("D01"), QStringLiteral("装配车间"), {}, true, false}); },
          window(LoadDepartment, [](DepartmentForm& f, int n) { f.name = nth("车间", n); }, SaveDepartment), {}, byId("JC_BMINFO")}},
        {QStringLiteral("staff"),
         {[](Database& db) { return SaveStaff(db, test::administrator(), {0, QStringLiteral("001"), QStringLiteral("张伟"), {}, false, 0}); },
          window(LoadStaff, [](StaffForm& f, int n) { f.mnemonic = nth("zw", n); }, SaveStaff), {}, byId("JC_RYXX")}},
        {QStringLiteral("money account"),
         {[](Database& db) { return SaveMoneyAccount(db, test::administrator(), {0, QStringLiteral("工商银行")}); },
          window(LoadMoneyAccount, [](MoneyAccountForm& f, int n) { f.name = nth("账户", n); }, SaveMoneyAccount), {},
          byId("JC_ZKINFO")}},
        {QStringLiteral("currency"),
         {[](Database& db) { return SaveCurrency(db, test::administrator(), {0, QStringLiteral("USD"), QStringLiteral("美元"), 7.1}); },
          window(LoadCurrency, [](CurrencyForm& f, int n) { f.rate = 7 + n; }, SaveCurrency), {}, byId("JC_BB")}},
        {QStringLiteral("in/out type"),
         {[](Database& db) { return SaveInOutType(db, test::administrator(), {0, QStringLiteral("盘盈入库"), InOutDirection::Receipt}); },
          window(LoadInOutType, [](InOutTypeForm& f, int n) { f.name = nth("入库", n); }, SaveInOutType), {}, byId("JC_QTCRLX")}},
        {QStringLiteral("dictionary"),
         {[](Database& db) { return SaveDictionaryValue(db, test::administrator(), {0, DictType::Region, QStringLiteral("华东")}); },
          window(LoadDictionaryValue, [](DictionaryForm& f, int n) { f.value = nth("区域", n); }, SaveDictionaryValue), {},
          byId("JC_QTLX")}},
        {QStringLiteral("drawing"),
         {[](Database& db) {
              // The drawing refers to item 7, so the item row goes in first.
              db.exec(QStringLiteral("INSERT INTO JC_WPINFO (ID, WP_NO, WP_MC) VALUES (7, 'P7', '钢板')"));
              DrawingForm f = NewDrawingForm(db, CodeTrees::Root);
              f.number = QStringLiteral("T-1");
              f.itemId = 7;
              return SaveDrawing(db, test::administrator(), f, nullptr);
          },
          window(
              LoadDrawingForm, [](DrawingForm& f, int n) { f.drawingCode = nth("DC", n); },
              [](Database& db, const Session& who, const DrawingForm& f) { SaveDrawing(db, who, f, nullptr); }),
          {}, byId("JC_TXGLK")}},
        {QStringLiteral("user"), {addUser, user, {}, userRows}},
        {QStringLiteral("permission departments"), {addUser, userDepartments, {}, userRows}},
        // Both windows write the user's departments.
        {QStringLiteral("user after permission departments"), {addUser, user, userDepartments, userRows}},
        {QStringLiteral("grants"),
         {addUser,
          window([](Database& db, qint64 id) { return Grants{id, LoadGrants(db, id)}; },
                 [](Grants& g, int n) { g.second[n].granted = true; },
                 [](Database& db, const Session& who, const Grants& g) { SaveGrants(db, who, g.first, g.second); }),
          {}, QStringLiteral("SELECT autoid, qxzt, hl_rowver FROM SYS_CZYQXB1 WHERE ryid = ? ORDER BY autoid")}},
    };
}

// Every column of every row, in the query's order; multi-row snapshots order their rows so that
// two reads compare equal.
QList<QVariantList> rowsOf(Database& db, const QString& sql, qint64 id)
{
    QList<QVariantList> out;
    Rows r = db.exec(sql, {id});
    while (r.next()) {
        QVariantList row;
        for (int c = 0; c < r.columnCount(); ++c)
            row << r.value(c);
        out << row;
    }
    return out;
}

}  // namespace

class TstConcurrency : public QObject {
    Q_OBJECT

private slots:
    void workstationsSaveAtOnce()
    {
        // Each thread plays a workstation: 6 workers of 30 documents give 180 documents, each with
        // two lines and one registration row.
        auto db = test::fresh();
        constexpr int kWorkers = 6;
        constexpr int kDocuments = 30;
        QMutex mutex;
        QStringList numbers;
        QList<qint64> headerIds, approvalIds;
        std::atomic<int> failures{0};
        QString firstFailure;

        std::vector<std::thread> workers;
        for (int w = 0; w < kWorkers; ++w) {
            workers.emplace_back([&, w] {
                // Each worker opens its own connection and never uses db from its thread.
                auto conn = test::connectAgain(*db);
                tdblink link(*conn);
                for (int i = 0; i < kDocuments; ++i) {
                    try {
                        QString number;
                        qint64 header = 0, approval = 0;
                        // Number, header, lines and registration are one action, so they commit
                        // together or not at all.
                        conn->runAction([&] {
                            number = link.NextDocNo(3, QStringLiteral("ck_xsd"));
                            TRow doc(*conn, QStringLiteral("dbjl"));
                            doc.setValue(QStringLiteral("DJLX"), 21);
                            doc.setValue(QStringLiteral("djbh"), number);
                            doc.setValue(QStringLiteral("zdr"), QStringLiteral("工作站%1").arg(w));
                            doc.Save();
                            for (int l = 0; l < 2; ++l) {
                                TRow line(*conn, QStringLiteral("dbjlsub"));
                                // Lines point at the header's id, taken after its Save.
                                line.setValue(QStringLiteral("sub_id"), doc.id());
                                line.setValue(QStringLiteral("sub_wpsl"), l + 1);
                                line.Save();
                            }
                            TRow reg(*conn, QStringLiteral("JC_DJQXB"));
                            reg.setValue(QStringLiteral("djid"), doc.id());
                            reg.setValue(QStringLiteral("djlx"), 21);
                            reg.Save();
                            header = doc.idValue();
                            approval = reg.idValue();
                        });
                        // Results are recorded only after the action returns, so a failed action
                        // adds nothing but its failure.
                        QMutexLocker lock(&mutex);
                        numbers << number;
                        headerIds << header;
                        approvalIds << approval;
                    } catch (const Error& e) {
                        QMutexLocker lock(&mutex);
                        // Only the first failure's text is kept, for the message below.
                        if (failures++ == 0)
                            firstFailure = e.text();
                    }
                }
            });
        }
        for (auto& t : workers)
            t.join();

        // Any failure fails the test with that first text.
        QVERIFY2(failures == 0, qPrintable(firstFailure));
        const int total = kWorkers * kDocuments;
        QCOMPARE(numbers.size(), total);
        // The sets must be as large as the lists: no number, header id or registration id was
        // drawn twice.
        QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), total);
        QCOMPARE(QSet<qint64>(headerIds.begin(), headerIds.end()).size(), total);
        QCOMPARE(QSet<qint64>(approvalIds.begin(), approvalIds.end()).size(), total);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjl")), total);
        // Two lines per document, each with its own autoid: 360 for 180 documents.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(DISTINCT autoid) FROM dbjlsub")), 2 * total);
        // No line points at a missing header.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjlsub WHERE sub_id NOT IN (SELECT ID FROM dbjl)")), 0);
        // The serials are exactly 1..total.
        numbers.sort();
        // With a total of 180, the first sorted number must end in 001 and the last in 180.
        QVERIFY(numbers.first().endsWith(QStringLiteral("001")));
        QVERIFY(numbers.last().endsWith(QString::number(total)));
    }

    // Two actions take the same counters in opposite order. A database that
    // picks one of them as a deadlock victim must not turn it into a failed
    // save: the action runs again.
    void crossedCountersRetry()
    {
        auto db = test::fresh();
        // Both counters start at 0, so each ends at 2 if every draw counts once.
        db->exec(QStringLiteral("INSERT INTO sys_js (id, bm, js) VALUES (1, 'sc_bgsub', 0), (2, 'SC_SCZLDSUB_BM', 0)"));
        std::atomic<int> failures{0};
        std::atomic<int> retries{0};
        QList<qint64> got;
        QMutex mutex;
        auto worker = [&](const QString& first, const QString& second) {
            auto conn = test::connectAgain(*db);
            try {
                qint64 a = 0, b = 0;
                conn->runAction([&] {
                    a = NextId(*conn, first, QStringLiteral("id"));
                    // The pause holds each thread's first counter while the other takes its own,
                    // so each then waits on the counter the other holds.
                    QThread::msleep(300);
                    b = NextId(*conn, second, QStringLiteral("id"));
                });
                QMutexLocker lock(&mutex);
                got << a << b;
            } catch (const Error&) {
                ++failures;
            }
            // Retries are summed whether or not the action succeeded.
            retries += conn->retries();
        };
        std::thread t1(worker, QStringLiteral("sc_bgsub"), QStringLiteral("SC_SCZLDSUB_BM"));
        std::thread t2(worker, QStringLiteral("SC_SCZLDSUB_BM"), QStringLiteral("sc_bgsub"));
        t1.join();
        t2.join();
        // No failure on either engine: a deadlock must end in a retry, not an Error.
        QCOMPARE(failures.load(), 0);
        // PostgreSQL picks a deadlock victim, which runs again; SQLite lets
        // one writer in at a time, so there is nothing to retry.
        if (db->engine() == Engine::PostgreSQL)
            QVERIFY(retries.load() >= 1);
        // Each worker draws each counter once, 2 per counter, so the victim's rolled-back draws
        // did not count.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT js FROM sys_js WHERE bm = 'sc_bgsub'")), 2);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT js FROM sys_js WHERE bm = 'SC_SCZLDSUB_BM'")), 2);
    }

    // The first numbers of a key that has no row yet, drawn at once.
    void newNumberingKeyAtOnce()
    {
        // Four threads draw ten numbers each from a key with no counter row: all 40 must differ,
        // and only one counter row may be created for the key.
        auto db = test::fresh();
        QMutex mutex;
        QStringList numbers;
        std::atomic<int> failures{0};
        std::vector<std::thread> workers;
        for (int w = 0; w < 4; ++w)
            workers.emplace_back([&] {
                auto conn = test::connectAgain(*db);
                tdblink link(*conn);
                for (int i = 0; i < 10; ++i) {
                    try {
                        const QString n = link.NextDocNo(3, QStringLiteral("FRESHKEY"));
                        QMutexLocker lock(&mutex);
                        numbers << n;
                    } catch (const Error&) {
                        ++failures;
                    }
                }
            });
        for (auto& t : workers)
            t.join();
        QCOMPARE(failures.load(), 0);
        QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), 40);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM xt_js WHERE js_tb = 'FRESHKEY'")), 1);
    }

    // Two workstations load the same row and both save: the second save is
    // refused and overwrites nothing; so is a delete of the changed row.
    void lostUpdateRefused()
    {
        auto db = test::fresh();
        db->exec(QStringLiteral("INSERT INTO JC_CKINFO (ID, CK_NO, CK_MC) VALUES (1, '01', '主仓')"));
        auto other = test::connectAgain(*db);
        // Both records load row 1 in the same state before either saves.
        TRow mine(*db, QStringLiteral("JC_CKINFO"));
        TRow theirs(*other, QStringLiteral("JC_CKINFO"));
        QVERIFY(mine.CreateLoad(1));
        QVERIFY(theirs.CreateLoad(1));

        theirs.setValue(QStringLiteral("CK_MC"), QStringLiteral("成品仓"));
        // Their save changes the row first, so mine now holds a stale copy.
        other->runAction([&] { theirs.Save(); });
        mine.setValue(QStringLiteral("CK_BZ"), QStringLiteral("备注"));
        try {
            db->runAction([&] { mine.Save(); });
            QFAIL("a stale record overwrote the row");
        } catch (const Error& e) {
            // text() carries the "错误:" prefix, which message() in the next test lacks.
            QCOMPARE(e.text(), QStringLiteral("错误:此记录已被其他用户修改，请重新打开后再保存"));
        }
        QVERIFY_THROWS_EXCEPTION(Error, db->runAction([&] { mine.Delete(); }));
        {
            Rows r = db->exec(QStringLiteral("SELECT CK_MC, CK_BZ FROM JC_CKINFO WHERE ID = 1"));
            QVERIFY(r.next());
            QCOMPARE(r.value(0).toString(), QStringLiteral("成品仓"));
            // Mine's remark never reached the row.
            QCOMPARE(r.value(1).toString(), QString());
        }

        // Loaded again, it saves; the other workstation's copy is now the stale one.
        QVERIFY(mine.CreateLoad(1));
        mine.setValue(QStringLiteral("CK_BZ"), QStringLiteral("备注"));
        db->runAction([&] { mine.Save(); });
        QVERIFY_THROWS_EXCEPTION(Error, other->runAction([&] { theirs.Save(); }));

        // A service writing the row past the records counts as a change too.
        QVERIFY(mine.CreateLoad(1));
        // BumpRowVersion supplies the SET fragment that changes the row version; an UPDATE
        // carrying it makes loaded records stale.
        other->exec(QStringLiteral("UPDATE JC_CKINFO SET CK_MC = ?, %1 WHERE ID = 1").arg(BumpRowVersion()), {QStringLiteral("原料仓")});
        QVERIFY_THROWS_EXCEPTION(Error, db->runAction([&] { mine.Save(); }));
        QCOMPARE(db->scalar(QStringLiteral("SELECT CK_MC FROM JC_CKINFO WHERE ID = 1")).toString(), QStringLiteral("原料仓"));
    }

    // The same race while the first save is still open: on PostgreSQL the
    // second writer waits for it and then finds the row changed.
    void lostUpdateRefusedWhileTheOtherSaveIsOpen()
    {
        auto db = test::fresh();
        db->exec(QStringLiteral("INSERT INTO JC_CKINFO (ID, CK_NO, CK_MC) VALUES (1, '01', '主仓')"));
        // Set inside the first action after its write, while that action stays open for 300 ms.
        std::atomic<bool> firstWrote{false};
        QString secondError;
        std::thread first([&] {
            auto conn = test::connectAgain(*db);
            // The first thread loads and writes within an action it keeps open.
            TRow r(*conn, QStringLiteral("JC_CKINFO"));
            r.CreateLoad(1);
            conn->runAction([&] {
                r.setValue(QStringLiteral("CK_MC"), QStringLiteral("甲"));
                r.Save();
                firstWrote = true;
                QThread::msleep(300);  // the other save arrives meanwhile
            });
        });
        // The main thread loads the row on its own connection, without waiting for the first
        // thread.
        auto conn = test::connectAgain(*db);
        TRow r(*conn, QStringLiteral("JC_CKINFO"));
        r.CreateLoad(1);
        // Waiting for firstWrote places the second save inside that open action.
        while (!firstWrote)
            QThread::msleep(5);
        try {
            r.setValue(QStringLiteral("CK_MC"), QStringLiteral("乙"));
            conn->runAction([&] { r.Save(); });
        } catch (const Error& e) {
            // message() is the text without the prefix that text() adds.
            secondError = e.message();
        }
        first.join();
        QCOMPARE(secondError, QStringLiteral("此记录已被其他用户修改，请重新打开后再保存"));
        // The first writer's value stays.
        QCOMPARE(db->scalar(QStringLiteral("SELECT CK_MC FROM JC_CKINFO WHERE ID = 1")).toString(), QStringLiteral("甲"));
    }

    // Two workstations open the same item in the entry window and both save.
    void itemWindowsRace()
    {
        auto db = test::fresh();
        ItemForm n = NewItemForm(CodeTrees::Root);
        n.number = QStringLiteral("P1");
        n.name = QStringLiteral("钢板");
        // The item is created on db; other then loads it as a second workstation.
        const qint64 id = SaveItem(*db, test::administrator(), n);
        auto other = test::connectAgain(*db);
        ItemForm mine = LoadItemForm(*db, id);
        ItemForm theirs = LoadItemForm(*other, id);
        // Their change is to the price, mine to the name: the stale save is refused though the
        // fields differ.
        theirs.purchasePrice = 8.5;
        SaveItem(*other, test::administrator(), theirs);
        mine.name = QStringLiteral("钢板A");
        // Refused, and nothing of mine is written: the name stays.
        QVERIFY_THROWS_EXCEPTION(Error, SaveItem(*db, test::administrator(), mine));
        QCOMPARE(LoadItemForm(*db, id).name, QStringLiteral("钢板"));
        mine = LoadItemForm(*db, id);
        mine.name = QStringLiteral("钢板A");
        SaveItem(*db, test::administrator(), mine);
        const ItemForm now = LoadItemForm(*db, id);
        QCOMPARE(now.name, QStringLiteral("钢板A"));
        // Saving a reloaded form keeps their price alongside my new name.
        QVERIFY(Equal(now.purchasePrice, 8.5, kPriceScale));
    }

    // Every window that keeps a form: two workstations open the same row, the
    // other saves first; the stale save is refused and writes nothing. Opened
    // again, it saves.
    void formWindowsRace_data()
    {
        QTest::addColumn<QString>("kind");
        // One data row per case, named by its key.
        for (const QString& kind : formRaces().keys())
            QTest::newRow(qPrintable(kind)) << kind;
    }

    void formWindowsRace()
    {
        QFETCH(QString, kind);
        // Each data row rebuilds the cases and takes its own, on a fresh database.
        const FormRace race = formRaces().value(kind);
        auto db = test::fresh();
        auto other = test::connectAgain(*db);
        const qint64 id = race.create(*db);
        // Mine loads now, before the other save, and saves later with n = 1; the other workstation
        // then opens and saves at once with n = 2, through its own window when the case names one.
        const SaveLater mine = race.mine(*db, id, 1);
        (race.theirs ? race.theirs : race.mine)(*other, id, 2)();
        // The snapshot after their save is what the stale save must leave.
        const QList<QVariantList> theirs = rowsOf(*db, race.snapshot, id);
        // The stale save must fail with kChangedByOthers.
        QCOMPARE(test::failure(mine), kChangedByOthers);
        QCOMPARE(rowsOf(*db, race.snapshot, id), theirs);
        // Opened again with n = 3, the same window saves and changes the snapshot.
        race.mine(*db, id, 3)();
        QVERIFY(rowsOf(*db, race.snapshot, id) != theirs);
    }

    // Two workstations start the program on a new, empty database at once.
    void firstStartAtOnce()
    {
        // An empty database: the two workers race to create the schema.
        auto db = test::empty();
        std::atomic<int> created{0}, failures{0};
        QString firstFailure;
        QMutex mutex;
        std::vector<std::thread> workers;
        for (int w = 0; w < 2; ++w)
            workers.emplace_back([&] {
                auto conn = test::connectAgain(*db);
                try {
                    // ensureSchema runs on the thread's own connection; created tells whether this
                    // call made the schema.
                    if (db::ensureSchema(*conn).created)
                        ++created;
                } catch (const Error& e) {
                    QMutexLocker lock(&mutex);
                    if (failures++ == 0)
                        firstFailure = e.text();
                }
            });
        for (auto& t : workers)
            t.join();
        QVERIFY2(failures == 0, qPrintable(firstFailure));
        // Exactly one worker reports creating it; the other finds it in place without an error.
        QCOMPARE(created.load(), 1);
        // The stored version is the current one after the race.
        QCOMPARE(db::storedSchemaVersion(*db), db::kSchemaVersion);
        // The row of ID 5 in sys_xtcs exists once, not once per worker.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM sys_xtcs WHERE ID = 5")), 1);
    }
};

HANLIN_TEST_MAIN(TstConcurrency)
#include "tst_concurrency.moc"
