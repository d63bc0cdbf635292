#include "maintenance/repair.h"

#include "data/database.h"
#include "db/dblink.h"

namespace hl {

void RepairData(Database&, const Session&) {}
int MaintainApprovalRegisters(Database&, const Session&) { return 0; }
void RepairCodeTrees(Database&, const Session&) {}

}  // namespace hl
