#pragma once
// Named permissions: the catalogue (SYS_QXB1), each operator's grants
// (SYS_CZYQXB1) and the approval rights that granting an approval control
// gives (JC_SHQXB). Deny by default: an operator may run a command only with
// a granted row for it; an administrator may run everything.

#include "data/doctypes.h"
#include "db/dblink.h"

#include <QHash>
#include <QSet>

namespace hl {

struct PermissionInfo {
    QString name;     // QXMC: action name, or window name + "_" + button name
    QString caption;  // ZYMC
    QString module;   // MKMC
};

// Keeps the catalogue in step with a list of actions: new names are added,
// captions and modules of known ones updated. One action. `kind` is the
// djlx written for new rows (0 for the main window, 1 for other windows).
void RegisterActions(Database& db, const QList<PermissionInfo>& actions, int kind);

struct Grant {
    qint64 id = 0;
    QString module;
    QString name;
    QString caption;
    bool granted = false;
    int kind = 0;
    qint64 version = -1;  // as loaded; the save refuses a row changed since (-1: no check)
};

// The operator's grant rows, one per catalogue entry (missing ones are
// added, not granted; modules follow the catalogue), ordered by module and
// caption.
QList<Grant> LoadGrants(Database& db, qint64 operatorId);
// Writes the flags and rebuilds the operator's approval rights, in one action.
// The rows are saved as a whole: one changed or removed since it was loaded
// refuses the save. Returns the rows with their new versions. The writes
// need the user list's "权限" (administrators only).
QList<Grant> SaveGrants(Database& db, const Session& who, qint64 operatorId, const QList<Grant>& grants);
// Captions and modules of the operator's rows from the catalogue.
void RefreshGrants(Database& db, const Session& who, qint64 operatorId);
// Removes all the operator's rows; the next LoadGrants starts from none granted.
void ResetGrants(Database& db, const Session& who, qint64 operatorId);

// Names the operator holds a granted row for.
QSet<QString> GrantedPermissions(Database& db, qint64 operatorId);

// Commands only an administrator may run, whatever the grants say.
bool IsAdministratorOnly(const QString& permission);

// Raises "无此权限" unless the operator may run the command.
void RequirePermission(Database& db, const Session& who, const QString& permission);

// Raises "无此权限: <right>" unless the operator may approve documents of the
// kind. The right is the control name (kjmc) of the kind's approval
// definition, which the permission window grants; a kind without approval
// needs none.
void RequireApprover(Database& db, const Session& who, const DocKind& kind);
void RequireApprover(Database& db, const Session& who, int kind);

}  // namespace hl
