/*
 * Builds the order search query and the browse list, reads an order's related stock documents and
 * a customer's latest sales order lines, prices purchase order lines, and makes the two writes
 * outside an order save: the printed mark and a stock document generated from an order. Each
 * function works on the Database it is given. The writes run inside db.runAction, so their steps
 * commit or fail together. Purchase prices come from the item's own purchase price first and
 * otherwise from LastOrderPrice over the supplier's earlier orders.
 */
#include "stock/orderqueries.h"

#include "data/amounts.h"
#include "security/permissions.h"
#include "stock/documents.h"

namespace hl {

// The four values bind to the placeholders in order: djlx, the two DJRQ bounds, and the pattern
// ContainsCondition puts on b.dw_mc. The completion filter only appends text and binds nothing.
ListQuery OrderSearchQuery(const OrderSearch& search)
{
    QString sql = QStringLiteral(
        "SELECT a.ID, COALESCE(a.chk, 0) AS chk, a.DJBH, a.prizt, a.DJRQ, a.jhrq, a.ZDR, b.dw_mc, a.rkzt,"
        " COALESCE(a.DJZT, 0) AS DJZT, a.wcbz, a.khddh, a.ddsm, COALESCE(a.shzt, 0) AS shzt, a.ztsm, a.BZ,"
        " c.ck_mc, a.djlx"
        " FROM XS_DD a LEFT JOIN JC_DWINFO b ON a.DWID = b.ID LEFT JOIN JC_CKINFO c ON a.CKID = c.ID"
        " WHERE a.djlx = ? AND a.DJRQ >= ? AND a.DJRQ <= ? AND ")
        + ContainsCondition(QStringLiteral("b.dw_mc"));
    QVariantList values{search.kind, search.from, search.to, ContainsPattern(search.unitName)};
    // A null DJZT reads as 0, so an order without state falls under Open and never under
    // Completed. All adds no condition.
    if (search.completion == CompletionFilter::Completed)
        sql += QStringLiteral(" AND COALESCE(a.DJZT, 0) <> 0");
    else if (search.completion == CompletionFilter::Open)
        sql += QStringLiteral(" AND COALESCE(a.DJZT, 0) = 0");
    // ID breaks ties between orders of the same date, which keeps the list order stable.
    sql += QStringLiteral(" ORDER BY a.DJRQ, a.ID");
    return {sql, values};
}

QList<qint64> OrderBrowseIds(Database& db, int kind)
{
    QList<qint64> ids;
    // The 100 highest ids of the kind are taken, highest first.
    Rows r = db.exec(QStringLiteral("SELECT ID FROM XS_DD WHERE djlx = ? ORDER BY ID DESC LIMIT 100"), {kind});
    while (r.next())
        ids << r.value(0).toLongLong();
    return ids;
}

QList<RelatedDocument> OrderRelatedDocuments(Database& db, qint64 orderId)
{
    QList<RelatedDocument> docs;
    // The IN subquery collapses duplicate sub_id values, so a document appears once however many
    // of its lines name the order.
    Rows r = db.exec(QStringLiteral("SELECT ID, DJLX, djbh FROM dbjl WHERE ID IN (SELECT sub_id FROM dbjlsub WHERE sub_ddid = ?)"
                                    " ORDER BY djbh, ID"),
                     {orderId});
    while (r.next())
        docs << RelatedDocument{r.value(0).toLongLong(), r.value(1).toInt(), r.value(2).toString()};
    return docs;
}

QList<OrderLineForm> LatestSalesOrderLines(Database& db, qint64 customerId)
{
    // A customer id of 0 or below is refused before any read.
    if (customerId <= 0)
        RaiseError(QStringLiteral("单位名称不能为空"));
    QList<OrderLineForm> lines;
    // Latest means latest DJRQ, with the highest ID winning among orders of the same date. When
    // the customer has no order, the check below returns the empty list.
    const qint64 latest = db.queryInt(QStringLiteral("SELECT ID FROM XS_DD WHERE DWID = ? AND djlx = %1 ORDER BY DJRQ DESC, ID DESC LIMIT 1")
                                          .arg(OrderKind::Sales),
                                      {customerId});
    if (latest <= 0)
        return lines;
    Rows r = db.exec(QStringLiteral("SELECT SUB_WPID, SUB_DDSL, SUB_WPDJ, SUB_DDJE FROM XS_DDSUB WHERE SUB_FID = ? ORDER BY sub_xh, AUTOID"),
                     {latest});
    while (r.next()) {
        OrderLineForm l;
        l.itemId = r.value(0).toLongLong();
        l.quantity = r.value(1).toDouble();
        l.price = r.value(2).toDouble();
        l.amount = r.value(3).toDouble();
        // The price without tax starts equal to the price. The tax rate is not read here.
        l.priceExTax = l.price;
        lines << l;
    }
    return lines;
}

GeneratedDocument GenerateDocumentFromOrder(Database& db, const Session& who, qint64 orderId, int orderKind)
{
    GeneratedDocument g;
    // Drafting and saving share one action, so a draft refused by DraftFromOrder or a failed save
    // leaves no document behind.
    db.runAction([&] {
        const StockDocumentDraft draft = DraftFromOrder(db, who, orderKind, orderId);
        g.kind = draft.kind;
        g.id = SaveStockDocument(db, who, StockDocumentFromDraft(draft));
    });
    return g;
}

OrderPrice PurchaseOrderPrice(Database& db, qint64 supplierId, qint64 itemId, const QDate& date)
{
    const double own = db.queryDouble(QStringLiteral("SELECT COALESCE(wp_cgdj, 0) FROM JC_WPINFO WHERE ID = ?"), {itemId});
    // A non-zero item purchase price, judged at price scale, wins and serves both with and without
    // tax. Only a zero price falls back to the supplier's order history.
    if (!IsZero(own, kPriceScale)) {
        OrderPrice p;
        p.found = true;
        p.price = own;
        p.priceExTax = own;
        return p;
    }
    return LastOrderPrice(db, OrderKind::Purchase, supplierId, itemId, date);
}

int PriceZeroLinesFromSupplier(Database& db, qint64 supplierId, const QDate& date, QList<OrderLineForm>& lines)
{
    int priced = 0;
    for (OrderLineForm& l : lines) {
        // Lines without an item, or whose price is not zero at price scale, are left untouched.
        if (l.itemId <= 0 || !IsZero(l.price, kPriceScale))
            continue;
        const OrderPrice p = LastOrderPrice(db, OrderKind::Purchase, supplierId, l.itemId, date);
        if (!p.found)
            continue;
        l.price = p.price;
        l.taxRate = p.taxRate;
        l.priceExTax = p.priceExTax;
        // The amount is recomputed from quantity and price without rounding, e.g. 3 × 2.5 = 7.5.
        l.amount = l.quantity * l.price;
        ++priced;
    }
    return priced;
}

qint64 MarkOrderPrinted(Database& db, qint64 id, qint64 expectedVersion)
{
    qint64 version = expectedVersion;
    db.runAction([&] {
        // The row is read under lock before the write, so `before` is the version the order held
        // just before this update, and no other writer can change it in between.
        const qint64 before = db.queryInt(QStringLiteral("SELECT hl_rowver FROM XS_DD WHERE ID = ?") + db.dialect().forUpdate(), {id});
        // The printed mark is written and the version bumped whatever `before` was.
        db.exec(QStringLiteral("UPDATE XS_DD SET prizt = ?, %1 WHERE ID = ?").arg(BumpRowVersion()), {QStringLiteral("已打印"), id});
        // Only a window that held the current version, or that expects any (-1), gets the new
        // version. E.g. expected 5 with stored 5 returns the bumped version; expected 5 with
        // stored 6 returns 5.
        if (expectedVersion < 0 || before == expectedVersion)
            version = db.queryInt(QStringLiteral("SELECT hl_rowver FROM XS_DD WHERE ID = ?"), {id});
    });
    return version;
}

QString OrderUnitName(Database& db, qint64 orderId)
{
    // A missing order or unit yields a null value, which converts to an empty string.
    return db.scalar(QStringLiteral("SELECT b.dw_mc FROM XS_DD a JOIN JC_DWINFO b ON b.ID = a.DWID WHERE a.ID = ?"), {orderId}).toString();
}

bool MayApproveOrders(Database& db, const Session& who, int kind)
{
    // Only the refusal answers "no": a failed read is an error, not a "no".
    try {
        // RequireApprover signals a refusal by raising Error. DbError is caught first and
        // rethrown, so it never reaches the clause that turns a refusal into false.
        RequireApprover(db, who, kind);
        return true;
    } catch (const DbError&) {
        throw;
    } catch (const Error&) {
        return false;
    }
}

}  // namespace hl
