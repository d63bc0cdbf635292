/*
 * Implements the record hooks and the per-action service functions for warehouses, departments,
 * staff, money accounts, currencies, in/out types and dictionary values. Each Save function goes
 * through saveForm and each Delete function through deleteById, which check the window's command
 * inside one database action and then call the record's Save or Delete. The record's
 * BeforeWrite/AfterWrite/BeforeDelete/AfterDelete hooks raise the refusals, so a guard that fails
 * stops the whole action. Values of the dictionary type "收付账户" are mirrored into money accounts by
 * TJC_QTLX's hooks. The list functions do not run their SQL; they return it with its bound values.
 */
#include "masterdata/reference.h"

#include "data/doctypes.h"
#include "security/datascope.h"
#include "security/permissions.h"

namespace hl
{

namespace
{

// Shared by every load below: raised when the id no longer names a row.
const QString kMissing = QStringLiteral("记录不存在或已被删除");

// The commands of the tables' windows; their writes need them.
const QString kWarehouseCommand = QStringLiteral("act_ckzl_ok");  // "仓库资料"
const QString kDepartmentCommand = QStringLiteral("act_bmzl_ok");  // "部门资料"
const QString kStaffCommand = QStringLiteral("act_ryzl_ok");  // "人员资料"
const QString kMoneyAccountCommand = QStringLiteral("act_yhzl_ok");  // "银行资料"
const QString kCurrencyCommand = QStringLiteral("act_bbzl_ok");  // "币别资料"
const QString kInOutTypeCommand = QStringLiteral("act_crlx_ok");  // "出入类型"
const QString kDictionaryValueCommand = QStringLiteral("act_jbzl_ok");  // "基本资料"

// Turns a failed CreateLoad into a refusal, so no caller goes on with an empty record as if it had
// been loaded.
template <class R> void loadOrRaise(R& r, qint64 id)
{
    if (!r.CreateLoad(id))
        RaiseError(kMissing);
}

// Loads the record when the form names one, lets `fill` set the columns and
// saves it, as one action; returns the id. The write compares with the
// version the form was loaded with, so a row another workstation saved since
// is refused, not overwritten. `permission` is the command of the table's window.
template <class R, class Form, class F>
qint64 saveForm(Database& db, const Session& who, const QString& permission, const Form& form, F&& fill)
{
    // Set inside the action and returned once runAction comes back.
    qint64 saved = 0;
    db.runAction([&] {
        RequirePermission(db, who, permission);
        R r(db);
        // An id of 0 is a new row: nothing is loaded and no version is compared, so fill writes
        // onto a fresh record.
        if (form.id) {
            loadOrRaise(r, form.id);
            // Comes after the load so the comparison is with the stored row; a form version of -1
            // means no check.
            r.expectVersion(form.version);
        }
        // fill runs after the load, so a column it does not set keeps its stored value (a
        // warehouse's ck_lx, for example).
        fill(r);
        r.Save();
        // Read after Save, so a new row returns the id it was just given.
        saved = r.idValue();
    });
    return saved;
}

// The row is loaded first, so a missing id raises kMissing; Delete then runs the record's
// BeforeDelete guards and AfterDelete clean-ups inside the same action.
template <class R>
void deleteById(Database& db, const Session& who, const QString& permission, qint64 id)
{
    db.runAction([&] {
        RequirePermission(db, who, permission);
        R r(db);
        loadOrRaise(r, id);
        r.Delete();
    });
}

} // namespace

// ---- Warehouses ------------------------------------------------------------

void TJC_CKINFO::setNumber(const QString& number)
{
    // The trimmed text is only tested; the value is stored as passed. A number of only spaces is
    // refused.
    if (number.trimmed().isEmpty())
        RaiseError(QStringLiteral("仓库编号不能为空"));
    setValue(QStringLiteral("CK_NO"), number);
}

void TJC_CKINFO::setName(const QString& name)
{
    if (name.trimmed().isEmpty())
        RaiseError(QStringLiteral("仓库名称不能为空"));
    setValue(QStringLiteral("CK_MC"), name);
}

void TJC_CKINFO::BeforeWrite()
{
    // Values set through the plain setValue get the same refusals.
    setNumber(text(QStringLiteral("CK_NO")));
    setName(text(QStringLiteral("CK_MC")));
    // Refused here already, so the usual case never reaches the unique key.
    if (db().queryInt(QStringLiteral("SELECT COUNT(ID) FROM JC_CKINFO WHERE CK_NO = ? AND ID <> ?"),
            { text(QStringLiteral("CK_NO")), loaded() ? id() : QVariant(qint64(0)) })
        > 0)
        RaiseError(QStringLiteral("仓库编号有重复，故不能保存"));
}

// With this row already written, a count above 1 means another row holds the number: two rows with
// "01" count 2 and are refused.
void TJC_CKINFO::AfterWrite()
{
    // Counted after the write, inside the action: a number saved twice at the
    // same moment cannot pass both times.
    if (db().queryInt(QStringLiteral("SELECT COUNT(ID) FROM JC_CKINFO WHERE CK_NO = ?"), { text(QStringLiteral("CK_NO")) }) > 1)
        RaiseError(QStringLiteral("仓库编号有重复，故不能保存"));
}

// The checks run in order and the first table that still refers to the warehouse stops the delete
// with its message.
void TJC_CKINFO::BeforeDelete()
{
    const QString used = QStringLiteral("已经在单子中发生，做不能删除");
    CheckNone(QStringLiteral("dbjl"), QStringLiteral("ckid = ?"), { id() }, used);
    // Lines carry their own warehouse; stock on hand is kept per line.
    CheckNone(QStringLiteral("dbjlsub"), QStringLiteral("sub_ckid = ?"), { id() }, used);
    const QString ordered = QStringLiteral("已经在订单中发生了，故不能删除");
    // Orders refer to a warehouse both in the header (CKID) and in each line (sub_ckid), so both
    // are checked.
    CheckNone(QStringLiteral("XS_DD"), QStringLiteral("CKID = ?"), { id() }, ordered);
    CheckNone(QStringLiteral("XS_DDSUB"), QStringLiteral("sub_ckid = ?"), { id() }, ordered);
}

// The row version returned here is the one the form passes back for saveForm's version check.
WarehouseForm LoadWarehouse(Database& db, qint64 id)
{
    TJC_CKINFO r(db);
    loadOrRaise(r, id);
    return { r.idValue(), r.text(QStringLiteral("CK_NO")), r.text(QStringLiteral("CK_MC")), r.text(QStringLiteral("CK_BZ")),
        r.flag(QStringLiteral("ck_jsf")), r.rowVersion() };
}

qint64 SaveWarehouse(Database& db, const Session& who, const WarehouseForm& f)
{
    // The values are trimmed before the setters, so the empty checks see the same text that gets
    // stored.
    return saveForm<TJC_CKINFO>(db, who, kWarehouseCommand, f, [&](TJC_CKINFO& r) {
        r.setNumber(f.number.trimmed());
        r.setName(f.name.trimmed());
        r.setValue(QStringLiteral("CK_BZ"), f.remark);
        r.setValue(QStringLiteral("ck_jsf"), f.counted);
    });
}

void DeleteWarehouse(Database& db, const Session& who, qint64 id) { deleteById<TJC_CKINFO>(db, who, kWarehouseCommand, id); }

// "WHERE 1 = 1" lets the scope's SQL be appended as it comes, whether or not it adds conditions;
// its values are bound in the same order.
ListQuery WarehouseListQuery(const Session& who)
{
    const SqlCondition scope = WarehouseScope(who);
    return { QStringLiteral("SELECT * FROM JC_CKINFO WHERE 1 = 1") + scope.sql + QStringLiteral(" ORDER BY CK_NO, ID"), scope.values };
}

// ---- Departments -----------------------------------------------------------

void TJC_BMINFO::BeforeWrite()
{
    // Process templates name the department by its number. An empty number
    // names nothing, so it may always be given one.
    if (!loaded() || !changed(QStringLiteral("bh")))
        return;
    // Only an existing row whose number changed gets this far; the old number is what process
    // templates may still hold.
    const QString old = loadedValue(QStringLiteral("bh")).toString();
    if (!old.isEmpty())
        CheckNone(QStringLiteral("PtypeProdureDly"), QStringLiteral("bmbh = ?"), { old },
            QStringLiteral("已经在BOM清单中发生了，故不能更改"));
}

// BOM lines are matched by the department's number and documents by its id; an empty number skips
// the BOM check.
void TJC_BMINFO::BeforeDelete()
{
    const QString number = text(QStringLiteral("bh"));
    if (!number.isEmpty())
        CheckNone(QStringLiteral("PtypeProdureDly"), QStringLiteral("bmbh = ?"), { number },
            QStringLiteral("已经在BOM清单中发生了，故不能删除"));
    CheckNone(
        QStringLiteral("dbjl"), QStringLiteral("bmid = ?"), { id() }, QStringLiteral("在出入库单中已经有发生了，故不能删除"));
}

DepartmentForm LoadDepartment(Database& db, qint64 id)
{
    TJC_BMINFO r(db);
    loadOrRaise(r, id);
    return { r.idValue(), r.text(QStringLiteral("bh")), r.text(QStringLiteral("mc")), r.text(QStringLiteral("sjbmmc")),
        r.flag(QStringLiteral("isscbmf")), r.flag(QStringLiteral("iswhf")), r.rowVersion() };
}

qint64 SaveDepartment(Database& db, const Session& who, const DepartmentForm& f)
{
    return saveForm<TJC_BMINFO>(db, who, kDepartmentCommand, f, [&](TJC_BMINFO& r) {
        r.setValue(QStringLiteral("bh"), f.number.trimmed());
        r.setValue(QStringLiteral("mc"), f.name.trimmed());
        // Production look-ups read the department's name from bmmc.
        r.setValue(QStringLiteral("bmmc"), f.name.trimmed());
        r.setValue(QStringLiteral("sjbmmc"), f.parent.trimmed());
        r.setValue(QStringLiteral("isscbmf"), f.production);
        r.setValue(QStringLiteral("iswhf"), f.outsourced);
    });
}

void DeleteDepartment(Database& db, const Session& who, qint64 id) { deleteById<TJC_BMINFO>(db, who, kDepartmentCommand, id); }

ListQuery DepartmentListQuery()
{
    return { QStringLiteral("SELECT * FROM JC_BMINFO ORDER BY bh ASC, ID"), {} };
}

// Blank names are left out; the order is by number, then by id for equal numbers.
QStringList DepartmentNames(Database& db)
{
    QStringList out;
    Rows r = db.exec(QStringLiteral("SELECT mc FROM JC_BMINFO WHERE mc <> '' ORDER BY bh, ID"));
    while (r.next())
        out << r.value(0).toString();
    return out;
}

// ---- Staff -----------------------------------------------------------------

void TJC_RYXX::BeforeWrite()
{
    // Compared with the value as loaded (empty for a new person), so keeping
    // one's own name or number passes and an empty one never counts.
    const QString name = text(QStringLiteral("XM"));
    // Example: a new person (loaded name empty) called "李四" is refused when any row already has XM
    // "李四"; a saved person who keeps his name excludes every row with that name, his own included.
    if (db().queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_RYXX WHERE XM = ? AND XM <> ?"),
            { name, Database::textOrEmpty(loadedValue(QStringLiteral("XM")).toString()) })
        > 0)
        RaiseError(QStringLiteral("姓名不能重复"));
    // The number check works the same way as the name check, against the number as loaded.
    const QString number = text(QStringLiteral("BH"));
    if (db().queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_RYXX WHERE BH = ? AND BH <> ?"),
            { number, Database::textOrEmpty(loadedValue(QStringLiteral("BH")).toString()) })
        > 0)
        RaiseError(QStringLiteral("编号不能重复"));
}

