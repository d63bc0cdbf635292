#pragma once
// Transfers between two of the company's money accounts (QL_TXZZ, kind 33):
// approval writes the paying side (91) and the receiving side (92) into the
// money account ledger, cancelling removes both.

#include "db/dblink.h"
#include "db/record.h"

#include <QDate>

namespace hl {

class TQL_TXZZ : public Tbase {
public:
    explicit TQL_TXZZ(Database& db);
    bool approved() const { return integer(QStringLiteral("SH")) == 1; }
    void Write() override;

protected:
    void DefaultValues() override;
    void BeforeWrite() override;
    void BeforeDelete() override;
};

struct TransferForm {
    qint64 id = 0;  // 0: a new transfer
    QString number;       // DJBH; empty on a new one: drawn by the save
    QDate date;           // DJRQ
    qint64 fromAccount = 0;  // FZKID
    qint64 toAccount = 0;    // SZKID
    double amount = 0;       // JE
    QString remark;          // BZ: the summary of the ledger rows
    QString maker;           // ZDR
    // Shown, never saved from the form.
    bool approved = false;
    qint64 version = -1;
};

TransferForm NewTransfer(Database& db, const Session& who);
// "单据不存在" when there is none.
TransferForm LoadTransfer(Database& db, qint64 id);
// One action each. The save fills form.id and form.number and returns the id.
qint64 SaveTransfer(Database& db, const Session& who, TransferForm& form);
qint64 SaveAndApproveTransfer(Database& db, const Session& who, TransferForm& form);
void ApproveTransfer(Database& db, const Session& who, qint64 id);
// Repair: the transfer's account rows written again from it, none when it
// is not approved. Inside the caller's action.
void RepostTransfer(Database& db, qint64 id);
void CancelTransferApproval(Database& db, const Session& who, qint64 id);
// An approved transfer is refused: its approval is cancelled first.
void DeleteTransfer(Database& db, const Session& who, qint64 id);

}  // namespace hl
