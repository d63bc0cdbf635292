#include "stock/ledger.h"

namespace hl {

// Placeholders until the ledger writer is built.
void PostDocumentLedgers(Database&, qint64) {}
void UnpostDocumentLedgers(Database&, qint64) {}

}  // namespace hl
