/*
 * Moves items between the entry window's ItemForm and TJC_WPINFO records. NewItemForm and
 * CopyForNew build unsaved forms. LoadItemForm fills a form from a stored row and adds display
 * names for the supplier, warehouse and die. SaveItem writes the form back through applyForm
 * inside one action. A loaded form carries the row version, and SaveItem holds the save to it.
 * ItemInUse and FindOrCreateItem serve other modules that refer to items.
 */
#include "masterdata/items.h"

#include "masterdata/itemsupport.h"

namespace hl {

using namespace CodeTrees;
using namespace itemsupport;

// ---- entry window -------------------------------------------------------------------

ItemForm NewItemForm(const QString& parentCode)
{
    ItemForm f;
    // The parent is normalized here, so SaveItem and CopyForNew receive it in the same form as a
    // stored parent code.
    f.parentCode = normParent(parentCode);
    return f;
}

ItemForm CopyForNew(const ItemForm& saved)
{
    // Only parent, number, name, model, standard and unit carry over. Id, version and every other
    // field keep the defaults of a new form, so the copy saves as a separate item.
    ItemForm f = NewItemForm(saved.parentCode);
    f.number = saved.number;
    f.name = saved.name;
    f.model = saved.model;
    f.standard = saved.standard;
    f.unit = saved.unit;
    return f;
}

// Only editable fields are written. Parent, code, mnemonic and the approval fields are left out,
// so saving a form never moves an item or changes its approval; SaveItem sets the parent for a new
// item only.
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
    // The booleans are stored as 1 and 0, which flag() reads back in LoadItemForm.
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
    // The version is kept so that SaveItem can check it with expectVersion when the form is saved.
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
    // The group mark is read here for display only; applyForm never writes it back.
    f.isCategory = IsGroupMark(w.value(QStringLiteral("WP_SFXJ")));
    // The default warehouse fills the field only when the item has none (0 or below) and a default
    // above zero was passed; a stored warehouse always wins.
    if (f.warehouseId <= 0 && defaultWarehouseId > 0)
        f.warehouseId = defaultWarehouseId;
    if (f.supplierId > 0) {
        // When the supplier row is missing, the supplier display fields stay empty and the id is
        // kept as loaded.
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
        // The die is itself an item, so its display fields come from JC_WPINFO by the die id.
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

qint64 SaveItem(Database& db, const Session& who, const ItemForm& form)
{
    qint64 id = 0;
    db.runAction([&] {
        requireItemRight(db, who);
        TJC_WPINFO w(db);
        // An existing item is loaded and held to the version its form was loaded with. A new one
        // gets its normalized parent before applyForm and Save, since applyForm never sets the
        // parent.
        if (form.id > 0) {
            loadOrRaise(w, form.id);
            w.expectVersion(form.version);
        } else {
            w.setValue(QStringLiteral("WP_SJBM"), normParent(form.parentCode));
        }
        applyForm(w, form);
        w.Save();
        // The id is read after Save, because a new row receives its id during the save.
        id = w.idValue();
    });
    return id;
}

qint64 SaveItem(Database& db, const Session& who, TJC_WPINFO& record)
{
    // Saves a record the caller has already filled; only the right check and the action are added
    // here.
    db.runAction([&] {
        requireItemRight(db, who);
        record.Save();
    });
    return record.idValue();
}

bool ItemInUse(Database& db, qint64 id)
{
    // One query checks five tables that refer to items, so the same id is bound five times, once
    // for each placeholder in order.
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
        // When master data is required the function returns 0; otherwise it returns the id the
        // record holds after FindOrCreate.
        id = masterDataRequired ? 0 : w.idValue();
    });
    return id;
}

}  // namespace hl
