/*
 * Maps a kind to the window that opens it, registered in one shared instance. A requisition (301)
 * or completion receipt (302) id is first resolved to the production document behind it.
 */
#include "data/documents.h"

#include "data/database.h"
#include "data/doctypes.h"

namespace hl {

DocumentRegistry& DocumentRegistry::instance()
{
    static DocumentRegistry r;
    return r;
}

void DocumentRegistry::registerTab(int kind, TabOpener opener) { tab_.insert(kind, std::move(opener)); }
void DocumentRegistry::registerModal(int kind, ModalOpener opener) { modal_.insert(kind, std::move(opener)); }

void DocumentRegistry::OpenDocumentInTab(Database& db, int kind, qint64 id)
{
    auto it = tab_.constFind(kind);
    if (it == tab_.constEnd())
        return;
    // A resolved id of 0 means there is no document, so nothing opens.
    if (const qint64 doc = DocumentIdForOpening(db, kind, id))
        (*it)(doc);
}

bool DocumentRegistry::OpenDocument(Database& db, int kind, qint64 id, OpenMode mode)
{
    auto it = modal_.constFind(kind);
    if (it == modal_.constEnd())
        return false;
    const qint64 doc = DocumentIdForOpening(db, kind, id);
    // Returns false both when the kind has no modal opener and when the id resolved to 0.
    return doc ? (*it)(doc, mode) : false;
}

qint64 DocumentIdForOpening(Database& db, int kind, qint64 stockDocumentId)
{
    // queryInt gives 0 when there is no such row, so a missing stock document also resolves to 0.
    if (kind == DocKinds::QuotaRequisition)
        return db.queryInt(QStringLiteral("SELECT yelldid FROM dbjl WHERE ID = ?"), {stockDocumentId});
    if (kind == DocKinds::CompletionReceipt)
        return db.queryInt(QStringLiteral("SELECT wgrkdid FROM dbjl WHERE ID = ?"), {stockDocumentId});
    return stockDocumentId;
}

}  // namespace hl
