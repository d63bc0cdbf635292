// View definitions and procedure queries. Rules that hold throughout:
// - stock is the sum of sub_fg * sub_wpsl over approved lines (sub_sh = 1),
//   so returns and issues net out by their direction;
// - production tables name items by code (WP_CCBM), stock and order tables by
//   id; item names are joined through the unique code, mirror names through
//   ptype.ID so that every view keeps one row per base row;
// - nullable quantities are wrapped in COALESCE before arithmetic.
#include "db/views.h"

#include "data/doctypes.h"

namespace hl::db {

namespace {

// The view texts are static DDL, kept readable with the kind codes written
// out; these tie each code they name to its kind.
static_assert(DocKinds::SalesOrder == 1 && DocKinds::PurchaseOrder == 2, "order kinds in the views");
static_assert(DocKinds::PurchaseReceipt == 11 && DocKinds::PurchaseReturn == 12, "purchase kinds in view_cgddwd");

// Stock document line with its header and item. Column list and order are
// fixed: reports and the main window read it by these names.
const char* const kViewCrjl = R"SQL(
SELECT s.autoid, s.sub_id, s.sub_wpid, s.sub_wpsl, s.sub_wpdj, s.sub_wpje, s.sub_bz,
       s.sub_cbj, s.sub_fg, s.sub_dfb, s.sub_ckdj, s.sub_js, s.sub_ddid, s.sub_ddsubid,
       s.sub_ddbh, s.sub_x1, s.sub_x2, s.sub_chk, s.sub_bomid, s.sub_ckid, s.sub_djsl,
       s.sub_sl, s.sub_bhsdj, s.sub_kpsl, s.sub_kpje, s.sub_dyautoid, s.sub_ph, s.sub_thsl,
       s.sub_djrq, s.sub_djlx, s.sub_dwid, s.sub_sh, s.sub_shrq, s.sub_xflh, s.sub_mrpf,
       s.sub_djbh, s.sub_xh, s.sub_bbfh,
       h.ID, h.DJLX, h.DWID, h.DJRQ, h.sh, h.djbh, h.bz, h.ckid, h.zkid, h.yhje, h.sfje,
       h.zdr, h.djmc, h.shzt, h.fjsm, h.zkid1, h.wpid, h.lysl, h.ddid, h.ddsubid, h.jsje,
       h.xszkl, h.yczkl, h.zhje, h.yfkxf, h.ycxfid, h.crlx, h.wgrksl, h.wcrq, h.llr, h.ph,
       h.shrq, h.bmid, h.jsr, h.mrpf, h.khddh, h.bbfh,
       w.WP_NO, w.WP_MC, w.WP_XH, w.WP_GG, w.WP_CCBM, w.WP_SJBM, w.WP_JLDW,
       s.sub_bz1
FROM dbjlsub s
LEFT JOIN dbjl h ON h.ID = s.sub_id
LEFT JOIN JC_WPINFO w ON w.ID = s.sub_wpid
)SQL";

// Order line with its header, business unit and item. Progress quantities
// are never NULL here so that "sub_ddsl - sub_fhsl + sub_thsl" always works.
const char* const kViewXsdd = R"SQL(
SELECT d.AUTOID, d.SUB_FID, d.SUB_WPID, d.SUB_DDSL,
       COALESCE(d.SUB_FHSL, 0) AS SUB_FHSL, COALESCE(d.SUB_THSL, 0) AS SUB_THSL,
       COALESCE(d.sub_xz, 0) AS sub_xz,
       d.SUB_WPDJ AS sub_wpdj, d.SUB_DDJE AS sub_ddje, d.SUB_BZ AS sub_bz, d.sub_ph,
       d.sub_wpsl, d.sub_wpbhsdj, d.sub_xflh, d.sub_xsddsubid, d.sub_jhrq, d.sub_ckid,
       h.DJRQ, h.DWID, h.DJBH, h.khddh, h.ZDR, h.SHR, h.BZ, h.jhrq, h.DJZT AS djzt,
       h.djlx, h.shzt, h.bbfh, h.CKID AS ckid,
       u.dw_mc, u.dw_no,
       w.WP_MC, w.WP_NO, w.WP_XH, w.WP_GG, w.WP_JLDW
FROM XS_DDSUB d
JOIN XS_DD h ON h.ID = d.SUB_FID
LEFT JOIN JC_DWINFO u ON u.ID = h.DWID
LEFT JOIN JC_WPINFO w ON w.ID = d.SUB_WPID
)SQL";

