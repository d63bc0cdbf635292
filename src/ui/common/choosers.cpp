#include "common/choosers.h"

#include "common/pickerdialog.h"
#include "masterdata/unitwindows.h"
#include "masterdata/referencewindows.h"

namespace hl {

std::optional<qint64> ChooseWarehouse(QWidget* parent) { return ChooseWarehouseFromList(parent); }

std::optional<qint64> ChooseItemNode(QWidget* parent)
{
    // Ordered by tree code, so each category stands above its members.
    return PickRow(parent, QStringLiteral("物品管理"),
                   {GridColumn{QStringLiteral("WP_NO"), QStringLiteral("物品编号"), 110},
                    GridColumn{QStringLiteral("WP_MC"), QStringLiteral("物品名称"), 200},
                    GridColumn{QStringLiteral("WP_CCBM"), QStringLiteral("层次编码"), 120},
                    GridColumn{QStringLiteral("LB"), QStringLiteral("类型"), 60}},
                   QStringLiteral("SELECT ID, WP_NO, WP_MC, WP_CCBM, CASE WHEN WP_SFXJ = '*' THEN '类别' ELSE '物品' END AS LB "
                                  "FROM JC_WPINFO ORDER BY WP_CCBM, WP_NO"),
                   QStringLiteral("ID"));
}

std::optional<qint64> ChooseUnitNode(QWidget* parent)
{
    // The unit list of every kind, walked down level by level; groups may be chosen.
    return ChooseUnitFromList(parent, QString(), true);
}

}  // namespace hl
