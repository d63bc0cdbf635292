/*
 * Manages the drawing library table: a record class holds one row with its rules for writes,
 * deletes and cancelled approvals, while the service functions run each change in an action under
 * the library permission. File helpers carry drawing bytes between disk, the fn column and a
 * temporary folder that lasts for the process. The bytes stay outside the record: loads select
 * every other column, and the file is written by a separate UPDATE once the save has given the row
 * its id. Drawings hang in the drawings code tree through ccbh and sjbh, and moves recount the
 * parents they touch.
 */
#include "masterdata/drawings.h"

#include "data/toolkit.h"
#include "masterdata/codetree.h"
#include "security/permissions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace hl {

namespace {

const QString kTable = QStringLiteral("JC_TXGLK");
const QString kBytes = QStringLiteral("fn");

// Every column but the stored file, for loads that must not drag the bytes along.
QString columnsWithoutFile(const db::TableDef& t)
{
    QStringList cols;
    // Compared without case, so fn is left out however the table definition spells it.
    for (const db::ColumnDef& c : t.columns)
        if (c.name.compare(kBytes, Qt::CaseInsensitive) != 0)
            cols << c.name;
    return cols.join(QStringLiteral(", "));
}

// Needs the saved row's id, so it always runs after Save; it bumps the row version a second time.
void storeBytes(Database& db, qint64 id, const QByteArray& bytes)
{
    // An empty file is still a stored file: bind an empty, not a null, array.
    const QByteArray value = bytes.isNull() ? QByteArray("", 0) : bytes;
    // ReadStoredDrawing finds only rows whose fn is not NULL, so an empty file bound as NULL would
    // look like no file at all.
    db.exec(QStringLiteral("UPDATE JC_TXGLK SET fn = ?, %1 WHERE ID = ?").arg(BumpRowVersion()), {QVariant(value), id});
}

qint64 childrenOf(Database& db, const QString& code)
{
    // Same rule as RecountParent: the root and an empty code count no children, without a query.
    if (code.isEmpty() || code == CodeTrees::Root)
        return 0;
    return db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_TXGLK WHERE sjbh = ?"), {code});
}

// The order here is the index order readRows uses, from 0 to 11; change the two together.
const QString kRowColumns = QStringLiteral("ID, sfxj, txmc, djrq, zdy, kzm, djlx, ccbh, sjbh, shzt, tyf, wpmc");

QList<DrawingRow> readRows(Rows r)
{
    QList<DrawingRow> out;
    while (r.next()) {
        DrawingRow d;
        d.id = r.value(0).toLongLong();
        d.mark = r.value(1).toString();
        d.number = r.value(2).toString();
        const QVariant date = r.value(3);
        // Some drivers return the date as text: the first ten characters, YYYY-MM-DD, are parsed
        // and any time part dropped.
        d.date = date.typeId() == QMetaType::QString ? QDate::fromString(date.toString().left(10), Qt::ISODate) : date.toDate();
        d.maker = r.value(4).toString();
        d.extension = r.value(5).toString();
        d.status = r.value(6).toString();
        d.code = r.value(7).toString();
        d.parent = r.value(8).toString();
        d.approved = r.value(9).toInt();
        // Any non-zero tyf counts as stopped.
        d.stopped = r.value(10).toInt() != 0;
        d.itemName = r.value(11).toString();
        out << d;
    }
    return out;
}

// A file name part without the characters file systems refuse.
QString safeFilePart(QString s)
{
    // Path separators, reserved characters and control characters each become an underscore.
    static const QRegularExpression bad(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    s.replace(bad, QStringLiteral("_"));
    s = s.trimmed();
    // Trailing dots and spaces are stripped after trimming, since file systems refuse or drop them
    // at the end of a name.
    while (s.endsWith(QLatin1Char('.')) || s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    // The part is capped at 100 characters.
    return s.left(100);
}

QTemporaryDir& tempDir()
{
    // Lives until the program ends; its destructor removes the folder with
    // every file written into it.
    static QTemporaryDir dir(QDir(QDir::tempPath()).filePath(QStringLiteral("hanlin-drawings-XXXXXX")));
    return dir;
}

}  // namespace

const QStringList& DrawingStatuses()
{
    static const QStringList s{QStringLiteral("受控"), QStringLiteral("临时"), QStringLiteral("作废")};
    return s;
}

// ---- record ----------------------------------------------------------------

TJC_TXGLK::TJC_TXGLK(Database& db, const QString& operatorName) : Tbase(db, kTable), operator_(operatorName)
{
    keepStored(kBytes);  // fn is NULL on a new row until storeBytes
    CreateNew();
}

void TJC_TXGLK::DefaultValues()
{
    // A new drawing starts with the first status and shzt 0, the value CancelApproval reads as not
    // approved.
    setValue(QStringLiteral("djlx"), DrawingStatuses().first());
    setValue(QStringLiteral("shzt"), 0);
    setValue(QStringLiteral("tyf"), 0);
}

bool TJC_TXGLK::Load(qint64 id)
{
    // On a missing id the record is reset to a new one before returning false, so no previous
    // row's values stay behind.
    Rows r = db().exec(QStringLiteral("SELECT %1 FROM JC_TXGLK WHERE ID = ?").arg(columnsWithoutFile(table())), {id});
    if (!r.next()) {
        CreateNew();
        return false;
    }
    LoadFromQuery(r);
    return true;
}

void TJC_TXGLK::BeforeWrite()
{
    // The item must be set and must exist in JC_WPINFO on every write; an empty maker is filled
    // with the operator name given to the constructor.
    const qint64 item = integer(QStringLiteral("wpid"));
    if (item == 0)
        RaiseError(QStringLiteral("当前物料编号不能为空"));
    if (db().queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE ID = ?"), {item}) == 0)
        RaiseError(QStringLiteral("当前物料编号不存在"));
    if (text(QStringLiteral("zdy")).trimmed().isEmpty())
        setValue(QStringLiteral("zdy"), operator_);
}

void TJC_TXGLK::BeforeDelete()
{
    // Drawings below this code would lose their parent, unless another
    // drawing holds the same code (the drawings of one item share it).
    const QString code = text(QStringLiteral("ccbh"));
    // Without drawings below the code the delete goes ahead, with no need to count holders.
    if (childrenOf(db(), code) == 0)
        return;
    // Two drawings of one item sharing code "00001" with children below it: deleting one leaves a
    // holder and passes; deleting the last raises.
    const qint64 holders = db().queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_TXGLK WHERE ccbh = ? AND ID <> ?"), {code, id()});
    if (holders == 0)
        RaiseError(QStringLiteral("有下级节点，故不能删除!!!"));
}

void TJC_TXGLK::CancelApproval()
{
    if (isNode())
        RaiseError(QStringLiteral("有节点的不能操作"));
    // A second cancel is refused rather than written again.
    if (integer(QStringLiteral("shzt")) == 0)
        RaiseError(QStringLiteral("此单已经取消审核了，故不能再次取消审核"));
    setValue(QStringLiteral("shzt"), 0);
    Write();
}

// ---- services --------------------------------------------------------------

static void loadOrRaise(TJC_TXGLK& rec, qint64 id)
{
    if (!rec.Load(id))
        RaiseError(QStringLiteral("图纸不存在或已被删除"));
}

DrawingItem DrawingItemOf(Database& db, qint64 itemId)
{
    DrawingItem item;
    Rows r = db.exec(QStringLiteral("SELECT WP_NO, WP_MC, WP_CCBM FROM JC_WPINFO WHERE ID = ?"), {itemId});
    // With no such item, found stays false and the fields stay empty; no error is raised here.
    if (r.next())
        item = {true, r.value(0).toString(), r.value(1).toString(), r.value(2).toString()};
    return item;
}

DrawingForm LoadDrawingForm(Database& db, qint64 id)
{
    TJC_TXGLK rec(db);
    loadOrRaise(rec, id);
    DrawingForm f;
    f.id = rec.idValue();
    // Returned with the form so the save can check it against the stored row with expectVersion.
    f.version = rec.rowVersion();
    f.number = rec.text(QStringLiteral("txmc"));
    f.itemName = rec.text(QStringLiteral("wpmc"));
    f.itemId = rec.integer(QStringLiteral("wpid"));
    f.code = rec.text(QStringLiteral("ccbh"));
    f.parent = rec.text(QStringLiteral("sjbh"));
    f.mark = rec.text(QStringLiteral("sfxj"));
    f.drawingCode = rec.text(QStringLiteral("txh"));
    f.extension = rec.text(QStringLiteral("kzm"));
    f.status = rec.text(QStringLiteral("djlx"));
    f.maker = rec.text(QStringLiteral("zdy"));
    f.date = rec.date(QStringLiteral("djrq"));
    f.approved = int(rec.integer(QStringLiteral("shzt")));
    return f;
}

// id stays 0, which SaveDrawing takes as a new drawing.
DrawingForm NewDrawingForm(Database& db, const QString& parent)
{
    DrawingForm f;
    f.parent = parent;
    f.date = db.serverDate();
    f.status = DrawingStatuses().first();
    return f;
}

// Every write of the drawing library needs "图库管理".
static void requireDrawingRight(Database& db, const Session& who) { RequirePermission(db, who, QStringLiteral("act_tkgl_ok")); }

qint64 SaveDrawing(Database& db, const Session& who, const DrawingForm& form, const QByteArray* bytes)
{
    qint64 id = 0;
    db.runAction([&] {
        // Inside the action, so a refused permission rolls back with everything else.
        requireDrawingRight(db, who);
        TJC_TXGLK rec(db, who.name);
        if (form.id != 0) {
            loadOrRaise(rec, form.id);
            rec.expectVersion(form.version);
        }
        const DrawingItem item = DrawingItemOf(db, form.itemId);
        QString code = form.code.trimmed();
        // Only a new drawing takes the item's code; when the item is not found the code stays
        // empty and BeforeWrite raises for the missing item.
        if (form.id == 0 && code.isEmpty())
            code = item.code;  // a drawing made for an item files under the item's code
        rec.setValue(QStringLiteral("txmc"), form.number.trimmed());
        rec.setValue(QStringLiteral("ccbh"), code);
        rec.setValue(QStringLiteral("sjbh"), form.parent);
        // The date is the server's date on every save; form.date is not written.
        rec.setValue(QStringLiteral("djrq"), db.serverDate());
        rec.setValue(QStringLiteral("zdy"), form.maker.trimmed());
        // Any mark is reduced to '*' or ''.
        rec.setValue(QStringLiteral("sfxj"), GroupMarkOf(IsGroupMark(form.mark)));
        rec.setValue(QStringLiteral("txh"), form.drawingCode.trimmed());
        rec.setValue(QStringLiteral("kzm"), form.extension.trimmed());
        rec.setValue(QStringLiteral("djlx"), form.status.isEmpty() ? DrawingStatuses().first() : form.status);
        rec.setValue(QStringLiteral("wpmc"), form.itemName.trimmed().isEmpty() ? item.name : form.itemName.trimmed());
        rec.setValue(QStringLiteral("wpid"), form.itemId);
        rec.Save();
        id = rec.idValue();
        // A null pointer keeps the stored file as it is; an empty array is stored as an empty
        // file.
        if (bytes)
            storeBytes(db, id, *bytes);
    });
    return id;
}

qint64 SaveDrawingWithFile(Database& db, const Session& who, const DrawingForm& form, const QString& filePath)
{
    // An empty path saves the fields and leaves the stored file alone.
    if (filePath.isEmpty())
        return SaveDrawing(db, who, form, nullptr);
    // The file is read before the action opens, so a read error raises before anything is written.
    const QByteArray bytes = ReadDrawingSource(filePath);
    return SaveDrawing(db, who, form, &bytes);
}

void DeleteDrawing(Database& db, const Session& who, qint64 id)
{
    db.runAction([&] {
        requireDrawingRight(db, who);
        TJC_TXGLK rec(db);
        loadOrRaise(rec, id);
        rec.Delete();
    });
}

void CancelDrawingApproval(Database& db, const Session& who, qint64 id)
{
    db.runAction([&] {
        requireDrawingRight(db, who);
        TJC_TXGLK rec(db, who.name);
        loadOrRaise(rec, id);
        rec.CancelApproval();
    });
}

void SetDrawingStatus(Database& db, const Session& who, qint64 id, const QString& status)
{
    // Checked before the action opens, so a bad status never touches the data.
    if (!DrawingStatuses().contains(status))
        RaiseError(QStringLiteral("状态只能是受控、临时或作废"));
    db.runAction([&] {
        requireDrawingRight(db, who);
        TJC_TXGLK rec(db, who.name);
        loadOrRaise(rec, id);
        rec.setValue(QStringLiteral("djlx"), status);
        rec.Save();
    });
}

// A node by its mark or by drawings actually below its code.
static void refuseNode(Database& db, const TJC_TXGLK& rec)
{
    // A row counts as a node if isNode says so or if drawings hang below its code.
    if (rec.isNode() || childrenOf(db, rec.text(QStringLiteral("ccbh"))) > 0)
        RaiseError(QStringLiteral("含下级不能一起剪切"));
}

void CheckDrawingsCanBeCut(Database& db, const QList<qint64>& ids)
{
    for (qint64 id : ids) {
        TJC_TXGLK rec(db);
        // Ids that no longer load are skipped here, whereas MoveDrawings raises for them.
        if (rec.Load(id))
            refuseNode(db, rec);
    }
}

void MoveDrawings(Database& db, const Session& who, const QList<qint64>& ids, const QString& level)
{
    if (ids.isEmpty())
        return;
    db.runAction([&] {
        requireDrawingRight(db, who);
        QStringList parents;
        for (qint64 id : ids) {
            TJC_TXGLK rec(db, who.name);
            loadOrRaise(rec, id);
            refuseNode(db, rec);
            // Pasting a drawing under its own code would make it its own parent.
            if (!level.isEmpty() && rec.text(QStringLiteral("ccbh")) == level)
                RaiseError(QStringLiteral("图纸不能粘贴到自身之下"));
            const QString old = rec.text(QStringLiteral("sjbh"));
            // Each old parent is gathered once, and the new level is added after the loop.
            if (!parents.contains(old))
                parents << old;
            rec.setValue(QStringLiteral("sjbh"), level);
            rec.Save();
        }
        if (!parents.contains(level))
            parents << level;
        // Recounted after every move is written, so each mark reflects the final layout;
        // RecountParent skips the root.
        for (const QString& p : parents)
            RecountParent(db, CodeTrees::Drawings(), p);
    });
}

// ---- files -----------------------------------------------------------------

QString DrawingNumberOf(const QString& path)
{
    const QString base = TKVRTOOL::FileBaseName(path);
    // Falls back to the whole file name when the base name comes back empty.
    return base.isEmpty() ? QFileInfo(path).fileName() : base;
}

QString DrawingExtensionOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    // From the last dot on: "a.tar.gz" gives ".gz", a name without a dot gives an empty string.
    return dot < 0 ? QString() : name.mid(dot);
}

QByteArray ReadDrawingSource(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        RaiseError(QStringLiteral("文件无法读取: %1 (%2)").arg(QDir::toNativeSeparators(path), f.errorString()));
    QByteArray bytes = f.readAll();
    // Checked again after readAll, which returns what it managed to read without raising on a
    // failure.
    if (f.error() != QFileDevice::NoError)
        RaiseError(QStringLiteral("文件无法读取: %1 (%2)").arg(QDir::toNativeSeparators(path), f.errorString()));
    return bytes;
}

QStringList DrawingFilesIn(const QString& folder)
{
    QStringList out;
    const QDir dir(folder);
    // Readable plain files only, sorted by name without case; a missing folder yields an empty
    // list.
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase))
        out << fi.absoluteFilePath();
    return out;
}