// Completed quantity per sales order line: good pieces of the approved
// completion receipts of the production orders made from that line.
const char* const kViewXsddwgs = R"SQL(
SELECT z.xsddsubid, SUM(COALESCE(r.HGSL, 0)) AS wgsl
FROM SC_SCZLD z
JOIN SC_WGRKD r ON r.RWDID = z.ID
WHERE r.ZT = 1 AND z.xsddsubid > 0
GROUP BY z.xsddsubid
)SQL";

// Order line with its header for the order search windows. sub_thsl is the
// line's stored returned quantity (the one the progress repair rewrites).
const char* const kViewDdgl = R"SQL(
SELECT h.ID AS id, h.DWID AS dwid, h.DJBH AS djbh, h.DJRQ AS djrq, h.DJZT AS djzt,
       h.djlx, h.khddh, h.jhrq, h.shzt,
       d.SUB_WPID AS sub_wpid, d.SUB_DDSL AS sub_ddsl, d.SUB_WPDJ AS sub_wpdj,
       d.SUB_DDJE AS sub_ddje,
       COALESCE(d.SUB_FHSL, 0) AS sub_fhsl, COALESCE(d.sub_sjfhsl, 0) AS sub_sjfhsl,
       COALESCE(d.SUB_THSL, 0) AS sub_thsl, COALESCE(d.sub_sjthsl, 0) AS sub_sjthsl,
       d.sub_flg, COALESCE(h.bomsh, 0) AS sub_bomsh, d.AUTOID AS autoid, d.SUB_FID AS sub_fid
FROM XS_DDSUB d
JOIN XS_DD h ON h.ID = d.SUB_FID
)SQL";

// Actual and projected stock per warehouse and item. Actual: approved lines.
// Projected: actual plus what approved open purchase orders (2) still bring
// in, less what approved open sales orders (1) still take out; an order line's open
// quantity is ordered - approved delivered + approved returned, never below 0.
const char* const kViewKc = R"SQL(
SELECT m.ckid, m.sub_wpid, SUM(m.xn) AS sub_xnkc, SUM(m.sj) AS sub_sjkc
FROM (
    SELECT COALESCE(s.sub_ckid, 0) AS ckid, s.sub_wpid,
           s.sub_fg * s.sub_wpsl AS xn, s.sub_fg * s.sub_wpsl AS sj
    FROM dbjlsub s
    WHERE s.sub_sh = 1
    UNION ALL
    SELECT COALESCE(d.sub_ckid, h.CKID, 0) AS ckid, d.SUB_WPID AS sub_wpid,
           CASE WHEN COALESCE(d.SUB_DDSL, 0) - COALESCE(d.sub_sjfhsl, 0) + COALESCE(d.sub_sjthsl, 0) > 0.000001
                THEN (CASE WHEN h.djlx = 2 THEN 1 ELSE -1 END)
                     * (COALESCE(d.SUB_DDSL, 0) - COALESCE(d.sub_sjfhsl, 0) + COALESCE(d.sub_sjthsl, 0))
                ELSE 0 END AS xn,
           CAST(0 AS DOUBLE PRECISION) AS sj
    FROM XS_DDSUB d
    JOIN XS_DD h ON h.ID = d.SUB_FID
    WHERE h.djlx IN (1, 2) AND h.shzt = 1 AND h.DJZT = 0
) m
WHERE m.sub_wpid IS NOT NULL
GROUP BY m.ckid, m.sub_wpid
)SQL";

// One stock line per item whose price the item chooser shows: the newest
// approved line with a price, else the newest line of the item.
const char* const kViewWpjl = R"SQL(
SELECT s.sub_wpid,
       COALESCE(MAX(CASE WHEN s.sub_sh = 1 AND s.sub_wpdj > 0 THEN s.autoid END),
                MAX(s.autoid)) AS autoid
FROM dbjlsub s
WHERE s.sub_wpid IS NOT NULL
GROUP BY s.sub_wpid
)SQL";

