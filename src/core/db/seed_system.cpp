// Prepared rows of a new company database.
#include "data/bulkinsert.h"
#include "data/database.h"
#include "data/doctypes.h"
#include "data/parameters.h"
#include "db/schemadef.h"
#include "db/seed.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

namespace hl::db {

void seedSystemRows(SeedSink& s)
{
    // System parameters: zt 1 = switch (value1), zt 0 = valued (defvalue),
    // zt 2 = valued but kept out of the parameter window (the opening date is
    // set once, through its own function).
    struct ParamRow {
        Param id;
        const char* name;
        const char* desc;
        int value1;
        const char* defvalue;
        int zt;
    };
    static const ParamRow params[] = {
        {Param::InstantOrderSearch, "订单即时查询", "订单查询窗口在条件改变时立即查询", 1, "", 1},
        {Param::AllowNegativeStock, "允许负库存", "审核出入库单时允许库存为负数", 0, "", 1},
        {Param::AllowZeroPrice, "允许零单价", "出入库单允许单价为零", 1, "", 1},
        {Param::ConfirmOrderApproval, "订单审核提示", "销售订单保存并审核后提示保存成功", 1, "", 1},
        {Param::CostMethod, "成本核算方法", "成本核算方法", 0, "移动加权平均法", 0},
        {Param::DefaultWarehouse, "默认仓库", "默认仓库编号", 0, "", 0},
        {Param::SalesDiscountPanel, "销售折扣", "销售单显示折扣栏", 0, "", 1},
        {Param::OtherIssueItemWarehouse, "其他出库默认仓库", "其他出库单选择物品时取物品的默认仓库", 1, "", 1},
        {Param::SalesReturnLinksOrder, "销售退货关联订单", "销售退货单输入物品时关联客户未完成的销售订单", 0, "", 1},
        {Param::OtherIssueLinksOrder, "其他出库关联订单", "其他出库单输入物品时关联订单并带出未完成数量", 0, "", 1},
        {Param::PriceDeleteStopsItem, "删除价格停用物品", "删除客户价格记录时停用该物品", 0, "", 1},
        {Param::MasterDataRequired, "必须选择基础资料", "单据中的物品和单位必须从基础资料中选择", 1, "", 1},
        {Param::SalesPriceFromItem, "销售取物品售价", "销售单的单价取物品的销售价（否则取客户价格记忆）", 0, "", 1},
        {Param::PurchasePriceFromItem, "采购取物品进价", "采购入库单的单价取物品的进价（否则取供应商价格记忆）", 0, "", 1},
        {Param::PriceFormat, "单价格式", "单价的小数格式", 0, "0.00", 0},
        {Param::AmountFormat, "金额格式", "金额的小数格式", 0, "0.00", 0},
        {Param::HideTaxLabel, "隐藏含税标志", "销售单隐藏含税价标志（1 隐藏，0 显示）", 0, "0", 0},
        {Param::OpeningDate, "启用日期", "期初余额的日期，设定后不能修改", 0, "", 2},
    };
    for (const ParamRow& p : params)
        s.row(QStringLiteral("sys_xtcs"), {{"ID", int(p.id)},
                                           {"NAME1", QString::fromUtf8(p.name)},
                                           {"SM1", QString::fromUtf8(p.desc)},
                                           {"value1", p.value1},
                                           {"defvalue", QString::fromUtf8(p.defvalue)},
                                           {"zt", p.zt}});

    // Numbering keys and their prefixes; js_hm starts empty. Every number
    // is unique over all kinds, so no two keys share a prefix.
    static const std::pair<const char*, const char*> prefixes[] = {
        {"CK_KCCS", "KC"}, {"xsdd", "XD"}, {"cgdd", "CD"}, {"ck_rkd", "RK"}, {"ck_cgthd", "CT"}, {"ck_qtrkd", "QR"},
        {"ck_xsd", "XS"}, {"ck_xsthd", "XT"}, {"ck_qtckd", "QC"}, {"SKD", "SK"}, {"FKD", "FK"}, {"TX", "TX"},
        {"PSD", "BS"}, {"PYD", "BY"}, {"SCZLD", "SC"}, {"YELLD", "LL"}, {"WGRKD", "WG"},
        // Keys of documents that are not kinds of their own: stock-take loss
        // and surplus reports, invoices, wage settlements.
        {"psd", "PS"}, {"pyd", "PY"}, {"KP", "KP"}, {"GZJS", "GZ"},
    };
    auto prefixOf = [](const char* key) {
        for (const auto& [k, p] : prefixes)
            if (qstrcmp(k, key) == 0)
                return QString::fromLatin1(p);
        return QString();
    };
    QStringList keys;
    for (const DocKind& k : DocKinds::all())
        if (*k.numberingKey)
            keys << QString::fromLatin1(k.numberingKey);
    for (const char* extra : {"psd", "pyd", "KP", "GZJS"})
        keys << QString::fromLatin1(extra);
    for (const QString& key : keys)
        s.row(QStringLiteral("xt_js"), {{"js_tb", key}, {"js_zy", prefixOf(key.toLatin1().constData())}, {"js_hm", QVariant()}});

    // Document kinds, with the permission that deleting a register row needs.
    for (const DocKind& k : DocKinds::all())
        s.row(QStringLiteral("JC_DJLX"), {{"id", k.code}, {"djmc", k.nameText()}, {"kjmc", k.deletePermission()}});
}

namespace {

class DatabaseSink final : public SeedSink {
public:
    explicit DatabaseSink(Database& db) : db_(db) {}
    void row(const QString& table, std::initializer_list<std::pair<const char*, QVariant>> values) override
    {
        QStringList cols, marks;
        QVariantList binds;
        for (const auto& [c, v] : values) {
            cols << QString::fromLatin1(c);
            marks << QStringLiteral("?");
            binds << Database::textOrEmpty(v);
        }
        // Rows already there are kept: the same seeding brings an upgraded
        // database in step.
        db_.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT DO NOTHING")
                     .arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                 binds);
    }

private:
    Database& db_;
};

}  // namespace

