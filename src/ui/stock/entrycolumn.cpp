/*
 * Factories for line-grid columns, and the storage scale of each arithmetic cell kind, which the
 * cell editor uses to decide whether a typed number differs from the stored one.
 */
#include "stock/entrycolumn.h"

#include "data/amounts.h"

namespace hl {

EntryColumn NumberColumn(const QString& key, const QString& caption, int decimals, std::optional<LineCell> cell, bool editable, bool sum)
{
    EntryColumn c;
    c.key = key;
    c.caption = caption;
    c.decimals = decimals;
    c.cell = cell;
    c.editable = editable;
    c.sum = sum;
    // Number columns are narrower than the default width of 90.
    c.width = 80;
    return c;
}

EntryColumn TextColumn(const QString& key, const QString& caption, bool editable, int width)
{
    EntryColumn c;
    c.key = key;
    c.caption = caption;
    c.editable = editable;
    c.width = width;
    return c;
}

int CellScale(std::optional<LineCell> cell)
{
    if (!cell)
        return kDefaultScale;
    switch (*cell) {
    case LineCell::Quantity: return kQuantityScale;
    case LineCell::ListPrice:
    case LineCell::Price:
    case LineCell::NetPrice: return kPriceScale;
    case LineCell::Discount:
    case LineCell::TaxRate: return kRateScale;
    case LineCell::Amount: return kAmountScale;
    }
    // Reached only for a LineCell value that none of the cases above lists.
    return kDefaultScale;
}

}  // namespace hl
