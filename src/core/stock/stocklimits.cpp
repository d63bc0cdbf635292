/*
 * TJC_KCSX checks a limit row before it is written. SaveStockLimit uses it inside one action,
 * after a permission check, to insert or update the single row for a warehouse and item.
 * StockLimitOf reads a pair's limits back, with zeros when no row exists. StockLimitsQuery lists
 * one level of the item tree with limits summed per item.
 */
#include "stock/stocklimits.h"

#include "data/amounts.h"
#include "data/error.h"
#include "security/permissions.h"

namespace hl {

TJC_KCSX::TJC_KCSX(Database& db) : Tbase(db, QStringLiteral("JC_KCSX"))
{
}

void TJC_KCSX::BeforeWrite()
{
    // Both keys must be set; a zero or negative id refuses the write.
    if (integer(QStringLiteral("CKID")) <= 0)
        RaiseError(QStringLiteral("请选择好仓库"));
    if (integer(QStringLiteral("WPID")) <= 0)
        RaiseError(QStringLiteral("物品不能为空"));
    const double lower = real(QStringLiteral("XX1"));
    const double upper = real(QStringLiteral("XX2"));
    if (Less(lower, 0, kQuantityScale) || Less(upper, 0, kQuantityScale))
        RaiseError(QStringLiteral("上下限不能为负数"));
    // Without a maximum only the minimum matters (it drives the shortage list).
    if (!IsZero(upper, kQuantityScale) && Greater(lower, upper, kQuantityScale))
        RaiseError(QStringLiteral("下限不能大于上限!!!"));
}

qint64 SaveStockLimit(Database& db, const Session& who, const StockLimit& limit)
{
    qint64 id = 0;
    db.runAction([&] {
        RequirePermission(db, who, QStringLiteral("act_kcsx_ok"));  // "库存上下限设置"
        TJC_KCSX row(db);
        // When the pair already has a row it is loaded, so Save updates it. Otherwise the record
        // stays new and Save inserts one, which keeps a single row per pair.
        const qint64 existing = db.queryInt(QStringLiteral("SELECT AUTOID FROM JC_KCSX WHERE CKID = ? AND WPID = ?"),
                                            {limit.warehouse, limit.item});
        if (existing > 0)
            row.CreateLoad(existing);
        row.setValue(QStringLiteral("CKID"), limit.warehouse);
        row.setValue(QStringLiteral("WPID"), limit.item);
        row.setValue(QStringLiteral("XX1"), limit.lower);
        row.setValue(QStringLiteral("XX2"), limit.upper);
        row.Save();
        // Read after Save, so it holds the id of the inserted or updated row.
        id = row.idValue();
    });
    return id;
}

StockLimit StockLimitOf(Database& db, qint64 warehouse, qint64 item)
{
    StockLimit l;
    l.warehouse = warehouse;
    l.item = item;
    Rows r = db.exec(QStringLiteral("SELECT COALESCE(XX1, 0), COALESCE(XX2, 0) FROM JC_KCSX WHERE CKID = ? AND WPID = ?"),
                     {warehouse, item});
    if (r.next()) {
        l.lower = r.value(0).toDouble();
        l.upper = r.value(1).toDouble();
    }
    return l;
}

ListQuery StockLimitsQuery(qint64 warehouse, const QString& parentCode)
{
    ListQuery q;
    // With a warehouse, the subquery keeps only that warehouse's rows. Without one, the rows of
    // every warehouse are summed per item.
    const QString where = warehouse > 0 ? QStringLiteral(" WHERE CKID = ?") : QString();
    q.sql = QStringLiteral(
                "SELECT w.ID, w.WP_SFXJ AS wp_sfxj, w.WP_CCBM AS wp_ccbm, w.WP_NO AS wp_no, w.WP_MC AS wp_mc, w.WP_XH AS wp_xh, w.WP_GG AS wp_gg,"
                " w.WP_JLDW AS wp_jldw, COALESCE(k.xx1, 0) AS xx1, COALESCE(k.xx2, 0) AS xx2"
                " FROM JC_WPINFO w"
                " LEFT JOIN (SELECT WPID, SUM(XX1) AS xx1, SUM(XX2) AS xx2 FROM JC_KCSX%1 GROUP BY WPID) k ON k.WPID = w.ID"
                " WHERE w.WP_SJBM = ? ORDER BY w.WP_CCBM, w.ID")
                .arg(where);
    // The warehouse placeholder comes before parentCode in the SQL, so it is bound first.
    if (warehouse > 0)
        q.values << warehouse;
    q.values << parentCode;
    return q;
}

}  // namespace hl
