// A list's query read in pages, sorted, filtered, counted and searched by the
// database, and read whole in one statement for export and printing.
#include "data/pagedquery.h"
#include "listrows.h"
#include "testdb.h"

#include <QSet>
#include <QTest>

using namespace hl;

namespace {

constexpr int kRows = 600;
const QString kList = QStringLiteral("SELECT id, code, name, qty, amount FROM paged_rows ORDER BY id;");
const QStringList kColumns{QStringLiteral("ID"), QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("qty"),
                           QStringLiteral("amount"), QStringLiteral("missing")};
enum Column { Id, Code, Name, Qty, Amount, Missing };

QList<int> idsOf(const QList<QVariantList>& rows)
{
    QList<int> out;
    for (const QVariantList& r : rows)
        out << r.value(Id).toInt();
    return out;
}

// Every page of `count` rows, read one after another.
QList<QVariantList> readInPages(const PagedQuery& q, qint64 count, const std::function<void()>& between = {})
{
    QList<QVariantList> rows;
    for (PagedQuery::Page p = q.read(0, count);; p = q.read(rows.size(), count)) {
        rows += p.rows;
        if (!p.more)
            return rows;
        if (between)
            between();
    }
}

}  // namespace

class TstPagedQuery : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;

private slots:
    void initTestCase()
    {
        db = test::empty();
        test::createListRows(*db, QStringLiteral("paged_rows"), kRows);
    }
    void cleanupTestCase() { db.reset(); }

    void pagesInTheQueryOrder()
    {
        PagedQuery q(*db, kList, {}, kColumns);
        const PagedQuery::Page first = q.read(0, 256);
        QCOMPARE(first.rows.size(), 256);
        QVERIFY(first.more);
        QCOMPARE(first.rows.at(0).value(Code).toString(), QStringLiteral("C10001"));
        QVERIFY(!first.rows.at(0).value(Missing).isValid());  // a column the result lacks
        QCOMPARE(q.resultField(Id).toLower(), QStringLiteral("id"));  // the result's own name, whatever the case asked
        QVERIFY(q.resultField(Missing).isEmpty());
        const PagedQuery::Page last = q.read(512, 256);
        QCOMPARE(last.rows.size(), kRows - 512);
        QVERIFY(!last.more);
        QCOMPARE(last.rows.last().value(Id).toInt(), kRows);
        // Exactly a page left: no more after it.
        QVERIFY(!q.read(kRows - 10, 10).more);
    }

    void sortTiesNeitherRepeatNorSkip()
    {
        // Sixty rows share each quantity: pages read apart must still cut the
        // one order, ties broken by the other columns.
        PagedQuery q(*db, kList, {}, kColumns);
        q.setSort(Qty, true);
        const QList<QVariantList> rows = readInPages(q, 37);
        const QList<int> ids = idsOf(rows);
        QCOMPARE(QSet<int>(ids.cbegin(), ids.cend()).size(), kRows);
        QCOMPARE(ids.size(), kRows);
        for (int r = 1; r < rows.size(); ++r) {
            const int q0 = rows.at(r - 1).value(Qty).toInt(), q1 = rows.at(r).value(Qty).toInt();
            QVERIFY(q0 > q1 || (q0 == q1 && rows.at(r - 1).value(Id).toInt() < rows.at(r).value(Id).toInt()));
        }
        const qint64 at5 = ids.indexOf(5);
        QCOMPARE(q.find(Code, QStringLiteral("C10005"), 0), at5);
        QCOMPARE(q.find(Code, QStringLiteral("C10005"), at5 + 1), qint64(-1));  // only from `from` on
        QCOMPARE(q.find(Code, QStringLiteral("C99999"), 0), qint64(-1));
        QCOMPARE(q.find(Missing, QStringLiteral("x"), 0), qint64(-1));

        // The window's own order, with a bound value in it, under another sort.
        PagedQuery own(*db, QStringLiteral("SELECT id, code, name, qty, amount FROM paged_rows ORDER BY CASE WHEN qty = ? THEN 0 ELSE 1 END, id"),
                       {5}, kColumns);
        QCOMPARE(own.read(0, 3).rows.value(1).value(Id).toInt(), 15);
        own.setSort(Amount, false);
        QCOMPARE(idsOf(own.read(0, 3).rows), (QList<int>{1, 2, 3}));
        own.setSort(-1, false);
        QCOMPARE(own.read(0, 1).rows.value(0).value(Id).toInt(), 5);
    }

    void filterAndTotals()
    {
        struct Case {
            QString text;
            std::function<bool(int)> listed;
        };
        const QList<Case> cases{
            {QStringLiteral("BOX"), [](int i) { return i % 3 == 0 && i % 100 != 0; }},  // case ignored
            {QStringLiteral("50%"), [](int i) { return i % 100 == 0; }},                // not a wildcard
            {QStringLiteral("a_b"), [](int i) { return i % 100 == 0; }},
            {QStringLiteral("a-b 29"), [](int i) { return test::listRowName(i).contains(QStringLiteral("a-b 29")); }},
            {QStringLiteral("nothing like it"), [](int) { return false; }},
            {QString(), [](int) { return true; }},
        };
        PagedQuery q(*db, kList, {}, kColumns);
        q.setSort(Amount, true);
        for (const Case& c : cases) {
            q.setFilter(Name, c.text);
            int count = 0;
            double sum = 0;
            QList<int> ids;
            for (int i = kRows; i >= 1; --i)
                if (c.listed(i)) {
                    ++count;
                    sum += i * 0.5;
                    ids << i;
                }
            const PagedQuery::Totals t = q.totals({Amount, Missing});
            QCOMPARE(t.count, qint64(count));
            QCOMPARE(t.sums.value(Amount), sum);
            QCOMPARE(t.sums.value(Qty), 0.0);  // not summed
            QCOMPARE(idsOf(readInPages(q, 50)), ids);
        }
    }

    void readAllIsOneResult()
    {
        // Another workstation inserts rows that sort first and deletes one
        // not yet read while the list is read out.
        auto other = test::connectAgain(*db);
        int next = -1;
        auto post = [&] {
            other->exec(QStringLiteral("INSERT INTO paged_rows (id, code, name, qty, amount) VALUES (?, 'new', 'new', 0, 0)"), {next--});
            other->exec(QStringLiteral("DELETE FROM paged_rows WHERE id = (SELECT MAX(id) FROM paged_rows)"));
        };
        QList<int> before;
        for (int i = 1; i <= kRows; ++i)
            before << i;

        PagedQuery q(*db, kList, {}, kColumns);
        QList<int> read;
        q.readAll([&](QVariantList& row) {
            read << row.value(Id).toInt();
            if (read.size() % 100 == 0)
                post();
        });
        QCOMPARE(read, before);  // the rows as they stood when it began

        // Pages read apart would have shown rows twice and lost the deleted ones.
        db->exec(QStringLiteral("DELETE FROM paged_rows WHERE id < 0"));
        const QList<int> paged = idsOf(readInPages(q, 100, post));
        QVERIFY(QSet<int>(paged.cbegin(), paged.cend()).size() < paged.size());

        test::refillListRows(*db, QStringLiteral("paged_rows"), kRows);  // back to the fixture
    }

    void failedReadsRaise()
    {
        db->execRaw(QStringLiteral("CREATE TABLE paged_gone (id INTEGER PRIMARY KEY, amount DOUBLE PRECISION)"));
        db->exec(QStringLiteral("INSERT INTO paged_gone (id, amount) VALUES (1, 2.5)"));
        PagedQuery q(*db, QStringLiteral("SELECT id, amount FROM paged_gone"), {}, {QStringLiteral("id"), QStringLiteral("amount")});
        QCOMPARE(q.read(0, 10).rows.size(), 1);
        db->execRaw(QStringLiteral("DROP TABLE paged_gone"));
        QVERIFY(!test::failure([&] { q.read(0, 10); }).isEmpty());
        QVERIFY(!test::failure([&] { q.totals({1}); }).isEmpty());
        QVERIFY(!test::failure([&] { q.find(0, QStringLiteral("1"), 0); }).isEmpty());
        QVERIFY(!test::failure([&] { q.readAll([](QVariantList&) {}); }).isEmpty());
    }
};

HANLIN_TEST_MAIN(TstPagedQuery)
#include "tst_pagedquery.moc"
