/*
 * Defines each reference table's descriptor and each entry window's shape as function-local
 * statics, built on first use. A shape names its fields by record key and provides two functions:
 * a loader that turns a core form into a ReferenceValues map (defaults for id 0), and a saver that
 * rebuilds the core form from the edited map and calls the core save. The loaded row version
 * travels inside the same map, so each save passes it back. Tables bind list columns, the core
 * list query and delete function, an optional delete message and a pointer to their entry shape.
 */
#include "masterdata/referencetables.h"

#include "data/database.h"
#include "data/toolkit.h"
#include "masterdata/reference.h"

#include <QLineEdit>
#include <memory>

namespace hl
{

namespace
{

using Field = ReferenceField;

// Fixed choices pair display text with a stored value; the options callback instead computes a
// choice list from the database and the loaded values.
Field field(Field::Kind kind, const QString& name, const QString& label, const QList<std::pair<QString, QVariant>>& choices = {},
    const std::function<QStringList(Database&, const ReferenceValues&)>& options = {})
{
    return { kind, name, label, choices, options };
}

// A narrow column shown as a check box, used for the boolean flags of departments and staff.
GridColumn flagColumn(const QString& field, const QString& caption)
{
    GridColumn c { field, caption, 70 };
    c.checkable = true;
    return c;
}

// A key missing from the map gives an empty string, since the default QVariant converts to one.
QString text(const ReferenceValues& v, const char* key)
{
    return v.value(QLatin1String(key)).toString();
}

// A missing key gives false.
bool flag(const ReferenceValues& v, const char* key)
{
    return v.value(QLatin1String(key)).toBool();
}

// The row version the window showed rides along with the values (they are
// kept as loaded), so the save refuses a row another workstation changed.
const QString kVersion = QLatin1String(kRowVersion);

// A map without a version gives -1. This happens for a new money account or dictionary value,
// whose loaders return an empty map.
qint64 version(const ReferenceValues& v)
{
    return v.value(kVersion, qint64(-1)).toLongLong();
}

// ---- Warehouses ------------------------------------------------------------

const ReferenceEntryShape& warehouseEntry()
{
    // The keys in the loader and saver must match the field names listed here: the window fills
    // fields from the map and the saver reads them back by the same strings.
    static const ReferenceEntryShape s {
        QStringLiteral("Tfrm_ckdj"),
        QStringLiteral("仓库资料登记"),
        { field(Field::Text, QStringLiteral("CK_NO"), QStringLiteral("仓库编号：")),
            field(Field::Text, QStringLiteral("CK_MC"), QStringLiteral("仓库名称：")),
            field(Field::Text, QStringLiteral("CK_BZ"), QStringLiteral("备注：")),
            field(Field::Check, QStringLiteral("ck_jsf"), QStringLiteral("计算仓")) },
        [](Database& db, qint64 id) {
            // id 0 takes a default-constructed form, so a new warehouse starts from the form's
            // defaults without a database read.
            const WarehouseForm f = id ? LoadWarehouse(db, id) : WarehouseForm {};
            return ReferenceValues { { QStringLiteral("CK_NO"), f.number }, { QStringLiteral("CK_MC"), f.name },
                { QStringLiteral("CK_BZ"), f.remark }, { QStringLiteral("ck_jsf"), f.counted }, { kVersion, f.version } };
        },
        [](Database& db, const Session& who, qint64 id, const ReferenceValues& v) {
            // The braces build the core form by position, so their order must match the form's
            // members.
            return SaveWarehouse(db, who, { id, text(v, "CK_NO"), text(v, "CK_MC"), text(v, "CK_BZ"), flag(v, "ck_jsf"), version(v) });
        },
        300,
        nullptr,
    };
    return s;
}

// ---- Departments -----------------------------------------------------------

const ReferenceEntryShape& departmentEntry()
{
    static const ReferenceEntryShape s {
        QStringLiteral("Tfrm_bmzldj"),
        QStringLiteral("部门资料登记"),
        { field(Field::Text, QStringLiteral("bh"), QStringLiteral("部门编号：")),
            field(Field::Text, QStringLiteral("mc"), QStringLiteral("部门名称：")),
            field(Field::Choice, QStringLiteral("sjbmmc"), QStringLiteral("归属部门："), {},
                // Any department but itself.
                [](Database& db, const ReferenceValues& loaded) {
                    // Example: a department loaded with mc = X is offered every name from
                    // DepartmentNames except X. Only the loaded name is removed, not one typed
                    // later in the window.
                    QStringList names = DepartmentNames(db);
                    names.removeAll(text(loaded, "mc"));
                    return names;
                }),
            field(Field::Check, QStringLiteral("isscbmf"), QStringLiteral("生产部门")),
            field(Field::Check, QStringLiteral("iswhf"), QStringLiteral("委外")) },
        [](Database& db, qint64 id) {
            // As with warehouses, id 0 uses the form's defaults.
            const DepartmentForm f = id ? LoadDepartment(db, id) : DepartmentForm {};
            return ReferenceValues { { QStringLiteral("bh"), f.number }, { QStringLiteral("mc"), f.name },
                { QStringLiteral("sjbmmc"), f.parent }, { QStringLiteral("isscbmf"), f.production },
                { QStringLiteral("iswhf"), f.outsourced }, { kVersion, f.version } };
        },
        [](Database& db, const Session& who, qint64 id, const ReferenceValues& v) {
            // The parent is passed back as the chosen name text, not as an id.
            return SaveDepartment(
                db, who, { id, text(v, "bh"), text(v, "mc"), text(v, "sjbmmc"), flag(v, "isscbmf"), flag(v, "iswhf"), version(v) });
        },
        300,
        nullptr,
    };
    return s;
}

// ---- Staff -----------------------------------------------------------------

// The initials of the name are offered until a mnemonic is typed.
void offerMnemonic(ReferenceEntryWindow& w)
{
    // static_cast assumes both fields are line edits, as the Text fields of the staff shape below
    // are.
    auto* name = static_cast<QLineEdit*>(w.field(QStringLiteral("XM")));
    auto* mnemonic = static_cast<QLineEdit*>(w.field(QStringLiteral("cjm")));
    // The flag is shared by both lambdas through shared_ptr, so it lives as long as the
    // connections. It starts true when the loaded record already has a mnemonic, so editing an
    // existing name does not overwrite it.
    auto typed = std::make_shared<bool>(!mnemonic->text().isEmpty());
    // textEdited fires only on user edits, not on setText, so filling the mnemonic below does not
    // mark it typed. Clearing it by hand turns the offer back on.
    QObject::connect(mnemonic, &QLineEdit::textEdited, &w, [typed](const QString& t) { *typed = !t.isEmpty(); });
    QObject::connect(name, &QLineEdit::textEdited, &w, [typed, mnemonic](const QString& t) {
        // Each keystroke in the name recomputes the initials of the whole current name and
        // replaces the mnemonic text.
        if (!*typed)
            mnemonic->setText(TKVRTOOL::PinyinInitials(t));
    });
}

const ReferenceEntryShape& staffEntry()
{
    static const ReferenceEntryShape s {
        QStringLiteral("Tfrm_rydj"),
        QStringLiteral("人员登记"),
        { field(Field::Text, QStringLiteral("BH"), QStringLiteral("人员编号：")),
            field(Field::Text, QStringLiteral("XM"), QStringLiteral("姓名：")),
            field(Field::Text, QStringLiteral("cjm"), QStringLiteral("助记符：")),
            field(Field::Check, QStringLiteral("tyf"), QStringLiteral("是否停用")) },
        [](Database& db, qint64 id) {
            // dwid is not a field of the window; it rides in the map from the loader to the saver
            // so the staff record keeps its unit id.
            const StaffForm f = id ? LoadStaff(db, id) : StaffForm {};
            return ReferenceValues { { QStringLiteral("BH"), f.number }, { QStringLiteral("XM"), f.name },
                { QStringLiteral("cjm"), f.mnemonic }, { QStringLiteral("tyf"), f.stopped }, { QStringLiteral("dwid"), f.unitId },
                { kVersion, f.version } };
        },
        [](Database& db, const Session& who, qint64 id, const ReferenceValues& v) {
            // The unit id is read straight from the map; for a new staff member it is whatever the
            // default form held.
            return SaveStaff(db, who,
                { id, text(v, "BH"), text(v, "XM"), text(v, "cjm"), flag(v, "tyf"), v.value(QStringLiteral("dwid")).toLongLong(),
                    version(v) });
        },
        300,
        offerMnemonic,
    };
    return s;
}

// ---- Money accounts --------------------------------------------------------

const ReferenceEntryShape& moneyAccountEntry()
{
    static const ReferenceEntryShape s {
        QStringLiteral("Tfrm_zkdj"),
        QStringLiteral("银行资料"),
        { field(Field::Shown, QStringLiteral("ID"), QStringLiteral("编号：")),
            field(Field::Text, QStringLiteral("zk_mc"), QStringLiteral("账户名称：")) },
        [](Database& db, qint64 id) {
            // A new account gets an empty map, so the shown ID stays blank and version() falls
            // back to -1.
            if (!id)
                return ReferenceValues {};
            const MoneyAccountForm f = LoadMoneyAccount(db, id);
            // The ID is turned into text for a display-only field; the saver does not read it back
            // and uses the window's id instead.
            return ReferenceValues { { QStringLiteral("ID"), QString::number(f.id) }, { QStringLiteral("zk_mc"), f.name },
                { kVersion, f.version } };
        },
        [](Database& db, const Session& who, qint64 id, const ReferenceValues& v) {
            return SaveMoneyAccount(db, who, { id, text(v, "zk_mc"), version(v) });
        },
        300,
        nullptr,
    };
    return s;
}

// ---- Currencies ------------------------------------------------------------

const ReferenceEntryShape& currencyEntry()
{
    static const ReferenceEntryShape s {
        QStringLiteral("Tfrm_jcbbzldj"),
        QStringLiteral("基础币别资料"),
        { field(Field::Text, QStringLiteral("BBFH"), QStringLiteral("币别代号：")),
            field(Field::Text, QStringLiteral("BBMC"), QStringLiteral("币别名称：")),
            field(Field::Rate, QStringLiteral("hl"), QStringLiteral("汇率：")) },
        [](Database& db, qint64 id) {
            const CurrencyForm f = id ? LoadCurrency(db, id) : CurrencyForm {};
            return ReferenceValues { { QStringLiteral("BBFH"), f.code }, { QStringLiteral("BBMC"), f.name },
                { QStringLiteral("hl"), f.rate }, { kVersion, f.version } };
        },
        [](Database& db, const Session& who, qint64 id, const ReferenceValues& v) {
            // The rate is read as a double; a missing or non-numeric value gives 0.0.
            return SaveCurrency(
                db, who, { id, text(v, "BBFH"), text(v, "BBMC"), v.value(QStringLiteral("hl")).toDouble(), version(v) });
        },
        300,
        nullptr,
    };
    return s;
}

// ---- In/out types ----------------------------------------------------------

const ReferenceEntryShape& inOutTypeEntry()
{
    static const ReferenceEntryShape s {
        QStringLiteral("Tfrm_crlxdj"),
        QStringLiteral("出入类型登记"),
        { field(Field::Text, QStringLiteral("crlx"), QStringLiteral("出入说明：")),
            field(Field::Choice, QStringLiteral("djlb"), QStringLiteral("出入类别："),
                { { InOutDirectionName(InOutDirection::Receipt), InOutDirection::Receipt },
                    { InOutDirectionName(InOutDirection::Issue), InOutDirection::Issue } }) },
        [](Database& db, qint64 id) {
            const InOutTypeForm f = id ? LoadInOutType(db, id) : InOutTypeForm {};
            return ReferenceValues { { QStringLiteral("crlx"), f.name }, { QStringLiteral("djlb"), f.direction },
                { kVersion, f.version } };
        },
        [](Database& db, const Session& who, qint64 id, const ReferenceValues& v) {
            return SaveInOutType(db, who, { id, text(v, "crlx"), text(v, "djlb"), version(v) });
        },
        300,
        nullptr,
    };
    return s;
}

// ---- Dictionary value ------------------------------------------------------

const ReferenceEntryShape& dictionaryEntry()
{
    static const ReferenceEntryShape s {
        QStringLiteral("Tfrm_jbxxdj"),
        QStringLiteral("基本资料"),
        { field(Field::Text, QStringLiteral("SVALUE"), QStringLiteral("项目内容：")) },
        [](Database& db, qint64 id) {
            // For a new value the map is empty, so ZDLX (the dictionary type) has to be put into
            // the values before saving. Otherwise the saver passes an empty type.
            if (!id)
                return ReferenceValues {};
            const DictionaryForm f = LoadDictionaryValue(db, id);
            // ZDLX is not a field of the window; it is carried from the loader to the saver.
            return ReferenceValues { { QStringLiteral("ZDLX"), f.type }, { QStringLiteral("SVALUE"), f.value },
                { kVersion, f.version } };
        },
        [](Database& db, const Session& who, qint64 id, const ReferenceValues& v) {
            return SaveDictionaryValue(db, who, { id, text(v, "ZDLX"), text(v, "SVALUE"), version(v) });
        },
        160,
        nullptr,
    };
    return s;
}

} // namespace

namespace ReferenceTables
{

const ReferenceTable& Warehouses()
{
    // The delete message is empty here and in every table except staff.
    static const ReferenceTable t { QStringLiteral("Tfrm_ckinfo"), QStringLiteral("仓库资料"),
        { GridColumn { QStringLiteral("CK_NO"), QStringLiteral("仓库编号"), 110 },
            GridColumn { QStringLiteral("CK_MC"), QStringLiteral("仓库名称"), 200 },
            GridColumn { QStringLiteral("CK_BZ"), QStringLiteral("备注"), 260 } },
        nullptr, // the operator's warehouses: the list window asks with the session
        DeleteWarehouse, QString(), &warehouseEntry() };
    return t;
}

const ReferenceTable& Departments()
{
    static const ReferenceTable t { QStringLiteral("Tfrm_bminfo"), QStringLiteral("部门资料"),
        { GridColumn { QStringLiteral("bh"), QStringLiteral("部门编号"), 100 },
            GridColumn { QStringLiteral("mc"), QStringLiteral("部门名称"), 160 },
            GridColumn { QStringLiteral("sjbmmc"), QStringLiteral("归属部门"), 160 },
            flagColumn(QStringLiteral("isscbmf"), QStringLiteral("生产部门")),
            flagColumn(QStringLiteral("iswhf"), QStringLiteral("委外")) },
        DepartmentListQuery, DeleteDepartment, QString(), &departmentEntry() };
    return t;
}

const ReferenceTable& Staff()
{
    // The staff table's own query always hides stopped staff; StaffListWindow overrides query() to
    // follow its checkbox instead.
    static const ReferenceTable t { QStringLiteral("Tfrm_ryxx"), QStringLiteral("人员资料"),
        { GridColumn { QStringLiteral("BH"), QStringLiteral("人员编号"), 100 },
            GridColumn { QStringLiteral("XM"), QStringLiteral("姓名"), 140 },
            GridColumn { QStringLiteral("cjm"), QStringLiteral("助记符"), 100 },
            flagColumn(QStringLiteral("tyf"), QStringLiteral("是否停用")) },
        [] { return StaffListQuery(false); }, DeleteStaff, QStringLiteral("删除成功"), &staffEntry() };
    return t;
}

const ReferenceTable& MoneyAccounts()
{
    // The column names must be fields returned by MoneyAccountListQuery; ZKID here is not the ID
    // key the entry shape uses.
    static const ReferenceTable t { QStringLiteral("Tfrm_zkinfo"), QStringLiteral("银行资料"),
        { GridColumn { QStringLiteral("ZKID"), QStringLiteral("编号"), 80 },
            GridColumn { QStringLiteral("zk_mc"), QStringLiteral("账户名称"), 260 } },
        MoneyAccountListQuery, DeleteMoneyAccount, QString(), &moneyAccountEntry() };
    return t;
}

const ReferenceTable& Currencies()
{
    static const ReferenceTable t { QStringLiteral("Tfrm_jcbbzl"), QStringLiteral("基础币别资料"),
        { GridColumn { QStringLiteral("BBFH"), QStringLiteral("币别代号"), 100 },
            GridColumn { QStringLiteral("BBMC"), QStringLiteral("币别名称"), 160 },
            GridColumn { QStringLiteral("hl"), QStringLiteral("汇率"), 100 } },
        CurrencyListQuery, DeleteCurrency, QString(), &currencyEntry() };
    return t;
}

const ReferenceTable& InOutTypes()
{
    static const ReferenceTable t { QStringLiteral("Tfrm_crlx"), QStringLiteral("出入类型"),
        { GridColumn { QStringLiteral("crlx"), QStringLiteral("出入说明"), 200 },
            GridColumn { QStringLiteral("djlb"), QStringLiteral("出入类别"), 90 } },
        InOutTypeListQuery, DeleteInOutType, QString(), &inOutTypeEntry() };
    return t;
}

// Only the shape is exposed: the dictionary has no ReferenceTable in this namespace.
const ReferenceEntryShape& DictionaryEntry()
{
    return dictionaryEntry();
}

} // namespace ReferenceTables

} // namespace hl
