/*
 * Keeps the business-unit records (suppliers, customers, outside processors) in a code tree and
 * builds the save, delete, move, list, chooser and spreadsheet-import operations on them.
 * TJC_DWINFO's write and delete hooks hold the tree rules. BeforeWrite normalizes name, kind and
 * parent and draws a child code. AfterWrite carries a changed code to the subtree and to
 * unit-scope grants, then recounts parents, and BeforeDelete refuses while other tables name the
 * unit. The free functions check rights, load a record into a UnitForm, copy it back and save
 * inside db.runAction, rewriting the unit's item-price lines in JC_DWWP as a whole. Import turns
 * each sheet row into a UnitForm, saves it through SaveUnit and collects per-row results.
 */
#include "masterdata/units.h"

#include "data/doctypes.h"
#include "db/ids.h"
#include "data/toolkit.h"
#include "masterdata/codetree.h"
#include "masterdata/items.h"
#include "security/datascope.h"
#include "security/permissions.h"

namespace hl {

using CodeTrees::Root;

// Any value that is not one of the three kind constants, an empty one included, is returned
// unchanged, so stored text that isn't recognized still shows.
QString UnitKindName(const QString& kind)
{
    if (kind == UnitKind::Supplier)
        return QStringLiteral("供应商");
    if (kind == UnitKind::Customer)
        return QStringLiteral("客户");
    if (kind == UnitKind::Outsourcer)
        return QStringLiteral("委外");
    return kind;
}

QString UnitKindFromText(const QString& text)
{
    // After trimming, accepts either a kind constant in any letter case or its exact display name
    // and returns the constant; anything else gives an empty string, which BeforeWrite refuses and
    // the import reports.
    const QString t = text.trimmed();
    for (const QString& k : {UnitKind::Supplier, UnitKind::Customer, UnitKind::Outsourcer})
        if (t.compare(k, Qt::CaseInsensitive) == 0 || t == UnitKindName(k))
            return k;
    return QString();
}

static QDate dateOf(const QVariant& v)
{
    // Null and invalid values, and any date that TKVRTOOL::IsEmptyDate marks, all come back as a
    // null QDate, so callers need only test isValid.
    if (v.isNull() || !v.isValid())
        return {};
    // A string keeps only its first ten characters, so a value with a time part still parses as an
    // ISO date.
    const QDate d = v.typeId() == QMetaType::QString ? QDate::fromString(v.toString().left(10), Qt::ISODate) : v.toDate();
    return TKVRTOOL::IsEmptyDate(d) ? QDate() : d;
}

// ---- TJC_DWINFO --------------------------------------------------------------

TJC_DWINFO::TJC_DWINFO(Database& db) : Tbase(db, QStringLiteral("JC_DWINFO")) { CreateNew(); }

void TJC_DWINFO::DefaultValues()
{
    // A new unit starts under the tree root with an empty group mark, which the leaf lists and the
    // chooser treat as a leaf.
    setValue(QStringLiteral("dw_sjbm"), Root);
    setValue(QStringLiteral("dw_sfxj"), QString(QLatin1String("")));
}

void TJC_DWINFO::setName(const QString& name)
{
    // Trimming first means a name of blanks is refused like an empty one.
    const QString n = name.trimmed();
    if (n.isEmpty())
        RaiseError(QStringLiteral("单位名称不能为空!!!"));
    setValue(QStringLiteral("dw_mc"), n);
}

void TJC_DWINFO::RegenerateMnemonic()
{
    // Uses the same rule as BeforeWrite: pinyin initials of the stored name, cut to 50 characters;
    // Write stores the record at once.
    setValue(QStringLiteral("dw_zjm"), TKVRTOOL::PinyinInitials(text(QStringLiteral("dw_mc"))).left(50));
    Write();
}

// A unit with business cannot become a group: documents must name a leaf.
void TJC_DWINFO::checkParent(const QString& parent)
{
    // The root can always take children, so none of the checks below apply to it.
    if (parent == Root)
        return;
    // Prefix test on the code as loaded: with own code 0102, a parent 010203 lies in the unit's
    // own subtree and is refused; a new unit has no code yet and skips the test.
    const QString own = loaded() ? loadedValue(QStringLiteral("dw_bcbm")).toString() : QString();
    if (!own.isEmpty() && parent.startsWith(own))
        RaiseError(QStringLiteral("单位不能放到自己的下级"));
    // When several rows share a code, the lowest ID is taken as the parent.
    const QVariant parentId = db().scalar(QStringLiteral("SELECT ID FROM JC_DWINFO WHERE dw_bcbm = ? ORDER BY ID"), {parent});
    if (!parentId.isValid() || parentId.isNull())
        RaiseError(QStringLiteral("上级单位不存在"));
    // These checks use the parent's id rather than its code, since invoices, orders and documents
    // name units by DWID.
    CheckNone(QStringLiteral("KP"), QStringLiteral("DWID = ?"), {parentId}, QStringLiteral("已经在发票管理中发生了，做不能分类"));
    CheckNone(QStringLiteral("XS_DD"), QStringLiteral("DWID = ?"), {parentId}, QStringLiteral("在订单中已经发生，估不能分类"));
    CheckNone(QStringLiteral("dbjl"), QStringLiteral("DWID = ?"), {parentId}, QStringLiteral("在单据中已经发生，估不能分类"));
}

void TJC_DWINFO::BeforeWrite()
{
    Database& d = db();
    const bool isNew = !loaded();
    // Re-applied to the current value so that a name set directly with setValue is trimmed and
    // checked too; the duplicate check and mnemonic below use the result.
    setName(text(QStringLiteral("dw_mc")));
    const QString name = text(QStringLiteral("dw_mc"));
    // A blank parent is stored as the root, so the move test below compares normalized values.
    QString parent = text(QStringLiteral("dw_sjbm")).trimmed();
    if (parent.isEmpty())
        parent = Root;
    setValue(QStringLiteral("dw_sjbm"), parent);

    // An empty number follows the id, which is therefore drawn now.
    if (isNew && text(QStringLiteral("dw_no")).trimmed().isEmpty()) {
        // An id set before the save is kept; otherwise the table's next key is drawn now so that
        // dw_no can be its decimal text, e.g. id 57 gives number "57".
        if (id().isNull() || idValue() == 0)
            setId(NextId(d, table().name, table().keyColumn()));
        setValue(QStringLiteral("dw_no"), QString::number(idValue()));
    }

    // Stored as the constant, so a display name typed by a user or read from a sheet is normalized
    // before writing.
    const QString kind = UnitKindFromText(text(QStringLiteral("dw_lx")));
    if (kind.isEmpty())
        RaiseError(QStringLiteral("单位类型必须选择"));
    setValue(QStringLiteral("dw_lx"), kind);

    const QString ownCode = loadedValue(QStringLiteral("dw_bcbm")).toString();
    // Kind is frozen once other units sit under this one. The old kind also goes through
    // UnitKindFromText, so a display name and its constant count as the same kind.
    if (!isNew && !ownCode.isEmpty() && kind != UnitKindFromText(loadedValue(QStringLiteral("dw_lx")).toString())
        && d.queryInt(QStringLiteral("SELECT COUNT(ID) FROM JC_DWINFO WHERE dw_sjbm = ?"), {ownCode}) > 0)
        RaiseError(QStringLiteral("有下代码，单位性质不能修改"));

    // A new unit, or one that changes parent, gets the next code there.
    const bool moved = !isNew && parent != loadedValue(QStringLiteral("dw_sjbm")).toString();
    if (isNew || moved) {
        // checkParent runs before the lock and the code draw, so a refused parent draws no code;
        // an edit that keeps its parent keeps its code and takes no lock.
        checkParent(parent);
        LockCodeTree(d, CodeTrees::Units());
        setValue(QStringLiteral("dw_bcbm"), NextChildCode(d, CodeTrees::Units(), parent));
    }

    // Recomputed on every write, so a hand-edited mnemonic does not survive a save.
    setValue(QStringLiteral("dw_zjm"), TKVRTOOL::PinyinInitials(name).left(50));

    // A record without an id compares against 0, so no existing row is left out of the
    // duplicate-name count.
    const QVariant self = id().isNull() ? QVariant(0) : id();
    if (d.queryInt(QStringLiteral("SELECT COUNT(ID) FROM JC_DWINFO WHERE dw_mc = ? AND ID <> ?"), {name, self}) > 0)
        RaiseError(QStringLiteral("单位名称有重复，估不能保存"));
}

void TJC_DWINFO::AfterWrite()
{
    Database& d = db();
    // These are the values just written; the former code and parent below come from loadedValue.
    const QString parent = text(QStringLiteral("dw_sjbm"));
    const QString code = text(QStringLiteral("dw_bcbm"));
    if (loaded()) {
        const QString oldCode = loadedValue(QStringLiteral("dw_bcbm")).toString();
        if (!oldCode.isEmpty() && oldCode != code) {
            // The subtree and the scope grants that hold the old code follow it.
            const int n = int(oldCode.size());
            // SQL SUBSTR is 1-based, so position n+1 is the text after the old prefix. With old
            // code 0102 (n = 4) and new code 0305, a descendant 010203 becomes 030503 and its
            // parent 0102 becomes 0305. LENGTH > n leaves out the unit's own row, which the write
            // already set, and the BumpRowVersion fragment is added to each changed row.
            d.exec(QStringLiteral("UPDATE JC_DWINFO SET dw_bcbm = CAST(? AS TEXT) || SUBSTR(dw_bcbm, ?), "
                                  "dw_sjbm = CAST(? AS TEXT) || SUBSTR(dw_sjbm, ?), %1 "
                                  "WHERE SUBSTR(dw_bcbm, 1, ?) = ? AND LENGTH(dw_bcbm) > ?")
                       .arg(BumpRowVersion()),
                   {code, n + 1, code, n + 1, n, oldCode, n});
            // Unit-scope grants whose code starts with the old code get the new prefix the same
            // way; with no length test, the unit's own grant moves too.
            d.exec(QStringLiteral("UPDATE SYS_JBXXSQ SET kzmm = CAST(? AS TEXT) || SUBSTR(kzmm, ?), %1 WHERE LX = ? AND SUBSTR(kzmm, 1, ?) = ?")
                       .arg(BumpRowVersion()),
                   {code, n + 1, ScopeKind::Unit, n, oldCode});
        }
    }
    // The new parent is always recounted, the old one only when the parent changed.
    RecountParent(d, CodeTrees::Units(), parent);
    const QString oldParent = loaded() ? loadedValue(QStringLiteral("dw_sjbm")).toString() : QString();
    if (!oldParent.isEmpty() && oldParent != parent)
        RecountParent(d, CodeTrees::Units(), oldParent);
}

// Everything that names a unit by id; the refusal says where.
void TJC_DWINFO::refuseWhileUsed()
{
    struct Use {
        const char* table;
        QString condition;
        QString message;
    };
    // Each entry pairs a table with a condition on the unit id, checked in list order, so the
    // first table that still names the unit gives the message. XS_DD is checked twice, split on
    // djlx, so purchase and sales orders are reported apart; COALESCE counts a null djlx as sales.
    static const QList<Use> uses = {
        {"KP", "DWID = ?", QStringLiteral("在开票单中已经有发生，估不能删除")},
        {"dbjl", "DWID = ?", QStringLiteral("在单据中已经有发生，估不能删除")},
        {"XS_DD", QStringLiteral("DWID = ? AND COALESCE(djlx, 0) <> %1").arg(DocKinds::PurchaseOrder), QStringLiteral("销售订单中已经有发生，估不能删除")},
        {"XS_DD", QStringLiteral("DWID = ? AND djlx = %1").arg(DocKinds::PurchaseOrder), QStringLiteral("采购订单中已经有发生，估不能删除")},
        {"ZW_ZWJL", "DWID = ?", QStringLiteral("在应收应付账中已经有发生，估不能删除")},
        {"ZW_ZWJLF", "DWID = ?", QStringLiteral("在发票应收应付账中已经有发生，估不能删除")},
        {"CW_JCJL", "dwid = ?", QStringLiteral("在销售明细账中已经有发生，估不能删除")},
        {"CW_JCJL1", "dwid = ?", QStringLiteral("在采购明细账中已经有发生，估不能删除")},
        {"sfd", "DWID = ?", QStringLiteral("在收付款单中已经有发生，估不能删除")},
        {"JC_KHWPZL", "dwid = ?", QStringLiteral("在客户物料价格表中,已经有发生")},
        {"JC_GKJGB", "DWID = ?", QStringLiteral("在订单价格记录中已经有发生，估不能删除")},
    };
    for (const Use& u : uses)
        CheckNone(QString::fromLatin1(u.table), u.condition, {id()}, u.message);
}

// A customer's items are filed under a top-level category of its name; the
// category goes with the unit when it is the only one of that name.
void TJC_DWINFO::deleteRegionCategory()
{
    QList<qint64> ids;
    // Only top-level items whose name equals the unit's name are candidates.
    Rows r = db().exec(QStringLiteral("SELECT ID FROM JC_WPINFO WHERE WP_MC = ? AND WP_SJBM = ?"), {text(QStringLiteral("dw_mc")), Root});
    while (r.next())
        ids << r.value(0).toLongLong();
    // With no match, or with several items of that name, nothing is deleted.
    if (ids.size() == 1) {
        TJC_WPINFO item(db());
        // Deleted through TJC_WPINFO, so the item class's own delete handling applies to the
        // category.
        if (item.CreateLoad(ids.first()))
            item.Delete();
    }
}

void TJC_DWINFO::BeforeDelete()
{
    Database& d = db();
    const QString code = text(QStringLiteral("dw_bcbm"));
    const QString name = text(QStringLiteral("dw_mc"));
    // A unit without a code cannot be anyone's parent code, so the child check is skipped.
    if (!code.isEmpty())
        CheckNone(QStringLiteral("JC_DWINFO"), QStringLiteral("dw_sjbm = ?"), {code}, QStringLiteral("有下级节点，故不能删除!!!"));
    refuseWhileUsed();
    // Only when tdblink's masterDataRequired is false. This runs before the item checks below, so
    // a category just removed does not block the delete.
    if (!tdblink(d).masterDataRequired())
        deleteRegionCategory();
    // Any item still named after the unit, or carrying its name in wp_qy, blocks the delete at any
    // level of the item tree.
    CheckNone(QStringLiteral("JC_WPINFO"), QStringLiteral("WP_MC = ?"), {name}, QStringLiteral("在物料资料库中已经发生了，故不能更改"));
    CheckNone(QStringLiteral("JC_WPINFO"), QStringLiteral("wp_qy = ?"), {name}, QStringLiteral("在物料资料库中已经发生了，故不能更改"));
    // The unit's name is also removed from the JC_QTLX values of type "区域".
    d.exec(QStringLiteral("DELETE FROM JC_QTLX WHERE SVALUE = ? AND ZDLX = ?"), {name, QStringLiteral("区域")});
}

void TJC_DWINFO::AfterDelete()
{
    Database& d = db();
    // The former parent is recounted once this row is gone.
    RecountParent(d, CodeTrees::Units(), text(QStringLiteral("dw_sjbm")));
    // Rows in JC_RYXX keyed to this unit, and its item-price lines, go with it.
    d.exec(QStringLiteral("DELETE FROM JC_RYXX WHERE dwid = ?"), {id()});
    d.exec(QStringLiteral("DELETE FROM JC_DWWP WHERE dwid = ?"), {id()});
    // A later unit may get the same code; the grant must not pass to it.
    d.exec(QStringLiteral("DELETE FROM SYS_JBXXSQ WHERE LX = ? AND kzid = ?"), {ScopeKind::Unit, id()});
}

// ---- TJC_DWWP ----------------------------------------------------------------

TJC_DWWP::TJC_DWWP(Database& db) : Tbase(db, QStringLiteral("JC_DWWP")) { CreateNew(); }

// A new item-price line is dated with the server date unless the caller sets one.
void TJC_DWWP::DefaultValues() { setValue(QStringLiteral("djrq"), db().serverDate()); }

void TJC_DWWP::BeforeWrite()
{
    // A line must name its item by a positive id.
    if (integer(QStringLiteral("wpid")) <= 0)
        RaiseError(QStringLiteral("物品为空，估不能保存"));
    // A date cleared after creation is set back to the server date.
    if (value(QStringLiteral("djrq")).isNull())
        setValue(QStringLiteral("djrq"), db().serverDate());
}

// ---- entry window --------------------------------------------------------------

UnitForm NewUnitForm(const QString& kind, const QString& parentCode)
{
    UnitForm f;
    f.kind = kind;
    // An empty parent means the root, and the print layout starts at the first format.
    f.parentCode = parentCode.isEmpty() ? Root : parentCode;
    f.printLayout = QStringLiteral("打印格式一");
    return f;
}

UnitForm LoadUnitForm(Database& db, qint64 id)
{
    TJC_DWINFO u(db);
    if (!u.CreateLoad(id))
        RaiseError(QStringLiteral("单位资料不存在"));
    auto t = [&](const char* c) { return u.text(QString::fromLatin1(c)); };
    auto b = [&](const char* c) { return u.flag(QString::fromLatin1(c)); };
    UnitForm f;
    f.id = u.idValue();
    // The row version travels in the form so that SaveUnit's expectVersion can refuse a save over
    // changes made since this load.
    f.version = u.rowVersion();
    f.number = t("dw_no");
    f.name = t("dw_mc");
    f.kind = t("dw_lx");
    f.parentCode = t("dw_sjbm");
    f.code = t("dw_bcbm");
    // The stored mark is reduced to a group flag; copyForm never writes it back.
    f.group = IsGroupMark(t("dw_sfxj"));
    f.stopped = b("dw_tyf");
    f.shared = b("dw_gkf");
    f.taxIncluded = b("dw_hsf");
    f.outsourcing = b("dw_whf");
    f.contact = t("dw_lxr");
    f.phone = t("dw_lxdh");
    f.mobile = t("dw_sjhm");
    f.fax = t("dw_czhm");
    f.address = t("dw_khdz");
    f.bankAccount = t("dw_yhxx");
    f.business = t("dw_bz");
    f.classification = t("dw_dwlx");
    f.printLayout = t("dw_dygs");
    f.currency = t("dw_bbfh");
    f.priceSource = t("dw_qjfs");
    f.mnemonic = t("dw_zjm");
    return f;
}

static UnitItemLine itemLineFrom(const Rows& r, int first)
{
    // Reads six consecutive columns starting at first: id, number, name, model, standard and
    // measuring unit. Both SELECTs below list them in that order.
    UnitItemLine l;
    l.itemId = r.value(first).toLongLong();
    l.itemNumber = r.value(first + 1).toString();
    l.itemName = r.value(first + 2).toString();
    l.model = r.value(first + 3).toString();
    l.standard = r.value(first + 4).toString();
    l.measureUnit = r.value(first + 5).toString();
    return l;
}

QList<UnitItemLine> LoadUnitItems(Database& db, qint64 unitId)
{
    QList<UnitItemLine> out;
    // LEFT JOIN keeps a line whose item row is gone, with empty item fields; ORDER BY d.id returns
    // lines in the order they were written.
    Rows r = db.exec(QStringLiteral("SELECT d.wpid, w.WP_NO, w.WP_MC, w.WP_XH, w.WP_GG, w.WP_JLDW, d.wpdj, d.zjdj, d.djrq "
                                    "FROM JC_DWWP d LEFT JOIN JC_WPINFO w ON w.ID = d.wpid WHERE d.dwid = ? ORDER BY d.id"),
                     {unitId});
    while (r.next()) {
        UnitItemLine l = itemLineFrom(r, 0);
        l.price = r.value(6).toDouble();
        l.lastPrice = r.value(7).toDouble();
        // dateOf accepts the column as either text or a date.
        l.date = dateOf(r.value(8));
        out << l;
    }
    return out;
}

UnitItemLine UnitItemLineFor(Database& db, qint64 itemId)
{
    Rows r = db.exec(QStringLiteral("SELECT ID, WP_NO, WP_MC, WP_XH, WP_GG, WP_JLDW FROM JC_WPINFO WHERE ID = ?"), {itemId});
    // An unknown item id raises rather than returning an empty line.
    if (!r.next())
        RaiseError(QStringLiteral("物品资料不存在"));
    UnitItemLine l = itemLineFrom(r, 0);
    // A freshly picked item is dated with the server date, and its prices keep their defaults.
    l.date = db.serverDate();
    return l;
}

static void copyForm(TJC_DWINFO& u, const UnitForm& f)
{
    // Only user-editable fields are copied; the code, group mark and mnemonic are left for
    // BeforeWrite and the tree recount to set.
    auto set = [&](const char* c, const QVariant& v) { u.setValue(QString::fromLatin1(c), v); };
    set("dw_no", f.number.trimmed());
    // Goes through setName, so an empty name is refused before Save is reached.
    u.setName(f.name);
    set("dw_lx", f.kind);
    set("dw_sjbm", f.parentCode.isEmpty() ? Root : f.parentCode);
    set("dw_tyf", f.stopped ? 1 : 0);
    set("dw_qjfs", f.priceSource);
    set("dw_czhm", f.fax);
    set("dw_sjhm", f.mobile);
    set("dw_khdz", f.address);
    set("dw_bbfh", f.currency);
    set("dw_gkf", f.shared ? 1 : 0);
    set("dw_hsf", f.taxIncluded ? 1 : 0);
    set("dw_dygs", f.printLayout);
    set("dw_dwlx", f.classification);
    set("dw_yhxx", f.bankAccount);
    set("dw_whf", f.outsourcing ? 1 : 0);
    set("dw_bz", f.business);
    set("dw_lxr", f.contact);
    set("dw_lxdh", f.phone);
}

// Customers are kept in the list of "客户资料", suppliers and outside
// processors in that of "供应商资料".
static void requireUnitRight(Database& db, const Session& who, const QString& kind)
{
    // Every kind other than customer, including outsourcer, unknown and empty, needs the supplier
    // right.
    const bool customer = UnitKindFromText(kind) == UnitKind::Customer;
    RequirePermission(db, who, customer ? QStringLiteral("act_khzl_ok") : QStringLiteral("act_gyszl_ok"));
}

// Writes that touch every kind need one of the two.
static void requireAnyUnitRight(Database& db, const Session& who)
{
    // With the customer right nothing more is checked; otherwise the supplier right is required
    // and raises when missing.
    if (!HasPermission(db, who, QStringLiteral("act_khzl_ok")))
        requireUnitRight(db, who, UnitKind::Supplier);
}

qint64 SaveUnit(Database& db, const Session& who, const UnitForm& form, const QList<UnitItemLine>& items)
{
    qint64 id = 0;
    // The right checks, the load, the unit and all its lines run in one runAction call.
    db.runAction([&] {
        // The new kind's right is checked here, and for an existing unit the stored kind's right
        // below, so changing kind needs both rights.
        requireUnitRight(db, who, form.kind);
        TJC_DWINFO u(db);
        if (form.id) {
            if (!u.CreateLoad(form.id))
                RaiseError(QStringLiteral("单位资料不存在"));
            requireUnitRight(db, who, u.text(QStringLiteral("dw_lx")));
            // Compared with the version that LoadUnitForm captured.
            u.expectVersion(form.version);
            // items is the full list: old lines are deleted and every given line is written again,
            // so an empty list clears them.
            db.exec(QStringLiteral("DELETE FROM JC_DWWP WHERE dwid = ?"), {form.id});
        }
        copyForm(u, form);
        // The unit is saved before its lines so that u.id() holds the key they point to.
        u.Save();
        for (const UnitItemLine& l : items) {
            TJC_DWWP line(db);
            line.setValue(QStringLiteral("dwid"), u.id());
            line.setValue(QStringLiteral("wpid"), l.itemId);
            line.setValue(QStringLiteral("wpdj"), l.price);
            line.setValue(QStringLiteral("zjdj"), l.lastPrice);
            // Without a valid date, the line keeps the server date from its DefaultValues.
            if (l.date.isValid())
                line.setValue(QStringLiteral("djrq"), l.date);
            line.Save();
        }
        id = u.idValue();
    });
    return id;
}

void DeleteUnit(Database& db, const Session& who, qint64 id)
{
    db.runAction([&] {
        TJC_DWINFO u(db);
        if (!u.CreateLoad(id))
            RaiseError(QStringLiteral("单位资料不存在"));
        // The right follows the stored kind, since the caller passes only an id.
        requireUnitRight(db, who, u.text(QStringLiteral("dw_lx")));
        u.Delete();
    });
}

void CheckUnitSelectable(Database& db, qint64 id)
{
    TJC_DWINFO u(db);
    if (!u.CreateLoad(id))
        RaiseError(QStringLiteral("单位资料不存在"));
    // Only leaves may be chosen on documents.
    if (IsGroupMark(u.text(QStringLiteral("dw_sfxj"))))
        RaiseError(QStringLiteral("含有下级的不能选择"));
}

int MoveUnits(Database& db, const Session& who, const QList<qint64>& ids, const QString& parentCode)
{
    const QString parent = parentCode.isEmpty() ? Root : parentCode;
    int moved = 0;
    db.runAction([&] {
        // Reset inside the body so that the count covers only the run that completes.
        moved = 0;
        for (qint64 id : ids) {
            TJC_DWINFO u(db);
            // Ids that don't load, group units, and units already under the target are skipped
            // without error and left out of the count.
            if (!u.CreateLoad(id) || IsGroupMark(u.value(QStringLiteral("dw_sfxj")))
                || u.text(QStringLiteral("dw_sjbm")) == parent)
                continue;
            requireUnitRight(db, who, u.text(QStringLiteral("dw_lx")));
            // Setting the parent alone is enough: the save treats a changed parent as a move and
            // draws a new code under the target.
            u.setValue(QStringLiteral("dw_sjbm"), parent);
            u.Save();
            ++moved;
        }
    });
    return moved;
}

int RegenerateUnitMnemonics(Database& db, const Session& who)
{
    int n = 0;
    db.runAction([&] {
        requireAnyUnitRight(db, who);
        n = 0;
        QList<qint64> ids;
        {
            // All ids are read and the result set is closed in its own block before any record is
            // rewritten.
            Rows r = db.exec(QStringLiteral("SELECT ID FROM JC_DWINFO ORDER BY ID"));
            while (r.next())
                ids << r.value(0).toLongLong();
        }
        for (qint64 id : ids) {
            TJC_DWINFO u(db);
            // Ids that no longer load are skipped and not counted.
            if (!u.CreateLoad(id))
                continue;
            u.RegenerateMnemonic();
            ++n;
        }
    });
    return n;
}

// ---- lists -------------------------------------------------------------------

static const QString kRowColumns = QStringLiteral(
    "SELECT ID, COALESCE(dw_sfxj, ''), dw_no, dw_mc, dw_lx, dw_dwlx, dw_bz, dw_lxr, dw_lxdh, dw_czhm, dw_sjhm, dw_khdz, dw_zjm, "
    "dw_bcbm, dw_sjbm, COALESCE(dw_tyf, 0), COALESCE(dw_hsf, 0), COALESCE(dw_gkf, 0), COALESCE(dw_whf, 0) FROM JC_DWINFO WHERE ");

// The indices below follow the column order of kRowColumns, which ends in WHERE so that each
// caller supplies the condition.
static QList<UnitRow> unitRows(Database& db, const QString& where, const QVariantList& values)
{
    QList<UnitRow> out;
    Rows r = db.exec(kRowColumns + where, values);
    while (r.next()) {
        UnitRow u;
        u.id = r.value(0).toLongLong();
        u.mark = r.value(1).toString();
        u.number = r.value(2).toString();
        u.name = r.value(3).toString();
        u.kind = r.value(4).toString();
        u.classification = r.value(5).toString();
        u.business = r.value(6).toString();
        u.contact = r.value(7).toString();
        u.phone = r.value(8).toString();
        u.fax = r.value(9).toString();
        u.mobile = r.value(10).toString();
        u.address = r.value(11).toString();
        u.mnemonic = r.value(12).toString();
        u.code = r.value(13).toString();
        u.parentCode = r.value(14).toString();
        u.stopped = r.value(15).toInt() != 0;
        u.taxIncluded = r.value(16).toInt() != 0;
        u.shared = r.value(17).toInt() != 0;
        u.outsourcing = r.value(18).toInt() != 0;
        out << u;
    }
    return out;
}

QList<UnitRow> ListUnits(Database& db, const Session& who, const QString& parentCode, const QString& kind)
{
    // Only direct children of the given parent, not the whole subtree.
    QString where = QStringLiteral("dw_sjbm = ?");
    QVariantList values{parentCode.isEmpty() ? Root : parentCode};
    if (kind == UnitKind::Supplier) {
        // Outside processors are kept with the suppliers.
        where += QStringLiteral(" AND dw_lx IN (?, ?)");
        values << kind << UnitKind::Outsourcer;
    } else if (!kind.isEmpty()) {
        where += QStringLiteral(" AND dw_lx = ?");
        values << kind;
    }
    // scope.sql is appended straight after the kind condition and its values after the kind
    // values, keeping the placeholder order.
    const SqlCondition scope = UnitScope(who, QStringLiteral("dw_bcbm"), true);
    return unitRows(db, where + scope.sql + QStringLiteral(" ORDER BY dw_no, ID"), values + scope.values);
}

QList<UnitRow> ListLeafUnits(Database& db, const Session& who, const QString& kind)
{
    // Any mark other than "*", a null one included, counts as a leaf; all tree levels are
    // searched.
    QString where = QStringLiteral("COALESCE(dw_sfxj, '') <> '*'");
    QVariantList values;
    if (kind == UnitKind::Supplier) {
        // Outside processors are kept with the suppliers.
        where += QStringLiteral(" AND dw_lx IN (?, ?)");
        values << kind << UnitKind::Outsourcer;
    } else if (!kind.isEmpty()) {
        where += QStringLiteral(" AND dw_lx = ?");
        values << kind;
    }
    const SqlCondition scope = UnitScope(who);
    return unitRows(db, where + scope.sql + QStringLiteral(" ORDER BY dw_no, ID"), values + scope.values);
}

QList<std::pair<QString, QString>> UnitCurrencyChoices(Database& db)
{
    QList<std::pair<QString, QString>> out;
    // Currencies without a symbol are left out; each pair is symbol, then name.
    Rows r = db.exec(QStringLiteral("SELECT BBFH, BBMC FROM JC_BB WHERE COALESCE(BBFH, '') <> '' ORDER BY ID"));
    while (r.next())
        out.append({r.value(0).toString(), r.value(1).toString()});
    return out;
}

UnitChooserMode UnitChooserModeOf(const QString& kind)
{
    if (kind == UnitKind::Customer)
        return UnitChooserMode::Customer;
    if (kind == UnitKind::Outsourcer)
        return UnitChooserMode::Outsourcer;
    // Any other kind, an empty one included, gives the supplier list.
    return UnitChooserMode::Supplier;
}

QList<UnitRow> ChooserUnits(Database& db, const Session& who, UnitChooserMode mode, const QString& text)
{
    QString pattern = text.trimmed();
    // '!' is doubled first so that the escapes added for % and _ are not escaped again; e.g.
    // "5%_a" becomes "%5!%!_A%" after the wrapping below.
    pattern.replace(QLatin1Char('!'), QStringLiteral("!!")).replace(QLatin1Char('%'), QStringLiteral("!%")).replace(QLatin1Char('_'), QStringLiteral("!_"));
    pattern = QLatin1Char('%') + pattern.toUpper() + QLatin1Char('%');
    // Matches contact, name or mnemonic without regard to case, since both sides are upper-cased;
    // groups and stopped units are never offered.
    QString where = QStringLiteral("(UPPER(dw_lxr) LIKE ? ESCAPE '!' OR UPPER(dw_mc) LIKE ? ESCAPE '!' OR UPPER(dw_zjm) LIKE ? ESCAPE '!') "
                                   "AND COALESCE(dw_sfxj, '') <> '*' AND COALESCE(dw_tyf, 0) <> 1");
    QVariantList values{pattern, pattern, pattern};
    switch (mode) {
    case UnitChooserMode::Supplier:
        where += QStringLiteral(" AND (dw_lx = 'G' OR dw_gkf = 1)");
        break;
    case UnitChooserMode::Customer: {
        where += QStringLiteral(" AND (dw_lx = 'K' OR dw_gkf = 1)");
        // Only the customer chooser is narrowed by the session's unit scope.
        const SqlCondition scope = UnitScopeIfGranted(db, who);
        where += scope.sql;
        values += scope.values;
        break;
    }
    case UnitChooserMode::Outsourcer:
        // Units of kind "委外" are outside processors whatever their flag says.
        where += QStringLiteral(" AND (((dw_lx = 'G' OR dw_gkf = 1) AND COALESCE(dw_whf, 0) = 1) OR dw_lx = 'W')");
        break;
    }
    return unitRows(db, where + QStringLiteral(" ORDER BY dw_no, ID"), values);
}

// ---- spreadsheet import ----------------------------------------------------------

namespace {

struct SheetColumn {
    int index;
    const char* field;
    QString caption;
};

const QList<SheetColumn>& sheetColumns()
{
    // Indexes are 0-based, so 1 is column B; columns A (0) and G (6) are not read.
    static const QList<SheetColumn> c = {
        {1, "dw_no", QStringLiteral("单位编号")},  {2, "dw_mc", QStringLiteral("单位名称")},
        {3, "dw_lxr", QStringLiteral("联系人")},   {4, "dw_lxdh", QStringLiteral("联系电话")},
        {5, "dw_lx", QStringLiteral("单位类型")},  {7, "dw_czhm", QStringLiteral("传真号码")},
        {8, "dw_sjhm", QStringLiteral("手机号码")}, {9, "dw_khdz", QStringLiteral("单位地址")},
    };
    return c;
}

// Gives single letters only, which is correct for indexes below 26.
QString columnLetter(int index) { return QString(QChar(u'A' + index)); }

QString columnLabel(int index)
{
    // e.g. index 2 gives "C列(单位名称)"; an index not in the table gets just its letter and 列.
    for (const SheetColumn& c : sheetColumns())
        if (c.index == index)
            return QStringLiteral("%1列(%2)").arg(columnLetter(index), c.caption);
    return columnLetter(index) + QStringLiteral("列");
}

QString cellText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double: {
        const double d = v.toDouble();
        // Whole numbers drop the fraction, so a phone number read as 13800000000.0 comes back as
        // "13800000000"; other doubles keep 15 significant digits.
        return d == qint64(d) ? QString::number(qint64(d)) : QString::number(d, 'g', 15);
    }
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        // Only this branch trims.
        return v.toString().trimmed();
    }
}

