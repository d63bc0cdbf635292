// Security and approval tables: users, permissions, data scope, approval
// registers and definitions, month-closing periods.
#include "db/schemadef.h"

namespace hl::db {

void defineSecurityTables(SchemaBuilder& b)
{
    // Users and operators; autoid is the ryid of every grant below.
    // The number may be left empty on several users, so only filled numbers
    // must differ.
    b.table("kh_yhyinfo", IdScheme::Identity)
        .identity("autoid")
        .text("kh_no")
        .text("kh_xm")
        .text("kh_lxdw")
        .text("kh_qy")
        .text("kh_ps")
        .flag("kh_isczy")
        .flag("kh_isgly")
        .flag("kh_jbxx")
        .text("kh_bmmc")
        .flag("kh_cxall")
        .flag("kh_jqgz")
        .text("kh_qx")
        .flag("kh_iscx")
        .uniqueNonEmpty({"kh_no"}, QStringLiteral("编号重复故不能保存!!!"))
        .uniqueNonEmpty({"kh_xm"}, QStringLiteral("用户名重复故不能保存!!!"));

    // Permission catalogue; rows are looked up by name, so a name is listed once.
    b.table("SYS_QXB1", IdScheme::Counter)
        .key("ID")
        .text("QXMC")
        .text("ZYMC")
        .text("MKMC")
        .integer("djlx").defaultTo(0)
        .uniqueNonEmpty({"QXMC"});

    // Per-user grants, one row per catalogue entry once the grant window opened.
    b.table("SYS_CZYQXB1", IdScheme::Identity)
        .identity("autoid")
        .text("mk")
        .text("qxmc")
        .text("zymc")
        .integer("ryid")
        .flag("qxzt")
        .integer("djlx")
        .index({"ryid", "qxmc"});

    // Document kinds a user may see in drafts and journal; kept outside the
    // program. Nothing identifies a row, hence the surrogate key.
    b.table("SYS_CZYQXB", IdScheme::Identity)
        .identity("autoid")
        .integer("ryid")
        .text("qxmc")
        .flag("qxzt")
        .integer("djlx")
        .index({"ryid"});

    // Kind names listed by the approval settings window (matched with SYS_SHQXB.DJLX).
    b.table("SYS_QXMC")
        .text("djlx").notNull()
        .naturalKey({"djlx"});

    // Master-data scope grants: warehouses, item groups, unit groups per user.
    // Duplicates are allowed on purpose.
    b.table("SYS_JBXXSQ", IdScheme::MaxPlus1)
        .key("ID")
        .integer("RYID")
        .text("LX")
        .text("KZBH")
        .text("KZMC")
        .text("kzmm")
        .integer("kzid")
        .index({"RYID", "LX"});

    // Departments per user for the piece-rate wage side.
    b.table("QX_bmsq", IdScheme::Counter)
        .key("ID")
        .integer("ryid")
        .text("bmmc")
        .index({"ryid"});

    // Register of documents by maker ("我的单据"), rewritten on every document save.
    b.table("MYDJINFO", IdScheme::Identity)
        .identity("autoid")
        .integer("DJID")
        .integer("DJLX")
        .text("DJMC")
        .text("ZDY")
        .date("ZDRQ")
        .text("DJBH")
        .text("BZ")
        .text("DJZT")
        .integer("FG")
        .text("bm")
        .integer("zt")
        .integer("dwid")
        .index({"DJID", "DJLX"});

    // Approval register: approver, date and approval code of each document.
    b.table("JC_DJQXB", IdScheme::Counter)
        .key("ID")
        .integer("djid")
        .integer("djlx")
        .text("djbh")
        .text("djmc")
        .text("zdy")
        .date("zdrq")
        .text("shy")
        .date("shrq")
        .text("djzt")
        .text("bz")
        .integer("fg")
        .integer("zt")
        .integer("dwid")
        .text("qxbh")
        .text("bm")
        .index({"djid", "djlx"})
        .index({"qxbh"});

    // Approval definitions: up to five approvers per approval code.
    b.table("SYS_SHQXB", IdScheme::Counter)
        .key("ID")
        .integer("SXH")
        .text("DJLX")
        .text("DJBH")
        .text("kjmc")
        .text("BZ")
        .text("CZY1")
        .text("CZY2")
        .text("CZY3")
        .text("CZY4")
        .text("CZY5")
        .flag("bhx1")
        .flag("bhx2")
        .flag("bhx3")
        .flag("bhx4")
        .flag("bhx5")
        .text("SPTJ1")
        .text("SPTJ2")
        .text("SPTJ3")
        .text("SPTJ4")
        .text("SPTJ5")
        .integer("ZSF").defaultTo(0)
        .flag("fsemailf");

    // Approval rights derived from granted approval controls; written, never read.
    b.table("JC_SHQXB", IdScheme::Counter)
        .key("ID")
        .text("djbh")
        .text("czy")
        .text("kjmc")
        .integer("ryid")
        .index({"ryid"});

    // Month-closing periods; '已审' closes the dates ksrq..jsrq.
    b.table("sys_yj", IdScheme::Counter)
        .key("ID")
        .date("ksrq")
        .date("jsrq")
        .text("djzt");
}

}  // namespace hl::db
