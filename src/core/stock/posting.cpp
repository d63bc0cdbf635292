/*
 * Approves stock documents (dbjl header, dbjlsub lines) and reverses that approval. Approval
 * stamps the header and each line, fixes trading totals, moves stock, recosts the items from their
 * earliest line, posts ledgers, remembers prices and refreshes the progress of the orders
 * involved. Cancellation clears the stamps and runs the same steps in reverse. Both take the
 * document's item, unit and order locks before the header is written. The helpers above them read
 * per-document data straight from dbjlsub: moves, item sequences and locks.
 */
#include "stock/posting.h"

#include "data/amounts.h"
#include "data/doctypes.h"
#include "data/error.h"
#include "data/parameters.h"
#include "db/locks.h"
#include "masterdata/prices.h"
#include "security/workflow.h"
#include "stock/balance.h"
#include "stock/costing.h"
#include "stock/documents.h"
#include "stock/ledger.h"
#include "stock/orderprogress.h"

#include <QList>
#include <algorithm>

namespace hl {

namespace {

bool negativeStockAllowed(Database& db)
{
    return SystemSwitch(db, Param::AllowNegativeStock);
}

// One move per line: warehouse (0 when unset), item, and the signed quantity sub_fg × sub_wpsl
// times `sign`. For example, sub_fg −1 and sub_wpsl 5 give −5 with sign +1 and +5 with sign −1. A
// null factor counts as 0.
QList<StockMove> linesMoves(Database& db, qint64 documentId, int sign)
{
    QList<StockMove> moves;
    Rows r = db.exec(QStringLiteral("SELECT COALESCE(sub_ckid, 0), sub_wpid, COALESCE(sub_fg * sub_wpsl, 0) FROM dbjlsub WHERE sub_id = ?"),
                     {documentId});
    while (r.next())
        moves.append({r.value(0).toLongLong(), r.value(1).toLongLong(), sign * r.value(2).toDouble()});
    return moves;
}

}  // namespace

// Kinds without the Registered flag are skipped. The register counts a document as approved only
// when sh is exactly 1. Both approval and its cancellation call this after writing the header, so
// the register matches the new state.
void RegisterStockDocument(const Tdbjl& h)
{
    const DocKind& k = h.kind();
    if (!k.has(KindFlag::Registered))
        return;
    DocumentRegistration r;
    r.id = h.idValue();
    r.kind = k.code;
    r.table = QStringLiteral("dbjl");
    r.number = h.text(QStringLiteral("djbh"));
    r.date = h.date(QStringLiteral("DJRQ"));
    r.maker = h.text(QStringLiteral("zdr"));
    r.remark = h.text(QStringLiteral("bz"));
    r.unitId = h.integer(QStringLiteral("DWID"));
    r.approved = h.integer(QStringLiteral("sh")) == 1;
    r.approver = h.text(QStringLiteral("shy"));
    r.approvedOn = h.date(QStringLiteral("shrq"));
    RegisterDocument(h.db(), r);
}

// True when any sales return line points, through sub_xsddsubid, at one of this document's lines.
bool DocumentLinesReturned(Database& db, qint64 documentId)
{
    return db.queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjlsub r WHERE r.sub_djlx = %1 AND r.sub_xsddsubid IN "
                                      "(SELECT d.autoid FROM dbjlsub d WHERE d.sub_id = ?)").arg(DocKinds::SalesReturn),
                       {documentId})
           > 0;
}

// For each item, the lowest sub_blxh among the document's lines. Recosting of that item starts
// from there.
ItemSequences DocumentItemSequences(Database& db, qint64 documentId)
{
    ItemSequences out;
    Rows r = db.exec(QStringLiteral("SELECT sub_wpid, MIN(sub_blxh) FROM dbjlsub WHERE sub_id = ? GROUP BY sub_wpid"), {documentId});
    while (r.next())
        out.insert(r.value(0).toLongLong(), r.value(1).toLongLong());
    return out;
}

// Keeps the smaller sequence per item. For example, into {7:12} merged with {7:9, 8:3} gives {7:9,
// 8:3}.
void MergeItemSequences(ItemSequences& into, const ItemSequences& more)
{
    for (auto it = more.cbegin(); it != more.cend(); ++it) {
        auto at = into.find(it.key());
        if (at == into.end())
            into.insert(it.key(), it.value());
        else
            at.value() = std::min(at.value(), it.value());
    }
}

