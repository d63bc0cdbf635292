/*
 * Keeps the transfer document QL_TXZZ through the TQL_TXZZ record and public service functions,
 * each of which runs its work in one db.runAction. Saving goes through saveInAction. Approval sets
 * SH and then postLoaded writes the two account rows; cancelling clears SH and removes both rows.
 * Before either, hasAccountRows checks that the ledger agrees with the flag. Every change first
 * loads the row through loadLocked, so the lock is held while the approval state is checked and
 * altered. The record's Write also refreshes the document register, so every save reaches it.
 */
#include "finance/transfers.h"

#include "data/amounts.h"
#include "data/doctypes.h"
#include "data/error.h"
#include "db/locks.h"
#include "security/permissions.h"
#include "security/workflow.h"
#include "stock/ledger.h"

namespace hl {

namespace {

const QString kTable = QStringLiteral("QL_TXZZ");
const QString kWindow = QStringLiteral("act_yhzz_ok");

// Locks before loading, so the values read cannot be changed by another action until this one
// ends. An id of 0 or below skips the lock and is raised as missing.
void loadLocked(TQL_TXZZ& t, qint64 id)
{
    if (id > 0)
        LockRowsById(t.db(), QStringLiteral("QL_TXZZ"), {id});
    if (id <= 0 || !t.CreateLoad(id))
        RaiseError(QStringLiteral("单据不存在"));
}

// Rows of either side count, so a single leftover side is enough to return true.
bool hasAccountRows(Database& db, qint64 id)
{
    return db.queryInt(QStringLiteral("SELECT COUNT(*) FROM ZW_ZKJL WHERE djid = ? AND (djlx = %1 OR djlx = %2)")
                              .arg(DocKinds::TransferOut).arg(DocKinds::TransferIn), {id}) > 0;
}

void postLoaded(Database& db, TQL_TXZZ& t);

// Refuses a second approval, and refuses when ledger rows already exist, so a transfer is never
// posted twice. SH is saved before the rows are written.
void approveLoaded(Database& db, TQL_TXZZ& t)
{
    if (t.approved())
        RaiseError(QStringLiteral("此单已经审核了，故不能再次审核"));
    const qint64 id = t.idValue();
    if (hasAccountRows(db, id))
        RaiseError(QStringLiteral("该单据的账户流水已经存在，数据不一致"));
    t.setValue(QStringLiteral("SH"), 1);
    t.Save();
    postLoaded(db, t);
}

// The two account rows of an approved transfer.
void postLoaded(Database& db, TQL_TXZZ& t)
{
    // One entry is reused. The second write changes only the account, kind and amounts and keeps
    // the date, summary, source and number. out is reset to 0 so the receiving row does not also
    // carry the paid amount.
    const qint64 id = t.idValue();
    AccountEntry a;
    a.date = t.date(QStringLiteral("DJRQ"));
    a.summary = t.text(QStringLiteral("BZ"));
    a.sourceId = id;
    a.number = t.text(QStringLiteral("DJBH"));
    const double amount = t.real(QStringLiteral("JE"));
    a.account = t.integer(QStringLiteral("FZKID"));
    a.kind = DocKinds::TransferOut;
    a.out = amount;
    WriteAccountLedger(db, a);
    a.account = t.integer(QStringLiteral("SZKID"));
    a.kind = DocKinds::TransferIn;
    a.out = 0;
    a.in = amount;
    WriteAccountLedger(db, a);
}

// For an existing id, the version check refuses a form loaded before another save, and an approved
// transfer cannot be changed.
qint64 saveInAction(Database& db, const Session& who, const TransferForm& form)
{
    RequirePermission(db, who, kWindow);
    TQL_TXZZ t(db);
    if (form.id > 0) {
        loadLocked(t, form.id);
        t.expectVersion(form.version);
        if (t.approved())
            RaiseError(QStringLiteral("单号：") + t.text(QStringLiteral("DJBH")) + QStringLiteral(" 已经审核了，不能更改"));
    }
    // On an existing transfer, an empty number keeps the stored one. On a new transfer, an empty
    // number is left for BeforeWrite to draw.
    if (form.id == 0 || !form.number.trimmed().isEmpty())
        t.setValue(QStringLiteral("DJBH"), form.number.trimmed());
    t.setValue(QStringLiteral("DJRQ"), form.date);
    t.setValue(QStringLiteral("FZKID"), form.fromAccount);
    t.setValue(QStringLiteral("SZKID"), form.toAccount);
    t.setValue(QStringLiteral("JE"), Round(form.amount, kFenScale));
    t.setValue(QStringLiteral("BZ"), form.remark);
    // An empty maker in the form becomes the operator's name.
    t.setValue(QStringLiteral("ZDR"), form.maker.isEmpty() ? who.name : form.maker);
    t.Save();
    return t.idValue();
}

}  // namespace

TQL_TXZZ::TQL_TXZZ(Database& db) : Tbase(db, kTable) { CreateNew(); }

// Null account ids and SH become 0, so approved() and the checks in BeforeWrite compare numbers,
// not nulls.
void TQL_TXZZ::DefaultValues()
{
    for (const char* c : {"FZKID", "SZKID", "SH"})
        if (value(QLatin1String(c)).isNull())
            setValue(QLatin1String(c), 0);
}

// The zero check comes before the sign check, so 0 gets its own message. The same-account check
// skips 0, so two empty accounts get the empty-account message instead.
void TQL_TXZZ::BeforeWrite()
{
    if (!date(QStringLiteral("DJRQ")).isValid())
        RaiseError(QStringLiteral("登记日期不能为空"));
    if (IsZero(real(QStringLiteral("JE")), kAmountScale))
        RaiseError(QStringLiteral("提现或存现不能金额不能为零!!!"));
    if (Less(real(QStringLiteral("JE")), 0, kAmountScale))
        RaiseError(QStringLiteral("转账金额必须大于零"));
    const qint64 from = integer(QStringLiteral("FZKID"));
    const qint64 to = integer(QStringLiteral("SZKID"));
    if (from != 0 && from == to)
        RaiseError(QStringLiteral("收款付款账户不能一致!!!"));
    if (to == 0)
        RaiseError(QStringLiteral("收款账户不能为空!!!"));
    if (from == 0)
        RaiseError(QStringLiteral("付款账户不能为空!!!"));
    // Refuses only a row that was loaded approved and is still approved. The save in approveLoaded
    // passes because its loaded SH is 0, and the save in the cancel passes because SH is now 0.
    if (state() == Loaded && loadedValue(QStringLiteral("SH")).toInt() == 1 && approved())
        RaiseError(QStringLiteral("单号：") + text(QStringLiteral("DJBH")) + QStringLiteral(" 已经审核了，不能更改"));
    // A number is drawn only for a new row without one, with the prefix TX.
    if (state() == New && text(QStringLiteral("DJBH")).trimmed().isEmpty()) {
        tdblink link(db());
        const QString number = link.NextFreeDocNo(3, QStringLiteral("TX"), QStringLiteral("QL_TXZZ"), QStringLiteral("DJBH"));
        setValue(QStringLiteral("DJBH"), number);
    }
}

void TQL_TXZZ::Write()
{
    // The base write comes first, so idValue already holds the new row's id for the register.
    Tbase::Write();
    DocumentRegistration r;
    r.id = idValue();
    r.kind = DocKinds::Transfer;
    r.table = kTable;
    r.number = text(QStringLiteral("DJBH"));
    r.date = date(QStringLiteral("DJRQ"));
    r.maker = text(QStringLiteral("ZDR"));
    r.remark = text(QStringLiteral("BZ"));
    r.approved = approved();
    RegisterDocument(db(), r);
}

void TQL_TXZZ::BeforeDelete()
{
    if (approved())
        RaiseError(QStringLiteral("已审核的转账单不能删除，请先取消审核"));
}

TransferForm NewTransfer(Database& db, const Session& who)
{
    TransferForm f;
    f.date = db.serverDate();
    f.maker = who.name;
    return f;
}

TransferForm LoadTransfer(Database& db, qint64 id)
{
    // Reads without the row lock, for showing only.
    TQL_TXZZ t(db);
    if (id <= 0 || !t.CreateLoad(id))
        RaiseError(QStringLiteral("单据不存在"));
    TransferForm f;
    f.id = id;
    f.number = t.text(QStringLiteral("DJBH"));
    f.date = t.date(QStringLiteral("DJRQ"));
    f.fromAccount = t.integer(QStringLiteral("FZKID"));
    f.toAccount = t.integer(QStringLiteral("SZKID"));
    f.amount = t.real(QStringLiteral("JE"));
    f.remark = t.text(QStringLiteral("BZ"));
    f.maker = t.text(QStringLiteral("ZDR"));
    f.approved = t.approved();
    f.version = t.rowVersion();
    return f;
}

qint64 SaveTransfer(Database& db, const Session& who, TransferForm& form)
{
    qint64 id = 0;
    db.runAction([&] { id = saveInAction(db, who, form); });
    // The form is reloaded after the action commits, so number, approval and version match the
    // stored row.
    form = LoadTransfer(db, id);
    return id;
}

qint64 SaveAndApproveTransfer(Database& db, const Session& who, TransferForm& form)
{
    qint64 id = 0;
    db.runAction([&] {
        id = saveInAction(db, who, form);
        TQL_TXZZ t(db);
        loadLocked(t, id);
        approveLoaded(db, t);
    });
    form = LoadTransfer(db, id);
    return id;
}

void ApproveTransfer(Database& db, const Session& who, qint64 id)
{
    db.runAction([&] {
        RequirePermission(db, who, kWindow);
        TQL_TXZZ t(db);
        loadLocked(t, id);
        approveLoaded(db, t);
    });
}

// Removes both sides whether or not they exist, and writes them again only for an approved
// transfer. A transfer that cannot be loaded is left alone without an error.
void RepostTransfer(Database& db, qint64 id)
{
    TQL_TXZZ t(db);
    if (!t.CreateLoad(id))
        return;
    RemoveAccountLedger(db, DocKinds::TransferOut, id);
    RemoveAccountLedger(db, DocKinds::TransferIn, id);
    if (t.approved())
        postLoaded(db, t);
}

void CancelTransferApproval(Database& db, const Session& who, qint64 id)
{
    db.runAction([&] {
        RequirePermission(db, who, kWindow);
        TQL_TXZZ t(db);
        loadLocked(t, id);
        if (!t.approved())
            RaiseError(QStringLiteral("此单已经取消审核了，故不能再次取消审核"));
        // Refuses before SH is cleared when the ledger lacks the rows.
        if (!hasAccountRows(db, id))
            RaiseError(QStringLiteral("该单据的账户流水不存在，数据不一致"));
        t.setValue(QStringLiteral("SH"), 0);
        t.Save();
        RemoveAccountLedger(db, DocKinds::TransferOut, id);
        RemoveAccountLedger(db, DocKinds::TransferIn, id);
    });
}

void DeleteTransfer(Database& db, const Session& who, qint64 id)
{
    db.runAction([&] {
        const DocKind* k = DocKinds::find(DocKinds::Transfer);
        // The delete permission comes from the kind table; with no entry for the kind, an empty
        // permission name is passed.
        RequirePermission(db, who, k ? k->deletePermission() : QString());
        TQL_TXZZ t(db);
        loadLocked(t, id);
        if (t.approved())
            RaiseError(QStringLiteral("已审核的转账单不能删除，请先取消审核"));
        t.Delete();
        // The register entry is removed after the row, in the same action.
        UnregisterDocument(db, id, DocKinds::Transfer);
    });
}

}  // namespace hl
