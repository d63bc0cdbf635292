#include "masterdata/items.h"

#include "data/amounts.h"
#include "data/toolkit.h"
#include "masterdata/reference.h"
#include "security/permissions.h"

#include <QLocale>
#include <QSet>

#include <algorithm>

namespace hl {

using namespace CodeTrees;

namespace {

const QString kNameEmpty = QStringLiteral("物品名称为空,故不能保存!!!");
const QString kDuplicateNumber = QStringLiteral("物品编号有重复，估不能保存!!!");
const QString kMissingItem = QStringLiteral("物料不存在或已被删除");
const QString kCategoryRefusal = QStringLiteral("含有下级的不能选择");

QString normParent(const QString& code)
{
    const QString c = code.trimmed();
    return c.isEmpty() ? Root : c;
}

qint64 itemIdByCode(Database& db, const QString& code)
{
    return db.queryInt(QStringLiteral("SELECT ID FROM JC_WPINFO WHERE WP_CCBM = ? ORDER BY ID LIMIT 1"), {code});
}

void loadOrRaise(TJC_WPINFO& w, qint64 id)
{
    if (id <= 0 || !w.CreateLoad(id))
        RaiseError(kMissingItem);
}

// The parent gains a child: an item with a bill of materials may not become a category.
void recountGainingParent(Database& db, const QString& parent)
{
    if (parent == Root)
        return;
    const qint64 children = db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE WP_SJBM = ?"), {parent});
    if (children > 0) {
        const qint64 parentId = itemIdByCode(db, parent);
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

void carryCode(Database& db, qint64 itemId, const QString& oldCode, const QString& newCode)
{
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

// ---- Tptype -------------------------------------------------------------------

Tptype::Tptype(Database& db) : Tbase(db, QStringLiteral("ptype")) { CreateNew(); }

bool Tptype::LoadByCode(const QString& code)
{
    const QVariant id = db().scalar(QStringLiteral("SELECT ID FROM ptype WHERE ptypeid = ? ORDER BY ID LIMIT 1"), {code});
    if (!id.isValid() || id.isNull()) {
        CreateNew();
        return false;
    }
    return CreateLoad(id);
}

void Tptype::set(const QString& column, const QVariant& v)
{
    setValue(column, v);
    ValidateField(QStringLiteral("ptype"), column, value(column), loadedValue(column));
}

// ---- TJC_WPINFO -----------------------------------------------------------------

TJC_WPINFO::TJC_WPINFO(Database& db) : Tbase(db, QStringLiteral("JC_WPINFO")) { CreateNew(); }

void TJC_WPINFO::DefaultValues()
{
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
    setName(text(QStringLiteral("WP_MC")));
    const QString parent = parentCode();
    setValue(QStringLiteral("WP_SJBM"), parent);
    const bool isNew = state() == New;
    const qint64 id = isNew ? 0 : idValue();

    // A child left without region takes its parent's.
    if (parent != Root && text(QStringLiteral("wp_qy")).trimmed().isEmpty())
        setValue(QStringLiteral("wp_qy"), d.scalar(QStringLiteral("SELECT wp_qy FROM JC_WPINFO WHERE WP_CCBM = ?"), {parent}).toString());
    if (text(QStringLiteral("wp_cbhx")).trimmed().isEmpty())
        setValue(QStringLiteral("wp_cbhx"), QStringLiteral("移动加权平均法"));
    const QString property = text(QStringLiteral("wp_sx")).trimmed();
    if (property.isEmpty())
        RaiseError(QStringLiteral("物品属性不能为空!!!"));
    if (!isNew && property != ItemProperty::MadeInHouse && d.queryInt(QStringLiteral("SELECT COUNT(*) FROM BOM WHERE ZWPID = ?"), {id}) > 0)
        RaiseError(QStringLiteral("有BOM清单的，不能改变物料属性"));

    oldParent_ = isNew ? QString() : normParent(loadedValue(QStringLiteral("WP_SJBM")).toString());
    oldCode_ = isNew ? QString() : loadedValue(QStringLiteral("WP_CCBM")).toString();
    parentChanged_ = !isNew && parent != oldParent_;
    if (isNew || parentChanged_) {
        if (parent != Root) {
            if (d.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE WP_CCBM = ?"), {parent}) == 0)
                RaiseError(QStringLiteral("上级分类不存在"));
            if (!oldCode_.isEmpty() && parent.startsWith(oldCode_))
                RaiseError(QStringLiteral("不能移到自身或其下级分类中"));
            // Five segments fill the 25-character code column.
            if (CodeLevel(parent) >= 5)
                RaiseError(QStringLiteral("物料编码最多五级，不能再增加下级"));
        }
        LockCodeTree(d, Items());
        const QString code = NextChildCode(d, Items(), parent);
        setValue(QStringLiteral("WP_CCBM"), code);
        setValue(QStringLiteral("WP_CS"), CodeLevel(code));
    }

    if (const qint64 parentId = parent == Root ? 0 : itemIdByCode(d, parent);
        parentId > 0 && d.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPZC WHERE wpzid = ?"), {parentId}) > 0)
        RaiseError(QStringLiteral("已经有生产模板的数据了，故不能删除!!!"));
    if (!isNew && property != ItemProperty::MadeInHouse
        && d.queryInt(QStringLiteral("SELECT COUNT(*) FROM XSDDBOM WHERE ZWPID = ?"), {id}) > 0)
        RaiseError(QStringLiteral("有下级目录的必须是自制件!!!"));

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
    const QString before = state() == Loaded ? loadedValue(QStringLiteral("WP_CCBM")).toString() : QString();
    Tbase::Write();
    writeMirror(before);
}

void TJC_WPINFO::writeMirror(const QString& itemCodeBefore)
{
    Database& d = db();
    Tptype p(d);
    const bool existed = p.CreateLoad(id());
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
    p.set(QStringLiteral("isStop"), flag(QStringLiteral("WP_TYF")) ? 1 : 0);
    p.set(QStringLiteral("deleted"), 0);
    p.set(QStringLiteral("shy"), text(QStringLiteral("wp_shy")));
    p.set(QStringLiteral("shrq"), value(QStringLiteral("wp_shrq")));
    p.set(QStringLiteral("shzt"), text(QStringLiteral("wp_shzt")));
    p.Save();

    // The item's own code as loaded is what other tables hold; a mirror that
    // had fallen behind names a second old code.
    QSet<QString> before;
    for (const QString& c : {itemCodeBefore, mirrorBefore})
        if (!c.isEmpty() && c != code)
            before.insert(c);
    for (const QString& c : std::as_const(before))
        carryCode(d, idValue(), c, code);
}

void TJC_WPINFO::AfterWrite()
{
    Database& d = db();
    EnsureDictionaryValue(d, DictType::Unit, text(QStringLiteral("WP_JLDW")));
    EnsureDictionaryValue(d, DictType::Region, text(QStringLiteral("wp_qy")));
    EnsureDictionaryValue(d, DictType::Buyer, text(QStringLiteral("wp_cgy")));

    const QString parent = parentCode();
    if (state() == New) {
        recountGainingParent(d, parent);
    } else if (parentChanged_) {
        RecountParent(d, Items(), oldParent_);
        recountGainingParent(d, parent);
        // The children follow under the new code (and theirs under them).
        if (!oldCode_.isEmpty()) {
            QList<qint64> children;
            {
                Rows r = d.exec(QStringLiteral("SELECT ID FROM JC_WPINFO WHERE WP_SJBM = ? ORDER BY WP_CCBM"), {oldCode_});
                while (r.next())
                    children << r.value(0).toLongLong();
            }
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
    const double upper = real(QStringLiteral("wp_xx2"));
    // A maximum of 0 means none: a minimum alone is allowed.
    if (!IsZero(upper, kQuantityScale) && Greater(lower, upper, kQuantityScale))
        RaiseError(QStringLiteral("下限不能大于上限!!!"));
    if (const qint64 warehouse = integer(QStringLiteral("wp_ckid")); warehouse > 0) {
        TRow limits(d, QStringLiteral("JC_KCSX"));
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
    CheckNone(QStringLiteral("JC_WPINFO"), QStringLiteral("wp_wpdmid = ? AND ID <> ?"), {id, id},
              QStringLiteral("已经在物料中发生了，故不能删除"));
    CheckNone(QStringLiteral("XS_DDSUB"), QStringLiteral("SUB_WPID = ?"), {id}, QStringLiteral("已经在销售订单中发生了，故不能删除"));
    CheckNone(QStringLiteral("JC_KHWPZL"), QStringLiteral("wpid = ?"), {id}, QStringLiteral("在物品价格表中已经产生了，故不能删除"));
    {
        Rows r = d.exec(QStringLiteral("SELECT COALESCE(w.WP_NO, '') FROM PtypeProdureDly p LEFT JOIN JC_WPINFO w ON w.ID = p.zwpid "
                                       "WHERE p.wpid = ? ORDER BY p.ID LIMIT 1"),
                        {id});
        if (r.next())
            RaiseError(QStringLiteral("料号: ") + r.value(0).toString() + QStringLiteral(" 发生了，故不能删除"));
    }
    CheckNone(QStringLiteral("PtypeProdureDly"), QStringLiteral("zwpid = ?"), {id}, QStringLiteral("已经在BOM清单发生了，故不能删除"));
    CheckNone(QStringLiteral("JC_WPINFO"), QStringLiteral("WP_SJBM = ?"), {code()}, QStringLiteral("有下级节点，故不能删除!!!"));
    CheckNone(QStringLiteral("KPSUB"), QStringLiteral("WPID = ?"), {id}, QStringLiteral("在开票资料中已经有发生的记录，故不能删除"));
    CheckNone(QStringLiteral("BOM"), QStringLiteral("SUBWPID = ?"), {id}, QStringLiteral("在物料清单中已经发生了，做不能删除!!!"));
    CheckNone(QStringLiteral("JC_WPZC"), QStringLiteral("wpzid = ? OR wpsubid = ?"), {id, id},
              QStringLiteral("已经在产品组成表中发生了，故不能删除!!!"));
    CheckNone(QStringLiteral("dbjlsub"), QStringLiteral("sub_wpid = ?"), {id}, QStringLiteral(" 已经有发生的记录故不能删除!!!"));

    // Limits of every warehouse go with the item, not only the default one's.
    d.exec(QStringLiteral("DELETE FROM JC_KCSX WHERE WPID = ?"), {id});
    d.exec(QStringLiteral("DELETE FROM jc_mrpbb WHERE wpid = ?"), {id});
    deletedParent_ = parentCode();
}

void TJC_WPINFO::AfterDelete()
{
    RecountParent(db(), Items(), deletedParent_);
    db().exec(QStringLiteral("DELETE FROM ptype WHERE ID = ?"), {idValue()});
    // A later item may get the same code; it must not inherit the grants.
    db().exec(QStringLiteral("DELETE FROM SYS_JBXXSQ WHERE LX = ? AND kzid = ?"), {QStringLiteral("物料"), idValue()});
}

void TJC_WPINFO::Approve(const QString& approver)
{
    if (text(QStringLiteral("wp_shzt")) == QStringLiteral("已审"))
        RaiseError(QStringLiteral("物料编号：") + text(QStringLiteral("WP_NO")) + QStringLiteral(" 已审了，不能再次审核"));
    setValue(QStringLiteral("wp_shzt"), QStringLiteral("已审"));
    setValue(QStringLiteral("wp_shy"), approver);
    setValue(QStringLiteral("wp_shrq"), db().serverDate());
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
    if (IsGroupMark(value(QStringLiteral("WP_SFXJ"))))
        RaiseError(QStringLiteral("含下级物料的不能停用"));
    if (flag(QStringLiteral("WP_TYF")))
        RaiseError(QStringLiteral("当前料号:") + text(QStringLiteral("WP_NO")) + QStringLiteral(" 已经停用了"));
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
    qint64 n = db.queryInt(QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM JC_WPINFO"));
    while (db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE WP_NO = ?"), {QString::number(n)}) > 0)
        ++n;
    return QString::number(n);
}

void TJC_WPINFO::FindOrCreate(bool masterDataRequired)
{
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
    if (d.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_DWINFO WHERE dw_mc = ?"), {region}) == 0)
        RaiseError(QStringLiteral("单位资料不存在"));
    if (const qint64 found = d.queryInt(QStringLiteral("SELECT ID FROM JC_WPINFO WHERE WP_MC = ? AND WP_XH = ? AND wp_qy = ? ORDER BY ID LIMIT 1"),
                                        {name, Database::textOrEmpty(model), region});
        found > 0) {
        CreateLoad(found);
        return;
    }
    QString category;
    {
        Rows r = d.exec(QStringLiteral("SELECT WP_CCBM FROM JC_WPINFO WHERE WP_MC = ? ORDER BY ID LIMIT 1"), {region});
        if (r.next())
            category = r.value(0).toString();
    }
    if (category.isEmpty()) {
        TJC_WPINFO group(d);
        group.setValue(QStringLiteral("WP_NO"), nextItemNumber(d));
        group.setName(region);
        group.setValue(QStringLiteral("WP_SJBM"), Root);
        group.Save();
        category = group.code();
    }
    setName(name);
    setValue(QStringLiteral("WP_NO"), nextItemNumber(d));
    setValue(QStringLiteral("WP_SJBM"), category);
    setValue(QStringLiteral("wp_sx"), ItemProperty::Purchased);
    Save();
}

// ---- entry window -------------------------------------------------------------------

ItemForm NewItemForm(const QString& parentCode)
{
    ItemForm f;
    f.parentCode = normParent(parentCode);
    return f;
}

ItemForm CopyForNew(const ItemForm& saved)
{
    ItemForm f = NewItemForm(saved.parentCode);
    f.number = saved.number;
    f.name = saved.name;
    f.model = saved.model;
    f.standard = saved.standard;
    f.unit = saved.unit;
    return f;
}

static void applyForm(TJC_WPINFO& w, const ItemForm& f)
{
    w.setValue(QStringLiteral("WP_NO"), f.number);
    w.setName(f.name);
    w.setValue(QStringLiteral("WP_XH"), f.model);
    w.setValue(QStringLiteral("WP_GG"), f.standard);
    w.setValue(QStringLiteral("WP_JLDW"), f.unit);
    w.setValue(QStringLiteral("WP_BZ"), f.description);
    w.setValue(QStringLiteral("wp_cpzy"), f.remarks);
    w.setValue(QStringLiteral("wp_cpbz"), f.brand);
    w.setValue(QStringLiteral("wp_hwh"), f.location);
    w.setValue(QStringLiteral("wp_sx"), f.property);
    w.setValue(QStringLiteral("wp_lx"), f.kind);
    w.setValue(QStringLiteral("wp_cplb"), f.category);
    w.setValue(QStringLiteral("wp_qy"), f.region);
    w.setValue(QStringLiteral("wp_cgy"), f.buyer);
    w.setValue(QStringLiteral("wp_cbhx"), f.costMethod);
    w.setValue(QStringLiteral("WP_LSJG"), f.salesPrice);
    w.setValue(QStringLiteral("wp_cgdj"), f.purchasePrice);
    w.setValue(QStringLiteral("WP_CBJG"), f.costPrice);
    w.setValue(QStringLiteral("WP_RGFY"), f.labourCost);
    w.setValue(QStringLiteral("wp_fdbl"), f.ratio);
    w.setValue(QStringLiteral("wp_aqkc"), f.safetyStock);
    w.setValue(QStringLiteral("wp_xx1"), f.lowerLimit);
    w.setValue(QStringLiteral("wp_xx2"), f.upperLimit);
    w.setValue(QStringLiteral("wp_dwid"), f.supplierId);
    w.setValue(QStringLiteral("wp_ckid"), f.warehouseId);
    w.setValue(QStringLiteral("wp_wpdmid"), f.dieId);
    w.setValue(QStringLiteral("wp_cgzq"), f.leadTime);
    w.setValue(QStringLiteral("wp_zzjlb"), f.zzjlb);
    w.setValue(QStringLiteral("WP_TYF"), f.stopped ? 1 : 0);
    w.setValue(QStringLiteral("WP_ISCPF"), f.product ? 1 : 0);
    w.setValue(QStringLiteral("wp_chk"), f.picked ? 1 : 0);
}

ItemForm LoadItemForm(Database& db, qint64 id, qint64 defaultWarehouseId)
{
    TJC_WPINFO w(db);
    loadOrRaise(w, id);
    ItemForm f;
    f.id = id;
    f.version = w.rowVersion();
    f.parentCode = w.parentCode();
    f.code = w.code();
    f.number = w.text(QStringLiteral("WP_NO"));
    f.name = w.text(QStringLiteral("WP_MC"));
    f.model = w.text(QStringLiteral("WP_XH"));
    f.standard = w.text(QStringLiteral("WP_GG"));
    f.unit = w.text(QStringLiteral("WP_JLDW"));
    f.description = w.text(QStringLiteral("WP_BZ"));
    f.remarks = w.text(QStringLiteral("wp_cpzy"));
    f.brand = w.text(QStringLiteral("wp_cpbz"));
    f.location = w.text(QStringLiteral("wp_hwh"));
    f.property = w.text(QStringLiteral("wp_sx"));
    f.kind = w.text(QStringLiteral("wp_lx"));
    f.category = w.text(QStringLiteral("wp_cplb"));
    f.region = w.text(QStringLiteral("wp_qy"));
    f.buyer = w.text(QStringLiteral("wp_cgy"));
    f.costMethod = w.text(QStringLiteral("wp_cbhx"));
    f.mnemonic = w.text(QStringLiteral("wp_zjm"));
    f.salesPrice = w.real(QStringLiteral("WP_LSJG"));
    f.purchasePrice = w.real(QStringLiteral("wp_cgdj"));
    f.costPrice = w.real(QStringLiteral("WP_CBJG"));
    f.labourCost = w.real(QStringLiteral("WP_RGFY"));
    f.ratio = w.real(QStringLiteral("wp_fdbl"));
    f.safetyStock = w.real(QStringLiteral("wp_aqkc"));
    f.lowerLimit = w.real(QStringLiteral("wp_xx1"));
    f.upperLimit = w.real(QStringLiteral("wp_xx2"));
    f.supplierId = w.integer(QStringLiteral("wp_dwid"));
    f.warehouseId = w.integer(QStringLiteral("wp_ckid"));
    f.dieId = w.integer(QStringLiteral("wp_wpdmid"));
    f.leadTime = int(w.integer(QStringLiteral("wp_cgzq")));
    f.zzjlb = int(w.integer(QStringLiteral("wp_zzjlb")));
    f.stopped = w.flag(QStringLiteral("WP_TYF"));
    f.product = w.flag(QStringLiteral("WP_ISCPF"));
    f.picked = w.flag(QStringLiteral("wp_chk"));
    f.approvalState = w.text(QStringLiteral("wp_shzt"));
    f.approver = w.text(QStringLiteral("wp_shy"));
    f.approvalDate = w.date(QStringLiteral("wp_shrq"));
    f.isCategory = IsGroupMark(w.value(QStringLiteral("WP_SFXJ")));
    if (f.warehouseId <= 0 && defaultWarehouseId > 0)
        f.warehouseId = defaultWarehouseId;
    if (f.supplierId > 0) {
        Rows r = db.exec(QStringLiteral("SELECT dw_no, dw_mc, dw_lxr FROM JC_DWINFO WHERE ID = ?"), {f.supplierId});
        if (r.next()) {
            f.supplierNumber = r.value(0).toString();
            f.supplierName = r.value(1).toString();
            f.supplierContact = r.value(2).toString();
        }
    }
    if (f.warehouseId > 0)
        f.warehouseName = db.scalar(QStringLiteral("SELECT CK_MC FROM JC_CKINFO WHERE ID = ?"), {f.warehouseId}).toString();
    if (f.dieId > 0) {
        Rows r = db.exec(QStringLiteral("SELECT WP_NO, WP_MC, WP_XH, WP_GG, WP_JLDW FROM JC_WPINFO WHERE ID = ?"), {f.dieId});
        if (r.next()) {
            f.dieNumber = r.value(0).toString();
            f.dieName = r.value(1).toString();
            f.dieModel = r.value(2).toString();
            f.dieStandard = r.value(3).toString();
            f.dieUnit = r.value(4).toString();
        }
    }
    return f;
}

// Every write of the item window and its dialogs needs "物品资料".
static void requireItemRight(Database& db, const Session& who) { RequirePermission(db, who, QStringLiteral("act_wpzl_ok")); }

qint64 SaveItem(Database& db, const Session& who, const ItemForm& form)
{
    qint64 id = 0;
    db.runAction([&] {
        requireItemRight(db, who);
        TJC_WPINFO w(db);
        if (form.id > 0) {
            loadOrRaise(w, form.id);
            w.expectVersion(form.version);
        } else {
            w.setValue(QStringLiteral("WP_SJBM"), normParent(form.parentCode));
        }
        applyForm(w, form);
        w.Save();
        id = w.idValue();
    });
    return id;
}

qint64 SaveItem(Database& db, const Session& who, TJC_WPINFO& record)
{
    db.runAction([&] {
        requireItemRight(db, who);
        record.Save();
    });
    return record.idValue();
}

bool ItemInUse(Database& db, qint64 id)
{
    return db.queryInt(QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM dbjlsub WHERE sub_wpid = ?)"
                                      " OR EXISTS (SELECT 1 FROM XS_DDSUB WHERE SUB_WPID = ?)"
                                      " OR EXISTS (SELECT 1 FROM PtypeProdureDly WHERE wpid = ?)"
                                      " OR EXISTS (SELECT 1 FROM SC_SCZLDSUB WHERE sub_wpid = ?)"
                                      " OR EXISTS (SELECT 1 FROM JC_KHWPZL WHERE wpid = ?) THEN 1 ELSE 0 END"),
                       {id, id, id, id, id})
           != 0;
}

qint64 FindOrCreateItem(Database& db, bool masterDataRequired, const QString& name, const QString& model, const QString& region)
{
    qint64 id = 0;
    db.runAction([&] {
        TJC_WPINFO w(db);
        w.setValue(QStringLiteral("WP_MC"), name);
        w.setValue(QStringLiteral("WP_XH"), model);
        w.setValue(QStringLiteral("wp_qy"), region);
        w.FindOrCreate(masterDataRequired);
        id = masterDataRequired ? 0 : w.idValue();
    });
    return id;
}

// ---- single commands ---------------------------------------------------------------

template <class F>
static void withItem(Database& db, const Session& who, qint64 id, F&& f)
{
    db.runAction([&] {
        requireItemRight(db, who);
        TJC_WPINFO w(db);
        loadOrRaise(w, id);
        f(w);
    });
}

void DeleteItem(Database& db, const Session& who, qint64 id)
{
    withItem(db, who, id, [](TJC_WPINFO& w) { w.Delete(); });
}

void StopItem(Database& db, const Session& who, qint64 id)
{
    withItem(db, who, id, [](TJC_WPINFO& w) { w.Stop(); });
}

void UnstopItem(Database& db, const Session& who, qint64 id)
{
    withItem(db, who, id, [](TJC_WPINFO& w) { w.Unstop(); });
}

void ApproveItem(Database& db, const Session& who, qint64 id)
{
    withItem(db, who, id, [&](TJC_WPINFO& w) { w.Approve(who.name); });
}

void CancelItemApproval(Database& db, const Session& who, qint64 id)
{
    withItem(db, who, id, [](TJC_WPINFO& w) { w.CancelApproval(); });
}

static bool hasLiveChildren(Database& db, const QString& code)
{
    return db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE WP_SJBM = ? AND COALESCE(WP_TYF, 0) = 0"), {code}) > 0;
}

void CheckItemSelectable(Database& db, qint64 id)
{
    TJC_WPINFO w(db);
    loadOrRaise(w, id);
    if (IsGroupMark(w.value(QStringLiteral("WP_SFXJ"))) || hasLiveChildren(db, w.code()))
        RaiseError(kCategoryRefusal);
}

void CheckProductionModuleAllowed(Database& db, qint64 id)
{
    TJC_WPINFO w(db);
    loadOrRaise(w, id);
    if (IsGroupMark(w.value(QStringLiteral("WP_SFXJ"))))
        RaiseError(QStringLiteral("有下一级节点了,故不能创建生产模块!!!"));
}

void CheckBomListAllowed(Database& db, qint64 id)
{
    if (id <= 0)
        RaiseError(QStringLiteral("有空记录存在，故不能新增"));
    TJC_WPINFO w(db);
    loadOrRaise(w, id);
    if (IsGroupMark(w.value(QStringLiteral("WP_SFXJ"))))
        RaiseError(QStringLiteral("有下级物料，不能创建BOM清单!!"));
    if (w.text(QStringLiteral("wp_sx")) == ItemProperty::Purchased)
        RaiseError(QStringLiteral("外购件没有BOM清单!!!"));
}

// ---- tree commands --------------------------------------------------------------------

void MoveItems(Database& db, const Session& who, const QList<qint64>& ids, const QString& targetParent)
{
    const QString target = normParent(targetParent);
    db.runAction([&] {
        requireItemRight(db, who);
        if (target != Root && db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE WP_CCBM = ?"), {target}) == 0)
            RaiseError(QStringLiteral("上级分类不存在"));
        for (qint64 id : ids) {
            TJC_WPINFO w(db);
            loadOrRaise(w, id);
            if (w.parentCode() == target)
                continue;
            // Only plain items travel along, one level deep. A child that has
            // children of its own counts as a category whatever its mark says.
            if (db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO c WHERE c.WP_SJBM = ? AND (c.WP_SFXJ = '*' OR EXISTS "
                                           "(SELECT 1 FROM JC_WPINFO g WHERE g.WP_SJBM = c.WP_CCBM))"),
                            {w.code()})
                > 0)
                RaiseError(QStringLiteral("含有下级目录不能复制"));
            // The save gives the item the next code under the target and takes
            // its children along.
            w.setValue(QStringLiteral("WP_SJBM"), target);
            w.Save();
        }
    });
}

int RepairItemCodes(Database& db, const Session& who)
{
    requireItemRight(db, who);
    return RepairMarks(db, Items());
}

// ---- batch commands ---------------------------------------------------------------------

// Runs one row of a batch; a refusal is raised again with the row named.
template <class F>
static void namedRow(int index, const QString& label, F&& f)
{
    try {
        f();
    } catch (const DbError& e) {
        if (e.transient())
            throw;  // the action runs again
        RaiseError(QStringLiteral("第%1行(%2)：%3").arg(index + 1).arg(label, e.message()));
    } catch (const Error& e) {
        RaiseError(QStringLiteral("第%1行(%2)：%3").arg(index + 1).arg(label, e.message()));
    }
}

// The item's number, or its ID when it is gone.
static QString labelOf(Database& db, qint64 id)
{
    const QVariant n = db.scalar(QStringLiteral("SELECT WP_NO FROM JC_WPINFO WHERE ID = ?"), {id});
    return n.isValid() ? n.toString() : QString::number(id);
}

void BatchChangeItems(Database& db, const Session& who, const QList<ItemBatchRow>& rows)
{
    db.runAction([&] {
        requireItemRight(db, who);
        for (int i = 0; i < rows.size(); ++i) {
            const ItemBatchRow& row = rows.at(i);
            namedRow(i, row.number, [&] {
                TJC_WPINFO w(db);
                loadOrRaise(w, row.id);
                w.setValue(QStringLiteral("WP_NO"), row.number);
                w.setName(row.name);
                w.setValue(QStringLiteral("WP_XH"), row.model);
                w.setValue(QStringLiteral("WP_GG"), row.standard);
                w.setValue(QStringLiteral("WP_JLDW"), row.unit);
                w.Save();
            });
        }
    });
}

void BatchDeleteItems(Database& db, const Session& who, const QList<qint64>& ids)
{
    db.runAction([&] {
        requireItemRight(db, who);
        QStringList numbers, codes;
        for (qint64 id : ids) {
            numbers << labelOf(db, id);
            codes << db.scalar(QStringLiteral("SELECT WP_CCBM FROM JC_WPINFO WHERE ID = ?"), {id}).toString();
        }
        // Deeper codes first, so a selected child goes before its selected parent.
        QList<int> order;
        for (int i = 0; i < ids.size(); ++i)
            order << i;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return codes.at(a).size() > codes.at(b).size(); });
        for (int i : std::as_const(order))
            namedRow(i, numbers.at(i), [&] {
                TJC_WPINFO w(db);
                loadOrRaise(w, ids.at(i));
                w.Delete();
            });
    });
}

void BatchSetSafetyStock(Database& db, const Session& who, const QList<qint64>& ids, double safetyStock)
{
    db.runAction([&] {
        requireItemRight(db, who);
        for (int i = 0; i < ids.size(); ++i)
            namedRow(i, labelOf(db, ids.at(i)), [&] {
                TJC_WPINFO w(db);
                loadOrRaise(w, ids.at(i));
                w.setValue(QStringLiteral("wp_aqkc"), safetyStock);
                w.Write();
            });
    });
}

int ImportFromPtype(Database& db, const Session& who)
{
    int added = 0;
    db.runAction([&] {
        requireItemRight(db, who);
        added = 0;
        struct Source {
            qint64 id;
            QString number, name, model, standard, unit, code, parent;
            bool stopped;
        };
        QList<Source> rows;
        {
            Rows r = db.exec(QStringLiteral("SELECT ID, pusercode, pfullname, Type, Standard, Unit1, ptypeid, ParId, isStop "
                                            "FROM ptype ORDER BY ptypeid, ID"));
            while (r.next())
                rows.append({r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                             r.value(4).toString(), r.value(5).toString(), r.value(6).toString().trimmed(),
                             r.value(7).toString().trimmed(), r.value(8).toInt() != 0});
        }
        QSet<QString> parents;
        for (const Source& s : std::as_const(rows)) {
            if (s.code.isEmpty())
                continue;  // no place in the tree
            if (db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE ID = ? OR WP_CCBM = ? OR WP_NO = ?"),
                            {s.id, s.code, Database::textOrEmpty(s.number)})
                > 0)
                continue;
            TJC_WPINFO w(db);
            w.setId(s.id);
            w.setValue(QStringLiteral("WP_NO"), s.number);
            w.setValue(QStringLiteral("WP_MC"), s.name);
            w.setValue(QStringLiteral("WP_XH"), s.model);
            w.setValue(QStringLiteral("WP_GG"), s.standard);
            w.setValue(QStringLiteral("WP_JLDW"), s.unit);
            w.setValue(QStringLiteral("WP_CCBM"), s.code);
            w.setValue(QStringLiteral("WP_SJBM"), normParent(s.parent));
            w.setValue(QStringLiteral("WP_CS"), CodeLevel(s.code));
            w.setValue(QStringLiteral("WP_TYF"), s.stopped ? 1 : 0);
            w.setValue(QStringLiteral("wp_sx"), ItemProperty::Purchased);
            try {
                w.Write();
            } catch (const DbError& e) {
                if (e.transient())
                    throw;
                RaiseError(QStringLiteral("ptype ID %1(%2)：%3").arg(s.id).arg(s.number, e.message()));
            } catch (const Error& e) {
                RaiseError(QStringLiteral("ptype ID %1(%2)：%3").arg(s.id).arg(s.number, e.message()));
            }
            parents.insert(normParent(s.parent));
            parents.insert(s.code);
            ++added;
        }
        // Categories among the copied rows show in the tree only when marked.
        for (const QString& p : std::as_const(parents))
            RecountParent(db, Items(), p);
    });
    return added;
}

// ---- spreadsheets -------------------------------------------------------------------------

namespace {

enum SheetColumn { ColNumber = 0, ColName = 1, ColStandard = 2, ColModel = 3, ColPrice = 4, ColUnit = 5 };

QString columnLabel(int column)
{
    static const char* const names[] = {"物品编号", "物品名称", "规格", "型号", "采购价", "计量单位"};
    return QStringLiteral("%1列(%2)").arg(QChar(u'A' + column)).arg(QString::fromUtf8(names[column]));
}

QString cellText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
        return QLocale::c().toString(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    default:
        return v.toString().trimmed();
    }
}

QVariant cell(const QVariantList& row, int column) { return column < row.size() ? row.at(column) : QVariant(); }

bool emptyRow(const QVariantList& row)
{
    for (const QVariant& v : row)
        if (!cellText(v).isEmpty())
            return false;
    return true;
}

// Calls f(row, sheet row number) for each row of data; an empty row is a failure of its own.
template <class F>
void forEachDataRow(const SheetData& sheet, SheetImportResult& result, F&& f)
{
    result.rows = int(sheet.rows.size());
    for (int i = 0; i < sheet.rows.size(); ++i) {
        const QVariantList& row = sheet.rows.at(i);
        const int sheetRow = i + 2;  // the headers are row 1
        if (emptyRow(row))
            result.failures.append({sheetRow, QString(), QStringLiteral("空行，没有数据")});
        else
            f(row, sheetRow);
    }
}

void checkSheet(const SheetData& sheet, const QList<int>& needed)
{
    if (sheet.headers.isEmpty())
        RaiseError(QStringLiteral("表格是空的，没有可处理的数据"));
    QStringList missing;
    for (int c : needed)
        if (c >= sheet.headers.size())
            missing << columnLabel(c);
    if (!missing.isEmpty())
        RaiseError(QStringLiteral("表格缺少列：") + missing.join(QStringLiteral("、")) + QStringLiteral("（第1行为标题，各列依次为：")
                   + ItemSheetLayout().join(QStringLiteral("，")) + QStringLiteral("）"));
    if (sheet.rows.isEmpty())
        RaiseError(QStringLiteral("表格中没有数据行"));
}

// Runs one row as an action of its own and records a refusal.
template <class F>
void runRow(Database& db, SheetImportResult& result, int sheetRow, F&& f)
{
    try {
        qint64 id = 0;
        db.runAction([&] { id = f(); });
        ++result.succeeded;
        result.ids << id;
    } catch (const Error& e) {
        QString column;
        if (e.message() == kDuplicateNumber)
            column = columnLabel(ColNumber);
        else if (e.message() == kNameEmpty)
            column = columnLabel(ColName);
        result.failures.append({sheetRow, column, e.message()});
    }
}

}  // namespace

QString SheetRowMessage::text() const
{
    QString s = QStringLiteral("第%1行").arg(row);
    if (!column.isEmpty())
        s += QLatin1Char(' ') + column;
    return s + QStringLiteral("：") + message;
}

QString SheetImportResult::report() const
{
    if (allSucceeded())
        return QStringLiteral("处理成功");
    QStringList lines;
    for (const SheetRowMessage& m : failures)
        lines << m.text();
    return lines.join(QLatin1Char('\n'));
}

QStringList ItemSheetLayout()
{
    return {QStringLiteral("0：物品编号"), QStringLiteral("1：物品名称"), QStringLiteral("2：规格"), QStringLiteral("3：型号"),
            QStringLiteral("4：采购价（仅更新价格时读取）"), QStringLiteral("5：计量单位")};
}

SheetImportResult ImportItemsFromSheet(Database& db, const Session& who, const SheetData& sheet, const QString& parentCode)
{
    requireItemRight(db, who);
    checkSheet(sheet, {ColNumber, ColName, ColStandard, ColModel, ColUnit});
    const QString parent = normParent(parentCode);
    if (parent != Root && db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE WP_CCBM = ?"), {parent}) == 0)
        RaiseError(QStringLiteral("上级分类不存在"));
    SheetImportResult result;
    forEachDataRow(sheet, result, [&](const QVariantList& row, int sheetRow) {
        runRow(db, result, sheetRow, [&] {
            TJC_WPINFO w(db);
            w.setValue(QStringLiteral("WP_SJBM"), parent);
            w.setValue(QStringLiteral("WP_NO"), cellText(cell(row, ColNumber)));
            w.setName(cellText(cell(row, ColName)));
            w.setValue(QStringLiteral("WP_GG"), cellText(cell(row, ColStandard)));
            w.setValue(QStringLiteral("WP_XH"), cellText(cell(row, ColModel)));
            w.setValue(QStringLiteral("WP_JLDW"), cellText(cell(row, ColUnit)));
            w.setValue(QStringLiteral("wp_sx"), ItemProperty::Purchased);
            w.Save();
            return w.idValue();
        });
    });
    return result;
}

SheetImportResult ImportItemsFromSpreadsheet(Database& db, const Session& who, const QString& path, const QString& parentCode)
{
    return ImportItemsFromSheet(db, who, ReadSpreadsheet(path), parentCode);
}

SheetImportResult UpdateItemsFromSheet(Database& db, const Session& who, const SheetData& sheet)
{
    requireItemRight(db, who);
    // The price is read from column E, the one column of the layout the item
    // import leaves alone.
    checkSheet(sheet, {ColNumber, ColName, ColPrice});
    SheetImportResult result;
    forEachDataRow(sheet, result, [&](const QVariantList& row, int sheetRow) {
        const QString number = cellText(cell(row, ColNumber));
        const QVariant rawPrice = cell(row, ColPrice);
        const QString priceText = cellText(rawPrice);
        bool ok = false;
        double price = 0;
        if (rawPrice.typeId() == QMetaType::Double || rawPrice.typeId() == QMetaType::LongLong || rawPrice.typeId() == QMetaType::Int) {
            price = rawPrice.toDouble();
            ok = true;
        } else if (!priceText.isEmpty()) {
            price = QLocale::c().toDouble(priceText, &ok);
        }
        if (!ok) {
            result.failures.append({sheetRow, columnLabel(ColPrice),
                                    priceText.isEmpty() ? QStringLiteral("采购价为空")
                                                        : QStringLiteral("“%1”不是数字").arg(priceText)});
            return;
        }
        if (number.isEmpty()) {
            result.failures.append({sheetRow, columnLabel(ColNumber), QStringLiteral("物品编号为空")});
            return;
        }
        const qint64 id = db.queryInt(QStringLiteral("SELECT ID FROM JC_WPINFO WHERE WP_NO = ?"), {number});
        if (id <= 0) {
            result.failures.append({sheetRow, columnLabel(ColNumber), QStringLiteral("物品编号“%1”不存在").arg(number)});
            return;
        }
        runRow(db, result, sheetRow, [&] {
            TJC_WPINFO w(db);
            loadOrRaise(w, id);
            w.setName(cellText(cell(row, ColName)));
            w.setValue(QStringLiteral("wp_cgdj"), TKVRTOOL::RoundByFormat(QStringLiteral("0.00"), price));
            w.Save();
            return id;
        });
    });
    return result;
}

SheetImportResult UpdateItemsFromSpreadsheet(Database& db, const Session& who, const QString& path)
{
    return UpdateItemsFromSheet(db, who, ReadSpreadsheet(path));
}

// ---- list queries -------------------------------------------------------------------------

static ItemQuery listQuery(const QString& where, QVariantList values, const Session& who, const QString& order)
{
    const SqlCondition scope = ItemScope(who, QStringLiteral("a.WP_CCBM"));
    values += scope.values;
    return {QStringLiteral("SELECT a.ID, a.WP_NO, a.wp_sx, a.WP_XH, a.WP_MC, a.WP_GG, a.WP_TYF, a.WP_BZ, a.wp_hwh, a.wp_cplb, a.WP_JLDW, "
                           "a.WP_SFXJ, a.WP_SJBM, a.WP_CCBM, a.wp_aqkc, a.wp_chk, d.dw_no, d.dw_mc, c.WP_MC AS wp_mc1 "
                           "FROM JC_WPINFO a LEFT JOIN JC_WPINFO c ON c.WP_CCBM = a.WP_SJBM LEFT JOIN JC_DWINFO d ON d.ID = a.wp_dwid "
                           "WHERE ")
                + where + scope.sql + QStringLiteral(" ORDER BY ") + order + QStringLiteral(", a.ID"),  // the id breaks ties: pages never overlap
            values};
}

ItemQuery ItemListQuery(const Session& who, const QString& parentCode)
{
    return listQuery(QStringLiteral("a.WP_SJBM = ? AND COALESCE(a.WP_TYF, 0) = 0"), {normParent(parentCode)}, who,
                     QStringLiteral("a.WP_CCBM"));
}

ItemQuery AllItemsQuery(const Session& who)
{
    return listQuery(QStringLiteral("COALESCE(a.WP_TYF, 0) = 0"), {}, who, QStringLiteral("a.WP_CCBM"));
}

ItemQuery StoppedItemsQuery(const Session& who)
{
    const SqlCondition scope = ItemScope(who, QStringLiteral("WP_CCBM"));
    return {QStringLiteral("SELECT ID, WP_NO, WP_MC, WP_XH, WP_GG FROM JC_WPINFO WHERE WP_TYF = 1") + scope.sql
                + QStringLiteral(" ORDER BY WP_NO"),
            scope.values};
}

QList<TreeNode> ItemTreeChildren(Database& db, const Session& who, const QString& parentCode)
{
    return ChildNodes(db, Items(), normParent(parentCode), true, ItemScope(who, QStringLiteral("WP_CCBM"), true));
}

ItemQuery ItemPriceQuery(qint64 itemId)
{
    return {QStringLiteral("SELECT p.id, p.dwid, d.dw_no, d.dw_mc, p.khlb, p.djrq, p.wpdj, p.wpbhsdj, p.zkl, p.wpsl, p.bz "
                           "FROM JC_KHWPZL p LEFT JOIN JC_DWINFO d ON d.ID = p.dwid WHERE p.wpid = ? ORDER BY p.djrq, p.id"),
            {itemId}};
}

static ItemQuery chooserQuery(const QString& where, QVariantList values, const Session& who)
{
    const SqlCondition scope = ItemScope(who, QStringLiteral("v.ptypeid"));
    values += scope.values;
    return {QStringLiteral("SELECT v.id, v.sfxj, v.ptypeid, v.parid, v.pusercode, v.pfullname, v.standard, v.type, v.unit1, "
                           "CASE WHEN EXISTS (SELECT 1 FROM JC_WPINFO k WHERE k.WP_SJBM = v.ptypeid AND COALESCE(k.WP_TYF, 0) = 0) "
                           "THEN 1 ELSE 0 END AS haschildren FROM view_jc_wpinfo1 v WHERE ")
                + where + scope.sql + QStringLiteral(" ORDER BY v.pusercode, v.id"),
            values};
}

ItemQuery ItemChooserQuery(const Session& who, const QString& parentCode)
{
    return chooserQuery(QStringLiteral("v.parid = ? AND v.isstop = 0"), {normParent(parentCode)}, who);
}

ItemQuery ItemChooserSearchQuery(const Session& who, const QString& text)
{
    const QString like = QStringLiteral("%") + text.trimmed() + QStringLiteral("%");
    return chooserQuery(QStringLiteral("(v.pusercode LIKE ? OR v.pfullname LIKE ?) AND v.isstop = 0 AND v.sfxj <> '*'"), {like, like}, who);
}

ItemQuery PlainItemsQuery(const Session& who)
{
    const SqlCondition scope = ItemScope(who);
    return {QStringLiteral("SELECT 0 AS wp_chk, WP_NO, WP_MC, WP_XH, WP_GG, WP_JLDW, "
                           "COALESCE(WP_NO, '') || ' ' || COALESCE(WP_MC, '') || ' ' || COALESCE(WP_XH, '') AS KEYS, ID "
                           "FROM JC_WPINFO WHERE COALESCE(WP_SFXJ, '') <> '*' AND COALESCE(WP_TYF, 0) = 0")
                + scope.sql + QStringLiteral(" ORDER BY WP_NO"),
            scope.values};
}

}  // namespace hl
