/*
 * Code-tree operations shared by three tables, each described by a CodeTreeSpec of column names
 * from which every statement is assembled. A child's code is its parent's code plus a zero-padded
 * segment, while a top-level code is the segment alone. NextChildCode or FirstFreeCode picks the
 * segment and childCode turns it into a code, so LockCodeTree should be taken earlier in the same
 * action. RecountParent keeps one parent's mark and count current after a change, while
 * RepairMarks recomputes every row in one statement.
 */
#include "masterdata/codetree.h"

#include "data/toolkit.h"
#include "db/locks.h"

#include <QSet>

namespace hl {

namespace CodeTrees {
const CodeTreeSpec& Items()
{
    static const CodeTreeSpec s{QStringLiteral("JC_WPINFO"), QStringLiteral("WP_CCBM"), QStringLiteral("WP_SJBM"),
                                QStringLiteral("WP_SFXJ"), QStringLiteral("WP_XJCS"), QStringLiteral("WP_MC")};
    return s;
}
const CodeTreeSpec& Units()
{
    // Units and Drawings keep no count column; only Items writes one.
    static const CodeTreeSpec s{QStringLiteral("JC_DWINFO"), QStringLiteral("dw_bcbm"), QStringLiteral("dw_sjbm"),
                                QStringLiteral("dw_sfxj"), QString(), QStringLiteral("dw_mc")};
    return s;
}
const CodeTreeSpec& Drawings()
{
    static const CodeTreeSpec s{QStringLiteral("JC_TXGLK"), QStringLiteral("ccbh"), QStringLiteral("sjbh"), QStringLiteral("sfxj"),
                                QString(), QStringLiteral("txmc")};
    return s;
}
}  // namespace CodeTrees

using namespace CodeTrees;

// Trimmed, so a "* " read back from a padded column still counts as a group.
bool IsGroupMark(const QVariant& mark) { return mark.toString().trimmed() == QLatin1String("*"); }

// Written as '' rather than NULL, so "<> '*'" filters keep plain rows.
QString GroupMarkOf(bool hasChildren) { return hasChildren ? QStringLiteral("*") : QString(QLatin1String("")); }

// "0000100002" gives "00001"; any code of five characters or fewer gives the root.
QString ParentCodeOf(const QString& code)
{
    return code.size() > SegmentLength ? code.left(code.size() - SegmentLength) : Root;
}

// Integer division: 10 characters give level 2, 7 give 1.
int CodeLevel(const QString& code) { return int(code.size()) / SegmentLength; }

void LockCodeTree(Database& db, const CodeTreeSpec& tree)
{
    // A row of the counter table stands for the tree; locking it queues the
    // workstations that assign codes in it.
    const QString key = tree.table + QLatin1Char('.') + tree.codeColumn;
    LockCounterRow(db, key, QStringLiteral("无法锁定编码: "));
}

static QString childCode(const QString& parent, qint64 segment)
{
    // Five digits hold at most 99999, so a segment of 100000 or one below 1 is refused.
    if (segment < 1 || segment > 99999)
        RaiseError(QStringLiteral("此分类下的编码已经用完"));
    const QString seg = TKVRTOOL::PadZero(QString::number(segment), SegmentLength);
    return parent == Root ? seg : parent + seg;
}

QString NextChildCode(Database& db, const CodeTreeSpec& tree, const QString& parent)
{
    // Segments are read as text: a legacy code that is no number (copied in
    // by an import) is passed over instead of failing the cast.
    const int from = parent == Root ? 1 : int(parent.size()) + 1;
    qint64 top = 0;
    // SUBSTR counts from 1: under parent "00001" the child "0000100012" is read from position 6,
    // giving "00012", or 12; under the root the whole code is read.
    Rows r = db.exec(QStringLiteral("SELECT SUBSTR(%1, ?, 5) FROM %2 WHERE %3 = ?").arg(tree.codeColumn, tree.table, tree.parentColumn),
                     {from, parent});
    while (r.next()) {
        bool ok = false;
        const qint64 n = r.value(0).toString().toLongLong(&ok);
        // With no numeric child top stays 0, so the first child gets segment 1.
        if (ok && n > top)
            top = n;
    }
    return childCode(parent, top + 1);
}

QString FirstFreeCode(Database& db, const CodeTreeSpec& tree, const QString& parent)
{
    // Segments taken under the parent, read once.
    const int from = parent == Root ? 1 : int(parent.size()) + 1;
    QSet<qint64> taken;
    // Children are found by prefix and length, not by the parent column: under the root the
    // pattern is '%' with length 5; under "00001", codes of length 10 starting with it.
    Rows r = db.exec(QStringLiteral("SELECT SUBSTR(%1, ?, 5) FROM %2 WHERE %1 LIKE ? AND LENGTH(%1) = ?").arg(tree.codeColumn, tree.table),
                     {from, (parent == Root ? QString() : parent) + QStringLiteral("%"), from + SegmentLength - 1});
    while (r.next()) {
        bool ok = false;
        const qint64 n = r.value(0).toString().toLongLong(&ok);
        if (ok)
            taken.insert(n);
    }
    // Taken {1, 2, 4} returns segment 3; all 99999 taken falls through to the error.
    for (qint64 n = 1; n <= 99999; ++n)
        if (!taken.contains(n))
            return childCode(parent, n);
    RaiseError(QStringLiteral("此分类下的编码已经用完"));
}

int RecountParent(Database& db, const CodeTreeSpec& tree, const QString& parent)
{
    // The root and an empty code have no row to mark: nothing is written and 0 is returned.
    if (parent.isEmpty() || parent == Root)
        return 0;
    const int n = int(db.queryInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(tree.table, tree.parentColumn), {parent}));
    const QString mark = GroupMarkOf(n > 0);
    // Without a count column only the mark is written.
    if (tree.countColumn.isEmpty())
        db.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 WHERE %4 = ?").arg(tree.table, tree.markColumn, BumpRowVersion(), tree.codeColumn),
                {mark, parent});
    else
        db.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 WHERE %5 = ?")
                    .arg(tree.table, tree.markColumn, tree.countColumn, BumpRowVersion(), tree.codeColumn),
                {mark, n, parent});
    return n;
}