// Salary records name the person, not his id, so a person without a name has nothing to check.
void TJC_RYXX::BeforeDelete()
{
    const QString name = text(QStringLiteral("XM"));
    if (!name.isEmpty())
        CheckNone(QStringLiteral("SC_JQGZJL"), QStringLiteral("xm = ?"), { name },
            QStringLiteral("已经在工资结算单中发生了，估不能删除"));
}

StaffForm LoadStaff(Database& db, qint64 id)
{
    TJC_RYXX r(db);
    loadOrRaise(r, id);
    return { r.idValue(), r.text(QStringLiteral("BH")), r.text(QStringLiteral("XM")), r.text(QStringLiteral("cjm")),
        r.flag(QStringLiteral("tyf")), r.integer(QStringLiteral("dwid")), r.rowVersion() };
}

// unitId 0 marks one of the company's own staff.
qint64 SaveStaff(Database& db, const Session& who, const StaffForm& f)
{
    return saveForm<TJC_RYXX>(db, who, kStaffCommand, f, [&](TJC_RYXX& r) {
        r.setValue(QStringLiteral("BH"), f.number.trimmed());
        r.setValue(QStringLiteral("XM"), f.name.trimmed());
        r.setValue(QStringLiteral("cjm"), f.mnemonic.trimmed());
        r.setValue(QStringLiteral("tyf"), f.stopped);
        r.setValue(QStringLiteral("dwid"), f.unitId);
    });
}