// Every item with the price of the line v_wpjl names (0 without lines).
const char* const kViewWpjlb = R"SQL(
SELECT w.ID AS id, w.WP_NO AS wp_no, w.WP_MC AS wp_mc, w.WP_XH AS wp_xh,
       w.WP_GG AS wp_gg, w.WP_JLDW AS wp_jldw, COALESCE(s.sub_wpdj, 0) AS sub_wpdj
FROM JC_WPINFO w
LEFT JOIN v_wpjl v ON v.sub_wpid = w.ID
LEFT JOIN dbjlsub s ON s.autoid = v.autoid
)SQL";

// Items by their mirror names, with the category mark of the item.
const char* const kViewJcWpinfo1 = R"SQL(
SELECT w.ID AS id, COALESCE(w.WP_SFXJ, '') AS sfxj, p.ptypeid, p.ParId AS parid,
       p.pusercode, p.pfullname, p.Standard AS standard, p.Type AS type,
       p.Unit1 AS unit1, COALESCE(p.isStop, 0) AS isstop, p.pname, p.Area AS area
FROM JC_WPINFO w
JOIN ptype p ON p.ID = w.ID
)SQL";

// Bill-of-materials line: ptypeid is the component's code, ptypem and
// pusercode the product's code and number.
const char* const kViewBomlb = R"SQL(
SELECT COALESCE(c.WP_CCBM, d.PTYPEID) AS ptypeid, m.WP_CCBM AS ptypem,
       m.WP_NO AS pusercode, d.QTY AS qty, d.bz,
       d.zwpid, d.wpid, m.WP_MC AS pfullname, m.WP_GG AS standard, m.WP_JLDW AS unit1
FROM PtypeProdureDly d
LEFT JOIN JC_WPINFO m ON m.ID = d.zwpid
LEFT JOIN JC_WPINFO c ON c.ID = d.wpid
)SQL";

// Approval record with the approvers of its approval code. Should a code be
// defined twice, the lowest definition id wins, so a record is listed once.
// djlxmc is the kind name of JC_DJLX; djshmc the kind name of the approval
// definition, falling back to djlxmc.
const char* const kViewDjqxb = R"SQL(
SELECT q.ID, q.djid, q.djlx, q.djbh, q.bz, q.shy, q.shrq, q.zdy, q.zdrq, q.qxbh,
       s.CZY1 AS czy1, s.CZY2 AS czy2, s.CZY3 AS czy3, s.CZY4 AS czy4, s.CZY5 AS czy5,
       k.djmc AS djlxmc,
       CASE WHEN s.DJLX IS NOT NULL AND s.DJLX <> '' THEN s.DJLX ELSE k.djmc END AS djshmc,
       q.djzt, q.dwid, q.bm
FROM JC_DJQXB q
LEFT JOIN (SELECT DJBH, MIN(ID) AS ID FROM SYS_SHQXB GROUP BY DJBH) f ON f.DJBH = q.qxbh
LEFT JOIN SYS_SHQXB s ON s.ID = f.ID
LEFT JOIN JC_DJLX k ON k.id = q.djlx
)SQL";

// Quantity issued per production material line by approved quota requisitions.
const char* const kViewSclysl = R"SQL(
SELECT y.SUB_RWDSUBID, SUM(COALESCE(y.SUB_LYSL, 0)) AS lysl
FROM SC_YELLDSUB y
JOIN SC_YELLD q ON q.ID = y.SUB_FID
WHERE q.ZT = 1
GROUP BY y.SUB_RWDSUBID
)SQL";

// Production order material line with header states and item names.
// lysl: quantity on approved quota requisition lines of the line;
// mxqsl: the line's requirement.
const char* const kViewScSczldsub = R"SQL(
SELECT l.SUB_FID AS sub_fid, l.SUB_SL AS sub_sl, COALESCE(r.lysl, 0) AS lysl,
       COALESCE(l.SUB_SL, 0) AS mxqsl, COALESCE(l.sub_ylsl, 0) AS sub_ylsl,
       h.zt, h.wgzt, h.xh, h.ZDRQ AS zdrq, l.SUB_WPBH AS sub_wpbh, l.sub_gxmc,
       w.WP_NO AS wp_no, w.WP_MC AS wp_mc, w.WP_GG AS wp_gg, w.WP_JLDW AS wp_jldw,
       l.sub_yfpkc, l.SUB_DJSL, l.SUB_BZ, l.AUTOID AS autoid,
       w.WP_XH AS wp_xh, l.sub_wpid, l.sub_fpsl, l.sub_bmbh,
       h.DJBH AS djbh, h.CPBH AS cpbh, h.JLSCSL AS jlscsl, h.yszt
