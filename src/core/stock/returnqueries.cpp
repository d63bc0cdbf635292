/*
 * Read-only lookups for the return, purchase and other-issue windows, each running a query or two
 * and copying the rows into plain structs. The delivery-line lookups share one base query, and
 * each caller appends its own conditions and ordering to it. The order-line lookups share a
 * subquery that leaves out the stored return rows of the document being edited. The caller's
 * unsaved rows (ReturnsInEntry) are then added in their place. The issue helpers expand a
 * product's bill-of-materials rows, with stock for each component, and map spreadsheet rows to
 * items, recording a message for each row they drop.
 */
#include "stock/returnqueries.h"

#include "data/amounts.h"
#include "data/database.h"
#include "data/doctypes.h"
#include "data/error.h"
#include "stock/orders.h"
#include "stock/stockquery.h"

#include <QRegularExpression>
#include <algorithm>

namespace hl {

namespace {

// This is bound as the lower limit of remaining quantity in the returnable queries, so a line must
// have at least this much left to appear.
double quantityTolerance() { return Tolerance(kQuantityScale); }

// The five item columns at `first` of a row.
PickedItem itemAt(const Rows& r, int first, qint64 id)
{
    // Columns first to first+4 must be number, name, model, size and unit in that order, as each
    // SELECT here lists WP_NO, WP_MC, WP_XH, WP_GG, WP_JLDW. The id is passed separately because
    // its column differs per query.
    PickedItem i;
    i.id = id;
    i.number = r.value(first).toString();
    i.name = r.value(first + 1).toString();
    i.model = r.value(first + 2).toString();
    i.size = r.value(first + 3).toString();
    i.unit = r.value(first + 4).toString();
    return i;
}

// The query is left open inside its WHERE clause, so callers can append further AND conditions or
// an ORDER BY. It binds customer, then tolerance. Only approved (sub_sh = 1) sales-delivery lines
// whose delivered minus returned quantity reaches the tolerance qualify. The LEFT JOIN keeps lines
// whose item row is gone, with empty item columns.
const QString kDeliveryLine = QStringLiteral(
    "SELECT s.autoid, s.sub_id, h.djbh, s.sub_shrq, s.sub_wpid,"
    " w.WP_NO, w.WP_MC, w.WP_XH, w.WP_GG, w.WP_JLDW,"
    " COALESCE(s.sub_wpsl, 0), COALESCE(s.sub_thsl, 0), COALESCE(s.sub_zqdj, 0), COALESCE(s.sub_zkl, 0),"
    " COALESCE(s.sub_wpdj, 0), COALESCE(s.sub_sl, 0), COALESCE(s.sub_bhsdj, 0), COALESCE(s.sub_wpje, 0), s.sub_bz"
    " FROM dbjlsub s JOIN dbjl h ON h.ID = s.sub_id LEFT JOIN JC_WPINFO w ON w.ID = s.sub_wpid"
    " WHERE s.sub_dwid = ? AND s.sub_djlx = %1 AND s.sub_sh = 1"
    " AND COALESCE(s.sub_wpsl, 0) - COALESCE(s.sub_thsl, 0) >= ?").arg(DocKinds::SalesDelivery);

// Column indexes follow kDeliveryLine: 4 is the item id, 5 to 9 are the item columns, and 10
// onward are the COALESCEd quantities and prices.
ReturnableDeliveryLine deliveryLineFrom(const Rows& r)
{
    ReturnableDeliveryLine l;
    l.lineId = r.value(0).toLongLong();
    l.deliveryId = r.value(1).toLongLong();
    l.deliveryNumber = r.value(2).toString();
    l.approvedOn = r.value(3).toDate();
    l.item = itemAt(r, 5, r.value(4).toLongLong());
    l.delivered = r.value(10).toDouble();
    l.returned = r.value(11).toDouble();
    // Returnable is recomputed and rounded here rather than read from the row. For example,
    // delivered 10 and returned 3.5 give 6.5 at the quantity scale.
    l.returnable = Round(l.delivered - l.returned, kQuantityScale);
    l.priceBeforeDiscount = r.value(12).toDouble();
    l.discount = r.value(13).toDouble();
    l.price = r.value(14).toDouble();
    l.taxRate = r.value(15).toDouble();
    l.priceExTax = r.value(16).toDouble();
    l.amount = r.value(17).toDouble();
    l.remark = r.value(18).toString();
    return l;
}

// Returns recorded against a sales order line, approved or not, less those of
// the document being edited (bound: its id), whose rows count instead.
const QString kReturnedByOthers = QStringLiteral(
    "(COALESCE(d.SUB_THSL, 0) - (SELECT COALESCE(SUM(o.sub_wpsl), 0) FROM dbjlsub o"
    " WHERE o.sub_id = ? AND o.sub_djlx = %1 AND o.sub_ddsubid = d.AUTOID))").arg(DocKinds::SalesReturn);

// Prints at the quantity scale, then strips trailing zeros and a bare point. For example, at scale
// 3, 2.5 prints as "2.500" and becomes "2.5"; 100 prints as "100.000" and becomes "100".
QString formatQuantity(double q)
{
    return QString::number(Round(q, kQuantityScale), 'f', kQuantityScale).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

}  // namespace

// Lines are ordered newest approval first, then by delivery id descending. Within one delivery
// they follow ascending autoid.
QList<ReturnableDeliveryLine> ReturnableDeliveryLines(Database& db, qint64 customer)
{
    Rows r = db.exec(kDeliveryLine + QStringLiteral(" ORDER BY s.sub_shrq DESC, s.sub_id DESC, s.autoid"),
                     {customer, quantityTolerance()});
    QList<ReturnableDeliveryLine> lines;
    while (r.next())
        lines << deliveryLineFrom(r);
    return lines;
}

// Uses the same filter plus the item. With every sort key descending, LIMIT 1 picks the last line
// of the newest delivery. With no row, a default struct with lineId 0 comes back.
ReturnableDeliveryLine LatestReturnableDeliveryLine(Database& db, qint64 customer, qint64 item)
{
    Rows r = db.exec(kDeliveryLine
                         + QStringLiteral(" AND s.sub_wpid = ? ORDER BY s.sub_shrq DESC, s.sub_id DESC, s.autoid DESC LIMIT 1"),
                     {customer, quantityTolerance(), item});
    return r.next() ? deliveryLineFrom(r) : ReturnableDeliveryLine{};
}

// The kReturnedByOthers subquery appears twice, in the select list and in the WHERE threshold.
// Bindings follow placeholder order: entry.document, customer, entry.document again, then
// tolerance.
QList<ReturnableOrderLine> ReturnableOrderLines(Database& db, qint64 customer, const ReturnsInEntry& entry)
{
    Rows r = db.exec(QStringLiteral("SELECT d.AUTOID, d.SUB_FID, h.DJBH, h.DJRQ, u.dw_mc, h.bbfh, d.SUB_WPID,"
                                    " w.WP_NO, w.WP_MC, w.WP_XH, w.WP_GG, w.WP_JLDW,"
                                    " COALESCE(d.SUB_DDSL, 0), COALESCE(d.SUB_WPDJ, 0), COALESCE(d.SUB_DDJE, 0),"
                                    " COALESCE(d.sub_sjfhsl, 0), %1"
                                    " FROM XS_DDSUB d JOIN XS_DD h ON h.ID = d.SUB_FID"
                                    " LEFT JOIN JC_DWINFO u ON u.ID = h.DWID LEFT JOIN JC_WPINFO w ON w.ID = d.SUB_WPID"
                                    " WHERE h.DWID = ? AND h.djlx = %2 AND h.shzt = 1 AND COALESCE(d.sub_sjfhsl, 0) - %1 >= ?"
                                    " ORDER BY h.DJRQ DESC, d.SUB_FID DESC, d.AUTOID")
                         .arg(kReturnedByOthers, QString::number(OrderKind::Sales)),
                     {entry.document, customer, entry.document, quantityTolerance()});
    QList<ReturnableOrderLine> lines;
    while (r.next()) {
        ReturnableOrderLine l;
        l.lineId = r.value(0).toLongLong();
        l.orderId = r.value(1).toLongLong();
        l.orderNumber = r.value(2).toString();
        l.date = r.value(3).toDate();
        l.unitName = r.value(4).toString();
        l.currency = r.value(5).toString();
        l.item = itemAt(r, 7, r.value(6).toLongLong());
        l.ordered = r.value(12).toDouble();
        l.price = r.value(13).toDouble();
        l.amount = r.value(14).toDouble();
        l.delivered = r.value(15).toDouble();
        // Adds the unsaved rows for this line in place of the stored ones the subquery removed.
        // For example, delivered 10, other documents returned 2 and the entry returns 3 give
        // returned 5 and returnable 5.
        l.returned = r.value(16).toDouble() + entry.byOrderLine.value(l.lineId);
        l.returnable = Round(l.delivered - l.returned, kQuantityScale);
        // The SQL threshold does not see the entry's rows, so lines the entry has already used up
        // are dropped here.
        if (Greater(l.returnable, 0, kQuantityScale))
            lines << l;
    }
    return lines;
}

ReturnProposal ReturnProposalFromOrder(Database& db, qint64 customer, qint64 item, const ReturnsInEntry& entry)
{
    // OpenSalesOrderLine chooses the order line. A lineId of 0 from it means there is no open
    // line, so there is no proposal.
    const OpenOrderLine open = OpenSalesOrderLine(db, customer, item);
    if (open.lineId == 0)
        return {};
    Rows r = db.exec(QStringLiteral("SELECT COALESCE(d.sub_sjfhsl, 0) - %1, COALESCE(d.SUB_WPDJ, 0), COALESCE(d.sub_wpsl, 0),"
                                    " COALESCE(d.sub_wpbhsdj, 0) FROM XS_DDSUB d WHERE d.AUTOID = ?")
                         .arg(kReturnedByOthers),
                     {entry.document, open.lineId});
    if (!r.next())
        return {};
    // Column 0 is the delivered quantity less stored returns from other documents. The entry's
    // unsaved rows on this line are subtracted as well.
    const double returnable = r.value(0).toDouble() - entry.byOrderLine.value(open.lineId);
    if (!Greater(returnable, 0, kQuantityScale))
        return {};
    ReturnProposal p;
    p.orderLineId = open.lineId;
    p.orderId = open.orderId;
    p.orderNumber = open.orderNumber;
    // Proposes the smaller of the open quantity and what can still be returned. For example, open
    // 8 and returnable 5 propose 5.
    p.quantity = Round(std::min(open.open, returnable), kQuantityScale);
    p.price = r.value(1).toDouble();
    p.taxRate = r.value(2).toDouble();
    p.priceExTax = r.value(3).toDouble();
    return p;
}

QList<PriceHistoryEntry> SupplierPriceHistory(Database& db, qint64 supplier, qint64 item, const QString& name,
                                              const QString& model)
{
    // An id above zero matches that item. Otherwise every item with the same name and model
    // matches, and an empty model also matches a null one through COALESCE.
    QString itemCondition;
    QVariantList values{supplier};
    if (item > 0) {
        itemCondition = QStringLiteral("s.sub_wpid = ?");
        values << item;
    } else {
        itemCondition = QStringLiteral("s.sub_wpid IN (SELECT ID FROM JC_WPINFO WHERE WP_MC = ? AND COALESCE(WP_XH, '') = ?)");
        values << name << model;
    }
    // Kinds come from DocKinds::sqlListWhere with isPurchase. Bindings are supplier first, then
    // the item id or the name and model. Unlike the return lookups, no approval condition is
    // applied here.
    Rows r = db.exec(QStringLiteral("SELECT COALESCE(s.sub_wpdj, 0), h.DJRQ, COALESCE(s.sub_wpsl, 0), h.djbh, h.DJLX"
                                    " FROM dbjlsub s JOIN dbjl h ON h.ID = s.sub_id"
                                    " WHERE h.DJLX IN (%1) AND h.DWID = ? AND ").arg(DocKinds::sqlListWhere(&DocKind::isPurchase))
                         + itemCondition + QStringLiteral(" ORDER BY h.DJRQ DESC, s.autoid DESC"),
                     values);
    QList<PriceHistoryEntry> entries;
    while (r.next())
        entries << PriceHistoryEntry{r.value(0).toDouble(), r.value(1).toDate(), r.value(2).toDouble(), r.value(3).toString(),
                                     r.value(4).toInt()};
    return entries;
}

// ---- other issues ------------------------------------------------------------

ListQuery TemplateProductsQuery(const QString& type, const QString& text)
{
    // The text is trimmed and wrapped in % for a contains match, and the same pattern is bound to
    // all four columns. Items whose WP_SFXJ is '*' are excluded.
    const QString like = QStringLiteral("%") + text.trimmed() + QStringLiteral("%");
    return {QStringLiteral("SELECT ID, WP_NO, WP_MC, WP_XH, WP_GG, WP_JLDW FROM JC_WPINFO"
                           " WHERE COALESCE(WP_SFXJ, '') <> '*' AND wp_lx = ?"
                           " AND (WP_NO LIKE ? OR WP_MC LIKE ? OR WP_XH LIKE ? OR WP_GG LIKE ?) ORDER BY WP_NO, ID"),
            {type, like, like, like, like}};
}

IssueTemplate ExplodeIssueTemplate(Database& db, qint64 product, double quantity)
{
    IssueTemplate t;
    // The product must exist; its number is used only in the header remark.
    Rows p = db.exec(QStringLiteral("SELECT WP_NO FROM JC_WPINFO WHERE ID = ?"), {product});
    if (!p.next())
        RaiseError(QStringLiteral("物品不存在"));
    t.remark = QStringLiteral("物品编号：") + p.value(0).toString() + QStringLiteral(" 数量:") + formatQuantity(quantity);
    // Only the BOM rows whose parent is this product are read, in BCBM code order.
    Rows r = db.exec(QStringLiteral("SELECT b.SUBWPID, w.WP_NO, w.WP_MC, w.WP_XH, w.WP_GG, w.WP_JLDW, b.BCBM,"
                                    " COALESCE(b.djsl, 0), COALESCE(w.wp_ckid, 0)"
                                    " FROM BOM b LEFT JOIN JC_WPINFO w ON w.ID = b.SUBWPID"
                                    " WHERE b.ZWPID = ? ORDER BY b.BCBM"),
                     {product});
    while (r.next()) {
        IssueTemplateLine l;
        l.item = itemAt(r, 1, r.value(0).toLongLong());
        // Each five characters of code count as one level, rounded down, with a minimum of 1. A
        // 10-character code gives level 2, and a 3-character code gives level 1.
        l.level = std::max<int>(1, r.value(6).toString().size() / 5);
        l.perUnit = r.value(7).toDouble();
        // For example, 0.25 per unit for 12 products gives 3.
        l.quantity = Round(l.perUnit * quantity, kQuantityScale);
        l.warehouse = r.value(8).toLongLong();
        t.lines << l;
    }
    // Stock is fetched after all BOM rows are read, with one query per line, summed over every
    // warehouse.
    for (IssueTemplateLine& l : t.lines)
        l.stock = StockOfItem(db, l.item.id);
    return t;
}

IssueImport IssueLinesFromSheet(Database& db, const SheetData& sheet)
{
    IssueImport result;
    for (int i = 0; i < sheet.rows.size(); ++i) {
        const QVariantList& row = sheet.rows.at(i);
        // Data row i is sheet row i + 2, because rows count from 1 and the heading takes row 1.
        const int sheetRow = i + 2;
        // Cells past the end of a short row read as an empty QVariant instead of going out of
        // range.
        const auto cell = [&](int c) { return c < row.size() ? row.at(c) : QVariant(); };
        const QString quantityText = cell(1).toString().trimmed();
        if (quantityText.isEmpty())
            continue;  // rows without quantity are notes or blank lines
        const QString number = cell(0).toString().trimmed();
        bool ok = false;
        // The quantity is parsed from the cell's variant, not from the trimmed text.
        const double quantity = cell(1).toDouble(&ok);
        if (!ok) {
            result.skipped << QStringLiteral("第%1行：数量不是数字").arg(sheetRow);
            continue;
        }
        const QString priceText = cell(2).toString().trimmed();
        // An empty price means 0; only a non-numeric price skips the row.
        double price = 0;
        if (!priceText.isEmpty()) {
            price = cell(2).toDouble(&ok);
            if (!ok) {
                result.skipped << QStringLiteral("第%1行：单价不是数字").arg(sheetRow);
                continue;
            }
        }
        Rows r = db.exec(QStringLiteral("SELECT ID, WP_NO, WP_MC, WP_XH, WP_GG, WP_JLDW FROM JC_WPINFO"
                                        " WHERE WP_NO = ? AND COALESCE(WP_SFXJ, '') <> '*' ORDER BY ID LIMIT 1"),
                         {number});
        // An empty number always skips the row. Items marked '*' are never matched, and among
        // items sharing a number the lowest id wins.
        if (number.isEmpty() || !r.next()) {
            result.skipped << QStringLiteral("第%1行：物品编号%2不存在").arg(sheetRow).arg(number);
            continue;
        }
        ImportedIssueLine l;
        l.sheetRow = sheetRow;
        l.item = itemAt(r, 1, r.value(0).toLongLong());
        l.quantity = quantity;
        l.price = price;
        // The amount is the unrounded product of quantity and price.
        l.amount = quantity * price;
        result.lines << l;
    }
    return result;
}

IssueImport IssueLinesFromSpreadsheet(Database& db, const QString& path)
{
    // Reads the file with ReadSpreadsheet and applies the same row rules as IssueLinesFromSheet.
    return IssueLinesFromSheet(db, ReadSpreadsheet(path));
}

qint64 ItemDefaultWarehouse(Database& db, qint64 item)
{
    return db.queryInt(QStringLiteral("SELECT COALESCE(wp_ckid, 0) FROM JC_WPINFO WHERE ID = ?"), {item});
}

QList<NamedChoice> DepartmentChoices(Database& db)
{
    // Ordered by department number, then id.
    Rows r = db.exec(QStringLiteral("SELECT ID, mc FROM JC_BMINFO ORDER BY bh, ID"));
    QList<NamedChoice> out;
    while (r.next())
        out << NamedChoice{r.value(0).toLongLong(), r.value(1).toString()};
    return out;
}

QList<NamedChoice> InOutTypeChoices(Database& db, const QString& direction)
{
    // The direction is bound once. Rows whose djlb is empty or null match every direction.
    Rows r = db.exec(QStringLiteral("SELECT id, crlx FROM JC_QTCRLX WHERE COALESCE(djlb, '') IN (?, '') ORDER BY id"), {direction});
    QList<NamedChoice> out;
    while (r.next())
        out << NamedChoice{r.value(0).toLongLong(), r.value(1).toString()};
    return out;
}

}  // namespace hl
