#pragma once
#include <QString>

namespace hl {

// Windows-style ini access. Nothing is cached: every call opens the file,
// so a value written by one window is seen by the next read anywhere.
namespace IniFile {
QString read(const QString& section, const QString& key, const QString& path);  // "" when missing
// Raises "保存失败：" + the file and the reason when the file cannot be written.
void write(const QString& section, const QString& key, const QString& path, const QString& value);
}

// Directory of the executable, with trailing separator.
QString ExeDir();
// sysfile.ini beside the executable.
QString SysFilePath();

}  // namespace hl
