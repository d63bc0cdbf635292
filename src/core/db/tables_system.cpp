// System tables: data dictionary, parameters, counters, numbering, document
// kinds, grid settings, pinyin dictionary.
#include "db/schemadef.h"

namespace hl::db {

void defineSystemTables(SchemaBuilder& b)
{
    // Version of the schema the database holds (one row).
    b.table("hl_schema")
        .integer("version").notNull()
        .naturalKey({"version"});

    // Column rules checked by ValidateField.
    b.table("sys_tbfields")
        .text("tablename").notNull()
        .text("fieldname").notNull()
        .text("fieldtype")
        .text("verdict")
        .text("errvalue")
        .text("errinfo")
        .flag("isrepeat")
        .flag("isyxf")
        .text("repinfo")
        .naturalKey({"tablename", "fieldname"});

    // Reference rules checked by ValidateField.
    b.table("sys_rtable")
        .text("tablename").notNull()
        .text("fieldname").notNull()
        .text("fieldtype")
        .text("rtablename")
        .text("rfieldname")
        .text("rstopfield")
        .text("errinfo")
        .flag("isvalid")
        .naturalKey({"tablename", "fieldname"});

    // Searchable columns per table for the find window.
    b.table("xt_tablefields", IdScheme::Identity)
        .identity("autoid")
        .text("tbname")
        .text("tbfields")
        .text("fieldstype")
        .text("zyfields")
        .index({"tbname"});

    b.table("sys_xtcs", IdScheme::MaxPlus1)
        .key("ID")
        .text("NAME1")
        .text("SM1")
        .flag("value1")
        .text("defvalue")
        .flag("zt");

    // Id counters of the tables numbered through NextId.
    b.table("sys_js", IdScheme::MaxPlus1)
        .key("id")
        .text("bm").notNull()
        .bigint("js").defaultTo(0)
        .unique({"bm"});

    // Document numbering: js_hm holds date + serial of the last number.
    b.table("xt_js")
        .text("js_tb").notNull()
        .text("js_zy").defaultTo(QString())
        .bigint("js_hm")
        .naturalKey({"js_tb"});

    b.table("JC_DJLX")
        .integer("id").notNull()
        .text("djmc")
        .text("kjmc")
        .naturalKey({"id"});

    // Per-operator grid columns.
    b.table("JC_FIELDSMC", IdScheme::Identity)
        .identity("autoid")
        .text("fname")
        .text("czy")
        .integer("xh")
        .text("BEN")
        .text("BCH")
        .flag("chk")
        .integer("cd")
        .flag("imechk")
        .integer("gd")
        .index({"czy", "fname"});

    // Print templates changed by the designer, by name, as JSON. A name
    // without a row prints the program's shipped default.
    b.table("hl_print_template")
        .text("name").notNull()
        .text("body").notNull()
        .datetime("changed")
        .naturalKey({"name"})
        .since(4);

    // Han character -> pinyin, seeded from ICU at creation.
    b.table("RS_HZZD")
        .text("hz").notNull()
        .text("py")
        .naturalKey({"hz"});
}

}  // namespace hl::db
