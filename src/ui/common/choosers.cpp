#include "common/choosers.h"

#include "masterdata/itemwindows.h"
#include "masterdata/unitwindows.h"
#include "masterdata/referencewindows.h"

namespace hl {

std::optional<qint64> ChooseWarehouse(QWidget* parent) { return ChooseWarehouseFromList(parent); }

std::optional<qint64> ChooseItemNode(QWidget* parent)
{
    // The item management window, walked down level by level; categories may be chosen.
    return ChooseItem(parent, true);
}

std::optional<qint64> ChooseUnitNode(QWidget* parent)
{
    // The unit list of every kind, walked down level by level; groups may be chosen.
    return ChooseUnitFromList(parent, QString(), true);
}

}  // namespace hl
