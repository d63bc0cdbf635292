#pragma once
#include <QString>

namespace hl {
class Database;

// Logs in as the administrator offscreen and saves a PNG of every window
// into the folder. Returns the process exit code.
int RunScreenshotTour(Database& db, const QString& folder);

}  // namespace hl
