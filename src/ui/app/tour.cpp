/*
 * Drives the application through a scripted screenshot tour: it logs in as the first
 * administrator, starts a session, and pictures the main window's shortcut pages and menus, a
 * hosted tab, the wait window, each subsystem's tour windows, two management tabs, the grid
 * dialogs and a print preview. Shots owns the output folder, numbers each picture and collects
 * every failure. Each part runs inside Shots::step, so an exception is recorded and the tour goes
 * on. Errors that windows report through MessageLog are drained after each window opens and become
 * failures too. The collected failures decide the exit code and are copied to the caller's list on
 * every return.
 */
#include "app/tour.h"

#include "app/logindialog.h"
#include "app/mainwindow.h"
#include "app/parameterwindow.h"
#include "app/session.h"
#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/griddialogs_tour.h"
#include "common/hostedwindow.h"
#include "common/messages.h"
#include "masterdata/drawingwindows.h"
#include "masterdata/itemsetchooser.h"
#include "masterdata/itemwindows.h"
#include "masterdata/pricewindows.h"
#include "masterdata/referencewindows.h"
#include "masterdata/unitwindows.h"
#include "print/templatedesigner.h"
#include "print/printtour.h"
#include "data/database.h"
#include "security/password.h"
#include "security/securitywindows.h"
#include "stock/stockwindows.h"
#include "finance/financewindows.h"
#include "maintenance/healthwindows.h"
#include "maintenance/maintenancewindows.h"
#include "finance/statementwindows.h"
#include "security/users.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QTextStream>
#include <QVBoxLayout>
#include <QThread>

