#pragma once
#include <QString>
#include <QStringList>

namespace hl {
class Database;

// Logs in as the administrator offscreen and saves a PNG of every window
// into the folder. Returns the process exit code: 1 when a window failed to
// open or report its rows, or a picture was not saved; each is named on
// standard error and in `failures`.
int RunScreenshotTour(Database& db, const QString& folder, QStringList* failures = nullptr);

}  // namespace hl
