#pragma once
// Sales orders (djlx 1) and purchase orders (djlx 2): the record classes of
// XS_DD and XS_DDSUB and one service function per user action. An order
// moves no stock; deliveries (21) and receipts (11) drawn from its lines
// move it, and their postings keep its progress (orderprogress.h).

#include "data/doctypes.h"
#include "db/dblink.h"
#include "db/record.h"

#include <QByteArray>
#include <QDate>
#include <QList>

namespace hl {

namespace OrderKind {
inline constexpr int Sales = DocKinds::SalesOrder;
inline constexpr int Purchase = DocKinds::PurchaseOrder;
}  // namespace OrderKind

class TXS_DD : public Tbase {
public:
    explicit TXS_DD(Database& db);
    bool isSales() const { return integer(QStringLiteral("djlx")) == OrderKind::Sales; }
    // The row and the workflow registers; approval and the completion
    // actions write through this without the save's checks.
    void Write() override;

protected:
    void DefaultValues() override;
    void BeforeWrite() override;
    void BeforeDelete() override;
};

class TXS_DDSUB : public Tbase {
public:
    explicit TXS_DDSUB(Database& db);

protected:
    void BeforeWrite() override;
    void BeforeDelete() override;
};

// ---- entry windows ---------------------------------------------------------

struct OrderLineForm {
    qint64 id = 0;  // AUTOID; 0: a new line
    qint64 itemId = 0;
    double quantity = 0;     // SUB_DDSL
    double price = 0;        // SUB_WPDJ, with tax
    double amount = 0;       // SUB_DDJE, as the window computed it
    double taxRate = 0;      // sub_wpsl, per cent
    double produce = 0;      // sub_scsl (sales orders)
    QString remark;          // SUB_BZ
    QString batch;           // sub_ph
    QString subItemCode;     // sub_xflh
    // A sales order row without item: the item found or created by name and
    // model in the customer's region inside the save (parameter 22 off).
    QString itemName, itemModel;
    // Purchase order lines: what the line was bought for or came from.
    qint64 salesOrderId = 0, salesOrderLineId = 0;      // sub_xsddid, sub_xsddsubid
    qint64 requisitionId = 0, requisitionLineId = 0;    // sub_qgdid, sub_qgdsubid
    qint64 productionOrderId = 0;                       // sub_sczldid
    // Shown, never saved from the form.
    double priceExTax = 0;  // sub_wpbhsdj, recomputed by the save
    double drawn = 0;       // SUB_FHSL
    double delivered = 0;   // sub_sjfhsl
    double returned = 0;    // sub_sjthsl
};

struct OrderForm {
    qint64 id = 0;  // 0: a new order
    int kind = OrderKind::Sales;
    qint64 unitId = 0;         // DWID
    QDate date;                // DJRQ
    QDate deliveryDate;        // jhrq
    QString number;            // DJBH; empty on a new order: drawn by the save
    QString customerOrderNo;   // khddh
    qint64 warehouseId = 0;    // CKID
    QString remark;            // BZ
    QString maker;             // ZDR
    QString currency;          // bbfh
    QString paymentTerms;      // sfkfs
    // Shown, never saved from the form.
    bool approved = false;
    QString approver;
    QDate approvedOn;
    int state = 0;             // DJZT
    QString completion;        // wcbz
    QString printed;           // prizt: "已打印" once printed
    qint64 version = -1;       // row version as loaded; the save refuses an order changed since
    QList<OrderLineForm> lines;  // in grid order; sub_xh follows the position
    // The shipping mark (pic): loaded with the order; the save writes it in
    // its own action only when the window set or cleared it.
    enum class Picture { Keep, Set, Clear };
    Picture pictureChange = Picture::Keep;
    QByteArray picture;
};

// A new order of the kind: maker and today's date; the save draws the number.
OrderForm NewOrderForm(Database& db, const Session& who, int kind);
// The order with its lines in grid order; "单据不存在" when there is none.
OrderForm LoadOrder(Database& db, qint64 id);
// Saves header and lines as one action: lines keep their ids, removed ones
// are deleted (refused when a stock line was drawn from them), the price
// history is rewritten. With `approve`, approves in the same action.
// Returns the order id and fills form.id and form.number. Needs the order
// window's command ("销售订单", "采购订单").
qint64 SaveOrder(Database& db, const Session& who, OrderForm& form, bool approve = false);
// Approval and its reversal need the kind's approval permission.
void ApproveOrder(Database& db, const Session& who, qint64 id);
void CancelOrderApproval(Database& db, const Session& who, qint64 id);
// "强制完成" and its undo ("取消完成"). After the undo the order's documents
// decide again: it is "正常完成" when no line is open. Only an approved
// order can be force-completed. Deleting needs the kind's delete permission,
// the completion commands their own (granted in the permission window like
// any button).
QString ForceCompletionPermission(int kind);
QString UndoCompletionPermission(int kind);
void DeleteOrder(Database& db, const Session& who, qint64 id);
void ForceCompleteOrder(Database& db, const Session& who, qint64 id);
// Returns the state after the undo (DJZT: 0 open, 1 "正常完成").
int UndoOrderCompletion(Database& db, const Session& who, qint64 id);

// ---- look-ups --------------------------------------------------------------

// The price of the item on the unit's latest order of the kind dated on or
// before `date` (the highest line first within a day); found = false without one.
struct OrderPrice {
    bool found = false;
    double price = 0;
    double taxRate = 0;
    double priceExTax = 0;
};
OrderPrice LastOrderPrice(Database& db, int kind, qint64 unitId, qint64 itemId, const QDate& date);

// An order line with what is still open on it (ddsl − fhsl + thsl).
struct OpenOrderLine {
    qint64 lineId = 0;
    qint64 orderId = 0;
    QString orderNumber;
    qint64 itemId = 0;
    QDate due;  // sub_jhrq
    double ordered = 0;
    double open = 0;
    double price = 0;
};
// The customer's open sales order line of the item due first (sales returns);
// lineId 0 when there is none.
OpenOrderLine OpenSalesOrderLine(Database& db, qint64 customerId, qint64 itemId);
// The open line of the item on approved open sales orders due first (other
// issues); lineId 0 when there is none.
OpenOrderLine OpenSalesOrderLineForItem(Database& db, qint64 itemId);
// Open lines of the unit's approved open orders of the kind, by due date
// (the order picker of deliveries and receipts).
QList<OpenOrderLine> OpenOrderLines(Database& db, int kind, qint64 unitId);

// ---- generation ------------------------------------------------------------

// A stock document built from an order, for the document service to save.
struct StockDraftLine {
    qint64 itemId = 0;
    qint64 warehouseId = 0;
    int direction = 0;  // sub_fg
    double quantity = 0;
    double price = 0;             // sub_wpdj
    double amount = 0;            // sub_wpje
    double taxRate = 0;           // sub_sl
    double priceExTax = 0;        // sub_bhsdj
    double priceBeforeDiscount = 0;  // sub_zqdj
    double discountRate = 0;         // sub_zkl: 浮动 per cent (deliveries), 折扣率 factor (receipts)
    qint64 orderId = 0;           // sub_ddid
    qint64 orderLineId = 0;       // sub_ddsubid
    qint64 salesOrderLineId = 0;  // sub_xsddsubid: the sales order line a receipt was bought for
    QString orderNumber;          // sub_ddbh
    QString batch;                // sub_ph
    QString subItemCode;          // sub_xflh
    QDate date;                   // sub_djrq
    qint64 unitId = 0;            // sub_dwid
    QString currency;             // sub_bbfh
    int position = 0;             // sub_xh
};
struct StockDocumentDraft {
    int kind = 0;
    QString numberKey;  // "ck_xsd" / "ck_rkd"
    qint64 unitId = 0;
    QDate date;
    qint64 warehouseId = 0;
    QString currency;
    QString maker;
    QString customerOrderNo;
    QList<StockDraftLine> lines;
};
// What generating a document from an order not saved yet says; the window
// says it too while its edits are unsaved.
QString UnsavedOrderMessage(int kind);
// A sales delivery (from a sales order) or a purchase receipt (from a
// purchase order) of everything still open on the order's lines; closed
// lines are left out. The caller saves it. `kind` (OrderKind) only chooses
// the message for an order not saved yet (id 0).
StockDocumentDraft DraftFromOrder(Database& db, const Session& who, int kind, qint64 orderId);

}  // namespace hl
