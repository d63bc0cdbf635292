/*
 * Builds the item chooser's list statements, each pairing SQL with values bound in placeholder
 * order, and counts a group's members. Every list shares one column list and the unit join. Only
 * sub_wpdj differs: it is a constant 0 everywhere except in an opened group, where it comes from
 * the stock line.
 */
#include "masterdata/itemsetqueries.h"

#include "data/database.h"

#include <QStringList>

namespace hl {

namespace {

const QString kSelect = QStringLiteral(
    "SELECT 0 AS wp_chk, a.WP_SFXJ, a.WP_NO, a.WP_MC, a.WP_XH, a.WP_GG, a.WP_JLDW, d.dw_mc, a.WP_BZ, a.ID, a.WP_CCBM, ");
const QString kFrom = QStringLiteral("FROM JC_WPINFO a LEFT JOIN JC_DWINFO d ON d.ID = a.wp_dwid ");

}  // namespace

ListQuery ItemSetSearchQuery(const ItemSetSearch& s)
{
    // Deleted ('*') rows, non-positive ids and stopped items (WP_TYF set) never show.
    QString sql = kSelect + QStringLiteral("0 AS sub_wpdj ") + kFrom
                  + QStringLiteral("WHERE COALESCE(a.WP_SFXJ, '') <> '*' AND a.ID > 0 AND COALESCE(a.WP_TYF, 0) = 0");
    // Values are appended in the order their placeholders appear in the SQL, so the blocks below
    // must keep this order.
    QVariantList values;
    // With unitItems the text is ignored; otherwise each column gets one pattern, e.g. "a_b" binds
    // "%A!_B%" four times.
    if (!s.unitItems && !s.text.trimmed().isEmpty()) {
        QStringList any;
        for (const char* c : {"a.WP_NO", "a.WP_MC", "a.WP_XH", "a.WP_GG"}) {
            any << ContainsCondition(QString::fromLatin1(c));
            values << ContainsPattern(s.text);
        }
        sql += QStringLiteral(" AND (") + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    // A region replaces the warehouse filter even when allItems drops the region filter itself.
    if (s.region) {
        if (!s.allItems) {
            sql += QStringLiteral(" AND COALESCE(a.wp_qy, '') = ?");
            values << *s.region;
        }
    } else if (s.warehouse != 0 && !s.allItems) {
        sql += QStringLiteral(" AND a.wp_ckid = ?");
        values << s.warehouse;
    }
    if (s.unitItems) {
        sql += QStringLiteral(" AND a.ID IN (SELECT wpid FROM JC_KHWPZL WHERE dwid = ?)");
        values << s.unit;
    }
    sql += QStringLiteral(" ORDER BY a.WP_NO, a.ID");
    if (s.rows > 0)
        sql += QStringLiteral(" LIMIT %1").arg(s.rows);
    return {sql, values};
}

ListQuery ItemSetMembersQuery(const QString& code)
{
    return {kSelect + QStringLiteral("0 AS sub_wpdj ") + kFrom + QStringLiteral("WHERE a.WP_SJBM = ? ORDER BY a.WP_CCBM, a.ID"), {code}};
}

ListQuery ItemSetGroupQuery(const QString& code)
{
    return {kSelect + QStringLiteral("COALESCE(c.sub_wpdj, 0) AS sub_wpdj ") + kFrom
                + QStringLiteral("LEFT JOIN v_wpjl b ON b.sub_wpid = a.ID LEFT JOIN dbjlsub c ON c.autoid = b.autoid "
                                 "WHERE a.WP_SJBM = ? ORDER BY a.WP_CCBM, a.ID"),
        {code}};
}

bool ItemGroupHasMembers(Database& db, const QString& code)
{
    return db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE WP_SJBM = ?"), {code}) > 0;
}

}  // namespace hl
