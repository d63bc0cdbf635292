#pragma once
// Saving the company database to a file and putting it back, on both
// engines. SQLite: the engine's online backup, page by page. PostgreSQL: the
// client tools (pg_dump in its custom format, pg_restore through psql) run
// by this workstation, so the file lands on the user's own disk.

#include "data/connectionsettings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace hl {

// Called as the work goes on; total 0 when the amount is not known. Returning
// false cancels: nothing is left behind and nothing is replaced.
using BackupProgress = std::function<bool(qint64 done, qint64 total)>;

// Raised when the progress callback cancelled.
QString BackupCancelledText();

// Writes the whole database to `file` (replacing it). The file appears under
// its name only when complete.
void BackupDatabase(const ConnectionSettings& s, const QString& file, const BackupProgress& progress = {});

// Refuses (hl::Error with the reason) a file that is not a complete backup
// of this program's database of a schema version this program can open.
// Returns that schema version.
int CheckBackupFile(const ConnectionSettings& s, const QString& file);

// PostgreSQL: the other sessions on the company database, one text each
// (workstation, address, user). Always empty on SQLite.
QStringList OtherSessions(const ConnectionSettings& s);

// Replaces the whole database by the backup in `file`: checks the file
// first; on PostgreSQL refuses while other sessions are connected. The
// replacement is one transaction: an error or a cancel leaves the data as
// it was. An older schema is upgraded afterwards. The caller closes its own
// connection before and opens it again after.
void RestoreDatabase(const ConnectionSettings& s, const QString& file, const BackupProgress& progress = {});

// The safety backup before a restore: folder "backup" in the program's data
// folder, file named after the database and the moment.
QString DefaultSafetyBackupFolder();
QString SafetyBackupPath(const ConnectionSettings& s, const QString& folder, const QDateTime& moment);
// Makes the folder when missing, writes the backup; returns its path.
QString MakeSafetyBackup(const ConnectionSettings& s, const QString& folder, const BackupProgress& progress = {});

}  // namespace hl
