#pragma once
// Customer and supplier item prices (JC_KHWPZL).

#include <QtGlobal>

namespace hl {
class Database;

// At approval: a sales delivery (21) remembers its line prices for the
// customer where he has none for the item; a purchase receipt (11) adds one
// supplier price per line. Both are marked "自动" with the document's id.
void RememberDocumentPrices(Database& db, qint64 documentId);

// At cancellation: removes exactly the "自动" prices that the document's
// approval created.
void ForgetDocumentPrices(Database& db, qint64 documentId);

}  // namespace hl
