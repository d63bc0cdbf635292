#include "data/documents.h"

#include "data/database.h"

namespace hl {

DocumentRegistry& DocumentRegistry::instance()
{
    static DocumentRegistry r;
    return r;
}

void DocumentRegistry::registerTab(int kind, TabOpener opener) { tab_.insert(kind, std::move(opener)); }
void DocumentRegistry::registerModal(int kind, ModalOpener opener) { modal_.insert(kind, std::move(opener)); }

void DocumentRegistry::OpenDocumentInTab(int kind, qint64 id)
{
    if (auto it = tab_.constFind(kind); it != tab_.constEnd())
        (*it)(id);
}

bool DocumentRegistry::OpenDocument(int kind, qint64 id, OpenMode mode)
{
    if (auto it = modal_.constFind(kind); it != modal_.constEnd())
        return (*it)(id, mode);
    return false;
}

qint64 DocumentIdForOpening(Database& db, int kind, qint64 stockDocumentId)
{
    if (kind == 301)
        return db.queryInt(QStringLiteral("SELECT yelldid FROM dbjl WHERE ID = ?"), {stockDocumentId});
    if (kind == 302)
        return db.queryInt(QStringLiteral("SELECT wgrkdid FROM dbjl WHERE ID = ?"), {stockDocumentId});
    return stockDocumentId;
}

}  // namespace hl
