#include "security/workflow.h"

namespace hl {

// Placeholders until the workflow registers are built.
void RegisterDocument(Database&, const DocumentRegistration&) {}
void UnregisterDocument(Database&, qint64, int) {}

}  // namespace hl
