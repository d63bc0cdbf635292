#pragma once
// Row locks, taken in one order by every action, so that two workstations
// never wait for each other in a circle (on PostgreSQL each deadlock costs
// the server's deadlock timeout before the action runs again):
//
//   1. the document the action works on (stock document, receipt or
//      payment, transfer, invoice): its header row, as it is loaded;
//   2. items, in id order; an item's lines in every document, its stock
//      balance rows and its cost sheets are written only under it;
//   3. business units, in id order;
//   4. orders, in id order, each before its lines;
//   5. counters: sys_js rows (ids, ledger serials, code trees), numbering
//      keys (xt_js) and daily serials (hl_daily_serial), as they are drawn.
//
// Other rows (a document's lines, ledger rows, balance rows) are written
// only under one of these locks that guards them, so their order is free.
// Every lock of steps 1-4 goes through LockRowsById, which remembers what
// the action holds and reports a lock taken against the order.

#include <QList>
#include <QString>

namespace hl {
class Database;

// Locks the rows of `table` (key column ID) with these ids until the action
// ends, in id order; rows the action holds already are skipped. False when
// one of them does not exist.
bool LockRowsById(Database& db, const QString& table, QList<qint64> ids);

// Rows the action inserted itself are its own: counted as held.
void NoteRowsLocked(Database& db, const QString& table, const QList<qint64>& ids);

// Locks the sys_js counter row `key` until the action ends, adding it on
// first use, and returns its value. `failure` prefixes the key in the error
// raised when the row cannot be had.
qint64 LockCounterRow(Database& db, const QString& key, const QString& failure);

// A counter locked past LockCounterRow (numbering keys, daily serials).
void NoteCounterLocked(Database& db);

// Locks this process took against the order (each is logged with a warning).
int LockOrderBreaches();

}  // namespace hl