// The column a refusal of the save is about, -1 when none.
int faultColumn(const QString& message)
{
    // The name messages from setName and BeforeWrite both start with 单位名称 and map to column C.
    // Kind messages, the import's own included, start with 单位类型 and map to F.
    if (message.startsWith(QStringLiteral("单位名称")))
        return 2;
    if (message.startsWith(QStringLiteral("单位类型")))
        return 5;
    return -1;
}

}  // namespace

bool UnitImportResult::succeeded() const
{
    // A file error, or any row not marked ok, means the import did not succeed.
    if (!fileError.isEmpty())
        return false;
    for (const UnitImportRow& r : rows)
        if (!r.ok)
            return false;
    return true;
}

int UnitImportResult::imported() const
{
    int n = 0;
    for (const UnitImportRow& r : rows)
        n += r.ok ? 1 : 0;
    return n;
}

QStringList UnitImportResult::messages() const
{
    QStringList out;
    if (!fileError.isEmpty())
        out << fileError;
    for (const UnitImportRow& r : rows)
        if (!r.ok)
            out << r.message;
    return out;
}

QString CheckUnitSheet(const SheetData& sheet)
{
    // The width is the widest of the header row and every data row, so a sheet is not refused when
    // only its data rows reach the last column.
    int width = int(sheet.headers.size());
    for (const QVariantList& row : sheet.rows)
        width = std::max(width, int(row.size()));
    QStringList missing;
    // Each required column at or beyond that width is listed; e.g. a width of 9 (A to I) reports
    // only J.
    for (const SheetColumn& c : sheetColumns())
        if (c.index >= width)
            missing << columnLabel(c.index);
    if (missing.isEmpty())
        return QString();
    return QStringLiteral("第1行缺少%1，单位资料表应有A到J共%2列").arg(missing.join(QStringLiteral("、"))).arg(kUnitSheetColumns);
}

