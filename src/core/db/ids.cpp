#include "db/ids.h"

#include "data/database.h"
#include "db/schema.h"

#include <QRegularExpression>
#include <algorithm>

namespace hl {

static QString checkedIdentifier(const QString& s)
{
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!ok.match(s).hasMatch())
        RaiseError(QStringLiteral("无效的表名或字段名: ") + s);
    return s;
}

qint64 NextId(Database& db, const QString& table, const QString& column)
{
    // Counters are kept under the table's declared name, whatever case the caller used.
    const db::TableDef* t = db::findTable(table);
    const QString bm = t ? t->name : checkedIdentifier(table);
    const QString col = checkedIdentifier(column);
    const QString lock = QStringLiteral("SELECT js FROM sys_js WHERE bm = ?") + db.dialect().forUpdate();

    qint64 result = 0;
    db.runAction([&] {
        for (int attempt = 0; attempt < 5; ++attempt) {
            Rows r = db.exec(lock, {bm});
            if (!r.next()) {
                // First key of this table: add its counter row. A workstation
                // adding the same row at the same moment wins; we then lock it.
                db.exec(QStringLiteral("INSERT INTO sys_js (id, bm, js) SELECT COALESCE(MAX(id), 0) + 1, ?, 0 "
                                       "FROM sys_js WHERE 1 = 1 ON CONFLICT DO NOTHING"),
                        {bm});
                continue;
            }
            const qint64 last = r.value(0).toLongLong();
            const qint64 top = db.queryInt(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2").arg(col, bm));
            result = std::max(last, top) + 1;
            db.exec(QStringLiteral("UPDATE sys_js SET js = ?, %1 WHERE bm = ?").arg(BumpRowVersion()), {result, bm});
            return;
        }
        RaiseError(QStringLiteral("无法取得新编号: ") + bm);
    });
    return result;
}

}  // namespace hl