FROM SC_SCZLDSUB1 l
JOIN SC_SCZLD h ON h.ID = l.SUB_FID
LEFT JOIN JC_WPINFO w ON w.WP_CCBM = l.SUB_WPBH
LEFT JOIN view_sclysl r ON r.SUB_RWDSUBID = l.AUTOID
)SQL";

// Material line with the order's states for planning: wlwpid the material,
// cpid the product, sjlysl the quantity issued by approved requisitions.
const char* const kViewScSczldsub1 = R"SQL(
SELECT l.AUTOID AS autoid, COALESCE(w.ID, l.sub_wpid) AS wlwpid,
       COALESCE(p.ID, h.wpid) AS cpid, h.JLKSRQ AS jlksrq, h.JLSCSL AS jlscsl,
       l.SUB_SL AS sub_sl, COALESCE(r.lysl, 0) AS sjlysl, h.ID AS sczldid, h.xsddid,
       l.sub_fpsl, l.sub_yfpkc, h.zt, h.yszt, h.wgzt, l.SUB_FID AS sub_fid, h.xh,
       l.SUB_WPBH AS sub_wpbh, h.DJBH AS djbh, h.CPBH AS cpbh, h.xsddsubid,
       h.JLJSRQ AS jljsrq
FROM SC_SCZLDSUB1 l
JOIN SC_SCZLD h ON h.ID = l.SUB_FID
LEFT JOIN JC_WPINFO w ON w.WP_CCBM = l.SUB_WPBH
LEFT JOIN JC_WPINFO p ON p.WP_CCBM = h.CPBH
LEFT JOIN view_sclysl r ON r.SUB_RWDSUBID = l.AUTOID
)SQL";

// Material lines of approved production orders for the requisition picker,
// with the order and its product. sub_chk is the picker's tick, always 0.
const char* const kViewSczld = R"SQL(
SELECT l.SUB_FID AS sub_fid, l.SUB_SL AS sub_sl, COALESCE(r.lysl, 0) AS lysl,
       l.sub_gxmc, l.SUB_WPBH, l.SUB_DJSL, l.AUTOID,
       w.WP_NO, w.WP_MC, w.WP_GG, CAST(0 AS INTEGER) AS sub_chk,
       w.WP_XH, w.WP_JLDW, l.sub_wpid, l.sub_bmbh, l.SUB_BZ AS sub_bz,
       h.DJBH AS djbh, h.CPBH AS cpbh, h.JLSCSL AS jlscsl, h.ZDRQ AS zdrq, h.wgzt,
       p.WP_NO AS cp_no, p.WP_MC AS cp_mc, p.WP_GG AS cp_gg
FROM SC_SCZLDSUB1 l
JOIN SC_SCZLD h ON h.ID = l.SUB_FID
LEFT JOIN JC_WPINFO w ON w.WP_CCBM = l.SUB_WPBH
LEFT JOIN JC_WPINFO p ON p.WP_CCBM = h.CPBH
LEFT JOIN view_sclysl r ON r.SUB_RWDSUBID = l.AUTOID
WHERE h.zt = 1
)SQL";

// Production order with its product's mirror names and the customer's order
// number of its sales order.
const char* const kViewScd = R"SQL(
SELECT h.ID, h.DJBH, h.CPBH, h.JLSCSL, h.SJSL, h.JLKSRQ, h.JLJSRQ, h.WLCBJ, h.GYCBJ,
       COALESCE(p.pfullname, w.WP_MC) AS pfullname, COALESCE(p.Standard, w.WP_GG) AS Standard,
       COALESCE(p.pusercode, w.WP_NO) AS pusercode, o.khddh,
       h.ZDRQ, h.BZ, h.lysl, h.zt, h.wgzt, h.wgsl, h.shlysl, h.shwgsl, h.bhgsl,
       h.wlcbj1, h.gycbj1, h.chk, h.xsddid, h.xsddsubid, h.xsddbh, h.yszt, h.xh,
       h.cgzt, h.scwczt, h.wpid,
       h.djlx, h.scrq, h.zdy, h.shy, h.shrq, h.wcsm,
       COALESCE(p.Type, w.WP_XH) AS type, COALESCE(p.Unit1, w.WP_JLDW) AS unit1
