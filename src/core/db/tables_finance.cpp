// Finance tables: unit and money-account ledgers, sales and purchase
// journals, receipts and payments, transfers between own accounts, invoices.
//
// Balances are never stored; they are sums over the ledgers, so the amount
// columns default to 0: a NULL in zjje-jsje would silently drop the row from
// the sum.
#include "db/schemadef.h"

namespace hl::db {

namespace {

// ZW_ZWJL and ZW_ZWJLF have the same columns.
void unitLedger(SchemaBuilder& b, const QString& name)
{
    b.table(name, IdScheme::Identity)
        .identity("AUTOID")
        .date("DJRQ")
        .integer("DWID")
        .amount("ZJJE").defaultTo(0)
        .amount("JSJE").defaultTo(0)
        .text("ZY")
        .text("DJBH")
        .integer("DJLX").defaultTo(0)
        .integer("DJID").defaultTo(0)
        .integer("xh").defaultTo(0)
        // One row per source document, and one opening row (kind 0, id 0)
        // per unit; writers find the row by kind and id before writing.
        .unique({"DJLX", "DJID", "DWID"})
        .index({"DWID"});
}

}  // namespace

void defineFinanceTables(SchemaBuilder& b)
{
    // Receivable / payable per unit, valued by goods delivered or received.
    unitLedger(b, "ZW_ZWJL");

    // Receivable / payable per unit, valued by invoices.
    unitLedger(b, "ZW_ZWJLF");

    // Sales journal: deliveries, returns, receipts and invoiced amounts per
    // unit and item; statements run over it in lsh order.
    b.table("CW_JCJL", IdScheme::MaxPlus1)
        .key("ID")
        .bigint("lsh").defaultTo(0)
        .date("djrq")
        .integer("dwid")
        .integer("wpid")
        .integer("djlx").defaultTo(0)
        .integer("fid").defaultTo(0)
        .integer("djlb").defaultTo(0)
        .text("zysm")
        .quantity("fhsl").defaultTo(0)
        .amount("fhje").defaultTo(0)
        .quantity("thsl").defaultTo(0)
        .amount("thje").defaultTo(0)
        .amount("skje").defaultTo(0)
        .amount("yhje").defaultTo(0)
        .amount("kpje").defaultTo(0)
        .amount("wkpje").defaultTo(0)
        .amount("wskje").defaultTo(0)
        .index({"dwid", "lsh"})
        .index({"djlx", "fid"})
        .index({"djrq"});

    // Purchase journal: receipts into stock, returns, payments and invoiced
    // amounts per unit and item.
    b.table("CW_JCJL1", IdScheme::MaxPlus1)
        .key("ID")
        .bigint("lsh").defaultTo(0)
        .date("DJRQ")
        .integer("dwid")
        .integer("WPID")
        .integer("djlx").defaultTo(0)
        .integer("fid").defaultTo(0)
        .text("ZYSM")
        .quantity("cgrksl").defaultTo(0)
        .amount("cgrkje").defaultTo(0)
        .quantity("cgthsl").defaultTo(0)
        .amount("cgthje").defaultTo(0)
        .amount("fkje").defaultTo(0)
        .amount("yhje").defaultTo(0)
        .amount("kpje").defaultTo(0)
        .amount("wkpje").defaultTo(0)
        .amount("wfkje").defaultTo(0)
        .index({"dwid", "lsh"})
        .index({"djlx", "fid"})
        .index({"DJRQ"});

    // Movements of the bank and cash accounts; xh is a daily serial
    // (yyyymmdd + 6 digits).
    b.table("ZW_ZKJL", IdScheme::Identity)
        .identity("autoid")
        .integer("zkid")
        .date("djrq")
        .amount("zjje").defaultTo(0)
        .amount("jsje").defaultTo(0)
        .text("zy")
        .integer("djlx").defaultTo(0)
        .integer("djid").defaultTo(0)
        .text("djbh")
        .bigint("xh").defaultTo(0)
        // One row per receipt/payment line or transfer side, and one opening
        // row (kind 0, id 0) per account.
        .unique({"djlx", "djid", "zkid"})
        .index({"zkid"})
        .index({"djrq"});

    // Transfer between two of the company's own money accounts.
    b.table("QL_TXZZ", IdScheme::MaxPlus1)
        .key("ID")
        .text("DJBH")
        .date("DJRQ")
        .integer("FZKID")
        .integer("SZKID")
        .amount("JE").defaultTo(0)
        .text("BZ")
        .text("ZDR")
        .flag("SH")
        .flag("chk");

    // Receipt (31) or payment (32) header.
    b.table("sfd", IdScheme::MaxPlus1)
        .key("ID")
        .integer("DJLX")
        .text("DJBH")
        .integer("DWID")
        .date("djrq")
        .text("BZ")
        .flag("SH")
        .text("zdr")
        .text("shy")
        .date("shrq")
        .amount("yhje").defaultTo(0)
        .text("fklx")
        .flag("yckf")
        .flag("chk");

    // Receipt / payment line: one money account and its amount.
    b.table("sfdsub", IdScheme::Identity)
        .identity("autoid")
        .integer("sub_fid")
        .integer("sub_zkid")
        .amount("sub_sfje").defaultTo(0)
        .text("sub_bz")
        .index({"sub_fid"});

    // Invoice header; lx "X" sales, "C" purchase.
    b.table("KP", IdScheme::MaxPlus1)
        .key("ID")
        .text("djbh")
        .text("lx")
        .integer("DWID")
        .date("KPRQ")
        .amount("KPJE").defaultTo(0)
        .text("BZ")
        .flag("SH");

    // Invoice line; fdhsubid points at the stock line it invoices (0 when
    // typed in by hand), whose invoiced totals are re-summed from here.
    b.table("KPSUB", IdScheme::Identity)
        .identity("AUTOID")
        .integer("FID")
        .integer("WPID")
        .quantity("KPSL").defaultTo(0)
        .price("KPDJ").defaultTo(0)
        .rate("wpsl").defaultTo(0)
        .price("bhsdj").defaultTo(0)
        .amount("KPJE").defaultTo(0)
        .text("bz")
        .text("fdh")
        .integer("fdhid").defaultTo(0)
        .integer("fdhsubid").defaultTo(0)
        .integer("dwid")
        .date("djrq")
        .text("lx")
        .index({"FID"})
        .index({"fdhsubid"})
        .index({"fdhid"});
}

}  // namespace hl::db
