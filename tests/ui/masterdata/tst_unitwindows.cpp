// The unit list as a user meets it: the customer list in its tab, drill-down
// into a group, back, and moving a unit to another group by cut and paste.
#include "app/mainwindow.h"
#include "app/session.h"
#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "maintenance/demodata.h"
#include "security/password.h"
#include "masterdata/units.h"
#include "security/users.h"
#include "testdb.h"
#include "masterdata/unitlistwindow.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>

using namespace hl;

// Each test starts on a fresh demo company with an administrator's session, hosting the unit list
// through `App().host`.
class TstUnitWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;

    // Scans the grid's model rows by the `dw_no` column; returns -1 when no row has that number.
    int rowOf(DataGrid* grid, const QString& number)
    {
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->value(r, QStringLiteral("dw_no")).toString() == number)
                return r;
        return -1;
    }

private slots:
    void init()
    {
        db = test::fresh();
        LoadDemoCompany(*db);
        MessageLog::setAutoAnswer(true);
        const qint64 admin = SetFirstAdministrator(*db, QStringLiteral("pw"));
        StartSession(*db, LoadSession(*db, admin));
    }
    void cleanup()
    {
        EndSession();
        db.reset();
    }

    void drillDownAndPaste()
    {
        auto* w = new UnitListWindow(QStringLiteral("K"), false, false);
        QVERIFY(App().host->host(w));
        DataGrid* grid = w->grid();
        // The top level of the customer list: the group "客户".
        QCOMPARE(grid->rowCount(), 1);
        grid->setCurrentRow(0);
        w->drillDown();
        // Drilling into the single top-level group makes its code, 00001, the current level.
        QCOMPARE(w->level(), QStringLiteral("00001"));
        QCOMPARE(grid->rowCount(), 6);

        // A region group under the customers; K006 is moved into it.
        UnitForm region = NewUnitForm(QStringLiteral("K"), QStringLiteral("00001"));
        region.name = QStringLiteral("华东客户");
        const qint64 regionId = SaveUnit(*db, test::administrator(), region, {});
        UnitForm branch = NewUnitForm(QStringLiteral("K"), db->scalar(QStringLiteral("SELECT dw_bcbm FROM JC_DWINFO WHERE ID = ?"), {regionId}).toString());
        branch.name = QStringLiteral("华东分部");
        SaveUnit(*db, test::administrator(), branch, {});
        const QString regionCode = db->scalar(QStringLiteral("SELECT dw_bcbm FROM JC_DWINFO WHERE ID = ?"), {regionId}).toString();
        // The two units were saved outside the window, so the grid is reloaded: 6 rows plus the
        // region make 7.
        w->reload();
        QCOMPARE(grid->rowCount(), 7);

        const int k006 = rowOf(grid, QStringLiteral("K006"));
        QVERIFY(k006 >= 0);
        grid->setCurrentRow(k006);
        // K006 is made both the current and the selected row before the cut.
        grid->view()->selectionModel()->select(grid->view()->currentIndex(),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        w->cut();
        // Finds the region by name; if several rows matched, the last one would stay current.
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->value(r, QStringLiteral("dw_mc")).toString() == QStringLiteral("华东客户"))
                grid->setCurrentRow(r);
        w->drillDown();
        QCOMPARE(w->level(), regionCode);
        // Pastes into the current level, the region, which now holds 2 rows.
        w->paste();
        QCOMPARE(grid->rowCount(), 2);  // the branch and the moved customer
        const QString moved = db->scalar(QStringLiteral("SELECT dw_bcbm FROM JC_DWINFO WHERE dw_no = 'K006'")).toString();
        QVERIFY(moved.startsWith(regionCode));  // re-coded under its new group
        // Back at 00001, the count is 6 again: 7 minus the moved K006.
        w->goBack();
        QCOMPARE(w->level(), QStringLiteral("00001"));
        QCOMPARE(grid->rowCount(), 6);
        w->close();
    }
};

HANLIN_GUI_TEST_MAIN(TstUnitWindows)
#include "tst_unitwindows.moc"
