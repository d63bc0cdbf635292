// The application shell as a user meets it: login, commands and their
// permissions, hosted tabs, grid settings, export and printing.
#include "common/commands.h"
#include "app/logindialog.h"
#include "app/mainwindow.h"
#include "app/session.h"
#include "app/tour.h"
#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/editguard.h"
#include "common/fieldsettings.h"
#include "data/gridsettings.h"
#include "common/hostedwindow.h"
#include "common/messages.h"
#include "data/spreadsheet.h"
#include "security/password.h"
#include "security/permissions.h"
#include "security/users.h"
#include "testdb.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using namespace hl;

namespace {

// A minimal hosted window with the object name Tfrm_test and a three-column grid registered as its
// settings grid. This lets the shell save and restore the grid's layout under that name.
class GridWindow : public HostedWindow {
public:
    explicit GridWindow(const QString& caption) : HostedWindow(QStringLiteral("Tfrm_test"), caption)
    {
        grid = new DataGrid(this);
        grid->setColumns({{QStringLiteral("no"), QStringLiteral("编号"), 80},
                          {QStringLiteral("name"), QStringLiteral("名称"), 120},
                          {QStringLiteral("amount"), QStringLiteral("金额"), 90, true}});
        setSettingsGrid(grid);
    }
    DataGrid* grid;
};

}  // namespace

class TstShell : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    qint64 adminId = 0;
    qint64 clerkId = 0;

    // The tests start their sessions here; cleanup() ends them, so a test only has to call
    // EndSession() itself when it switches operators partway through.
    MainWindow* startAs(qint64 id)
    {
        MainWindow* main = StartSession(*db, LoadSession(*db, id));
        main->resize(1000, 700);
        return main;
    }

