#pragma once
// The in-grid item search of an entry window: the items found for what was
// typed in a cell, shown next to that cell; a double click (or Enter in the
// cell, see EntryDelegate) chooses one.

#include <QFrame>

class QModelIndex;
class QTableView;

namespace hl {

class DataGrid;

class QuickSearchPopup : public QFrame {
    Q_OBJECT
public:
    // Lies over `parent`, the entry window.
    explicit QuickSearchPopup(QWidget* parent);

    // The results: wp_no, wp_mc, wp_xh, wp_gg, wp_jldw, wp_bz and the hidden id.
    DataGrid* grid() const { return grid_; }
    // The entry line searched for; -1 before the first search.
    int row() const { return row_; }
    void setRow(int row) { row_ = row; }
    // Shows the loaded results with the first one current, below `cell` of
    // the line grid (above it when the row is low in the view) and inside
    // the window; hides when there are none.
    void present(QTableView* lines, const QModelIndex& cell);
    // Moves the current result, staying within the results.
    void step(int delta);

signals:
    void chosen(int resultRow);

private:
    DataGrid* grid_;
    int row_ = -1;
};

}  // namespace hl
