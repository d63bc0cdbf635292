/*
 * Serves the read-only look-ups of the document entry windows. The item search and the open order
 * lines are built as a ListQuery, SQL text plus bound values, for the caller to run; every other
 * function runs its SELECT at once and maps the rows into EntryItem, EntryUnit, EntryChoice or id
 * lists. Single and batch item loads share one column list and one row mapper, so both fill the
 * same fields. Values taken from the callers' filters travel as bound parameters, appended in the
 * same order as their ? marks appear in the text.
 */
#include "stock/entryqueries.h"

#include "data/database.h"
#include "db/dblink.h"
#include "masterdata/prices.h"
#include "security/datascope.h"

namespace hl {

ListQuery QuickItemSearchQuery(const QuickItemSearch& search)
{
    // The pattern is built once but bound once per searched column, so the values list matches the
    // OR'ed conditions one to one: four copies, or five with the mnemonic column.
    const QString pattern = ContainsPattern(search.text);
    QStringList columns{QStringLiteral("wp_no"), QStringLiteral("wp_mc"), QStringLiteral("wp_xh"), QStringLiteral("wp_gg")};
    if (search.mnemonic)
        columns << QStringLiteral("wp_zjm");
    QStringList any;
    QVariantList values;
    for (const QString& c : columns) {
        any << ContainsCondition(c);
        values << pattern;
    }
    // COALESCE makes a NULL wp_sfxj or wp_tyf count as unset, so items without those flags pass;
    // rows with id 0 or below never match.
    QString sql = QStringLiteral("SELECT id, wp_no, wp_mc, wp_xh, wp_gg, wp_jldw, wp_bz FROM JC_WPINFO WHERE (")
                  + any.join(QStringLiteral(" OR "))
                  + QStringLiteral(") AND COALESCE(wp_sfxj, '') <> '*' AND COALESCE(wp_tyf, 0) = 0 AND id > 0");
    // The region is compared against COALESCE(wp_qy, ''), so an item with no region only matches
    // an empty region text.
    if (search.region) {
        sql += QStringLiteral(" AND COALESCE(wp_qy, '') = ?");
        values << *search.region;
    }
    sql += QStringLiteral(" ORDER BY wp_no, id");
    // A limit of 0 or below adds no LIMIT and returns every match.
    if (search.limit > 0) {
        sql += QStringLiteral(" LIMIT ?");
        values << search.limit;
    }
    return {sql, values};
}

namespace {

// entryItem reads these columns by position, so their order here must stay the order of indexes 0
// to 10 there.
const QString kItemColumns = QStringLiteral("id, wp_no, wp_mc, wp_xh, wp_gg, wp_jldw, wp_cplb, wp_bz, wp_lsjg, wp_cgdj, wp_ckid");

EntryItem entryItem(const Rows& r)
{
    EntryItem item;
    item.id = r.value(0).toLongLong();
    item.number = r.value(1).toString();
    item.name = r.value(2).toString();
    item.model = r.value(3).toString();
    item.size = r.value(4).toString();
    item.unit = r.value(5).toString();
    item.category = r.value(6).toString();
    item.note = r.value(7).toString();
    item.listPrice = r.value(8).toDouble();
    item.purchasePrice = r.value(9).toDouble();
    item.warehouse = r.value(10).toLongLong();
    return item;
}

}  // namespace

EntryItem LoadEntryItem(Database& db, qint64 id)
{
    Rows r = db.exec(QStringLiteral("SELECT ") + kItemColumns + QStringLiteral(" FROM JC_WPINFO WHERE id = ?"), {id});
    // With no row the default EntryItem comes back, id 0, so exists() is false.
    return r.next() ? entryItem(r) : EntryItem{};
}

QHash<qint64, EntryItem> LoadEntryItems(Database& db, const QList<qint64>& ids)
{
    QHash<qint64, EntryItem> out;
    QList<qint64> wanted;
    // Zeros and repeats are dropped first; ids {5, 0, 5, 7} query only 5 and 7. Ids with no row
    // are simply absent from the returned hash.
    for (qint64 id : ids)
        if (id != 0 && !wanted.contains(id))
            wanted << id;
    // In slices, so that the number of bound values stays small.
    for (qsizetype at = 0; at < wanted.size(); at += 200) {
        const QList<qint64> slice = wanted.mid(at, 200);
        QStringList marks;
        QVariantList values;
        for (qint64 id : slice) {
            marks << QStringLiteral("?");
            values << id;
        }
        Rows r = db.exec(QStringLiteral("SELECT ") + kItemColumns + QStringLiteral(" FROM JC_WPINFO WHERE id IN (") + marks.join(QLatin1Char(','))
                             + QLatin1Char(')'),
            values);
        while (r.next()) {
            const EntryItem item = entryItem(r);
            out.insert(item.id, item);
        }
    }
    return out;
}

EntryUnit LoadEntryUnit(Database& db, qint64 id)
{
    EntryUnit u;
    Rows r = db.exec(QStringLiteral("SELECT ID, dw_no, dw_mc, dw_lxr, dw_khdz, dw_sjhm, dw_lxdh, dw_czhm, dw_yhxx, dw_dwlx, dw_hsf "
                                    "FROM JC_DWINFO WHERE ID = ?"),
        {id});
    // A missing unit returns the default, id 0; pricesWithTax is true for any non-zero dw_hsf.
    if (!r.next())
        return u;
    u.id = r.value(0).toLongLong();
    u.number = r.value(1).toString();
    u.name = r.value(2).toString();
    u.contact = r.value(3).toString();
    u.address = r.value(4).toString();
    u.mobile = r.value(5).toString();
    u.phone = r.value(6).toString();
    u.fax = r.value(7).toString();
    u.bank = r.value(8).toString();
    u.type = r.value(9).toString();
    u.pricesWithTax = r.value(10).toInt() != 0;
    return u;
}

namespace {

// Column 0 becomes the id and column 1 the text, in the query's row order.
QList<EntryChoice> choices(Database& db, const QString& sql, const QVariantList& values = {})
{
    QList<EntryChoice> out;
    Rows r = db.exec(sql, values);
    while (r.next())
        out.append({r.value(0).toLongLong(), r.value(1).toString()});
    return out;
}

}  // namespace

QList<EntryChoice> EntryWarehouses(Database& db, const Session& who, bool authorizedOnly)
{
    SqlCondition scope;
    // Without authorizedOnly the scope stays default; the fixed WHERE 1 = 1 gives the scope's text
    // a clause to join onto either way.
    if (authorizedOnly)
        scope = WarehouseScope(who);
    return choices(db, QStringLiteral("SELECT ID, CK_MC FROM JC_CKINFO WHERE 1 = 1") + scope.sql + QStringLiteral(" ORDER BY CK_NO, ID"),
        scope.values);
}

QList<EntryChoice> EntryMoneyAccounts(Database& db)
{
    return choices(db, QStringLiteral("SELECT ID, zk_mc FROM JC_ZKINFO ORDER BY ID"));
}

QList<EntryChoice> EntryCurrencies(Database& db)
{
    return choices(db, QStringLiteral("SELECT ID, BBFH FROM JC_BB ORDER BY ID"));
}

QStringList EntryDictionaryValues(Database& db, const QString& type)
{
    QStringList out;
    Rows r = db.exec(QStringLiteral("SELECT SVALUE FROM JC_QTLX WHERE ZDLX = ? ORDER BY ID"), {type});
    while (r.next())
        out << r.value(0).toString();
    return out;
}

QList<qint64> LatestStockDocuments(Database& db, int kind, int count)
{
    QList<qint64> ids;
    // Newest means highest id, not latest document date.
    Rows r = db.exec(QStringLiteral("SELECT id FROM dbjl WHERE djlx = ? ORDER BY id DESC LIMIT ?"), {kind, count});
    while (r.next())
        ids << r.value(0).toLongLong();
    return ids;
}

EntryPrice SalesEntryPrice(Database& db, qint64 customer, qint64 item, const QDate& date, bool fromItemList)
{
    // The customer's remembered entry is always read; the discount comes from it in both cases,
    // and only the source of listPrice switches.
    const PriceEntry remembered = PriceOf(db, customer, QStringLiteral("K"), item, date);
    EntryPrice p;
    p.discount = remembered.adjustment;
    p.listPrice = fromItemList ? LoadEntryItem(db, item).listPrice : remembered.basePrice;
    return p;
}

// wfsl is ordered − delivered + returned: ordered 10, delivered 8, returned 1 gives 3 open. The
// last WHERE condition is the same test, wfsl > 0. Items without positive stock in the counted
// warehouses get a NULL kcsl through the LEFT JOIN.
ListQuery OpenOrderLinesQuery(const OrderLineFilter& f)
{
    // Stock over the counted warehouses, only where it is positive.
    QString sql = QStringLiteral(
        "SELECT 0 AS sub_xz, a.dw_mc, a.djbh, a.djrq, a.wp_no, a.wp_mc, a.wp_xh, a.wp_gg, a.sub_ddsl, "
        "a.sub_ddsl - a.sub_fhsl + a.sub_thsl AS wfsl, b.wgsl, k.kcsl, a.wp_jldw, a.sub_wpdj, a.sub_ddje, "
        "a.autoid, a.sub_fid, a.sub_wpid, a.sub_fhsl, a.sub_thsl, a.sub_wpsl, a.sub_wpbhsdj, a.sub_ph, a.sub_xflh, "
        "a.sub_xsddsubid, a.sub_bz, a.khddh, a.bbfh, a.dwid "
        "FROM VIEW_xsdd a "
        "LEFT JOIN view_xsddwgs b ON a.autoid = b.xsddsubid "
        "LEFT JOIN (SELECT s.wpid, SUM(s.quantity) AS kcsl FROM hl_stock_balance s "
        "           JOIN JC_CKINFO c ON c.ID = s.ckid AND c.ck_jsf = 1 GROUP BY s.wpid HAVING SUM(s.quantity) > 0) k "
        "       ON k.wpid = a.sub_wpid "
        "WHERE a.dwid = ? AND COALESCE(a.djzt, 0) = 0 AND a.djlx = ? AND COALESCE(a.shzt, 0) = 1 "
        "AND a.sub_ddsl > a.sub_fhsl - a.sub_thsl");
    // The first two values match a.dwid and a.djlx; each optional filter below appends its text
    // and its values together, keeping the two aligned.
    QVariantList values{f.unit, f.orderKind};
    if (!f.number.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND ") + ContainsCondition(QStringLiteral("a.djbh"));
        values << ContainsPattern(f.number);
    }
    if (!f.itemText.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND (") + ContainsCondition(QStringLiteral("a.wp_no")) + QStringLiteral(" OR ") + ContainsCondition(QStringLiteral("a.wp_mc"))
               + QLatin1Char(')');
        // The text is bound twice, once for the number and once for the name condition.
        values << ContainsPattern(f.itemText) << ContainsPattern(f.itemText);
    }
    if (f.from.isValid()) {
        sql += QStringLiteral(" AND a.djrq >= ?");
        values << f.from;
    }
    if (f.to.isValid()) {
        sql += QStringLiteral(" AND a.djrq <= ?");
        values << f.to;
    }
    sql += QStringLiteral(" ORDER BY a.djrq, a.djbh, a.autoid");
    return {sql, values};
}

}  // namespace hl
