/*
 * Handles cost sheets (CB_CBINFO), which hold an item's fixed cost from an effective date (zxrq)
 * on. Forms are loaded, saved, approved and cancelled, and each write runs in one database action
 * whose first step is the permission check. Approving and cancelling lock the item's row, flip ZT,
 * and then rewrite sub_cbj on the item's lines in date periods between the approved sheets'
 * effective dates. When a cancelled sheet has no approved sheet before it, its period is first
 * re-costed at the moving average.
 */
#include "stock/costsheets.h"

#include "data/amounts.h"
#include "db/dblink.h"
#include "db/locks.h"
#include "security/permissions.h"
#include "stock/costing.h"

namespace hl {

namespace {

const QString kTable = QStringLiteral("CB_CBINFO");
// Saving, approving and cancelling happen in the window of "成本管理".
const QString kPermission = QStringLiteral("act_cbgl_ok");

// Sheet approvals of one item wait for each other, so two workstations
// cannot both approve a sheet of the same effective date.
void lockItem(Database& db, qint64 itemId)
{
    // Taking this lock before the duplicate-date count makes a second approval of the item wait
    // until the first one's count and writes are finished.
    LockRowsById(db, QStringLiteral("JC_WPINFO"), {itemId});
}

// Writes each approved sheet's cost into the item's lines of its period, for
// the sheets effective from `start` on.
void writePeriods(Database& db, qint64 itemId, const QDate& start)
{
    // Each approved sheet from `start` on, in effective-date order; the loop gives each one the
    // dates up to the next one.
    QList<QPair<QDate, double>> sheets;
    {
        Rows r = db.exec(QStringLiteral("SELECT zxrq, CBJ FROM CB_CBINFO WHERE zxrq >= ? AND ZT = 1 AND WPID = ? ORDER BY zxrq"),
                         {start, itemId});
        while (r.next())
            sheets.append({r.value(0).toDate(), r.value(1).toDouble()});
    }
    const QString bump = BumpRowVersion();
    // With sheets effective on day A (cost 5) and day B (cost 6), lines dated from A up to the day
    // before B get 5, and lines from B on get 6.
    for (int i = 0; i < sheets.size(); ++i) {
        // Rounded to the price scale at which costing compares costs.
        const double cost = Round(sheets[i].second, kPriceScale);
        if (i + 1 < sheets.size())
            db.exec(QStringLiteral("UPDATE dbjlsub SET sub_cbj = ?, %1 WHERE sub_djrq >= ? AND sub_djrq < ? AND sub_wpid = ?").arg(bump),
                    {cost, sheets[i].first, sheets[i + 1].first, itemId});
        else
            db.exec(QStringLiteral("UPDATE dbjlsub SET sub_cbj = ?, %1 WHERE sub_djrq >= ? AND sub_wpid = ?").arg(bump),
                    {cost, sheets[i].first, itemId});
    }
}

CostSheetForm formOf(const TCB_CBINFO& r)
{
    CostSheetForm f;
    f.id = r.idValue();
    f.item = r.integer(QStringLiteral("WPID"));
    f.cost = r.real(QStringLiteral("CBJ"));
    f.entered = r.date(QStringLiteral("DJRQ"));
    f.approved = r.date(QStringLiteral("SHRQ"));
    f.effective = r.date(QStringLiteral("zxrq"));
    f.isApproved = r.integer(QStringLiteral("ZT")) == 1;
    f.maker = r.text(QStringLiteral("ZDY"));
    f.approver = r.text(QStringLiteral("SHY"));
    f.version = r.rowVersion();
    return f;
}

void load(TCB_CBINFO& r, qint64 id)
{
    // A sheet that no longer loads is reported as deleted, which stops the action.
    if (!r.CreateLoad(id))
        RaiseError(QStringLiteral("此成本单已被删除"));
}

}  // namespace

// A fresh record starts as a new row; load() replaces it with a stored one.
TCB_CBINFO::TCB_CBINFO(Database& db) : Tbase(db, kTable) { CreateNew(); }

void TCB_CBINFO::BeforeWrite()
{
    // Cancelling writes an approved sheet back to unapproved; only an edit
    // that leaves it approved is refused.
    if (state() == Loaded && loadedValue(QStringLiteral("ZT")).toInt() == 1 && integer(QStringLiteral("ZT")) == 1)
        RaiseError(QStringLiteral("此单已经审核，不能保存"));
}

CostSheetForm NewCostSheetForm(Database& db, qint64 itemId, const Session& who)
{
    CostSheetForm f;
    f.item = itemId;
    f.entered = db.serverDate();
    f.maker = who.name;
    return f;
}

CostSheetForm LoadCostSheetForm(Database& db, qint64 id)
{
    TCB_CBINFO r(db);
    load(r, id);
    return formOf(r);
}

QStringList CostSheetItemTexts(Database& db, qint64 itemId)
{
    // Number, name, model, spec and unit; they stay empty when the item is not found.
    QStringList texts(5);
    Rows r = db.exec(QStringLiteral("SELECT WP_NO, WP_MC, WP_XH, WP_GG, WP_JLDW FROM JC_WPINFO WHERE ID = ?"), {itemId});
    if (r.next())
        for (int i = 0; i < texts.size(); ++i)
            texts[i] = r.value(i).toString();
    return texts;
}

qint64 SaveCostSheet(Database& db, const Session& who, const CostSheetForm& form)
{
    qint64 id = 0;
    db.runAction([&] {
        RequirePermission(db, who, kPermission);
        // A row whose WP_SFXJ is "*" is refused, so a sheet is always tied to an actual item.
        if (db.scalar(QStringLiteral("SELECT WP_SFXJ FROM JC_WPINFO WHERE ID = ?"), {form.item}).toString() == QLatin1String("*"))
            RaiseError(QStringLiteral("类别不能设定成本，请选择物品"));
        TCB_CBINFO r(db);
        if (form.id > 0) {
            load(r, form.id);
            r.expectVersion(form.version);
        } else {
            // A new sheet always starts unapproved with an empty approver.
            r.setValue(QStringLiteral("ZT"), 0);
            r.setValue(QStringLiteral("SHY"), QString(""));
        }
        r.setValue(QStringLiteral("WPID"), form.item);
        r.setValue(QStringLiteral("CBJ"), form.cost);
        r.setValue(QStringLiteral("DJRQ"), form.entered.isValid() ? form.entered : db.serverDate());
        // An empty effective date is stored as NULL; approval refuses such a sheet.
        r.setValue(QStringLiteral("zxrq"), form.effective.isValid() ? QVariant(form.effective) : QVariant());
        r.setValue(QStringLiteral("ZDY"), form.maker);
        r.Save();
        id = r.idValue();
    });
    return id;
}

void ApproveCostSheet(Database& db, const Session& who, qint64 id)
{
    db.runAction([&] {
        RequirePermission(db, who, kPermission);
        TCB_CBINFO r(db);
        load(r, id);
        const qint64 item = r.integer(QStringLiteral("WPID"));
        lockItem(db, item);
        const QDate effective = r.date(QStringLiteral("zxrq"));
        if (!effective.isValid())
            RaiseError(QStringLiteral("执行日期不能为空"));
        if (r.integer(QStringLiteral("ZT")) == 1)
            RaiseError(QStringLiteral("此单已经审核"));
        r.setValue(QStringLiteral("SHY"), who.name);
        r.setValue(QStringLiteral("SHRQ"), db.serverDate());
        r.setValue(QStringLiteral("ZT"), 1);
        r.Save();
        // The count runs after this sheet's save, so it includes this sheet; more than one means
        // another approved sheet has the same date.
        if (db.queryInt(QStringLiteral("SELECT COUNT(*) FROM CB_CBINFO WHERE ZT = 1 AND WPID = ? AND zxrq = ?"), {item, effective}) > 1)
            RaiseError(QStringLiteral("同一个物料执行日期不能重复"));
        // Rewriting from this date covers this sheet's period and every later one. Lines before it
        // keep the earlier sheet's cost.
        writePeriods(db, item, effective);
    });
}

void CancelCostSheet(Database& db, const Session& who, qint64 id)
{
    db.runAction([&] {
        RequirePermission(db, who, kPermission);
        TCB_CBINFO r(db);
        load(r, id);
        const qint64 item = r.integer(QStringLiteral("WPID"));
        lockItem(db, item);
        if (r.integer(QStringLiteral("ZT")) == 0)
            RaiseError(QStringLiteral("已经取消审核了"));
        // The date is read before the save, because the cancelled sheet no longer takes part in
        // the queries that follow.
        const QDate effective = r.date(QStringLiteral("zxrq"));
        r.setValue(QStringLiteral("SHY"), QString(""));
        r.setValue(QStringLiteral("SHRQ"), QVariant());
        r.setValue(QStringLiteral("ZT"), 0);
        r.Save();

        const QVariant previous = db.scalar(
            QStringLiteral("SELECT zxrq FROM CB_CBINFO WHERE zxrq < ? AND ZT = 1 AND WPID = ? ORDER BY zxrq DESC LIMIT 1"),
            {effective, item});
        // An earlier sheet exists: rewriting from its date extends its cost over the cancelled
        // period, up to the next sheet.
        if (previous.isValid()) {
            writePeriods(db, item, previous.toDate());
            return;
        }
        // No sheet before: the period falls back to the moving average.
        const QVariant next = db.scalar(
            QStringLiteral("SELECT zxrq FROM CB_CBINFO WHERE zxrq > ? AND ZT = 1 AND WPID = ? ORDER BY zxrq LIMIT 1"),
            {effective, item});
        // The period from the cancelled date up to the next sheet's date (open-ended when there is
        // none) takes the moving average. writePeriods then rewrites only later sheets, because
        // this one now has ZT 0.
        RecostPeriod(db, item, SequenceBeforeDate(effective), next.isValid() ? SequenceBeforeDate(next.toDate()) : 0);
        writePeriods(db, item, effective);
    });
}

ListQuery CostSheetListQuery(qint64 itemId)
{
    // Newest effective date first; AUTOID orders sheets that share a date.
    return {QStringLiteral("SELECT a.AUTOID, a.WPID, a.CBJ, a.DJRQ, a.SHRQ, a.ZT, a.ZDY, a.SHY, a.zxrq, b.WP_NO, b.WP_MC, b.WP_XH, "
                           "b.WP_GG, b.WP_JLDW FROM CB_CBINFO a LEFT JOIN JC_WPINFO b ON a.WPID = b.ID WHERE a.WPID = ? "
                           "ORDER BY a.zxrq DESC, a.AUTOID DESC"),
            {itemId}};
}

}  // namespace hl
