#pragma once
// Opening a document by kind and id. Windows register themselves for the
// kinds they show; callers (approval lists, journals, detail reports) open
// documents without knowing the windows.

#include <QHash>
#include <QString>
#include <functional>

namespace hl {

class Database;

enum class OpenMode { Edit, View };  // View: "查看", save buttons disabled

class DocumentRegistry {
public:
    // In a tab: returns nothing. Modal: returns true when closed with OK.
    using TabOpener = std::function<void(qint64 id)>;
    using ModalOpener = std::function<bool(qint64 id, OpenMode mode)>;

    static DocumentRegistry& instance();

    void registerTab(int kind, TabOpener opener);
    void registerModal(int kind, ModalOpener opener);
    bool hasTab(int kind) const { return tab_.contains(kind); }
    bool hasModal(int kind) const { return modal_.contains(kind); }

    // Nothing happens for a kind without a window. For 301 and 302 the id is
    // the stock document's: the production document behind it is opened,
    // nothing when there is none.
    void OpenDocumentInTab(Database& db, int kind, qint64 id);
    bool OpenDocument(Database& db, int kind, qint64 id, OpenMode mode);

private:
    QHash<int, TabOpener> tab_;
    QHash<int, ModalOpener> modal_;
};

// Requisitions (301) and completion receipts (302) are opened through the
// stock document they generated: the id of the production document behind
// that stock document, 0 when there is none. Other kinds: the id itself.
qint64 DocumentIdForOpening(Database& db, int kind, qint64 stockDocumentId);

}  // namespace hl
