#pragma once
// The walk down a code tree shown one level at a time in a grid: the codes of
// the groups opened, the top first. The window owns the query; the levels
// call its reload when they move.

#include <QString>
#include <QStringList>
#include <functional>

namespace hl {
class DataGrid;

class CodeLevels {
public:
    // markField holds the group mark, codeField the row's code; maxLevels
    // counts the top too (0: no limit).
    CodeLevels(DataGrid* grid, const QString& markField, const QString& codeField, std::function<void()> reload, int maxLevels = 0);

    QString current() const { return levels_.last(); }
    bool atTop() const { return levels_.size() <= 1; }
    bool isGroup(int modelRow) const;
    // A group row, and the depth still allows one more level.
    bool canEnter(int modelRow) const;
    // Lists the group's children; false when the row cannot be entered.
    bool enter(int modelRow);
    // Up one level, on the group left; false at the top.
    bool leave();

private:
    DataGrid* grid_;
    QString markField_;
    QString codeField_;
    std::function<void()> reload_;
    int maxLevels_;
    QStringList levels_;
};

// The screenshot tours: down to the first level that lists an item `wanted`
// accepts, through the first group it accepts; at most `depth` levels.
void DrillToItemsForTour(DataGrid* grid, const QString& markField, int depth, const std::function<void(int)>& drillDown,
                         const std::function<bool(int)>& wanted = {});

}  // namespace hl
