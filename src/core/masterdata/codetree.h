#pragma once
// Hierarchical codes of five-digit segments, shared by items, business
// units and drawings: a child's code is its parent's code plus a segment,
// "00000" is the invisible root, and a "*" in the mark column marks a node
// that has children.

#include "data/database.h"
#include "security/datascope.h"

namespace hl {

struct CodeTreeSpec {
    QString table;
    QString codeColumn;    // own code
    QString parentColumn;  // parent code
    QString markColumn;    // "*" when the row has children
    QString countColumn;   // number of direct children, empty when the table keeps none
    QString nameColumn;
};

namespace CodeTrees {
const CodeTreeSpec& Items();     // JC_WPINFO
const CodeTreeSpec& Units();     // JC_DWINFO
const CodeTreeSpec& Drawings();  // JC_TXGLK
inline const QString Root = QStringLiteral("00000");
constexpr int SegmentLength = 5;
}  // namespace CodeTrees

// The mark column: "*" on a row with children (an item category, a unit
// group, a drawing node), empty on a plain row.
bool IsGroupMark(const QVariant& mark);
QString GroupMarkOf(bool hasChildren);

// Parent code of a code ("00000" for a top-level code).
QString ParentCodeOf(const QString& code);
int CodeLevel(const QString& code);  // length / 5

// Serialises code assignment in one tree until the action ends, so two
// workstations adding under the same parent never get the same code.
void LockCodeTree(Database& db, const CodeTreeSpec& tree);

// The next code under the parent: one above the highest child segment (gaps
// left by deletions stay gaps). Raises when the parent has no segment left.
QString NextChildCode(Database& db, const CodeTreeSpec& tree, const QString& parent);
// The lowest segment under the parent that no row holds.
QString FirstFreeCode(Database& db, const CodeTreeSpec& tree, const QString& parent);

// Counts the parent's children and writes its mark (and count): "*" above
// zero, empty otherwise. Returns the count. Nothing for the root.
int RecountParent(Database& db, const CodeTreeSpec& tree, const QString& parent);
// Every row's mark and count from its children; returns the rows changed.
int RepairMarks(Database& db, const CodeTreeSpec& tree);

// Child nodes for a tree view, by code; `groupsOnly` lists marked rows only.
struct TreeNode {
    QString code;
    QString name;
    bool hasChildren = false;
};
QList<TreeNode> ChildNodes(Database& db, const CodeTreeSpec& tree, const QString& parent, bool groupsOnly,
                           const SqlCondition& scope = {});

}  // namespace hl
