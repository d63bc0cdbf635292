/*
 * Builds the SQL text and bound values behind the item lists, the category tree and the item
 * chooser; only ItemTreeChildren runs anything itself. Each builder appends the session's
 * ItemScope condition after its own WHERE text. Because of that, the scope's values must come
 * after the filter's values, matching the order of their placeholders. listQuery and chooserQuery
 * hold the shared select shape, and both end the ORDER BY with an id so the order is total.
 */
#include "masterdata/items.h"

#include "masterdata/itemsupport.h"

namespace hl {

using namespace CodeTrees;
using namespace itemsupport;

// ---- list queries -------------------------------------------------------------------------

static ItemQuery listQuery(const QString& where, QVariantList values, const Session& who, const QString& order)
{
    const SqlCondition scope = ItemScope(who, QStringLiteral("a.WP_CCBM"));
    // Appended last because scope.sql follows the filter text in the statement, so its
    // placeholders come after the filter's.
    values += scope.values;
    return {QStringLiteral("SELECT a.ID, a.WP_NO, a.wp_sx, a.WP_XH, a.WP_MC, a.WP_GG, a.WP_TYF, a.WP_BZ, a.wp_hwh, a.wp_cplb, a.WP_JLDW, "
                           "a.WP_SFXJ, a.WP_SJBM, a.WP_CCBM, a.wp_aqkc, a.wp_chk, d.dw_no, d.dw_mc, c.WP_MC AS wp_mc1 "
                           "FROM JC_WPINFO a LEFT JOIN JC_WPINFO c ON c.WP_CCBM = a.WP_SJBM LEFT JOIN JC_DWINFO d ON d.ID = a.wp_dwid "
                           "WHERE ")
                + where + scope.sql + QStringLiteral(" ORDER BY ") + order + QStringLiteral(", a.ID"),  // the id breaks ties: pages never overlap
            values};
}

ItemQuery ItemListQuery(const Session& who, const QString& parentCode)
{
    // A blank parent code means the root through normParent; a NULL stop flag counts as not
    // stopped.
    return listQuery(QStringLiteral("a.WP_SJBM = ? AND COALESCE(a.WP_TYF, 0) = 0"), {normParent(parentCode)}, who,
                     QStringLiteral("a.WP_CCBM"));
}

ItemQuery AllItemsQuery(const Session& who)
{
    return listQuery(QStringLiteral("COALESCE(a.WP_TYF, 0) = 0"), {}, who, QStringLiteral("a.WP_CCBM"));
}

ItemQuery StoppedItemsQuery(const Session& who)
{
    // Unlike the management list, this keeps only rows whose flag is exactly 1, and it uses bare
    // column names because there is no join.
    const SqlCondition scope = ItemScope(who, QStringLiteral("WP_CCBM"));
    return {QStringLiteral("SELECT ID, WP_NO, WP_MC, WP_XH, WP_GG FROM JC_WPINFO WHERE WP_TYF = 1") + scope.sql
                + QStringLiteral(" ORDER BY WP_NO"),
            scope.values};
}

QList<TreeNode> ItemTreeChildren(Database& db, const Session& who, const QString& parentCode)
{
    return ChildNodes(db, Items(), normParent(parentCode), true, ItemScope(who, QStringLiteral("WP_CCBM"), true));
}

// This is not narrowed by the session scope; rows of the same date keep the order of their id.
ItemQuery ItemPriceQuery(qint64 itemId)
{
    return {QStringLiteral("SELECT p.id, p.dwid, d.dw_no, d.dw_mc, p.khlb, p.djrq, p.wpdj, p.wpbhsdj, p.zkl, p.wpsl, p.bz "
                           "FROM JC_KHWPZL p LEFT JOIN JC_DWINFO d ON d.ID = p.dwid WHERE p.wpid = ? ORDER BY p.djrq, p.id"),
            {itemId}};
}

static ItemQuery chooserQuery(const QString& where, QVariantList values, const Session& who)
{
    const SqlCondition scope = ItemScope(who, QStringLiteral("v.ptypeid"));
    values += scope.values;
    // haschildren is 1 when at least one item that is not stopped has this row's ptypeid as its
    // parent code.
    return {QStringLiteral("SELECT v.id, v.sfxj, v.ptypeid, v.parid, v.pusercode, v.pfullname, v.standard, v.type, v.unit1, "
                           "CASE WHEN EXISTS (SELECT 1 FROM JC_WPINFO k WHERE k.WP_SJBM = v.ptypeid AND COALESCE(k.WP_TYF, 0) = 0) "
                           "THEN 1 ELSE 0 END AS haschildren FROM view_jc_wpinfo1 v WHERE ")
                + where + scope.sql + QStringLiteral(" ORDER BY v.pusercode, v.id"),
            values};
}

ItemQuery ItemChooserQuery(const Session& who, const QString& parentCode)
{
    return chooserQuery(QStringLiteral("v.parid = ? AND v.isstop = 0"), {normParent(parentCode)}, who);
}

ItemQuery ItemChooserSearchQuery(const Session& who, const QString& text)
{
    // Example: " bolt " becomes "%bolt%" and is bound twice, once for the number and once for the
    // name; an empty text gives "%%", which matches every number or name that is not NULL.
    const QString like = QStringLiteral("%") + text.trimmed() + QStringLiteral("%");
    // Rows whose sfxj is '*' never appear in the search, only in the tree-style chooser by parent.
    return chooserQuery(QStringLiteral("(v.pusercode LIKE ? OR v.pfullname LIKE ?) AND v.isstop = 0 AND v.sfxj <> '*'"), {like, like}, who);
}

ItemQuery PlainItemsQuery(const Session& who)
{
    const SqlCondition scope = ItemScope(who);
    // KEYS joins number, name and model with spaces, and each NULL part becomes empty so one NULL
    // does not blank the whole string.
    return {QStringLiteral("SELECT 0 AS wp_chk, WP_NO, WP_MC, WP_XH, WP_GG, WP_JLDW, "
                           "COALESCE(WP_NO, '') || ' ' || COALESCE(WP_MC, '') || ' ' || COALESCE(WP_XH, '') AS KEYS, ID "
                           "FROM JC_WPINFO WHERE COALESCE(WP_SFXJ, '') <> '*' AND COALESCE(WP_TYF, 0) = 0")
                + scope.sql + QStringLiteral(" ORDER BY WP_NO"),
            scope.values};
}

}  // namespace hl
