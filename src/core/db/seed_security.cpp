// Prepared rows of the security tables: the document kinds offered by the
// approval settings window and one approval definition per approval code.
//
// No user is seeded: the first administrator is created with the password
// given when the database is created. The permission catalogue (SYS_QXB1)
// is not seeded either: it fills itself from the main window's actions at
// every login.
#include "db/schemadef.h"

namespace hl::db {

namespace {

struct ApprovalKind {
    const char* name;  // kind name, as written into dbjl.djmc
    const char* code;  // approval code, JC_DJQXB.qxbh
};

// In document-kind order; the position is the definition's id and order.
constexpr ApprovalKind kApprovalKinds[] = {
    {"销售订单", "XSDD01"},        // 1
    {"采购订单", "CGDD01"},        // 2
    {"采购入库单", "CGD001"},      // 11
    {"采购退货单", "CGTHD1"},      // 12
    {"其他入库单", "QTRKD1"},      // 13
    {"销售出库单", "XSD001"},      // 21
    {"销售退货单", "XSTHD1"},      // 22
    {"其他出库单", "QTCKD1"},      // 23
    {"收款单", "SKD001"},          // 31
    {"付款单", "FKD001"},          // 32
    {"报损单", "PSD001"},          // 61
    {"报溢单", "PYD001"},          // 62
    {"成本调整单", "CBDZD1"},      // 63
    {"生产指令单", "SCZLD1"},      // 201
    {"限额领料单", "LLD001"},      // 301
    {"完工验收入库单", "WGRKD1"},  // 302
};

}  // namespace

void seedSecurityRows(SeedSink& s)
{
    int n = 0;
    for (const ApprovalKind& k : kApprovalKinds) {
        ++n;
        const QString name = QString::fromUtf8(k.name);
        s.row("SYS_QXMC", {{"djlx", name}});
        // Approvers are left empty: they are chosen from the operators
        // once users exist. Fixed ids are safe: without a counter row the
        // first new id is max(ID)+1.
        s.row("SYS_SHQXB", {{"ID", n},
                            {"SXH", n},
                            {"DJLX", name},
                            {"DJBH", QString::fromLatin1(k.code)},
                            {"BZ", QString()},
                            {"ZSF", 0},
                            {"fsemailf", 0},
                            {"bhx1", 0},
                            {"bhx2", 0},
                            {"bhx3", 0},
                            {"bhx4", 0},
                            {"bhx5", 0}});
    }
}

}  // namespace hl::db