namespace hl {

namespace {

// Takes the pictures and keeps a list of what went wrong, so that a window
// that fails to open or a picture that cannot be saved fails the tour.
class Shots {
public:
    explicit Shots(const QString& folder) : dir_(folder)
    {
        // A folder that cannot be made is a failure, and RunScreenshotTour then stops at its isDir
        // check.
        if (!dir_.mkpath(QStringLiteral(".")))
            failed(folder, QStringLiteral("folder cannot be made"));
        // Only the pictures of an earlier tour: NN_name.png.
        static const QRegularExpression earlier(QStringLiteral("^\\d{2,}_.+\\.png$"));
        // Only PNGs matching the pattern are removed: "03_login.png" and "112_menu_x.png" go,
        // while "logo.png" and print.pdf stay.
        for (const QString& old : dir_.entryList({QStringLiteral("*.png")}, QDir::Files))
            if (earlier.match(old).hasMatch())
                dir_.remove(old);
    }
    // Pictures one window as the next numbered PNG. A null window, an error logged while it
    // opened, or a grab or save that fails each adds a failure, and only a saved file is printed
    // on standard output.
    void take(QWidget* w, const QString& name)
    {
        if (!w) {
            failed(name, QStringLiteral("window did not open"));
            return;
        }
        // A window that was made but not yet shown is shown here, so that it is laid out and
        // painted before the grab.
        if (!w->isVisible())
            w->show();
        // Five rounds of event processing with 20 ms pauses, about 100 ms in all, let layouts,
        // paints and queued calls (such as a grid's deferred totals) finish before the grab.
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QThread::msleep(20);
        }
        // A window that reported an error while opening (its rows could not be read) failed.
        for (const QString& error : MessageLog::takeErrors())
            failed(name, error);
        // n_ is raised before use and padded to two digits: the first picture named "login"
        // becomes "01_login.png" and the hundredth becomes "100_..."; all of them still match the
        // pattern the constructor clears.
        const QString file = dir_.filePath(QStringLiteral("%1_%2.png").arg(++n_, 2, 10, QLatin1Char('0')).arg(name));
        const QPixmap picture = w->grab();
        // A null grab and a failed write are both failures, and the message names the path the
        // file should have gone to.
        if (picture.isNull() || !picture.save(file)) {
            failed(name, QStringLiteral("picture not saved to ") + file);
            return;
        }
        QTextStream(stdout) << file << '\n';
    }
    // Runs one part of the tour; an error there is noted and the tour goes on.
    template <class F>
    void step(const QString& name, F&& f)
    {
        // Only Error and std::exception are caught; anything else that is thrown still leaves the
        // tour.
        try {
            f();
        } catch (const Error& e) {
            failed(name, e.text());
        } catch (const std::exception& e) {
            failed(name, QString::fromLocal8Bit(e.what()));
        }
    }
    // Failures are kept as "part: reason" in the order they happened, and duplicates are kept.
    void failed(const QString& name, const QString& why) { failures_ << name + QStringLiteral(": ") + why; }
    // Names what failed on standard error; 0 when nothing did.
    const QStringList& failures() const { return failures_; }
    // Prints every failure on standard error each time it is called, then gives the exit code: 0
    // with no failures, 1 otherwise.
    int result() const
    {
        QTextStream err(stderr);
        for (const QString& f : failures_)
            err << "tour failed: " << f << '\n';
        return failures_.isEmpty() ? 0 : 1;
    }

private:
    QDir dir_;
    int n_ = 0;
    QStringList failures_;
};

// The operators as rows of a grid with these fields.
QList<QVariantList> OperatorRows(Database& db, bool withDepartment)
{
    // Builds one row per user from ListUsers, in its order: number and name, plus the department
    // when the grid has that third column.
    QList<QVariantList> rows;
    for (const UserRow& u : ListUsers(db)) {
        QVariantList row{u.number, u.name};
        if (withDepartment)
            row << u.department;
        rows << row;
    }
    return rows;
}

// "数据体检" over breaches planted in a transaction that is rolled back: the
// demo data stays as it was. The planting lives here, not in the window.
QWidget* HealthBreachesWindow(Database& db)
{
    QList<HealthBreach> found;
    {
        // The planted changes and the check share this transaction; the breaches are copied into
        // found before the block ends, so they outlive the rollback.
        Transaction t(db);
        // The smallest warehouse id in the balance table, then the smallest item id within that
        // warehouse, pick one existing balance row whose quantity is raised by 7.
        const qint64 warehouse = db.queryInt(QStringLiteral("SELECT MIN(ckid) FROM hl_stock_balance"));
        const qint64 item = db.queryInt(QStringLiteral("SELECT MIN(wpid) FROM hl_stock_balance WHERE ckid = ?"), {warehouse});
        db.exec(QStringLiteral("UPDATE hl_stock_balance SET quantity = quantity + 7 WHERE ckid = ? AND wpid = ?"), {warehouse, item});
        // Two more single-row changes, each on the row with the smallest ID among those matching
        // the condition; when no row matches, the subquery is NULL and nothing changes.
        db.exec(QStringLiteral("UPDATE JC_WPINFO SET WP_SFXJ = '' WHERE ID = (SELECT MIN(ID) FROM JC_WPINFO WHERE WP_SFXJ = '*')"));
        db.exec(QStringLiteral("UPDATE dbjl SET shy = '' WHERE ID = (SELECT MIN(ID) FROM dbjl WHERE sh = 1)"));
        found = RunHealthCheck(db);
    }
    auto* broken = new HealthWindow;
    // The window is not deleted on close, because tourOf closes and then deletes each window
    // itself and would otherwise delete it twice.
    broken->setAttribute(Qt::WA_DeleteOnClose, false);
    broken->setObjectName(QStringLiteral("Tfrm_sjtj_breaches"));
    broken->resize(1000, 560);
    broken->showBreaches(found);
    return broken;
}

}  // namespace

