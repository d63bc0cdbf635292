#pragma once
// Handlers of the main window's commands. Subsystems register the windows
// they open; a command without a handler stays in the menu, disabled.

#include <QString>
#include <functional>

namespace hl {

using CommandHandler = std::function<void()>;

void RegisterCommand(const QString& name, CommandHandler handler);
bool HasCommandHandler(const QString& name);
// Runs the command after checking the operator's permission at run time:
// "无此权限" when refused. False when refused or without a handler.
bool RunCommand(const QString& name);

}  // namespace hl