void DeleteStaff(Database& db, const Session& who, qint64 id) { deleteById<TJC_RYXX>(db, who, kStaffCommand, id); }

// COALESCE counts a null tyf as active (0).
ListQuery StaffListQuery(bool stopped)
{
    return { QStringLiteral("SELECT * FROM JC_RYXX WHERE COALESCE(tyf, 0) = ? ORDER BY BH, ID"), { stopped ? 1 : 0 } };
}

ListQuery StaffSearchQuery(const QString& text)
{
    // An empty text gives "%%" and so matches every active person; the mnemonic is upper-cased on
    // both sides, so its case never matters.
    const QString like = QLatin1Char('%') + text.trimmed() + QLatin1Char('%');
    return { QStringLiteral("SELECT * FROM JC_RYXX WHERE COALESCE(tyf, 0) = 0 AND (BH LIKE ? OR XM LIKE ? OR UPPER(cjm) LIKE "
                            "UPPER(?)) ORDER BY BH, ID"),
        { like, like, like } };
}

// ---- Money accounts --------------------------------------------------------

void TJC_ZKINFO::BeforeDelete()
{
    CheckNone(QStringLiteral("dbjl"), QStringLiteral("zkid = ?"), { id() }, QStringLiteral("已经有发生的记录，做不能删除!!!"));
    // Receipts and payments book their lines on the account as well.
    CheckNone(
        QStringLiteral("sfdsub"), QStringLiteral("sub_zkid = ?"), { id() }, QStringLiteral("已经有发生的记录，做不能删除!!!"));
    // A transfer uses the account as source (FZKID) or target (SZKID); the id is bound once for
    // each.
    CheckNone(QStringLiteral("QL_TXZZ"), QStringLiteral("FZKID = ? OR SZKID = ?"), { id(), id() },
        QStringLiteral("已经在转账提现单中发生，故不能删除"));
}