int RepairMarks(Database& db, const CodeTreeSpec& tree)
{
    int changed = 0;
    // A nested action, so when called inside RepairCodeTrees it commits or rolls back with the
    // rest.
    db.runAction([&] {
        changed = 0;
        // Every row: a missing mark is added, a stale one removed.
        const QString children = QStringLiteral("(SELECT COUNT(*) FROM %1 c WHERE c.%2 = %1.%3)").arg(tree.table, tree.parentColumn, tree.codeColumn);
        const QString wanted = QStringLiteral("CASE WHEN %1 > 0 THEN '*' ELSE '' END").arg(children);
        QString sql = QStringLiteral("UPDATE %1 SET %2, %3 = %4").arg(tree.table, BumpRowVersion(), tree.markColumn, wanted);
        // COALESCE makes a NULL mark compare as '', so childless rows with NULL are left alone; a
        // NULL count compares as -1, so it is always rewritten.
        QString where = QStringLiteral(" WHERE COALESCE(%1, '') <> %2").arg(tree.markColumn, wanted);
        if (!tree.countColumn.isEmpty()) {
            sql += QStringLiteral(", %1 = %2").arg(tree.countColumn, children);
            where += QStringLiteral(" OR COALESCE(%1, -1) <> %2").arg(tree.countColumn, children);
        }
        // Counts only the rows the WHERE picked, that is, rows whose mark or count was wrong.
        changed = db.exec(sql + where).numRowsAffected();
    });
    return changed;
}

// scope.sql is appended straight after the parent condition, so a non-empty one must bring its own
// connective such as AND.
QList<TreeNode> ChildNodes(Database& db, const CodeTreeSpec& tree, const QString& parent, bool groupsOnly, const SqlCondition& scope)
{
    QList<TreeNode> out;
    QString sql = QStringLiteral("SELECT %1, %2, COALESCE(%3, '') FROM %4 WHERE %5 = ?")
                      .arg(tree.codeColumn, tree.nameColumn, tree.markColumn, tree.table, tree.parentColumn);
    if (groupsOnly)
        sql += QStringLiteral(" AND %1 = '*'").arg(tree.markColumn);
    sql += scope.sql + QStringLiteral(" ORDER BY %1").arg(tree.codeColumn);
    // The parent binds the first placeholder; the scope's values follow in the order of its own
    // placeholders.
    QVariantList values{parent};
    values += scope.values;
    Rows r = db.exec(sql, values);
    while (r.next())
        out.append({r.value(0).toString(), r.value(1).toString(), IsGroupMark(r.value(2))});
    return out;
}

}  // namespace hl
