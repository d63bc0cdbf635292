#pragma once
// Approval posting and its cancellation, inside the caller's action (the
// document service). Approval marks the header and lines approved, gives the
// lines their costs, moves the stored balance (refusing negative stock unless
// parameter 5 allows it), re-costs the later lines of the items, writes the
// ledgers and remembered prices and refreshes the orders the lines touch;
// cancellation undoes each of these.

#include "db/dblink.h"

#include <QHash>
#include <QSet>

namespace hl {

class Tdbjl;

void ApproveDocument(Database& db, const Session& who, Tdbjl& header);
void CancelDocumentApproval(Database& db, const Session& who, Tdbjl& header);

// Writes the header's register rows (not for the production kinds, which
// register under their own documents).
void RegisterStockDocument(const Tdbjl& header);

// Item -> lowest posting sequence of the document's lines of it.
using ItemSequences = QHash<qint64, qint64>;
ItemSequences DocumentItemSequences(Database& db, qint64 documentId);
void MergeItemSequences(ItemSequences& into, const ItemSequences& more);
// Re-costs each item's lines after its sequence; `fromTheLine` re-costs the
// line at the sequence too (a line just saved).
void RecostItems(Database& db, const ItemSequences& items, bool fromTheLine = false);

}  // namespace hl
