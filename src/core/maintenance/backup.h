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
// false cancels: nothing is left behind and nothing is replaced. Total -1:
// the replacing step is committing and can no longer be stopped; the answer
// is ignored from then on.
using BackupProgress = std::function<bool(qint64 done, qint64 total)>;

// Raised when the progress callback cancelled.
QString BackupCancelledText();
// Starts the message of a failure after the data was already replaced (the
// upgrade of an older backup, for one): the restore did happen.
QString RestoredButText();
bool IsRestoredBut(const QString& message);

// Writes the whole database to `file` (replacing it). The file appears under
// its name only when complete.
void BackupDatabase(const ConnectionSettings& s, const QString& file, const BackupProgress& progress = {});

// Refuses (hl::Error with the reason) a file that is not a complete backup
// of this program's database of a schema version this program can open.
// Returns that schema version.
int CheckBackupFile(const ConnectionSettings& s, const QString& file, const BackupProgress& progress = {});

// PostgreSQL: the other sessions on the company database, one text each
// (workstation, address, user). Always empty on SQLite.
QStringList OtherSessions(const ConnectionSettings& s);

// Replaces the whole database by the backup in `file`: checks the file
// first unless the caller just did (fileChecked); on PostgreSQL refuses
// while other sessions are connected. The replacement is one transaction:
// an error or a cancel leaves the data as it was. An older schema is
// upgraded afterwards. The caller closes its own connection before and
// opens it again after.
void RestoreDatabase(const ConnectionSettings& s, const QString& file, const BackupProgress& progress = {}, bool fileChecked = false);

// The plain script of a PostgreSQL backup on its way to psql: psql's own
// commands (a backslash outside the rows of a COPY) are refused, so that a
// crafted file cannot run anything on this workstation. The tool's own
// \restrict lines are dropped: the restore sets its own.
class RestoreScriptFilter {
public:
    // The lines of `chunk` completed so far, checked; raises on a refused line.
    QByteArray feed(const QByteArray& chunk);
    // The rest, at the end of the script.
    QByteArray finish();

private:
    QByteArray line(const QByteArray& l);
    QByteArray pending_;
    bool inCopy_ = false;
};

// The safety backup before a restore: folder "backup" in the program's data
// folder, file named after the database and the moment.
QString DefaultSafetyBackupFolder();
QString SafetyBackupPath(const ConnectionSettings& s, const QString& folder, const QDateTime& moment);
// Makes the folder when missing, writes the backup; returns its path.
QString MakeSafetyBackup(const ConnectionSettings& s, const QString& folder, const BackupProgress& progress = {});

}  // namespace hl
