#include "maintenance/repair.h"

#include "data/database.h"
#include "db/dblink.h"
#include "maintenance/registertables.h"
#include "masterdata/codetree.h"
#include "security/permissions.h"
#include "security/workflow.h"
#include "stock/balance.h"
#include "stock/costing.h"
#include "stock/orderprogress.h"
#include "stock/posting.h"

namespace hl {

void RepairData(Database& db, const Session& who)
{
    RequirePermission(db, who, QStringLiteral("act_sjxf_ok"));
    db.runAction([&] {
        // Correlated rather than UPDATE .. FROM, which SQLite and PostgreSQL
        // spell differently; rows without wage sheets get 0.
        const QString finished = QStringLiteral(
            "COALESCE((SELECT SUM(j.SCSL) FROM SC_JQGZ j WHERE j.sczldid = SC_SCZLDSUB_BM.SUB_FID "
            "AND j.sjbmmc = SC_SCZLDSUB_BM.SUB_BMMC), 0)");
        // NULL too: every row ends with the sum or 0.
        db.exec(QStringLiteral("UPDATE SC_SCZLDSUB_BM SET %1, SUB_WCSL = %2 WHERE SUB_WCSL IS NULL OR SUB_WCSL <> %2")
                    .arg(BumpRowVersion(), finished));
        // Nested actions run as savepoints of this one: all or nothing.
        RebuildStockBalance(db);
        RepairOrderProgress(db);
    });
}

int MaintainApprovalRegisters(Database& db, const Session& who)
{
    RequirePermission(db, who, QStringLiteral("act_wh_ok"));
    int touched = 0;
    db.runAction([&] {
        touched = 0;
        db.exec(QStringLiteral("UPDATE dbjl SET %1, zdr = ? WHERE COALESCE(zdr, '') = ''").arg(BumpRowVersion()), {who.name});
        // Every register row is written again below; rows whose document is
        // gone, or of kinds no save registers, go with them.
        db.exec(QStringLiteral("DELETE FROM MYDJINFO"));
        db.exec(QStringLiteral("DELETE FROM JC_DJQXB"));
        for (const RegisterTable& t : RegisterTables()) {
            QList<DocumentRegistration> documents;
            {
                Rows r = db.exec(QStringLiteral("SELECT ID, %1, %2, %3, %4, %5, %6, CASE WHEN %7 THEN 1 ELSE 0 END, %8, %9 "
                                                "FROM %10 WHERE %1 IN (%11) ORDER BY ID")
                                     .arg(t.kind, t.number, t.date, t.maker, t.remark, t.unit, t.approved, t.approver, t.approvedOn)
                                     .arg(t.table, t.kinds));
                while (r.next()) {
                    DocumentRegistration d;
                    d.id = r.value(0).toLongLong();
                    d.kind = r.value(1).toInt();
                    d.table = t.table;
                    d.number = r.value(2).toString();
                    d.date = r.value(3).toDate();
                    d.maker = r.value(4).toString();
                    d.remark = r.value(5).toString();
                    d.unitId = r.value(6).toLongLong();
                    d.approved = r.value(7).toInt() == 1;
                    // The document's own approval, never made up from its maker.
                    d.approver = r.value(8).toString();
                    d.approvedOn = r.value(9).toDate();
                    documents.append(d);
                }
            }
            for (const DocumentRegistration& d : documents)
                RegisterDocument(db, d);
            touched += int(documents.size());
        }
    });
    return touched;
}

void RecostLines(Database& db, const Session& who)
{
    RequirePermission(db, who, QStringLiteral("act_sjxf_ok"));
    db.runAction([&] {
        QList<qint64> items;
        // One streaming pass finds the items; each is costed once from its
        // first line, writing only the costs that change.
        for (const LineOffCost& l : AllLinesOffTheirCost(db))
            if (items.isEmpty() || items.last() != l.item)
                items << l.item;
        LockItems(db, items);
        for (qint64 item : items)
            RecostItemFromScratch(db, item);
    });
}

void RepairCodeTrees(Database& db, const Session& who)
{
    RequirePermission(db, who, QStringLiteral("act_sjxf_ok"));
    db.runAction([&] {
        RepairMarks(db, CodeTrees::Items());
        RepairMarks(db, CodeTrees::Units());
    });
}

}  // namespace hl
