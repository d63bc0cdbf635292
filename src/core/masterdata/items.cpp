/*
 * Keeps an item row (JC_WPINFO) in step with its code tree and with the tables that name it by
 * code. Save runs BeforeWrite, which checks the record, normalizes the parent and gives new or
 * moved items a fresh tree code. Write then stores the row, and writeMirror copies it into the
 * ptype row of the same ID and carries any replaced code into kCodeColumns, drawings and grants.
 * AfterWrite recounts parent marks, re-parents children after a move and stores stock limits,
 * using oldParent_, oldCode_ and parentChanged_ set by BeforeWrite. BeforeDelete refuses items
 * still in use and leaves deletedParent_ for AfterDelete.
 */
#include "masterdata/items.h"

#include "data/amounts.h"
#include "data/toolkit.h"
#include "masterdata/itemsupport.h"
#include "masterdata/reference.h"
#include "security/permissions.h"

#include <QSet>

namespace hl {

using namespace CodeTrees;
using namespace itemsupport;

namespace {

const QString kMissingItem = QStringLiteral("物料不存在或已被删除");

qint64 itemIdByCode(Database& db, const QString& code)
{
    // When several rows share a code, the lowest ID wins.
    return db.queryInt(QStringLiteral("SELECT ID FROM JC_WPINFO WHERE WP_CCBM = ? ORDER BY ID LIMIT 1"), {code});
}

// The parent gains a child: an item with a bill of materials may not become a category.
void recountGainingParent(Database& db, const QString& parent)
{
    // The root is not a row, so there is nothing to check or recount.
    if (parent == Root)
        return;
    // This runs after the write, so the new or moved child is already part of this count.
    const qint64 children = db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE WP_SJBM = ?"), {parent});
    if (children > 0) {
        const qint64 parentId = itemIdByCode(db, parent);
        // An item that is the parent (ZWPID) of BOM lines is refused as a category.
        if (parentId > 0 && db.queryInt(QStringLiteral("SELECT COUNT(*) FROM BOM WHERE ZWPID = ?"), {parentId}) > 0)
            RaiseError(QStringLiteral("已经有发生的物料清单，故不能再此分类"));
    }
    RecountParent(db, Items(), parent);
}

// Tables that identify items by code. The BOM lines keep the component's
// code in PTYPEID; typeid is carried along for rows that use it.
struct CodeColumn {
    const char* table;
    const char* column;
};
constexpr CodeColumn kCodeColumns[] = {
    {"PtypeProdureDly", "PTYPEID"}, {"PtypeProdureDly", "typeid"}, {"SC_SCZLD", "CPBH"},   {"SC_SCZLDSUB1", "SUB_WPBH"},
    {"SC_YELLD", "CPBH"},           {"SC_YELLDSUB", "SUB_CPBH"},   {"SC_WGRKD", "CPBH"},   {"SC_WGRKDSUB1", "SUB_WPBH"},
    {"SC_JQGZ", "WPBH"},            {"SC_JQGZJL", "wpbh"},         {"SC_JQGZSUB", "WPBH"},
    // Further tables that name items by code: routing steps, order lines of
    // the production side, work orders. An item keeps them when re-coded.
    {"SC_SCGYSUB", "SUB_WPBH"},     {"SC_SCZLDSUB", "SUB_WPBH"},   {"SC_LLDSUB", "SUB_WPBH"}, {"SC_GZZLDSUB", "sub_ptypeid"},
};

// Each listed column is rewritten from the old code to the new one and gets a bumped row version.
// The drawing-tree update must follow the ccbh update, because its EXISTS looks for the item's
// drawing under the new code and only finds it once that drawing is renamed. Grants keep the
// item's ID in kzid, so only their code is changed.
void carryCode(Database& db, qint64 itemId, const QString& oldCode, const QString& newCode)
{
    // %2 appears twice, once as the column set and once as the column matched; %3 is the
    // row-version assignment.
    for (const CodeColumn& c : kCodeColumns)
        db.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 WHERE %2 = ?").arg(QLatin1String(c.table), QLatin1String(c.column), BumpRowVersion()),
                {newCode, oldCode});
    // Drawings made for the item carry its code; the drawing tree's own
    // codes may look alike, hence only the item's drawings.
    db.exec(QStringLiteral("UPDATE JC_TXGLK SET ccbh = ?, %1 WHERE wpid = ? AND ccbh = ?").arg(BumpRowVersion()), {newCode, itemId, oldCode});
    // Drawings filed under the item's drawing follow it, whatever item they are of.
    db.exec(QStringLiteral("UPDATE JC_TXGLK SET sjbh = ?, %1 WHERE sjbh = ? AND EXISTS "
                           "(SELECT 1 FROM JC_TXGLK h WHERE h.wpid = ? AND h.ccbh = ?)")
                .arg(BumpRowVersion()),
            {newCode, oldCode, itemId, newCode});
    // A grant of the item covers its subtree by code.
    db.exec(QStringLiteral("UPDATE SYS_JBXXSQ SET kzmm = ?, %1 WHERE LX = ? AND kzid = ?").arg(BumpRowVersion()),
            {newCode, ScopeKind::Item, itemId});
}

}  // namespace

