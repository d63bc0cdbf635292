#pragma once
// Choosers of master records for other windows. Each returns the id of the
// chosen record, nothing when the user cancels.

#include <QtGlobal>
#include <optional>

class QWidget;

namespace hl {

std::optional<qint64> ChooseWarehouse(QWidget* parent);
// Items and item categories: a category stands for everything below it.
std::optional<qint64> ChooseItemNode(QWidget* parent);
// Business units and their groups.
std::optional<qint64> ChooseUnitNode(QWidget* parent);

}  // namespace hl
