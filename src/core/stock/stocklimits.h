#pragma once
// Minimum and maximum stock per warehouse and item (JC_KCSX): one row per
// pair, edited in place by the limits window, read by the shortage list.

#include "db/record.h"
#include "masterdata/listquery.h"

#include <QString>
#include <QtGlobal>

namespace hl {
struct Session;

// A maximum of 0 means "no maximum": a row with only a minimum is allowed.
// A minimum above a non-zero maximum refuses "下限不能大于上限!!!", a
// negative limit "上下限不能为负数".
class TJC_KCSX : public Tbase {
public:
    explicit TJC_KCSX(Database& db);

protected:
    void BeforeWrite() override;
};

struct StockLimit {
    qint64 warehouse = 0;  // CKID; 0 (all warehouses) refuses "请选择好仓库"
    qint64 item = 0;       // WPID
    double lower = 0;      // XX1
    double upper = 0;      // XX2; 0: none
};

// Writes the pair's row, updating the one already there; one action.
// Returns the row's AUTOID. Needs "库存上下限设置".
qint64 SaveStockLimit(Database& db, const Session& who, const StockLimit& limit);

// The pair's limits; zeros without a row.
StockLimit StockLimitOf(Database& db, qint64 warehouse, qint64 item);

// The limits window over one level of the item tree (the children of
// `parentCode`, "00000" at the top), by code: ID, wp_sfxj, wp_ccbm, wp_no, wp_mc,
// wp_xh, wp_gg, wp_jldw, xx1, xx2. Warehouse 0 sums the limits over all
// warehouses (read only there); otherwise the warehouse's own row.
ListQuery StockLimitsQuery(qint64 warehouse, const QString& parentCode);

}  // namespace hl
