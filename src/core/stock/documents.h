#pragma once
// Stock documents: the header (dbjl) and its lines (dbjlsub), and the one
// document service through which windows and production save, approve,
// cancel and delete them. Each service call is one user action: one
// transaction, run again on a transient failure, all or nothing.

#include "db/dblink.h"
#include "db/record.h"

#include <QDate>
#include <QList>

namespace hl {

struct DocKind;

// Document header. Loading reads every column, so a save writes back what
// it does not know (totals, links, notes) as loaded.
class Tdbjl : public Tbase {
public:
    explicit Tdbjl(Database& db);
    const DocKind& kind() const;  // raises for a kind that is not a stock document
    // Ids of the lines, issues first, then receipts, each in entry order.
    QList<qint64> lineIds() const;
    // System parameter 6, read once per header object (its lines ask per line).
    bool zeroPriceAllowed() const;

protected:
    void DefaultValues() override;
    void BeforeWrite() override;
    void AfterWrite() override;

private:
    mutable int zeroPrice_ = -1;
};

// Document line. Its checks read the header it names (sub_id).
class Tdbjlsub : public Tbase {
public:
    explicit Tdbjlsub(Database& db);
    // A header the line checks against; without one it loads it by sub_id.
    void setHeader(const Tdbjl* header) { header_ = header; }

protected:
    void DefaultValues() override;
    void BeforeWrite() override;
    void AfterWrite() override;
    void AfterDelete() override;

private:
    const Tdbjl& header();
    const Tdbjl* header_ = nullptr;
    std::unique_ptr<Tdbjl> ownHeader_;
};

// One line as an entry window edits it. Columns it does not carry keep what
// the row holds.
struct StockLine {
    qint64 id = 0;          // autoid; 0 for a new line
    qint64 previousId = 0;  // the id the line had before (invoice links); 0 when none
    qint64 item = 0;
    qint64 warehouse = 0;   // 0: the header's warehouse
    double quantity = 0;    // positive; the kind gives the direction
    double price = 0;       // with tax
    double amount = 0;
    double taxRate = 0;     // per cent
    double priceExTax = 0;
    double priceBeforeDiscount = 0;
    double discountRate = 0;
    double referencePrice = 0;
    double packages = 0;
    double cost = 0;        // entered cost (opening stock, other receipts and issues)
    qint64 orderId = 0;          // sub_ddid: the order; on a sales return the delivery's header
    qint64 orderLineId = 0;      // sub_ddsubid
    qint64 linkedLineId = 0;     // sub_xsddsubid: delivery line returned, or sales order line bought for
    qint64 requisitionLineId = 0;  // sub_yelldsubid
    QString orderNumber;
    QString remark;
    QString batch;
    QString subItem;
    QString category;
    QString standard;  // sub_bz1: free size and model text
    // A line typed without item (item 0): the item the save finds or creates
    // by name, model and the unit's name as region, when parameter 22 is off.
    QString itemNumber;
    QString itemName;
    QString itemModel;
    QString itemUnit;
};

struct StockDocument {
    qint64 id = 0;           // 0: a new document
    qint64 version = -1;     // row version the window loaded; -1: no check
    int kind = 0;
    QDate date;
    QString number;          // empty: drawn from the kind's numbering key
    qint64 unit = 0;         // customer or supplier
    qint64 warehouse = 0;
    qint64 account = 0;      // zkid
    double paid = 0;         // sfje
    double discount = 0;     // yhje
    QString remark;
    QString maker;           // empty: the operator
    qint64 otherType = 0;    // crlx
    qint64 department = 0;   // bmid
    QString handler;         // jsr
    QString customerOrder;   // khddh
    QString currency;        // bbfh
    QString collection;      // skqk
    qint64 item = 0;         // wpid
    qint64 requisition = 0;  // yelldid
    qint64 completion = 0;   // wgrkdid
    // Trading kinds: discount factors of the lines' total (xszkl, yczkl);
    // 1 is no discount, and a stored 0 (never set) reads as 1.
    double salesRate = 1;
    double prepaidRate = 1;
    QList<StockLine> lines;

    // As stored; the service ignores what a window sets here.
    bool approved = false;
    QString approver;
    QDate approvedOn;
    int dailySerial = 0;
    double total = 0;  // jsje
};

// What approval writes as zhje: the lines' total times both discount
// factors, a zero factor counting as 1, in whole fen.
double DiscountedTotal(double total, double salesRate, double prepaidRate);

struct StockDocumentDraft;
// A delivery or receipt generated from an order (orders.h), ready to save.
StockDocument StockDocumentFromDraft(const StockDocumentDraft& draft);

// The document as stored, lines in entry order; "单据不存在" when there is none.
StockDocument LoadStockDocument(Database& db, qint64 id);

// Saves the header and its lines (changed lines updated, new inserted,
// removed deleted), the registers and what lines drawn from orders move.
// Returns the id. Needs the command of the kind's entry window.
qint64 SaveStockDocument(Database& db, const Session& who, const StockDocument& doc);
// The same save for a document another service makes as part of its own
// action (the stock-take's loss and overflow documents): that service
// checked its right, the entry window's command is not asked.
qint64 SaveStockDocumentOnBehalf(Database& db, const Session& who, const StockDocument& doc);
// Saves and approves in one action; needs the entry command and the approval right.
qint64 SaveAndApproveStockDocument(Database& db, const Session& who, const StockDocument& doc);
// Approval and its cancellation need the kind's approval permission.
void ApproveStockDocument(Database& db, const Session& who, qint64 id);
void CancelStockDocumentApproval(Database& db, const Session& who, qint64 id);
// Only an unapproved document ("当前单据已经审核不能删除").
void DeleteStockDocument(Database& db, const Session& who, qint64 id);

// Lets "我的单据" delete stock documents and orders through their services.
void RegisterStockDocumentDeleters();

// The next posting sequence of a day and series: yyyymmdd, 1 (receipts) or
// 2 (issues, and returns of a delivery of that day), then a 6-digit serial;
// never handed out twice.
qint64 NextPostingSequence(Database& db, const QDate& day, int direction);

}  // namespace hl
