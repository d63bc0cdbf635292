/*
 * Reads and writes single key values in a Windows-style ini file with no caching: each call parses
 * the file's lines afresh through readLines. read tracks whether the current section header
 * matches and returns the first matching key's trimmed value. write edits the line list in place
 * and saves the whole file in one step. ExeDir and SysFilePath locate sysfile.ini beside the
 * executable.
 */
#include "data/inifile.h"

#include "data/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace hl {

// A small Windows-style reader and writer: section and key names ignore
// letter case, values are taken as they stand (commas, quotes and all),
// other lines are kept as they are when a value is written.
namespace {

QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    // A UTF-8 byte order mark would otherwise stick to the first line and hide a section header
    // there.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A file ending in a newline splits into a trailing empty string; dropping it keeps each save
    // from adding a blank line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool isSection(const QString& line, QString* name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool isKey(const QString& line, const QString& key, QString* value)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return false;
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq < 0 || t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    *value = t.mid(eq + 1).trimmed();
    return true;
}

}  // namespace

QString IniFile::read(const QString& section, const QString& key, const QString& path)
{
    QString current, value;
    bool inSection = false;
    for (const QString& line : readLines(path)) {
        if (isSection(line, &current))
            inSection = current.compare(section, Qt::CaseInsensitive) == 0;
        else if (inSection && isKey(line, key, &value))
            return value;
    }
    return QString();
}

void IniFile::write(const QString& section, const QString& key, const QString& path, const QString& value)
{
    QStringList lines = readLines(path);
    const QString entry = key + QLatin1Char('=') + value;
    QString current, old;
    // insertAt follows the section's last non-blank line, so a new key lands after its content,
    // not after blank lines. Example: header at 3, keys at 4 and 5, blank at 6, next header at 7:
    // the entry goes in at 6.
    int sectionAt = -1, insertAt = -1;
    bool done = false;
    for (int i = 0; i < lines.size() && !done; ++i) {
        if (isSection(lines.at(i), &current)) {
            if (sectionAt >= 0)
                break;  // past our section
            if (current.compare(section, Qt::CaseInsensitive) == 0)
                sectionAt = insertAt = i;
        } else if (sectionAt >= 0) {
            if (isKey(lines.at(i), key, &old)) {
                lines[i] = entry;
                done = true;
            } else if (!lines.at(i).trimmed().isEmpty()) {
                insertAt = i;
            }
        }
    }
    if (!done) {
        if (sectionAt < 0) {
            // No matching section: header and entry are appended at the end.
            lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        } else {
            lines.insert(insertAt + 1, entry);
        }
    }
    // QSaveFile replaces the file only on commit, so a failed write leaves the old file as it was.
    QSaveFile f(path);
    const QByteArray text = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit())
        RaiseError(QStringLiteral("保存失败：") + path + QStringLiteral(" ") + f.errorString());
}

QString ExeDir()
{
    // Without a QCoreApplication the executable's directory is unknown, so the working directory
    // is used.
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir::toNativeSeparators(dir + QLatin1Char('/'));
}

QString SysFilePath() { return ExeDir() + QStringLiteral("sysfile.ini"); }

}  // namespace hl
