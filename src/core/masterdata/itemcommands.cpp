/*
 * Runs item commands against JC_WPINFO records: single commands, checks that refuse a choice, tree
 * moves and batch commands. Each write checks the item right inside a database action before it
 * loads a TJC_WPINFO record, so a refusal at any step stops the action. The batch commands run
 * every row in one shared action. namedRow adds the row number and label to a refused row's
 * message, but lets a transient database error through unchanged so the action can run again. The
 * check functions only read and raise; they never write.
 */
#include "masterdata/items.h"

#include "masterdata/itemsupport.h"

#include <algorithm>

namespace hl {

using namespace CodeTrees;
using namespace itemsupport;

namespace {

const QString kCategoryRefusal = QStringLiteral("含有下级的不能选择");

}  // namespace

// ---- single commands ---------------------------------------------------------------

template <class F>
static void withItem(Database& db, const Session& who, qint64 id, F&& f)
{
    // Loading and the command share one action with the right check, so a missing row or a refused
    // command stops the whole command.
    db.runAction([&] {
        requireItemRight(db, who);
        TJC_WPINFO w(db);
        loadOrRaise(w, id);
        f(w);
    });
}

void DeleteItem(Database& db, const Session& who, qint64 id)
{
    withItem(db, who, id, [](TJC_WPINFO& w) { w.Delete(); });
}

void StopItem(Database& db, const Session& who, qint64 id)
{
    withItem(db, who, id, [](TJC_WPINFO& w) { w.Stop(); });
}

void UnstopItem(Database& db, const Session& who, qint64 id)
{
    withItem(db, who, id, [](TJC_WPINFO& w) { w.Unstop(); });
}

void ApproveItem(Database& db, const Session& who, qint64 id)
{
    withItem(db, who, id, [&](TJC_WPINFO& w) { w.Approve(who.name); });
}

void CancelItemApproval(Database& db, const Session& who, qint64 id)
{
    withItem(db, who, id, [](TJC_WPINFO& w) { w.CancelApproval(); });
}

static bool hasLiveChildren(Database& db, const QString& code)
{
    // COALESCE treats a null stop flag as 0, so only children not marked stopped count as live; a
    // category whose children are all stopped passes this test.
    return db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE WP_SJBM = ? AND COALESCE(WP_TYF, 0) = 0"), {code}) > 0;
}

void CheckItemSelectable(Database& db, qint64 id)
{
    TJC_WPINFO w(db);
    loadOrRaise(w, id);
    // An item counts as a category when it carries the group mark, or when it has live children
    // even without the mark.
    if (IsGroupMark(w.value(QStringLiteral("WP_SFXJ"))) || hasLiveChildren(db, w.code()))
        RaiseError(kCategoryRefusal);
}

void CheckProductionModuleAllowed(Database& db, qint64 id)
{
    TJC_WPINFO w(db);
    loadOrRaise(w, id);
    if (IsGroupMark(w.value(QStringLiteral("WP_SFXJ"))))
        RaiseError(QStringLiteral("有下一级节点了,故不能创建生产模块!!!"));
}

void CheckBomListAllowed(Database& db, qint64 id)
{
    // An id of 0 or below is a row not yet saved; this is refused before any load is tried.
    if (id <= 0)
        RaiseError(QStringLiteral("有空记录存在，故不能新增"));
    TJC_WPINFO w(db);
    loadOrRaise(w, id);
    if (IsGroupMark(w.value(QStringLiteral("WP_SFXJ"))))
        RaiseError(QStringLiteral("有下级物料，不能创建BOM清单!!"));
    // The checks run in order (unsaved row, category, purchased part), so a purchased item that is
    // also a category gets the category message.
    if (w.text(QStringLiteral("wp_sx")) == ItemProperty::Purchased)
        RaiseError(QStringLiteral("外购件没有BOM清单!!!"));
}

// ---- tree commands --------------------------------------------------------------------

void MoveItems(Database& db, const Session& who, const QList<qint64>& ids, const QString& targetParent)
{
    // The target is normalized once, so the Root test and each item's parent comparison use the
    // same form of the code.
    const QString target = normParent(targetParent);
    db.runAction([&] {
        requireItemRight(db, who);
        // Root needs no row of its own; any other target must be the code of an existing item.
        if (target != Root && db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE WP_CCBM = ?"), {target}) == 0)
            RaiseError(QStringLiteral("上级分类不存在"));
        for (qint64 id : ids) {
            TJC_WPINFO w(db);
            loadOrRaise(w, id);
            // An item already under the target is skipped, so it is neither checked nor saved
            // again.
            if (w.parentCode() == target)
                continue;
            // Only plain items travel along, one level deep. A child that has
            // children of its own counts as a category whatever its mark says.
            if (db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO c WHERE c.WP_SJBM = ? AND (c.WP_SFXJ = '*' OR EXISTS "
                                           "(SELECT 1 FROM JC_WPINFO g WHERE g.WP_SJBM = c.WP_CCBM))"),
                            {w.code()})
                > 0)
                RaiseError(QStringLiteral("含有下级目录不能复制"));
            // The save gives the item the next code under the target and takes
            // its children along.
            w.setValue(QStringLiteral("WP_SJBM"), target);
            w.Save();
        }
    });
}

int RepairItemCodes(Database& db, const Session& who)
{
    // RepairMarks runs after the right check and outside any action here; its count is returned as
    // it stands.
    requireItemRight(db, who);
    return RepairMarks(db, Items());
}

// ---- batch commands ---------------------------------------------------------------------

// Runs one row of a batch; a refusal is raised again with the row named.
template <class F>
static void namedRow(int index, const QString& label, F&& f)
{
    try {
        f();
    } catch (const DbError& e) {
        if (e.transient())
            throw;  // the action runs again
        // The row number is one-based: index 2 with label "A-01" gives "第3行(A-01)：" followed by
        // the message.
        RaiseError(QStringLiteral("第%1行(%2)：%3").arg(index + 1).arg(label, e.message()));
    } catch (const Error& e) {
        RaiseError(QStringLiteral("第%1行(%2)：%3").arg(index + 1).arg(label, e.message()));
    }
}

// The item's number, or its ID when it is gone.
static QString labelOf(Database& db, qint64 id)
{
    const QVariant n = db.scalar(QStringLiteral("SELECT WP_NO FROM JC_WPINFO WHERE ID = ?"), {id});
    // When the row is gone the query yields no valid value, so for example id 57 is labelled "57".
    return n.isValid() ? n.toString() : QString::number(id);
}

void BatchChangeItems(Database& db, const Session& who, const QList<ItemBatchRow>& rows)
{
    // The whole batch is one action, so the first refused row stops the batch and its message
    // names that row.
    db.runAction([&] {
        requireItemRight(db, who);
        for (int i = 0; i < rows.size(); ++i) {
            const ItemBatchRow& row = rows.at(i);
            namedRow(i, row.number, [&] {
                TJC_WPINFO w(db);
                loadOrRaise(w, row.id);
                w.setValue(QStringLiteral("WP_NO"), row.number);
                w.setName(row.name);
                w.setValue(QStringLiteral("WP_XH"), row.model);
                w.setValue(QStringLiteral("WP_GG"), row.standard);
                w.setValue(QStringLiteral("WP_JLDW"), row.unit);
                w.Save();
            });
        }
    });
}

void BatchDeleteItems(Database& db, const Session& who, const QList<qint64>& ids)
{
    db.runAction([&] {
        requireItemRight(db, who);
        // Labels and codes are read before any delete, while every selected row still exists; a
        // gone id gets an empty code.
        QStringList numbers, codes;
        for (qint64 id : ids) {
            numbers << labelOf(db, id);
            codes << db.scalar(QStringLiteral("SELECT WP_CCBM FROM JC_WPINFO WHERE ID = ?"), {id}).toString();
        }
        // Deeper codes first, so a selected child goes before its selected parent.
        QList<int> order;
        for (int i = 0; i < ids.size(); ++i)
            order << i;
        // Longer codes mean deeper levels. With "01" and "0101" selected, "0101" is deleted first.
        // stable_sort keeps the selection order among codes of equal length, and the original
        // index i still names each row.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return codes.at(a).size() > codes.at(b).size(); });
        for (int i : std::as_const(order))
            namedRow(i, numbers.at(i), [&] {
                TJC_WPINFO w(db);
                loadOrRaise(w, ids.at(i));
                w.Delete();
            });
    });
}

void BatchSetSafetyStock(Database& db, const Session& who, const QList<qint64>& ids, double safetyStock)
{
    db.runAction([&] {
        requireItemRight(db, who);
        for (int i = 0; i < ids.size(); ++i)
            namedRow(i, labelOf(db, ids.at(i)), [&] {
                TJC_WPINFO w(db);
                loadOrRaise(w, ids.at(i));
                w.setValue(QStringLiteral("wp_aqkc"), safetyStock);
                w.Write();
            });
    });
}

}  // namespace hl
