#pragma once
// Invoices (KP header, KPSUB lines): saved and posted in one action. A line
// drawn from a stock line (fdhsubid) counts in that line's invoiced totals
// (sub_kpsl, sub_kpje); the invoice writes one ZW_ZWJLF row and one journal
// row per line (CW_JCJL kind 210 for sales, CW_JCJL1 kind 110 for purchases).

#include "db/dblink.h"
#include "db/record.h"
#include "masterdata/listquery.h"
#include "stock/invariants.h"
#include "stock/linemath.h"

#include <QDate>
#include <QList>

namespace hl {

namespace InvoiceKind {
inline const QString Sales = QStringLiteral("X");
inline const QString Purchase = QStringLiteral("C");
}  // namespace InvoiceKind

class TKP : public Tbase {
public:
    explicit TKP(Database& db);
    QList<qint64> lineIds() const;
};

// Its save refuses a zero quantity and re-sums the source line's totals;
// its delete re-sums them too.
class TKPSUB : public Tbase {
public:
    explicit TKPSUB(Database& db);

protected:
    void BeforeWrite() override;
    void AfterWrite() override;
    void AfterDelete() override;
};

struct InvoiceLine {
    qint64 id = 0;  // as loaded; a save replaces the lines
    qint64 item = 0;
    double quantity = 0;
    double price = 0;       // with tax
    double taxRate = 0;     // per cent
    double priceExTax = 0;
    double amount = 0;
    QString remark;
    QString sourceNumber;   // fdh
    qint64 sourceId = 0;    // fdhid
    qint64 sourceLineId = 0;  // fdhsubid; 0 for a line typed by hand
};

struct InvoiceForm {
    qint64 id = 0;        // 0: a new invoice
    qint64 version = -1;  // row version as loaded; -1: no check
    QString kind = InvoiceKind::Sales;  // "X" or "C", kept as the form says
    QString number;       // empty: drawn from the numbering key "KP"
    qint64 unit = 0;
    QDate date;
    QString remark;
    QList<InvoiceLine> lines;
    double total = 0;     // as stored; the save computes it from the lines
};

// Deleting invoices: the delete button of the invoice list.
QString InvoiceDeletePermission();

// Returns the id. Lines are replaced, the ledger rows rewritten. Needs the
// entry window's command ("销售开票", "采购发票").
qint64 SaveInvoice(Database& db, const Session& who, const InvoiceForm& form);
// Removes the invoice, its lines and its ledger rows; gives the invoiced
// quantities back to the source lines.
void DeleteInvoice(Database& db, const Session& who, qint64 id);
// "单据不存在" when there is none.
InvoiceForm LoadInvoice(Database& db, qint64 id);

// What is left to invoice of a source line: delivered (received) less its
// approved returns less what invoices hold, and never more than the unit's
// whole remainder of that item (returns not naming a line count there).
double InvoiceableQuantity(Database& db, qint64 sourceLineId);

// ---- lists ----------------------------------------------------------------

// The picker "销售开票供选": approved lines of the unit's deliveries (kind
// "X") or purchase receipts ("C") with something left to invoice. Columns:
// sub_chk, autoid, djbh, kpsl (remaining), sub_wpdj, sub_wpje, sub_sl,
// sub_bhsdj, WP_NO, WP_MC, WP_XH, WP_GG, WP_JLDW, sub_id, sub_wpid.
ListQuery InvoiceSourceLinesQuery(const QString& kind, qint64 unit);
// A new invoice line for a picked source line: remaining quantity, its price,
// tax rate and price without tax, amount = quantity × price.
InvoiceLine InvoiceLineFromSource(Database& db, qint64 sourceLineId);

// "开票信息": invoices of the kind dated in the range, with dw_no and dw_mc.
ListQuery InvoiceListQuery(const QDate& from, const QDate& to, const QString& kind);
// Per unit with something left to invoice: dwid, dw_no, dw_mc, sxje (sales
// net of returns), kpje, wkpje. `text` filters on unit number or name.
ListQuery UninvoicedSalesSummaryQuery(const Session& who, const QString& text = QString());
// The same over purchases: dwid, dw_no, dw_mc, cgrk, kpje, wkpje.
ListQuery UninvoicedPurchaseSummaryQuery(const Session& who, const QString& text = QString());

// ---- line arithmetic of the invoice grids -----------------------------------

// Cells: Quantity, Price (with tax), TaxRate, NetPrice, Amount. The sales
// grid edits neither the price without tax nor the amount.
bool InvoiceCellEditable(const QString& kind, LineCell cell);
LineValues RecalculateInvoiceLine(const QString& kind, LineValues v, LineCell changed);

// ---- invariants ---------------------------------------------------------------

// Every source line's invoiced totals equal the sums of its invoice lines
// and stay within delivered less returns; every invoice has exactly its
// ZW_ZWJLF row and one journal row per line, matching its total.
QList<InvariantBreach> CheckInvoiceLedgers(Database& db);

}  // namespace hl