DrawingBatchResult LoadDrawingFiles(Database& db, const Session& who, const QStringList& paths, const QString& level,
                                    qint64 itemId, const std::function<void(int)>& progress)
{
    // The permission and the item are checked once for the whole batch, before any file is read.
    requireDrawingRight(db, who);
    if (itemId == 0)
        RaiseError(QStringLiteral("当前物料编号不能为空"));
    const DrawingItem item = DrawingItemOf(db, itemId);
    if (!item.found)
        RaiseError(QStringLiteral("当前物料编号不存在"));

    DrawingBatchResult result;
    // Numbers already taken are listed before anything is loaded.
    QStringList todo;
    for (const QString& path : paths) {
        // Numbers already in the table are reported in existing and skipped; each file's number is
        // compared only with rows already stored, not with other files of the batch.
        if (db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_TXGLK WHERE txmc = ?"), {DrawingNumberOf(path)}) > 0)
            result.existing << QFileInfo(path).fileName();
        else
            todo << path;
    }
    const QDate today = db.serverDate();
    for (int i = 0; i < todo.size(); ++i) {
        const QString& path = todo.at(i);
        // Called with the file's index within the files left to load, before that file is read.
        if (progress)
            progress(i);
        try {
            const QByteArray bytes = ReadDrawingSource(path);
            // One action per file: files already loaded stay when a later one fails.
            db.runAction([&] {
                TJC_TXGLK rec(db, who.name);
                rec.setValue(QStringLiteral("txmc"), DrawingNumberOf(path));
                rec.setValue(QStringLiteral("ccbh"), item.code);
                rec.setValue(QStringLiteral("sjbh"), level);
                rec.setValue(QStringLiteral("djrq"), today);
                rec.setValue(QStringLiteral("zdy"), who.name);
                rec.setValue(QStringLiteral("kzm"), DrawingExtensionOf(path));
                rec.setValue(QStringLiteral("djlx"), DrawingStatuses().first());
                rec.setValue(QStringLiteral("wpid"), itemId);
                rec.setValue(QStringLiteral("wpmc"), item.name);
                rec.Save();
                storeBytes(db, rec.idValue(), bytes);
            });
            result.loaded << QFileInfo(path).fileName();
        } catch (const Error& e) {
            // The first failure is kept with the file's name and ends the batch; the remaining
            // files are neither loaded nor reported.
            result.error = e.text() + QStringLiteral(" (") + QFileInfo(path).fileName() + QLatin1Char(')');
            break;
        }
    }
    return result;
}

StoredDrawing ReadStoredDrawing(Database& db, qint64 id)
{
    StoredDrawing s;
    // Rows without a stored file give found false, the same as a missing id.
    Rows r = db.exec(QStringLiteral("SELECT fn, kzm, tyf, txmc FROM JC_TXGLK WHERE ID = ? AND fn IS NOT NULL"), {id});
    if (!r.next())
        return s;
    s.found = true;
    s.bytes = r.value(0).toByteArray();
    s.extension = r.value(1).toString();
    s.stopped = r.value(2).toInt() != 0;
    s.number = r.value(3).toString();
    return s;
}

QString DrawingTempFolder()
{
    QTemporaryDir& dir = tempDir();
    // The folder is made once; if that failed, every later call raises with the same error text.
    if (!dir.isValid())
        RaiseError(QStringLiteral("无法建立临时文件夹: ") + dir.errorString());
    return dir.path();
}

QString WriteDrawingTempFile(const QString& number, const QString& extension, const QByteArray& bytes)
{
    const QDir dir(DrawingTempFolder());
    QString base = safeFilePart(number);
    // A number that is empty after cleaning falls back to "drawing".
    if (base.isEmpty())
        base = QStringLiteral("drawing");
    QString ext = safeFilePart(extension);
    if (!ext.isEmpty() && !ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    // A file still open in its viewer is not overwritten: the next one gets a number.
    QString path = dir.filePath(base + ext);
    // With "A1.dwg" present the file becomes "A1(2).dwg", then "A1(3).dwg", and so on.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1(%2)%3").arg(base).arg(n).arg(ext));
    QFile f(path);
    // A short write or a failed flush raises, so a truncated file path is never returned.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
        RaiseError(QStringLiteral("无法写入临时文件: %1 (%2)").arg(QDir::toNativeSeparators(path), f.errorString()));
    f.close();
    return path;
}

QString DrawingTempFile(Database& db, qint64 id)
{
    const StoredDrawing s = ReadStoredDrawing(db, id);
    // No stored file gives an empty path rather than an error.
    if (!s.found)
        return QString();
    return WriteDrawingTempFile(s.number, s.extension, s.bytes);
}

// ---- lists -----------------------------------------------------------------

QList<DrawingRow> DrawingsAt(Database& db, const QString& level)
{
    // Ordered by number and then id, so drawings with the same number keep a fixed order.
    return readRows(db.exec(QStringLiteral("SELECT %1 FROM JC_TXGLK WHERE sjbh = ? ORDER BY txmc, ID").arg(kRowColumns), {level}));
}

qint64 CountDrawingsAt(Database& db, const QString& level)
{
    return db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_TXGLK WHERE sjbh = ?"), {level});
}

QList<DrawingRow> SearchDrawings(Database& db, const QString& number, const QString& name, const QDate& from, const QDate& to)
{
    // Rows with the root code and rows marked as nodes are never listed as drawings.
    const QString notNodes = QStringLiteral(" AND COALESCE(ccbh, '') <> '00000' AND COALESCE(sfxj, '') <> '*' ORDER BY txmc, ID");
    // Any text filter overrides the date range. An empty field becomes "%%", and COALESCE lets
    // rows with a NULL there match it too.
    if (!number.trimmed().isEmpty() || !name.trimmed().isEmpty()) {
        const QString sql = QStringLiteral("SELECT %1 FROM JC_TXGLK WHERE COALESCE(txmc, '') LIKE ? AND COALESCE(wpmc, '') LIKE ?").arg(kRowColumns);
        return readRows(db.exec(sql + notNodes, {QStringLiteral("%") + number.trimmed() + QStringLiteral("%"),
                                                 QStringLiteral("%") + name.trimmed() + QStringLiteral("%")}));
    }
    // Both ends of the date range are inclusive.
    const QString sql = QStringLiteral("SELECT %1 FROM JC_TXGLK WHERE djrq >= ? AND djrq <= ?").arg(kRowColumns);
    return readRows(db.exec(sql + notNodes, {from, to}));
}

QList<DrawingNode> DrawingTreeNodes(Database& db)
{
    QList<DrawingNode> out;
    Rows r = db.exec(QStringLiteral("SELECT ccbh, txmc FROM JC_TXGLK WHERE COALESCE(sjbh, '') <> '' AND COALESCE(ccbh, '') <> '' "
                                    "AND ccbh <> ? ORDER BY ccbh, txmc"),
                     {CodeTrees::Root});
    while (r.next()) {
        const QString code = r.value(0).toString();
        // Drawings of one item share a code, so only the first row of each code, by number,
        // becomes a node.
        if (!out.isEmpty() && out.last().code == code)
            continue;
        out.append({code, r.value(1).toString()});
    }
    return out;
}

}  // namespace hl