// djid = 0 marks the opening-balance entries that belong to no document, so entries booked by
// documents are left alone.
void TJC_ZKINFO::AfterDelete()
{
    // The opening balance belongs to the account alone.
    db().exec(QStringLiteral("DELETE FROM ZW_ZKJL WHERE zkid = ? AND djlx = %1 AND djid = 0").arg(DocKinds::OpeningBalance), { id() });
}

MoneyAccountForm LoadMoneyAccount(Database& db, qint64 id)
{
    TJC_ZKINFO r(db);
    loadOrRaise(r, id);
    return { r.idValue(), r.text(QStringLiteral("zk_mc")), r.rowVersion() };
}

qint64 SaveMoneyAccount(Database& db, const Session& who, const MoneyAccountForm& f)
{
    return saveForm<TJC_ZKINFO>(db, who, kMoneyAccountCommand, f, [&](TJC_ZKINFO& r) {
        r.setValue(QStringLiteral("zk_mc"), f.name.trimmed());
        // Always kind "Y", which is the kind MoneyAccountListQuery lists.
        r.setValue(QStringLiteral("zk_lx"), QStringLiteral("Y"));
    });
}

void DeleteMoneyAccount(Database& db, const Session& who, qint64 id)
{
    deleteById<TJC_ZKINFO>(db, who, kMoneyAccountCommand, id);
}

ListQuery MoneyAccountListQuery()
{
    // ZKID repeats ID so the list has a number column to show.
    return { QStringLiteral("SELECT ID, ID AS ZKID, zk_mc FROM JC_ZKINFO WHERE zk_lx = ? ORDER BY ID"), { QStringLiteral("Y") } };
}

// ---- Currencies ------------------------------------------------------------

void TJC_BB::BeforeWrite()
{
    // Orders and documents hold the code, not the id: a used code stays.
    if (!loaded() || !changed(QStringLiteral("BBFH")))
        return;
    // The code as loaded is what orders and documents hold; changing it would leave them naming a
    // code that no longer exists.
    const QString old = loadedValue(QStringLiteral("BBFH")).toString();
    // An empty old code matches nothing worth keeping, so it may be changed freely.
    if (old.isEmpty())
        return;
    CheckNone(QStringLiteral("XS_DD"), QStringLiteral("bbfh = ?"), { old }, QStringLiteral("币别代号已经发生了，故不能更改"));
    CheckNone(QStringLiteral("dbjl"), QStringLiteral("bbfh = ?"), { old }, QStringLiteral("在业务单据中已经发生了，故不能更改"));
}