FROM SC_SCZLD h
LEFT JOIN JC_WPINFO w ON w.WP_CCBM = h.CPBH
LEFT JOIN ptype p ON p.ID = w.ID
LEFT JOIN XS_DD o ON o.ID = h.xsddid
)SQL";

// Piece-rate wage sheet with its product and production order.
const char* const kViewJqgz = R"SQL(
SELECT g.ID, g.DJBH, g.DJRQ, g.WPBH, g.wpid, g.sczldid, g.SCSL, g.djlx, g.zh, g.bmmc,
       g.sjbmmc, g.bmbh, g.dwid, g.wgsl, g.ZT, g.shzt, g.zdy, g.BZ,
       COALESCE(p.ptypeid, w.WP_CCBM) AS ptypeid, COALESCE(p.pusercode, w.WP_NO) AS pusercode,
       COALESCE(p.pfullname, w.WP_MC) AS pfullname, p.pname,
       COALESCE(p.Standard, w.WP_GG) AS standard, COALESCE(p.Type, w.WP_XH) AS type,
       p.Area AS area, COALESCE(p.Unit1, w.WP_JLDW) AS unit1,
       z.DJBH AS sczldbh, o.khddh, z.JLKSRQ, z.JLJSRQ, z.JLSCSL
FROM SC_JQGZ g
LEFT JOIN JC_WPINFO w ON w.WP_CCBM = g.WPBH
LEFT JOIN ptype p ON p.ID = w.ID
LEFT JOIN SC_SCZLD z ON z.ID = g.sczldid
LEFT JOIN XS_DD o ON o.ID = z.xsddid
)SQL";

// Current stock per item in the warehouses counted for planning (ck_jsf = 1),
// the stock the requirement calculation nets against.
const char* const kViewJskcsl = R"SQL(
SELECT s.sub_wpid, SUM(s.sub_fg * s.sub_wpsl) AS kcsl
FROM dbjlsub s
WHERE s.sub_sh = 1 AND s.sub_wpid IS NOT NULL
  AND s.sub_ckid IN (SELECT c.ID FROM JC_CKINFO c WHERE c.ck_jsf = 1)
GROUP BY s.sub_wpid
)SQL";

// Line of an approved, open purchase order (2) with what has arrived: shsl is
// the net of approved receipt (11) and return (12) lines drawn from it, wdsl
// what is still to come (never below 0). Shared by the in-transit view and the
// outstanding purchase summaries.
// Open quantities are compared with a small tolerance, so that floating
// residue of sums never keeps a line open.
const char* const kViewCgddwd = R"SQL(
SELECT d.AUTOID AS autoid, d.SUB_FID AS sub_fid, h.DWID AS dwid, d.SUB_WPID AS sub_wpid,
       COALESCE(d.SUB_DDSL, 0) AS cgsl, COALESCE(x.sl, 0) AS shsl,
       CASE WHEN COALESCE(d.SUB_DDSL, 0) - COALESCE(x.sl, 0) > 0.000001
            THEN COALESCE(d.SUB_DDSL, 0) - COALESCE(x.sl, 0) ELSE 0 END AS wdsl,
       h.DJBH AS djbh, h.DJRQ AS djrq, h.jhrq
FROM XS_DDSUB d
JOIN XS_DD h ON h.ID = d.SUB_FID
LEFT JOIN (SELECT s.sub_ddsubid, SUM(s.sub_fg * s.sub_wpsl) AS sl
           FROM dbjlsub s
           WHERE s.sub_sh = 1 AND s.sub_djlx IN (11, 12) AND s.sub_ddsubid > 0
           GROUP BY s.sub_ddsubid) x ON x.sub_ddsubid = d.AUTOID
