#pragma once
// The account ledgers: the one writer of ZW_ZWJL, ZW_ZWJLF, CW_JCJL, CW_JCJL1
// and ZW_ZKJL rows, with their daily serials, and the balance functions.
//
// Balances are never stored: they are sums over these rows. The daily
// serials (lsh of the journals, xh of the money account ledger) are the date
// as yyyymmdd followed by a serial of five (six) digits; past 99,999
// (999,999) rows of a day the serial grows a digit rather than running into
// the next date. Serials are drawn under a lock held until the action ends.

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace hl {
class Database;

// At approval of a trading document (kinds 11, 12, 21, 22): its account
// ledger row (what the partner still owes or is owed, none when that is 0),
// its invoice-valued row of the money settled on it (none when 0) and the
// sales or purchase journal rows of its lines, replacing any that an earlier
// approval wrote; the first journal row carries the settled money and the
// discounts, so the journal's balances equal the ledgers'. Other kinds:
// nothing.
void PostDocumentLedgers(Database& db, qint64 documentId);

// At cancellation: refuses "已经有开票单据发生了，故不能反审" while invoice lines
// refer to the document; otherwise removes what PostDocumentLedgers wrote.
void UnpostDocumentLedgers(Database& db, qint64 documentId);

// ---- The writer -------------------------------------------------------------

// The two unit ledgers: valued by goods (ZW_ZWJL) or by invoices (ZW_ZWJLF).
enum class UnitLedger { Goods, Invoiced };

// One row per source document (kind and id); read from the company's side as
// increase − settlement.
struct UnitLedgerEntry {
    QDate date;
    qint64 unit = 0;
    double increase = 0;    // ZJJE
    double settlement = 0;  // JSJE
    QString summary;
    QString number;
    int kind = 0;
    qint64 sourceId = 0;
};
// Writes the source's row, updating the one already there; with both amounts
// 0 the row is removed instead. Source id 0 (an opening balance) has one row
// per unit.
void WriteUnitLedger(Database& db, UnitLedger ledger, const UnitLedgerEntry& e);
// Removes the source's row; with a unit, only that unit's (opening balances).
void RemoveUnitLedger(Database& db, UnitLedger ledger, int kind, qint64 sourceId, qint64 unitId = 0);

enum class Journal { Sales, Purchase };  // CW_JCJL, CW_JCJL1

// One journal row. Sales: moved = delivered (fhsl/fhje), returned =
// returned (thsl/thje), paid = received (skje). Purchase: moved = received
// into stock (cgrksl/cgrkje), returned = returned to the supplier
// (cgthsl/cgthje), paid = paid (fkje).
struct JournalEntry {
    QDate date;
    qint64 unit = 0;
    qint64 item = -2;  // -2 on money rows
    int kind = 0;
    qint64 sourceId = 0;
    QString summary;
    double movedQuantity = 0;
    double movedAmount = 0;
    double returnedQuantity = 0;
    double returnedAmount = 0;
    double paid = 0;
    double discount = 0;
    double invoiced = 0;
};
// Inserts the rows with fresh ids and daily serials, in order.
void WriteJournal(Database& db, Journal journal, const QList<JournalEntry>& rows);
// With a unit, only that unit's rows (opening balances).
void RemoveJournal(Database& db, Journal journal, int kind, qint64 sourceId, qint64 unitId = 0);

// One movement of a money account (ZW_ZKJL).
struct AccountEntry {
    qint64 account = 0;
    QDate date;
    double in = 0;   // zjje
    double out = 0;  // jsje
    QString summary;
    int kind = 0;
    qint64 sourceId = 0;
    QString number;
};
// Inserts the row with its daily serial, or rewrites the source's row on
// the account (one per kind, source and account); returns its autoid.
qint64 WriteAccountLedger(Database& db, const AccountEntry& e);
void RemoveAccountLedger(Database& db, int kind, qint64 sourceId);

// The serial following `last` for rows of the date: the date followed by
// 00001 (width 5) when `last` is 0 or of another date, else the next number
// with the serial part one higher, a digit longer once it passes the width.
qint64 NextDailySerial(const QDate& date, qint64 last, int width);

// ---- Balances ---------------------------------------------------------------

// What the customer owes (sum of ZJJE − JSJE).
double Receivable(Database& db, qint64 unitId, UnitLedger ledger = UnitLedger::Goods);
// What the company owes the unit (sum of JSJE − ZJJE).
double Payable(Database& db, qint64 unitId, UnitLedger ledger = UnitLedger::Goods);
// The unit balance of the receipt and payment windows: receivable for a
// customer (dw_lx "K"), payable for any other unit.
double UnitBalance(Database& db, qint64 unitId, UnitLedger ledger = UnitLedger::Goods);
// Money in − money out of the account.
double AccountBalance(Database& db, qint64 accountId);

// One journal row with the unit's running balances up to and including it,
// in date and serial order.
struct JournalBalanceRow {
    qint64 id = 0;
    qint64 serial = 0;
    QDate date;
    qint64 item = 0;
    int kind = 0;
    qint64 sourceId = 0;
    double moved = 0;
    double returned = 0;
    double paid = 0;
    double invoiced = 0;
    double discount = 0;
    double unpaid = 0;      // running moved − returned − paid − discount
    double uninvoiced = 0;  // running moved − returned − invoiced
};
QList<JournalBalanceRow> JournalRunningBalances(Database& db, Journal journal, qint64 unitId);

}  // namespace hl
