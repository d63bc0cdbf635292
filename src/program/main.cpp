// The Hanlin desktop program.
#include "app/startup.h"
#include "app/startwindow.h"
#include "data/database.h"
#include "data/inifile.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QTimer>

using namespace hl;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("hanlin"));
    QApplication::setOrganizationName(QStringLiteral("hanlin"));

    QCommandLineParser cli;
    cli.addHelpOption();
    QCommandLineOption sqlite(QStringLiteral("sqlite"), QStringLiteral("Use this SQLite database file."), QStringLiteral("file"));
    QCommandLineOption shot(QStringLiteral("screenshot"), QStringLiteral("Save a picture of the main window and quit."),
                            QStringLiteral("png"));
    cli.addOption(sqlite);
    cli.addOption(shot);
    cli.process(app);

    ConnectionSettings settings = ConnectionSettings::fromIni(SysFilePath());
    if (cli.isSet(sqlite)) {
        settings = ConnectionSettings{};
        settings.sqlitePath = cli.value(sqlite);
    }

    // The demo company goes only into the embedded default database; a
    // company's own database starts empty.
    const bool embeddedDefault = settings.engine == Engine::SQLite && settings.sqlitePath == ConnectionSettings::defaultSqlitePath();
    StartupResult start = OpenCompanyDatabase(settings, embeddedDefault);
    if (!start.db) {
        QMessageBox::critical(nullptr, QStringLiteral("提示"), QStringLiteral("连接失败\n") + start.error);
        return 1;
    }
    QString note;
    if (start.demoLoaded)
        note = QStringLiteral("已创建新数据库并载入演示公司数据。");
    else if (start.schema.fromVersion != start.schema.toVersion)
        note = QStringLiteral("数据库结构已从版本 %1 升级到 %2。").arg(start.schema.fromVersion).arg(start.schema.toVersion);

    StartWindow window(*start.db, note);
    window.show();
    if (cli.isSet(shot)) {
        QTimer::singleShot(300, [&] {
            window.grab().save(cli.value(shot));
            app.quit();
        });
    }
    return app.exec();
}