WHERE h.djlx = 2 AND h.shzt = 1 AND h.DJZT = 0
)SQL";

// In transit per item: what approved open purchase orders still bring in.
const char* const kViewZtdd = R"SQL(
SELECT c.sub_wpid, SUM(c.wdsl) AS sl
FROM view_cgddwd c
WHERE c.wdsl > 0.000001
GROUP BY c.sub_wpid
)SQL";

// Purchase quantity per item that the requirement plan has not yet counted:
// open quantity on open purchase orders placed since the last calculation
// (not locked by it), approved or not.
const char* const kViewDscsl = R"SQL(
SELECT d.SUB_WPID AS sub_wpid,
       SUM(CASE WHEN COALESCE(d.SUB_DDSL, 0) - COALESCE(d.sub_sjfhsl, 0) + COALESCE(d.sub_sjthsl, 0) > 0.000001
                THEN COALESCE(d.SUB_DDSL, 0) - COALESCE(d.sub_sjfhsl, 0) + COALESCE(d.sub_sjthsl, 0)
                ELSE 0 END) AS ddsl
FROM XS_DDSUB d
JOIN XS_DD h ON h.ID = d.SUB_FID
WHERE h.djlx = 2 AND h.DJZT = 0 AND COALESCE(h.lock, 0) = 0
GROUP BY d.SUB_WPID
)SQL";

// Open requirement per material of approved, unfinished production orders.
const char* const kViewSczldMxqsl = R"SQL(
SELECT v.wlwpid AS sub_wpid, SUM(COALESCE(v.sub_sl, 0) - v.sjlysl) AS mxqsl
FROM VIEW_SC_SCZLDSUB1 v
WHERE v.zt = 1 AND COALESCE(v.wgzt, 0) = 0 AND COALESCE(v.sub_sl, 0) - v.sjlysl > 0.000001
GROUP BY v.wlwpid
)SQL";

// Requirement result row with the component's names and its supplier.
// Stock, safety stock and supplier are not filled by the calculation; when
// stored as 0 the view shows the counted stock, the item's safety stock and
// its default supplier.
const char* const kViewMrpYsjg = R"SQL(
SELECT r.sczldid, w.WP_MC AS swp_mc, w.WP_GG AS swp_gg, w.WP_XH AS swp_xh,
       w.WP_JLDW AS swp_jldw, r.swpid, r.jlsl, w.WP_NO AS swp_no, r.mxqsl, r.jxqsl,
       CASE WHEN COALESCE(r.aqkcs, 0) <> 0 THEN r.aqkcs ELSE COALESCE(w.wp_aqkc, 0) END AS aqkcs,
       CASE WHEN COALESCE(r.kcsl, 0) <> 0 THEN r.kcsl ELSE COALESCE(k.kcsl, 0) END AS kcsl,
       r.zts, r.zysl, r.jhrq, r.jlksrq, g.dw_mc AS gys_mc, r.xsddsubid, r.xsddbh,
       CASE WHEN COALESCE(r.gysid, 0) > 0 THEN r.gysid ELSE w.wp_dwid END AS gysid,
       r.sczldbh, r.ycgsl, r.xsddid, g.dw_no AS gys_no,
       r.AUTOID AS autoid, r.zwpid, r.xh
FROM MRP_JSJG r
LEFT JOIN JC_WPINFO w ON w.ID = r.swpid
LEFT JOIN VIEW_JSKCSL k ON k.sub_wpid = r.swpid
LEFT JOIN JC_DWINFO g ON g.ID = CASE WHEN COALESCE(r.gysid, 0) > 0 THEN r.gysid ELSE w.wp_dwid END
)SQL";

// Bought-in production orders with the quantity already on purchase order
// lines made for them (any purchase order, approved or not).
const char* const kViewScCgscjlb = R"SQL(
SELECT h.JLSCSL, COALESCE(c.cgddsl, 0) AS cgddsl, h.zt, h.ID, h.CPBH, h.DJBH,
       h.JLKSRQ, h.JLJSRQ, h.chk, w.WP_NO, h.djlx, w.WP_MC, COALESCE(w.ID, h.wpid) AS wpid,
       w.WP_XH, w.WP_GG, w.WP_JLDW,
       h.wgzt, h.xsddid, h.xsddsubid, h.xsddbh
