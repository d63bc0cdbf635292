#include "maintenance/health.h"

#include "data/database.h"
#include "db/dblink.h"

namespace hl {

QList<HealthCheckInfo> HealthChecks() { return {}; }
QString HealthRepairName(HealthRepair) { return {}; }
QList<HealthBreach> RunHealthCheck(Database&, const HealthProgress&) { return {}; }
void RunHealthRepair(Database&, const Session&, HealthRepair) {}

}  // namespace hl
