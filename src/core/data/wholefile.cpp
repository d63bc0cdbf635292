/*
 * Writes a file all at once. NewFileBeside creates a uniquely named ".part" file next to the
 * target. WriteWholeFile lets the callback fill it, removes it if the callback throws, and then
 * has MoveIntoPlace rename it over the target.
 */
#include "data/wholefile.h"

#include "data/error.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hl {

QString NewFileBeside(const QString& file)
{
    // QTemporaryFile fills the XXXXXX run with unique characters. The part lands in the target's
    // own directory, so the final rename stays within one filesystem.
    QTemporaryFile part(QFileInfo(file).absoluteFilePath() + QStringLiteral(".XXXXXX.part"));
    part.setAutoRemove(false);
    if (!part.open())
        RaiseError(QStringLiteral("无法写入文件 %1: %2").arg(file, part.errorString()));
    return part.fileName();
}

void MoveIntoPlace(const QString& part, const QString& file)
{
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(file).constData()) == 0)
        return;
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    // Where a rename does not replace a file (Windows) the old one goes first;
    // anything else in the way stays.
    if (QFileInfo(file).isFile() && QFile::remove(file) && QFile::rename(part, file))
        return;
    RaiseError(QStringLiteral("无法写入文件 %1: %2。已写好的文件保留为 %3").arg(file, why, part));
}

void WriteWholeFile(const QString& file, const std::function<void(const QString& part)>& write)
{
    const QString part = NewFileBeside(file);
    try {
        write(part);
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    MoveIntoPlace(part, file);
}

}  // namespace hl
