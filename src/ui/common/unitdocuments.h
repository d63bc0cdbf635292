#pragma once
// A new document for a business unit, opened from a window of another
// subsystem (a delivery opens a receipt for its customer, a purchase receipt
// a payment to its supplier) without knowing the window: the subsystem that
// owns the window registers it per document kind.

#include <QtGlobal>
#include <functional>

namespace hl {

using UnitDocumentOpener = std::function<void(qint64 unitId)>;

void RegisterUnitDocumentOpener(int kind, UnitDocumentOpener opener);
bool HasUnitDocumentOpener(int kind);
// Opens a new document of `kind` for the unit; false without a window.
bool OpenUnitDocument(int kind, qint64 unitId);

}  // namespace hl