UnitImportResult ImportUnits(Database& db, const Session& who, const SheetData& sheet, const QString& parentCode,
                             const QString& defaultKind)
{
    // The list's own right up front; each row's save checks its kind.
    if (defaultKind.isEmpty())
        requireAnyUnitRight(db, who);
    else
        requireUnitRight(db, who, defaultKind);
    UnitImportResult result;
    result.fileError = CheckUnitSheet(sheet);
    if (!result.fileError.isEmpty())
        return result;
    // A sheet with only its header row is a file error.
    if (sheet.rows.isEmpty()) {
        result.fileError = QStringLiteral("文件中没有单位资料(第2行起为数据行)");
        return result;
    }
    for (int i = 0; i < sheet.rows.size(); ++i) {
        const QVariantList& cells = sheet.rows.at(i);
        UnitImportRow row;
        // Row 1 holds headers, so the first data row is sheet row 2.
        row.row = i + 2;
        // Short rows read their missing cells as empty.
        auto cell = [&](int c) { return c < cells.size() ? cellText(cells.at(c)) : QString(); };
        bool empty = true;
        // A row with no cells, or whose cells all give empty text, is reported as blank and not
        // saved.
        for (int c = 0; c < cells.size() && empty; ++c)
            empty = cellText(cells.at(c)).isEmpty();
        if (empty) {
            row.message = QStringLiteral("第%1行是空行，没有导入").arg(row.row);
            result.rows << row;
            continue;
        }
        // Each row starts from NewUnitForm, so the parent and print-layout defaults apply.
        UnitForm form = NewUnitForm(QString(), parentCode);
        form.number = cell(1);
        form.name = cell(2);
        form.contact = cell(3);
        form.phone = cell(4);
        const QString kindText = cell(5);
        // An empty kind cell falls back to defaultKind; a non-empty one that does not parse is
        // refused below rather than replaced.
        form.kind = kindText.isEmpty() ? defaultKind : UnitKindFromText(kindText);
        form.fax = cell(7);
        form.mobile = cell(8);
        form.address = cell(9);
        try {
            if (!kindText.isEmpty() && form.kind.isEmpty())
                RaiseError(QStringLiteral("单位类型必须选择(G供应商、K客户、W委外)，不能是“%1”").arg(kindText));
            // Each row is saved by its own SaveUnit call with no item lines, so a failing row is
            // recorded and the loop moves on.
            row.id = SaveUnit(db, who, form, {});
            row.ok = true;
        } catch (const Error& e) {
            const int c = faultColumn(e.message());
            // e.g. a duplicate name in row 3 reads "第3行 C列(单位名称)：单位名称有重复，估不能保存".
            row.message = c >= 0 ? QStringLiteral("第%1行 %2：%3").arg(row.row).arg(columnLabel(c), e.message())
                                 : QStringLiteral("第%1行：%2").arg(row.row).arg(e.message());
        }
        result.rows << row;
    }
    return result;
}

UnitImportResult ImportUnitsFromFile(Database& db, const Session& who, const QString& path, const QString& parentCode,
                                     const QString& defaultKind)
{
    SheetData sheet;
    try {
        // A read failure is returned as the result's file error rather than thrown.
        sheet = ReadSpreadsheet(path);
    } catch (const Error& e) {
        UnitImportResult result;
        result.fileError = e.message();
        return result;
    }
    return ImportUnits(db, who, sheet, parentCode, defaultKind);
}

}  // namespace hl