// Every early return still passes through shots.result() and the Report destructor.
int RunScreenshotTour(Database& db, const QString& folder, QStringList* failures)
{
    Shots shots(folder);
    // Report is declared after shots, so it is destroyed first and copies the failures into the
    // caller's list while shots is still alive, on every return path; a null list is left alone.
    struct Report {
        Shots& s;
        QStringList* out;
        ~Report()
        {
            if (out)
                *out = s.failures();
        }
    } report{shots, failures};
    // When the folder could not be made, the only failure is the one the constructor noted, and
    // the exit code is 1.
    if (!QFileInfo(folder).isDir())
        return shots.result();
    // The log is cleared after auto answer is set, so that later takeErrors calls return only
    // errors raised during the tour.
    MessageLog::setAutoAnswer(true);
    MessageLog::clear();
    // The password is tied to the process id, so each run on a fresh database gets its own.
    const QString password = QStringLiteral("tour-%1").arg(QCoreApplication::applicationPid());
    shots.step(QStringLiteral("login"), [&] {
        // On an empty database the first-administrator dialog is filled, pictured and accepted.
        // The login dialog is only pictured and never accepted, because the session is started
        // directly below.
        if (!HasAnyUser(db)) {
            FirstAdministratorDialog first(db);
            first.passwordEdit()->setText(password);
            first.confirmEdit()->setText(password);
            shots.take(&first, QStringLiteral("first_administrator"));
            first.accept();
        }
        LoginDialog login(db);
        shots.take(&login, QStringLiteral("login"));
    });
    // An id of 0 means no administrator exists, for example when the dialog above failed, and
    // nothing can be toured then.
    const qint64 adminId = FirstAdministratorId(db);
    if (!adminId) {
        shots.failed(QStringLiteral("login"), QStringLiteral("no administrator to log in with"));
        return shots.result();
    }
    MainWindow* main = nullptr;
    // An exception from LoadSession or StartSession is recorded by step and leaves main null,
    // which ends the tour.
    shots.step(QStringLiteral("session"), [&] { main = StartSession(db, LoadSession(db, adminId)); });
    if (!main)
        return shots.result();
    main->resize(1280, 800);
    main->show();
    // The shortcut pages are either a QTabWidget named pc2 inside the first navigation tab or that
    // first tab itself. Each page is selected in turn and the main window is pictured with the
    // page's tab text in the file name.
    auto* shortcuts = main->navigation()->tabs()->widget(0)->findChild<QTabWidget*>(QStringLiteral("pc2"));
    if (!shortcuts)
        shortcuts = qobject_cast<QTabWidget*>(main->navigation()->tabs()->widget(0));
    if (!shortcuts)
        shots.failed(QStringLiteral("main"), QStringLiteral("no shortcut pages"));
    for (int i = 0; shortcuts && i < shortcuts->count(); ++i) {
        shortcuts->setCurrentIndex(i);
        shots.take(main, QStringLiteral("main_") + shortcuts->tabText(i));
    }
    for (QAction* top : main->menuBar()->actions()) {
        QMenu* menu = top->menu();
        if (!menu)
            continue;
        // Each top-level menu is popped up near the main window's top-left corner, pictured and
        // hidden again; actions without a menu are skipped.
        menu->popup(main->mapToGlobal(QPoint(20, 30)));
        QString title = top->text();
        // The title is cut at its first '(': "File(F)" gives "menu_File", and a title without '('
        // is used whole.
        title = title.left(title.indexOf(QLatin1Char('(')) < 0 ? title.size() : title.indexOf(QLatin1Char('(')));
        shots.take(menu, QStringLiteral("menu_") + title);
        menu->hide();
    }

    shots.step(QStringLiteral("hosted_tab"), [&] {
        // A management window hosted in a tab, and the wait window.
        auto* hosted = new HostedWindow(QStringLiteral("Tfrm_tour"), QStringLiteral("业务员列表"));
        auto* grid = new DataGrid(hosted);
        auto* layout = new QVBoxLayout(hosted);
        layout->addWidget(grid);
        grid->setColumns({{QStringLiteral("kh_no"), QStringLiteral("编号"), 80}, {QStringLiteral("kh_xm"), QStringLiteral("姓名"), 120}});
        grid->setRows(OperatorRows(db, false));
        // A refused host ends this part with its own failure and no picture.
        if (!main->host(hosted)) {
            shots.failed(QStringLiteral("hosted_tab"), QStringLiteral("not hosted"));
            return;
        }
        shots.take(main, QStringLiteral("hosted_tab"));
        hosted->close();
        // The wait scope lasts to the end of this lambda. The wait window is found among the
        // visible top-level widgets by its title, and when none is found take(nullptr) records
        // that it did not open.
        WaitScope wait(QStringLiteral("正在保存，请处理"));
        QWidget* waitWindow = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == QStringLiteral("请稍等...") && w->isVisible())
                waitWindow = w;
        shots.take(waitWindow, QStringLiteral("wait"));
    });

    // Each subsystem's windows, made, pictured and closed one by one.
    auto tourOf = [&](const QString& part, const std::function<QList<QWidget*>()>& make) {
        // Errors from making the windows are drained before any picture is taken, so they are
        // charged to the part and not to its first window; an empty list is itself a failure.
        shots.step(part, [&] {
            const QList<QWidget*> windows = make();
            for (const QString& error : MessageLog::takeErrors())
                shots.failed(part, error);
            if (windows.isEmpty())
                shots.failed(part, QStringLiteral("no windows"));
            for (QWidget* w : windows) {
                // The picture is named after the window's objectName, so a tour window needs an
                // object name to get a readable file name.
                shots.take(w, w->objectName());
                w->close();
                // Each window is closed and deleted before the next one is pictured.
                delete w;
            }
        });
    };
    // The parameter window is appended to the security windows and toured with them.
    tourOf(QStringLiteral("security"), [&] { return CreateSecurityWindowsForTour(main, adminId) << new ParameterWindow(main); });
    tourOf(QStringLiteral("reference"), [&] { return CreateReferenceWindowsForTour(main); });
    tourOf(QStringLiteral("drawings"), [&] { return CreateDrawingWindowsForTour(main); });
    tourOf(QStringLiteral("units"), [&] { return CreateUnitWindowsForTour(main); });
    tourOf(QStringLiteral("items"), [&] { return CreateItemWindowsForTour(main); });
    tourOf(QStringLiteral("prices"), [&] { return CreatePriceWindowsForTour(main); });
    tourOf(QStringLiteral("stock"), [&] { return CreateStockWindowsForTour(main); });
    tourOf(QStringLiteral("finance"), [&] { return CreateFinanceWindowsForTour(main); });
    tourOf(QStringLiteral("maintenance"), [&] { return CreateMaintenanceWindowsForTour(main); });
    tourOf(QStringLiteral("health breaches"), [&] { return QList<QWidget*>{HealthBreachesWindow(db)}; });
    tourOf(QStringLiteral("item set"), [&] { return QList<QWidget*>{new ItemSetWindow(ItemSetRequest{QStringLiteral("物品选择"), std::nullopt}, main)}; });
    tourOf(QStringLiteral("designer"), [&] { return CreatePrintWindowsForTour(main); });
    // The print tours return their own failure texts, and each one becomes a failure of "prints".
    shots.step(QStringLiteral("prints"), [&] {
        for (const QString& f : PrintDocumentsForTour(db, folder))
            shots.failed(QStringLiteral("prints"), f);
        for (const QString& f : PrintStatementsForTour(db, folder))
            shots.failed(QStringLiteral("prints"), f);
    });

    // Management windows in their tabs.
    auto hostedTour = [&](const QString& name, const std::function<void()>& open) {
        // Opens one management window through the global functions, checks that the navigation now
        // hosts something, and afterwards closes every hosted window so that the next check starts
        // from zero.
        shots.step(name, [&] {
            open();
            if (main->navigation()->hostedCount() == 0)
                shots.failed(name, QStringLiteral("window did not open"));
            else
                shots.take(main, name);
            main->closeHostedWindows();
        });
    };
    hostedTour(QStringLiteral("Tfrm_wpfl_tab"), [] { OpenItemManagement(); });
    hostedTour(QStringLiteral("Tfrm_khinfo_tab"), [] { OpenUnitList(QStringLiteral("K")); });

    shots.step(QStringLiteral("grid dialogs"), [&] {
        // A three-column grid of operators on the stack feeds the grid dialogs, the PDF print and
        // the preview; it must outlive the preview, which renders from it.
        DataGrid sample;
        sample.setColumns({{QStringLiteral("kh_no"), QStringLiteral("编号"), 80},
                           {QStringLiteral("kh_xm"), QStringLiteral("姓名"), 120},
                           {QStringLiteral("kh_bmmc"), QStringLiteral("部门"), 120}});
        sample.setRows(OperatorRows(db, true));
        for (QWidget* w : CreateGridDialogsForTour(main, &sample)) {
            shots.take(w, w->objectName());
            w->close();
            delete w;
        }
        // print.pdf goes into the tour folder. The constructor's pattern matches only PNGs, so an
        // old PDF is overwritten rather than removed.
        sample.printToPdf(QDir(folder).filePath(QStringLiteral("print.pdf")), QStringLiteral("业务员打印"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageOrientation(QPageLayout::Landscape);
        QPrintPreviewDialog preview(&printer, main);
        // Rendering runs inside the preview's signal; wrapping it in step records a render error
        // as a print_preview failure instead of letting it escape the signal.
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [&](QPrinter* p) { shots.step(QStringLiteral("print_preview"), [&] { sample.render(p, QStringLiteral("业务员打印")); }); });
        preview.resize(900, 700);
        // take shows the preview without exec, so it is pictured and then destroyed at the end of
        // the lambda.
        shots.take(&preview, QStringLiteral("print_preview"));
    });
    // The session ends before the result is computed; failures already recorded are unaffected.
    EndSession();
    return shots.result();
}

}  // namespace hl
