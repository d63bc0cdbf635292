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
#include <QCommandLineParser>
#include <QMessageBox>
#include <QTemporaryDir>

using namespace hl;

int main(int argc, char** argv)
{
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
    QTemporaryDir tourDir;
    if (cli.isSet(sqlite)) {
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
    StartupResult start = OpenCompanyDatabase(settings, demo);
    if (!start.db) {
        QMessageBox::critical(nullptr, QStringLiteral("提示"), QStringLiteral("连接失败\n") + start.error);
        return 1;
    }
    Database& db = *start.db;

    if (cli.isSet(tour))
        return RunScreenshotTour(db, cli.value(tour));

    if (db.queryInt(QStringLiteral("SELECT COUNT(*) FROM kh_yhyinfo")) == 0) {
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
    EndSession();
    return rc;
}
