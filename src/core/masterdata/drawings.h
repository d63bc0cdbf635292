#pragma once
// Drawing library: drawings and other files of items, kept whole as bytes in
// JC_TXGLK.fn and arranged in a code tree of their own (ccbh / sjbh / sfxj).

#include "db/record.h"

#include <QByteArray>
#include <QDate>
#include <QStringList>
#include <functional>

namespace hl {
struct Session;

// The three statuses of a drawing; "受控" is the default.
const QStringList& DrawingStatuses();

// JC_TXGLK. The record never reads or writes the stored file (fn): the
// bytes go in and out through the functions below only.
class TJC_TXGLK : public Tbase {
public:
    // The operator's name stands in for an empty maker.
    explicit TJC_TXGLK(Database& db, const QString& operatorName = QString());
    // Loads the row without its stored file; false when there is none.
    bool Load(qint64 id);
    // "有节点的不能操作" for a node, "此单已经取消审核了，故不能再次取消审核"
    // when not approved; otherwise writes shzt 0.
    void CancelApproval();
    bool isNode() const { return text(QStringLiteral("sfxj")) == QLatin1String("*"); }

protected:
    void DefaultValues() override;
    void BeforeWrite() override;
    void BeforeDelete() override;

private:
    QString operator_;
};

// The item a drawing belongs to, for display.
struct DrawingItem {
    bool found = false;
    QString number;  // WP_NO
    QString name;    // WP_MC
    QString code;    // WP_CCBM
};
DrawingItem DrawingItemOf(Database& db, qint64 itemId);

// The entry window's fields.
struct DrawingForm {
    qint64 id = 0;            // 0: a new drawing
    qint64 version = -1;      // as loaded; the save refuses a row changed since (-1: no check)
    QString number;           // txmc 图号
    QString itemName;         // wpmc 名称
    qint64 itemId = 0;        // wpid
    QString code;             // ccbh
    QString parent;           // sjbh
    QString mark;             // sfxj: "*" for a node
    QString drawingCode;      // txh
    QString extension;        // kzm, with its dot
    QString status;           // djlx
    QString maker;            // zdy
    QDate date;               // djrq; a save sets the server date
    int approved = 0;         // shzt, shown only
};

DrawingForm LoadDrawingForm(Database& db, qint64 id);
// A new drawing at the level: today's server date, status "受控".
DrawingForm NewDrawingForm(Database& db, const QString& parent);

// Saves the row and, when `bytes` is given, the stored file, in one action:
// either both are written or neither. A new drawing without code gets the
// code of its item. Returns the id. This and every other write below needs
// "图库管理"; the operator's name goes into the row.
qint64 SaveDrawing(Database& db, const Session& who, const DrawingForm& form, const QByteArray* bytes);
// The same with the file at `filePath` (empty: the stored file stays as
// it is). The file is read before anything is written.
qint64 SaveDrawingWithFile(Database& db, const Session& who, const DrawingForm& form, const QString& filePath);

// Refused with "有下级节点，故不能删除!!!" while drawings hang below the
// drawing's code and no other drawing holds that code.
void DeleteDrawing(Database& db, const Session& who, qint64 id);
void CancelDrawingApproval(Database& db, const Session& who, qint64 id);
// The status column of the list, written through the record.
void SetDrawingStatus(Database& db, const Session& who, qint64 id, const QString& status);

// Cut refuses a selection that holds a node: "含下级不能一起剪切".
void CheckDrawingsCanBeCut(Database& db, const QList<qint64>& ids);
// Paste: every drawing goes to the level, in one action; the marks of the
// old parents and of the new one are recounted.
void MoveDrawings(Database& db, const Session& who, const QList<qint64>& ids, const QString& level);

// ---- files -----------------------------------------------------------------

// The drawing number a file gives: its base name, or the whole name when it
// has no extension.
QString DrawingNumberOf(const QString& path);
// The file's extension with its dot, empty when it has none.
QString DrawingExtensionOf(const QString& path);
// The whole file; raises when it cannot be read.
QByteArray ReadDrawingSource(const QString& path);
// The files of a folder (not its subfolders), by name.
QStringList DrawingFilesIn(const QString& folder);

struct DrawingBatchResult {
    QStringList existing;  // files whose number is already a drawing's: not loaded
    QStringList loaded;
    QString error;         // the error that stopped the run, with the file
};
// Loads the files as new drawings of the item at the level, each file in its
// own action (row and bytes together). Files whose number is already taken
// are listed and skipped; the first error stops the run. `progress` is
// called before each file with its index.
DrawingBatchResult LoadDrawingFiles(Database& db, const Session& who, const QStringList& paths, const QString& level,
                                    qint64 itemId, const std::function<void(int)>& progress = {});

struct StoredDrawing {
    bool found = false;  // false: the drawing has no stored file
    QString number;
    QString extension;
    bool stopped = false;
    QByteArray bytes;
};
StoredDrawing ReadStoredDrawing(Database& db, qint64 id);

// The program's own temporary folder in the system's temporary folder; it and
// every file in it are removed when the program ends.
QString DrawingTempFolder();
// Writes the bytes to a new file named after the drawing with its extension
// in that folder and returns its path (a name in use gets a number).
QString WriteDrawingTempFile(const QString& number, const QString& extension, const QByteArray& bytes);
// The stored file of the drawing as a temporary file; empty when it has none.
QString DrawingTempFile(Database& db, qint64 id);

// ---- lists -----------------------------------------------------------------

struct DrawingRow {
    qint64 id = 0;
    QString mark;
    QString number;
    QDate date;
    QString maker;
    QString extension;
    QString status;
    QString code;
    QString parent;
    int approved = 0;
    bool stopped = false;
    QString itemName;
};

// The drawings one level holds, by number.
QList<DrawingRow> DrawingsAt(Database& db, const QString& level);
qint64 CountDrawingsAt(Database& db, const QString& level);
// With a number or a name: the drawings whose number and name contain them;
// otherwise those registered between the dates. Nodes are left out.
QList<DrawingRow> SearchDrawings(Database& db, const QString& number, const QString& name, const QDate& from, const QDate& to);

// The tree's nodes: one per code, ordered by code (rows without a level are
// left out).
struct DrawingNode {
    QString code;
    QString name;
};
QList<DrawingNode> DrawingTreeNodes(Database& db);

}  // namespace hl