FROM SC_SCZLD h
LEFT JOIN JC_WPINFO w ON w.WP_CCBM = h.CPBH
LEFT JOIN (SELECT d.sub_sczldid, SUM(COALESCE(d.SUB_DDSL, 0)) AS cgddsl
           FROM XS_DDSUB d
           JOIN XS_DD o ON o.ID = d.SUB_FID
           WHERE o.djlx = 2 AND d.sub_sczldid > 0
           GROUP BY d.sub_sczldid) c ON c.sub_sczldid = h.ID
WHERE h.djlx = '外购'
)SQL";

// Approved completion receipt with its production order's sales order line
// (and that line's ordered quantity) and the product's mirror names.
const char* const kViewWgrkd = R"SQL(
SELECT z.xsddsubid, o.khddh,
       COALESCE(p.pusercode, w.WP_NO) AS pusercode, COALESCE(p.pfullname, w.WP_MC) AS pfullname,
       COALESCE(p.Standard, w.WP_GG) AS standard,
       r.HGSL AS hgsl, r.ZWLCBJ AS zwlcbj, r.ZGYCBJ AS zgycbj, r.ZT AS zt, r.ZDRQ AS zdrq,
       r.RWDID AS rwdid,
       r.ID AS id, r.DJBH AS djbh, r.RWDBH AS rwdbh, r.CPBH AS cpbh, r.BHGSL AS bhgsl,
       r.ckid, z.xsddid, z.xsddbh, z.JLSCSL AS jlscsl, d.SUB_DDSL AS sub_ddsl
FROM SC_WGRKD r
LEFT JOIN SC_SCZLD z ON z.ID = r.RWDID
LEFT JOIN XS_DD o ON o.ID = z.xsddid
LEFT JOIN XS_DDSUB d ON d.AUTOID = z.xsddsubid
LEFT JOIN JC_WPINFO w ON w.WP_CCBM = r.CPBH
LEFT JOIN ptype p ON p.ID = w.ID
WHERE r.ZT = 1
)SQL";

// ---- procedures ----------------------------------------------------------

// The order-stock picture of one item by code; always exactly one row.
// Column 12 (kcsl) is the approved stock over all warehouses.
const char* const kGetOrderStock = R"SQL(
SELECT q.code AS ptypeid, w.ID AS id, w.WP_SJBM AS parid, w.WP_NO AS pusercode,
       w.WP_MC AS pfullname, w.WP_GG AS standard, w.WP_XH AS type, w.WP_JLDW AS unit1,
       COALESCE(w.wp_aqkc, 0) AS aqkc, COALESCE(t.sl, 0) AS ztsl,
       COALESCE(m.mxqsl, 0) AS xqsl,
       (SELECT COALESCE(SUM(s.sub_fg * s.sub_wpsl), 0)
        FROM dbjlsub s WHERE s.sub_sh = 1 AND s.sub_wpid = w.ID) AS kcsl
FROM (SELECT CAST(? AS TEXT) AS code) q
LEFT JOIN JC_WPINFO w ON w.WP_CCBM = q.code
LEFT JOIN VIEW_ZTDD t ON t.sub_wpid = w.ID
LEFT JOIN VIEW_SCZLD_MXQSL m ON m.sub_wpid = w.ID
)SQL";

// Outstanding purchase orders per supplier.
const char* const kCgWdByUnit = R"SQL(
SELECT c.dwid, SUM(c.cgsl) AS cgsl, SUM(c.shsl) AS fhsl, SUM(c.wdsl) AS ddsl,
       u.dw_no, u.dw_mc
FROM view_cgddwd c
LEFT JOIN JC_DWINFO u ON u.ID = c.dwid
WHERE c.wdsl > 0.000001
GROUP BY c.dwid, u.dw_no, u.dw_mc
ORDER BY u.dw_no, c.dwid
)SQL";

// Outstanding purchase orders of one supplier, per item.
const char* const kCgWdByUnitDetail = R"SQL(
SELECT c.sub_wpid, w.WP_NO AS wp_no, w.WP_MC AS wp_mc, w.WP_XH AS wp_xh, w.WP_GG AS wp_gg,
       w.WP_JLDW AS wp_jldw, SUM(c.cgsl) AS cgsl, SUM(c.shsl) AS shsl, SUM(c.wdsl) AS je
