#pragma once
// "图库管理": the drawing tree, the drawings of one level, search, entry,
// delete, cancel approval, cut and paste, and the batch loader.

#include "common/hostedwindow.h"
#include "masterdata/drawings.h"

#include <QStringList>

class QDateEdit;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace hl {

class DataGrid;

class DrawingLibraryWindow : public HostedWindow {
public:
    explicit DrawingLibraryWindow(QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    QTreeWidget* tree() const { return tree_; }
    // The level the list shows; new drawings go there.
    QString level() const { return levels_.last(); }
    const DrawingRow* currentDrawing() const;
    const DrawingRow* drawingAt(int modelRow) const;

    void refreshTree();
    // Lists the level; `push` goes one level down (kept on the stack for "返回").
    void showLevel(const QString& level, bool push);
    void reload();
    void search();
    void back();
    void addDrawing(bool underCurrent);
    void editDrawing();
    void viewDrawing();
    void deleteDrawing();
    void cancelApproval();
    void cut();
    void paste();
    void batchLoad();
    // The status pick list: written before the grid takes the value.
    bool changeStatus(qint64 id, const QString& status);

private:
    void setRows(const QList<DrawingRow>& rows);
    void descend(int modelRow);
    void nodeClicked(QTreeWidgetItem* item);

    QTreeWidget* tree_;
    DataGrid* grid_;
    QLineEdit* number_;
    QLineEdit* name_;
    QDateEdit* from_;
    QDateEdit* to_;
    QList<DrawingRow> rows_;      // per model row
    QStringList levels_;          // "00000" at the bottom
    QList<qint64> cut_;
};

}  // namespace hl
