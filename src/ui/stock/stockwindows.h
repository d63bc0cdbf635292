#pragma once
// Openers of the stock windows.

#include <QList>

class QWidget;

namespace hl {

// The main window's command of "成本管理".
inline constexpr char kCostManagementCommand[] = "act_cbgl_ok";

// "成本管理" in a tab of the navigation window.
void OpenCostManagement();
// Registers the commands of the stock windows (StartSession calls it).
void RegisterStockCommands();

// "盘点档案" (modal) and its command.
void OpenStockTake();
void RegisterStockTakeCommands();
QList<QWidget*> CreateStockTakeWindowsForTour(QWidget* parent);
// "库存状况表" and "虚拟库存状况表" (stockstatuswindow.cpp).
void RegisterStockStatusCommands();
QList<QWidget*> CreateStockStatusWindowsForTour(QWidget* parent);
// "库存上下限设置" and "缺料表": their commands and their tour windows.
void RegisterLimitCommands();
QList<QWidget*> CreateLimitWindowsForTour(QWidget* parent);

// The screenshot tour: the stock windows created and filled, not shown. The
// caller owns (and deletes) them.
QList<QWidget*> CreateStockWindowsForTour(QWidget* parent);

// The opening-balance windows (openingwindows.cpp).
void RegisterOpeningCommands();
QList<QWidget*> CreateOpeningWindowsForTour(QWidget* parent);

}  // namespace hl
