/*
 * Describes the document tables that fill the approval registers, each with the SQL expressions
 * yielding the register's columns, and joins their kind lists into one IN list. The list is built
 * once, at first use, from the DocKinds catalogue, so RegisteredKinds always matches
 * RegisterTables.
 */
#include "maintenance/registertables.h"

#include "data/doctypes.h"

#include <QStringList>

namespace hl {

namespace {

// Comma-separated codes of every registered kind whose header table equals the argument, compared
// case-sensitively; QuotaRequisition and CompletionReceipt are left out. No match gives an empty
// string.
QString kindsOf(const char* table)
{
    QStringList codes;
    for (const DocKind& k : DocKinds::all())
        if (QLatin1String(k.headerTable) == QLatin1String(table) && k.has(KindFlag::Registered) &&
            k.code != DocKinds::QuotaRequisition && k.code != DocKinds::CompletionReceipt)
            codes << QString::number(k.code);
    return codes.join(QLatin1Char(','));
}

}  // namespace

const QList<RegisterTable>& RegisterTables()
{
    // The xs_dd entry looks up kinds with "XS_DD", the spelling the catalogue's headerTable is
    // matched against. QL_TXZZ gives a constant kind, unit '0', approver '' and date NULL, with
    // keepsApprover false.
    static const QList<RegisterTable> tables = {
        {QStringLiteral("dbjl"), QStringLiteral("DJLX"), kindsOf("dbjl"), QStringLiteral("djbh"), QStringLiteral("DJRQ"),
         QStringLiteral("zdr"), QStringLiteral("bz"), QStringLiteral("DWID"), QStringLiteral("sh = 1"), QStringLiteral("shy"),
         QStringLiteral("shrq")},
        // Lower case as the order save writes it into the registers' bm.
        {QStringLiteral("xs_dd"), QStringLiteral("djlx"), kindsOf("XS_DD"), QStringLiteral("DJBH"), QStringLiteral("DJRQ"),
         QStringLiteral("ZDR"), QStringLiteral("BZ"), QStringLiteral("DWID"), QStringLiteral("shzt = 1"), QStringLiteral("SHR"),
         QStringLiteral("shrq")},
        {QStringLiteral("sfd"), QStringLiteral("DJLX"), kindsOf("sfd"), QStringLiteral("DJBH"), QStringLiteral("djrq"),
         QStringLiteral("zdr"), QStringLiteral("BZ"), QStringLiteral("DWID"), QStringLiteral("SH = 1"), QStringLiteral("shy"),
         QStringLiteral("shrq")},
        // Transfers are approved without a recorded approver.
        {QStringLiteral("QL_TXZZ"), QString::number(DocKinds::Transfer), kindsOf("QL_TXZZ"), QStringLiteral("DJBH"),
         QStringLiteral("DJRQ"), QStringLiteral("ZDR"), QStringLiteral("BZ"), QStringLiteral("0"), QStringLiteral("SH = 1"),
         QStringLiteral("''"), QStringLiteral("NULL"), false},
    };
    return tables;
}

// Joins per-table lists; a table with no kinds adds an empty entry.
QString RegisteredKinds()
{
    QStringList all;
    for (const RegisterTable& t : RegisterTables())
        all << t.kinds;
    return all.join(QLatin1Char(','));
}

}  // namespace hl