FROM view_cgddwd c
LEFT JOIN JC_WPINFO w ON w.ID = c.sub_wpid
WHERE c.wdsl > 0.000001 AND c.dwid = CAST(? AS INTEGER)
GROUP BY c.sub_wpid, w.WP_NO, w.WP_MC, w.WP_XH, w.WP_GG, w.WP_JLDW
ORDER BY w.WP_NO, c.sub_wpid
)SQL";

// Outstanding purchase orders per item.
const char* const kCgWdByItem = R"SQL(
SELECT c.sub_wpid, SUM(c.cgsl) AS ddsl, SUM(c.shsl) AS shsl, SUM(c.wdsl) AS je,
       w.WP_NO AS wp_no, w.WP_MC AS wp_mc, w.WP_XH AS wp_xh, w.WP_GG AS wp_gg,
       w.WP_JLDW AS wp_jldw
FROM view_cgddwd c
LEFT JOIN JC_WPINFO w ON w.ID = c.sub_wpid
WHERE c.wdsl > 0.000001
GROUP BY c.sub_wpid, w.WP_NO, w.WP_MC, w.WP_XH, w.WP_GG, w.WP_JLDW
ORDER BY w.WP_NO, c.sub_wpid
)SQL";

// Outstanding purchase orders of one item, per supplier.
const char* const kCgWdByItemDetail = R"SQL(
SELECT c.dwid, SUM(c.cgsl) AS ddsl, SUM(c.shsl) AS dhsl, SUM(c.wdsl) AS ye,
       u.dw_no, u.dw_mc
FROM view_cgddwd c
LEFT JOIN JC_DWINFO u ON u.ID = c.dwid
WHERE c.wdsl > 0.000001 AND c.sub_wpid = CAST(? AS INTEGER)
GROUP BY c.dwid, u.dw_no, u.dw_mc
ORDER BY u.dw_no, c.dwid
)SQL";

}  // namespace

const QList<ViewDef>& viewDefinitions()
{
    static const QList<ViewDef> views = {
        {"view_crjl", kViewCrjl},
        {"VIEW_xsdd", kViewXsdd},
        {"view_xsddwgs", kViewXsddwgs},
        {"VIEW_DDGL", kViewDdgl},
        {"VIEW_KC", kViewKc},
        {"v_wpjl", kViewWpjl},
        {"v_wpjlb", kViewWpjlb},
        {"view_jc_wpinfo1", kViewJcWpinfo1},
        {"view_bomlb", kViewBomlb},
        {"VIEW_DJQXB", kViewDjqxb},
        {"view_sclysl", kViewSclysl},
        {"VIEW_SC_SCZLDSUB", kViewScSczldsub},
        {"VIEW_SC_SCZLDSUB1", kViewScSczldsub1},
        {"VIEW_SCZLD", kViewSczld},
        {"VIEW_SCD", kViewScd},
        {"VIEW_JQGZ", kViewJqgz},
        {"VIEW_JSKCSL", kViewJskcsl},
        {"view_cgddwd", kViewCgddwd},
        {"VIEW_ZTDD", kViewZtdd},
        {"view_dscsl", kViewDscsl},
        {"VIEW_SCZLD_MXQSL", kViewSczldMxqsl},
        {"VIEW_MRP_YSJG", kViewMrpYsjg},
        {"VIEW_SC_CGSCJLB", kViewScCgscjlb},
        {"View_wgrkd", kViewWgrkd},
    };
    return views;
}

const QList<QueryDef>& procedureQueries()
{
    static const QList<QueryDef> queries = {
        {"r_GetOrderStock", kGetOrderStock, 1},
        {"采购_订单末到货单位汇总表", kCgWdByUnit, 0},
        {"采购_订单末到货单位明细表", kCgWdByUnitDetail, 1},
        {"采购_订单末到物品汇总表", kCgWdByItem, 0},
        {"采购_订单末到物品明细表", kCgWdByItemDetail, 1},
    };
    return queries;
}

}  // namespace hl::db
