/*
 * Tracks the codes of the groups opened while a code tree is shown in a grid one level at a time.
 * The stack starts at the root code, and each move calls the owner's reload callback so the grid
 * lists the new level. DrillToItemsForTour drives a grid downward through the caller's drillDown
 * callback for the screenshot tours.
 */
#include "masterdata/codelevels.h"

#include "common/datagrid.h"
#include "common/messages.h"
#include "masterdata/codetree.h"

namespace hl {

CodeLevels::CodeLevels(DataGrid* grid, const QString& markField, const QString& codeField, std::function<void()> reload, int maxLevels)
    : grid_(grid), markField_(markField), codeField_(codeField), reload_(std::move(reload)), maxLevels_(maxLevels)
{
    levels_ << CodeTrees::Root;
}

bool CodeLevels::isGroup(int modelRow) const { return modelRow >= 0 && IsGroupMark(grid_->value(modelRow, markField_)); }

// maxLevels_ counts the root entry, so with maxLevels 3 the stack can grow from one code to three
// and no further.
bool CodeLevels::canEnter(int modelRow) const { return isGroup(modelRow) && (maxLevels_ <= 0 || levels_.size() < maxLevels_); }

bool CodeLevels::enter(int modelRow)
{
    if (!canEnter(modelRow))
        return false;
    levels_ << grid_->value(modelRow, codeField_).toString();
    reload_();
    return true;
}

bool CodeLevels::leave()
{
    if (atTop())
        return false;
    const QString left = levels_.takeLast();
    reload_();
    // Reload runs first so the grid lists the parent level; locating the code just left then
    // selects the group row it came from.
    Guarded(grid_, [&] { grid_->locate(codeField_, left); });
    return true;
}

void DrillToItemsForTour(DataGrid* grid, const QString& markField, int depth, const std::function<void(int)>& drillDown,
                         const std::function<bool(int)>& wanted)
{
    // A level ends the drill when any accepted row is an item, or when no accepted group exists;
    // otherwise the first accepted group is passed to drillDown and the scan repeats on the grid
    // as drillDown leaves it.
    for (int level = 0; level < depth; ++level) {
        int group = -1;
        bool items = false;
        for (int row = 0; row < grid->rowCount() && !items; ++row) {
            if (wanted && !wanted(row))
                continue;
            if (!IsGroupMark(grid->value(row, markField)))
                items = true;
            else if (group < 0)
                group = row;
        }
        if (items || group < 0)
            return;
        drillDown(group);
    }
}

}  // namespace hl
