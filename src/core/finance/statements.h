#pragma once
// What each unit owes or is owed: the balance summaries by code-tree level,
// a unit's ledger detail with its running balance, and the sales and
// purchase statements of a unit and period. Reading only: running balances
// come from window functions ordered by (date, id); nothing is renumbered.

#include "masterdata/listquery.h"
#include "stock/ledger.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace hl {
class Database;
struct Session;

// The units of one code-tree level (parentCode "00000" = the top) with
// ysje (customers: sum of ZJJE − JSJE) and yfje (every other unit type: sum
// of JSJE − ZJJE) over the ledger, a group summing every unit below it.
// unitKind "K" lists customers, "G" every other type (so units of any type
// with ledger rows appear), empty all. An operator with any unit grant sees
// and sums only the granted units (and the groups above them).
// Columns: dw_sfxj, id, dw_no, dw_mc, dw_bcbm, dw_lxr, dw_lxdh, ysje, yfje.
ListQuery UnitBalanceSummaryQuery(Database& db, const Session& who, const QString& unitKind, const QString& parentCode,
                                  UnitLedger ledger);

// One unit's ledger rows in (date, autoid) order with the running balance ye:
// what a customer owes, or (any other unit) what the company owes it.
// Columns: autoid, djrq, djbh, zy, djlx, djid, zjje, jsje, ye. Empty for a
// unit outside the scope of an operator with unit grants.
ListQuery UnitBalanceDetailQuery(Database& db, const Session& who, qint64 unitId, UnitLedger ledger);

// The statement of a unit and period over its sales (Journal::Sales) or
// purchase journal. The first row, "上期结余" (no date, no amounts), carries
// the balances brought forward from before `from` (0 without rows); then the
// rows of the period in (date, id) order with the running balances of every
// row of the unit up to it. Sales columns: id, djrq, zysm, djlx, fid, wpid,
// wp_no, wp_mc, wp_xh, wp_gg, wp_jldw, fhsl, fhje, thsl, thje, skje, yhje,
// kpje, wskje1 (not yet received: fhje − thje − skje − yhje), wkpje1 (not yet
// invoiced: fhje − thje − kpje). Purchases: cgrksl, cgrkje, cgthsl, cgthje,
// fkje, yhje, kpje, wfkje1, wkpje1 in their place.
ListQuery SalesStatementQuery(qint64 unitId, const QDate& from, const QDate& to);
ListQuery PurchaseStatementQuery(qint64 unitId, const QDate& from, const QDate& to);

// The statement's rows as maps of lower-case column names (for printing).
QList<QVariantMap> StatementRows(Database& db, Journal journal, qint64 unitId, const QDate& from, const QDate& to);

// The statement's refusal when no unit is chosen.
void RequireStatementUnit(qint64 unitId);

}  // namespace hl