void seedPinyinDictionary(Database& db)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> tr(
        icu::Transliterator::createInstance("Han-Latin; Latin-ASCII; Lower", UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !tr)
        RaiseError(QStringLiteral("无法加载拼音转换"));

    // CJK Unified Ideographs.
    BulkInsert rows(db, QStringLiteral("RS_HZZD"), {QStringLiteral("hz"), QStringLiteral("py")}, 400);
    rows.ignoreConflicts();
    for (UChar32 cp = 0x4E00; cp <= 0x9FFF; ++cp) {
        icu::UnicodeString u(cp);
        tr->transliterate(u);
        std::string out;
        u.toUTF8String(out);
        const QString py = QString::fromStdString(out).trimmed();
        if (py.isEmpty() || py.at(0).unicode() > 127 || !py.at(0).isLetter())
            continue;  // no reading known
        const char32_t c = char32_t(cp);
        rows.add({QString::fromUcs4(&c, 1), py});
    }
    rows.flush();
}

// Columns offered by the find window ("查找") of the unit list. Added only
// where missing, so an upgrade keeps what the company changed.
static void seedFindColumns(Database& db)
{
    static const char* const columns[][3] = {
        {"dw_no", "string", "单位编号"}, {"dw_mc", "string", "单位名称"}, {"dw_lxr", "string", "联系人"},
        {"dw_lxdh", "string", "联系电话"}, {"dw_khdz", "string", "单位地址"}, {"dw_zjm", "string", "助记码"},
    };
    for (const auto& c : columns)
        db.exec(QStringLiteral("INSERT INTO xt_tablefields (tbname, tbfields, fieldstype, zyfields) SELECT ?, ?, ?, ? WHERE NOT EXISTS "
                               "(SELECT 1 FROM xt_tablefields WHERE tbname = ? AND tbfields = ?)"),
                {QStringLiteral("JC_DWINFO"), QString::fromLatin1(c[0]), QString::fromLatin1(c[1]), QString::fromUtf8(c[2]),
                 QStringLiteral("JC_DWINFO"), QString::fromLatin1(c[0])});
}

void seedDatabase(Database& db)
{
    DatabaseSink sink(db);
    seedSystemRows(sink);
    seedSecurityRows(sink);
    seedFindColumns(db);
    seedPinyinDictionary(db);
}

}  // namespace hl::db
