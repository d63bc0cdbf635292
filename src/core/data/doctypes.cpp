/*
 * A static table of every document kind and lookups over it. Callers search the table by kind code
 * and read the kind's fields and predicates. reversalOf uses those predicates to pair each partner
 * move with its return on the same ledger. sqlList turns a list of codes into text for an SQL IN
 * list.
 */
#include "data/doctypes.h"

namespace hl::DocKinds {

const QList<DocKind>& all()
{
    using U = UnitRole;
    using L = LedgerSide;
    using P = PriceMemory;
    using C = CostRule;
    using O = OrderLink;
    // Short names for the flag bits, so that each table row fits on one line.
    constexpr unsigned R = KindFlag::Registered;
    constexpr unsigned N = KindFlag::NeedsLines;
    constexpr unsigned T = KindFlag::InOutType;
    // The table is built once, on the first call. An entry that stops after tabCaption takes the
    // default flags (Registered) and no ledger, price memory, cost rule or order link.
    static const QList<DocKind> kinds = {
        {0, "", "", "dbjl", +1, U::None, "CK_KCCS", "", "", R | KindFlag::SavedApproved | KindFlag::ZeroQuantityLines, L::None, P::None, C::OwnPrice},
        {1, "销售订单", "", "XS_DD", 0, U::Customer, "xsdd", "XSDD01", "销售订单"},
        {2, "采购订单", "", "XS_DD", 0, U::Supplier, "cgdd", "CGDD01", "采购订单"},
        {11, "采购入库单", "入库单", "dbjl", +1, U::Supplier, "ck_rkd", "CGD001", "采购进货单", R, L::Purchase, P::SupplierEveryLine, C::OwnPrice, O::Drawn},
        {12, "采购退货单", "采购退货单", "dbjl", -1, U::Supplier, "ck_cgthd", "CGTHD1", "采购进货退货单", R | N, L::Purchase, P::None, C::OwnPrice},
        {13, "其他入库单", "其他入库单", "dbjl", +1, U::Optional, "ck_qtrkd", "QTRKD1", "其他入库单", R | T, L::None, P::None, C::EnteredElseAverage},
        {21, "销售出库单", "销售单", "dbjl", -1, U::Customer, "ck_xsd", "XSD001", "销售开单", R | N | KindFlag::DailySerial, L::Sales, P::CustomerWhereNone, C::MovingAverage, O::Drawn},
        {22, "销售退货单", "销售退货单", "dbjl", +1, U::Customer, "ck_xsthd", "XSTHD1", "销售退货单", R | N, L::Sales, P::None, C::LinkedDeliveryElseAverage, O::Returned},
        {23, "其他出库单", "其他出库单", "dbjl", -1, U::Optional, "ck_qtckd", "QTCKD1", "其他出库单", R | N | T, L::None, P::None, C::EnteredElseAverage},
        {31, "收款单", "收款单", "sfd", 0, U::Customer, "SKD", "SKD001", "收款单"},
        {32, "付款单", "付款单", "sfd", 0, U::Supplier, "FKD", "FKD001", "付款单"},
        {33, "提现或转账", "提现或转账", "QL_TXZZ", 0, U::None, "TX", "", ""},
        {41, "生产计划单", "生产计划单", "dbjl", 0, U::None, "", "", ""},
        {61, "报损单", "报损单", "dbjl", -1, U::None, "PSD", "PSD001", "报损单", R, L::None, P::None, C::EnteredElseAverage},
        {62, "报溢单", "报溢单", "dbjl", +1, U::None, "PYD", "PYD001", "报溢单", R, L::None, P::None, C::EnteredElseAverage},
        {63, "成本调整单", "", "dbjl", 0, U::None, "", "CBDZD1", ""},
        {188, "生产领料单", "生产领料单", "dbjl", 0, U::None, "", "", "", R | KindFlag::NeedsHeaderItem},
        {201, "生产指令单", "", "SC_SCZLD", 0, U::None, "SCZLD", "SCZLD1", "生产指令单"},
        {301, "限额领料单", "", "SC_YELLD", -1, U::None, "YELLD", "LLD001", "生产限额领料单", 0, L::None, P::None, C::EnteredElseAverage},
        {302, "完工验收入库单", "", "SC_WGRKD", +1, U::None, "WGRKD", "WGRKD1", "生产完工单", 0, L::None, P::None, C::EnteredElseAverage},
    };
    return kinds;
}

const DocKind* find(int code)
{
    // This is a linear scan in table order. The codes in the table are unique, so the first match
    // is the only one. The pointer refers into the static table and stays valid for the life of
    // the program.
    for (const DocKind& k : all())
        if (k.code == code)
            return &k;
    return nullptr;
}

QString listName(int code)
{
    const DocKind* k = find(code);
    return k ? QString::fromUtf8(k->listName) : QString();
}

int direction(int code)
{
    const DocKind* k = find(code);
    return k ? k->stockDirection : 0;
}

int reversalOf(int code)
{
    const DocKind* k = find(code);
    // A code that is unknown or has no ledger, such as 0 (opening stock) or 31 (a receipt), has no
    // reversal.
    if (!k || !k->isTrading())
        return 0;
    // Example: 11 has ledger Purchase and direction +1, so it is a partner move. 12 has ledger
    // Purchase and direction -1, so it is a return, and 11 gives 12. In the same way 21 pairs with
    // 22.
    for (const DocKind& o : all())
        if (o.isTrading() && o.ledger == k->ledger && o.isReturn() != k->isReturn())
            return o.code;
    return 0;
}

QString sqlList(const QList<int>& codes)
{
    QStringList parts;
    for (int c : codes)
        parts << QString::number(c);
    // For example, {11, 12} gives "11, 12". An empty list gives an empty string.
    return parts.join(QStringLiteral(", "));
}

}  // namespace hl::DocKinds