private slots:
    void init()
    {
        // Every test gets its own database, an empty message log and questions answered yes. The
        // administrator is created first, then one operator with number "01", saved through the
        // administrator's session.
        db = test::fresh();
        MessageLog::setAutoAnswer(true);
        MessageLog::clear();
        adminId = SetFirstAdministrator(*db, QStringLiteral("admin-pw"));
        UserForm clerk;
        clerk.number = QStringLiteral("01");
        clerk.name = QStringLiteral("张伟");
        clerk.password = QStringLiteral("abc");
        clerkId = SaveUser(*db, test::administrator(), clerk);
    }
    void cleanup()
    {
        EndSession();
        db.reset();
    }

    void login_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::newRow("administrator") << "管理员" << "admin-pw" << true << "";
        QTest::newRow("operator") << "张伟" << "abc" << true << "";
        QTest::newRow("wrong password") << "张伟" << "abd" << false << "密码不正确，请重新录入!!!";
        QTest::newRow("unknown user") << "李四" << "abc" << false << "输入的用户名不存在,请重新输入";
        // The two quote-laden rows check that input is handled as plain text: the name is reported
        // as unknown and the password as wrong, never as a match.
        QTest::newRow("injection as name") << "' or '1'='1" << "x" << false << "输入的用户名不存在,请重新输入";
        QTest::newRow("injection as password") << "张伟" << "' or '1'='1" << false << "密码不正确，请重新录入!!!";
    }
    void login()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        LoginDialog dlg(*db);
        // Two names are offered: the administrator and the one operator created in init().
        QCOMPARE(dlg.nameBox()->count(), 2);
        QCOMPARE(dlg.nameBox()->itemText(0), QStringLiteral("张伟"));  // ordinary operators first
        // The name is typed into the editable box rather than picked from the list, so names that
        // do not exist reach the check as well.
        dlg.nameBox()->setEditText(name);
        dlg.passwordEdit()->setText(password);
        QTest::mouseClick(dlg.loginButton(), Qt::LeftButton);
        // The test reads result() right after the click, so the dialog must have decided by the
        // time the click returns.
        QCOMPARE(dlg.result() == QDialog::Accepted, accepted);
        QCOMPARE(MessageLog::last(), message);
        if (accepted)
            QCOMPARE(dlg.session().name, name);
    }

    void commandsFollowGrants()
    {
        MainWindow* main = startAs(clerkId);
        // Not granted: greyed, and refused when run all the same.
        QVERIFY(!main->action(QStringLiteral("act_cssz_ok"))->isEnabled());
        QVERIFY(!RunCommand(QStringLiteral("act_cssz_ok")));
        QCOMPARE(MessageLog::last(), QStringLiteral("错误:无此权限"));
        // Everyone keeps his own password; commands of later windows stay greyed.
        QVERIFY(main->action(QStringLiteral("act_yhmm_ok"))->isEnabled());
        QVERIFY(Allowed(QStringLiteral("win_dbsy")));  // navigation commands outside the catalogue
        QVERIFY(!main->action(QStringLiteral("act_wwcgx_ok"))->isEnabled());
        QCOMPARE(main->action(QStringLiteral("act_wwcgx_ok"))->toolTip(), QStringLiteral("此功能尚未提供"));
        // Administrator-only, even when granted.
        QList<Grant> grants = LoadGrants(*db, clerkId);
        // Only these two commands end up granted; every other grant in the list is switched off.
        for (Grant& g : grants)
            g.granted = g.name == QLatin1String("act_cssz_ok") || g.name == QLatin1String("act_yhyinfo_ok");
        SaveGrants(*db, test::administrator(), clerkId, grants);
        // The grants are already saved, but the checks below expect the actions to follow them
        // only after this call.
        main->applyPermissions();
        QVERIFY(main->action(QStringLiteral("act_cssz_ok"))->isEnabled());
        QVERIFY(!main->action(QStringLiteral("act_yhyinfo_ok"))->isEnabled());
        // The catalogue knows every command of the main window.
        QVERIFY(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM SYS_QXB1 WHERE QXMC LIKE 'act_%'")) >= 90);
        // The operator's session must end before the administrator's main window is started.
        EndSession();
        MainWindow* admin = startAs(adminId);
        QVERIFY(admin->action(QStringLiteral("act_yhyinfo_ok"))->isEnabled());
        QVERIFY(admin->action(QStringLiteral("act_cssz_ok"))->isEnabled());
    }

    void tabs()
    {
        MainWindow* main = startAs(adminId);
        NavigationWindow* nav = main->navigation();
        QTabWidget* pc = nav->tabs();
        QList<GridWindow*> windows;
        // kSparePages windows fill the frame, and the count check below expects that to be 10.
        for (int i = 0; i < NavigationWindow::kSparePages; ++i) {
            auto* w = new GridWindow(QStringLiteral("窗口%1").arg(i + 1));
            QVERIFY(main->host(w));
            windows << w;
        }
        QCOMPARE(nav->hostedCount(), 10);
        QPointer<GridWindow> eleventh = new GridWindow(QStringLiteral("窗口11"));
        // One window past the limit is refused with a message, and the hosted count stays at 10.
        QVERIFY(!main->host(eleventh));
        QCOMPARE(MessageLog::last(), QStringLiteral("页标签打开过多，会影响软件速度，请关闭几个窗体"));
        QCOMPARE(nav->hostedCount(), 10);
        // While windows are open the navigation window refuses to close and says so.
        QVERIFY(!nav->tryClose());
        QCOMPARE(MessageLog::last(), QStringLiteral("请关闭打开的窗体"));

        // Closing the active window activates the highest page still open.
        QCOMPARE(pc->currentIndex(), 10);
        // Page 0 is the navigation page, so ten windows occupy pages 1..10 and the last one hosted
        // is the current page.
        windows.takeLast()->close();
        QCOMPARE(pc->currentIndex(), 9);
        // Closing from the top down leaves page 1 current once only the first window remains.
        while (windows.size() > 1)
            windows.takeLast()->close();
        QCOMPARE(pc->currentIndex(), 1);
        windows.takeLast()->close();
        QCOMPARE(pc->currentIndex(), 0);  // back to the navigation page
        QCOMPARE(nav->hostedCount(), 0);

        // A command that hosts a window after the navigation window was closed opens it again.
        QVERIFY(nav->tryClose());
        // Pending events and deferred deletes are run so the closed navigation window is really
        // gone before hosting again.
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(main->host(new GridWindow(QStringLiteral("再次"))));
        QVERIFY(main->navigation());
        QCOMPARE(main->navigation()->hostedCount(), 1);

        // Closed again, the frame shows its background; a click there opens "业务草稿".
        main->navigation()->hostedWindows().first()->close();
        QVERIFY(main->navigation()->tryClose());
        // Deferred deletes are run before checking that navigation() has become null.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!main->navigation());
        // With no navigation window, the central widget is the background named RzBackground1, and
        // clicking it is expected to open Tfrm_djcgxx.
        QCOMPARE(main->centralWidget()->objectName(), QStringLiteral("RzBackground1"));
        QTest::mouseClick(main->centralWidget(), Qt::LeftButton);
        QApplication::processEvents();
        QVERIFY(main->navigation());
        QCOMPARE(main->navigation()->hostedWindows().first()->objectName(), QStringLiteral("Tfrm_djcgxx"));
    }

    // A page whose last window is closed but not yet deleted hosts the next
    // one alone: the tab knows its own window.
    void reopenedTabHostsOneWindow()
    {
        MainWindow* main = startAs(adminId);
        NavigationWindow* nav = main->navigation();
        QPointer<GridWindow> first = new GridWindow(QStringLiteral("物品管理"));
        QVERIFY(main->host(first));
        // The page is remembered so the test can show that the second window lands on the same
        // page.
        QWidget* page = first->parentWidget();
        first->close();  // deleted later, when the events are run
        // The QPointer is still set because the deferred deletion has not run yet.
        QVERIFY(first);
        auto* second = new GridWindow(QStringLiteral("客户资料管理"));
        QVERIFY(main->host(second));
        QCOMPARE(second->parentWidget(), page);
        QVERIFY(nav->hostedWindows() == QList<HostedWindow*>{second});
        // The page's layout holds only the second window, even though the closed one still exists.
        QCOMPARE(page->layout()->count(), 1);
        QVERIFY(!first->isVisible());
        nav->closeActive();  // the tab's own window, not the one left over
        QCOMPARE(nav->hostedCount(), 0);
        QVERIFY(!second->isVisible());
    }

    // Each command of the menu and the tool bar opens its own window.
    void menusOpenTheirWindows()
    {
        MainWindow* main = startAs(adminId);
        NavigationWindow* nav = main->navigation();
        // Opens a window by clicking a button or triggering an action, and returns the object name
        // of the last window seen. That is either a modal window caught by the timer or a hosted
        // one. Hosted windows are closed so the next command starts with none.
        auto opened = [&](QAbstractButton* button, QAction* action) {
            QString name;
            QTimer modal;  // a modal window is closed as soon as it shows
            modal.setSingleShot(true);
            connect(&modal, &QTimer::timeout, &modal, [&] {
                if (QWidget* w = QApplication::activeModalWidget()) {
                    name = w->objectName();
                    w->close();
                }
            });
            // A zero timer fires inside the modal window's own event loop, so closing the window
            // there lets the click or trigger return.
            modal.start(0);
            if (button)
                button->click();
            else
                action->trigger();
            modal.stop();
            // A hosted window's name overrides a modal one, and each hosted window is closed to
            // empty the frame.
            for (HostedWindow* w : nav->hostedWindows()) {
                name = w->objectName();
                w->close();
            }
            return name;
        };
        const QList<QPair<QString, QString>> menu{{QStringLiteral("初始应收"), QStringLiteral("Tfrm_ysyfcs")},
                                                  {QStringLiteral("初始应付"), QStringLiteral("Tfrm_ysyfcs1")},
                                                  {QStringLiteral("订单查询"), QStringLiteral("Tfrm_xsddgl")}};
        for (const auto& [caption, window] : menu) {
            QAction* action = nullptr;
            // Actions are matched by caption and must carry a "command" property; if several
            // match, the last one wins.
            for (QAction* a : main->findChildren<QAction*>())
                if (a->text() == caption && a->property("command").isValid())
                    action = a;
            QVERIFY2(action && action->isEnabled(), qPrintable(caption));
            QCOMPARE(opened(nullptr, action), window);
        }
        QAbstractButton* orders = nullptr;
        for (QToolButton* b : nav->findChildren<QToolButton*>())
            if (b->text() == QStringLiteral("销售订单"))
                orders = b;
        QVERIFY(orders && orders->isEnabled());
        QCOMPARE(opened(orders, nullptr), QStringLiteral("Tfrm_xsddgl"));
    }

    void gridSettingsPerOperator()
    {
        MainWindow* main = startAs(adminId);
        auto* w = new GridWindow(QStringLiteral("设置"));
        main->host(w);
        // Hide the name column, widen the amount column and move it to the front. Closing the
        // window is expected to store this layout for the current operator.
        w->grid->view()->setColumnHidden(1, true);
        w->grid->view()->setColumnWidth(2, 150);
        w->grid->view()->horizontalHeader()->moveSection(2, 0);
        QVERIFY(w->close());

        auto* again = new GridWindow(QStringLiteral("设置"));
        main->host(again);
        // The restored layout is checked only after pending events have run.
        QApplication::processEvents();
        QVERIFY(again->grid->view()->isColumnHidden(1));
        QCOMPARE(again->grid->view()->columnWidth(2), 150);
        QCOMPARE(again->grid->view()->horizontalHeader()->visualIndex(2), 0);
        again->close();

        // Another operator still sees the design.
        App().session = LoadSession(*db, clerkId);
        auto* other = new GridWindow(QStringLiteral("设置"));
        main->host(other);
        QApplication::processEvents();
        QVERIFY(!other->grid->view()->isColumnHidden(1));
        other->close();
    }

    void closingProtocolAndLogout()
    {
        // A window that always reports unsaved changes, so every attempt to close it asks first.
        struct Editing : GridWindow {
            using GridWindow::GridWindow;
            bool hasUnsavedChanges() const override { return true; }
        };
        MainWindow* main = startAs(adminId);
        int restarts = 0;
        // The restart callback stands in for restarting the program and only counts how often it
        // is called.
        main->setRestart([&] { ++restarts; });
        auto* w = new Editing(QStringLiteral("编辑中"));
        main->host(w);
        // The user answers "no": the window stays, and so does the session.
        MessageLog::setAutoAnswer(true, false);
        // The answer is no, so logging out stops at the question about the editing window.
        main->logout();
        QCOMPARE(restarts, 0);
        QCOMPARE(main->navigation()->hostedCount(), 1);
        QCOMPARE(MessageLog::last(), QStringLiteral("数据已经修改，没有保存，确定关闭吗？"));
        // "yes": the window closes, then the program starts again at its login.
        MessageLog::setAutoAnswer(true, true);
        main->logout();
        QCOMPARE(restarts, 1);
        QCOMPARE(main->navigation()->hostedCount(), 0);
    }

    void entryWindowsAskBeforeLosingEdits()
    {
        QDialog dlg;
        auto* edit = new QLineEdit(&dlg);
        edit->setText(QStringLiteral("填好的值"));  // filled by the window: no edit yet
        EditGuard guard(&dlg);
        // arm() treats the dialog as it is now as saved, so the text set above does not count as
        // an edit.
        guard.arm();
        // Nothing has changed since arm(), so discarding is allowed without any question.
        QVERIFY(guard.confirmDiscard());
        MessageLog::clear();
        // A typed key counts as an edit; with the answer set to no, confirmDiscard() returns
        // false.
        QTest::keyClicks(edit, QStringLiteral("x"));
        MessageLog::setAutoAnswer(true, false);
        QVERIFY(!guard.confirmDiscard());
        QCOMPARE(MessageLog::last(), QStringLiteral("数据已经修改，没有保存，确定关闭吗？"));
        guard.arm();  // after a save
        QVERIFY(guard.confirmDiscard());
        // Answers go back to yes.
        MessageLog::setAutoAnswer(true, true);
    }

    void sortDirectionPerGrid()
    {
        DataGrid a, b;
        for (DataGrid* g : {&a, &b}) {
            g->setColumns({{QStringLiteral("n"), QStringLiteral("数"), 60}});
            // The rows are 1, 3 and 2 in that order, so sorting either way changes the first row.
            g->setRows({{1}, {3}, {2}});
            g->resize(300, 200);
            g->show();
            QVERIFY(QTest::qWaitForWindowExposed(g));
        }
        auto first = [](DataGrid& g) { return g.view()->model()->index(0, 0).data(Qt::EditRole).toInt(); };
        // Point (20, 5) lies inside the only header section. Each grid keeps its own sort
        // direction, so the first click on b still sorts descending.
        QTest::mouseClick(a.view()->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
        QCOMPARE(first(a), 3);  // the first click sorts descending
        QTest::mouseClick(a.view()->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
        QCOMPARE(first(a), 1);
        // The other grid has its own direction.
        QTest::mouseClick(b.view()->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
        QCOMPARE(first(b), 3);
    }

    void fieldSettingsDialog()
    {
        MainWindow* main = startAs(adminId);
        Q_UNUSED(main);
        const QString window = QStringLiteral("Tfrm_test");
        // Two columns are stored for the administrator, under the same window name GridWindow
        // uses.
        SaveGridSettings(*db, window, App().session.name,
                         {{QStringLiteral("no"), QStringLiteral("编号"), true, 80, false, 0},
                          {QStringLiteral("name"), QStringLiteral("名称"), true, 120, false, 1}});
        {
            // "关闭" keeps the old settings.
            Tfrm_sfields dlg(*db, window, App().session.name);
            // The caption in row 1 is edited in the dialog's model, with column BCH looked up by
            // name.
            dlg.grid()->model()->setRaw(1, dlg.grid()->model()->fieldIndex(QStringLiteral("BCH")), QStringLiteral("改过"));
            dlg.reject();
            // After reject() the stored caption is still the old one.
            QCOMPARE(LoadGridSettings(*db, window, App().session.name).at(1).caption, QStringLiteral("名称"));
        }
        Tfrm_sfields dlg(*db, window, App().session.name);
        QCOMPARE(dlg.grid()->rowCount(), 2);
        dlg.grid()->model()->setRaw(1, dlg.grid()->model()->fieldIndex(QStringLiteral("BCH")), QStringLiteral("物品名称"));
        // Saving through the button accepts the dialog and stores the new caption.
        QTest::mouseClick(dlg.saveButton(), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // Kept, and shown by a window opened afterwards.
        auto* w = new GridWindow(QStringLiteral("设置"));
        // The window is hosted through App().host, which is set once the session has started.
        App().host->host(w);
        QCOMPARE(w->grid->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("物品名称"));
        w->close();
    }

    // A window that cannot read its rows fails the tour, which names it.
    void tourNamesAFailingWindow()
    {
        // With the table gone, every window that reads it fails. The tour returns 1 and lists
        // those windows under a prefix.
        db->execRaw(QStringLiteral("DROP TABLE JC_BB"));  // the currency list has nothing to read
        QTemporaryDir dir;
        QStringList failures;
        QCOMPARE(RunScreenshotTour(*db, dir.path(), &failures), 1);
        // The currency list and the currency choices of the unit entry and the document windows; nothing else.
        QVERIFY(failures.size() >= 2);
        // Each failure must carry one of the three prefixes and name the dropped table.
        for (const QString& f : failures)
            QVERIFY2((f.startsWith(QStringLiteral("reference: ")) || f.startsWith(QStringLiteral("units: ")) || f.startsWith(QStringLiteral("stock: ")))
                         && f.contains(QStringLiteral("JC_BB")),
                     qPrintable(f));
        // Screens that do not read the table are still written, the login screen included.
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("01_login.png"))));
    }

    void exportAndPrint()
    {
        DataGrid grid;
        grid.setColumns({{QStringLiteral("no"), QStringLiteral("编号"), 80},
                         {QStringLiteral("name"), QStringLiteral("名称"), 120},
                         {QStringLiteral("amount"), QStringLiteral("金额"), 90, true},
                         {QStringLiteral("day"), QStringLiteral("日期"), 90}});
        grid.setRows({{QStringLiteral("K001"), QStringLiteral("华盛机械有限公司"), 1234.5, QDate(2024, 1, 5)},
                      {QStringLiteral("K002"), QStringLiteral("远航物流"), 0.25, QVariant()}});
        // The hidden date column must be left out of both the export and the print.
        grid.view()->setColumnHidden(3, true);  // only what is shown goes out
        QTemporaryDir dir;
        const QString xlsx = dir.filePath(QStringLiteral("list.xlsx"));
        grid.exportToFile(xlsx);
        const SheetData back = ReadSpreadsheet(xlsx);
        // The headers read back are the visible captions, in column order.
        QCOMPARE(back.headers, QStringList({"编号", "名称", "金额"}));
        QCOMPARE(back.rows.size(), 2);
        QCOMPARE(back.rows.at(0).at(1).toString(), QStringLiteral("华盛机械有限公司"));
        QCOMPARE(back.rows.at(0).at(2).toDouble(), 1234.5);
        QCOMPARE(back.rows.at(1).at(0).toString(), QStringLiteral("K002"));

        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        grid.printToPdf(pdf, QStringLiteral("客户列表"));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(4) == "%PDF");
        // A real PDF starts with "%PDF" and is well over 1000 bytes long.
        QVERIFY(f.size() > 1000);
        // A PDF that cannot be written reports it.
        QVERIFY_THROWS_EXCEPTION(Error, grid.printToPdf(dir.filePath(QStringLiteral("missing/list.pdf")), QStringLiteral("客户列表")));

        DataGrid empty;
        // An empty grid refuses to export by throwing Error, and printing it returns false with a
        // message.
        QVERIFY_THROWS_EXCEPTION(Error, empty.exportToFile(dir.filePath(QStringLiteral("none.xlsx"))));
        QVERIFY(!empty.printWithPreview(nullptr, QStringLiteral("x")));
        QCOMPARE(MessageLog::last(), QStringLiteral("没有要打印的记录"));
    }
};

HANLIN_GUI_TEST_MAIN(TstShell)
#include "tst_shell.moc"
