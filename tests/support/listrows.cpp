/*
 * Builds and refills a numbered test table whose code, name, quantity and amount all follow from
 * the row number, so a test can predict every row. The rows are always written by refillListRows,
 * whether right after the table is created or again later.
 */
#include "listrows.h"

#include "data/database.h"

namespace hl::test {

QString listRowName(int i)
{
    // This is tested before the multiple-of-three case, so a row such as 300 or 600 gets the
    // wildcard name and not the "Red Box" one.
    if (i % 100 == 0)
        return QStringLiteral("折扣50%a_b") + QString::number(i);
    if (i % 3 == 0)
        return QStringLiteral("Red Box ") + QString::number(i);
    return QStringLiteral("blue a-b ") + QString::number(i);
}

void createListRows(Database& db, const QString& table, int rows)
{
    db.execRaw(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, code TEXT, name TEXT, qty INTEGER, amount DOUBLE PRECISION)").arg(table));
    refillListRows(db, table, rows);
}

void refillListRows(Database& db, const QString& table, int rows)
{
    Transaction t(db);
    // The delete and the inserts sit in one transaction and are committed together, so the table
    // comes back holding exactly ids 1..rows.
    db.exec(QStringLiteral("DELETE FROM ") + table);
    const QString insert = QStringLiteral("INSERT INTO %1 (id, code, name, qty, amount) VALUES (?, ?, ?, ?, ?)").arg(table);
    for (int i = 1; i <= rows; ++i)
        db.exec(insert, {i, QStringLiteral("C%1").arg(10000 + i), listRowName(i), i % 10, i * 0.5});
    t.commit();
}

}  // namespace hl::test
