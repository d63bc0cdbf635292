#pragma once
// Approval posting and its cancellation, inside the caller's action (the
// document service). Approval marks the header and lines approved, gives the
// lines their costs, moves the stored balance (refusing negative stock unless
// parameter 5 allows it), re-costs the later lines of the items, writes the
// ledgers and remembered prices and refreshes the orders the lines touch;
// cancellation undoes each of these.

#include "db/dblink.h"

#include <QHash>
#include <QList>
#include <QSet>

namespace hl {

class Tdbjl;

void ApproveDocument(Database& db, const Session& who, Tdbjl& header);
void CancelDocumentApproval(Database& db, const Session& who, Tdbjl& header);

// Writes the header's register rows (not for the production kinds, which
// register under their own documents).
void RegisterStockDocument(const Tdbjl& header);

// Whether any return line, approved or not, names one of the document's lines.
bool DocumentLinesReturned(Database& db, qint64 documentId);

// Item -> lowest posting sequence of the document's lines of it.
using ItemSequences = QHash<qint64, qint64>;
ItemSequences DocumentItemSequences(Database& db, qint64 documentId);
void MergeItemSequences(ItemSequences& into, const ItemSequences& more);
// Locks the items' rows, in id order: whatever moves or re-costs an item
// (approval, cancellation, a cost sheet) waits for the others on it. Taken
// before the balance rows (step 2 of the lock order in db/locks.h).
void LockItems(Database& db, QList<qint64> items);

// What an action on a stock document locks after its header, before any
// counter: the items of its lines and of the delivery lines its returns
// name, its business unit when the kind keeps the partner's ledger, and the
// orders its lines draw on or return to.
struct DocumentLocks {
    QList<qint64> items, units, orders;
    DocumentLocks& operator+=(const DocumentLocks& more);
    // Items, units, orders, each in id order.
    void take(Database& db) const;
};
DocumentLocks StoredDocumentLocks(Database& db, qint64 documentId);
// Re-costs each item's lines after its sequence; `fromTheLine` re-costs the
// line at the sequence too (a line just saved).
void RecostItems(Database& db, const ItemSequences& items, bool fromTheLine = false);

}  // namespace hl
