#pragma once
// The account ledgers: the one writer of ZW_ZWJL, ZW_ZWJLF, CW_JCJL, CW_JCJL1
// and ZW_ZKJL rows, with their daily serials, and the balance functions.

#include <QtGlobal>

namespace hl {
class Database;

// At approval of a trading document (kinds 11, 12, 21, 22): its account
// ledger row (what the partner still owes or is owed, none when that is 0)
// and the sales or purchase journal rows of its lines, replacing any that an
// earlier approval wrote. Other kinds: nothing.
void PostDocumentLedgers(Database& db, qint64 documentId);

// At cancellation: refuses "已经有开票单据发生了，故不能反审" while invoice lines
// refer to the document; otherwise removes what PostDocumentLedgers wrote.
void UnpostDocumentLedgers(Database& db, qint64 documentId);

}  // namespace hl
