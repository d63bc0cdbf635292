// A list longer than the first page: read as the user scrolls, sorted,
// filtered, counted and summed by the query, and still whole when exported
// or searched.
#include "common/datagrid.h"
#include "common/gridfinddialog.h"
#include "common/messages.h"
#include "data/spreadsheet.h"
#include "listrows.h"
#include "testdb.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace hl;

namespace {

constexpr int kRows = 3000;
const QString kList = QStringLiteral("SELECT id, code, name, qty, amount FROM grid_rows ORDER BY id");

QString amountText(const std::function<bool(int)>& listed)
{
    double sum = 0;
    for (int i = 1; i <= kRows; ++i)
        if (listed(i))
            sum += i * 0.5;
    return QString::number(sum, 'f', 2);
}

}  // namespace

class TstDataGrid : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;

    std::unique_ptr<DataGrid> grid()
    {
        auto g = std::make_unique<DataGrid>();
        g->setColumns({{QStringLiteral("id"), QStringLiteral("序号"), 60},
                       {QStringLiteral("code"), QStringLiteral("编号"), 80},
                       {QStringLiteral("name"), QStringLiteral("名称"), 140},
                       {QStringLiteral("qty"), QStringLiteral("数量"), 60},
                       {QStringLiteral("amount"), QStringLiteral("金额"), 90, true}});
        g->resize(600, 400);
        return g;
    }
    static int id(const DataGrid& g, int row) { return g.value(row, QStringLiteral("id")).toInt(); }

