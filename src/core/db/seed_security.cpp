// Prepared rows of the security tables: the kinds offered by the approval
// settings window, one approval definition per approval code, and the
// catalogue entries of the permissions those rows name (approving a kind,
// deleting a register row of a kind), so that they can be granted.
//
// No user is seeded: the first administrator is created with the password
// given when the database is created. The rest of the catalogue fills itself
// from the main window's actions at every login.
#include "data/doctypes.h"
#include "db/schemadef.h"

namespace hl::db {

void seedSecurityRows(SeedSink& s)
{
    int definition = 0;
    int permission = 0;
    for (const DocKind& k : DocKinds::all()) {
        const QString name = k.nameText();
        if (!k.deletePermission().isEmpty())
            s.row(QStringLiteral("SYS_QXB1"), {{"ID", ++permission},
                                               {"QXMC", k.deletePermission()},
                                               {"ZYMC", k.deletePermission()},
                                               {"MKMC", QStringLiteral("审核管理")},
                                               {"djlx", k.code}});
        if (!*k.approvalCode)
            continue;
        ++definition;
        s.row(QStringLiteral("SYS_QXMC"), {{"djlx", name}});
        // Approvers stay empty until operators exist. Fixed ids are safe:
        // without a counter row the first new id is above them.
        s.row(QStringLiteral("SYS_SHQXB"), {{"ID", definition},
                                            {"SXH", definition},
                                            {"DJLX", name},
                                            {"DJBH", QString::fromLatin1(k.approvalCode)},
                                            {"kjmc", k.approvalPermission()},
                                            {"BZ", QString()},
                                            {"ZSF", 0},
                                            {"fsemailf", 0},
                                            {"bhx1", 0},
                                            {"bhx2", 0},
                                            {"bhx3", 0},
                                            {"bhx4", 0},
                                            {"bhx5", 0}});
        s.row(QStringLiteral("SYS_QXB1"), {{"ID", ++permission},
                                           {"QXMC", k.approvalPermission()},
                                           {"ZYMC", k.approvalPermission()},
                                           {"MKMC", QStringLiteral("审核管理")},
                                           {"djlx", k.code}});
    }
}

}  // namespace hl::db