void LockItems(Database& db, QList<qint64> items) { LockRowsById(db, QStringLiteral("JC_WPINFO"), std::move(items)); }

// Plain list concatenation; duplicates are kept.
DocumentLocks& DocumentLocks::operator+=(const DocumentLocks& more)
{
    items += more.items;
    units += more.units;
    orders += more.orders;
    return *this;
}

// The locks are taken in a fixed order: items, then units, then orders.
void DocumentLocks::take(Database& db) const
{
    LockItems(db, items);
    LockRowsById(db, QStringLiteral("JC_DWINFO"), units);
    LockRowsById(db, QStringLiteral("XS_DD"), orders);
}

// The items are those of the document's lines, plus, for a sales return, the items of the lines
// its lines return. A document of a trading kind also locks its unit. Orders cover both the orders
// the lines were drawn from and those they were bought for.
DocumentLocks StoredDocumentLocks(Database& db, qint64 documentId)
{
    DocumentLocks l;
    Rows r = db.exec(QStringLiteral("SELECT sub_wpid FROM dbjlsub WHERE sub_id = ? UNION SELECT d.sub_wpid FROM dbjlsub s "
                                    "JOIN dbjlsub d ON d.autoid = s.sub_xsddsubid WHERE s.sub_id = ? AND s.sub_djlx = ?"),
                     {documentId, documentId, int(DocKinds::SalesReturn)});
    while (r.next())
        l.items << r.value(0).toLongLong();
    Rows h = db.exec(QStringLiteral("SELECT DJLX, DWID FROM dbjl WHERE ID = ?"), {documentId});
    if (h.next())
        if (const DocKind* k = DocKinds::find(h.value(0).toInt()); k && k->isTrading())
            l.units << h.value(1).toLongLong();
    QSet<qint64> orders, boughtFor;
    OrdersOfDocument(db, documentId, &orders, &boughtFor);
    l.orders = (orders + boughtFor).values();
    return l;
}

// Items are sorted before locking and recosting, so every caller locks them in the same order.
// With `fromTheLine`, recosting starts one step earlier: sequence 12 becomes RecostItemAfter(item,
// 11).
void RecostItems(Database& db, const ItemSequences& items, bool fromTheLine)
{
    QList<qint64> ids = items.keys();
    std::sort(ids.begin(), ids.end());
    LockItems(db, ids);
    for (qint64 item : ids)
        RecostItemAfter(db, item, items.value(item) - (fromTheLine ? 1 : 0));
}

