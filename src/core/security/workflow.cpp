/*
 * Keeps the document register in step with saved documents, builds the register list queries,
 * routes register deletions to per-kind deleters, and stores approval definitions.
 * RegisterDocument first calls UnregisterDocument and then writes one MYDJINFO row (the maker's
 * list) and one JC_DJQXB row (the approval list). Registering a document again therefore replaces
 * its entries. The list functions return SQL with its bind values and do not run it. Deletion
 * looks up the register row, checks the kind's right and calls the deleter registered for that
 * kind in a process-wide table, then drops the register row.
 */
#include "security/workflow.h"

#include "data/doctypes.h"
#include "data/toolkit.h"
#include "db/record.h"
#include "security/permissions.h"

#include <QHash>

namespace hl {

namespace {

bool registered(int kind)
{
    // Quota requisitions and completion receipts are kept out of the register; register and
    // unregister both return early for them.
    return kind != DocKinds::QuotaRequisition && kind != DocKinds::CompletionReceipt;
}

QString likePattern(const QString& text)
{
    QString p = text.trimmed();
    // Escapes the '!' escape character first, then the wildcards. For example, " A_1% " becomes
    // "%A!_1!%%". Blank text gives "%%", which matches every number.
    p.replace(QLatin1Char('!'), QStringLiteral("!!")).replace(QLatin1Char('%'), QStringLiteral("!%")).replace(QLatin1Char('_'), QStringLiteral("!_"));
    return QLatin1Char('%') + p + QLatin1Char('%');
}

bool allKinds(const QString& kindName)
{
    // Blank text and kAllDocuments both mean no kind filter.
    return kindName.trimmed().isEmpty() || kindName == kAllDocuments;
}

QHash<int, DocumentDeleter>& deleters()
{
    // Function-local static, created on first use, so registrations made from any translation unit
    // find the same table.
    static QHash<int, DocumentDeleter> d;
    return d;
}

// Indexed by approver slot 0 to 4 to name the slot in error messages, e.g. slot 0 gives "审核员一".
const char* const kNumerals[5] = {"一", "二", "三", "四", "五"};

}  // namespace

void RegisterDocument(Database& db, const DocumentRegistration& r)
{
    if (!registered(r.kind))
        return;
    UnregisterDocument(db, r.id, r.kind);
    const DocKind* kind = DocKinds::find(r.kind);
    // Both rows get the same status. Approver and approval date are written only for approved
    // documents.
    const QString status = r.approved ? RegisterStatus::Approved : RegisterStatus::Pending;
    const QVariant date = TKVRTOOL::DateValue(r.date);

    TRow mine(db, QStringLiteral("MYDJINFO"));
    mine.setValue(QStringLiteral("DJID"), r.id);
    mine.setValue(QStringLiteral("DJLX"), r.kind);
    mine.setValue(QStringLiteral("DJMC"), QString(QLatin1String("")));
    mine.setValue(QStringLiteral("ZDY"), r.maker);
    mine.setValue(QStringLiteral("ZDRQ"), date);
    mine.setValue(QStringLiteral("DJBH"), r.number);
    mine.setValue(QStringLiteral("BZ"), r.remark);
    mine.setValue(QStringLiteral("DJZT"), status);
    mine.setValue(QStringLiteral("bm"), r.table);
    mine.setValue(QStringLiteral("dwid"), r.unitId);
    mine.Save();

    TRow approval(db, QStringLiteral("JC_DJQXB"));
    approval.setValue(QStringLiteral("djid"), r.id);
    approval.setValue(QStringLiteral("djlx"), r.kind);
    approval.setValue(QStringLiteral("djbh"), r.number);
    approval.setValue(QStringLiteral("djmc"), QString(QLatin1String("")));
    approval.setValue(QStringLiteral("zdy"), r.maker);
    approval.setValue(QStringLiteral("zdrq"), date);
    approval.setValue(QStringLiteral("shy"), r.approved ? r.approver : QString(QLatin1String("")));
    approval.setValue(QStringLiteral("shrq"), r.approved ? TKVRTOOL::DateValue(r.approvedOn) : QVariant());
    approval.setValue(QStringLiteral("djzt"), status);
    approval.setValue(QStringLiteral("bz"), r.remark);
    approval.setValue(QStringLiteral("dwid"), r.unitId);
    // An unknown kind still registers, with an empty approval code.
    approval.setValue(QStringLiteral("qxbh"), kind ? QString::fromLatin1(kind->approvalCode) : QString(QLatin1String("")));
    approval.setValue(QStringLiteral("bm"), r.table);
    approval.Save();
}

void UnregisterDocument(Database& db, qint64 id, int kind)
{
    if (!registered(kind))
        return;
    tdblink link(db);
    link.DeletePending(id, kind);
    link.DeleteApprovalRecords(id, kind);
}

// ---- register lists ------------------------------------------------------------

QStringList DocumentKindNames(Database& db)
{
    QStringList names;
    // Kinds with a blank or NULL name are left out, and the rest keep their id order.
    Rows r = db.exec(QStringLiteral("SELECT djmc FROM JC_DJLX WHERE COALESCE(djmc, '') <> '' ORDER BY id"));
    while (r.next())
        names << r.value(0).toString();
    return names;
}

qint64 FirstApprovalDefinition(Database& db) { return db.queryInt(QStringLiteral("SELECT MIN(ID) FROM SYS_SHQXB")); }

static const char* const kViewColumns = "SELECT ID AS id, djid, djlx, djbh, zdrq, djlxmc, djshmc, zdy, shy, shrq, bz, qxbh FROM VIEW_DJQXB ";

RegisterQuery PendingDocumentsQuery(const Session& who, const QString& kindName)
{
    QString sql = QString::fromUtf8(kViewColumns)
                  + QStringLiteral("WHERE (COALESCE(czy1, '') = ? OR COALESCE(czy2, '') = ? OR COALESCE(czy3, '') = ? "
                                   "OR COALESCE(czy4, '') = ? OR COALESCE(czy5, '') = ?) AND COALESCE(shy, '') = ''");
    // The name is bound five times, once for each approver slot.
    QVariantList values{who.name, who.name, who.name, who.name, who.name};
    // An empty approver slot names nobody.
    if (who.name.trimmed().isEmpty())
        sql += QStringLiteral(" AND 1 = 0");
    if (!allKinds(kindName)) {
        sql += QStringLiteral(" AND djlxmc = ?");
        values << kindName;
    }
    return {sql + QStringLiteral(" ORDER BY zdrq, ID"), values};
}

RegisterQuery ApprovedDocumentsQuery(const Session& who, const QDate& from, const QDate& to, const QString& number,
                                     const QString& kindName)
{
    QString sql = QString::fromUtf8(kViewColumns)
                  + QStringLiteral("WHERE COALESCE(shy, '') <> '' AND shrq >= ? AND shrq <= ? AND COALESCE(djbh, '') LIKE ? ESCAPE '!'");
    // Both date bounds are inclusive.
    QVariantList values{from, to, likePattern(number)};
    // Non-administrators see only documents they approved themselves.
    if (!who.administrator) {
        sql += QStringLiteral(" AND shy = ?");
        values << who.name;
    }
    if (!allKinds(kindName)) {
        // The chooser lists the kind names, as the pending list's does.
        sql += QStringLiteral(" AND djlxmc = ?");
        values << kindName;
    }
    return {sql + QStringLiteral(" ORDER BY shrq, ID"), values};
}

RegisterQuery MyDocumentsQuery(const Session& who, const QDate& from, const QDate& to, const QString& number,
                               const QString& kindName, const QString& status)
{
    QString sql = QStringLiteral(
        "SELECT m.autoid, m.DJID AS djid, m.DJLX AS djlx, k.djmc AS djmc1, m.DJBH AS djbh, m.ZDRQ AS zdrq, m.ZDY AS zdy, "
        "m.DJZT AS djzt, m.BZ AS bz FROM MYDJINFO m LEFT JOIN JC_DJLX k ON k.id = m.DJLX "
        "WHERE m.ZDY = ? AND m.ZDRQ >= ? AND m.ZDRQ <= ? AND COALESCE(m.DJBH, '') LIKE ? ESCAPE '!'");
    // Only documents the operator made himself are listed.
    QVariantList values{who.name, from, to, likePattern(number)};
    if (!allKinds(kindName)) {
        sql += QStringLiteral(" AND k.djmc = ?");
        values << kindName;
    }
    if (status == RegisterStatus::Pending) {
        sql += QStringLiteral(" AND m.DJZT = ?");
        values << RegisterStatus::Pending;
    } else if (status == RegisterStatus::Approved || status == RegisterStatus::Granted) {
        sql += QStringLiteral(" AND m.DJZT = ?");
        values << RegisterStatus::Approved;
    }
    return {sql + QStringLiteral(" ORDER BY m.ZDRQ, m.autoid"), values};
}

RegisterQuery MyDocumentCountsQuery(const Session& who, const QDate& from, const QDate& to)
{
    // Counts the operator's documents per kind name. Kinds missing from JC_DJLX group under a NULL
    // name because of the LEFT JOIN.
    return {QStringLiteral("SELECT k.djmc, m.ZDY AS zdy, COUNT(*) AS bs FROM MYDJINFO m LEFT JOIN JC_DJLX k ON k.id = m.DJLX "
                           "WHERE m.ZDY = ? AND m.ZDRQ >= ? AND m.ZDRQ <= ? GROUP BY k.djmc, m.ZDY ORDER BY k.djmc"),
            {who.name, from, to}};
}

// ---- deleting from the register ------------------------------------------------

void RegisterDocumentDeleter(int kind, DocumentDeleter deleter)
{
    // A second registration for the same kind replaces the first.
    deleters().insert(kind, std::move(deleter));
}

bool HasDocumentDeleter(int kind)
{
    return deleters().contains(kind);
}

void DeleteRegisteredDocument(Database& db, const Session& who, qint64 registerId)
{
    db.runAction([&] {
        Rows r = db.exec(QStringLiteral("SELECT DJID, DJLX FROM MYDJINFO WHERE autoid = ?"), {registerId});
        if (!r.next())
            RaiseError(QStringLiteral("单据登记不存在"));
        const qint64 documentId = r.value(0).toLongLong();
        const int kind = r.value(1).toInt();
        // A kind without a control name in JC_DJLX needs no right to delete.
        const QString permission = db.scalar(QStringLiteral("SELECT kjmc FROM JC_DJLX WHERE id = ?"), {kind}).toString().trimmed();
        if (!permission.isEmpty() && !HasPermission(db, who, permission))
            RaiseError(QStringLiteral("无此权限"));
        const auto deleter = deleters().constFind(kind);
        if (deleter == deleters().cend())
            RaiseError(QStringLiteral("此类单据不能在这里删除"));
        (*deleter)(db, who, documentId);
        db.exec(QStringLiteral("DELETE FROM MYDJINFO WHERE autoid = ?"), {registerId});
    });
}

// ---- approval definitions ------------------------------------------------------

QStringList ApprovalKindNames(Database& db)
{
    QStringList names;
    // Orders the kinds by the lowest SXH of their definitions, then by name.
    Rows r = db.exec(QStringLiteral("SELECT q.djlx FROM SYS_QXMC q LEFT JOIN (SELECT DJLX, MIN(SXH) AS sxh FROM SYS_SHQXB GROUP BY DJLX) s "
                                    "ON s.DJLX = q.djlx ORDER BY s.sxh, q.djlx"));
    while (r.next())
        names << r.value(0).toString();
    return names;
}

RegisterQuery ApprovalDefinitionsQuery(const QString& kindName)
{
    QString sql = QStringLiteral("SELECT ID AS id, SXH AS sxh, DJLX AS djlx, DJBH AS djbh, BZ AS bz, CZY1 AS czy1, CZY2 AS czy2, "
                                 "CZY3 AS czy3, CZY4 AS czy4, CZY5 AS czy5 FROM SYS_SHQXB");
    QVariantList values;
    // A blank kind lists every definition.
    if (!kindName.trimmed().isEmpty()) {
        sql += QStringLiteral(" WHERE DJLX = ?");
        values << kindName;
    }
    return {sql + QStringLiteral(" ORDER BY SXH, ID"), values};
}

static QString column(const char* base, int i)
{
    // Slots are numbered from 1. For example, ("CZY", 0) gives "CZY1" and ("bhx", 4) gives "bhx5".
    return QString::fromLatin1(base) + QString::number(i + 1);
}

ApprovalDefinition LoadApprovalDefinition(Database& db, qint64 id)
{
    TRow r(db, QStringLiteral("SYS_SHQXB"));
    if (!r.CreateLoad(id))
        RaiseError(QStringLiteral("审核定义不存在"));
    ApprovalDefinition d;
    d.id = r.idValue();
    d.order = int(r.integer(QStringLiteral("SXH")));
    d.kindName = r.text(QStringLiteral("DJLX"));
    d.code = r.text(QStringLiteral("DJBH"));
    d.remark = r.text(QStringLiteral("BZ"));
    for (int i = 0; i < 5; ++i) {
        d.approvers[i] = r.text(column("CZY", i));
        d.onlyApprove[i] = r.flag(column("bhx", i));
        d.conditions[i] = r.text(column("SPTJ", i));
    }
    d.finalApproval = r.integer(QStringLiteral("ZSF")) != 0;
    d.sendMail = r.flag(QStringLiteral("fsemailf"));
    d.version = r.rowVersion();
    return d;
}

qint64 SaveApprovalDefinition(Database& db, const Session& who, const ApprovalDefinition& d)
{
    qint64 id = 0;
    db.runAction([&] {
        RequirePermission(db, who, QStringLiteral("act_shgl_ok"));  // "审核管理", administrators only
        TRow r(db, QStringLiteral("SYS_SHQXB"));
        // An id of 0 or less saves a new definition. A positive id must exist and still have the
        // version read at load.
        if (d.id > 0) {
            if (!r.CreateLoad(d.id))
                RaiseError(QStringLiteral("审核定义不存在"));
            r.expectVersion(d.version);
        }
        const QString kindName = d.kindName.trimmed();
        if (kindName.isEmpty())
            RaiseError(QStringLiteral("单据类型不能为空"));
        QString code = d.code.trimmed();
        // A blank code is taken from the document kind whose name matches. If several kinds match,
        // the last one wins. If none matches, the code stays blank.
        if (code.isEmpty())
            for (const DocKind& k : DocKinds::all())
                if (k.nameText() == kindName)
                    code = QString::fromLatin1(k.approvalCode);
        for (int i = 0; i < 5; ++i) {
            const QString name = d.approvers[i].trimmed();
            // Each filled approver slot must name an operator, checked by name. Empty slots are
            // allowed and stored as blank.
            if (!name.isEmpty() && db.queryInt(QStringLiteral("SELECT COUNT(*) FROM kh_yhyinfo WHERE kh_xm = ? AND kh_isczy = 1"), {name}) == 0)
                RaiseError(QStringLiteral("审核员") + QString::fromUtf8(kNumerals[i]) + QStringLiteral("：") + name + QStringLiteral(" 不是操作员"));
            r.setValue(column("CZY", i), name);
            r.setValue(column("bhx", i), d.onlyApprove[i] ? 1 : 0);
            r.setValue(column("SPTJ", i), d.conditions[i]);
        }
        r.setValue(QStringLiteral("SXH"), d.order);
        r.setValue(QStringLiteral("DJLX"), kindName);
        r.setValue(QStringLiteral("DJBH"), code);
        r.setValue(QStringLiteral("BZ"), d.remark);
        r.setValue(QStringLiteral("ZSF"), d.finalApproval ? 1 : 0);
        r.setValue(QStringLiteral("fsemailf"), d.sendMail ? 1 : 0);
        r.Save();
        id = r.idValue();
    });
    return id;
}

RegisterQuery OperatorChooserQuery()
{
    // Offers only operators, ordered by name, as candidates for the approver slots.
    return {QStringLiteral("SELECT autoid, kh_no, kh_xm, kh_bmmc FROM kh_yhyinfo WHERE kh_isczy = 1 ORDER BY kh_xm, autoid"), {}};
}

}  // namespace hl
