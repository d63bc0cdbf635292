#pragma once
// A small chooser over a list query: a search box that narrows the rows and
// OK/Cancel. Stands in wherever a record has to be picked from a list.

#include "common/datagrid.h"

#include <optional>

namespace hl {

// Shows the rows of `sql` (no values) in `columns`; returns the `idField`
// value of the chosen row, nothing when cancelled. `idField` need not be one
// of the columns.
std::optional<qint64> PickRow(QWidget* parent, const QString& title, const QList<GridColumn>& columns, const QString& sql,
                              const QString& idField);

}  // namespace hl
