#pragma once
// One of each grid dialog, created but not shown, for the screenshot tour.

#include <QList>

class QWidget;

namespace hl {

class DataGrid;

// "设置字段" (the stored rows of the window that holds the sample grid),
// "字段设置" and "对话框" on the sample grid, "查找" on JC_DWINFO and a small
// "分布表". The dialogs that need the database are left out without a session.
QList<QWidget*> CreateGridDialogsForTour(QWidget* parent, DataGrid* sampleGrid);

}  // namespace hl
