#pragma once
// Files written whole or not at all: built under a new name beside the
// target and renamed over it in one step at the end, so that no half file
// ever carries the target's name and a failed write leaves the old file as it was.

#include <QString>
#include <functional>

namespace hl {

// A new empty file of our own beside `file` (never one that was there
// before); its name.
QString NewFileBeside(const QString& file);
// Puts the finished `part` in place of `file`. When that fails the part is
// kept, since it holds finished work, and the error names it.
void MoveIntoPlace(const QString& part, const QString& file);
// Writes `file` whole: `write` fills a new file beside it (removed again when
// write raises), which then replaces `file` as MoveIntoPlace does.
void WriteWholeFile(const QString& file, const std::function<void(const QString& part)>& write);

}  // namespace hl
