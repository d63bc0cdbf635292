#include "db/ids.h"

#include "data/database.h"
#include "db/locks.h"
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

    // Within one transaction the counter row stays locked after its first
    // use, so further ids come from a block taken then. The block doubles
    // with each refill: a transaction writing thousands of rows updates the
    // counter a few times instead of once per row (on PostgreSQL every
    // update of one row in one transaction lengthens what the next must
    // walk), and no more ids are skipped than the transaction has used.
    const QString key = QStringLiteral("id:") + bm;
    if (db.inTransaction()) {
        const QVariantList block = db.transactionScratch().value(key).toList();
        qint64 id = block.value(0).toLongLong();
        const qint64 end = block.value(1).toLongLong();
        // A row written with an id of its own in this transaction keeps it.
        const QString taken = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(bm, col);
        while (block.size() == 3 && id <= end && db.exec(taken, {id}).next())
            ++id;
        if (block.size() == 3 && id <= end) {
            db.transactionScratch().insert(key, QVariantList{id + 1, end, block.at(2)});
            return id;
        }
    }
    const qint64 size = db.inTransaction() ? std::min<qint64>(db.transactionScratch().value(key).toList().value(2, 0).toLongLong() * 2, 256)
                                           : 0;
    const qint64 take = std::max<qint64>(size, 1);
    qint64 result = 0;
    auto allocate = [&] {
        const qint64 last = LockCounterRow(db, bm, QStringLiteral("无法取得新编号: "));
        const qint64 top = db.queryInt(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2").arg(col, bm));
        result = std::max(last, top) + 1;
        db.exec(QStringLiteral("UPDATE sys_js SET js = ?, %1 WHERE bm = ?").arg(BumpRowVersion()), {result + take - 1, bm});
    };
    if (db.inTransaction()) {
        // No savepoint of its own: nothing here fails but what fails the action.
        allocate();
        db.transactionScratch().insert(key, QVariantList{result + 1, result + take - 1, take});
    } else {
        db.runAction(allocate);
    }
    return result;
}

}  // namespace hl