void TJC_BB::BeforeDelete()
{
    // Guarded by code, like the change in BeforeWrite; a currency without a code deletes without
    // checks.
    const QString code = text(QStringLiteral("BBFH"));
    if (code.isEmpty())
        return;
    CheckNone(QStringLiteral("XS_DD"), QStringLiteral("bbfh = ?"), { code }, QStringLiteral("此币别已经发生了，故不能删除"));
    CheckNone(QStringLiteral("dbjl"), QStringLiteral("bbfh = ?"), { code }, QStringLiteral("此单据中已经发生了，故不能删除"));
}

CurrencyForm LoadCurrency(Database& db, qint64 id)
{
    TJC_BB r(db);
    loadOrRaise(r, id);
    return { r.idValue(), r.text(QStringLiteral("BBFH")), r.text(QStringLiteral("BBMC")), r.real(QStringLiteral("hl")), r.rowVersion() };
}

qint64 SaveCurrency(Database& db, const Session& who, const CurrencyForm& f)
{
    return saveForm<TJC_BB>(db, who, kCurrencyCommand, f, [&](TJC_BB& r) {
        r.setValue(QStringLiteral("BBFH"), f.code.trimmed());
        r.setValue(QStringLiteral("BBMC"), f.name.trimmed());
        r.setValue(QStringLiteral("hl"), f.rate);
    });
}

void DeleteCurrency(Database& db, const Session& who, qint64 id) { deleteById<TJC_BB>(db, who, kCurrencyCommand, id); }

ListQuery CurrencyListQuery()
{
    return { QStringLiteral("SELECT * FROM JC_BB ORDER BY BBFH, ID"), {} };
}

// ---- In/out types ----------------------------------------------------------

void TJC_QTCRLX::BeforeWrite()
{
    // Blank or space-only names are refused; SaveInOutType also trims the name before storing it.
    if (text(QStringLiteral("crlx")).trimmed().isEmpty())
        RaiseError(QStringLiteral("出入类型不能为空!!!"));
}

void TJC_QTCRLX::BeforeDelete()
{
    // Other receipts and issues name their type by id.
    const QString kinds = DocKinds::sqlListWhere([](const DocKind& k) { return k.has(KindFlag::InOutType); });
    CheckNone(QStringLiteral("dbjl"), QStringLiteral("crlx = ? AND DJLX IN (%1)").arg(kinds), { id() },
        QStringLiteral("已经在单据中使用，不能删除"));
}

InOutTypeForm LoadInOutType(Database& db, qint64 id)
{
    TJC_QTCRLX r(db);
    loadOrRaise(r, id);
    return { r.idValue(), r.text(QStringLiteral("crlx")), r.text(QStringLiteral("djlb")), r.rowVersion() };
}

qint64 SaveInOutType(Database& db, const Session& who, const InOutTypeForm& f)
{
    return saveForm<TJC_QTCRLX>(db, who, kInOutTypeCommand, f, [&](TJC_QTCRLX& r) {
        r.setValue(QStringLiteral("crlx"), f.name.trimmed());
        r.setValue(QStringLiteral("djlb"), f.direction);
    });
}

void DeleteInOutType(Database& db, const Session& who, qint64 id) { deleteById<TJC_QTCRLX>(db, who, kInOutTypeCommand, id); }

// A code that is neither direction is returned unchanged.
QString InOutDirectionName(const QString& direction)
{
    if (direction == InOutDirection::Receipt)
        return QStringLiteral("入库");
    if (direction == InOutDirection::Issue)
        return QStringLiteral("出库");
    return direction;
}

// The CASE shows the name in place of the code, while ORDER BY uses the table's own djlb code: "R"
// sorts after "C", so DESC lists receipts first.
ListQuery InOutTypeListQuery()
{
    // The code sorts; the name is shown.
    return { QStringLiteral("SELECT id, crlx, CASE djlb WHEN ? THEN ? WHEN ? THEN ? ELSE djlb END AS djlb FROM JC_QTCRLX "
                            "ORDER BY JC_QTCRLX.djlb DESC, id"),
        { InOutDirection::Receipt, InOutDirectionName(InOutDirection::Receipt), InOutDirection::Issue,
            InOutDirectionName(InOutDirection::Issue) } };
}

// ---- Dictionary ------------------------------------------------------------

QStringList DictionaryTreeTypes()
{
    // The order of this list is the order of the tree; MoneyAccount is not in it.
    return { DictType::Unit, DictType::Region, DictType::Buyer, DictType::MaterialCategory, DictType::ReceiptMethod,
        DictType::PaymentMethod };
}

