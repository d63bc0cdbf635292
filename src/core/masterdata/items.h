#pragma once
// Items (JC_WPINFO): the record with its rules, the production mirror
// (ptype), and the services behind the item windows. Every service function
// runs one action, so a refusal leaves nothing behind.

#include "db/dblink.h"
#include "db/record.h"
#include "data/spreadsheet.h"
#include "masterdata/codetree.h"
#include "masterdata/listquery.h"
#include "security/datascope.h"

namespace hl {

namespace ItemProperty {
inline const QString Purchased = QStringLiteral("外购件");
inline const QString MadeInHouse = QStringLiteral("自制件");
}  // namespace ItemProperty

// Mirror row of an item for the production side; same ID as the item. Its
// setter applies the data dictionary rules of the column.
class Tptype : public Tbase {
public:
    explicit Tptype(Database& db);
    bool LoadByCode(const QString& code);
    void set(const QString& column, const QVariant& v);
};

// One item. Save = checks, code assignment, write with mirror, dictionary
// values, parent marks, stock limits. Write alone skips the checks but still
// writes the mirror and carries a changed code into the tables that hold it.
class TJC_WPINFO : public Tbase {
public:
    explicit TJC_WPINFO(Database& db);

    // Trims; "物品名称为空,故不能保存!!!" when nothing is left.
    void setName(const QString& name);
    QString code() const { return text(QStringLiteral("WP_CCBM")); }
    QString parentCode() const;

    void Write() override;

    // Record writes (no checks); the caller runs the action.
    void Approve(const QString& approver);
    void CancelApproval();
    void Stop();
    void Unstop();

    // Sales entry: with name, model and region set on a new record, loads the
    // item with those three values or creates it under the category named
    // after the region (created too when missing). Does nothing when the
    // master data must be chosen (system parameter 22). Runs in the caller's action.
    void FindOrCreate(bool masterDataRequired);

protected:
    void DefaultValues() override;
    void BeforeWrite() override;
    void AfterWrite() override;
    void BeforeDelete() override;
    void AfterDelete() override;

private:
    void writeMirror(const QString& itemCodeBefore);
    bool parentChanged_ = false;
    QString oldParent_;
    QString oldCode_;
    QString deletedParent_;
};

// ---- entry window -----------------------------------------------------------

// The fields of the entry window ("物品资料").
struct ItemForm {
    qint64 id = 0;                         // 0: a new item
    QString parentCode = CodeTrees::Root;  // used for new items; moves go through MoveItems
    QString number, name, model, standard, unit, description, remarks, brand, location;
    QString property = ItemProperty::Purchased;  // wp_sx
    QString kind = QStringLiteral("成品");        // wp_lx
    QString category, region, buyer, costMethod;
    double salesPrice = 0, purchasePrice = 0, costPrice = 0, labourCost = 0, ratio = 0;
    double safetyStock = 0, lowerLimit = 0, upperLimit = 0;
    qint64 supplierId = 0, warehouseId = 0, dieId = 0;
    int leadTime = 0, zzjlb = 0;
    bool stopped = false, product = true, picked = false;

    // Shown only; the save ignores them.
    QString code, mnemonic, approvalState, approver;
    QDate approvalDate;
    bool isCategory = false;
    QString supplierNumber, supplierName, supplierContact, warehouseName;
    QString dieNumber, dieName, dieModel, dieStandard, dieUnit;

