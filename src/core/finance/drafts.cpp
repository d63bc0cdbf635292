/*
 * Builds the SQL for two document lists (unapproved drafts and approved journal entries) and
 * routes approve, withdraw-approval, delete and delivery-received actions on a selected row to the
 * stock, money and transfer services. familyOf maps a kind code to the table family (dbjl, sfd or
 * QL_TXZZ), which decides both the UNION branch that lists the row and the service that acts on
 * it. The list builders return SQL with '?' placeholders plus a values list, and each value must
 * be appended in the order its placeholder appears in the text. Each action runs inside
 * db.runAction and first calls checkRow, which confirms that the row still exists with that kind
 * and that the operator holds the kind.
 */
#include "finance/drafts.h"

#include "data/doctypes.h"
#include "data/error.h"
#include "finance/receipts.h"
#include "finance/transfers.h"
#include "security/permissions.h"
#include "security/workflow.h"
#include "stock/documents.h"

namespace hl {

// ApproveDraft returns this message for production and unknown kinds instead of raising an error.
const QString kNotApprovedHere = QStringLiteral("此类单据不在这里审核");
const QString kNotCancelledHere = QStringLiteral("此类单据不在这里反审");
// ToggleDeliveryReceived requires this permission before it touches the row.
const QString kReceivedPermission = QStringLiteral("Tfrm_jylc_shzt");

namespace {

const QString kDone = QStringLiteral("处理成功");
const QString kDeleted = QStringLiteral("删除成功!!!");

// Production kinds are stored in dbjl like stock kinds, but only deletion handles them here. None
// covers every code outside these lists.
enum class Family { None, Stock, Production, Money, Transfer };

Family familyOf(int kind)
{
    switch (kind) {
    case DocKinds::PurchaseReceipt: case DocKinds::PurchaseReturn: case DocKinds::OtherReceipt:
    case DocKinds::SalesDelivery: case DocKinds::SalesReturn: case DocKinds::OtherIssue:
    case DocKinds::LossReport: case DocKinds::OverflowReport:
        return Family::Stock;
    case DocKinds::ProductionPlan: case DocKinds::ProductionIssue:
        return Family::Production;
    case DocKinds::Receipt: case DocKinds::Payment:
        return Family::Money;
    case DocKinds::Transfer:
        return Family::Transfer;
    default:
        return Family::None;
    }
}

// Kinds each list can show, whatever the operator holds.
const QList<int> kDraftKinds = DocKinds::codesWhere(&DocKind::isListed);

// Journal kind codes in JournalKinds order. JournalQuery uses them to accept or reject a requested
// kind.
QList<int> journalCodes()
{
    QList<int> codes;
    for (const JournalKind& k : JournalKinds())
        codes << k.code;
    return codes;
}

// The condition on `column` restricting rows to the listed kinds the operator
// holds; binds the operator into `values` when it needs him.
QString heldKinds(const Session& who, const QString& column, const QList<int>& listed, QVariantList& values)
{
    // Administrators see every listed kind. Other operators also need an active grant (qxzt = 1)
    // for the kind in SYS_CZYQXB. The operator id is appended to values at the moment the subquery
    // text is produced, so callers must call this exactly where the condition lands in the SQL.
    QString c = QStringLiteral("%1 IN (%2)").arg(column, DocKinds::sqlList(listed));
    if (!who.administrator) {
        c += QStringLiteral(" AND %1 IN (SELECT djlx FROM SYS_CZYQXB WHERE ryid = ? AND qxzt = 1 AND djlx > 0)").arg(column);
        values << who.operatorId;
    }
    return c;
}

// Single-kind grant check used by checkRow. Administrators skip the query.
bool holdsKind(Database& db, const Session& who, int kind)
{
    return who.administrator
        || db.queryInt(QStringLiteral("SELECT COUNT(*) FROM SYS_CZYQXB WHERE ryid = ? AND qxzt = 1 AND djlx = ?"),
                       {who.operatorId, kind}) > 0;
}

// The selected row must still be a document of its kind, of a kind the
// operator sees in these lists.
void checkRow(Database& db, const Session& who, int kind, qint64 id)
{
    // Money rows are looked up in sfd, and stock and production rows in dbjl. Transfers are
    // matched by id alone in QL_TXZZ. For None, found stays 0, so the first check raises.
    const Family f = familyOf(kind);
    qint64 found = 0;
    if (f == Family::Stock || f == Family::Production)
        found = db.queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjl WHERE ID = ? AND DJLX = ?"), {id, kind});
    else if (f == Family::Money)
        found = db.queryInt(QStringLiteral("SELECT COUNT(*) FROM sfd WHERE ID = ? AND DJLX = ?"), {id, kind});
    else if (f == Family::Transfer)
        found = db.queryInt(QStringLiteral("SELECT COUNT(*) FROM QL_TXZZ WHERE ID = ?"), {id});
    if (found == 0)
        RaiseError(QStringLiteral("单据不存在"));
    // The grant check runs after the existence check, so a missing id always reports a missing
    // document, never a missing permission.
    if (!holdsKind(db, who, kind))
        RaiseError(QStringLiteral("无此权限"));
}

// Production kinds have no service of their own yet: an unapproved header and
// its lines go, with their register rows; they moved nothing.
void deleteProductionDocument(Database& db, const Session& who, int kind, qint64 id)
{
    // Locks the header row first, so the approval flag read below cannot change before the
    // deletes. The delete permission is checked only when the kind defines one.
    db.exec(QStringLiteral("SELECT ID FROM dbjl WHERE ID = ?") + db.dialect().forUpdate(), {id});
    const DocKind* k = DocKinds::find(kind);
    if (!k->deletePermission().isEmpty())
        RequirePermission(db, who, k->deletePermission());
    if (db.queryInt(QStringLiteral("SELECT COALESCE(sh, 0) FROM dbjl WHERE ID = ?"), {id}) == 1)
        RaiseError(QStringLiteral("当前单据已经审核不能删除"));
    // The lines are deleted before their header.
    db.exec(QStringLiteral("DELETE FROM dbjlsub WHERE sub_id = ?"), {id});
    db.exec(QStringLiteral("DELETE FROM dbjl WHERE ID = ?"), {id});
    // Only kinds flagged Registered have register rows to remove.
    if (k->has(KindFlag::Registered))
        UnregisterDocument(db, id, kind);
}

}  // namespace

const QList<JournalKind>& JournalKinds()
{
    // Built once, on the first call. These code/name pairs feed journalCodes, JournalKindName and
    // the lxmc names in JournalQuery.
    static const QList<JournalKind> kinds{
        {DocKinds::PurchaseReceipt, QStringLiteral("采购入库单")}, {DocKinds::SalesDelivery, QStringLiteral("销售单")},
        {DocKinds::Receipt, QStringLiteral("收款单")},             {DocKinds::Payment, QStringLiteral("付款单")},
        {DocKinds::SalesReturn, QStringLiteral("销售退货单")},     {DocKinds::PurchaseReturn, QStringLiteral("采购退货单")},
        {DocKinds::LossReport, QStringLiteral("报损单")},          {DocKinds::OverflowReport, QStringLiteral("报溢单")},
        {DocKinds::OtherIssue, QStringLiteral("其他出库单")},      {DocKinds::OtherReceipt, QStringLiteral("其他入库单")},
        {DocKinds::Transfer, QStringLiteral("提现或转账")},
    };
    return kinds;
}

QString JournalKindName(int kind)
{
    // Linear search that returns an empty string for a kind not listed. kindName then binds that
    // empty string as the WHEN result.
    for (const JournalKind& k : JournalKinds())
        if (k.code == kind)
            return k.name;
    return QString();
}

QString DraftKindName(int kind)
{
    // Empty for any kind outside the draft lists.
    return kDraftKinds.contains(kind) ? DocKinds::listName(kind) : QString();
}

// Drafts are the rows from all three tables with sh equal to 0 or NULL, combined with UNION ALL.
// The first branch sets the column names that ORDER BY uses.
ListQuery DraftsQuery(const Session& who)
{
    QVariantList values;
    // Kind names are bound, one CASE per branch of the union.
    auto kindName = [&](const QString& column, const QList<int>& kinds) {
        // Each WHEN binds its name as a parameter cast to VARCHAR(20), so every branch yields a
        // text column. Any code not listed falls through to ''.
        QString c = QStringLiteral("CASE %1").arg(column);
        for (int k : kinds) {
            c += QStringLiteral(" WHEN %1 THEN CAST(? AS VARCHAR(20))").arg(k);
            values << DraftKindName(k);
        }
        return c + QStringLiteral(" ELSE '' END");
    };
    // Only listed kinds for which isStockTable holds go in the dbjl branch.
    const QList<int> stockKinds = DocKinds::codesWhere([](const DocKind& k) { return k.isListed() && k.isStockTable(); });
    // Values are bound in the order the placeholders appear: one piece at a time.
    QString sql = QStringLiteral("SELECT a.ID AS id, a.DJLX AS djlx, ");
    sql += kindName(QStringLiteral("a.DJLX"), stockKinds);
    sql += QStringLiteral(" AS djlxmc, a.DWID AS dwid, a.DJRQ AS djrq, a.sh, a.djbh, a.bz, b.dw_no, b.dw_mc,"
                          " COALESCE(a.shzt, 0) AS shzt, a.zdr"
                          " FROM dbjl a LEFT JOIN JC_DWINFO b ON a.DWID = b.ID WHERE COALESCE(a.sh, 0) = 0 AND ");
    // The operator id (for non-administrators) is bound after this branch's CASE names, which
    // matches the order of the placeholders.
    sql += heldKinds(who, QStringLiteral("a.DJLX"), stockKinds, values);
    sql += QStringLiteral(" UNION ALL SELECT a.ID, a.DJLX, ");
    sql += kindName(QStringLiteral("a.DJLX"), {DocKinds::Receipt, DocKinds::Payment});
    sql += QStringLiteral(", a.DWID, a.djrq, a.SH, a.DJBH, a.BZ, b.dw_no, b.dw_mc, 0, a.zdr"
                          " FROM sfd a LEFT JOIN JC_DWINFO b ON a.DWID = b.ID WHERE COALESCE(a.SH, 0) = 0 AND ");
    sql += heldKinds(who, QStringLiteral("a.DJLX"), {DocKinds::Receipt, DocKinds::Payment}, values);
    sql += QStringLiteral(" UNION ALL SELECT ID, %1, CAST(? AS VARCHAR(20)), 0, DJRQ, SH, DJBH, BZ, '', '', 0, ZDR"
                          " FROM QL_TXZZ WHERE COALESCE(SH, 0) = 0").arg(DocKinds::Transfer);
    values << DraftKindName(DocKinds::Transfer);
    if (!who.administrator) {
        // This subquery does not refer to the row, so a non-administrator sees either every
        // unapproved transfer or none.
        sql += QStringLiteral(" AND %1 IN (SELECT djlx FROM SYS_CZYQXB WHERE ryid = ? AND qxzt = 1)").arg(DocKinds::Transfer);
        values << who.operatorId;
    }
    sql += QStringLiteral(" ORDER BY djrq, djlx, id");
    return {sql, values};
}

// A kind of 0 means every journal kind, and a kind outside the journal leaves wanted empty.
// Example: kind = Receipt gives moneyKinds = {Receipt} and only the sfd branch, with values bound
// in this order: the name, from, to, the two patterns and, for non-administrators, the operator
// id.
ListQuery JournalQuery(const Session& who, const QDate& from, const QDate& to, int kind, const QString& text)
{
    QVariantList values;
    QList<int> wanted = journalCodes();
    if (kind != 0)
        wanted = wanted.contains(kind) ? QList<int>{kind} : QList<int>{};
    // Transfer goes into neither list; the wanted.contains check below handles it.
    QList<int> stockKinds, moneyKinds;
    for (int k : wanted) {
        if (familyOf(k) == Family::Stock)
            stockKinds << k;
        else if (familyOf(k) == Family::Money)
            moneyKinds << k;
    }
    auto kindName = [&](const QString& column, const QList<int>& kinds) {
        QString c = QStringLiteral("CASE %1").arg(column);
        for (int k : kinds) {
            c += QStringLiteral(" WHEN %1 THEN CAST(? AS VARCHAR(20))").arg(k);
            values << JournalKindName(k);
        }
        return c + QStringLiteral(" ELSE '' END");
    };
    auto unitCondition = [&](const QList<int>& kinds) {
        values << from << to << ContainsPattern(text) << ContainsPattern(text);
        // Restricts to approved rows (sh = 1) dated from `from` to `to` inclusive, whose unit name
        // or unit contact matches text.
        QString c = QStringLiteral(" a.DJRQ >= ? AND a.DJRQ <= ? AND (") + ContainsCondition(QStringLiteral("b.dw_mc")) + QStringLiteral(" OR ")
            + ContainsCondition(QStringLiteral("b.dw_lxr")) + QStringLiteral(") AND COALESCE(a.sh, 0) = 1 AND ");
        return c + heldKinds(who, QStringLiteral("a.DJLX"), kinds, values);
    };
    QStringList parts;
    if (!stockKinds.isEmpty()) {
        QString p = QStringLiteral("SELECT a.ID AS id, a.DJLX AS djlx, a.DWID AS dwid, a.DJRQ AS djrq, a.sh, a.djbh, a.bz, b.dw_no, b.dw_mc,"
                                   " COALESCE(a.shzt, 0) AS shzt, COALESCE(a.crlx, 0) AS crlx, COALESCE(NULLIF(c.crlx, ''), ");
        p += kindName(QStringLiteral("a.DJLX"), stockKinds);
        p += QStringLiteral(") AS lxmc, COALESCE(a.chk, 0) AS chk, a.zdr FROM dbjl a LEFT JOIN JC_DWINFO b ON a.DWID = b.ID"
                            " LEFT JOIN JC_QTCRLX c ON a.crlx = c.id WHERE");
        p += unitCondition(stockKinds);
        parts << p;
    }
    if (!moneyKinds.isEmpty()) {
        QString p = QStringLiteral("SELECT a.ID AS id, a.DJLX AS djlx, a.DWID AS dwid, a.djrq AS djrq, a.SH AS sh, a.DJBH AS djbh,"
                                   " a.BZ AS bz, b.dw_no, b.dw_mc, 0 AS shzt, 0 AS crlx, ");
        p += kindName(QStringLiteral("a.DJLX"), moneyKinds);
        p += QStringLiteral(" AS lxmc, COALESCE(a.chk, 0) AS chk, a.zdr AS zdr FROM sfd a LEFT JOIN JC_DWINFO b ON a.DWID = b.ID WHERE");
        p += unitCondition(moneyKinds);
        parts << p;
    }
    if (wanted.contains(DocKinds::Transfer)) {
        QString p = QStringLiteral("SELECT ID AS id, %1 AS djlx, 0 AS dwid, DJRQ AS djrq, SH AS sh, DJBH AS djbh, BZ AS bz, '' AS dw_no,"
                                   " '' AS dw_mc, 0 AS shzt, 0 AS crlx, CAST(? AS VARCHAR(20)) AS lxmc, COALESCE(chk, 0) AS chk, ZDR AS zdr"
                                   " FROM QL_TXZZ WHERE DJRQ >= ? AND DJRQ <= ? AND COALESCE(SH, 0) = 1").arg(DocKinds::Transfer);
        // The values follow placeholder order: the lxmc name, then the two dates. Transfers are
        // not filtered by text.
        values << JournalKindName(DocKinds::Transfer) << from << to;
        if (!who.administrator) {
            p += QStringLiteral(" AND %1 IN (SELECT djlx FROM SYS_CZYQXB WHERE ryid = ? AND qxzt = 1)").arg(DocKinds::Transfer);
            values << who.operatorId;
        }
        parts << p;
    }
    if (parts.isEmpty()) {
        // A kind the journal does not list: the columns, no rows.
        return {QStringLiteral("SELECT ID AS id, 0 AS djlx, 0 AS dwid, DJRQ AS djrq, sh, djbh, bz, '' AS dw_no, '' AS dw_mc, 0 AS shzt,"
                               " 0 AS crlx, '' AS lxmc, 0 AS chk, zdr FROM dbjl WHERE 1 = 0"),
                {}};
    }
    // Every branch has the same column count and names, so ORDER BY can use the first branch's
    // aliases.
    return {parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY djrq, djlx, id"), values};
}

// Production and unknown kinds get a message without opening an action. Other kinds run checkRow
// and the family's approval service together in one runAction.
QString ApproveDraft(Database& db, const Session& who, int kind, qint64 id)
{
    const Family f = familyOf(kind);
    if (f == Family::None || f == Family::Production)
        return kNotApprovedHere;
    db.runAction([&] {
        checkRow(db, who, kind, id);
        if (f == Family::Stock)
            ApproveStockDocument(db, who, id);
        else if (f == Family::Money)
            ApproveMoneyDocument(db, who, id);
        else
            ApproveTransfer(db, who, id);
    });
    return kDone;
}

QString CancelJournalEntry(Database& db, const Session& who, int kind, qint64 id)
{
    // Follows ApproveDraft, but calls each family's service that withdraws approval.
    const Family f = familyOf(kind);
    if (f == Family::None || f == Family::Production)
        return kNotCancelledHere;
    db.runAction([&] {
        checkRow(db, who, kind, id);
        if (f == Family::Stock)
            CancelStockDocumentApproval(db, who, id);
        else if (f == Family::Money)
            CancelMoneyDocumentApproval(db, who, id);
        else
            CancelTransferApproval(db, who, id);
    });
    return kDone;
}

QString DeleteDraftOrJournalEntry(Database& db, const Session& who, int kind, qint64 id)
{
    // Unlike approval, an unknown kind raises an error, and production kinds are deleted here.
    // Only money and transfer deletions return a message; stock and production return an empty
    // string.
    const Family f = familyOf(kind);
    if (f == Family::None)
        RaiseError(QStringLiteral("单据不存在"));
    db.runAction([&] {
        checkRow(db, who, kind, id);
        switch (f) {
        case Family::Stock: DeleteStockDocument(db, who, id); break;
        case Family::Production: deleteProductionDocument(db, who, kind, id); break;
        case Family::Money: DeleteMoneyDocument(db, who, id); break;
        case Family::Transfer: DeleteTransfer(db, who, id); break;
        case Family::None: break;
        }
    });
    return f == Family::Money || f == Family::Transfer ? kDeleted : QString();
}

QString ToggleDeliveryReceived(Database& db, const Session& who, qint64 id)
{
    db.runAction([&] {
        // The permission is checked before the row lock. The kind check then limits the flip to
        // sales deliveries.
        RequirePermission(db, who, kReceivedPermission);
        db.exec(QStringLiteral("SELECT ID FROM dbjl WHERE ID = ?") + db.dialect().forUpdate(), {id});
        if (db.queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjl WHERE ID = ? AND DJLX = ?"), {id, int(DocKinds::SalesDelivery)}) == 0)
            RaiseError(QStringLiteral("只有销售单可以设置收货"));
        // The row version goes up so that an entry window holding the
        // delivery does not write the old flag back.
        db.exec(QStringLiteral("UPDATE dbjl SET shzt = CASE WHEN COALESCE(shzt, 0) = 1 THEN 0 ELSE 1 END, %1 WHERE ID = ?").arg(BumpRowVersion()),
                {id});
    });
    return QStringLiteral("设置成功");
}

}  // namespace hl
