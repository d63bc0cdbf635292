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
#include "masterdata/itemwindows.h"
#include "masterdata/referencewindows.h"
#include "masterdata/unitwindows.h"
#include "data/database.h"
#include "security/password.h"
#include "security/securitywindows.h"
#include "security/users.h"

#include <QApplication>
#include <QDir>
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

class Shots {
public:
    explicit Shots(const QString& folder) : dir_(folder)
    {
        dir_.mkpath(QStringLiteral("."));
        for (const QString& old : dir_.entryList({QStringLiteral("*.png")}, QDir::Files))
            dir_.remove(old);
    }
    void take(QWidget* w, const QString& name)
    {
        if (!w->isVisible())
            w->show();
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QThread::msleep(20);
        }
        const QString file = dir_.filePath(QStringLiteral("%1_%2.png").arg(++n_, 2, 10, QLatin1Char('0')).arg(name));
        w->grab().save(file);
        QTextStream(stdout) << file << '\n';
    }

private:
    QDir dir_;
    int n_ = 0;
};

}  // namespace

int RunScreenshotTour(Database& db, const QString& folder)
{
    Shots shots(folder);
    MessageLog::setAutoAnswer(true);
    const QString password = QStringLiteral("tour-%1").arg(QCoreApplication::applicationPid());
    if (db.queryInt(QStringLiteral("SELECT COUNT(*) FROM kh_yhyinfo")) == 0) {
        FirstAdministratorDialog first(db);
        first.passwordEdit()->setText(password);
        first.confirmEdit()->setText(password);
        shots.take(&first, QStringLiteral("first_administrator"));
        first.accept();
    }
    {
        LoginDialog login(db);
        shots.take(&login, QStringLiteral("login"));
    }
    const qint64 adminId = db.queryInt(QStringLiteral("SELECT autoid FROM kh_yhyinfo WHERE kh_isgly = 1 ORDER BY autoid LIMIT 1"));
    MainWindow* main = StartSession(db, LoadSession(db, adminId));
    main->resize(1280, 800);
    main->show();
    auto* shortcuts = main->navigation()->tabs()->widget(0)->findChild<QTabWidget*>(QStringLiteral("pc2"));
    if (!shortcuts)
        shortcuts = qobject_cast<QTabWidget*>(main->navigation()->tabs()->widget(0));
    for (int i = 0; shortcuts && i < shortcuts->count(); ++i) {
        shortcuts->setCurrentIndex(i);
        shots.take(main, QStringLiteral("main_") + shortcuts->tabText(i));
    }
    for (QAction* top : main->menuBar()->actions()) {
        QMenu* menu = top->menu();
        if (!menu)
            continue;
        menu->popup(main->mapToGlobal(QPoint(20, 30)));
        QString title = top->text();
        title = title.left(title.indexOf(QLatin1Char('(')) < 0 ? title.size() : title.indexOf(QLatin1Char('(')));
        shots.take(menu, QStringLiteral("menu_") + title);
        menu->hide();
    }

    {
        // A management window hosted in a tab, and the wait window.
        auto* hosted = new HostedWindow(QStringLiteral("Tfrm_tour"), QStringLiteral("业务员列表"));
        auto* grid = new DataGrid(hosted);
        auto* layout = new QVBoxLayout(hosted);
        layout->addWidget(grid);
        grid->setColumns({{QStringLiteral("kh_no"), QStringLiteral("编号"), 80}, {QStringLiteral("kh_xm"), QStringLiteral("姓名"), 120}});
        grid->load(db, QStringLiteral("SELECT kh_no, kh_xm FROM kh_yhyinfo ORDER BY kh_no"));
        main->host(hosted);
        shots.take(main, QStringLiteral("hosted_tab"));
        hosted->close();
        WaitScope wait(QStringLiteral("正在保存，请处理"));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == QStringLiteral("请稍等...") && w->isVisible())
                shots.take(w, QStringLiteral("wait"));
    }
    for (QWidget* w : CreateSecurityWindowsForTour(main, adminId) + QList<QWidget*>{new ParameterWindow(main)}) {
        shots.take(w, w->objectName());
        w->close();
        delete w;
    }
    for (QWidget* w : CreateReferenceWindowsForTour(main)) {
        shots.take(w, w->objectName());
        w->close();
        delete w;
    }
    for (QWidget* w : CreateDrawingWindowsForTour(main)) {
        shots.take(w, w->objectName());
        w->close();
        delete w;
    }
    for (QWidget* w : CreateUnitWindowsForTour(main)) {
        shots.take(w, w->objectName());
        w->close();
        delete w;
    }
    for (QWidget* w : CreateItemWindowsForTour(main)) {
        shots.take(w, w->objectName());
        w->close();
        delete w;
    }
    OpenItemManagement();
    shots.take(main, QStringLiteral("Tfrm_wpfl_tab"));
    main->closeHostedWindows();
    OpenUnitList(QStringLiteral("K"));
    shots.take(main, QStringLiteral("Tfrm_khinfo_tab"));
    main->closeHostedWindows();

    DataGrid sample;
    sample.setColumns({{QStringLiteral("kh_no"), QStringLiteral("编号"), 80},
                       {QStringLiteral("kh_xm"), QStringLiteral("姓名"), 120},
                       {QStringLiteral("kh_bmmc"), QStringLiteral("部门"), 120}});
    sample.load(db, QStringLiteral("SELECT kh_no, kh_xm, kh_bmmc FROM kh_yhyinfo ORDER BY kh_no"));
    for (QWidget* w : CreateGridDialogsForTour(main, &sample)) {
        shots.take(w, w->objectName());
        w->close();
        delete w;
    }
    sample.printToPdf(QDir(folder).filePath(QStringLiteral("print.pdf")), QStringLiteral("业务员打印"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageOrientation(QPageLayout::Landscape);
        QPrintPreviewDialog preview(&printer, main);
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [&](QPrinter* p) { sample.render(p, QStringLiteral("业务员打印")); });
        preview.resize(900, 700);
        shots.take(&preview, QStringLiteral("print_preview"));
    }
    EndSession();
    return 0;
}

}  // namespace hl
