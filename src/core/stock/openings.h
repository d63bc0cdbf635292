#pragma once
// Opening balances: what stands open when the company starts on the program,
// entered once as ordinary ledger rows of kind 0 without a source document,
// so every balance and stock sum includes them without a special case.
//
// All opening rows are dated the opening date, a system parameter set once.
// Re-entering a figure updates the same row, which keeps its date and number.
// When approved documents dated on or after the opening date already reach a
// figure, changing it needs `confirmed`: without it nothing is written and
// the outcome names how many documents, so the window can ask.
//
// Each write needs the right of the command whose window writes it (the
// menu's captions of the two unit commands are crosswise): customers
// act_yfcs_ok, other units act_yscs_ok, accounts act_yhcs_ok, stock and
// its import act_kccs_ok.

#include "data/spreadsheet.h"
#include "db/dblink.h"
#include "masterdata/listquery.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace hl {
class Database;

// The opening date; invalid while it is not set.
QDate OpeningDate(Database& db);
// The rights of the four opening commands.
QStringList OpeningPermissions();
// Whether the operator holds at least one of them.
bool MaySetOpeningDate(Database& db, const Session& who);
// Sets it once; setting the same date again is accepted, another date is
// refused ("启用日期已经设定为 …，不能修改"). Needs one of the opening
// rights: the date belongs to all the opening figures.
void SetOpeningDate(Database& db, const Session& who, const QDate& date);

struct OpeningOutcome {
    bool saved = false;      // false: nothing written, confirmation needed
    int laterDocuments = 0;  // approved documents on or after the opening date the change reaches
};

// ---- Business units -------------------------------------------------------

struct UnitOpening {
    qint64 unit = 0;
    double receivable = 0;  // the unit owes the company (ZJJE)
    double payable = 0;     // the company owes the unit (JSJE)
};
// The right a unit's opening needs: the customers' or the suppliers' command.
QString UnitOpeningPermission(const QString& unitKind);
// Writes the unit's opening row in both unit ledgers (by goods and by
// invoices); both amounts 0 remove it.
OpeningOutcome SetUnitOpening(Database& db, const Session& who, const UnitOpening& opening, bool confirmed = false);
UnitOpening LoadUnitOpening(Database& db, qint64 unitId);

// ---- Money accounts -------------------------------------------------------

struct AccountOpening {
    qint64 account = 0;
    double balance = 0;  // may be negative; 0 removes the opening row
};
// Saves every account's opening in one action (the bank window saves its
// whole grid at once); the confirmation counts over all changed accounts.
OpeningOutcome SetAccountOpenings(Database& db, const Session& who, const QList<AccountOpening>& openings,
                                  bool confirmed = false);
double LoadAccountOpening(Database& db, qint64 accountId);

// ---- Stock ----------------------------------------------------------------

struct StockOpening {
    qint64 item = 0;
    double quantity = 0;
    double price = 0;  // unit cost; the amount is price x quantity
};
// Writes the item's line on the warehouse's opening document (kind 0, one per
// warehouse, saved approved through the document service), creating the
// document at the first entry; later approved lines are re-costed.
OpeningOutcome SetStockOpening(Database& db, const Session& who, qint64 warehouse, const StockOpening& opening,
                               bool confirmed = false);
// The item's opening line in the warehouse; quantity and price 0 without one.
StockOpening LoadStockOpening(Database& db, qint64 warehouse, qint64 item);

// A sheet row of the opening stock import: item number, quantity, unit price
// in the first three columns, the first row holding the headers.
struct OpeningSheetRow {
    int row = 0;  // as the spreadsheet numbers it (headers are row 1)
    qint64 item = 0;
    StockOpening opening;
};
// Checks the whole sheet and returns its rows, or raises one error naming
// every bad cell by row and column: unknown item numbers, cells that are not
// numbers, negative figures, item groups, an item given twice. Blank rows
// are skipped; an empty quantity or price cell reads as 0; a sheet without
// rows is refused.
QList<OpeningSheetRow> ReadOpeningStockSheet(Database& db, const SheetData& sheet);
// Checks the sheet, then writes all its rows in one action, or nothing.
OpeningOutcome ImportOpeningStock(Database& db, const Session& who, qint64 warehouse, const SheetData& sheet,
                                  bool confirmed = false);

// ---- Lists of the opening windows ----------------------------------------
// A level of the code tree is given by its parent code ("00000": the top);
// the keyword, when not empty, matches number or name (and model and size
// for items) at that level.

// Units of the kind ("K" customers, "G" suppliers) with their opening row:
// ID, dw_bcbm, dw_sfxj, dw_no, dw_mc, dw_lxr, dw_lxdh, djrq, zy, zjje, jsje.
ListQuery UnitOpeningListQuery(const QString& unitKind, const QString& parentCode, const QString& keyword = QString());
// Every money account with its opening balance: ID, zk_mc, zjje.
ListQuery AccountOpeningListQuery();
// Items with their opening figures in the warehouse (0: summed over all
// warehouses, the price then the average): ID, wp_ccbm, wp_sfxj, wp_no, wp_mc, wp_xh,
// wp_gg, wp_jldw, sub_wpsl, sub_wpdj, sub_wpje.
ListQuery StockOpeningListQuery(qint64 warehouse, const QString& parentCode, const QString& keyword = QString());

}  // namespace hl
