#include "common/choosers.h"

#include <QHash>

namespace hl {

static QHash<ChooserKind, Chooser>& choosers()
{
    static QHash<ChooserKind, Chooser> c;
    return c;
}

void RegisterChooser(ChooserKind kind, Chooser chooser) { choosers().insert(kind, std::move(chooser)); }

static std::optional<qint64> choose(ChooserKind kind, QWidget* parent)
{
    const auto it = choosers().constFind(kind);
    return it == choosers().constEnd() ? std::nullopt : (*it)(parent);
}

std::optional<qint64> ChooseWarehouse(QWidget* parent) { return choose(ChooserKind::Warehouse, parent); }
std::optional<qint64> ChooseItemNode(QWidget* parent) { return choose(ChooserKind::ItemNode, parent); }
std::optional<qint64> ChooseUnitNode(QWidget* parent) { return choose(ChooserKind::UnitNode, parent); }

}  // namespace hl