    qint64 version = -1;  // row version as loaded; the save refuses a row changed since (-1: no check)
};

// A new item under the parent with the defaults of the add command.
ItemForm NewItemForm(const QString& parentCode);
// The next new item after a save with "复制新增": same parent, number, name,
// model, standard and unit.
ItemForm CopyForNew(const ItemForm& saved);
// An item for editing; one without default warehouse gets `defaultWarehouseId`
// (tdblink::defaultWarehouseId()). Raises "物料不存在或已被删除".
ItemForm LoadItemForm(Database& db, qint64 id, qint64 defaultWarehouseId = 0);
// Saves in one action; returns the item's ID. This and every other write
// below needs the item window's command, "物品资料".
qint64 SaveItem(Database& db, const Session& who, const ItemForm& form);
qint64 SaveItem(Database& db, const Session& who, TJC_WPINFO& record);
// Named by a stock document, sales order, process template, order material
// line or price row: the window asks "当前物料已经发生了，确定更改吗?".
bool ItemInUse(Database& db, qint64 id);
// Sales entry's find or create as an action of its own; 0 when parameter 22
// is set. Part of the order's save, so it needs no item right.
qint64 FindOrCreateItem(Database& db, bool masterDataRequired, const QString& name, const QString& model, const QString& region);

// ---- single commands ---------------------------------------------------------

void DeleteItem(Database& db, const Session& who, qint64 id);
void StopItem(Database& db, const Session& who, qint64 id);
void UnstopItem(Database& db, const Session& who, qint64 id);
void ApproveItem(Database& db, const Session& who, qint64 id);
void CancelItemApproval(Database& db, const Session& who, qint64 id);
// Choosing in a chooser: "含有下级的不能选择" for a category.
void CheckItemSelectable(Database& db, qint64 id);
// "生产模块" and "BOM清单" refusals (id 0: empty list).
void CheckProductionModuleAllowed(Database& db, qint64 id);
void CheckBomListAllowed(Database& db, qint64 id);

// ---- tree commands ------------------------------------------------------------

// Paste: moves the items under the target ("00000" = top level), re-coding
// them and their children; marks of the old and new parents are recounted.
// "含有下级目录不能复制" for an item with a category below it; any refusal
// leaves every item where it was.
void MoveItems(Database& db, const Session& who, const QList<qint64>& ids, const QString& targetParent);
// "修复代码": every row's mark and child count from its children; returns the rows changed.
int RepairItemCodes(Database& db, const Session& who);

// ---- batch commands (each one action: all or nothing) -------------------------
// A refusal names the row: "第2行(A-002)：" + message, rows counted from 1 in
// the order given.

struct ItemBatchRow {
    qint64 id = 0;
    QString number, name, model, standard, unit;
};
void BatchChangeItems(Database& db, const Session& who, const QList<ItemBatchRow>& rows);
void BatchDeleteItems(Database& db, const Session& who, const QList<qint64>& ids);
void BatchSetSafetyStock(Database& db, const Session& who, const QList<qint64>& ids, double safetyStock);

// "导入": copies ptype rows into items, keeping their ID and code. Rows whose
// ID, code or number an item already has are skipped, so a second run adds
// nothing. One action; returns the number of items added.
int ImportFromPtype(Database& db, const Session& who);

// ---- spreadsheets ---------------------------------------------------------------
// Layout (row 1 headers): A 物品编号, B 物品名称, C 规格, D 型号, E 采购价
// (read only by the price update; the import skips it), F 计量单位.

struct SheetRowMessage {
    int row = 0;     // as the sheet shows it: the first data row is row 2
    QString column;  // "A列(物品编号)", empty when no single column is at fault
    QString message;
    QString text() const;  // "第3行 A列(物品编号)：物品编号有重复，估不能保存!!!"
};

struct SheetImportResult {
    int rows = 0;       // data rows read
    int succeeded = 0;
    QList<qint64> ids;  // items saved, in sheet order
    QList<SheetRowMessage> failures;
    bool allSucceeded() const { return failures.isEmpty(); }
    // "处理成功", or one failure per line.
    QString report() const;
};

// The memo lines of the import window.
QStringList ItemSheetLayout();
// One item per data row, each row its own action, through the full save
// under the parent code. A bad file (not a spreadsheet, no data, missing
// columns) raises before anything is saved.
SheetImportResult ImportItemsFromSheet(Database& db, const Session& who, const SheetData& sheet, const QString& parentCode);
SheetImportResult ImportItemsFromSpreadsheet(Database& db, const Session& who, const QString& path, const QString& parentCode);
// "Button3": per row, the item with number A gets name B and purchase price E
// (rounded to 0.00), saved through the full save; each row its own action.
SheetImportResult UpdateItemsFromSheet(Database& db, const Session& who, const SheetData& sheet);
SheetImportResult UpdateItemsFromSpreadsheet(Database& db, const Session& who, const QString& path);

// ---- list queries (bound values; for DataGrid::load) -------------------------------

using ItemQuery = ListQuery;

// Columns of the management list: ID, WP_NO, wp_sx, WP_XH, WP_MC, WP_GG,
// WP_TYF, WP_BZ, wp_hwh, wp_cplb, WP_JLDW, WP_SFXJ, WP_SJBM, WP_CCBM, wp_aqkc,
// wp_chk, dw_no, dw_mc, wp_mc1 (parent's name). Stopped items are left out.
ItemQuery ItemListQuery(const Session& who, const QString& parentCode);
ItemQuery AllItemsQuery(const Session& who);
// Stopped items for "反禁/禁用": ID, WP_NO, WP_MC, WP_XH, WP_GG.
ItemQuery StoppedItemsQuery(const Session& who);
// Category nodes under a tree node (the root is "00000", "所有物料").
QList<TreeNode> ItemTreeChildren(Database& db, const Session& who, const QString& parentCode);
// The entry window's price rows (JC_KHWPZL) with the unit's name, by date.
ItemQuery ItemPriceQuery(qint64 itemId);

// "物料选择": id, sfxj, ptypeid, parid, pusercode, pfullname, standard, type,
// unit1, haschildren (1 when items that are not stopped lie below).
ItemQuery ItemChooserQuery(const Session& who, const QString& parentCode);
// Number or name containing the text, among plain items that are not stopped.
ItemQuery ItemChooserSearchQuery(const Session& who, const QString& text);
// The multi-select item picker of the unit entry: plain items that are not
// stopped, by number: wp_chk (0), WP_NO, WP_MC, WP_XH, WP_GG, WP_JLDW, KEYS
// (number, name and model, for the search), ID.
ItemQuery PlainItemsQuery(const Session& who);

}  // namespace hl
