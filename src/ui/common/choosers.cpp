#include "common/choosers.h"

#include "common/pickerdialog.h"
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
    return PickRow(parent, QStringLiteral("单位资料管理"),
                   {GridColumn{QStringLiteral("dw_no"), QStringLiteral("单位编号"), 110},
                    GridColumn{QStringLiteral("dw_mc"), QStringLiteral("单位名称"), 220},
                    GridColumn{QStringLiteral("dw_bcbm"), QStringLiteral("层次编码"), 120},
                    GridColumn{QStringLiteral("LB"), QStringLiteral("类型"), 60}},
                   QStringLiteral("SELECT ID, dw_no, dw_mc, dw_bcbm, CASE WHEN dw_sfxj = '*' THEN '类别' ELSE '单位' END AS LB "
                                  "FROM JC_DWINFO ORDER BY dw_bcbm, dw_no"),
                   QStringLiteral("ID"));
}

}  // namespace hl
