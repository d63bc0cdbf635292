/*
 * Holds the catalogue of main-window commands as one static list of name, caption and module
 * triples, and answers lookups over it. FindCommand searches that list, IsAlwaysAllowed checks a
 * separate fixed set that skips permission checks, and EntryCommand maps a document kind code to
 * the command of its entry window. Nothing here touches the database. Each table is a
 * function-local static, built on the first call and shared by every later one.
 */
#include "security/actions.h"

#include "data/doctypes.h"

#include <QHash>

namespace hl {

// The list is built once and returned by reference, so pointers into it stay valid for the rest of
// the program. Entries of one module need not be adjacent: the report modules interleave.
const QList<CommandInfo>& MainCommands()
{
    static const QList<CommandInfo> commands = {
        // 基本资料
        {"act_wpzl_ok", "物品资料", "基本资料"},
        {"act_gyszl_ok", "供应商资料", "基本资料"},
        {"act_khzl_ok", "客户资料", "基本资料"},
        {"act_ckzl_ok", "仓库资料", "基本资料"},
        {"act_gxzl_ok", "工序资料", "基本资料"},
        {"act_wlqd_ok", "物料清单", "基本资料"},
        {"act_ryzl_ok", "人员资料", "基本资料"},
        {"act_gzzl_ok", "工作指令", "基本资料"},
        {"act_yhzl_ok", "银行资料", "基本资料"},
        {"act_bmzl_ok", "部门资料", "基本资料"},
        {"act_crlx_ok", "出入类型", "基本资料"},
        {"act_bbzl_ok", "币别资料", "基本资料"},
        {"act_jbzl_ok", "基本资料", "基本资料"},
        {"act_tkgl_ok", "图库管理", "基本资料"},
        {"act_khwj_ok", "客户物价管理", "基本资料"},
        {"act_gyswj_ok", "供应商物价管理", "基本资料"},
        // Fixed cost sheets; the menu has it beside the prices.
        {"act_cbgl_ok", "成本管理", "基本资料"},
        {"act_dsdj_ok", "业务草稿", "基本资料"},
        {"act_jylc_ok", "经营历程", "基本资料"},
        {"act_ddcx_ok", "订单查询", "基本资料"},
        {"act_fpgl_ok", "发票管理", "基本资料"},
        {"act_kcsx_ok", "库存上下限设置", "基本资料"},
        {"act_sjxf_ok", "数据修复", "基本资料"},
        {"act_wh_ok", "维护", "基本资料"},
        {"act_yj_ok", "月结", "基本资料"},
        // 日常录入
        {"act_cgdd_ok", "采购订单", "进货管理"},
        {"act_rkd_ok", "入库单录入", "进货管理"},
        {"act_cgthd_ok", "采购退货单", "进货管理"},
        {"act_cgfp_ok", "采购发票", "进货管理"},
        {"act_fkd_ok", "付款单", "进货管理"},
        {"act_cgddgl_ok", "采购订单管理", "进货管理"},
        {"act_xsdd_ok", "销售订单", "销售管理"},
        {"act_xsd_ok", "销售单录入", "销售管理"},
        {"act_xsthd_ok", "销售退货单", "销售管理"},
        {"act_xskp_ok", "销售开票", "销售管理"},
        {"act_skd_ok", "收款单", "销售管理"},
        {"act_khjgcz_ok", "客户价格查找", "销售管理"},
        {"act_qtrkd_ok", "入库单", "库存管理"},
        {"act_qtckd_ok", "出库单", "库存管理"},
        {"act_pdd_ok", "盘点单", "库存管理"},
        {"act_pyd_ok", "报溢单", "库存管理"},
        {"act_psd_ok", "报损单", "库存管理"},
        {"act_xeld_ok", "限额领料单", "库存管理"},
        {"act_wgys_ok", "完工验收单", "库存管理"},
        {"act_yhzz_ok", "提现或转账", "财务管理"},
        // 生产
        {"act_sczld_ok", "生产指令单", "生产管理"},
        {"act_wlxq_ok", "物料需求运算", "生产管理"},
        {"act_gxgl_ok", "工序管理", "生产管理"},
        // 日常报表
        {"act_xsddcz_ok", "销售订单查找", "日常报表"},
        {"act_cgddcz_ok", "采购订单查找", "采购报表"},
        {"act_wkphz_ok", "未开票汇总表", "采购报表"},
        {"act_wkpb_ok", "未开票表", "销售报表"},
        {"act_cgrkhz_ok", "采购入库汇总表", "采购报表"},
        {"act_cgrkmx_ok", "采购入库明细表", "采购报表"},
        {"act_cgdzd_ok", "采购对账单", "采购报表"},
        {"act_cgjh_ok", "采购计划表", "采购报表"},
        {"act_cgwdgys_ok", "采购订单未到供应商汇总", "采购报表"},
        {"act_cgwdhz_ok", "采购订单未到货汇总表", "采购报表"},
        {"act_cqcgdd_ok", "超期采购订单", "采购报表"},
        {"act_cgjhkh_ok", "采购进货单客户汇总表", "采购报表"},
        {"act_yfzk_ok", "应付账款汇总表", "采购报表"},
        {"act_xsfhhz_ok", "销售发货汇总表", "销售报表"},
        {"act_xskphz_ok", "销售开票汇总表", "销售报表"},
        {"act_xshz_ok", "销售汇总表", "销售报表"},
        {"act_xsmx_ok", "销售明细表", "销售报表"},
        {"act_yszk_ok", "应收账款总账(销售单)", "销售报表"},
        {"act_yszkfp_ok", "应收账款总账(发票)", "销售报表"},
        {"act_xsdzd_ok", "销售对账单", "销售报表"},
        {"act_khxsddhz_ok", "客户销售订单汇总表", "销售报表"},
        {"act_xsddwphz_ok", "销售订单物品汇总表", "销售报表"},
        {"act_wfhxs_ok", "未发货销售物品汇总表", "销售报表"},
        {"act_khxsyhz_ok", "客户销售月汇总表", "销售报表"},
        {"act_xsymx_ok", "按销售员明细表", "销售报表"},
        {"act_kczk_ok", "库存状况表", "库存报表"},
        {"act_xnkc_ok", "虚拟库存状况表", "库存报表"},
        {"act_sfc_ok", "收发存报表", "库存报表"},
        {"act_ql_ok", "缺料表", "库存报表"},
        {"act_crkhz_ok", "出入库物品汇总表", "库存报表"},
        {"act_bsbyhz_ok", "报损、报溢单汇总表", "库存报表"},
        {"act_yhxj_ok", "银行现金账款", "钱流报表"},
        {"act_wwcgx_ok", "未完成工序表", "车间报表"},
        {"act_bmgz_ok", "部门工资报表", "车间报表"},
        {"act_jjgzmx_ok", "计件工资明细表", "车间报表"},
        {"act_jjgzhz_ok", "计件工资汇总表", "车间报表"},
        {"act_zzp_ok", "在制品生产状况表", "车间报表"},
        {"act_wgcb_ok", "完工产品成本核算", "车间报表"},
        {"act_sczlhz_ok", "生产指令汇总表", "车间报表"},
        // 系统维护
        {"act_cssz_ok", "参数设置", "系统维护"},
        {"act_yhyinfo_ok", "业务员资料", "系统维护"},
        {"act_yhmm_ok", "用户密码", "系统维护"},
        {"act_shgl_ok", "审核管理", "系统维护"},
        {"act_backup_ok", "数据备份", "系统维护"},
        {"act_retore_ok", "数据恢复", "系统维护"},
        {"act_sjtj_ok", "数据体检", "系统维护"},
        // 初始化
        {"act_yhcs_ok", "初始银行", "初始化"},
        {"act_kccs_ok", "初始库存数量", "初始化"},
        {"act_yscs_ok", "应收初始", "初始化"},
        {"act_yfcs_ok", "应付初始", "初始化"},
    };
    return commands;
}

// A linear scan that returns the first entry with an exactly equal name. It returns nullptr for
// anything not catalogued, including the always-allowed names such as "act_zx" and every "win_"
// name, which appear only in IsAlwaysAllowed.
const CommandInfo* FindCommand(const QString& name)
{
    for (const CommandInfo& c : MainCommands())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// Exact, case-sensitive match against a fixed set. "act_yhmm_ok" is both catalogued and always
// allowed, so a grant for it changes nothing.
bool IsAlwaysAllowed(const QString& name)
{
    // Logout, leaving, one's own password, and the navigation commands that
    // are not permission-controlled (workflow lists and two reports).
    static const QStringList always = {QStringLiteral("act_zx"),    QStringLiteral("act_exit"),  QStringLiteral("act_yhmm_ok"),
                                       QStringLiteral("win_wddj"),  QStringLiteral("win_dbsy"),  QStringLiteral("win_ybdj"),
                                       QStringLiteral("win_xqkcb"), QStringLiteral("win_hzrkhzb")};
    return always.contains(name);
}

// Keys are the DocKinds codes. For example, SalesOrder gives "act_xsdd_ok" and PurchaseReceipt
// gives "act_rkd_ok".
QString EntryCommand(int kind)
{
    using namespace DocKinds;
    static const QHash<int, const char*> commands = {
        {OpeningStock, "act_kccs_ok"},   {SalesOrder, "act_xsdd_ok"},       {PurchaseOrder, "act_cgdd_ok"},
        {PurchaseReceipt, "act_rkd_ok"}, {PurchaseReturn, "act_cgthd_ok"},  {OtherReceipt, "act_qtrkd_ok"},
        {SalesDelivery, "act_xsd_ok"},   {SalesReturn, "act_xsthd_ok"},     {OtherIssue, "act_qtckd_ok"},
        {Receipt, "act_skd_ok"},         {Payment, "act_fkd_ok"},           {Transfer, "act_yhzz_ok"},
        {LossReport, "act_psd_ok"},      {OverflowReport, "act_pyd_ok"},    {ProductionOrder, "act_sczld_ok"},
        {QuotaRequisition, "act_xeld_ok"}, {CompletionReceipt, "act_wgys_ok"},
    };
    // A kind missing from the table falls back to the empty literal, so callers get an empty
    // QString rather than a null pointer.
    return QString::fromLatin1(commands.value(kind, ""));
}

}  // namespace hl
