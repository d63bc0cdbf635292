/*
 * Handles sales and purchase invoices (KP headers with KPSUB lines) made from approved deliveries
 * and purchase receipts. A save or deletion runs as one database action that locks the header,
 * then the items, then the unit. It rewrites the lines through TKPSUB, whose write and delete
 * hooks re-sum the invoiced totals on the source line and refuse invoicing more than was delivered
 * less returns. It then reposts the invoiced unit ledger and the sales or purchase journal.
 * remainingLines builds the query of what is left to invoice, shared by the save check, the source
 * pick list and CheckInvoiceLedgers, which verifies that all these totals and postings still
 * agree.
 */
#include "finance/invoices.h"

#include "data/amounts.h"
#include "data/database.h"
#include "data/doctypes.h"
#include "data/error.h"
#include "db/locks.h"
#include "masterdata/prices.h"
#include "security/datascope.h"
#include "security/permissions.h"
#include "stock/ledger.h"
#include "stock/posting.h"

namespace hl {

namespace {

// Header and line tables; LoadInvoice also reads kLine directly through a plain row.
const QString kHeader = QStringLiteral("KP");
const QString kLine = QStringLiteral("KPSUB");
// Journal kinds of invoice rows; removeJournals clears both kinds from both journals.
constexpr int kSalesJournalKind = DocKinds::SalesInvoiceLine;
constexpr int kPurchaseJournalKind = DocKinds::PurchaseInvoiceLine;

bool isSales(const QString& kind) { return kind == InvoiceKind::Sales; }
// An invoice of the sales kind draws on deliveries and any other kind on purchase receipts;
// SaveInvoice rejects other kinds before this is used.
int sourceKind(const QString& kind) { return isSales(kind) ? DocKinds::SalesDelivery : DocKinds::PurchaseReceipt; }
int returnKind(int source) { return DocKinds::reversalOf(source); }
// Deliveries and purchase receipts: the stock documents invoices are made from.
bool isInvoiceSource(int kind)
{
    // An unknown kind gives false, so InvoiceableQuantity returns 0 for it and recountSource skips
    // the remainder check.
    const DocKind* k = DocKinds::find(kind);
    return k && k->isPartnerMove();
}

// What is left to invoice per source line: the line's delivered (received)
// quantity less its approved returns less what invoices hold, capped by the
// unit's remainder of the item over all its lines (returns that name no
// line count only there). `where` filters the lines (alias s, header h);
// its values follow the kind's. A unit above 0 limits the sums to it.
ListQuery remainingLines(int source, const QString& columns, const QString& where, const QVariantList& whereValues, qint64 unit = 0)
{
    const int ret = returnKind(source);
    ListQuery q;
    // lrest is the line's own remainder. trest sums, per unit and item, approved source lines less
    // what they invoiced, minus every approved return, linked or not; kpsl takes the smaller.
    // Example: a line of 10 with 3 invoiced and 2 returned against it gives lrest 5. If the unit's
    // other line of that item has 4 left and an unlinked return took 6, trest is 7 + 4 − 2 − 6 =
    // 3, so kpsl is 3. A line with no trest row counts as 0 left.
    q.sql = QStringLiteral(
                "SELECT %1 FROM (SELECT a.*, CASE WHEN a.lrest < a.trest THEN a.lrest ELSE a.trest END AS kpsl FROM ("
                "SELECT s.autoid, s.sub_id, s.sub_wpid, h.DWID, h.djbh, h.DJRQ, s.sub_wpdj, s.sub_wpje, s.sub_sl, s.sub_bhsdj, "
                "COALESCE(s.sub_wpsl, 0) - COALESCE(s.sub_kpsl, 0) "
                "- (SELECT COALESCE(SUM(r.sub_wpsl), 0) FROM dbjlsub r WHERE r.sub_xsddsubid = s.autoid AND r.sub_djlx = ? AND r.sub_sh = 1) AS lrest, "
                "COALESCE(t.rest, 0) AS trest "
                "FROM dbjlsub s JOIN dbjl h ON h.ID = s.sub_id "
                "LEFT JOIN (SELECT h2.DWID AS dwid, s2.sub_wpid AS wpid, "
                "           SUM(CASE WHEN h2.DJLX = ? THEN COALESCE(s2.sub_wpsl, 0) - COALESCE(s2.sub_kpsl, 0) ELSE -COALESCE(s2.sub_wpsl, 0) END) AS rest "
                "           FROM dbjlsub s2 JOIN dbjl h2 ON h2.ID = s2.sub_id WHERE h2.DJLX IN (?, ?) AND s2.sub_sh = 1 %3"
                "           GROUP BY h2.DWID, s2.sub_wpid) t ON t.dwid = h.DWID AND t.wpid = s.sub_wpid "
                "WHERE h.DJLX = ? AND %2) a) q")
                .arg(columns, where, unit > 0 ? QStringLiteral("AND h2.DWID = ? ") : QString());
    // Values follow the placeholders in text order. The return kind of the lrest subquery comes
    // first, then the CASE kind, the two kinds of the IN list, the optional unit and the outer
    // kind. The caller's where values follow, and clauses a caller appends after the query take
    // values after those.
    q.values = {ret, source, source, ret};
    if (unit > 0)
        q.values << unit;
    q.values << source;
    q.values += whereValues;
    return q;
}

double invoiceableOf(Database& db, int source, qint64 line)
{
    // The unit is looked up first so remainingLines can narrow the per-unit sums to the line's own
    // unit.
    const qint64 unit = db.queryInt(QStringLiteral("SELECT h.DWID FROM dbjlsub s JOIN dbjl h ON h.ID = s.sub_id WHERE s.autoid = ?"), {line});
    const ListQuery q = remainingLines(source, QStringLiteral("q.kpsl"), QStringLiteral("s.autoid = ?"), {line}, unit);
    return db.queryDouble(q.sql, q.values);
}

// Sums the source line's invoice lines into its totals; refuses more than
// is left to invoice. The line is locked first, so a second workstation
// invoicing it waits and then sees these lines.
void recountSource(Database& db, qint64 line, bool adding)
{
    // An invoice line without a source (fdhsubid 0) touches no totals.
    if (line <= 0)
        return;
    // Locked before its state is read: a cancellation running at the same
    // time either finishes first (and is seen here) or waits and sees this invoice.
    db.exec(QStringLiteral("SELECT autoid FROM dbjlsub WHERE autoid = ?") + db.dialect().forUpdate(), {line});
    Rows r = db.exec(QStringLiteral("SELECT h.DJLX, s.sub_sh FROM dbjlsub s JOIN dbjl h ON h.ID = s.sub_id WHERE s.autoid = ?"), {line});
    // A missing source is refused while it is being invoiced, but tolerated when a line leaving it
    // is recounted.
    if (!r.next()) {
        if (adding)
            RaiseError(QStringLiteral("所选单据不存在"));
        return;
    }
    const int kind = r.value(0).toInt();
    if (adding && r.value(1).toInt() != 1)
        RaiseError(QStringLiteral("所选单据没有审核"));
    Rows s = db.exec(QStringLiteral("SELECT COALESCE(SUM(KPSL), 0), COALESCE(SUM(KPJE), 0) FROM KPSUB WHERE fdhsubid = ?"), {line});
    s.next();
    // Totals are rewritten from the stored invoice lines rather than adjusted, and before the
    // checks, because remainingLines reads sub_kpsl from this row; the check below therefore sees
    // the quantity just saved. The row version is bumped too.
    db.exec(QStringLiteral("UPDATE dbjlsub SET sub_kpsl = ?, sub_kpje = ?, %1 WHERE autoid = ?").arg(BumpRowVersion()),
            {s.value(0).toDouble(), s.value(1).toDouble(), line});
    // A negative line credits the invoice (so that a return can follow),
    // but never below nothing invoiced.
    if (adding && Less(s.value(0).toDouble(), 0, kQuantityScale))
        RaiseError(QStringLiteral("冲减数量不能大于已开票数量"));
    // Runs only when adding, so a recount after a line leaves its source never refuses here.
    // Example: 10 delivered, 2 returned and invoices now summing 9 leave −1, which raises the
    // error.
    if (adding && isInvoiceSource(kind) && Less(invoiceableOf(db, kind, line), 0, kQuantityScale))
        RaiseError(kind == DocKinds::SalesDelivery ? QStringLiteral("开票数量不能大于发货数量减退货数量") : QStringLiteral("开票数量不能大于入库数量减退货数量"));
}

void removeJournals(Database& db, qint64 id)
{
    // All four kind and journal combinations are removed, so the rows go whichever side the
    // invoice was posted on before.
    RemoveJournal(db, Journal::Sales, kSalesJournalKind, id);
    RemoveJournal(db, Journal::Sales, kPurchaseJournalKind, id);
    RemoveJournal(db, Journal::Purchase, kSalesJournalKind, id);
    RemoveJournal(db, Journal::Purchase, kPurchaseJournalKind, id);
}

void loadHeader(TKP& h, qint64 id)
{
    // The header row is locked before it is loaded; this is the first lock of both the save and
    // the delete order.
    if (id > 0)
        LockRowsById(h.db(), kHeader, {id});
    if (id <= 0 || !h.CreateLoad(id))
        RaiseError(QStringLiteral("单据不存在"));
}

// The items whose lines an invoice's save or deletion writes (the totals of
// its source lines, old and new): locked after its header, before its unit.
void lockItems(Database& db, qint64 id, const QList<InvoiceLine>& lines = {})
{
    QList<qint64> items;
    Rows r = db.exec(QStringLiteral("SELECT WPID FROM KPSUB WHERE FID = ? UNION "
                                    "SELECT s.sub_wpid FROM KPSUB l JOIN dbjlsub s ON s.autoid = l.fdhsubid WHERE l.FID = ?"),
                     {id, id});
    while (r.next())
        items << r.value(0).toLongLong();
    // For a save, the new lines' items and their source lines' items join the stored ones, so an
    // edit that moves a line to another source locks both items.
    for (const InvoiceLine& l : lines) {
        items << l.item;
        if (l.sourceLineId > 0)
            items << db.queryInt(QStringLiteral("SELECT sub_wpid FROM dbjlsub WHERE autoid = ?"), {l.sourceLineId});
    }
    LockItems(db, items);
}

void deleteLines(Database& db, const TKP& h)
{
    // Each line is deleted through TKPSUB so that AfterDelete recounts its source line; a line
    // that no longer loads is skipped.
    for (qint64 lineId : h.lineIds()) {
        TKPSUB l(db);
        if (l.CreateLoad(lineId))
            l.Delete();
    }
}

}  // namespace

// ---- records ------------------------------------------------------------------

TKP::TKP(Database& db) : Tbase(db, kHeader)
{
    CreateNew();
}

QList<qint64> TKP::lineIds() const
{
    QList<qint64> ids;
    // Ordered by AUTOID; LoadInvoice and deleteLines follow this order.
    Rows r = db().exec(QStringLiteral("SELECT AUTOID FROM KPSUB WHERE FID = ? ORDER BY AUTOID"), {idValue()});
    while (r.next())
        ids << r.value(0).toLongLong();
    return ids;
}

TKPSUB::TKPSUB(Database& db) : Tbase(db, kLine)
{
    CreateNew();
}

void TKPSUB::BeforeWrite()
{
    // Runs before every write of a line. A negative quantity is allowed here (it credits the
    // invoice); only zero is refused.
    if (IsZero(real(QStringLiteral("KPSL")), kQuantityScale))
        RaiseError(QStringLiteral("开票数量不能为零"));
    const qint64 item = integer(QStringLiteral("WPID"));
    if (item == 0)
        RaiseError(QStringLiteral("物品编号不能为空"));
    const qint64 source = integer(QStringLiteral("fdhsubid"));
    // A line without a source skips every check against one.
    if (source <= 0)
        return;
    Rows r = db().exec(QStringLiteral("SELECT s.sub_wpid, h.DJLX, h.DWID, h.ID, h.djbh FROM dbjlsub s JOIN dbjl h ON h.ID = s.sub_id "
                                      "WHERE s.autoid = ?"),
                       {source});
    if (!r.next())
        RaiseError(QStringLiteral("所选单据不存在"));
    // The source document must be of the kind this line's lx draws on, and its unit must be this
    // line's dwid.
    if (r.value(1).toInt() != sourceKind(text(QStringLiteral("lx"))) || r.value(2).toLongLong() != integer(QStringLiteral("dwid")))
        RaiseError(QStringLiteral("所选单据与开票单位或类型不符"));
    if (r.value(0).toLongLong() != item)
        RaiseError(QStringLiteral("商品代号有改动不一致,不能保存!!"));
    // The header id is taken from the source whatever the caller set; the source number is copied
    // only when fdh is blank.
    setValue(QStringLiteral("fdhid"), r.value(3));
    if (text(QStringLiteral("fdh")).isEmpty())
        setValue(QStringLiteral("fdh"), r.value(4));
}

void TKPSUB::AfterWrite()
{
    // When an edit moves a line to another source, the old source is recounted first without
    // checks so its totals lose this line; the new one is then recounted with checks.
    const qint64 before = loadedValue(QStringLiteral("fdhsubid")).toLongLong();
    const qint64 now = integer(QStringLiteral("fdhsubid"));
    if (before > 0 && before != now)
        recountSource(db(), before, false);
    recountSource(db(), now, true);
}

void TKPSUB::AfterDelete()
{
    recountSource(db(), integer(QStringLiteral("fdhsubid")), false);
}

// ---- the service -----------------------------------------------------------------

QString InvoiceDeletePermission()
{
    return QStringLiteral("Tfrm_kpcx_sd");
}

qint64 SaveInvoice(Database& db, const Session& who, const InvoiceForm& form)
{
    qint64 id = 0;
    db.runAction([&] {
        if (form.kind != InvoiceKind::Sales && form.kind != InvoiceKind::Purchase)
            RaiseError(QStringLiteral("单据类型不对"));
        const bool sales = isSales(form.kind);
        // The entry window's command: "销售开票" or "采购发票".
        RequirePermission(db, who, sales ? QStringLiteral("act_xskp_ok") : QStringLiteral("act_cgfp_ok"));
        if (form.lines.isEmpty())
            RaiseError(QStringLiteral("没有明细记录不能保存?"));
        if (form.unit <= 0)
            RaiseError(QStringLiteral("单位名称不能为空!!!"));
        TKP h(db);
        // Editing loads and locks the header first, then the items, then the unit row, in the
        // order lockItems describes. A unit whose row is missing fails with the same message as an
        // empty unit.
        if (form.id > 0)
            loadHeader(h, form.id);
        lockItems(db, form.id, form.lines);
        // The unit's row serialises invoices of one unit: the remainder of an
        // item sums over all its source lines.
        if (!LockRowsById(db, QStringLiteral("JC_DWINFO"), {form.unit}))
            RaiseError(QStringLiteral("单位名称不能为空!!!"));
        if (!form.date.isValid())
            RaiseError(QStringLiteral("开票日期不能为空!!!"));

        if (form.id > 0) {
            // Refuses a form that was loaded from an older version of the header.
            h.expectVersion(form.version);
            // Its journal rows and source totals belong to one side.
            if (h.text(QStringLiteral("lx")).trimmed() != form.kind)
                RaiseError(QStringLiteral("发票类型不能更改"));
            // Old lines are deleted through TKPSUB, which recounts their sources, before the new
            // ones are written, so a quantity kept on the invoice is not counted twice.
            deleteLines(db, h);
        }
        // The number is the form's if given, else the stored one on an edit, else the next free
        // number of the KP series.
        QString number = form.number.trimmed();
        if (number.isEmpty() && h.state() == Tbase::Loaded)
            number = h.text(QStringLiteral("djbh"));
        if (number.isEmpty())
            number = tdblink(db).NextFreeDocNo(3, QStringLiteral("KP"), QStringLiteral("KP"), QStringLiteral("djbh"));
        h.setValue(QStringLiteral("djbh"), number);
        h.setValue(QStringLiteral("lx"), form.kind);
        h.setValue(QStringLiteral("DWID"), form.unit);
        h.setValue(QStringLiteral("KPRQ"), form.date);
        h.setValue(QStringLiteral("BZ"), form.remark);
        // Saved once to get the id the lines need as FID, and again below with the total.
        h.Save();
        id = h.idValue();

        for (const InvoiceLine& s : form.lines) {
            TKPSUB l(db);
            l.setValue(QStringLiteral("FID"), id);
            l.setValue(QStringLiteral("WPID"), s.item);
            l.setValue(QStringLiteral("KPSL"), s.quantity);
            l.setValue(QStringLiteral("KPDJ"), s.price);
            l.setValue(QStringLiteral("wpsl"), s.taxRate);
            l.setValue(QStringLiteral("bhsdj"), s.priceExTax);
            l.setValue(QStringLiteral("KPJE"), s.amount);
            l.setValue(QStringLiteral("bz"), s.remark);
            // Without a source, the number and header id are cleared, and a negative source line
            // id is stored as 0.
            l.setValue(QStringLiteral("fdh"), s.sourceLineId > 0 ? s.sourceNumber : QString());
            l.setValue(QStringLiteral("fdhid"), s.sourceLineId > 0 ? s.sourceId : 0);
            l.setValue(QStringLiteral("fdhsubid"), std::max<qint64>(s.sourceLineId, 0));
            l.setValue(QStringLiteral("dwid"), form.unit);
            l.setValue(QStringLiteral("djrq"), form.date);
            l.setValue(QStringLiteral("lx"), form.kind);
            // Each Save runs TKPSUB's checks and recounts the line's source, so an over-invoiced
            // line raises here.
            l.Save();
        }

        // The total is summed from the stored lines, not from the form, and rounded to the amount
        // scale. Lines that cancel out, such as 50 and −50, are refused.
        const double total = Round(db.queryDouble(QStringLiteral("SELECT COALESCE(SUM(KPJE), 0) FROM KPSUB WHERE FID = ?"), {id}), kAmountScale);
        if (IsZero(total, kAmountScale))
            RaiseError(QStringLiteral("开票金额不能为零"));
        h.setValue(QStringLiteral("KPJE"), total);
        h.Save();

        UnitLedgerEntry e;
        e.date = form.date;
        e.unit = form.unit;
        e.number = number;
        e.kind = DocKinds::InvoicePosting;
        e.sourceId = id;
        e.summary = sales ? QStringLiteral("销售开票") : QStringLiteral("采购开票");
        (sales ? e.increase : e.settlement) = total;
        // A sales invoice posts the total as an increase and a purchase invoice as a settlement;
        // CheckInvoiceLedgers expects exactly this one row.
        WriteUnitLedger(db, UnitLedger::Invoiced, e);

        // Journal rows are cleared and rewritten from the stored lines, one per line, carrying
        // that line's invoiced amount.
        removeJournals(db, id);
        QList<JournalEntry> rows;
        Rows r = db.exec(QStringLiteral("SELECT WPID, COALESCE(KPJE, 0) FROM KPSUB WHERE FID = ? ORDER BY AUTOID"), {id});
        while (r.next()) {
            JournalEntry j;
            j.date = form.date;
            j.unit = form.unit;
            j.item = r.value(0).toLongLong();
            j.kind = sales ? kSalesJournalKind : kPurchaseJournalKind;
            j.sourceId = id;
            j.summary = form.remark;
            j.invoiced = r.value(1).toDouble();
            rows << j;
        }
        WriteJournal(db, sales ? Journal::Sales : Journal::Purchase, rows);
    });
    return id;
}

void DeleteInvoice(Database& db, const Session& who, qint64 id)
{
    db.runAction([&] {
        RequirePermission(db, who, InvoiceDeletePermission());
        TKP h(db);
        loadHeader(h, id);
        // Same lock order as a save (header, then items), but no unit lock.
        lockItems(db, id);
        removeJournals(db, id);
        RemoveUnitLedger(db, UnitLedger::Invoiced, 0, id);
        // Lines go after the postings and before the header; each deletion recounts its source
        // line.
        deleteLines(db, h);
        h.Delete();
    });
}

InvoiceForm LoadInvoice(Database& db, qint64 id)
{
    InvoiceForm f;
    db.runAction([&] {
        // Starts from an empty form each time the action body runs, so nothing from an earlier
        // pass stays.
        f = InvoiceForm();
        TKP h(db);
        // Loaded without locks; version is what a later SaveInvoice compares against the stored
        // header.
        if (id <= 0 || !h.CreateLoad(id))
            RaiseError(QStringLiteral("单据不存在"));
        f.id = id;
        f.version = h.rowVersion();
        f.kind = h.text(QStringLiteral("lx"));
        f.number = h.text(QStringLiteral("djbh"));
        f.unit = h.integer(QStringLiteral("DWID"));
        f.date = h.date(QStringLiteral("KPRQ"));
        f.remark = h.text(QStringLiteral("BZ"));
        f.total = h.real(QStringLiteral("KPJE"));
        for (qint64 lineId : h.lineIds()) {
            TRow l(db, kLine);
            l.CreateLoad(lineId);
            InvoiceLine s;
            s.id = lineId;
            s.item = l.integer(QStringLiteral("WPID"));
            s.quantity = l.real(QStringLiteral("KPSL"));
            s.price = l.real(QStringLiteral("KPDJ"));
            s.taxRate = l.real(QStringLiteral("wpsl"));
            s.priceExTax = l.real(QStringLiteral("bhsdj"));
            s.amount = l.real(QStringLiteral("KPJE"));
            s.remark = l.text(QStringLiteral("bz"));
            s.sourceNumber = l.text(QStringLiteral("fdh"));
            s.sourceId = l.integer(QStringLiteral("fdhid"));
            s.sourceLineId = l.integer(QStringLiteral("fdhsubid"));
            f.lines << s;
        }
    });
    return f;
}

double InvoiceableQuantity(Database& db, qint64 sourceLineId)
{
    const int kind = int(db.queryInt(QStringLiteral("SELECT h.DJLX FROM dbjlsub s JOIN dbjl h ON h.ID = s.sub_id WHERE s.autoid = ?"),
                                     {sourceLineId}));
    // A line of any other kind, such as a return, has nothing to invoice.
    if (!isInvoiceSource(kind))
        return 0;
    return Round(invoiceableOf(db, kind, sourceLineId), kQuantityScale);
}

// ---- lists ----------------------------------------------------------------

ListQuery InvoiceSourceLinesQuery(const QString& kind, qint64 unit)
{
    // Only approved lines of the chosen unit, of the source kind the invoice kind draws on.
    // sub_chk is a constant 0 column.
    ListQuery q = remainingLines(sourceKind(kind),
                                 QStringLiteral("0 AS sub_chk, q.autoid, q.djbh, q.kpsl, q.sub_wpdj, q.sub_wpje, q.sub_sl, q.sub_bhsdj, "
                                                "w.WP_NO, w.WP_MC, w.WP_XH, w.WP_GG, w.WP_JLDW, q.sub_id, q.sub_wpid"),
                                 QStringLiteral("h.DWID = ? AND s.sub_sh = 1"), {unit}, unit);
    // The join and filter apply to the outer q alias. The threshold drops lines whose remainder is
    // 0 or only a rounding residue, and its value follows all of remainingLines' values.
    q.sql += QStringLiteral(" LEFT JOIN JC_WPINFO w ON w.ID = q.sub_wpid WHERE q.kpsl >= ? ORDER BY q.DJRQ, q.autoid");
    q.values << Tolerance(kQuantityScale);
    return q;
}

InvoiceLine InvoiceLineFromSource(Database& db, qint64 sourceLineId)
{
    InvoiceLine l;
    Rows r = db.exec(QStringLiteral("SELECT s.sub_wpid, COALESCE(s.sub_wpdj, 0), COALESCE(s.sub_sl, 0), COALESCE(s.sub_bhsdj, 0), h.djbh, h.ID "
                                    "FROM dbjlsub s JOIN dbjl h ON h.ID = s.sub_id WHERE s.autoid = ?"),
                     {sourceLineId});
    if (!r.next())
        RaiseError(QStringLiteral("所选单据不存在"));
    l.item = r.value(0).toLongLong();
    l.price = r.value(1).toDouble();
    l.taxRate = r.value(2).toDouble();
    l.priceExTax = r.value(3).toDouble();
    l.sourceNumber = r.value(4).toString();
    l.sourceId = r.value(5).toLongLong();
    l.sourceLineId = sourceLineId;
    // The quantity defaults to all that is left, and the amount to that quantity times the
    // source's price: 3 left at 12.5 gives 37.5.
    l.quantity = InvoiceableQuantity(db, sourceLineId);
    l.amount = Round(l.quantity * l.price, kAmountScale);
    return l;
}

ListQuery InvoiceListQuery(const QDate& from, const QDate& to, const QString& kind)
{
    return {QStringLiteral("SELECT a.ID, a.djbh, a.lx, a.DWID, a.KPRQ, a.KPJE, a.BZ, a.SH, b.dw_no, b.dw_mc "
                           "FROM KP a LEFT JOIN JC_DWINFO b ON a.DWID = b.ID "
                           "WHERE a.KPRQ >= ? AND a.KPRQ <= ? AND a.lx = ? ORDER BY a.KPRQ, a.ID"),
            {from, to, kind}};
}

namespace {

ListQuery uninvoicedSummary(const Session& who, const QString& text, bool sales)
{
    const QString moved = sales ? QStringLiteral("COALESCE(fhje, 0) - COALESCE(thje, 0)")
                                : QStringLiteral("COALESCE(cgrkje, 0) - COALESCE(cgthje, 0)");
    ListQuery q;
    // Per unit from the journal: the net moved amount (delivered less returned, or received less
    // returned) against the amount invoiced. Only units with at least the amount tolerance left
    // uninvoiced are listed. The moved column is named sxje for sales and cgrk for purchases.
    q.sql = QStringLiteral("SELECT j.dwid, u.dw_no, u.dw_mc, j.moved AS %1, j.kpje, j.moved - j.kpje AS wkpje FROM "
                           "(SELECT dwid, SUM(%2) AS moved, SUM(COALESCE(kpje, 0)) AS kpje FROM %3 GROUP BY dwid) j "
                           "LEFT JOIN JC_DWINFO u ON u.ID = j.dwid WHERE j.moved - j.kpje >= ?")
                .arg(sales ? QStringLiteral("sxje") : QStringLiteral("cgrk"), moved,
                     sales ? QStringLiteral("CW_JCJL") : QStringLiteral("CW_JCJL1"));
    q.values << Tolerance(kAmountScale);
    // The scope condition is appended after the WHERE clause, so its values follow the tolerance
    // and precede the text patterns.
    const SqlCondition scope = UnitScope(who, QStringLiteral("u.dw_bcbm"));
    q.sql += scope.sql;
    q.values += scope.values;
    if (!text.trimmed().isEmpty()) {
        q.sql += QStringLiteral(" AND (%1 OR %2)").arg(ContainsCondition(QStringLiteral("u.dw_no")), ContainsCondition(QStringLiteral("u.dw_mc")));
        q.values << ContainsPattern(text) << ContainsPattern(text);
    }
    q.sql += QStringLiteral(" ORDER BY u.dw_no, j.dwid");
    return q;
}

}  // namespace

ListQuery UninvoicedSalesSummaryQuery(const Session& who, const QString& text)
{
    return uninvoicedSummary(who, text, true);
}

ListQuery UninvoicedPurchaseSummaryQuery(const Session& who, const QString& text)
{
    return uninvoicedSummary(who, text, false);
}

// ---- line arithmetic ------------------------------------------------------------

bool InvoiceCellEditable(const QString& kind, LineCell cell)
{
    switch (cell) {
    case LineCell::Quantity:
    case LineCell::Price:
    case LineCell::TaxRate:
        return true;
    // Net price and amount are editable only on purchase invoices; on a sales line they are
    // derived.
    case LineCell::NetPrice:
    case LineCell::Amount:
        return !isSales(kind);
    default:
        return false;
    }
}

LineValues RecalculateInvoiceLine(const QString& kind, LineValues v, LineCell changed)
{
    // A change to a cell the kind does not allow leaves every value as it was. Results here are
    // not rounded.
    if (!InvoiceCellEditable(kind, changed))
        return v;
    switch (changed) {
    case LineCell::Quantity:
        v.amount = v.quantity * v.price;
        break;
    case LineCell::Price:
        v.amount = v.price * v.quantity;
        v.netPrice = PriceWithoutTax(v.price, v.taxRate);
        break;
    // A tax rate change moves only the net price; the price and the amount stay.
    case LineCell::TaxRate:
        v.netPrice = PriceWithoutTax(v.price, v.taxRate);
        break;
    case LineCell::NetPrice:
        v.price = PriceWithTax(v.netPrice, v.taxRate);
        v.amount = v.price * v.quantity;
        break;
    case LineCell::Amount:
        // With a zero quantity, price and net price stay as they were. Otherwise the price is
        // derived, e.g. amount 90 over quantity 3 gives price 30.
        if (!IsZero(v.quantity, kQuantityScale)) {
            v.price = v.amount / v.quantity;
            v.netPrice = PriceWithoutTax(v.price, v.taxRate);
        }
        break;
    default:
        break;
    }
    return v;
}

// ---- invariants -------------------------------------------------------------------

QList<InvariantBreach> CheckInvoiceLedgers(Database& db)
{
    const QString name = QStringLiteral("开票");
    const QString invoiceLineKinds = DocKinds::sqlList({kSalesJournalKind, kPurchaseJournalKind});
    QList<InvariantBreach> out;
    // Source totals = the sums of their invoice lines.
    Rows r = db.exec(QStringLiteral(
        "SELECT s.autoid, COALESCE(s.sub_kpsl, 0), COALESCE(s.sub_kpje, 0), COALESCE(k.q, 0), COALESCE(k.a, 0) FROM dbjlsub s "
        "LEFT JOIN (SELECT fdhsubid, SUM(KPSL) AS q, SUM(KPJE) AS a FROM KPSUB WHERE fdhsubid > 0 GROUP BY fdhsubid) k ON k.fdhsubid = s.autoid "
        "WHERE k.fdhsubid IS NOT NULL OR COALESCE(s.sub_kpsl, 0) <> 0 OR COALESCE(s.sub_kpje, 0) <> 0 ORDER BY s.autoid"));
    // Quantities compare at two places below the quantity scale, and amounts at the amount scale.
    while (r.next())
        if (!Equal(r.value(1).toDouble(), r.value(3).toDouble(), kQuantityScale - 2)
            || !Equal(r.value(2).toDouble(), r.value(4).toDouble(), kAmountScale))
            out.append({name, QStringLiteral("明细 %1: 已开票 %2 / %3, 发票 %4 / %5")
                                  .arg(r.value(0).toLongLong())
                                  .arg(r.value(1).toDouble())
                                  .arg(r.value(2).toDouble())
                                  .arg(r.value(3).toDouble())
                                  .arg(r.value(4).toDouble())});
    // Invoice lines whose source line no longer exists.
    Rows orphans = db.exec(QStringLiteral("SELECT AUTOID FROM KPSUB k WHERE fdhsubid > 0 AND NOT EXISTS (SELECT 1 FROM dbjlsub s WHERE s.autoid = k.fdhsubid)"));
    while (orphans.next())
        out.append({name, QStringLiteral("发票明细 %1 的来源明细不存在").arg(orphans.value(0).toLongLong())});
    // Never above delivered (received) less returns.
    for (int source : DocKinds::codesWhere(&DocKind::isPartnerMove)) {
        // No unit is passed, so the per-unit sums cover every unit. Only lines that some invoice
        // draws on are checked.
        const ListQuery q = remainingLines(source, QStringLiteral("q.autoid, q.kpsl"),
                                           QStringLiteral("s.autoid IN (SELECT fdhsubid FROM KPSUB)"), {});
        Rows over = db.exec(q.sql, q.values);
        while (over.next())
            if (Less(over.value(1).toDouble(), 0, kQuantityScale - 2))
                out.append({name, QStringLiteral("明细 %1: 开票数量超过发货数量减退货数量 %2").arg(over.value(0).toLongLong()).arg(-over.value(1).toDouble())});
    }
    // Each invoice: its total, one invoiced-ledger row, one journal row per line.
    Rows inv = db.exec(QStringLiteral(
        "SELECT a.ID, a.lx, COALESCE(a.KPJE, 0), a.DWID, "
        "(SELECT COALESCE(SUM(KPJE), 0) FROM KPSUB l WHERE l.FID = a.ID), "
        "(SELECT COUNT(*) FROM KPSUB l WHERE l.FID = a.ID), "
        "(SELECT COUNT(*) FROM ZW_ZWJLF z WHERE z.DJLX = %1 AND z.DJID = a.ID), "
        "(SELECT COALESCE(SUM(z.ZJJE), 0) FROM ZW_ZWJLF z WHERE z.DJLX = %1 AND z.DJID = a.ID AND z.DWID = a.DWID), "
        "(SELECT COALESCE(SUM(z.JSJE), 0) FROM ZW_ZWJLF z WHERE z.DJLX = %1 AND z.DJID = a.ID AND z.DWID = a.DWID), "
        "(SELECT COUNT(*) FROM CW_JCJL j WHERE j.fid = a.ID AND j.djlx IN (%2) AND j.dwid = a.DWID), "
        "(SELECT COALESCE(SUM(j.kpje), 0) FROM CW_JCJL j WHERE j.fid = a.ID AND j.djlx IN (%2)), "
        "(SELECT COUNT(*) FROM CW_JCJL1 j WHERE j.fid = a.ID AND j.djlx IN (%2) AND j.dwid = a.DWID), "
        "(SELECT COALESCE(SUM(j.kpje), 0) FROM CW_JCJL1 j WHERE j.fid = a.ID AND j.djlx IN (%2)) "
        "FROM KP a ORDER BY a.ID").arg(DocKinds::InvoicePosting).arg(invoiceLineKinds));
    while (inv.next()) {
        const qint64 id = inv.value(0).toLongLong();
        const bool sales = inv.value(1).toString() == InvoiceKind::Sales;
        const double total = inv.value(2).toDouble();
        const qint64 lines = inv.value(5).toLongLong();
        const double increase = inv.value(7).toDouble(), settlement = inv.value(8).toDouble();
        // Columns 9 and 10 are the sales journal and 11 and 12 the purchase journal; the invoice's
        // side picks which pair must match and which must be empty. Journal rows are counted only
        // under the invoice's unit but summed under any, so a row under another unit fails the
        // count.
        const qint64 ownRows = inv.value(sales ? 9 : 11).toLongLong(), otherRows = inv.value(sales ? 11 : 9).toLongLong();
        const double journal = inv.value(sales ? 10 : 12).toDouble(), otherJournal = inv.value(sales ? 12 : 10).toDouble();
        // The invoiced-ledger row is counted under any unit but summed only under the invoice's,
        // so a row under another unit passes the count and fails the amount test.
        const bool ledgerOk = inv.value(6).toLongLong() == 1 && Equal(sales ? increase : settlement, total, kAmountScale)
                              && IsZero(sales ? settlement : increase, kAmountScale);
        if (!Equal(total, inv.value(4).toDouble(), kAmountScale) || !ledgerOk || ownRows != lines || otherRows != 0
            || !Equal(journal, total, kAmountScale) || !IsZero(otherJournal, kAmountScale))
            out.append({name, QStringLiteral("发票 %1: 金额 %2, 明细 %3 (%4 行), 开票账 %5 行, 流水 %6 行 %7")
                                  .arg(id)
                                  .arg(total, 0, 'f', 2)
                                  .arg(inv.value(4).toDouble(), 0, 'f', 2)
                                  .arg(lines)
                                  .arg(inv.value(6).toLongLong())
                                  .arg(ownRows + otherRows)
                                  .arg(journal + otherJournal, 0, 'f', 2)});
    }
    // Rows of invoices that are gone.
    Rows stray = db.exec(QStringLiteral(
        "SELECT 'ZW_ZWJLF', DJID FROM ZW_ZWJLF WHERE DJLX = %1 AND DJID > 0 AND DJID NOT IN (SELECT ID FROM KP) "
        "UNION ALL SELECT 'CW_JCJL', fid FROM CW_JCJL WHERE djlx IN (%2) AND fid NOT IN (SELECT ID FROM KP) "
        "UNION ALL SELECT 'CW_JCJL1', fid FROM CW_JCJL1 WHERE djlx IN (%2) AND fid NOT IN (SELECT ID FROM KP)")
                                  .arg(DocKinds::InvoicePosting).arg(invoiceLineKinds));
    // ZW_ZWJLF rows with DJID 0 are not reported; the two journals are checked without that bound.
    while (stray.next())
        out.append({name, QStringLiteral("%1: 发票 %2 已不存在").arg(stray.value(0).toString()).arg(stray.value(1).toLongLong())});
    return out;
}

}  // namespace hl
