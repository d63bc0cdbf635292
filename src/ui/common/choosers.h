#pragma once
// Choosers of master records for windows of any subsystem. The windows that
// choose are registered by the subsystem that owns them, so a window asks for
// a warehouse without knowing the master-data windows. Each returns the id of
// the chosen record, nothing when the user cancels (or no chooser is there).

#include <QtGlobal>
#include <functional>
#include <optional>

class QWidget;

namespace hl {

enum class ChooserKind {
    Warehouse,
    ItemNode,  // items and item categories: a category stands for everything below it
    UnitNode,  // business units and their groups
};
using Chooser = std::function<std::optional<qint64>(QWidget* parent)>;

void RegisterChooser(ChooserKind kind, Chooser chooser);

std::optional<qint64> ChooseWarehouse(QWidget* parent);
std::optional<qint64> ChooseItemNode(QWidget* parent);
std::optional<qint64> ChooseUnitNode(QWidget* parent);

}  // namespace hl
