// Stock tables: stock documents and their lines, sales and purchase orders,
// order price history, fixed cost sheets, stock-take, stock limits and the
// print scratch shape of the purchase receipt.
#include "data/doctypes.h"
#include "db/schemadef.h"

namespace hl::db {

void defineStockTables(SchemaBuilder& b)
{
    // Stock document header; one row per movement document of any kind.
    b.table("dbjl", IdScheme::MaxPlus1)
        .key("ID")
        .integer("DJLX")
        .integer("DWID")
        .date("DJRQ")
        .integer("sh")
        .text("djbh")
        .text("bz")
        .integer("ckid")
        .integer("zkid")
        .amount("sfje")
        .amount("yhje")
        .text("zdr")
        .text("djmc")
        .integer("shzt")
        .text("fjsm")
        .integer("wpid")
        .quantity("lysl")
        .integer("ddid")
        .integer("ddsubid")
        .amount("jsje")
        .rate("xszkl")
        .rate("yczkl")
        .amount("zhje")
        .flag("yfkxf")
        .integer("ycxfid")
        .integer("crlx")
        .quantity("wgrksl")
        .date("wcrq")
        .text("llr")
        .date("shrq")
        .integer("bmid")
        .text("jsr")
        .text("khddh")
        .text("bbfh")
        .text("skqk")
        .integer("dqsl")
        .integer("yelldid")
        .integer("wgrkdid")
        .integer("lldid")
        .integer("djdid")
        .text("shy")
        .flag("chk")
        // Read by view_crjl only; no writer gives them a value.
        .integer("zkid1").defaultTo(0)
        .text("ph").defaultTo(QString())
        .flag("mrpf")
        // One number per document across all kinds; an empty number counts
        // as a number too, so a plain unique key.
        .unique({"djbh"}, QStringLiteral("编号重复了，故不能保存!!!"))
        // Kind filters and the daily serial of sales deliveries.
        .index({"DJLX", "DJRQ"});

    // Stock document line. Stock on hand and moving cost are computed from
    // the approved lines, so the indexes follow those sums.
    b.table("dbjlsub", IdScheme::Identity)
        .identity("autoid")
        .integer("sub_id")
        .integer("sub_wpid")
        .quantity("sub_wpsl")
        .price("sub_wpdj")
        .amount("sub_wpje")
        .text("sub_bz")
        .price("sub_cbj")
        .integer("sub_fg")
        .rate("sub_dfb")
        .price("sub_ckdj")
        .quantity("sub_js")
        .integer("sub_ddid")
        .integer("sub_ddsubid")
        .text("sub_ddbh")
        .integer("sub_ckid")
        .quantity("sub_djsl")
        .rate("sub_sl")
        .price("sub_bhsdj")
        .quantity("sub_kpsl")
        .amount("sub_kpje")
        .integer("sub_dyautoid")
        .text("sub_ph")
        .quantity("sub_thsl").defaultTo(0)  // subtracted from sub_wpsl in the return limit test
        .date("sub_djrq")
        .integer("sub_djlx")
        .integer("sub_dwid")
        .integer("sub_sh")
        .date("sub_shrq")
        .text("sub_xflh")
        .text("sub_djbh")
        .integer("sub_xh")
        .text("sub_bbfh")
        .bigint("sub_blxh")  // yyyymmdd + direction digit + 6-digit serial
        .integer("sub_xsddsubid")
        .real("sub_xh1")
        .real("sub_xh11")
        .rate("sub_zkl")
        .text("sub_cplb")
        .price("sub_zqdj")
        .text("sub_bz1")
        .integer("sub_yelldsubid")
        .flag("sub_chk")
        // Read by view_crjl and the reports only; new rows keep the defaults.
        .real("sub_x1").defaultTo(0)
        .real("sub_x2").defaultTo(0)
        .integer("sub_bomid").defaultTo(0)
        .flag("sub_mrpf")
        .index({"sub_wpid", "sub_ckid", "sub_sh"})
        .index({"sub_wpid", "sub_blxh"})
        .index({"sub_id"})
        .index({"sub_ddsubid"})
        .index({"sub_xsddsubid"})
        // Highest posting serial of a day and direction, taken at every line save.
        .index({"sub_djrq", "sub_fg"});

    // Sales order (djlx 1) or purchase order (djlx 2) header.
    b.table("XS_DD", IdScheme::MaxPlus1)
        .key("ID")
        .integer("djlx")
        .integer("DWID")
        .date("DJRQ")
        .date("jhrq")
        .text("DJBH")
        .text("khddh")
        .integer("CKID")
        .text("BZ")
        .text("ZDR")
        .text("SHR")
        .integer("shzt")
        .date("shrq")
        .integer("DJZT")
        .text("wcbz")
        .text("bbfh")
        .integer("bomsh")
        .integer("rkzt")
        .integer("xsddid")
        .text("ztsm")
        .text("ddsm")
        .text("rksm")
        .integer("lock")
        .text("prizt")
        .text("sfkfs")
        .blob("pic")
        .flag("chk")
        .index({"djlx", "DWID"})
        // A customer's order number names one sales order.
        .uniqueWhere({"khddh"}, QStringLiteral("djlx = %1 AND khddh <> ''").arg(DocKinds::SalesOrder), QStringLiteral("客户订单号已经存在"));

    // Order line; the progress quantities take part in open-quantity
    // arithmetic, so they start at 0 rather than NULL.
    b.table("XS_DDSUB", IdScheme::Identity)
        .identity("AUTOID")
        .integer("SUB_FID")
        .integer("SUB_WPID")
        .quantity("SUB_DDSL")
        .price("SUB_WPDJ")
        .amount("SUB_DDJE")
        .quantity("SUB_FHSL").defaultTo(0)
        .quantity("SUB_THSL").defaultTo(0)
        .quantity("sub_sjfhsl").defaultTo(0)
        .quantity("sub_sjthsl").defaultTo(0)
        .quantity("sub_sjfs").defaultTo(0)
        .text("SUB_BZ")
        .integer("sub_flg")
        .quantity("sub_scsl")
        .quantity("sub_ylscsl")
        .text("sub_xflh")
        .rate("sub_wpsl")  // tax rate in per cent
        .price("sub_wpbhsdj")
        .text("sub_ph")
        .integer("sub_dwid")
        .date("sub_djrq")
        .integer("sub_ckid")
        .date("sub_jhrq")
        .text("sub_bbfh")
        .text("sub_cgddzt")
        .text("sub_cgrkzt")
        .integer("sub_xsddid")
        .integer("sub_xsddsubid")
        .quantity("sub_cgddsl").defaultTo(0)
        .quantity("sub_cgrksl").defaultTo(0)
        .integer("sub_sccgxh")
        .integer("sub_djzt")
        .real("sub_xh")
        .real("sub_xh1")
        .integer("sub_sczldid")
        .integer("sub_qgdid")
        .integer("sub_qgdsubid")
        .text("sub_sczldlx")
        .flag("sub_mrp")
        .flag("sub_xz")  // pickers' tick column, read through VIEW_xsdd
        .index({"SUB_FID"})
        .index({"SUB_WPID"});

    // Price history left by order lines, rewritten with every order save.
    b.table("JC_GKJGB", IdScheme::MaxPlus1)
        .key("ID")
        .integer("DJLX")
        .integer("DWID")
        .text("DJBH")
        .integer("DJID")
        .integer("WPID")
        .price("WPDJ")
        .price("WPBHSDJ")
        .rate("WPSL")
        .date("djrq")
        .index({"DJID"});

    // Fixed cost sheet: the cost of an item from its effective date on.
    b.table("CB_CBINFO", IdScheme::Identity)
        .identity("AUTOID")
        .integer("WPID")
        .price("CBJ")
        .date("DJRQ")
        .date("SHRQ")
        .integer("ZT")
        .text("ZDY")
        .text("SHY")
        .date("zxrq")
        .index({"WPID"});

    // Stock-take rows; all rows of one date form one stock-take.
    b.table("CK_PDDA", IdScheme::Identity)
        .identity("autoid")
        .date("djrq")
        .integer("ckid")
        .integer("wpid")
        .quantity("kcsl")
        .quantity("pdsl")
        .quantity("cl")
        .text("bz")
        .index({"djrq", "ckid"});

    // One row per stock-take date, written first by its creation: the key
    // makes a second workstation creating the same date at the same moment
    // fail instead of duplicating the rows (CK_PDDA itself keeps no key, as
    // older databases may hold duplicates).
    b.table("hl_stocktake", IdScheme::Identity)
        .identity("autoid")
        .date("djrq").notNull()
        .unique({"djrq"}, QStringLiteral("已经生成盘点档"))
        .since(6);

    // The adjustment of one stock-take date and warehouse and the loss and
    // overflow documents it generated (0: none). The key makes a second
    // adjustment refuse even when two workstations adjust at once.
    b.table("hl_stocktake_adjustment", IdScheme::Identity)
        .identity("autoid")
        .date("djrq").notNull()
        .integer("ckid").notNull()
        .integer("lossid").notNull().defaultTo(0)
        .integer("overflowid").notNull().defaultTo(0)
        .unique({"djrq", "ckid"}, QStringLiteral("该仓库此日期的盘点已经调整过库存"))
        .since(5);

    // Lower and upper stock limit per warehouse and item.
    b.table("JC_KCSX", IdScheme::Identity)
        .identity("AUTOID")
        .integer("WPID")
        .integer("CKID")
        .quantity("XX1")
        .quantity("XX2")
        // Writers find the row of the pair before starting a new one.
        .unique({"CKID", "WPID"});

    // Stock on hand per warehouse and item: the sum of sub_fg * sub_wpsl over
    // the approved lines, kept by every approval and cancellation in the same
    // transaction. Its row is the lock two workstations take before moving the
    // stock of a pair, so the negative-stock test reads a settled figure.
    b.table("hl_stock_balance")
        .integer("ckid").notNull()
        .integer("wpid").notNull()
        .quantity("quantity").notNull().defaultTo(0)
        .naturalKey({"ckid", "wpid"})
        .index({"wpid"})
        .since(3);

    // Daily serials: the last posting sequence handed out per day and
    // direction (series 1 and -1) and the last daily serial of sales
    // deliveries (series 21). The row serialises the writers of one day, so
    // no two get the same number.
    b.table("hl_daily_serial")
        .date("day").notNull()
        .integer("series").notNull()
        .bigint("last").notNull().defaultTo(0)
        .naturalKey({"day", "series"})
        .since(3);

    // Shape of the two-up print lines of the purchase receipt; never written.
    b.table("tmp_dyxsd", IdScheme::Identity)
        .identity("autoid")
        .text("wpno")
        .text("wpmc")
        .quantity("wpsl")
        .price("wpdj")
        .amount("wpje")
        .text("wpjldw")
        .text("wpno1")
        .text("wpmc1")
        .quantity("wpsl1")
        .price("wpdj1")
        .amount("wpje1")
        .text("wpjldw1");
}

}  // namespace hl::db
