// Master data tables: items and their production mirror, business units,
// reference tables, remembered prices, item compositions and drawings.
#include "db/schemadef.h"

namespace hl::db {

void defineMasterDataTables(SchemaBuilder& b)
{
    // Item master; categories are items with children in the WP_CCBM tree.
    b.table("JC_WPINFO", IdScheme::MaxPlus1)
        .key("ID")
        .text("WP_NO")
        .text("WP_MC")
        .text("WP_XH")
        .text("WP_GG")
        .text("WP_JLDW")
        .text("WP_CCBM")
        .text("WP_SJBM")
        .integer("WP_CS")
        .integer("WP_XJCS")
        // "*" marks a category; '' rather than NULL so "<> '*'" filters keep plain items.
        .text("WP_SFXJ").defaultTo(QString())
        .price("WP_LSJG")
        .price("wp_cgdj")
        .price("WP_CBJG")
        .price("WP_RGFY")
        .rate("wp_fdbl")
        .flag("WP_TYF")
        .flag("WP_ISCPF")
        .text("WP_BZ")
        .text("wp_cpzy")
        .text("wp_cpbz")
        .text("wp_hwh")
        .text("wp_sx")
        .text("wp_lx")
        .text("wp_cplb")
        .text("wp_qy")
        .text("wp_cgy")
        .text("wp_zjm")
        .integer("wp_dwid")
        .integer("wp_ckid")
        .quantity("wp_xx1")
        .quantity("wp_xx2")
        .quantity("wp_aqkc")
        .integer("wp_zzjlb")
        .text("wp_cbhx")
        .integer("wp_cgzq")
        .integer("wp_wpdmid")
        .flag("wp_chk")
        .text("wp_shy")
        .date("wp_shrq")
        .text("wp_shzt")
        .text("WP_WBM")
        .quantity("wp_sl")
        // Reserved quantity maintained outside the program; read by MRP.
        .quantity("wp_fpsl")
        .unique({"WP_NO"}, QStringLiteral("物品编号有重复，估不能保存!!!"))
        .unique({"WP_CCBM"})
        .index({"WP_SJBM"});

    // Item mirror read by the production side; ID equals the item's ID.
    b.table("ptype")
        .integer("ID").notNull()
        .text("ptypeid")
        .text("ParId")
        .text("pusercode")
        .text("pfullname")
        .text("pname")
        .text("Standard")
        .text("Type")
        .text("Area")
        .text("Unit1")
        .text("BarCode")
        .flag("isStop")
        .flag("deleted")
        .text("shy")
        .date("shrq")
        .text("shzt")
        .naturalKey({"ID"})
        .index({"ptypeid"});

    // MRP scratch rows per item; only cleared here when an item is deleted.
    b.table("jc_mrpbb", IdScheme::Identity)
        .identity("autoid")
        .integer("wpid")
        .index({"wpid"});

    // Customers, suppliers and outside processors, in a code tree like items.
    b.table("JC_DWINFO", IdScheme::MaxPlus1)
        .key("ID")
        .text("dw_no")
        .text("dw_mc")
        .text("dw_lx")
        // Not declared unique: databases from before re-coding on moves may hold repeats.
        .text("dw_bcbm")
        .text("dw_sjbm")
        .text("dw_sfxj").defaultTo(QString())
        .flag("dw_tyf")
        .flag("dw_gkf")
        .flag("dw_hsf")
        .flag("dw_whf")
        .text("dw_lxr")
        .text("dw_lxdh")
        .text("dw_sjhm")
        .text("dw_czhm")
        .text("dw_khdz")
        .text("dw_yhxx")
        .text("dw_bz")
        .text("dw_dwlx")
        .text("dw_dygs")
        .text("dw_bbfh")
        .text("dw_qjfs")
        .text("dw_zjm")
        .unique({"dw_mc"}, QStringLiteral("单位名称有重复，估不能保存"))
        .index({"dw_sjbm"})
        .index({"dw_bcbm"});

    // Items a unit deals in, with agreed and last prices.
    b.table("JC_DWWP", IdScheme::MaxPlus1)
        .key("id")
        .integer("dwid")
        .integer("wpid")
        .price("wpdj")
        .price("zjdj")
        .date("djrq")
        .index({"dwid"});

    // Warehouses.
    b.table("JC_CKINFO", IdScheme::MaxPlus1)
        .key("ID")
        .text("CK_NO")
        .text("CK_MC")
        .text("CK_BZ")
        .flag("ck_jsf")
        .text("ck_lx")
        .unique({"CK_NO"}, QStringLiteral("仓库编号有重复，故不能保存"));

    // Departments.
    b.table("JC_BMINFO", IdScheme::MaxPlus1)
        .key("ID")
        .text("bh")
        .text("mc")
        .text("bmmc")
        .text("sjbmmc")
        .flag("isscbmf")
        .flag("iswhf")
        .text("zh");

    // Staff, own (dwid 0) or belonging to a business unit.
    b.table("JC_RYXX", IdScheme::MaxPlus1)
        .key("ID")
        .text("BH")
        .text("XM")
        .text("cjm")
        .flag("tyf")
        .integer("dwid")
        // The save checks ignore empty values, so blanks may repeat.
        .uniqueNonEmpty({"BH"}, QStringLiteral("编号不能重复"))
        .uniqueNonEmpty({"XM"}, QStringLiteral("姓名不能重复"));

    // Money accounts (bank and cash have kind "Y").
    b.table("JC_ZKINFO", IdScheme::MaxPlus1)
        .key("ID")
        .text("zk_mc")
        .text("zk_lx");

    // Currencies.
    b.table("JC_BB", IdScheme::MaxPlus1)
        .key("ID")
        .text("BBFH")
        .text("BBMC")
        .rate("hl");

    // In/out types of other receipts ("R") and issues ("C").
    b.table("JC_QTCRLX", IdScheme::MaxPlus1)
        .key("id")
        .text("crlx")
        .text("djlb");

    // General dictionary of short values, grouped by type.
    b.table("JC_QTLX", IdScheme::MaxPlus1)
        .key("ID")
        .text("ZDLX")
        .text("SVALUE")
        .index({"ZDLX", "SVALUE"});

    // Remembered prices per unit and item, dated; several rows per pair.
    b.table("JC_KHWPZL", IdScheme::MaxPlus1)
        .key("id")
        .integer("dwid")
        .integer("wpid")
        .text("khlb")
        // Only ever a day; compared with "djrq <= day" by the price lookup.
        .date("djrq")
        .price("zqdj")
        .rate("zkl")
        .price("wpdj")
        .rate("wpsl")
        .price("wpbhsdj")
        .text("xflh")
        .text("bz")
        .text("cpzy")
        .text("ly")
        .integer("djid")
        .price("wpdj1")
        .price("wpbhsdj1")
        .index({"dwid", "wpid"})
        .index({"wpid"});

    // Item composition: plain list of parts per composed item.
    b.table("JC_WPZC", IdScheme::MaxPlus1)
        .key("ID")
        .integer("wpzid")
        .integer("wpsubid")
        .quantity("wpsl")
        .text("wpbz")
        .index({"wpzid"});

    // Drawing library; fn holds the whole stored file.
    b.table("JC_TXGLK", IdScheme::MaxPlus1)
        .key("ID")
        .text("txmc")
        .text("ccbh")
        .text("sjbh")
        .text("sfxj").defaultTo(QString())
        .text("txh")
        .text("kzm")
        .text("bbh")
        .date("djrq")
        .text("zdy")
        .text("djlx")
        .integer("shzt").defaultTo(0)
        .flag("tyf")
        .integer("wpid")
        .text("wpmc")
        .blob("fn")
        .index({"wpid"})
        .index({"sjbh"});
}

}  // namespace hl::db