// ---- shared with the item services ----------------------------------------------

namespace itemsupport {

QString normParent(const QString& code)
{
    // Example: "" and "   " both give Root; " 00001 " loses its spaces.
    const QString c = code.trimmed();
    return c.isEmpty() ? Root : c;
}

void loadOrRaise(TJC_WPINFO& w, qint64 id)
{
    // A non-positive id raises without trying a load.
    if (id <= 0 || !w.CreateLoad(id))
        RaiseError(kMissingItem);
}

void requireItemRight(Database& db, const Session& who) { RequirePermission(db, who, QStringLiteral("act_wpzl_ok")); }

}  // namespace itemsupport

// ---- Tptype -------------------------------------------------------------------

Tptype::Tptype(Database& db) : Tbase(db, QStringLiteral("ptype")) { CreateNew(); }

bool Tptype::LoadByCode(const QString& code)
{
    // When several ptype rows share the code, the lowest ID is taken.
    const QVariant id = db().scalar(QStringLiteral("SELECT ID FROM ptype WHERE ptypeid = ? ORDER BY ID LIMIT 1"), {code});
    // With no match the object becomes a fresh new record and returns false, so the caller can
    // fill and save it.
    if (!id.isValid() || id.isNull()) {
        CreateNew();
        return false;
    }
    return CreateLoad(id);
}

void Tptype::set(const QString& column, const QVariant& v)
{
    setValue(column, v);
    // The dictionary check sees both the value just set and the value as loaded.
    ValidateField(QStringLiteral("ptype"), column, value(column), loadedValue(column));
}

// ---- TJC_WPINFO -----------------------------------------------------------------

TJC_WPINFO::TJC_WPINFO(Database& db) : Tbase(db, QStringLiteral("JC_WPINFO")) { CreateNew(); }

void TJC_WPINFO::DefaultValues()
{
    // New items start at the top level, purchased and not approved.
    setValue(QStringLiteral("WP_SJBM"), Root);
    setValue(QStringLiteral("WP_XJCS"), 0);
    setValue(QStringLiteral("WP_ISCPF"), 1);
    setValue(QStringLiteral("wp_sx"), ItemProperty::Purchased);
    setValue(QStringLiteral("wp_lx"), QStringLiteral("成品"));
    setValue(QStringLiteral("wp_zzjlb"), 0);
    setValue(QStringLiteral("wp_wpdmid"), 0);
    setValue(QStringLiteral("wp_shzt"), QStringLiteral("未审"));
}

void TJC_WPINFO::setName(const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        RaiseError(kNameEmpty);
    setValue(QStringLiteral("WP_MC"), n);
}

QString TJC_WPINFO::parentCode() const { return normParent(text(QStringLiteral("WP_SJBM"))); }

