/*
 * Takes row locks with the dialect's forUpdate and records, in the transaction's scratch map, the
 * ids held per table, the highest id locked per table and the highest lock level reached.
 * LockRowsById reads these to skip rows already held and to count and log locks taken against the
 * level order. NoteRowsLocked and NoteCounterLocked update the same entries without locking
 * anything. LockCounterRow locks sys_js rows, adding them on first use. Outside a transaction the
 * scratch is neither read for levels nor written.
 */
#include "db/locks.h"

#include "data/database.h"

#include <QAtomicInt>
#include <QSet>
#include <algorithm>

namespace hl {

namespace {

// Process-wide count of out-of-order locks. It is only ever incremented and is read by
// LockOrderBreaches.
QAtomicInt breaches;

// Lower levels are to be locked first; Counter is the highest.
enum Level { Document = 1, Item, Unit, Order, Counter };

int levelOf(const QString& table)
{
    static const QHash<QString, int> levels{
        {QStringLiteral("dbjl"), Document},    {QStringLiteral("sfd"), Document},   {QStringLiteral("QL_TXZZ"), Document},
        {QStringLiteral("KP"), Document},      {QStringLiteral("JC_WPINFO"), Item}, {QStringLiteral("JC_DWINFO"), Unit},
        {QStringLiteral("XS_DD"), Order},
    };
    // Unlisted tables get level 0. LockRowsById never checks them against the order, and
    // NoteRowsLocked ignores them.
    return levels.value(table, 0);
}

// What the open action holds, kept with the transaction (a rolled back
// savepoint forgets it; locking again is harmless).
const QString kLevel = QStringLiteral("lock:level");
QString heldKey(const QString& table) { return QStringLiteral("lock:") + table; }

// Taken out of the scratch while it grows, so that it is not copied.
QSet<qint64> takeHeld(Database& db, const QString& table)
{
    return db.transactionScratch().take(heldKey(table)).value<QSet<qint64>>();
}

void keepHeld(Database& db, const QString& table, QSet<qint64>&& ids)
{
    db.transactionScratch().insert(heldKey(table), QVariant::fromValue(std::move(ids)));
}

void raiseLevel(Database& db, int level)
{
    if (level > db.transactionScratch().value(kLevel).toInt())
        db.transactionScratch().insert(kLevel, level);
}

}  // namespace

bool LockRowsById(Database& db, const QString& table, QList<qint64> ids)
{
    // Sorting and removing duplicates makes one call lock in id order: {7,3,7} locks 3, then 7.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QSet<qint64> mine = takeHeld(db, table);
    const int level = levelOf(table);
    const int reached = db.transactionScratch().value(kLevel).toInt();
    const QString topKey = heldKey(table) + QStringLiteral(":top");
    qint64 highest = db.transactionScratch().value(topKey).toLongLong();
    // Table and column are our constants, never input.
    const QString lock = QStringLiteral("SELECT ID FROM %1 WHERE ID = ?").arg(table) + db.dialect().forUpdate();
    bool all = true;
    for (qint64 id : ids) {
        // Ids of 0 or below are skipped and do not make the result false.
        if (id <= 0 || mine.contains(id))
            continue;
        // A breach is a lock on a lower level than one already reached, or an id below the highest
        // this table has locked (for example, item 5 after item 9). It is only counted and logged;
        // the lock is still taken.
        if (level > 0 && db.inTransaction() && (reached > level || id < highest)) {
            breaches.ref();
            qWarning("lock order: %s %lld taken after a later lock", qPrintable(table), id);
        }
        // A missing row makes the result false, but its id still counts as held.
        if (!db.exec(lock, {id}).next())
            all = false;
        mine.insert(id);
        highest = std::max(highest, id);
    }
    // The held set, top id and level are kept only inside a transaction.
    if (db.inTransaction()) {
        keepHeld(db, table, std::move(mine));
        db.transactionScratch().insert(topKey, highest);
        raiseLevel(db, level);
    }
    return all;
}

void NoteRowsLocked(Database& db, const QString& table, const QList<qint64>& ids)
{
    if (!db.inTransaction() || levelOf(table) == 0)
        return;
    // Inserted rows count as held, so a later LockRowsById skips them. The level is not raised.
    QSet<qint64> mine = takeHeld(db, table);
    for (qint64 id : ids)
        mine.insert(id);
    keepHeld(db, table, std::move(mine));
}

void NoteCounterLocked(Database& db)
{
    if (db.inTransaction())
        raiseLevel(db, Counter);
}

qint64 LockCounterRow(Database& db, const QString& key, const QString& failure)
{
    const QString lock = QStringLiteral("SELECT js FROM sys_js WHERE bm = ?") + db.dialect().forUpdate();
    // Each pass either locks an existing row or inserts it and tries again. After five passes
    // without a row the call raises with `failure`.
    for (int attempt = 0; attempt < 5; ++attempt) {
        Rows r = db.exec(lock, {key});
        if (r.next()) {
            NoteCounterLocked(db);
            return r.value(0).toLongLong();
        }
        // The key's first use: add its row. A workstation adding the same
        // row at the same moment wins; we then lock that one.
        db.exec(QStringLiteral("INSERT INTO sys_js (id, bm, js) SELECT COALESCE(MAX(id), 0) + 1, ?, 0 FROM sys_js WHERE 1 = 1 "
                               "ON CONFLICT DO NOTHING"),
                {key});
    }
    RaiseError(failure + key);
}

// The relaxed load is enough here: the value is only a count for reporting.
int LockOrderBreaches() { return breaches.loadRelaxed(); }

}  // namespace hl