void ApproveDocument(Database& db, const Session& who, Tdbjl& h)
{
    const DocKind& k = h.kind();
    const qint64 id = h.idValue();
    // A second approval is refused before anything is stamped.
    if (h.integer(QStringLiteral("sh")) == 1)
        RaiseError(QStringLiteral("此单据已经审核，不能再次进行"));
    const QDate today = db.serverDate();
    h.setValue(QStringLiteral("sh"), 1);
    h.setValue(QStringLiteral("shrq"), today);
    h.setValue(QStringLiteral("shy"), who.name);
    // The settlement amount jsje is the sum of the line amounts. Stored discount factors of zero
    // are written back as 1.0.
    if (k.isTrading()) {
        const double total = db.queryDouble(QStringLiteral("SELECT COALESCE(SUM(sub_wpje), 0) FROM dbjlsub WHERE sub_id = ?"), {id});
        // The factors the document was saved with; one never set means none.
        const double sales = h.real(QStringLiteral("xszkl"));
        const double prepaid = h.real(QStringLiteral("yczkl"));
        h.setValue(QStringLiteral("jsje"), total);
        h.setValue(QStringLiteral("xszkl"), IsZero(sales, kRateScale) ? 1.0 : sales);
        h.setValue(QStringLiteral("yczkl"), IsZero(prepaid, kRateScale) ? 1.0 : prepaid);
        h.setValue(QStringLiteral("zhje"), DiscountedTotal(total, sales, prepaid));
    }
    // The locks are taken before the header is written, and held for the rest of the action.
    StoredDocumentLocks(db, id).take(db);
    h.Write();
    RegisterStockDocument(h);

    // Lines in posting order, so a line's cost sees the lines of the same
    // document before it.
    QList<qint64> ids;
    {
        Rows r = db.exec(QStringLiteral("SELECT autoid FROM dbjlsub WHERE sub_id = ? ORDER BY sub_blxh, autoid"), {id});
        while (r.next())
            ids << r.value(0).toLongLong();
    }
    const bool relinksInvoices = k.isPartnerMove();
    for (qint64 lineId : ids) {
        Tdbjlsub l(db);
        l.setHeader(&h);
        l.CreateLoad(lineId);
        // A zero-quantity line stops the approval, even when earlier lines were already saved in
        // this loop.
        if (IsZero(l.real(QStringLiteral("sub_wpsl")), kQuantityScale))
            RaiseError(QStringLiteral("数量不能为零"));
        l.setValue(QStringLiteral("sub_sh"), 1);
        l.setValue(QStringLiteral("sub_djbh"), h.value(QStringLiteral("djbh")));
        l.setValue(QStringLiteral("sub_shrq"), today);
        // The lines before it in this document are approved already, so the
        // cost sees them; the line itself never counts in its own cost.
        l.setValue(QStringLiteral("sub_cbj"), LineCostPrice(db, lineId));
        // The line's previous sub_dyautoid is read before it is overwritten. The invoice lines
        // that still point at that old id are repointed below.
        const qint64 previous = l.integer(QStringLiteral("sub_dyautoid"));
        l.setValue(QStringLiteral("sub_dyautoid"), lineId);  // its invoice lines follow it now
        l.Save();
        // Only a real previous line: a hand-typed invoice line is never captured.
        if (relinksInvoices && previous > 0 && previous != lineId)
            db.exec(QStringLiteral("UPDATE KPSUB SET fdhsubid = ?, %1 WHERE fdhsubid = ?").arg(BumpRowVersion()), {lineId, previous});
    }

    // Stock moves only after every line is stamped. Then, in this order: recost from each item's
    // earliest line, ledgers, remembered prices and order progress.
    MoveStock(db, linesMoves(db, id, +1), !negativeStockAllowed(db));
    RecostItems(db, DocumentItemSequences(db, id));
    PostDocumentLedgers(db, id);
    RememberDocumentPrices(db, id);
    QSet<qint64> orders, boughtFor;
    OrdersOfDocument(db, id, &orders, &boughtFor);
    RefreshOrders(db, orders, boughtFor);
}

void CancelDocumentApproval(Database& db, const Session&, Tdbjl& h)
{
    const DocKind& k = h.kind();
    const qint64 id = h.idValue();
    // Refused when the document is not approved, when its kind is saved already approved, or when
    // a sales return draws on its lines.
    if (h.integer(QStringLiteral("sh")) == 0)
        RaiseError(QStringLiteral("已经取消单据，不能再次审核了"));
    if (k.has(KindFlag::SavedApproved))
        RaiseError(QStringLiteral("此单据不能取消审核"));
    // Stock would count both the returned goods and the delivery they came from.
    if (DocumentLinesReturned(db, id))
        RaiseError(QStringLiteral("已经有退货单据发生了，故不能反审"));
    // The locks are taken before the header is cleared, as in approval.
    StoredDocumentLocks(db, id).take(db);
    h.setValue(QStringLiteral("sh"), 0);
    h.setValue(QStringLiteral("shrq"), QVariant());
    h.setValue(QStringLiteral("shy"), QString());
    h.Write();
    RegisterStockDocument(h);

    // Written without the save's checks: a cancellation is not refused by a
    // rule (zero prices, the warehouse) that changed since the approval.
    for (qint64 lineId : h.lineIds()) {
        Tdbjlsub l(db);
        l.CreateLoad(lineId);
        l.setValue(QStringLiteral("sub_sh"), 0);
        l.setValue(QStringLiteral("sub_shrq"), QVariant());
        l.Write();
    }
    // Sign −1 reverses the approval's moves line for line. Ledgers and prices are undone before
    // recosting here, while approval recosts before posting. Orders are refreshed last in both.
    MoveStock(db, linesMoves(db, id, -1), !negativeStockAllowed(db));
    UnpostDocumentLedgers(db, id);
    ForgetDocumentPrices(db, id);
    RecostItems(db, DocumentItemSequences(db, id));
    QSet<qint64> orders, boughtFor;
    OrdersOfDocument(db, id, &orders, &boughtFor);
    RefreshOrders(db, orders, boughtFor);
}

}  // namespace hl
