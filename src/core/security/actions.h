#pragma once
// The commands of the main window. Each is a named permission: the catalogue
// entry is its name, caption and module. Menus, navigation buttons and report
// links all run these commands, so one grant governs every way to reach one.

#include <QList>
#include <QString>

namespace hl {

struct CommandInfo {
    const char* name;     // permission name
    const char* caption;  // shown in menus and to the administrator
    const char* module;   // catalogue module
};

const QList<CommandInfo>& MainCommands();
const CommandInfo* FindCommand(const QString& name);

// Commands that are never refused: logout, leaving the program, one's own password.
bool IsAlwaysAllowed(const QString& name);

// The command of the window that enters documents of the kind (a document
// kind code): the window registers under it and the save needs it. Empty
// for kinds no window enters.
QString EntryCommand(int kind);

}  // namespace hl
