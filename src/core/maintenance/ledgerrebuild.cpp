/*
 * Rebuilds the ledger and journal rows from the approved documents inside one action. Orphaned
 * rows go first, then each approved trading document, money document and transfer is posted again
 * in id order. removeOrphans has to run before the reposting loops, because the loops only visit
 * documents that are still approved and so never reach rows left by the others. The permission is
 * checked before the action opens.
 */
#include "maintenance/ledgerrebuild.h"

#include "data/database.h"
#include "data/doctypes.h"
#include "finance/receipts.h"
#include "finance/transfers.h"
#include "security/permissions.h"
#include "security/workflow.h"
#include "stock/ledger.h"

namespace hl {

namespace {

// Reads the first column of every row into a list, empty when the query returns nothing; the loops
// in RebuildLedgers write only after the whole id list is read.
QList<qint64> ids(Database& db, const QString& sql)
{
    QList<qint64> out;
    Rows r = db.exec(sql);
    while (r.next())
        out << r.value(0).toLongLong();
    return out;
}

// The trading kinds whose approval posts ledgers.
const QString kTrading = QStringLiteral("11, 12, 21, 22");

// For each of the four tables a row survives only while its source is an approved document. For
// example, a ZW_ZWJL row with DJLX 11 is kept only when dbjl has ID = DJID, DJLX = 11 and sh = 1.
// The two source tables spell these columns differently, hence the per-table names.
void removeOrphans(Database& db)
{
    const QString money = QStringLiteral("%1, %2").arg(MoneyKind::Receipt).arg(MoneyKind::Payment);
    for (const auto& [table, kind, source] : {std::tuple{QStringLiteral("ZW_ZWJL"), QStringLiteral("DJLX"), QStringLiteral("DJID")},
                                              std::tuple{QStringLiteral("ZW_ZWJLF"), QStringLiteral("DJLX"), QStringLiteral("DJID")},
                                              std::tuple{QStringLiteral("CW_JCJL"), QStringLiteral("djlx"), QStringLiteral("fid")},
                                              std::tuple{QStringLiteral("CW_JCJL1"), QStringLiteral("djlx"), QStringLiteral("fid")}}) {
        db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 IN (%4) AND NOT EXISTS "
                               "(SELECT 1 FROM dbjl d WHERE d.ID = %1.%3 AND d.DJLX = %1.%2 AND d.sh = 1)")
                    .arg(table, kind, source, kTrading));
        db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 IN (%4) AND NOT EXISTS "
                               "(SELECT 1 FROM sfd d WHERE d.ID = %1.%3 AND d.DJLX = %1.%2 AND d.SH = 1)")
                    .arg(table, kind, source, money));
    }
    // Account rows of receipts and payments stand for one line each.
    db.exec(QStringLiteral("DELETE FROM ZW_ZKJL WHERE djlx IN (%1) AND NOT EXISTS (SELECT 1 FROM sfdsub l JOIN sfd d ON d.ID = l.sub_fid "
                           "WHERE l.autoid = ZW_ZKJL.djid AND d.DJLX = ZW_ZKJL.djlx AND d.SH = 1)")
                .arg(money));
    // Transfer rows in ZW_ZKJL point at the QL_TXZZ header itself, not at a line.
    db.exec(QStringLiteral("DELETE FROM ZW_ZKJL WHERE djlx IN (%1, %2) AND NOT EXISTS (SELECT 1 FROM QL_TXZZ d WHERE d.ID = ZW_ZKJL.djid AND d.SH = 1)")
                .arg(DocKinds::TransferOut)
                .arg(DocKinds::TransferIn));
}

}  // namespace

void RebuildLedgers(Database& db, const Session& who)
{
    RequirePermission(db, who, QStringLiteral("act_sjxf_ok"));
    db.runAction([&] {
        removeOrphans(db);
        for (qint64 id : ids(db, QStringLiteral("SELECT ID FROM dbjl WHERE sh = 1 AND DJLX IN (%1) ORDER BY ID").arg(kTrading))) {
            // Doubled rows go too: posting updates one row per document.
            const int kind = int(db.queryInt(QStringLiteral("SELECT DJLX FROM dbjl WHERE ID = ?"), {id}));
            // Both unit ledgers are emptied for the document first, so posting starts from no rows
            // whatever copies it had.
            RemoveUnitLedger(db, UnitLedger::Goods, kind, id);
            RemoveUnitLedger(db, UnitLedger::Invoiced, kind, id);
            PostDocumentLedgers(db, id);
        }
        // Money documents and transfers follow the trading documents, each through its own repost
        // routine.
        for (qint64 id : ids(db, QStringLiteral("SELECT ID FROM sfd WHERE SH = 1 ORDER BY ID")))
            RepostMoneyDocument(db, id);
        for (qint64 id : ids(db, QStringLiteral("SELECT ID FROM QL_TXZZ WHERE SH = 1 ORDER BY ID")))
            RepostTransfer(db, id);
    });
}

}  // namespace hl
