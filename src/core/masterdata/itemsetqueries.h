#pragma once
// Lists of the item chooser of the document windows ("物品选择"). Columns of
// every list: wp_chk (0), WP_SFXJ, WP_NO, WP_MC, WP_XH, WP_GG, WP_JLDW, dw_mc
// (the item's unit), WP_BZ, ID, WP_CCBM, sub_wpdj (0 but in an opened group).

#include "masterdata/listquery.h"

#include <QString>
#include <optional>

namespace hl {

class Database;

struct ItemSetSearch {
    QString text;                   // in number, name, model or size
    std::optional<QString> region;  // only items of this region (wp_qy), unless allItems
    bool allItems = false;          // "显示所有物料"
    bool unitItems = false;         // "只显示供应商设置的物料": items with prices of `unit`; the text is ignored
    qint64 unit = 0;
    qint64 warehouse = 0;           // without a region: only the warehouse's items, unless allItems
    int rows = 0;                   // "显示行数": at most this many, 0 all
};
// Plain items (no groups, not stopped), by number.
ListQuery ItemSetSearchQuery(const ItemSetSearch& search);
// The members of a category (groups and items), as a tree click lists them.
ListQuery ItemSetMembersQuery(const QString& code);
// A group opened by double-click: its members with the price of the stock
// line the view v_wpjl names for each.
ListQuery ItemSetGroupQuery(const QString& code);
bool ItemGroupHasMembers(Database& db, const QString& code);

}  // namespace hl
