#pragma once
// Invariants of the finance data: ledger rows that must equal what the
// receipts, payments and transfers say. The tests run them after every
// sequence; the data-health check shows them to users.

#include "stock/invariants.h"

namespace hl {

// Every approved receipt and payment has exactly its ledger rows (one money
// account row per line, one row in each unit ledger, one journal row) with
// its amounts, every approved transfer its two account rows; unapproved or
// deleted ones have none.
QList<InvariantBreach> CheckMoneyLedgers(Database& db);

// The one receivable: for every unit and every date, the journals' closing
// balances equal its unit ledgers'. ZW_ZWJL (ZJJE − JSJE) = sales
// (fhje − thje − skje − yhje) − purchases (cgrkje − cgthje − fkje − yhje);
// ZW_ZWJLF (ZJJE − JSJE) = sales (kpje − skje) − purchases (kpje − fkje).
// One breach per unit and ledger, at the first date they part.
QList<InvariantBreach> CheckOneReceivable(Database& db);

// Every invariant of the finance subsystem.
const QList<InvariantCheck>& FinanceInvariants();
// All of them; empty when the data is sound.
QList<InvariantBreach> CheckFinanceInvariants(Database& db);

}  // namespace hl
