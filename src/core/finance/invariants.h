#pragma once
// Invariants of the finance data, next to the stock ones (same breach type),
// for the tests and the data-health check.

#include "stock/invariants.h"

namespace hl {

// The one receivable: for every unit and every date, the journals' closing
// balances equal its unit ledgers'. ZW_ZWJL (ZJJE − JSJE) = sales
// (fhje − thje − skje − yhje) − purchases (cgrkje − cgthje − fkje − yhje);
// ZW_ZWJLF (ZJJE − JSJE) = sales (kpje − skje) − purchases (kpje − fkje).
// One breach per unit and ledger, at the first date they part.
QList<InvariantBreach> CheckOneReceivable(Database& db);

// Every invariant of the finance subsystem.
const QList<InvariantCheck>& FinanceInvariants();

}  // namespace hl
