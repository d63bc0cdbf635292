#pragma once
// Receipts (31) and payments (32): the record classes of sfd and sfdsub and
// one service function per user action. Saving stores the document; approval
// writes its ledger rows (money accounts, unit ledgers, sales or purchase
// journal) and cancelling removes exactly those.

#include "data/doctypes.h"
#include "db/dblink.h"
#include "db/record.h"
#include "masterdata/listquery.h"

#include <QDate>
#include <QList>

namespace hl {

namespace MoneyKind {
inline constexpr int Receipt = DocKinds::Receipt;
inline constexpr int Payment = DocKinds::Payment;
}  // namespace MoneyKind

class Tsfd : public Tbase {
public:
    explicit Tsfd(Database& db);
    bool isReceipt() const { return integer(QStringLiteral("DJLX")) == MoneyKind::Receipt; }
    bool approved() const { return integer(QStringLiteral("SH")) == 1; }
    // The row and the document and approval registers.
    void Write() override;

protected:
    void DefaultValues() override;
    void BeforeWrite() override;
    void BeforeDelete() override;
};

class Tsfdsub : public Tbase {
public:
    explicit Tsfdsub(Database& db);

protected:
    void BeforeWrite() override;
};

struct MoneyLineForm {
    qint64 id = 0;         // autoid as loaded; the save replaces every line
    qint64 accountId = 0;  // sub_zkid; lines without one are dropped by the save
    double amount = 0;     // sub_sfje, above 0
    QString remark;        // sub_bz
};

struct MoneyDocument {
    qint64 id = 0;  // 0: a new document
    int kind = MoneyKind::Receipt;
    QString number;       // DJBH; empty on a new one: drawn by the save
    qint64 unitId = 0;    // DWID
    QDate date;           // djrq
    QString remark;       // BZ: the summary of the ledger rows
    QString maker;        // zdr
    double discount = 0;  // yhje: posted with the lines to the unit ledger and journal
    QString receiptKind;  // fklx
    bool advance = false; // yckf
    // Shown, never saved from the form.
    bool approved = false;
    QString approver;
    QDate approvedOn;
    qint64 version = -1;  // header row version as loaded
    QList<MoneyLineForm> lines;
};

// A blank document of the kind: the server's date and the operator as maker.
MoneyDocument NewMoneyDocument(Database& db, const Session& who, int kind);
// "单据不存在" when there is none.
MoneyDocument LoadMoneyDocument(Database& db, qint64 id);
// One action each. The save fills doc.id and doc.number and returns the id.
qint64 SaveMoneyDocument(Database& db, const Session& who, MoneyDocument& doc);
qint64 SaveAndApproveMoneyDocument(Database& db, const Session& who, MoneyDocument& doc);
void ApproveMoneyDocument(Database& db, const Session& who, qint64 id);
// Repair: the document's account, unit ledger and journal rows written
// again from it, none when it is not approved. Inside the caller's action.
void RepostMoneyDocument(Database& db, qint64 id);
void CancelMoneyDocumentApproval(Database& db, const Session& who, qint64 id);
void DeleteMoneyDocument(Database& db, const Session& who, qint64 id);
// The drafts and journal lists delete receipts, payments and transfers
// through these.
void RegisterMoneyDocumentDeleters();

// The ids of the kind's documents in id order: the windows page through them
// ("首张", "上一张", "下一张", "末张").
QList<qint64> MoneyDocumentIds(Database& db, int kind);

// "余额：" of the windows: receivable of a customer, payable of other units.
double MoneyUnitBalance(Database& db, qint64 unitId);

// Every money account with its balance (0 without rows): ID, zk_mc, zk_lx, zhye.
ListQuery AccountBalanceListQuery();
// The account's rows dated from..to (an invalid date: no bound) in date and
// id order, with the running balance ye that counts the rows before `from`:
// autoid, djbh, djrq, zy, zjje, jsje, djlx, djid, ye.
ListQuery AccountStatementQuery(qint64 accountId, const QDate& from, const QDate& to);

// The document an account row comes from: kind 31/32 with the sfd id, 33
// with the transfer id, other kinds their own; kind 0 and id 0 for an
// opening balance or a row whose document is gone.
struct DocumentRef {
    int kind = 0;
    qint64 id = 0;
};
DocumentRef SourceOfAccountRow(Database& db, int rowKind, qint64 rowSourceId);

}  // namespace hl
