/*
 * Fills PrintData for the report templates: a header map, a list of line maps and a map of named
 * variables, keyed by the lower-case column names and Chinese variable names the templates read.
 * The document printers (stock documents, orders, money documents) copy form fields into the
 * header, add unit, warehouse and item columns read from the master tables through addUnit and
 * addItem, and sum line amounts rounded as they are stored. StockDocumentBalances works out the
 * balance before and after a stock document from the goods ledger ZW_ZWJL, and the day's returns
 * from the sales or purchase journal. The summary printers total rows built by their callers.
 * SamplePrintData fills a named template with fixed example values, and DocumentsWithMostLines
 * picks, for each document kind, the stored document with the most lines.
 */
#include "reports/printdata.h"

#include "data/amounts.h"
#include "data/database.h"
#include "data/doctypes.h"
#include "db/dblink.h"
#include "finance/receipts.h"
#include "finance/statements.h"
#include "masterdata/codetree.h"
#include "stock/documents.h"
#include "stock/orders.h"

#include <QDate>
#include <QSqlRecord>

namespace hl {

namespace {

QString dateText(const QDate& d)
{
    // An invalid or null date, such as the approval date of an unapproved document, prints as an
    // empty string.
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// The columns of one row as lower-case names.
void addRow(QVariantMap& into, Rows& r)
{
    // Reads only the current row, so the caller must already have called next(); keys come from
    // whatever the SELECT lists, and a NULL column is stored as an empty string so templates
    // always get text.
    const QSqlRecord rec = r.query().record();
    for (int i = 0; i < rec.count(); ++i) {
        const QVariant v = r.value(i);
        into.insert(rec.fieldName(i).toLower(), v.isNull() ? QVariant(QString()) : v);
    }
}

// Adds all twelve unit columns to the header. When no row matches, including a document with unit
// 0, each column is still inserted empty, so a template never meets a missing key.
void addUnit(Database& db, QVariantMap& header, qint64 unit)
{
    static const QStringList cols = {"dw_no", "dw_mc", "dw_lx", "dw_lxr", "dw_lxdh", "dw_sjhm", "dw_czhm",
                                     "dw_khdz", "dw_yhxx", "dw_dwlx", "dw_bz", "dw_hsf"};
    Rows r = db.exec(QStringLiteral("SELECT %1 FROM JC_DWINFO WHERE ID = ?").arg(cols.join(", ")), {unit});
    if (r.next())
        addRow(header, r);
    else
        for (const QString& c : cols)
            header.insert(c, QString());
}

// Id 0 means no warehouse: it returns an empty name without querying.
QString warehouseName(Database& db, qint64 id)
{
    return id ? db.scalar(QStringLiteral("SELECT CK_MC FROM JC_CKINFO WHERE ID = ?"), {id}).toString() : QString();
}

// The fallback lowers each name because the list mixes cases; this gives the same keys addRow
// would produce, e.g. "WP_NO" becomes "wp_no".
void addItem(Database& db, QVariantMap& line, qint64 item)
{
    static const QStringList cols = {"WP_NO", "WP_MC", "WP_XH", "WP_GG", "WP_JLDW", "WP_BZ", "wp_cpzy"};
    Rows r = db.exec(QStringLiteral("SELECT %1 FROM JC_WPINFO WHERE ID = ?").arg(cols.join(", ")), {item});
    if (r.next())
        addRow(line, r);
    else
        for (const QString& c : cols)
            line.insert(c.toLower(), QString());
}

// How the document moves what the unit owes (customers) or is owed
// (suppliers): the same net amount and side that approval writes into the
// goods ledger, from its discounted total. Positive: the balance grows.
double balanceEffect(const DocKind& k, double total, double paid, double discount)
{
    // Non-trading kinds never touch the balance. Example: total 1000, paid 300.004, discount 0
    // gives owed 700.00. A kind with stockDirection < 0 on the Sales ledger returns +700; one with
    // stockDirection > 0 on the Sales ledger returns -700; one with stockDirection > 0 on the
    // Purchase ledger gets -700, which is then negated to +700.
    if (!k.isTrading())
        return 0;
    // As posting will book it: whole fen.
    const double owed = Round(total - Round(paid, kFenScale) - Round(discount, kFenScale), kFenScale);
    const bool increase = k.stockDirection < 0;  // goods going out raise ZJJE
    const double zjjeMinusJsje = increase ? owed : -owed;
    return k.ledger == LedgerSide::Sales ? zjjeMinusJsje : -zjjeMinusJsje;
}

// Sales kinds read the ledger as receivable, purchase kinds as payable;
// others by the unit's type, as the receipt windows do.
bool readsAsReceivable(Database& db, const DocKind* k, qint64 unit)
{
    // With no kind, or a non-trading kind, the unit's type decides: "K" (customer) reads as
    // receivable. Any other type, or a unit id with no row, reads as payable.
    if (k && k->isTrading())
        return k->ledger == LedgerSide::Sales;
    return db.scalar(QStringLiteral("SELECT dw_lx FROM JC_DWINFO WHERE ID = ?"), {unit}).toString() == QStringLiteral("K");
}

void addTotals(QVariantMap& vars, double total)
{
    vars.insert(QStringLiteral("总金额"), total);
    vars.insert(QStringLiteral("大写金额"), AmountInCapitals(total));
}

}  // namespace

DocumentBalances StockDocumentBalances(Database& db, const StockDocument& doc)
{
    DocumentBalances b;
    // With no unit the balances stay as DocumentBalances defaults and the ledger is never queried.
    if (!doc.unit)
        return b;
    const DocKind* k = DocKinds::find(doc.kind);
    double total = 0;
    // Each line is rounded first, then the sum is rounded again, so the printed total matches the
    // sum of stored line amounts.
    for (const StockLine& l : doc.lines)
        total += Round(l.amount, kAmountScale);  // as the lines are stored
    total = Round(total, kAmountScale);
    // Balances from the goods ledger: the unit's rows before the document's
    // own, that is dated earlier, or on its day and written before it (an
    // unapproved document comes after all of its day).
    double effect = 0;
    const int kind = doc.kind;
    // An undated document is placed on the server's current date.
    const QDate date = doc.date.isValid() ? doc.date : db.serverDate();
    const bool receivable = readsAsReceivable(db, k, doc.unit);
    qint64 ownRow = 0;
    double own = 0;
    // Only a saved, approved document has its own ledger row. If none is found, ownRow stays 0 and
    // the DJRQ <= date branch below is used.
    if (doc.approved && doc.id) {
        Rows r = db.exec(QStringLiteral("SELECT AUTOID, ZJJE - JSJE FROM ZW_ZWJL WHERE DJLX = ? AND DJID = ? AND DWID = ?"),
                         {kind, doc.id, doc.unit});
        if (r.next()) {
            ownRow = r.value(0).toLongLong();
            own = r.value(1).toDouble();
        }
    }
    // Both queries add up ZJJE - JSJE for the unit and leave out the rows written by this document
    // itself.
    const QString earlier = QStringLiteral("SELECT COALESCE(SUM(ZJJE - JSJE), 0) FROM ZW_ZWJL WHERE DWID = ? "
                                           "AND NOT (DJLX = ? AND DJID = ?) AND ");
    // Example: an approved document whose row has AUTOID 50 on day D counts rows of D with AUTOID
    // 49 but not 51. An unapproved document counts all rows of D, so it sits after its whole day.
    const double zjjeMinusJsje =
        ownRow ? db.queryDouble(earlier + QStringLiteral("(DJRQ < ? OR (DJRQ = ? AND AUTOID < ?))"),
                                {doc.unit, kind, doc.id, date, date, ownRow})
               : db.queryDouble(earlier + QStringLiteral("DJRQ <= ?"), {doc.unit, kind, doc.id, date});
    // The ledger stores ZJJE - JSJE. Receivable units print it unchanged and payable units negate
    // it, so a positive value is always what the unit owes or is owed.
    b.before = Round(receivable ? zjjeMinusJsje : -zjjeMinusJsje, kAmountScale);
    // When the kind is unknown, effect stays 0 and the after balance equals the before balance.
    // Otherwise the sign is flipped the same way as in before, so own and balanceEffect's result
    // share one meaning.
    if (k && doc.approved && doc.id)
        effect = receivable ? own : -own;  // what approval wrote
    else if (k)
        effect = balanceEffect(*k, DiscountedTotal(total, doc.salesRate, doc.prepaidRate), doc.paid, doc.discount);  // what it will write
    // Goods the unit returned on the document's day, from the journal of
    // its side; an unapproved return counts itself.
    const bool sales = k && k->isTrading() ? k->ledger == LedgerSide::Sales : receivable;
    // Sales-side returns come from CW_JCJL.thje and purchase-side returns from CW_JCJL1.cgthje,
    // each summed for this unit on the document's date.
    b.returned = db.queryDouble(sales ? QStringLiteral("SELECT COALESCE(SUM(thje), 0) FROM CW_JCJL WHERE dwid = ? AND djrq = ?")
                                      : QStringLiteral("SELECT COALESCE(SUM(cgthje), 0) FROM CW_JCJL1 WHERE dwid = ? AND DJRQ = ?"),
                                {doc.unit, date});
    // What is added is the undiscounted line total. It is added only for a trading,
    // non-partner-move document that is still unapproved.
    if (k && k->isTrading() && !k->isPartnerMove() && !doc.approved)
        b.returned += total;
    // After is before plus this document's effect. Example: before 1200 with effect 737 gives
    // 1937.
    b.after = Round(b.before + effect, kAmountScale);
    b.returned = Round(b.returned, kAmountScale);
    return b;
}

PrintData StockDocumentPrintData(Database& db, const StockDocument& doc)
{
    PrintData d;
    const DocKind* k = DocKinds::find(doc.kind);
    QVariantMap& h = d.header;
    // The header keys follow the stored column names that the templates bind to, not the form's
    // field names.
    h.insert("id", doc.id);
    h.insert("djlx", doc.kind);
    h.insert("djmc", k ? k->nameText() : QString());
    h.insert("djrq", dateText(doc.date));
    h.insert("djbh", doc.number);
    h.insert("dwid", doc.unit);
    h.insert("ckid", doc.warehouse);
    h.insert("ck_mc", warehouseName(db, doc.warehouse));
    h.insert("zkid", doc.account);
    h.insert("zk_mc", doc.account ? db.scalar(QStringLiteral("SELECT zk_mc FROM JC_ZKINFO WHERE ID = ?"), {doc.account}).toString()
                                   : QString());
    h.insert("sfje", doc.paid);
    h.insert("yhje", doc.discount);
    h.insert("bz", doc.remark);
    h.insert("zdr", doc.maker);
    h.insert("jsr", doc.handler);
    h.insert("khddh", doc.customerOrder);
    h.insert("bbfh", doc.currency);
    h.insert("skqk", doc.collection);
    h.insert("dqsl", doc.dailySerial);
    h.insert("sh", doc.approved ? 1 : 0);
    h.insert("shy", doc.approver);
    h.insert("shrq", dateText(doc.approvedOn));
    // Called after the document fields so that the dw_* unit columns, dw_hsf among them, are in
    // the header when the remark is built below.
    addUnit(db, h, doc.unit);

    double total = 0;
    int row = 0;
    for (const StockLine& l : doc.lines) {
        QVariantMap m;
        m.insert("xh", ++row);
        m.insert("sub_wpid", l.item);
        m.insert("sub_wpsl", l.quantity);
        m.insert("sub_wpdj", l.price);
        m.insert("sub_wpje", l.amount);
        m.insert("sub_sl", l.taxRate);
        m.insert("sub_bhsdj", l.priceExTax);
        m.insert("sub_zqdj", l.priceBeforeDiscount);
        m.insert("sub_zkl", l.discountRate);
        m.insert("sub_ckdj", l.referencePrice);
        m.insert("sub_js", l.packages);
        m.insert("sub_cbj", l.cost);
        m.insert("sub_ddbh", l.orderNumber);
        m.insert("sub_bz", l.remark);
        m.insert("sub_ph", l.batch);
        m.insert("sub_xflh", l.subItem);
        m.insert("sub_cplb", l.category);
        m.insert("sub_bz1", l.standard);
        // A line with no warehouse of its own prints the document's warehouse. When the two match,
        // the header's name is reused instead of running another query.
        const qint64 warehouse = l.warehouse ? l.warehouse : doc.warehouse;
        m.insert("sub_ckid", warehouse);
        m.insert("ck_mc", warehouse == doc.warehouse ? h.value("ck_mc").toString() : warehouseName(db, warehouse));
        // Adds the item master columns (wp_no, wp_mc, ...) beside the line's sub_* fields.
        addItem(db, m, l.item);
        d.lines << m;
        total += Round(l.amount, kAmountScale);
    }
    total = Round(total, kAmountScale);
    h.insert("jsje", total);
    h.insert("xszkl", doc.salesRate);
    h.insert("yczkl", doc.prepaidRate);
    // zhje is the discounted total for trading kinds and 0 for every other kind.
    h.insert("zhje", k && k->isTrading() ? DiscountedTotal(total, doc.salesRate, doc.prepaidRate) : 0.0);

    QVariantMap& v = d.variables;
    addTotals(v, total);
    QStringList remark;
    // The remark joins the collection text with the unit's tax flag, e.g. "月结,含税". A dw_hsf other
    // than 1, including the empty value of a missing unit row, prints "不含税".
    if (!doc.collection.isEmpty())
        remark << doc.collection;
    if (doc.unit)
        remark << (h.value("dw_hsf").toInt() == 1 ? QStringLiteral("含税") : QStringLiteral("不含税"));
    v.insert(QStringLiteral("备注"), remark.join(QLatin1Char(',')));

    // The balances are worked out by a separate call, which sums the lines again in the same way,
    // so 总金额 and the balances agree.
    const DocumentBalances b = StockDocumentBalances(db, doc);
    v.insert(QStringLiteral("上欠余额"), b.before);
    v.insert(QStringLiteral("本次余额"), b.after);
    v.insert(QStringLiteral("退货金额"), b.returned);
    return d;
}
PrintData OrderPrintData(Database& db, const OrderForm& order)
{
    PrintData d;
    QVariantMap& h = d.header;
    h.insert("id", order.id);
    h.insert("djlx", order.kind);
    // Any kind other than OrderKind::Sales is printed as a purchase order.
    h.insert("djmc", order.kind == OrderKind::Sales ? QStringLiteral("销售订单") : QStringLiteral("采购订单"));
    h.insert("dwid", order.unitId);
    h.insert("djrq", dateText(order.date));
    h.insert("jhrq", dateText(order.deliveryDate));
    h.insert("djbh", order.number);
    h.insert("khddh", order.customerOrderNo);
    h.insert("ckid", order.warehouseId);
    h.insert("ck_mc", warehouseName(db, order.warehouseId));
    h.insert("bz", order.remark);
    h.insert("zdr", order.maker);
    h.insert("bbfh", order.currency);
    h.insert("sfkfs", order.paymentTerms);
    h.insert("shzt", order.approved ? 1 : 0);
    h.insert("shr", order.approver);
    h.insert("shrq", dateText(order.approvedOn));
    h.insert("djzt", order.state);
    h.insert("wcbz", order.completion);
    // The shipping mark as the window shows it: a pasted or cleared one is
    // printed before it is saved; otherwise the stored one.
    QByteArray picture;
    // Set prints the bytes in the form and Keep on a saved order reads the stored picture. Any
    // other change, or a new order, prints an empty picture.
    if (order.pictureChange == OrderForm::Picture::Set)
        picture = order.picture;
    else if (order.pictureChange == OrderForm::Picture::Keep && order.id)
        picture = db.scalar(QStringLiteral("SELECT pic FROM XS_DD WHERE ID = ?"), {order.id}).toByteArray();
    h.insert("pic", picture);
    addUnit(db, h, order.unitId);

    double total = 0;
    int row = 0;
    // Order lines use their own keys: sub_ddsl and sub_ddje for quantity and amount, and sub_wpsl
    // for the tax rate, which on stock documents holds the quantity.
    for (const OrderLineForm& l : order.lines) {
        QVariantMap m;
        m.insert("xh", ++row);
        m.insert("sub_wpid", l.itemId);
        m.insert("sub_ddsl", l.quantity);
        m.insert("sub_wpdj", l.price);
        m.insert("sub_ddje", l.amount);
        m.insert("sub_wpsl", l.taxRate);
        m.insert("sub_wpbhsdj", l.priceExTax);
        m.insert("sub_scsl", l.produce);
        m.insert("sub_bz", l.remark);
        m.insert("sub_ph", l.batch);
        m.insert("sub_xflh", l.subItemCode);
        m.insert("sub_fhsl", l.drawn);
        m.insert("sub_sjfhsl", l.delivered);
        m.insert("sub_sjthsl", l.returned);
        addItem(db, m, l.itemId);
        d.lines << m;
        total += Round(l.amount, kAmountScale);
    }
    total = Round(total, kAmountScale);
    addTotals(d.variables, total);
    // 备注 here is the order remark only; no tax wording is added to it.
    d.variables.insert(QStringLiteral("备注"), order.remark);
    return d;
}

PrintData StockStatusPrintData(const QString& warehouse, const QDate& date, const QString& maker, const QList<QVariantMap>& rows,
                               bool byBatch)
{
    PrintData d;
    d.header.insert(QStringLiteral("ck_mc"), warehouse);
    d.header.insert(QStringLiteral("rq"), date.toString(QStringLiteral("yyyy-MM-dd")));
    d.header.insert(QStringLiteral("zdr"), maker);
    double quantity = 0, value = 0;
    // Every row passed in is added to the totals, whatever its mark.
    for (const QVariantMap& r : rows) {
        quantity += r.value(QStringLiteral("zsl")).toDouble();
        value += r.value(QStringLiteral("zje")).toDouble();
    }
    // Each row is copied, so the caller's list is never changed by the edits below.
    for (QVariantMap r : rows) {
        // The mark passes through IsGroupMark and GroupMarkOf, so whatever form it arrives in (a
        // "*" string or a bool), the template receives one form.
        r.insert(QStringLiteral("wp_sfxj"), GroupMarkOf(IsGroupMark(r.value(QStringLiteral("wp_sfxj")))));
        // Without batch grouping the batch column is blanked rather than removed, so the template
        // still finds the key.
        if (!byBatch)
            r.insert(QStringLiteral("sub_ph"), QString());
        d.lines << r;
    }
    d.variables.insert(QStringLiteral("总数量"), Round(quantity, kQuantityScale));
    d.variables.insert(QStringLiteral("总金额"), Round(value, kAmountScale));
    return d;
}

PrintData StatementPrintData(Database& db, bool sales, qint64 unitId, const QDate& from, const QDate& to, const QString& maker)
{
    PrintData d;
    // The journal follows the sales flag, and the same flag picks the running unpaid column below:
    // wskje1 for sales, wfkje1 for purchases.
    d.lines = StatementRows(db, sales ? Journal::Sales : Journal::Purchase, unitId, from, to);
    addUnit(db, d.header, unitId);
    d.header.insert(QStringLiteral("qsrq"), dateText(from));
    d.header.insert(QStringLiteral("jzrq"), dateText(to));
    d.header.insert(QStringLiteral("zdr"), maker);
    const QString unpaid = sales ? QStringLiteral("wskje1") : QStringLiteral("wfkje1");
    // The brought-forward row always comes first.
    d.variables.insert(QStringLiteral("上期结余"), d.lines.first().value(unpaid).toDouble());
    // The closing balance and the uninvoiced amount are the running values on the last row.
    d.variables.insert(QStringLiteral("期末余额"), d.lines.last().value(unpaid).toDouble());
    d.variables.insert(QStringLiteral("期末未开票"), d.lines.last().value(QStringLiteral("wkpje1")).toDouble());
    // The dates are turned into text after the totals have been read; a null date prints empty.
    for (QVariantMap& l : d.lines)
        l.insert(QStringLiteral("djrq"), dateText(l.value(QStringLiteral("djrq")).toDate()));
    return d;
}

PrintData BalanceSummaryPrintData(const QString& caption, const QDate& date, const QString& maker, const QList<QVariantMap>& rows)
{
    PrintData d;
    d.header.insert(QStringLiteral("bt"), caption);
    d.header.insert(QStringLiteral("rq"), dateText(date));
    d.header.insert(QStringLiteral("zdr"), maker);
    double receivable = 0, payable = 0;
    // Each row is copied, so its mark can be normalized without changing the caller's data.
    for (QVariantMap r : rows) {
        receivable += r.value(QStringLiteral("ysje")).toDouble();
        payable += r.value(QStringLiteral("yfje")).toDouble();
        r.insert(QStringLiteral("dw_sfxj"), GroupMarkOf(IsGroupMark(r.value(QStringLiteral("dw_sfxj")))));
        d.lines << r;
    }
    d.variables.insert(QStringLiteral("应收合计"), Round(receivable, kAmountScale));
    d.variables.insert(QStringLiteral("应付合计"), Round(payable, kAmountScale));
    return d;
}

PrintData UninvoicedSummaryPrintData(const QList<QVariantMap>& rows)
{
    PrintData d;
    double sales = 0, invoiced = 0, open = 0;
    // The rows are passed through unchanged; only the three column totals are added.
    for (const QVariantMap& r : rows) {
        sales += r.value(QStringLiteral("sxje")).toDouble();
        invoiced += r.value(QStringLiteral("kpje")).toDouble();
        open += r.value(QStringLiteral("wkpje")).toDouble();
        d.lines << r;
    }
    d.variables.insert(QStringLiteral("销售合计"), Round(sales, kAmountScale));
    d.variables.insert(QStringLiteral("已票合计"), Round(invoiced, kAmountScale));
    d.variables.insert(QStringLiteral("未开票合计"), Round(open, kAmountScale));
    return d;
}

PrintData MoneyDocumentPrintData(Database& db, const MoneyDocument& doc)
{
    PrintData d;
    double total = 0;
    for (const MoneyLineForm& l : doc.lines) {
        // Lines with no account are neither printed nor counted in the total.
        if (l.accountId == 0)
            continue;
        total += l.amount;
        d.lines << QVariantMap{{"sub_zkid", l.accountId},
                               {"zk_mc", db.scalar(QStringLiteral("SELECT zk_mc FROM JC_ZKINFO WHERE ID = ?"), {l.accountId}).toString()},
                               {"sub_sfje", l.amount},
                               {"sub_bz", l.remark}};
    }
    QVariantMap& h = d.header;
    addUnit(db, h, doc.unitId);
    h.insert("djbh", doc.number);
    h.insert("djrq", dateText(doc.date));
    h.insert("bz", doc.remark);
    h.insert("zdr", doc.maker);
    h.insert("shy", doc.approver);
    h.insert("shrq", dateText(doc.approvedOn));
    h.insert("yhje", doc.discount);
    h.insert("zt", doc.approved ? QStringLiteral("已审") : QStringLiteral("未审"));
    h.insert("hj", total);
    // Only receipts get the amount in capitals; payments print without it.
    if (doc.kind == MoneyKind::Receipt)
        d.variables.insert(QStringLiteral("大写"), AmountInCapitals(total));
    return d;
}

PrintData SamplePrintData(const QString& templateName)
{
    // Samples are chosen by exact template name. Any name not matched below falls through to the
    // generic document or order sample.
    if (templateName == QStringLiteral("未开票汇总表"))
        return UninvoicedSummaryPrintData({{{"dw_no", "K001"}, {"dw_mc", QStringLiteral("华东五金贸易有限公司")}, {"sxje", 8800.5},
            {"kpje", 5000}, {"wkpje", 3800.5}}});
    if (templateName == QStringLiteral("收款单") || templateName == QStringLiteral("付款单")) {
        const bool receipt = templateName == QStringLiteral("收款单");
        PrintData d;
        d.header = {{"djbh", receipt ? "SKD2603180001" : "FKD2603180001"}, {"djrq", "2026-03-18"}, {"bz", QStringLiteral("货款")},
                    {"dw_no", receipt ? "K001" : "G001"},
                    {"dw_mc", receipt ? QStringLiteral("华东五金贸易有限公司") : QStringLiteral("苏州精密零件厂")},
                    {"zdr", QStringLiteral("张三")}, {"shy", QStringLiteral("李四")}, {"shrq", "2026-03-18"},
                    {"yhje", receipt ? 0.0 : 20.0}, {"zt", QStringLiteral("已审")}, {"hj", 600.0}};
        d.lines = {{{"zk_mc", QStringLiteral("工商银行")}, {"sub_sfje", 500.0}, {"sub_bz", QStringLiteral("转账")}},
                   {{"zk_mc", QStringLiteral("现金")}, {"sub_sfje", 100.0}, {"sub_bz", ""}}};
        if (receipt)
            d.variables.insert(QStringLiteral("大写"), AmountInCapitals(600));
        return d;
    }
    if (templateName == QStringLiteral("应收账款汇总表")) {
        const QList<QVariantMap> rows = {
            {{"dw_sfxj", true}, {"dw_no", "K"}, {"dw_mc", QStringLiteral("华东客户")}, {"dw_lxr", ""}, {"dw_lxdh", ""}, {"ysje", 12800.5}, {"yfje", 0}},
            {{"dw_sfxj", false}, {"dw_no", "K001"}, {"dw_mc", QStringLiteral("华东五金贸易有限公司")}, {"dw_lxr", QStringLiteral("王经理")},
             {"dw_lxdh", "0512-66881234"}, {"ysje", 8800.5}, {"yfje", 0}},
        };
        return BalanceSummaryPrintData(QStringLiteral("应收账款总账"), QDate(2026, 3, 18), QStringLiteral("张三"), rows);
    }
    if (templateName == QStringLiteral("往来账款对账单销售") || templateName == QStringLiteral("采购往来对账单")) {
        const bool sales = templateName == QStringLiteral("往来账款对账单销售");
        const QStringList amounts = sales ? QStringList{"fhsl", "fhje", "thsl", "thje", "skje", "yhje", "kpje", "wskje1", "wkpje1"}
                                          : QStringList{"cgrksl", "cgrkje", "cgthsl", "cgthje", "fkje", "yhje", "kpje", "wfkje1", "wkpje1"};
        // One row each for the brought-forward balance, a delivery and a receipt, with columns in
        // the order of `amounts`. The running columns agree: 1200 + 175 = 1375, then 1375 - 1000 -
        // 5 = 370, and the uninvoiced amount goes from 175 to 0 once 175 is invoiced.
        static const double values[3][9] = {
            {0, 0, 0, 0, 0, 0, 0, 1200, 0},
            {500, 175, 0, 0, 0, 0, 0, 1375, 175},
            {0, 0, 0, 0, 1000, 5, 175, 370, 0},
        };
        static const char* const summaries[3] = {"上期结余", "发货", "收款"};
        PrintData d;
        d.header = {{"dw_no", "K001"}, {"dw_mc", QStringLiteral("华东五金贸易有限公司")}, {"qsrq", "2026-03-01"}, {"jzrq", "2026-03-31"},
                    {"zdr", QStringLiteral("张三")}};
        for (int i = 0; i < 3; ++i) {
            // The first row has no date and no item, in the shape of a brought-forward row.
            QVariantMap l{{"djrq", i ? QStringLiteral("2026-03-1%1").arg(i) : QString()}, {"zysm", QString::fromUtf8(summaries[i])},
                          {"wp_no", i == 1 ? "A0001" : ""}, {"wp_mc", i == 1 ? QStringLiteral("不锈钢六角螺栓") : QString()},
                          {"wp_xh", ""}, {"wp_gg", ""}, {"wp_jldw", i == 1 ? QStringLiteral("个") : QString()}};
            for (int c = 0; c < amounts.size(); ++c)
                l.insert(amounts[c], values[i][c]);
            d.lines << l;
        }
        d.variables = {{QStringLiteral("上期结余"), 1200.0}, {QStringLiteral("期末余额"), 370.0}, {QStringLiteral("期末未开票"), 0.0}};
        return d;
    }
    if (templateName == QStringLiteral("库存状况表")) {
        QList<QVariantMap> rows;
        static const struct { const char* mark; const char* no; const char* name; const char* model; const char* size; const char* unit; const char* batch; double qty, value; } sample[] = {
            {"*", "C", "五金工具", "", "", "", "", 12, 960},
            {"", "A0001", "不锈钢六角螺栓", "M8×30", "304", "个", "", 500, 175},
            {"", "A0002", "平垫圈", "Φ8", "304", "个", "P2603", 1000, 50},
            {"", "B0101", "轴承", "6204-2RS", "20×47×14", "套", "", 40, 512},
        };
        for (const auto& r : sample)
            rows << QVariantMap{{"wp_sfxj", QString::fromUtf8(r.mark)}, {"wp_no", QString::fromUtf8(r.no)}, {"wp_mc", QString::fromUtf8(r.name)},
                                {"wp_xh", QString::fromUtf8(r.model)}, {"wp_gg", QString::fromUtf8(r.size)},
                                {"wp_jldw", QString::fromUtf8(r.unit)}, {"sub_ph", QString::fromUtf8(r.batch)},
                                {"zsl", r.qty}, {"zje", r.value}};
        return StockStatusPrintData(QStringLiteral("全部仓库"), QDate(2026, 3, 18), QStringLiteral("张三"), rows, true);
    }
    PrintData d;
    // A name that starts with "销售订单" sets both flags. Any name not starting with "销售" gets the
    // supplier-side unit name.
    const bool order = templateName.startsWith(QStringLiteral("销售订单")) || templateName.startsWith(QStringLiteral("采购订单"));
    const bool sales = templateName.startsWith(QStringLiteral("销售"));
    QVariantMap& h = d.header;
    h.insert("id", 1);
    h.insert("djmc", templateName);
    h.insert("djrq", QStringLiteral("2026-03-18"));
    h.insert("jhrq", QStringLiteral("2026-03-28"));
    h.insert("djbh", order ? QStringLiteral("DD20260318001") : QStringLiteral("XS20260318001"));
    h.insert("dw_no", QStringLiteral("K001"));
    h.insert("dw_mc", sales ? QStringLiteral("华东五金贸易有限公司") : QStringLiteral("苏州精工机械厂"));
    h.insert("dw_lxr", QStringLiteral("王经理"));
    h.insert("dw_lxdh", QStringLiteral("0512-66881234"));
    h.insert("dw_sjhm", QStringLiteral("13800001234"));
    h.insert("dw_czhm", QStringLiteral("0512-66881235"));
    h.insert("dw_khdz", QStringLiteral("江苏省苏州市工业园区星湖街 88 号"));
    h.insert("dw_yhxx", QStringLiteral("工商银行 6222 0000 1111 2222"));
    h.insert("ck_mc", QStringLiteral("成品仓"));
    h.insert("zk_mc", QStringLiteral("现金"));
    h.insert("bz", QStringLiteral("月底前付清"));
    h.insert("zdr", QStringLiteral("张三"));
    h.insert("jsr", QStringLiteral("李四"));
    h.insert("shr", QStringLiteral("赵六"));
    h.insert("shy", QStringLiteral("赵六"));
    h.insert("khddh", QStringLiteral("PO-2026-031"));
    h.insert("skqk", QStringLiteral("月结"));
    h.insert("sfkfs", QStringLiteral("月结30天"));
    h.insert("pic", QByteArray());
    // Amounts are quantity times price, rounded: 500 × 0.35 = 175, 1000 × 0.05 = 50 and 40 × 12.8
    // = 512. This gives a total of 737 and 本次余额 = 1200 + 737 = 1937.
    static const struct { const char* no; const char* name; const char* model; const char* size; const char* unit; double qty, price; } rows[] = {
        {"A0001", "不锈钢六角螺栓", "M8×30", "304", "个", 500, 0.35},
        {"A0002", "平垫圈", "Φ8", "304", "个", 1000, 0.05},
        {"B0101", "轴承", "6204-2RS", "20×47×14", "套", 40, 12.8},
    };
    double total = 0;
    int row = 0;
    for (const auto& r : rows) {
        QVariantMap m;
        const double amount = Round(r.qty * r.price, kAmountScale);
        m.insert("xh", ++row);
        m.insert("wp_no", QString::fromUtf8(r.no));
        m.insert("wp_mc", QString::fromUtf8(r.name));
        m.insert("wp_xh", QString::fromUtf8(r.model));
        m.insert("wp_gg", QString::fromUtf8(r.size));
        m.insert("wp_jldw", QString::fromUtf8(r.unit));
        // These keys switch with `order` to match the layouts filled by OrderPrintData and
        // StockDocumentPrintData, so the same sample fits either template.
        m.insert(order ? "sub_ddsl" : "sub_wpsl", r.qty);
        m.insert("sub_wpdj", r.price);
        m.insert(order ? "sub_ddje" : "sub_wpje", amount);
        m.insert(order ? "sub_wpsl" : "sub_sl", 13.0);
        m.insert("sub_bz", QString());
        m.insert("ck_mc", QStringLiteral("成品仓"));
        d.lines << m;
        total += amount;
    }
    total = Round(total, kAmountScale);
    h.insert("jsje", total);
    addTotals(d.variables, total);
    d.variables.insert(QStringLiteral("备注"), QStringLiteral("月结,含税"));
    d.variables.insert(QStringLiteral("上欠余额"), 1200.0);
    d.variables.insert(QStringLiteral("本次余额"), Round(1200.0 + total, kAmountScale));
    d.variables.insert(QStringLiteral("退货金额"), 0.0);
    return d;
}

QList<PrintSample> DocumentsWithMostLines(Database& db)
{
    QList<PrintSample> out;
    for (int kind : {DocKinds::SalesDelivery, DocKinds::PurchaseReceipt, DocKinds::PurchaseReturn, DocKinds::SalesReturn,
                     DocKinds::OtherReceipt, DocKinds::OtherIssue, DocKinds::LossReport, DocKinds::OverflowReport}) {
        // For each kind, the document id with the most dbjlsub rows is picked; ties go to the
        // lowest id. Only positive ids are kept, so kinds with no document are left out.
        const qint64 id = db.queryInt(QStringLiteral("SELECT sub_id FROM dbjlsub WHERE sub_djlx = ? GROUP BY sub_id "
                                                     "ORDER BY COUNT(*) DESC, sub_id LIMIT 1"),
                                      {kind});
        if (id > 0)
            out.append({kind, id});
    }
    for (int kind : {int(OrderKind::Sales), int(OrderKind::Purchase)}) {
        // The LEFT JOIN lets an order with no lines take part with a count of 0, since
        // COUNT(s.AUTOID) counts only matched lines.
        const qint64 id = db.queryInt(QStringLiteral("SELECT d.ID FROM XS_DD d LEFT JOIN XS_DDSUB s ON s.SUB_FID = d.ID WHERE d.djlx = ? "
                                                     "GROUP BY d.ID ORDER BY COUNT(s.AUTOID) DESC, d.ID LIMIT 1"),
                                      {kind});
        if (id > 0)
            out.append({kind, id});
    }
    return out;
}

}  // namespace hl
