#pragma once
// The one list of document kinds: which table holds a kind, how it moves
// stock, which unit it names, how it is numbered and approved. Code asks
// this table instead of repeating these facts.

#include <QList>
#include <QString>

#include <functional>

namespace hl {

enum class UnitRole { None, Customer, Supplier, Optional };

// Which account ledger and journal a kind posts into.
enum class LedgerSide { None, Sales, Purchase };
// What approval remembers of a document's prices for its unit.
enum class PriceMemory { None, CustomerWhereNone, SupplierEveryLine };
// Where an approved line's cost comes from (costing reads this).
enum class CostRule { None, OwnPrice, MovingAverage, LinkedDeliveryElseAverage, EnteredElseAverage };
// How a document's lines are linked to orders.
enum class OrderLink { None, Drawn, Returned };

// Rules of a stock document kind's lines and saving.
namespace KindFlag {
enum : unsigned {
    SavedApproved = 1,        // written approved by its save, never through approval (opening stock)
    ZeroQuantityLines = 2,    // lines of quantity 0 pass the save
    NeedsLines = 4,           // a save without lines is refused
    Registered = 8,           // saves write the approval registers
    DailySerial = 16,         // dqsl: serial among the kind's documents of one date
    NeedsHeaderItem = 32,     // the header names an item (wpid)
    InOutType = 64,           // the header names an in/out type (crlx, JC_QTCRLX)
};
}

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
    // Stock documents only (header table dbjl); defaults elsewhere.
    unsigned flags = KindFlag::Registered;
    LedgerSide ledger = LedgerSide::None;
    PriceMemory prices = PriceMemory::None;
    CostRule cost = CostRule::None;
    OrderLink orders = OrderLink::None;

    // Kinds with a business partner's ledger: purchase and sales documents and their returns.
    bool isTrading() const { return ledger != LedgerSide::None; }
    // Goods going to the partner (sales) or coming from him (purchase), not a
    // return: the kinds invoices are made from.
    bool isPartnerMove() const { return isTrading() && (ledger == LedgerSide::Sales) == (stockDirection < 0); }
    // Goods given back: the trading kinds that undo a partner move.
    bool isReturn() const { return isTrading() && !isPartnerMove(); }
    bool isSales() const { return ledger == LedgerSide::Sales; }
    bool isPurchase() const { return ledger == LedgerSide::Purchase; }
    // Lines drawn from order lines (progress "delivered"/"received").
    bool drawsOrders() const { return orders == OrderLink::Drawn; }
    // Lines that name order lines: drawn from them or returning to them.
    bool linksOrders() const { return orders != OrderLink::None; }
    // Sales and purchase orders (header table XS_DD).
    bool isOrder() const { return qstrcmp(headerTable, "XS_DD") == 0; }
    bool has(unsigned flag) const { return (flags & flag) != 0; }
    // Shown in the lists that mix kinds (drafts, journal).
    bool isListed() const { return *listName != 0; }
    // Header in dbjl, lines in dbjlsub.
    bool isStockTable() const { return qstrcmp(headerTable, "dbjl") == 0; }
    // Kept in dbjl/dbjlsub and moving stock (production kinds register under their own tables).
    bool isStockDocument() const { return stockDirection != 0; }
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
    OpeningBalance = 0,   // a unit's or money account's opening row (DJID 0)
    InvoicePosting = 0,   // an invoice's ZW_ZWJLF row (DJID = the invoice)
    TransferOut = 91,
    TransferIn = 92,
    PurchaseInvoiceLine = 110,
    SalesInvoiceLine = 210,
    // Never written; removing a receipt's or payment's journal rows names them too.
    OldReceiptJournal = 311,
    OldPaymentJournal = 321,
};

const QList<DocKind>& all();
const DocKind* find(int code);  // nullptr for an unknown code
// Name shown in lists that mix kinds; empty for kinds those lists do not show.
QString listName(int code);
// Stock direction of a kind (sub_fg); 0 for an unknown code.
int direction(int code);
// The return of a partner move and the move of a return on the same ledger
// (purchase receipt and purchase return, delivery and sales return); 0 else.
int reversalOf(int code);

// Codes of the kinds `pred` holds for (a member such as &DocKind::isTrading
// or a lambda), in table order.
template <class Pred>
QList<int> codesWhere(Pred pred)
{
    QList<int> out;
    for (const DocKind& k : all())
        if (std::invoke(pred, k))
            out << k.code;
    return out;
}
// Codes as the text of an SQL "IN (...)" list. Kind codes are our own
// constants, never input, so they may stand in the statement.
QString sqlList(const QList<int>& codes);
template <class Pred>
QString sqlListWhere(Pred pred)
{
    return sqlList(codesWhere(pred));
}
}  // namespace DocKinds

}  // namespace hl
