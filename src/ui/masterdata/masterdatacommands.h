#pragma once

namespace hl {

// Registers the master-data commands of the main window and the choosers
// that other subsystems' windows use.
void RegisterMasterDataCommands();

void RegisterReferenceCommands();
void RegisterDrawingCommands();
void RegisterUnitCommands();
void RegisterItemCommands();

}  // namespace hl
