#pragma once
// The repair commands: derived data rebuilt from the records it comes from,
// each in one transaction so an interruption leaves the data as it was.

#include <QtGlobal>

namespace hl {
class Database;
struct Session;

// "数据修复" (act_sjxf_ok): every production order department row's finished
// quantity becomes the sum of its piece-rate rows (0 without any), and the
// stored stock balance and order progress are rebuilt from the documents.
void RepairData(Database& db, const Session& who);

// "维护" (act_wh_ok): every stock document without a maker gets the
// operator's name, and the approval registers (MYDJINFO, JC_DJQXB) are
// rebuilt from each document's own maker, status, approver and approval
// date; an approved document without an approver keeps it empty. Kinds 301
// and 302 get no register rows. Returns how many documents it went through.
int MaintainApprovalRegisters(Database& db, const Session& who);

// "成本重算": every line whose cost differs from a computation from scratch
// takes that cost, in one run. The items it rewrites are locked in id order
// first, as approval locks them, so an approval of one of them and the
// repair never interleave.
void RecostLines(Database& db, const Session& who);

// The code trees' marks recomputed from the rows: a node is marked as having
// children ('*') exactly when it has some. Items and units, one action.
void RepairCodeTrees(Database& db, const Session& who);

}  // namespace hl
