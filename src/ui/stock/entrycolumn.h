#pragma once
// The columns of an entry window's line grid.

#include "stock/linemath.h"

#include <QString>
#include <optional>

namespace hl {

// One column of the line grid.
struct EntryColumn {
    QString key;              // the line's field, e.g. "wp_no", "sub_wpsl" (case-insensitive)
    QString caption;
    bool editable = false;
    bool hidden = false;      // hidden by design; the operator may show it ("字段设置")
    int decimals = -1;        // numbers shown with these decimals; -1: text
    bool sum = false;         // footer sum
    bool picker = false;      // the cell's editor has a "..." that runs pickCell()
    bool itemSearch = false;  // typing in the cell runs the quick item search
    std::optional<LineCell> cell;  // the column's meaning in the line arithmetic
    int width = 90;
};

// A numeric column that takes part in the line arithmetic.
EntryColumn NumberColumn(const QString& key, const QString& caption, int decimals, std::optional<LineCell> cell = {},
    bool editable = true, bool sum = false);
// A text column.
EntryColumn TextColumn(const QString& key, const QString& caption, bool editable = false, int width = 90);

inline bool IsNumberColumn(const EntryColumn& c) { return c.decimals >= 0; }
// The storage scale of a line cell's kind: a smaller difference is no change.
int CellScale(std::optional<LineCell> cell);

}  // namespace hl