private slots:
    void initTestCase()
    {
        db = test::empty();
        test::createListRows(*db, QStringLiteral("grid_rows"), kRows);
        MessageLog::setAutoAnswer(true);
    }
    void cleanupTestCase() { db.reset(); }

    void firstPageThenScroll()
    {
        auto g = grid();
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        g->load(*db, kList);
        QVERIFY(g->isPaged());
        const int first = g->model()->rowCount();
        QVERIFY(first > 0 && first <= DataGrid::kFirstPage + 1);
        QCOMPARE(g->rowCount(), kRows);
        g->setCurrentRow(0);
        QCOMPARE(g->recordPosition(), QStringLiteral("当前数据：【1/3000】"));

        g->view()->scrollToBottom();
        const int scrolled = g->model()->rowCount();
        QVERIFY(scrolled > first && scrolled < kRows);
        for (int r = 0; r < scrolled; ++r)
            QCOMPARE(g->model()->raw(r, 0).toInt(), r + 1);
        // A row beyond what was read is read on demand.
        QCOMPARE(id(*g, kRows - 1), kRows);
        QCOMPARE(g->model()->rowCount(), kRows);

        // Edits stay in memory: an editable grid holds every row.
        g->load(*db, kList);
        g->setEditable(true);
        QVERIFY(!g->isPaged());
        QCOMPARE(g->model()->rowCount(), kRows);
        g->setEditable(false);

        // A short result stays in memory.
        g->load(*db, QStringLiteral("SELECT id, code, name, qty, amount FROM grid_rows WHERE id <= ? ORDER BY id"), {10});
        QVERIFY(!g->isPaged());
        QCOMPARE(g->rowCount(), 10);
        QCOMPARE(g->footerText(QStringLiteral("amount")), QStringLiteral("27.50"));
    }

    void sortAndFilterInTheQuery()
    {
        auto g = grid();
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        g->load(*db, kList);
        QHeaderView* h = g->view()->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(4) + 10, 5));
        QCOMPARE(id(*g, 0), kRows);  // the first click sorts descending
        QVERIFY(g->model()->rowCount() < kRows);

        // Many rows share a quantity: pages read apart must neither repeat nor
        // skip a row of a tie.
        g->sortBy(QStringLiteral("qty"), Qt::DescendingOrder);
        g->load(*db, kList);  // a reload keeps the sort
        QCOMPARE(g->value(0, QStringLiteral("qty")).toInt(), 9);
        for (int i = 0; i < 12; ++i)
            g->view()->scrollToBottom();
        g->fetchAll();
        QCOMPARE(g->model()->rowCount(), kRows);
        QSet<int> seen;
        for (int r = 0; r < kRows; ++r) {
            seen.insert(id(*g, r));
            if (r > 0) {
                const int q0 = g->value(r - 1, QStringLiteral("qty")).toInt(), q1 = g->value(r, QStringLiteral("qty")).toInt();
                QVERIFY(q0 > q1 || (q0 == q1 && id(*g, r - 1) < id(*g, r)));
            }
        }
        QCOMPARE(seen.size(), kRows);

        struct Case {
            QString text;
            std::function<bool(int)> listed;
        };
        const QList<Case> cases{
            {QStringLiteral("BOX"), [](int i) { return i % 3 == 0 && i % 100 != 0; }},  // case ignored
            {QStringLiteral("50%"), [](int i) { return i % 100 == 0; }},                // not a wildcard
            {QStringLiteral("a-b 29"), [](int i) { return test::listRowName(i).contains(QStringLiteral("a-b 29")); }},
            {QString(), [](int) { return true; }},
        };
        for (const Case& c : cases) {
            g->setFilter(QStringLiteral("name"), c.text);
            int count = 0, first = 0;  // still sorted: highest quantity, then lowest id
            for (int i = 1; i <= kRows; ++i)
                if (c.listed(i)) {
                    ++count;
                    if (!first || i % 10 > first % 10)
                        first = i;
                }
            QCOMPARE(g->rowCount(), count);
            QCOMPARE(g->footerText(QStringLiteral("amount")), amountText(c.listed));
            QCOMPARE(id(*g, 0), first);
        }
        g->clearSort();
        QCOMPARE(id(*g, 0), 1);

        // The window's own order, with a bound value in it, under a sort and a count.
        g->load(*db, QStringLiteral("SELECT id, code, name, qty, amount FROM grid_rows ORDER BY CASE WHEN qty = ? THEN 0 ELSE 1 END, id"),
                {5});
        QCOMPARE(id(*g, 0), 5);
        QCOMPARE(g->rowCount(), kRows);
        g->sortBy(QStringLiteral("amount"), Qt::AscendingOrder);
        QCOMPARE(id(*g, 0), 1);
        g->setFilter(QStringLiteral("name"), QStringLiteral("box"));
        QCOMPARE(id(*g, 0), 3);
        g->setFilter(QString(), QString());
    }

    void totalsAfterFirstPaint()
    {
        auto g = grid();
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        QSignalSpy totals(g.get(), &DataGrid::totalsChanged);
        g->load(*db, kList);
        QCOMPARE(totals.count(), 0);  // not before the first page is painted
        QVERIFY(totals.wait(5000));
        QCOMPARE(g->footerText(QStringLiteral("amount")), amountText([](int) { return true; }));
        QCOMPARE(g->rowCount(), kRows);
        QCOMPARE(totals.count(), 1);
    }

    void locateAndExportReadTheRest()
    {
        auto g = grid();
        g->load(*db, kList);
        g->sortBy(QStringLiteral("amount"), Qt::DescendingOrder);
        const int read = g->model()->rowCount();
        QVERIFY(!g->locate(QStringLiteral("code"), QStringLiteral("C99999")));
        QCOMPARE(g->model()->rowCount(), read);  // a miss reads no rows
        QVERIFY(g->locate(QStringLiteral("code"), QStringLiteral("C10005")));
        QCOMPARE(g->currentRow(), kRows - 5);
        QCOMPARE(g->currentValue(QStringLiteral("id")).toInt(), 5);
        // An index of the view or of the model names the same model row.
        QCOMPARE(g->modelRow(g->view()->currentIndex()), kRows - 5);
        QCOMPARE(g->modelRow(g->model()->index(kRows - 5, 0)), kRows - 5);

        QTemporaryDir dir;
        const QString xlsx = dir.filePath(QStringLiteral("list.xlsx"));
        g->hideColumns({QStringLiteral("qty")});
        g->exportToFile(xlsx);
        const SheetData back = ReadSpreadsheet(xlsx);
        QCOMPARE(back.rows.size(), kRows);
        QCOMPARE(back.rows.first().size(), 4);  // the hidden column is not exported
        QCOMPARE(back.rows.first().at(0).toInt(), kRows);
        QCOMPARE(back.rows.last().at(0).toInt(), 1);

        // Rows posted since the list was read sort before what is not read
        // yet: the export reads the list once, as it stands, not by pages
        // after the ones shown.
        g->load(*db, kList);  // still sorted by amount, highest first
        const int shown = g->model()->rowCount();
        QVERIFY(shown < kRows);
        for (int i = 1; i <= 5; ++i)
            db->exec(QStringLiteral("INSERT INTO grid_rows (id, code, name, qty, amount) VALUES (?, 'N', 'new', 0, ?)"), {kRows + i, 1e6 + i});
        const QList<QVariantList> out = g->outputRows();
        QSet<int> ids;
        for (const QVariantList& row : out)
            ids.insert(row.at(0).toInt());
        QCOMPARE(out.size(), kRows + 5);
        QCOMPARE(ids.size(), kRows + 5);
        QCOMPARE(out.first().at(0).toInt(), kRows + 5);  // in the grid's order
        QCOMPARE(g->model()->rowCount(), shown);        // what is shown stays
        db->exec(QStringLiteral("DELETE FROM grid_rows WHERE id > ?"), {kRows});
    }

    void failedReadsAreErrors()
    {
        // A paged list whose table is gone before the rest is read: no
        // count, value or search answers from what happened to be read.
        db->execRaw(QStringLiteral("CREATE TABLE grid_gone AS SELECT * FROM grid_rows"));
        auto g = grid();
        g->load(*db, QStringLiteral("SELECT id, code, name, qty, amount FROM grid_gone ORDER BY id"));
        QVERIFY(g->isPaged());
        db->execRaw(QStringLiteral("DROP TABLE grid_gone"));
        QVERIFY(!test::failure([&] { g->rowCount(); }).isEmpty());
        QVERIFY(!test::failure([&] { g->footerText(QStringLiteral("amount")); }).isEmpty());
        QVERIFY(!test::failure([&] { g->value(kRows - 1, QStringLiteral("id")); }).isEmpty());
        QVERIFY(!test::failure([&] { g->locate(QStringLiteral("code"), QStringLiteral("C12999")); }).isEmpty());
        QVERIFY(!test::failure([&] { g->outputRows(); }).isEmpty());
        QCOMPARE(g->value(0, QStringLiteral("id")).toInt(), 1);  // a row already read still answers

        // Where the grid starts the read, it shows the error itself.
        MessageLog::takeErrors();
        Tfrm_grddlg find(g.get(), QStringLiteral("code"));
        find.valueEdit()->setText(QStringLiteral("C12999"));
        find.locateButton()->setChecked(true);
        find.accept();
        const QStringList shown = MessageLog::takeErrors();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().startsWith(QStringLiteral("错误:")));
    }
};

HANLIN_GUI_TEST_MAIN(TstDataGrid)
#include "tst_datagrid.moc"
