#pragma once
#include "db/dblink.h"

namespace hl {

class Database;
class MainWindow;

// Sets up the session's context for the operator who logged in, registers
// the commands of every subsystem, and makes the main window (not shown).
MainWindow* StartSession(Database& db, const Session& who);
// Ends it: the main window and the context go.
void EndSession();

}  // namespace hl