// The callers treat 0 as no account of that name; with several, the lowest id wins.
static qint64 accountNamed(Database& db, const QString& name)
{
    return db.queryInt(QStringLiteral("SELECT ID FROM JC_ZKINFO WHERE zk_mc = ? ORDER BY ID LIMIT 1"), { name });
}

void TJC_QTLX::AfterWrite()
{
    // Values of "收付账户" are the money accounts: a new value makes an
    // account, a changed one renames the account it made.
    if (text(QStringLiteral("ZDLX")) != DictType::MoneyAccount)
        return;
    TJC_ZKINFO account(db());
    // Renames only when the row was already a money-account value; a value moved into this type
    // from another one gets a new account.
    const bool rename = loaded() && loadedValue(QStringLiteral("ZDLX")).toString() == DictType::MoneyAccount;
    if (rename) {
        const qint64 existing = accountNamed(db(), loadedValue(QStringLiteral("SVALUE")).toString());
        // If the old name has no account, or it cannot be loaded, a new account is made instead,
        // so the value has an account either way.
        if (!existing || !account.CreateLoad(existing))
            account.CreateNew();
    }
    account.setValue(QStringLiteral("zk_mc"), text(QStringLiteral("SVALUE")));
    account.setValue(QStringLiteral("zk_lx"), QStringLiteral("Y"));
    // Saved inside the dictionary row's action, so a failure here refuses the dictionary write
    // too.
    account.Save();
}

void TJC_QTLX::AfterDelete()
{
    if (text(QStringLiteral("ZDLX")) != DictType::MoneyAccount)
        return;
    // Found by name, so the account deleted is the one whose name equals this value.
    const qint64 existing = accountNamed(db(), text(QStringLiteral("SVALUE")));
    if (!existing)
        return;
    // Through the account's own delete, so its guards refuse a used account.
    TJC_ZKINFO account(db());
    if (account.CreateLoad(existing))
        account.Delete();
}

DictionaryForm LoadDictionaryValue(Database& db, qint64 id)
{
    TJC_QTLX r(db);
    loadOrRaise(r, id);
    return { r.idValue(), r.text(QStringLiteral("ZDLX")), r.text(QStringLiteral("SVALUE")), r.rowVersion() };
}

qint64 SaveDictionaryValue(Database& db, const Session& who, const DictionaryForm& f)
{
    return saveForm<TJC_QTLX>(db, who, kDictionaryValueCommand, f, [&](TJC_QTLX& r) {
        r.setValue(QStringLiteral("ZDLX"), f.type);
        r.setValue(QStringLiteral("SVALUE"), f.value.trimmed());
    });
}

void DeleteDictionaryValue(Database& db, const Session& who, qint64 id)
{
    deleteById<TJC_QTLX>(db, who, kDictionaryValueCommand, id);
}

QStringList DictionaryValues(Database& db, const QString& type)
{
    QStringList out;
    // Ordered by id, which is the order the values were entered in.
    Rows r = db.exec(QStringLiteral("SELECT SVALUE FROM JC_QTLX WHERE ZDLX = ? ORDER BY ID"), { type });
    while (r.next())
        out << r.value(0).toString();
    return out;
}

ListQuery DictionaryListQuery(const QString& type)
{
    return { QStringLiteral("SELECT * FROM JC_QTLX WHERE ZDLX = ? ORDER BY ID"), { type } };
}

ListQuery DictionarySearchQuery(const QString& type, const QString& text)
{
    // The bound values follow the placeholders: the pattern first, then the type.
    const QString like = QLatin1Char('%') + text.trimmed() + QLatin1Char('%');
    return { QStringLiteral("SELECT * FROM JC_QTLX WHERE SVALUE LIKE ? AND ZDLX = ? ORDER BY ID"), { like, type } };
}

// The trimmed value is what is compared and stored; an empty one returns before any action is
// started.
void EnsureDictionaryValue(Database& db, const QString& type, const QString& value)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return;
    db.runAction([&] {
        // The count sits inside the action, so a value already present is never added twice by
        // this function.
        if (db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_QTLX WHERE ZDLX = ? AND SVALUE = ?"), { type, v }) > 0)
            return;
        TJC_QTLX r(db);
        r.setValue(QStringLiteral("ZDLX"), type);
        r.setValue(QStringLiteral("SVALUE"), v);
        r.Save();
    });
}

} // namespace hl
