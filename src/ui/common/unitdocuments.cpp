/*
 * Keeps one process-wide opener per document kind, and registering a kind again replaces the
 * earlier opener. OpenUnitDocument calls the opener and reports whether one existed.
 */
#include "common/unitdocuments.h"

#include <QHash>

namespace hl {

namespace {

QHash<int, UnitDocumentOpener>& openers()
{
    static QHash<int, UnitDocumentOpener> h;
    return h;
}

}  // namespace

void RegisterUnitDocumentOpener(int kind, UnitDocumentOpener opener) { openers().insert(kind, std::move(opener)); }

bool HasUnitDocumentOpener(int kind) { return openers().contains(kind); }

bool OpenUnitDocument(int kind, qint64 unitId)
{
    const auto it = openers().constFind(kind);
    if (it == openers().constEnd())
        return false;
    (*it)(unitId);
    return true;
}

}  // namespace hl
