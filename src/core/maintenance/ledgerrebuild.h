#pragma once
// "重建账簿": the unit ledgers, journals and account ledger written again from
// the approved documents behind them.

namespace hl {
class Database;
struct Session;

// (act_sjxf_ok, one action) Rows of no approved stock, receipt, payment or
// transfer document are removed; every approved one of those documents has
// its rows written again as its approval writes them. Invoice and opening
// balance rows are left as they are.
void RebuildLedgers(Database& db, const Session& who);

}  // namespace hl
