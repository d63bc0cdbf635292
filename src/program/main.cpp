// The Hanlin desktop program.
#include "app/logindialog.h"
#include "app/mainwindow.h"
#include "app/session.h"
#include "app/startup.h"
#include "app/tour.h"
#include "common/messages.h"
#include "data/database.h"
#include "data/inifile.h"
#include "security/password.h"

#include <QApplication>
#include <QByteArray>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QTemporaryDir>

#include <cstdio>

using namespace hl;

namespace {

// Scans the raw argv before QApplication exists. It matches the bare option or its "name=value"
// form, so both "--tour DIR" and "--tour=DIR" count.
bool HasArgument(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == name || QByteArray(argv[i]).startsWith(QByteArray(name) + '='))
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    // The tour draws offscreen by itself, also on a machine without a display.
    if (HasArgument(argc, argv, "--tour") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef Q_OS_LINUX
    // Without a platform override or a display variable, the program stops with a message instead
    // of constructing QApplication. --help is let through so the parser can still print the usage.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !HasArgument(argc, argv, "--help")) {
        fprintf(stderr, "hanlin: no desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                        "Start it from a graphical session, or save pictures of every window with: hanlin --tour DIR\n");
        return 1;
    }
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("hanlin"));
    QApplication::setOrganizationName(QStringLiteral("hanlin"));
    QApplication::setApplicationVersion(QStringLiteral(HANLIN_VERSION));

    QCommandLineParser cli;
    cli.addHelpOption();
    QCommandLineOption sqlite(QStringLiteral("sqlite"), QStringLiteral("Use this SQLite database file."), QStringLiteral("file"));
    QCommandLineOption tour(QStringLiteral("tour"),
                            QStringLiteral("Save a picture of every window into this folder and quit (on a demo database of its own "
                                           "unless --sqlite is given)."),
                            QStringLiteral("folder"));
    cli.addOption(sqlite);
    cli.addOption(tour);
    cli.process(app);

    ConnectionSettings settings = ConnectionSettings::fromIni(SysFilePath());
    // The directory is created on every run but used only by the tour. QTemporaryDir removes it,
    // with tour.db, when main returns.
    QTemporaryDir tourDir;
    if (cli.isSet(sqlite)) {
        // --sqlite takes precedence over --tour and over the ini settings.
        settings = ConnectionSettings{};
        settings.sqlitePath = cli.value(sqlite);
    } else if (cli.isSet(tour)) {
        settings = ConnectionSettings{};
        settings.sqlitePath = tourDir.filePath(QStringLiteral("tour.db"));
    }

    // The demo company goes only into the embedded default database (and the
    // tour's own); a company's own database starts empty.
    const bool demo = settings.engine == Engine::SQLite
                      && (settings.sqlitePath == ConnectionSettings::defaultSqlitePath() || (cli.isSet(tour) && !cli.isSet(sqlite)));
    // demo decides whether the demo company is loaded into the opened database.
    StartupResult start = OpenCompanyDatabase(settings, demo);
    // The tour has no window to show the error in, so it writes to stderr.
    if (!start.db && cli.isSet(tour)) {
        fprintf(stderr, "tour failed: 连接失败 %s\n", qPrintable(start.error));
        return 1;
    }
    if (!start.db) {
        QMessageBox::critical(nullptr, QStringLiteral("提示"), QStringLiteral("连接失败\n") + start.error);
        return 1;
    }
    Database& db = *start.db;

    // The tour skips both dialogs and returns its own exit code.
    if (cli.isSet(tour))
        return RunScreenshotTour(db, cli.value(tour));

    // Cancelling the first-administrator dialog quits with 0 before any login is offered.
    if (!HasAnyUser(db)) {
        FirstAdministratorDialog first(db);
        if (first.exec() != QDialog::Accepted)
            return 0;
    }
    LoginDialog login(db);
    if (login.exec() != QDialog::Accepted)
        return 0;
    MainWindow* main = StartSession(db, login.session());
    main->showMaximized();
    const int rc = app.exec();
    // EndSession runs only after the event loop has returned.
    EndSession();
    return rc;
}
