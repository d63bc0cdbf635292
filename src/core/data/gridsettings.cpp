/*
 * Loads and saves one operator's grid column layout for a window, as rows of JC_FIELDSMC.
 */
#include "data/gridsettings.h"

#include "data/bulkinsert.h"

namespace hl {

QList<GridColumnSetting> LoadGridSettings(Database& db, const QString& window, const QString& operatorName)
{
    QList<GridColumnSetting> out;
    // autoid breaks ties between equal positions, so the order stays stable.
    Rows r = db.exec(QStringLiteral("SELECT BEN, BCH, chk, cd, imechk, xh FROM JC_FIELDSMC WHERE czy = ? AND fname = ? ORDER BY xh, autoid"),
                     {operatorName, window});
    while (r.next())
        out.append({r.value(0).toString(), r.value(1).toString(), r.value(2).toInt() != 0, r.value(3).toInt(),
                    r.value(4).toInt() != 0, r.value(5).toInt()});
    return out;
}

void SaveGridSettings(Database& db, const QString& window, const QString& operatorName, const QList<GridColumnSetting>& columns)
{
    // The delete and the re-insert run in one transaction, so a failure leaves the old layout in
    // place. The inserter is built inside the action, so a retry starts it afresh.
    db.runAction([&] {
        db.exec(QStringLiteral("DELETE FROM JC_FIELDSMC WHERE czy = ? AND fname = ?"), {operatorName, window});
        BulkInsert rows(db, QStringLiteral("JC_FIELDSMC"), {"fname", "czy", "xh", "BEN", "BCH", "chk", "cd", "imechk", "gd"});
        for (const GridColumnSetting& c : columns)
            rows.add({window, operatorName, c.position, c.field, c.caption, c.visible ? 1 : 0, c.width, c.ime ? 1 : 0, 0});
        rows.flush();
    });
}

}  // namespace hl
