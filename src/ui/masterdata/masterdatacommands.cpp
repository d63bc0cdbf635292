#include "masterdata/masterdatacommands.h"

#include "common/choosers.h"
#include "masterdata/itemsetchooser.h"
#include "masterdata/itemwindows.h"
#include "masterdata/pricewindows.h"
#include "masterdata/referencewindows.h"
#include "masterdata/unitwindows.h"

namespace hl {

void RegisterMasterDataCommands()
{
    RegisterReferenceCommands();
    RegisterDrawingCommands();
    RegisterUnitCommands();
    RegisterItemCommands();
    RegisterPriceCommands();
    RegisterDocumentChoosers();
    RegisterChooser(ChooserKind::Warehouse, [](QWidget* parent) { return ChooseWarehouseFromList(parent); });
    // The item management window, walked down level by level; categories may be chosen.
    RegisterChooser(ChooserKind::ItemNode, [](QWidget* parent) { return ChooseItem(parent, true); });
    // The unit list of every kind, walked down level by level; groups may be chosen.
    RegisterChooser(ChooserKind::UnitNode, [](QWidget* parent) { return ChooseUnitFromList(parent, QString(), true); });
}

}  // namespace hl
