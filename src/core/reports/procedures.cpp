/*
 * Runs fixed SQL queries, looked up by name in db::procedureQueries, with the caller's parameters,
 * and returns their rows unchanged.
 */
#include "reports/procedures.h"

#include "db/views.h"

namespace hl {

// Linear search by exact name; an unknown name raises "未定义的查询" with that name.
static QString querySql(const char* name)
{
    for (const db::QueryDef& q : db::procedureQueries())
        if (qstrcmp(q.name, name) == 0)
            return QString::fromUtf8(q.sql);
    RaiseError(QStringLiteral("未定义的查询: ") + QString::fromUtf8(name));
}

Rows GetOrderStock(Database& db, const QString& itemCode) { return db.exec(querySql("r_GetOrderStock"), {itemCode}); }

double OrderStockQuantity(Database& db, const QString& itemCode)
{
    Rows r = GetOrderStock(db, itemCode);
    // Column index 11 of the first row only; with no row the quantity is 0.
    return r.next() ? r.value(11).toDouble() : 0.0;
}

Rows OutstandingPurchaseBySupplier(Database& db) { return db.exec(querySql("采购_订单末到货单位汇总表")); }
Rows OutstandingPurchaseOfSupplier(Database& db, qint64 supplierId)
{
    return db.exec(querySql("采购_订单末到货单位明细表"), {supplierId});
}
Rows OutstandingPurchaseByItem(Database& db) { return db.exec(querySql("采购_订单末到物品汇总表")); }
Rows OutstandingPurchaseOfItem(Database& db, qint64 itemId) { return db.exec(querySql("采购_订单末到物品明细表"), {itemId}); }

}  // namespace hl
