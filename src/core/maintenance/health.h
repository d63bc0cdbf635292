#pragma once
// The data-health check: every invariant the core knows, set-based so that a
// large database is checked in seconds, each breach with the repair that
// fixes its kind.

#include <QList>
#include <QString>
#include <functional>

namespace hl {
class Database;
struct Session;

enum class HealthRepair {
    None,               // only a person can fix it
    RepairData,         // "数据修复": balances, order progress, departments
    MaintainRegisters,  // "维护": approval registers
    RepairCodeTrees,    // code-tree marks
    RecostLines,        // line costs computed again
    RebuildLedgers,     // "重建账簿": ledgers and journals written again from the documents
};

struct HealthBreach {
    QString check;            // the check's name
    QString detail;           // the document or row behind it, as the user reads it
    qint64 documentId = 0;    // the row's id when there is one, else 0
    HealthRepair repair = HealthRepair::None;
    int documentKind = 0;     // the kind of the document behind it; 0 when the row is no document
};

struct HealthCheckInfo {
    QString name;
    HealthRepair repair = HealthRepair::None;
};

// Every check in the order RunHealthCheck runs them.
QList<HealthCheckInfo> HealthChecks();

// The repair's command name for the user ("数据修复", "维护", ...); empty for None.
QString HealthRepairName(HealthRepair repair);

// Called before each check with its index and the number of checks.
using HealthProgress = std::function<void(int done, int total, const QString& check)>;

// Runs every check; empty when the data is sound. Reads only.
QList<HealthBreach> RunHealthCheck(Database& db, const HealthProgress& progress = {});

// Runs the repair for a kind of breach, in one action, under the permission
// of that repair's command. None does nothing.
void RunHealthRepair(Database& db, const Session& who, HealthRepair repair);

}  // namespace hl