void TJC_WPINFO::BeforeWrite()
{
    Database& d = db();
    // The stored name is checked again here, so a record filled only through setValue is still
    // refused when its name is blank.
    setName(text(QStringLiteral("WP_MC")));
    const QString parent = parentCode();
    // The normalized parent is written back, so a blank parent is stored as Root.
    setValue(QStringLiteral("WP_SJBM"), parent);
    const bool isNew = state() == New;
    // A new record has no ID yet; 0 stands in for it in the checks below, so the number check
    // compares against every existing row.
    const qint64 id = isNew ? 0 : idValue();

    // A child left without region takes its parent's.
    if (parent != Root && text(QStringLiteral("wp_qy")).trimmed().isEmpty())
        setValue(QStringLiteral("wp_qy"), d.scalar(QStringLiteral("SELECT wp_qy FROM JC_WPINFO WHERE WP_CCBM = ?"), {parent}).toString());
    if (text(QStringLiteral("wp_cbhx")).trimmed().isEmpty())
        setValue(QStringLiteral("wp_cbhx"), QStringLiteral("移动加权平均法"));
    const QString property = text(QStringLiteral("wp_sx")).trimmed();
    if (property.isEmpty())
        RaiseError(QStringLiteral("物品属性不能为空!!!"));
    // Once the item heads BOM lines, its property can only be made-in-house.
    if (!isNew && property != ItemProperty::MadeInHouse && d.queryInt(QStringLiteral("SELECT COUNT(*) FROM BOM WHERE ZWPID = ?"), {id}) > 0)
        RaiseError(QStringLiteral("有BOM清单的，不能改变物料属性"));

    // These are kept for AfterWrite. parentChanged_ compares normalized codes, so a blank loaded
    // parent and Root count as the same parent.
    oldParent_ = isNew ? QString() : normParent(loadedValue(QStringLiteral("WP_SJBM")).toString());
    oldCode_ = isNew ? QString() : loadedValue(QStringLiteral("WP_CCBM")).toString();
    parentChanged_ = !isNew && parent != oldParent_;
    if (isNew || parentChanged_) {
        if (parent != Root) {
            if (d.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE WP_CCBM = ?"), {parent}) == 0)
                RaiseError(QStringLiteral("上级分类不存在"));
            // This prefix test refuses a move under the item itself or one of its descendants.
            // Example: old code "00001" with target "00001" or "0000100002" raises.
            if (!oldCode_.isEmpty() && parent.startsWith(oldCode_))
                RaiseError(QStringLiteral("不能移到自身或其下级分类中"));
            // Five segments fill the 25-character code column.
            if (CodeLevel(parent) >= 5)
                RaiseError(QStringLiteral("物料编码最多五级，不能再增加下级"));
        }
        // The tree is locked before the next code is read, so the code is chosen while the lock is
        // held. A moved item gets a new code here, which Write later carries into the tables that
        // held the old one.
        LockCodeTree(d, Items());
        const QString code = NextChildCode(d, Items(), parent);
        setValue(QStringLiteral("WP_CCBM"), code);
        // The stored level is taken from the code just assigned.
        setValue(QStringLiteral("WP_CS"), CodeLevel(code));
    }

    // The parent's row is looked up by code, and the save is refused when that parent has JC_WPZC
    // rows as wpzid.
    if (const qint64 parentId = parent == Root ? 0 : itemIdByCode(d, parent);
        parentId > 0 && d.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPZC WHERE wpzid = ?"), {parentId}) > 0)
        RaiseError(QStringLiteral("已经有生产模板的数据了，故不能删除!!!"));
    if (!isNew && property != ItemProperty::MadeInHouse
        && d.queryInt(QStringLiteral("SELECT COUNT(*) FROM XSDDBOM WHERE ZWPID = ?"), {id}) > 0)
        RaiseError(QStringLiteral("有下级目录的必须是自制件!!!"));

    // The mnemonic is the initials of the name, cut to 20 characters.
    setValue(QStringLiteral("wp_zjm"), TKVRTOOL::PinyinInitialsByTable(d, text(QStringLiteral("WP_MC"))).left(20));

    // Checked before the write so the message is ours; the unique key holds
    // it against a second workstation. An empty number counts like any other.
    if (d.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE WP_NO = ? AND ID <> ?"),
                   {Database::textOrEmpty(value(QStringLiteral("WP_NO"))), id})
        > 0)
        RaiseError(kDuplicateNumber);
}

void TJC_WPINFO::Write()
{
    // A new record has no earlier code; the empty string means nothing is carried from the item
    // side.
    const QString before = state() == Loaded ? loadedValue(QStringLiteral("WP_CCBM")).toString() : QString();
    Tbase::Write();
    // This runs on every Write, including the record writes of Approve, Stop and the others, so
    // the mirror always follows the row.
    writeMirror(before);
}

void TJC_WPINFO::writeMirror(const QString& itemCodeBefore)
{
    Database& d = db();
    Tptype p(d);
    // The mirror shares the item's ID; a missing mirror is created with that ID.
    const bool existed = p.CreateLoad(id());
    // The mirror's own stored code is used below when it differs from the item's.
    const QString mirrorBefore = existed ? p.text(QStringLiteral("ptypeid")) : QString();
    if (!existed) {
        p.CreateNew();
        p.set(QStringLiteral("ID"), id());
    }
    const QString code = this->code();
    p.set(QStringLiteral("ptypeid"), code);
    p.set(QStringLiteral("ParId"), text(QStringLiteral("WP_SJBM")));
    p.set(QStringLiteral("pusercode"), text(QStringLiteral("WP_NO")));
    p.set(QStringLiteral("pfullname"), text(QStringLiteral("WP_MC")));
    p.set(QStringLiteral("Standard"), text(QStringLiteral("WP_GG")));
    p.set(QStringLiteral("Type"), text(QStringLiteral("WP_XH")));
    p.set(QStringLiteral("Unit1"), text(QStringLiteral("WP_JLDW")));
    // isStop follows WP_TYF, and deleted is reset to 0 on each write.
    p.set(QStringLiteral("isStop"), flag(QStringLiteral("WP_TYF")) ? 1 : 0);
    p.set(QStringLiteral("deleted"), 0);
    p.set(QStringLiteral("shy"), text(QStringLiteral("wp_shy")));
    p.set(QStringLiteral("shrq"), value(QStringLiteral("wp_shrq")));
    p.set(QStringLiteral("shzt"), text(QStringLiteral("wp_shzt")));
    p.Save();

    // The item's own code as loaded is what other tables hold; a mirror that
    // had fallen behind names a second old code.
    QSet<QString> before;
    // Example: item loaded as "X1", mirror still holding "X0", new code "X2" gives two carries. If
    // the mirror also held "X1", the set keeps only one; an old code equal to the new one is
    // skipped.
    for (const QString& c : {itemCodeBefore, mirrorBefore})
        if (!c.isEmpty() && c != code)
            before.insert(c);
    for (const QString& c : std::as_const(before))
        carryCode(d, idValue(), c, code);
}

void TJC_WPINFO::AfterWrite()
{
    Database& d = db();
    // The unit, region and buyer are passed to their dictionaries on each save.
    EnsureDictionaryValue(d, DictType::Unit, text(QStringLiteral("WP_JLDW")));
    EnsureDictionaryValue(d, DictType::Region, text(QStringLiteral("wp_qy")));
    EnsureDictionaryValue(d, DictType::Buyer, text(QStringLiteral("wp_cgy")));

    const QString parent = parentCode();
    // A new item only adds to its new parent's count.
    if (state() == New) {
        recountGainingParent(d, parent);
    } else if (parentChanged_) {
        // On a move the old parent loses a child and the new parent gains one.
        RecountParent(d, Items(), oldParent_);
        recountGainingParent(d, parent);
        // The children follow under the new code (and theirs under them).
        if (!oldCode_.isEmpty()) {
            QList<qint64> children;
            {
                // The IDs are collected and the result is closed before any child is saved, so no
                // result set stays open while the saves run their own queries.
                Rows r = d.exec(QStringLiteral("SELECT ID FROM JC_WPINFO WHERE WP_SJBM = ? ORDER BY WP_CCBM"), {oldCode_});
                while (r.next())
                    children << r.value(0).toLongLong();
            }
            // Each child's save sees a changed parent, so its BeforeWrite gives it a new code
            // under this item. Its AfterWrite then moves its own children, and this repeats down
            // the subtree in old code order.
            for (qint64 childId : std::as_const(children)) {
                TJC_WPINFO child(d);
                loadOrRaise(child, childId);
                child.setValue(QStringLiteral("WP_SJBM"), code());
                child.Save();
            }
        }
    }

    // Stock limits of the default warehouse.
    const double lower = real(QStringLiteral("wp_xx1"));
    // Example: a minimum of 10 with a maximum of 5 raises; a minimum of 10 with a maximum of 0
    // passes.
    const double upper = real(QStringLiteral("wp_xx2"));
    // A maximum of 0 means none: a minimum alone is allowed.
    if (!IsZero(upper, kQuantityScale) && Greater(lower, upper, kQuantityScale))
        RaiseError(QStringLiteral("下限不能大于上限!!!"));
    // Only the default warehouse's limits are written here; with no warehouse (0) nothing is
    // stored.
    if (const qint64 warehouse = integer(QStringLiteral("wp_ckid")); warehouse > 0) {
        TRow limits(d, QStringLiteral("JC_KCSX"));
        // An existing row for this item and warehouse is updated in place; otherwise a new one is
        // added.
        const qint64 autoid = d.queryInt(QStringLiteral("SELECT AUTOID FROM JC_KCSX WHERE WPID = ? AND CKID = ?"), {idValue(), warehouse});
        if (autoid > 0)
            limits.CreateLoad(autoid);
        limits.setValue(QStringLiteral("WPID"), idValue());
        limits.setValue(QStringLiteral("CKID"), warehouse);
        limits.setValue(QStringLiteral("XX1"), lower);
        limits.setValue(QStringLiteral("XX2"), upper);
        limits.Save();
    }
}

void TJC_WPINFO::BeforeDelete()
{
    Database& d = db();
    const qint64 id = idValue();
    // Refused when another item points at this one through wp_wpdmid; the ID test keeps the item's
    // own row from counting.
    CheckNone(QStringLiteral("JC_WPINFO"), QStringLiteral("wp_wpdmid = ? AND ID <> ?"), {id, id},
              QStringLiteral("已经在物料中发生了，故不能删除"));
    CheckNone(QStringLiteral("XS_DDSUB"), QStringLiteral("SUB_WPID = ?"), {id}, QStringLiteral("已经在销售订单中发生了，故不能删除"));
    CheckNone(QStringLiteral("JC_KHWPZL"), QStringLiteral("wpid = ?"), {id}, QStringLiteral("在物品价格表中已经产生了，故不能删除"));
    {
        // A production-detail row with this item as wpid names the number of its zwpid item in the
        // refusal; only the first row by ID is reported.
        Rows r = d.exec(QStringLiteral("SELECT COALESCE(w.WP_NO, '') FROM PtypeProdureDly p LEFT JOIN JC_WPINFO w ON w.ID = p.zwpid "
                                       "WHERE p.wpid = ? ORDER BY p.ID LIMIT 1"),
                        {id});
        if (r.next())
            RaiseError(QStringLiteral("料号: ") + r.value(0).toString() + QStringLiteral(" 发生了，故不能删除"));
    }
    CheckNone(QStringLiteral("PtypeProdureDly"), QStringLiteral("zwpid = ?"), {id}, QStringLiteral("已经在BOM清单发生了，故不能删除"));
    // Children are found by code, because WP_SJBM holds the parent's code.
    CheckNone(QStringLiteral("JC_WPINFO"), QStringLiteral("WP_SJBM = ?"), {code()}, QStringLiteral("有下级节点，故不能删除!!!"));
    CheckNone(QStringLiteral("KPSUB"), QStringLiteral("WPID = ?"), {id}, QStringLiteral("在开票资料中已经有发生的记录，故不能删除"));
    CheckNone(QStringLiteral("BOM"), QStringLiteral("SUBWPID = ?"), {id}, QStringLiteral("在物料清单中已经发生了，做不能删除!!!"));
    CheckNone(QStringLiteral("JC_WPZC"), QStringLiteral("wpzid = ? OR wpsubid = ?"), {id, id},
              QStringLiteral("已经在产品组成表中发生了，故不能删除!!!"));
    CheckNone(QStringLiteral("dbjlsub"), QStringLiteral("sub_wpid = ?"), {id}, QStringLiteral(" 已经有发生的记录故不能删除!!!"));

    // Limits of every warehouse go with the item, not only the default one's.
    d.exec(QStringLiteral("DELETE FROM JC_KCSX WHERE WPID = ?"), {id});
    d.exec(QStringLiteral("DELETE FROM jc_mrpbb WHERE wpid = ?"), {id});
    // This is kept for AfterDelete, which recounts the parent once the row is gone.
    deletedParent_ = parentCode();
}

void TJC_WPINFO::AfterDelete()
{
    // The recount runs after removal, so the parent's mark and count no longer include this item.
    RecountParent(db(), Items(), deletedParent_);
    // The ptype mirror row with the same ID goes too.
    db().exec(QStringLiteral("DELETE FROM ptype WHERE ID = ?"), {idValue()});
    // A later item may get the same code; it must not inherit the grants.
    db().exec(QStringLiteral("DELETE FROM SYS_JBXXSQ WHERE LX = ? AND kzid = ?"), {QStringLiteral("物料"), idValue()});
}

void TJC_WPINFO::Approve(const QString& approver)
{
    // Approving twice is refused; the state text is compared exactly.
    if (text(QStringLiteral("wp_shzt")) == QStringLiteral("已审"))
        RaiseError(QStringLiteral("物料编号：") + text(QStringLiteral("WP_NO")) + QStringLiteral(" 已审了，不能再次审核"));
    setValue(QStringLiteral("wp_shzt"), QStringLiteral("已审"));
    setValue(QStringLiteral("wp_shy"), approver);
    // The approval date is the server's date.
    setValue(QStringLiteral("wp_shrq"), db().serverDate());
    // Write rather than Save: the BeforeWrite checks do not run, but the mirror still gets the new
    // state.
    Write();
}

void TJC_WPINFO::CancelApproval()
{
    if (text(QStringLiteral("wp_shzt")) != QStringLiteral("已审"))
        RaiseError(QStringLiteral("物料编号：") + text(QStringLiteral("WP_NO")) + QStringLiteral(" 已经取消审核，不能再次反审"));
    setValue(QStringLiteral("wp_shzt"), QStringLiteral("未审"));
    setValue(QStringLiteral("wp_shy"), QString());
    setValue(QStringLiteral("wp_shrq"), TKVRTOOL::EmptyDate());  // held as no date
    Write();
}

void TJC_WPINFO::Stop()
{
    // Items carrying the group mark in WP_SFXJ cannot be stopped.
    if (IsGroupMark(value(QStringLiteral("WP_SFXJ"))))
        RaiseError(QStringLiteral("含下级物料的不能停用"));
    if (flag(QStringLiteral("WP_TYF")))
        RaiseError(QStringLiteral("当前料号:") + text(QStringLiteral("WP_NO")) + QStringLiteral(" 已经停用了"));
    // Use in a BOM is looked up by code in view_bomlb.
    if (db().queryInt(QStringLiteral("SELECT COUNT(*) FROM view_bomlb WHERE ptypeid = ?"), {code()}) > 0)
        RaiseError(QStringLiteral("在BOM表中已经发生了，故不能停用"));
    setValue(QStringLiteral("WP_TYF"), 1);
    Write();
}

void TJC_WPINFO::Unstop()
{
    if (!flag(QStringLiteral("WP_TYF")))
        RaiseError(QStringLiteral("当前料号：") + text(QStringLiteral("WP_NO")) + QStringLiteral(" 已经取消停用了"));
    setValue(QStringLiteral("WP_TYF"), 0);
    Write();
}

// A free number near the ids, for items that sales entry creates.
static QString nextItemNumber(Database& db)
{
    // Example: a highest ID of 41 with numbers "42" and "43" already taken gives "44".
    qint64 n = db.queryInt(QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM JC_WPINFO"));
    while (db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE WP_NO = ?"), {QString::number(n)}) > 0)
        ++n;
    return QString::number(n);
}

void TJC_WPINFO::FindOrCreate(bool masterDataRequired)
{
    // With parameter 22 set, the record is left as the caller filled it.
    if (masterDataRequired)
        return;
    Database& d = db();
    const QString name = text(QStringLiteral("WP_MC")).trimmed();
    const QString model = text(QStringLiteral("WP_XH"));
    const QString region = text(QStringLiteral("wp_qy")).trimmed();
    if (name.isEmpty())
        RaiseError(QStringLiteral("物品名称不能为空"));
    if (region.isEmpty())
        RaiseError(QStringLiteral("区域名称不能为空"));
    // The region must name a unit in JC_DWINFO.
    if (d.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_DWINFO WHERE dw_mc = ?"), {region}) == 0)
        RaiseError(QStringLiteral("单位资料不存在"));
    // An empty model is matched as empty text.
    if (const qint64 found = d.queryInt(QStringLiteral("SELECT ID FROM JC_WPINFO WHERE WP_MC = ? AND WP_XH = ? AND wp_qy = ? ORDER BY ID LIMIT 1"),
                                        {name, Database::textOrEmpty(model), region});
        found > 0) {
        CreateLoad(found);
        return;
    }
    QString category;
    {
        // The category is the first item, by ID, whose name equals the region.
        Rows r = d.exec(QStringLiteral("SELECT WP_CCBM FROM JC_WPINFO WHERE WP_MC = ? ORDER BY ID LIMIT 1"), {region});
        if (r.next())
            category = r.value(0).toString();
    }
    // A missing category is created at the top level, named after the region and given its own
    // number.
    if (category.isEmpty()) {
        TJC_WPINFO group(d);
        group.setValue(QStringLiteral("WP_NO"), nextItemNumber(d));
        group.setName(region);
        group.setValue(QStringLiteral("WP_SJBM"), Root);
        group.Save();
        category = group.code();
    }
    setName(name);
    // The group's number is already stored, so the loop in nextItemNumber skips it and this item
    // gets a different one.
    setValue(QStringLiteral("WP_NO"), nextItemNumber(d));
    setValue(QStringLiteral("WP_SJBM"), category);
    setValue(QStringLiteral("wp_sx"), ItemProperty::Purchased);
    // This is a full Save, with checks and code assignment, inside the caller's action.
    Save();
}

}  // namespace hl
