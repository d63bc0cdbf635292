#pragma once
// Openers of the drawing library windows ("图库管理", "图库处理",
// "数据批量加载") and the way every window opens a stored drawing.

#include "masterdata/drawings.h"

#include <QList>

class QWidget;

namespace hl {

// "图库管理", hosted in a tab of the navigation window.
void OpenDrawingLibrary();
// "图库处理" on the form (id 0: a new drawing). The id saved, 0 when the
// window was closed without saving.
qint64 OpenDrawingEntry(QWidget* parent, const DrawingForm& form);
// "数据批量加载" into the level.
void OpenDrawingBatchLoader(QWidget* parent, const QString& level);
// Writes the drawing's stored file to a temporary file and opens it with the
// desktop's program for its type; false (and nothing shown) when the drawing
// has no stored file.
bool ViewStoredDrawing(QWidget* parent, qint64 id);

// The screenshot tour: the windows, created and not shown. The caller owns
// (and deletes) them.
QList<QWidget*> CreateDrawingWindowsForTour(QWidget* parent);

}  // namespace hl
