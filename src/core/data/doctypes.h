#pragma once
// The one list of document kinds: which table holds a kind, how it moves
// stock, which unit it names, how it is numbered and approved. Code asks
// this table instead of repeating these facts.

#include <QList>
#include <QString>

namespace hl {

enum class UnitRole { None, Customer, Supplier, Optional };

struct DocKind {
    int code;
    const char* name;          // written into djmc, shown in approval registers
    const char* listName;      // shown in lists that mix kinds (drafts, journal); "" when not listed
    const char* headerTable;   // table the approval registers point into
    int stockDirection;        // sub_fg: +1 receipt, -1 issue, 0 none
    UnitRole unit;
    const char* numberingKey;  // xt_js key, "" when not numbered
    const char* approvalCode;  // SYS_SHQXB code, "" when none
    const char* tabCaption;    // caption when hosted in a tab, "" when not opened by kind

    bool isTrading() const { return code == 11 || code == 12 || code == 21 || code == 22; }
    bool requiresUnit() const { return unit == UnitRole::Customer || unit == UnitRole::Supplier; }
    QString nameText() const { return QString::fromUtf8(name); }
    // Permission needed to delete a register row of this kind.
    QString deletePermission() const { return *name ? QStringLiteral("删除") + nameText() : QString(); }
    // Permission whose grant makes an operator an approver of this kind.
    QString approvalPermission() const { return *approvalCode ? nameText() + QStringLiteral("审核") : QString(); }
};

namespace DocKinds {
enum : int {
    OpeningStock = 0,
    SalesOrder = 1,
    PurchaseOrder = 2,
    PurchaseReceipt = 11,
    PurchaseReturn = 12,
    OtherReceipt = 13,
    SalesDelivery = 21,
    SalesReturn = 22,
    OtherIssue = 23,
    Receipt = 31,
    Payment = 32,
    Transfer = 33,
    ProductionPlan = 41,
    LossReport = 61,
    OverflowReport = 62,
    CostAdjustment = 63,
    ProductionIssue = 188,
    ProductionOrder = 201,
    QuotaRequisition = 301,
    CompletionReceipt = 302,
};

// Codes that mark ledger rows rather than documents.
enum LedgerCode : int {
    TransferOut = 91,
    TransferIn = 92,
    PurchaseInvoiceLine = 110,
    SalesInvoiceLine = 210,
};

const QList<DocKind>& all();
const DocKind* find(int code);  // nullptr for an unknown code
// Name shown in lists that mix kinds; empty for kinds those lists do not show.
QString listName(int code);
}  // namespace DocKinds

}  // namespace hl
