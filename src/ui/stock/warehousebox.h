#pragma once
// The warehouse box of the stock windows: the warehouses the operator may
// use, each with its id.

#include <QString>

class QComboBox;
class QWidget;

namespace hl {

// The entry of id 0 before the warehouses, if any.
enum class WarehouseBoxFirst { None, Blank, All };

// With All the first entry reads "全部仓库". A failed read is shown and leaves
// the box with its first entry.
QComboBox* NewWarehouseBox(QWidget* parent, const QString& objectName, WarehouseBoxFirst first, int minimumWidth = 140);
// The id of the entry chosen; 0 for the first entry of Blank or All, or none.
qint64 ChosenWarehouse(const QComboBox* box);

}  // namespace hl
