// Production tables: bills of materials, production orders and their lines,
// material requirement results, quota requisitions, completion receipts,
// processes and routes, work instruction orders, piece-rate wage sheets.
#include "db/schemadef.h"

namespace hl::db {

void defineProductionTables(SchemaBuilder& b)
{
    // ---- Bills of materials -------------------------------------------------

    // Single-level BOM: components of a product with process and department.
    // The same component may appear on several lines of a product.
    b.table("PtypeProdureDly", IdScheme::Identity)
        .identity("ID")
        .integer("zwpid")
        .integer("wpid")
        .text("PTYPEID")
        .quantity("QTY")
        .integer("NDXID").defaultTo(0)
        .text("gybh")
        .text("bmbh")
        .text("bz")
        .price("cgdj").defaultTo(0)
        .amount("cgje").defaultTo(0)
        .text("typeid")
        .index({"zwpid"})
        .index({"wpid"});

    // Index rows the BOM window's process filter joins NDXID to; filled
    // outside the program.
    b.table("PtypeProdureNdx")
        .integer("id").notNull()
        .naturalKey({"id"});

    // Multi-level BOM: one row per component occurrence under a top product,
    // placed by a five-digits-per-level code.
    b.table("BOM", IdScheme::MaxPlus1)
        .key("ID")
        .integer("ZWPID")
        .integer("SUBWPID")
        .text("BCBM")
        .text("SJBM")
        .text("JSBZ")
        .quantity("djsl")
        .text("ybm")
        .unique({"ZWPID", "BCBM"})
        .index({"SUBWPID"});

    // Sales-order BOM; only counted and deleted here, filled elsewhere.
    b.table("CBOM", IdScheme::Identity)
        .identity("autoid")
        .integer("zwpid")
        .integer("ddid")
        .index({"zwpid"})
        .index({"ddid"});

    // Approved order BOM rows of sales orders; read for projected stock.
    b.table("XSDDBOM")
        .integer("id").notNull()
        .integer("ZWPID")
        .integer("ddid")
        .integer("wpid")
        .quantity("xqsl").defaultTo(0)
        .quantity("qlsl").defaultTo(0)
        .naturalKey({"id"})
        .index({"ZWPID"});

    // ---- Production instruction orders --------------------------------------

    // Order header. xh is start date * 100000 + serial, hence 64-bit.
    b.table("SC_SCZLD", IdScheme::MaxPlus1)
        .key("ID")
        .text("DJBH")
        .text("CPBH")
        .integer("wpid").defaultTo(0)
        .text("djlx")
        .quantity("JLSCSL").defaultTo(0)
        .quantity("SJSL").defaultTo(0)
        .date("JLKSRQ")
        .date("JLJSRQ")
        .date("ZDRQ")
        .date("scrq")
        .bigint("xh")
        .amount("WLCBJ").defaultTo(0)
        .amount("GYCBJ").defaultTo(0)
        .amount("wlcbj1").defaultTo(0)
        .amount("gycbj1").defaultTo(0)
        .text("BZ")
        .flag("zt")
        .flag("wgzt")
        .quantity("wgsl").defaultTo(0)
        .quantity("lysl").defaultTo(0)
        .quantity("shlysl").defaultTo(0)
        .quantity("shwgsl").defaultTo(0)
        .quantity("bhgsl").defaultTo(0)
        .integer("xsddid").defaultTo(0)
        .integer("xsddsubid").defaultTo(0)
        .text("xsddbh")
        // compared with <> '已运算', so never NULL
        .text("yszt").defaultTo(QString())
        .text("cgzt")
        .text("scwczt")
        .flag("chk")
        .text("zdy")
        .text("shy")
        .date("shrq")
        .text("wcsm")
        .index({"xsddsubid"})
        .index({"xsddid"})
        .index({"JLKSRQ"});

    // Material lines of an order.
    b.table("SC_SCZLDSUB1", IdScheme::Identity)
        .identity("AUTOID")
        .integer("SUB_FID")
        .text("SUB_WPBH")
        .integer("sub_wpid")
        .quantity("SUB_DJSL")
        .quantity("SUB_SL")
        .price("SUB_DJCBJ").defaultTo(0)
        .amount("SUB_ZCBJ").defaultTo(0)
        .text("sub_gybh")
        .text("sub_gxmc")
        .text("sub_bmbh")
        .text("SUB_BZ")
        .quantity("sub_ylsl").defaultTo(0)
        .quantity("sub_wgsl").defaultTo(0)
        .quantity("sub_kcs").defaultTo(0)
        .quantity("sub_fpsl").defaultTo(0)
        .quantity("sub_yfpkc").defaultTo(0)
        .index({"SUB_FID"})
        .index({"sub_wpid"});

    // Process route lines of an order.
    b.table("SC_SCZLDSUB2", IdScheme::Identity)
        .identity("AUTOID")
        .integer("SUB_FID")
        .text("sub_gxbh")
        .text("SUB_GYMC")
        .price("SUB_DJCBJ").defaultTo(0)
        .amount("SUB_ZCBJ").defaultTo(0)
        .text("SUB_BZ")
        .index({"SUB_FID"});

    // Department plan of an order; SUB_WCSL is recomputed from wage sheets.
    // Duplicate departments per order occur and are cleaned up by a repair.
    b.table("SC_SCZLDSUB_BM", IdScheme::Counter)
        .key("ID")
        .integer("SUB_FID")
        .text("SUB_BMMC")
        .quantity("SUB_JLSL").defaultTo(0)
        .quantity("SUB_WCSL").defaultTo(0)
        .index({"SUB_FID"});

    // Older order material line table; only read (item in-use check).
    b.table("SC_SCZLDSUB", IdScheme::Identity)
        .identity("AUTOID")
        .integer("SUB_FID")
        .text("SUB_WPBH")
        .integer("sub_wpid")
        .quantity("SUB_DJSL")
        .quantity("SUB_SL")
        .quantity("sub_ylsl").defaultTo(0)
        .text("sub_gxmc")
        .quantity("sub_yfpkc").defaultTo(0)
        .text("SUB_BZ")
        .flag("sub_chk")
        .index({"SUB_FID"})
        .index({"sub_wpid"});

    // Material change records of an approved order; one per changed line,
    // checked by the change record itself.
    b.table("sc_bgsub", IdScheme::Counter)
        .key("id")
        .integer("sub_fid")
        .text("sub_bglx")
        .date("sub_djrq")
        .integer("sub_dyautoid")
        .quantity("sub_scsl").defaultTo(0)
        .integer("sub_ywpid").defaultTo(0)
        .quantity("sub_ydjsl").defaultTo(0)
        .quantity("sub_yzsl").defaultTo(0)
        .text("sub_ygxmc")
        .integer("sub_xwpid").defaultTo(0)
        .quantity("sub_xdjsl").defaultTo(0)
        .quantity("sub_xzsl").defaultTo(0)
        .text("sub_xgxmc")
        .text("sub_bz")
        .index({"sub_fid"})
        .index({"sub_dyautoid"});

    // ---- Material requirement calculation -----------------------------------

    // Shortage rows per order and component; the purchase plan.
    b.table("MRP_JSJG", IdScheme::Identity)
        .identity("AUTOID")
        .integer("sczldid")
        .text("sczldbh")
        .integer("zwpid")
        .integer("swpid")
        .quantity("jlsl").defaultTo(0)
        .quantity("mxqsl").defaultTo(0)
        .quantity("jxqsl").defaultTo(0)
        .quantity("zts").defaultTo(0)
        .quantity("zysl").defaultTo(0)
        .quantity("kcsl").defaultTo(0)
        .quantity("aqkcs").defaultTo(0)
        .quantity("dzsl").defaultTo(0)
        .quantity("cgsl").defaultTo(0)
        .integer("gysid").defaultTo(0)
        .date("jlksrq")
        .date("jhrq")
        .integer("xsddid").defaultTo(0)
        .integer("xsddsubid").defaultTo(0)
        .text("xsddbh")
        .bigint("xh")
        // subtracted without isnull in the purchase plan
        .quantity("ycgsl").defaultTo(0)
        .index({"sczldid"})
        .index({"swpid"});

    // Requisition attachments naming the result rows they took over;
    // filled outside the program.
    b.table("cg_qgdfj", IdScheme::Identity)
        .identity("autoid")
        .integer("sub_jlbid")
        .index({"sub_jlbid"});

    // ---- Quota requisitions -------------------------------------------------

    b.table("SC_YELLD", IdScheme::MaxPlus1)
        .key("ID")
        .text("djbh")
        .integer("rwdid").defaultTo(0)
        .text("SCRWDH")
        .text("CPBH")
        .quantity("LYKS").defaultTo(0)
        .date("zdrq")
        .text("ckbh")
        .integer("zh").defaultTo(0)
        .text("BZ")
        .text("bz1")
        .text("bmbh")
        .flag("dlf")
        .flag("ZT")
        .text("zdy")
        .text("shy")
        .date("shrq")
        .index({"rwdid"});

    // Requisition lines; SUB_RWDSUBID is the order material line.
    b.table("SC_YELLDSUB", IdScheme::Identity)
        .identity("AUTOID")
        .integer("SUB_FID")
        .integer("SUB_RWDID")
        .integer("SUB_RWDSUBID")
        .text("SUB_CPBH")
        .quantity("sub_djsl").defaultTo(0)
        .quantity("sub_xqsl").defaultTo(0)
        .quantity("SUB_LYSL").defaultTo(0)
        .text("sub_gxmc")
        .text("sub_bmbh")
        .text("SUB_BZ")
        .flag("sub_dlf")
        .flag("sub_jsf")
        .quantity("sub_kcs").defaultTo(0)
        .flag("sub_dlf1")
        .index({"SUB_FID"})
        .index({"SUB_RWDSUBID"})
        .index({"SUB_RWDID"});

    // Older requisition line table; only its shape is read.
    b.table("SC_LLDSUB", IdScheme::Identity)
        .identity("AUTOID")
        .text("SUB_WPBH");

    // ---- Completion receipts ------------------------------------------------

    b.table("SC_WGRKD", IdScheme::MaxPlus1)
        .key("ID")
        .text("DJBH")
        .integer("RWDID").defaultTo(0)
        .text("RWDBH")
        .text("CPBH")
        .date("ZDRQ")
        .quantity("HGSL").defaultTo(0)
        .quantity("BHGSL").defaultTo(0)
        .price("DJWLCBJ").defaultTo(0)
        .amount("ZWLCBJ").defaultTo(0)
        .price("DJGYCBJ").defaultTo(0)
        .amount("ZGYCBJ").defaultTo(0)
        .integer("ckid").defaultTo(0)
        .flag("ZT")
        .text("BZ")
        .flag("dlf")
        .text("zdy")
        .text("shy")
        .date("shrq")
        .index({"RWDID"});

    // Material consumed by a receipt; SUB_ZLDSUBID is the order material line.
    b.table("SC_WGRKDSUB1", IdScheme::Identity)
        .identity("AUTOID")
        .integer("SUB_FID")
        .integer("SUB_ZLDSUBID")
        .text("SUB_WPBH")
        .quantity("sub_dsl").defaultTo(0)
        .quantity("SUB_SJSL").defaultTo(0)
        .price("SUB_DJCBJ").defaultTo(0)
        .amount("SUB_ZCBJ").defaultTo(0)
        .text("SUB_BZ")
        .index({"SUB_FID"})
        .index({"SUB_ZLDSUBID"});

    // Process cost of a receipt; SUB_ZLDSUBID is the order route line.
    b.table("SC_WGRKDSUB2", IdScheme::Identity)
        .identity("AUTOID")
        .integer("SUB_FID")
        .integer("SUB_ZLDSUBID")
        .text("SUB_GYMC")
        .quantity("SUB_HGSL").defaultTo(0)
        .price("SUB_DJCBJ").defaultTo(0)
        .amount("SUB_ZCBJ").defaultTo(0)
        .text("SUB_BZ")
        .index({"SUB_FID"});

    // ---- Processes and routes -----------------------------------------------

    // Processes; numbers and names are not required to be unique.
    b.table("JC_GYINFO", IdScheme::Identity)
        .identity("AUTOID")
        .text("BH")
        .text("SUB_GYMC")
        .text("bmmc")
        .index({"BH"})
        .index({"SUB_GYMC"});

    // Route steps: up to four routes (sub_lx) per product code.
    b.table("SC_SCGYSUB", IdScheme::Identity)
        .identity("AUTOID")
        .text("SUB_WPBH")
        .integer("sub_lx")
        .integer("SUB_XH")
        .text("SUB_GYMC")
        .text("sub_gxbh")
        .price("SUB_DJ").defaultTo(0)
        .price("sub_dj1").defaultTo(0)
        .price("sub_dj2").defaultTo(0)
        .price("sub_dj3").defaultTo(0)
        .price("sub_dj4").defaultTo(0)
        .text("SUB_BZ")
        .index({"SUB_WPBH", "sub_lx"})
        .index({"sub_gxbh"});

    // Outsourced-processing orders; only their process numbers are counted.
    b.table("WH_SCJGD", IdScheme::Identity)
        .identity("autoid")
        .text("gxbh")
        .index({"gxbh"});

    // Scratch shape for the process card print: three steps per row.
    b.table("tmp_gydy", IdScheme::Identity)
        .identity("autoid")
        .text("gymc1")
        .price("dj1")
        .text("gymc2")
        .price("dj2")
        .text("gymc3")
        .price("dj3");

    // ---- Work instruction orders --------------------------------------------

    // One job sheet per product style, with sign-off fields and a picture.
    b.table("SC_GZZLDSUB", IdScheme::MaxPlus1)
        .key("id")
        .text("sub_kh")
        .text("sub_xsddbh")
        .date("sub_xdrq")
        .date("sub_chrq")
        .date("sub_sxsj")
        .date("sub_jlsj")
        .date("sub_wgsj")
        .text("sub_wgbz")
        .quantity("sub_wgsl").defaultTo(0)
        .integer("sub_jlsl").defaultTo(0)
        .text("sub_pfullname")
        .text("sub_ptypeid")
        .integer("sub_wpid").defaultTo(0)
        .integer("sub_ddid").defaultTo(0)
        .integer("sub_ddsubid").defaultTo(0)
        .quantity("sub_cpsl").defaultTo(0)
        .text("sub_zbh")
        .text("sub_jbgg")
        .text("sub_ll")
        .text("sub_lt")
        .text("sub_zb")
        .text("sub_sb")
        .text("sub_mm")
        .text("sub_scbqr")
        .text("sub_zzqr")
        .text("sub_zlqr1")
        .text("sub_gyqr")
        .text("sub_zlqr2")
        .text("sub_gjyj")
        .text("sub_zzqz")
        .text("sub_xbfqz")
        .text("sub_bcpjn")
        .text("sub_fgjl1")
        .text("sub_cpjn")
        .text("sub_fgjl2")
        .text("sub_bzyq")
        .text("sub_scbqr1")
        .text("sub_yhyqr")
        .text("sub_zzqr1")
        .text("sub_gjckqr")
        .text("sub_scbqr2")
        .text("sub_ybfqr")
        .text("sub_zzqr2")
        .text("sub_jxtglm")
        .text("sub_scbqr3")
        .text("sub_jxqm")
        .text("sub_zzqr3")
        .text("sub_gyyq")
        .text("bz")
        .text("sub_zt")
        .blob("sub_image")
        .index({"sub_ddsubid"})
        .index({"sub_xdrq"});

    // Child rows of a work instruction order; only emptied here.
    b.table("SC_GZZLDWL", IdScheme::Identity)
        .identity("autoid")
        .integer("sub_fid")
        .index({"sub_fid"});

    b.table("SC_GZZLJL", IdScheme::Identity)
        .identity("autoid")
        .integer("sub_fid")
        .index({"sub_fid"});

    // Sign-off names for work instruction orders; maintained outside.
    b.table("JC_GZZLRY")
        .text("bh").notNull()
        .text("yhy")
        .naturalKey({"bh"});

    // ---- Piece-rate wages ---------------------------------------------------

    // Wage sheet: one order, one department, one route (djlx 1-4).
    b.table("SC_JQGZ", IdScheme::MaxPlus1)
        .key("ID")
        .text("DJBH")
        .date("DJRQ")
        .text("WPBH")
        .integer("wpid").defaultTo(0)
        .integer("sczldid").defaultTo(0)
        .quantity("SCSL").defaultTo(0)
        .integer("djlx")
        .text("zh")
        .text("bmmc")
        .text("sjbmmc")
        .text("bmbh")
        .integer("dwid").defaultTo(0)
        .quantity("wgsl").defaultTo(0)
        .text("ZT")
        .text("shzt")
        .text("zdy")
        .text("BZ")
        .index({"sczldid"})
        .index({"DJRQ"});

    // Sheet lines: one route step with eight worker slots.
    b.table("SC_JQGZSUB", IdScheme::MaxPlus1)
        .key("ID")
        .integer("FID")
        .integer("xh")
        .text("GYMC")
        .text("gybh")
        .text("WPBH")
        .quantity("SCSL").defaultTo(0)
        .price("djgz").defaultTo(0)
        .text("BZ")
        .text("xm")
        .quantity("jqsl")
        .amount("jqgz")
        .date("DJRQ")
        .text("xm1")
        .quantity("jqsl1")
        .amount("jqgz1")
        .date("djrq1")
        .text("xm2")
        .quantity("jqsl2")
        .amount("jqgz2")
        .date("djrq2")
        .text("xm3")
        .quantity("jqsl3")
        .amount("jqgz3")
        .date("djrq3")
        .text("xm4")
        .quantity("jqsl4")
        .amount("jqgz4")
        .date("djrq4")
        .text("xm5")
        .quantity("jqsl5")
        .amount("jqgz5")
        .date("djrq5")
        .text("xm6")
        .quantity("jqsl6")
        .amount("jqgz6")
        .date("djrq6")
        .text("xm7")
        .quantity("jqsl7")
        .amount("jqgz7")
        .date("djrq7")
        .index({"FID"});

    // Per-worker wage records, rebuilt from the sheet lines on every save.
    b.table("SC_JQGZJL", IdScheme::MaxPlus1)
        .key("id")
        .integer("fid")
        .integer("xh")
        .date("djrq")
        .text("wpbh")
        .text("gymc")
        .text("gybh")
        .text("xm")
        .quantity("jqsl").defaultTo(0)
        .price("djgz").defaultTo(0)
        .amount("jqgz").defaultTo(0)
        .index({"fid"})
        .index({"xm"});
}

}  // namespace hl::db
