#include "data/inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace hl {

QString IniFile::read(const QString& section, const QString& key, const QString& path)
{
    QSettings ini(path, QSettings::IniFormat);
    return ini.value(section + QLatin1Char('/') + key).toString();
}

void IniFile::write(const QString& section, const QString& key, const QString& path, const QString& value)
{
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(section + QLatin1Char('/') + key, value);
    ini.sync();
}

QString ExeDir()
{
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir::toNativeSeparators(dir + QLatin1Char('/'));
}

QString SysFilePath() { return ExeDir() + QStringLiteral("sysfile.ini"); }

}  // namespace hl
