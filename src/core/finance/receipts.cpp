/*
 * Receipts and payments live as an sfd header with sfdsub lines and are saved, approved,
 * cancelled, deleted or reposted, each public action running inside db.runAction. A save replaces
 * every line. Approval stamps the approver, then posts one account row per line, a Goods and an
 * Invoiced unit-ledger row, and one journal row; cancelling removes those rows again. Approve,
 * cancel, delete and edits of a stored document first lock the header through loadLocked. Tsfd's
 * hooks fill defaults, number new documents, refuse writes to approved ones and register the
 * document after each write.
 */
#include "finance/receipts.h"

#include "data/amounts.h"
#include "data/doctypes.h"
#include "data/error.h"
#include "db/locks.h"
#include "finance/transfers.h"
#include "security/permissions.h"
#include "security/workflow.h"
#include "stock/ledger.h"

namespace hl {

namespace {

const QString kHeader = QStringLiteral("sfd");
const QString kLine = QStringLiteral("sfdsub");

// Only these two kinds are handled here: saveInAction reports any other kind as a missing
// document, and RepostMoneyDocument skips it.
bool isMoneyKind(int kind) { return kind == MoneyKind::Receipt || kind == MoneyKind::Payment; }

QString windowPermission(int kind)
{
    // Every kind other than Payment gets the receipt window's command; saveInAction has already
    // refused non-money kinds before calling this.
    return kind == MoneyKind::Payment ? QStringLiteral("act_fkd_ok") : QStringLiteral("act_skd_ok");
}

// Locks the header row for the rest of the action, so two workstations
// approving, cancelling or deleting the same document run one after the other.
void loadLocked(Tsfd& h, qint64 id)
{
    // The lock is taken only for a positive id, and it is taken before CreateLoad, so the values
    // read are those left by whichever action held the lock first.
    if (id > 0)
        LockRowsById(h.db(), kHeader, {id});
    if (id <= 0 || !h.CreateLoad(id))
        RaiseError(QStringLiteral("单据不存在"));
}

// One stored line: its autoid, its account (sub_zkid) and its amount, with a null amount read as
// 0.
struct StoredLine {
    qint64 id = 0;
    qint64 account = 0;
    double amount = 0;
};

QList<StoredLine> storedLines(Database& db, qint64 id)
{
    QList<StoredLine> lines;
    // Ordered by autoid, so account rows are written and checked in line order.
    Rows r = db.exec(QStringLiteral("SELECT autoid, sub_zkid, COALESCE(sub_sfje, 0) FROM sfdsub WHERE sub_fid = ? ORDER BY autoid"), {id});
    while (r.next())
        lines << StoredLine{r.value(0).toLongLong(), r.value(1).toLongLong(), r.value(2).toDouble()};
    return lines;
}

// Finds the line's account row by either money kind, the line's autoid and its account; postLoaded
// and cancelLoaded treat an invalid result as "no row".
QVariant accountRowOf(Database& db, const StoredLine& l)
{
    return db.scalar(QStringLiteral("SELECT autoid FROM ZW_ZKJL WHERE (djlx = %1 OR djlx = %2) AND djid = ? AND zkid = ?")
                          .arg(MoneyKind::Receipt).arg(MoneyKind::Payment),
                     {l.id, l.account});
}

// Declared ahead because approveLoaded, defined first, calls it.
void postLoaded(Database& db, Tsfd& h);

void approveLoaded(Database& db, const Session& who, Tsfd& h)
{
    // The stored kind, not the caller's form, decides whose approval is required.
    const int kind = int(h.integer(QStringLiteral("DJLX")));
    RequireApprover(db, who, kind);
    if (h.approved())
        RaiseError(QStringLiteral("此单已经审核!!!"));
    h.setValue(QStringLiteral("shy"), who.name);
    h.setValue(QStringLiteral("shrq"), db.serverDate());
    h.setValue(QStringLiteral("SH"), 1);
    // Saved before posting so that Write registers the document as approved; BeforeWrite lets this
    // write through because the loaded SH is still 0.
    h.Save();
    postLoaded(db, h);
}

// The account, unit ledger and journal rows of an approved document.
void postLoaded(Database& db, Tsfd& h)
{
    const int kind = int(h.integer(QStringLiteral("DJLX")));
    const bool receipt = kind == MoneyKind::Receipt;
    const qint64 id = h.idValue();
    const QDate date = h.date(QStringLiteral("djrq"));
    const QString number = h.text(QStringLiteral("DJBH"));
    const QString remark = h.text(QStringLiteral("BZ"));
    const qint64 unit = h.integer(QStringLiteral("DWID"));
    const double discount = h.real(QStringLiteral("yhje"));
    double sum = 0;
    for (const StoredLine& l : storedLines(db, id)) {
        // Each line must have no account row yet; finding one means the ledgers are out of step,
        // and the error aborts the whole action.
        if (accountRowOf(db, l).isValid())
            RaiseError(QStringLiteral("该单据的账户流水已经存在，数据不一致"));
        AccountEntry a;
        a.account = l.account;
        a.date = date;
        (receipt ? a.in : a.out) = l.amount;
        a.summary = remark;
        a.kind = kind;
        a.sourceId = l.id;
        a.number = number;
        WriteAccountLedger(db, a);
        sum += l.amount;
    }
    // The sum is rounded once, after all lines are added, to kAmountScale.
    sum = Round(sum, kAmountScale);

    UnitLedgerEntry u;
    u.date = date;
    u.unit = unit;
    u.summary = remark;
    u.number = number;
    u.kind = kind;
    u.sourceId = id;
    (receipt ? u.settlement : u.increase) = Round(sum + discount, kAmountScale);
    WriteUnitLedger(db, UnitLedger::Goods, u);
    // Both sides are cleared so the second entry carries only the one side set next.
    u.increase = u.settlement = 0;
    (receipt ? u.settlement : u.increase) = sum;
    WriteUnitLedger(db, UnitLedger::Invoiced, u);

    JournalEntry j;
    j.date = date;
    j.unit = unit;
    j.item = -2;
    j.kind = kind;
    j.sourceId = id;
    // The journal keeps the paid sum and the discount apart, unlike the Goods ledger row.
    j.paid = sum;
    j.discount = discount;
    WriteJournal(db, receipt ? Journal::Sales : Journal::Purchase, {j});
}

void cancelLoaded(Database& db, const Session& who, Tsfd& h)
{
    const int kind = int(h.integer(QStringLiteral("DJLX")));
    RequireApprover(db, who, kind);
    // Raised when the document is not approved.
    if (!h.approved())
        RaiseError(QStringLiteral("已经取消此单审核"));
    h.setValue(QStringLiteral("shy"), QString());
    h.setValue(QStringLiteral("shrq"), QVariant());
    h.setValue(QStringLiteral("SH"), 0);
    // Saved with SH cleared first; BeforeWrite lets it through because approved() is now false
    // even though the loaded SH was 1.
    h.Save();
    const qint64 id = h.idValue();
    for (const StoredLine& l : storedLines(db, id)) {
        const QVariant row = accountRowOf(db, l);
        // Each approved line must still have its account row; a missing one aborts the action.
        if (!row.isValid())
            RaiseError(QStringLiteral("该单据的账户流水不存在，数据不一致"));
        db.exec(QStringLiteral("DELETE FROM ZW_ZKJL WHERE autoid = ?"), {row});
    }
    // Both journals are cleared whatever the kind, each call naming its own kind, so for this id
    // only the journal that matches DJLX is targeted.
    RemoveJournal(db, Journal::Sales, MoneyKind::Receipt, id);
    RemoveJournal(db, Journal::Purchase, MoneyKind::Payment, id);
    RemoveUnitLedger(db, UnitLedger::Goods, kind, id);
    RemoveUnitLedger(db, UnitLedger::Invoiced, kind, id);
}

qint64 saveInAction(Database& db, const Session& who, const MoneyDocument& doc)
{
    // Non-money kinds are reported as a missing document rather than a bad kind.
    if (!isMoneyKind(doc.kind))
        RaiseError(QStringLiteral("单据不存在"));
    RequirePermission(db, who, windowPermission(doc.kind));
    const bool receipt = doc.kind == MoneyKind::Receipt;
    // Lines without an account are dropped here instead of reaching Tsfdsub::BeforeWrite, which
    // would refuse them.
    QList<MoneyLineForm> lines;
    for (const MoneyLineForm& l : doc.lines)
        if (l.accountId != 0)
            lines << l;
    if (lines.isEmpty())
        RaiseError(receipt ? QStringLiteral("收款明细不能为空!!!") : QStringLiteral("明细记录不能为空!!!"));
    // A payment with no unit gets its own message; a receipt with no unit falls through to the
    // next check.
    if (!receipt && doc.unitId == 0)
        RaiseError(QStringLiteral("单位编号不能为空!!!"));
    // The unit must be set and exist in JC_DWINFO.
    if (doc.unitId == 0 || db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_DWINFO WHERE ID = ?"), {doc.unitId}) == 0)
        RaiseError(QStringLiteral("单位名称不能为空"));
    // Only a negative discount is refused; zero is allowed.
    if (Less(doc.discount, 0, kAmountScale))
        RaiseError(QStringLiteral("优惠金额不能小于零"));

    Tsfd h(db);
    if (doc.id > 0) {
        // An existing document is locked, checked against the version the form loaded, and may be
        // neither approved nor switched to the other kind.
        loadLocked(h, doc.id);
        h.expectVersion(doc.version);
        if (h.approved())
            RaiseError(QStringLiteral("单号：") + h.text(QStringLiteral("DJBH")) + QStringLiteral(" 已经审核了，不能更改"));
        if (h.integer(QStringLiteral("DJLX")) != doc.kind)
            RaiseError(QStringLiteral("单据不存在"));
    }
    h.setValue(QStringLiteral("DJLX"), doc.kind);
    h.setValue(QStringLiteral("DWID"), doc.unitId);
    // A new document always takes the trimmed number, possibly empty so BeforeWrite draws one; an
    // existing one keeps its stored number when the form's is blank.
    if (doc.id == 0 || !doc.number.trimmed().isEmpty())
        h.setValue(QStringLiteral("DJBH"), doc.number.trimmed());
    h.setValue(QStringLiteral("BZ"), doc.remark);
    h.setValue(QStringLiteral("djrq"), doc.date);
    h.setValue(QStringLiteral("zdr"), doc.maker.isEmpty() ? who.name : doc.maker);
    // Stored rounded to kFenScale, while the checks compare at kAmountScale.
    h.setValue(QStringLiteral("yhje"), Round(doc.discount, kFenScale));
    h.setValue(QStringLiteral("fklx"), doc.receiptKind);
    h.setValue(QStringLiteral("yckf"), doc.advance ? 1 : 0);
    h.Save();
    const qint64 id = h.idValue();
    // All old lines are deleted and rewritten, so line ids change on every save; only unapproved
    // documents get here, so they have no account rows to follow those ids.
    db.exec(QStringLiteral("DELETE FROM sfdsub WHERE sub_fid = ?"), {id});
    for (const MoneyLineForm& l : lines) {
        Tsfdsub s(db);
        s.setValue(QStringLiteral("sub_fid"), id);
        s.setValue(QStringLiteral("sub_zkid"), l.accountId);
        s.setValue(QStringLiteral("sub_sfje"), Round(l.amount, kFenScale));
        s.setValue(QStringLiteral("sub_bz"), l.remark);
        s.Save();
    }
    return id;
}

}  // namespace

// ---- Tsfd --------------------------------------------------------------------

Tsfd::Tsfd(Database& db) : Tbase(db, kHeader) { CreateNew(); }

void Tsfd::DefaultValues()
{
    // Null kind, unit, approval and advance flags become 0, and a kind of 0 then becomes Receipt.
    for (const char* c : {"DJLX", "DWID", "SH", "yckf"})
        if (value(QLatin1String(c)).isNull())
            setValue(QLatin1String(c), 0);
    if (integer(QStringLiteral("DJLX")) == 0)
        setValue(QStringLiteral("DJLX"), MoneyKind::Receipt);
}

void Tsfd::BeforeWrite()
{
    const QDate day = date(QStringLiteral("djrq"));
    if (!day.isValid())
        RaiseError(QStringLiteral("登记日期不能为空"));
    // Approval and its cancellation change SH; nothing else writes an approved one.
    if (state() == Loaded && loadedValue(QStringLiteral("SH")).toInt() == 1 && approved())
        RaiseError(QStringLiteral("单号：") + text(QStringLiteral("DJBH")) + QStringLiteral(" 已经审核了，不能更改"));
    // A number is drawn only for a new row with a blank DJBH, from key SKD for receipts or FKD
    // otherwise.
    if (state() == New && text(QStringLiteral("DJBH")).trimmed().isEmpty()) {
        tdblink link(db());
        const QString key = isReceipt() ? QStringLiteral("SKD") : QStringLiteral("FKD");
        const QString number = link.NextFreeDocNo(3, key, QStringLiteral("sfd"), QStringLiteral("DJBH"));
        setValue(QStringLiteral("DJBH"), number);
    }
}

void Tsfd::Write()
{
    // Registration follows the base write so that idValue holds the id of a newly inserted row.
    Tbase::Write();
    DocumentRegistration r;
    r.id = idValue();
    r.kind = int(integer(QStringLiteral("DJLX")));
    r.table = kHeader;
    r.number = text(QStringLiteral("DJBH"));
    r.date = date(QStringLiteral("djrq"));
    r.maker = text(QStringLiteral("zdr"));
    r.remark = text(QStringLiteral("BZ"));
    r.unitId = integer(QStringLiteral("DWID"));
    r.approved = approved();
    r.approver = text(QStringLiteral("shy"));
    r.approvedOn = date(QStringLiteral("shrq"));
    RegisterDocument(db(), r);
}

void Tsfd::BeforeDelete()
{
    // DeleteMoneyDocument checks this too, before deleting the lines.
    if (approved())
        RaiseError(QStringLiteral("此单已经审核!!!"));
}

// ---- Tsfdsub -----------------------------------------------------------------

Tsfdsub::Tsfdsub(Database& db) : Tbase(db, kLine) { CreateNew(); }

void Tsfdsub::BeforeWrite()
{
    if (integer(QStringLiteral("sub_zkid")) == 0)
        RaiseError(QStringLiteral("账户不能为空"));
    // Zero and negative amounts are refused, compared at kAmountScale.
    if (!Greater(real(QStringLiteral("sub_sfje")), 0, kAmountScale))
        RaiseError(QStringLiteral("金额必须大于零"));
}

// ---- services ------------------------------------------------------------------

MoneyDocument NewMoneyDocument(Database& db, const Session& who, int kind)
{
    // A new form has id 0, so its save inserts; it is dated by the server and made by the current
    // user.
    MoneyDocument d;
    d.kind = kind;
    d.date = db.serverDate();
    d.maker = who.name;
    return d;
}

MoneyDocument LoadMoneyDocument(Database& db, qint64 id)
{
    Tsfd h(db);
    // A plain read with no lock, used for display and to refresh a form after saving.
    if (id <= 0 || !h.CreateLoad(id))
        RaiseError(QStringLiteral("单据不存在"));
    MoneyDocument d;
    d.id = id;
    d.kind = int(h.integer(QStringLiteral("DJLX")));
    d.number = h.text(QStringLiteral("DJBH"));
    d.unitId = h.integer(QStringLiteral("DWID"));
    d.date = h.date(QStringLiteral("djrq"));
    d.remark = h.text(QStringLiteral("BZ"));
    d.maker = h.text(QStringLiteral("zdr"));
    d.discount = h.real(QStringLiteral("yhje"));
    d.receiptKind = h.text(QStringLiteral("fklx"));
    d.advance = h.flag(QStringLiteral("yckf"));
    d.approved = h.approved();
    d.approver = h.text(QStringLiteral("shy"));
    d.approvedOn = h.date(QStringLiteral("shrq"));
    // Handed back through MoneyDocument so the next save can pass it to expectVersion.
    d.version = h.rowVersion();
    Rows r = db.exec(QStringLiteral("SELECT autoid, sub_zkid, COALESCE(sub_sfje, 0), sub_bz FROM sfdsub WHERE sub_fid = ? ORDER BY autoid"), {id});
    while (r.next())
        d.lines << MoneyLineForm{r.value(0).toLongLong(), r.value(1).toLongLong(), r.value(2).toDouble(), r.value(3).toString()};
    return d;
}

qint64 SaveMoneyDocument(Database& db, const Session& who, MoneyDocument& doc)
{
    qint64 id = 0;
    db.runAction([&] { id = saveInAction(db, who, doc); });
    // Reloaded outside the action so the caller's form gets the new line ids, drawn number and row
    // version.
    doc = LoadMoneyDocument(db, id);
    return id;
}

qint64 SaveAndApproveMoneyDocument(Database& db, const Session& who, MoneyDocument& doc)
{
    qint64 id = 0;
    db.runAction([&] {
        // Checked before anything is saved; approveLoaded checks again against the stored kind.
        if (isMoneyKind(doc.kind))
            RequireApprover(db, who, doc.kind);
        id = saveInAction(db, who, doc);
        Tsfd h(db);
        // Loaded again under lock; for a new document this is the first lock taken on its row.
        loadLocked(h, id);
        approveLoaded(db, who, h);
    });
    doc = LoadMoneyDocument(db, id);
    return id;
}

void ApproveMoneyDocument(Database& db, const Session& who, qint64 id)
{
    db.runAction([&] {
        Tsfd h(db);
        loadLocked(h, id);
        approveLoaded(db, who, h);
    });
}

void CancelMoneyDocumentApproval(Database& db, const Session& who, qint64 id)
{
    db.runAction([&] {
        Tsfd h(db);
        loadLocked(h, id);
        cancelLoaded(db, who, h);
    });
}

void DeleteMoneyDocument(Database& db, const Session& who, qint64 id)
{
    db.runAction([&] {
        Tsfd h(db);
        loadLocked(h, id);
        const int kind = int(h.integer(QStringLiteral("DJLX")));
        const DocKind* k = DocKinds::find(kind);
        RequirePermission(db, who, k ? k->deletePermission() : QString());
        if (h.approved())
            RaiseError(QStringLiteral("此单已经审核!!!"));
        // Lines go before the header, after the approved check, so an approved document keeps
        // both.
        db.exec(QStringLiteral("DELETE FROM sfdsub WHERE sub_fid = ?"), {id});
        h.Delete();
        // Undoes the registration Tsfd::Write made.
        UnregisterDocument(db, id, kind);
    });
}

void RegisterMoneyDocumentDeleters()
{
    // Receipts and payments share one deleter; transfers are routed to DeleteTransfer.
    for (int kind : {MoneyKind::Receipt, MoneyKind::Payment})
        RegisterDocumentDeleter(kind, [](Database& db, const Session& who, qint64 id) { DeleteMoneyDocument(db, who, id); });
    RegisterDocumentDeleter(DocKinds::Transfer, [](Database& db, const Session& who, qint64 id) { DeleteTransfer(db, who, id); });
}

// Rebuilds a document's ledger rows from its stored lines, with no action, lock or permission
// check of its own; missing or non-money documents are skipped silently, and an unapproved one is
// left with no ledger rows.
void RepostMoneyDocument(Database& db, qint64 id)
{
    Tsfd h(db);
    if (!h.CreateLoad(id))
        return;
    const int kind = int(h.integer(QStringLiteral("DJLX")));
    if (!isMoneyKind(kind))
        return;
    for (const StoredLine& l : storedLines(db, id))
        RemoveAccountLedger(db, kind, l.id);
    RemoveJournal(db, kind == MoneyKind::Receipt ? Journal::Sales : Journal::Purchase, kind, id);
    RemoveUnitLedger(db, UnitLedger::Goods, kind, id);
    RemoveUnitLedger(db, UnitLedger::Invoiced, kind, id);
    if (h.approved())
        postLoaded(db, h);
}

QList<qint64> MoneyDocumentIds(Database& db, int kind)
{
    QList<qint64> ids;
    Rows r = db.exec(QStringLiteral("SELECT ID FROM sfd WHERE DJLX = ? ORDER BY ID"), {kind});
    while (r.next())
        ids << r.value(0).toLongLong();
    return ids;
}

// The unit balance is UnitBalance's, unchanged.
double MoneyUnitBalance(Database& db, qint64 unitId) { return UnitBalance(db, unitId); }

ListQuery AccountBalanceListQuery()
{
    // Balance is increases less settlements over all of an account's rows; an account with no rows
    // shows 0.
    return {QStringLiteral("SELECT z.ID, z.zk_mc, z.zk_lx,"
                           " COALESCE((SELECT SUM(COALESCE(k.zjje, 0) - COALESCE(k.jsje, 0)) FROM ZW_ZKJL k WHERE k.zkid = z.ID), 0) AS zhye"
                           " FROM JC_ZKINFO z ORDER BY z.ID"),
            {}};
}

ListQuery AccountStatementQuery(qint64 accountId, const QDate& from, const QDate& to)
{
    // The window runs over every row up to `to`, so rows before `from` count
    // in the balance; the outer filter only hides them.
    QString inner = QStringLiteral("SELECT autoid, djbh, djrq, zy, COALESCE(zjje, 0) AS zjje, COALESCE(jsje, 0) AS jsje, djlx, djid,"
                                   " SUM(COALESCE(zjje, 0) - COALESCE(jsje, 0)) OVER (ORDER BY djrq, autoid ROWS UNBOUNDED PRECEDING) AS ye"
                                   " FROM ZW_ZKJL WHERE zkid = ?");
    QVariantList values{accountId};
    // An invalid `to` or `from` drops that bound. With `from` 1 March, a February +100 row and a
    // March −30 row, the March row shows ye 70.
    if (to.isValid()) {
        inner += QStringLiteral(" AND djrq <= ?");
        values << to;
    }
    QString sql = QStringLiteral("SELECT autoid, djbh, djrq, zy, zjje, jsje, djlx, djid, ye FROM (") + inner + QStringLiteral(") t");
    if (from.isValid()) {
        sql += QStringLiteral(" WHERE djrq >= ?");
        values << from;
    }
    sql += QStringLiteral(" ORDER BY djrq, autoid");
    return {sql, values};
}

DocumentRef SourceOfAccountRow(Database& db, int rowKind, qint64 rowSourceId)
{
    // Opening-balance rows and rows without a source map to an empty reference.
    if (rowKind == DocKinds::OpeningBalance || rowSourceId == 0)
        return {};
    if (isMoneyKind(rowKind)) {
        // Money account rows hold the line autoid as their source, so the line is joined to its
        // header to give the document's kind and id.
        Rows r = db.exec(QStringLiteral("SELECT h.DJLX, h.ID FROM sfdsub s JOIN sfd h ON h.ID = s.sub_fid WHERE s.autoid = ?"), {rowSourceId});
        if (!r.next())
            return {};
        return {r.value(0).toInt(), r.value(1).toLongLong()};
    }
    if (rowKind == DocKinds::TransferOut || rowKind == DocKinds::TransferIn) {
        // Transfer rows hold the transfer id; a transfer that no longer exists gives an empty
        // reference.
        if (db.queryInt(QStringLiteral("SELECT COUNT(*) FROM QL_TXZZ WHERE ID = ?"), {rowSourceId}) == 0)
            return {};
        return {DocKinds::Transfer, rowSourceId};
    }
    // Any other kind is returned as it stands.
    return {rowKind, rowSourceId};
}

}  // namespace hl
