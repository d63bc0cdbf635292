/*
 * Writes, replaces and removes the rows of the two unit ledgers, the sales and purchase journals
 * and the money account ledger, and sums them back into balances. PostDocumentLedgers reads a
 * trading document's header and lines, derives what is owed and settled, and writes a goods-valued
 * and an invoice-valued unit ledger row plus one journal row per line. For returns it then checks
 * the result against invoiced quantities. UnpostDocumentLedgers removes the same rows. Journal and
 * account serials come from NextDailySerial, read while a counter row is locked.
 */
#include "stock/ledger.h"

#include "data/amounts.h"
#include "data/database.h"
#include "data/doctypes.h"
#include "data/toolkit.h"
#include "db/locks.h"
#include "db/record.h"

namespace hl {

namespace {

// Goods maps to ZW_ZWJL; any other value maps to ZW_ZWJLF.
QString unitTable(UnitLedger l) { return l == UnitLedger::Goods ? QStringLiteral("ZW_ZWJL") : QStringLiteral("ZW_ZWJLF"); }
QString journalTable(Journal j) { return j == Journal::Sales ? QStringLiteral("CW_JCJL") : QStringLiteral("CW_JCJL1"); }

// Null for an unknown kind as well as for a non-trading one, so callers treat both as "nothing to
// post".
const DocKind* tradingKind(int kind)
{
    const DocKind* k = DocKinds::find(kind);
    return k && k->isTrading() ? k : nullptr;
}

// A yyyymmdd integer: month 3, day 7 of a four-digit year gives the year followed by 0307.
qint64 dateCode(const QDate& d) { return qint64(d.year()) * 10000 + d.month() * 100 + d.day(); }

}  // namespace

// The first eight characters of `last` are compared with the day's code. Only a match continues
// the count, so a `last` from an earlier day restarts the serial at 1.
qint64 NextDailySerial(const QDate& date, qint64 last, int width)
{
    const QString day = QString::number(dateCode(date));
    const QString text = QString::number(last);
    qint64 serial = 1;
    // With D as the day code, last = D00041 gives 42 here and D00042 as the result. last = D99999
    // gives 100000, which is wider than the width and is kept as six digits.
    if (last > 0 && text.size() > 8 && text.left(8) == day)
        serial = text.mid(8).toLongLong() + 1;
    return (day + TKVRTOOL::PadZero(QString::number(serial), width)).toLongLong();
}

// ---- Unit ledgers -----------------------------------------------------------

void WriteUnitLedger(Database& db, UnitLedger ledger, const UnitLedgerEntry& e)
{
    const QString table = unitTable(ledger);
    // Starts as a new row. CreateLoad turns it into the existing row, so Save updates that row
    // instead of inserting a second one for the same source.
    TRow row(db, table);
    // Opening balances (source id 0) have one row per unit.
    const QVariant found = e.sourceId == 0
                               ? db.scalar(QStringLiteral("SELECT AUTOID FROM %1 WHERE DJLX = ? AND DJID = 0 AND DWID = ?").arg(table),
                                           {e.kind, e.unit})
                               : db.scalar(QStringLiteral("SELECT AUTOID FROM %1 WHERE DJLX = ? AND DJID = ?").arg(table), {e.kind, e.sourceId});
    if (found.isValid())
        row.CreateLoad(found);
    // Zero amounts mean the source owes nothing. An existing row is deleted and no row is created,
    // so re-posting a document that now nets to zero clears its old row.
    if (IsZero(e.increase, kAmountScale) && IsZero(e.settlement, kAmountScale)) {
        if (row.loaded())
            row.Delete();
        return;
    }
    // Every column is set on update too, so a reloaded row takes the entry's date, unit and
    // number.
    row.setValue(QStringLiteral("DJRQ"), e.date);
    row.setValue(QStringLiteral("DWID"), e.unit);
    row.setValue(QStringLiteral("ZJJE"), e.increase);
    row.setValue(QStringLiteral("JSJE"), e.settlement);
    row.setValue(QStringLiteral("ZY"), e.summary);
    row.setValue(QStringLiteral("DJBH"), e.number);
    row.setValue(QStringLiteral("DJLX"), e.kind);
    row.setValue(QStringLiteral("DJID"), e.sourceId);
    row.Save();
}

// Opening balances all carry source id 0, so the unit narrows the delete to one unit's row.
// Without a unit, every row of the kind and source goes.
void RemoveUnitLedger(Database& db, UnitLedger ledger, int kind, qint64 sourceId, qint64 unitId)
{
    if (unitId > 0)
        db.exec(QStringLiteral("DELETE FROM %1 WHERE DJLX = ? AND DJID = ? AND DWID = ?").arg(unitTable(ledger)), {kind, sourceId, unitId});
    else
        db.exec(QStringLiteral("DELETE FROM %1 WHERE DJLX = ? AND DJID = ?").arg(unitTable(ledger)), {kind, sourceId});
}

// ---- Journals -----------------------------------------------------------------

void WriteJournal(Database& db, Journal journal, const QList<JournalEntry>& rows)
{
    // Returns before taking the lock, so an empty post locks nothing.
    if (rows.isEmpty())
        return;
    const QString table = journalTable(journal);
    // The two journal tables spell some columns differently (djrq/DJRQ, wpid/WPID) and name the
    // amount columns differently; `sales` picks the spelling.
    const bool sales = journal == Journal::Sales;
    // Held until the action ends, so that two workstations never read the
    // same highest serial of a day.
    LockCounterRow(db, table + QStringLiteral("_lsh"), QStringLiteral("无法取得流水号: "));
    // After the first read for a date, later rows of the same date continue from the serial just
    // issued. For example, three rows of one day after a MAX of D00007 get D00008, D00009 and
    // D00010.
    QHash<QDate, qint64> last;  // highest serial per date, read once under the lock
    for (const JournalEntry& e : rows) {
        if (!last.contains(e.date))
            last.insert(e.date, db.queryInt(QStringLiteral("SELECT COALESCE(MAX(lsh), 0) FROM %1 WHERE %2 = ?")
                                                .arg(table, sales ? QStringLiteral("djrq") : QStringLiteral("DJRQ")),
                                            {e.date}));
        const qint64 serial = NextDailySerial(e.date, last.value(e.date), 5);
        last.insert(e.date, serial);

        TRow row(db, table);
        row.setValue(QStringLiteral("lsh"), serial);
        row.setValue(sales ? QStringLiteral("djrq") : QStringLiteral("DJRQ"), e.date);
        row.setValue(QStringLiteral("dwid"), e.unit);
        row.setValue(sales ? QStringLiteral("wpid") : QStringLiteral("WPID"), e.item);
        row.setValue(QStringLiteral("djlx"), e.kind);
        row.setValue(QStringLiteral("fid"), e.sourceId);
        QString summary = e.summary;
        // Receipts on the sales journal and payments on the purchase journal get a fixed summary
        // in place of the document's own.
        if (sales && e.kind == DocKinds::Receipt)
            summary = QStringLiteral("销售收款");
        else if (!sales && e.kind == DocKinds::Payment)
            summary = QStringLiteral("采购付款");
        row.setValue(sales ? QStringLiteral("zysm") : QStringLiteral("ZYSM"), summary);
        // Moved and returned quantities and amounts go to the delivered/returned columns on sales
        // and the received/returned-to-supplier columns on purchases.
        row.setValue(sales ? QStringLiteral("fhsl") : QStringLiteral("cgrksl"), e.movedQuantity);
        row.setValue(sales ? QStringLiteral("fhje") : QStringLiteral("cgrkje"), e.movedAmount);
        row.setValue(sales ? QStringLiteral("thsl") : QStringLiteral("cgthsl"), e.returnedQuantity);
        row.setValue(sales ? QStringLiteral("thje") : QStringLiteral("cgthje"), e.returnedAmount);
        row.setValue(sales ? QStringLiteral("skje") : QStringLiteral("fkje"), e.paid);
        row.setValue(QStringLiteral("yhje"), e.discount);
        row.setValue(QStringLiteral("kpje"), e.invoiced);
        row.Save();
    }
}

void RemoveJournal(Database& db, Journal journal, int kind, qint64 sourceId, qint64 unitId)
{
    if (unitId > 0)
        db.exec(QStringLiteral("DELETE FROM %1 WHERE djlx = ? AND fid = ? AND dwid = ?").arg(journalTable(journal)),
                {kind, sourceId, unitId});
    else
        db.exec(QStringLiteral("DELETE FROM %1 WHERE djlx = ? AND fid = ?").arg(journalTable(journal)), {kind, sourceId});
}

// ---- Money accounts -------------------------------------------------------------

qint64 WriteAccountLedger(Database& db, const AccountEntry& e)
{
    // Taken before MAX(xh) is read, so two writers of the same day cannot compute the same serial.
    LockCounterRow(db, QStringLiteral("ZW_ZKJL_xh"), QStringLiteral("无法取得流水号: "));
    TRow row(db, QStringLiteral("ZW_ZKJL"));
    // The source's row on this account is rewritten (an opening balance
    // edited); it keeps its serial while its date stays.
    const QVariant found = db.scalar(QStringLiteral("SELECT autoid FROM ZW_ZKJL WHERE djlx = ? AND djid = ? AND zkid = ?"),
                                     {e.kind, e.sourceId, e.account});
    if (found.isValid())
        row.CreateLoad(found);
    // An existing row keeps its serial only while its date is unchanged and its serial is
    // positive. Moving the row to another day gives it the next serial of that day.
    const bool keepSerial = row.loaded() && row.date(QStringLiteral("djrq")) == e.date && row.integer(QStringLiteral("xh")) > 0;
    const qint64 last = db.queryInt(QStringLiteral("SELECT COALESCE(MAX(xh), 0) FROM ZW_ZKJL WHERE djrq = ?"), {e.date});
    row.setValue(QStringLiteral("zkid"), e.account);
    row.setValue(QStringLiteral("djrq"), e.date);
    row.setValue(QStringLiteral("zjje"), e.in);
    row.setValue(QStringLiteral("jsje"), e.out);
    row.setValue(QStringLiteral("zy"), e.summary);
    row.setValue(QStringLiteral("djlx"), e.kind);
    row.setValue(QStringLiteral("djid"), e.sourceId);
    row.setValue(QStringLiteral("djbh"), e.number);
    // A new row, or one whose date changed, takes the next six-digit serial of its date.
    if (!keepSerial)
        row.setValue(QStringLiteral("xh"), NextDailySerial(e.date, last, 6));
    row.Save();
    return row.idValue();
}

void RemoveAccountLedger(Database& db, int kind, qint64 sourceId)
{
    // Removes the source's rows on every account, not just one.
    db.exec(QStringLiteral("DELETE FROM ZW_ZKJL WHERE djlx = ? AND djid = ?"), {kind, sourceId});
}

// ---- Stock documents -------------------------------------------------------------

namespace {

// A return may not leave less delivered (received) than is invoiced: not on
// the line it names, nor over the unit's lines of the item. Invoices lock
// the unit's row while they count, so the return takes it too.
void checkReturnAgainstInvoices(Database& db, qint64 documentId, int kind, qint64 unit)
{
    // The kind the return reverses. Its approved lines give the delivered (received) and invoiced
    // quantities.
    const int source = DocKinds::reversalOf(kind);
    const QString refusal = QStringLiteral("退货数量超过了未开票数量，请先冲减发票");
    // Locks the unit's row, the same row invoices lock while they count, so an invoice and a
    // return of the unit cannot check concurrently.
    LockRowsById(db, QStringLiteral("JC_DWINFO"), {unit});
    Rows items = db.exec(QStringLiteral("SELECT DISTINCT sub_wpid FROM dbjlsub WHERE sub_id = ?"), {documentId});
    QList<qint64> ids;
    while (items.next())
        ids << items.value(0).toLongLong();
    for (qint64 item : ids) {
        // For each item, over the unit's approved lines: net = source quantities minus return
        // quantities, and invoiced = sub_kpsl of the source lines. For example, 10 delivered, 8
        // invoiced and 3 returned gives net 7, which is below 8, so the return is refused.
        Rows r = db.exec(QStringLiteral("SELECT COALESCE(SUM(CASE WHEN h.DJLX = ? THEN s.sub_wpsl ELSE -s.sub_wpsl END), 0), "
                                        "COALESCE(SUM(CASE WHEN h.DJLX = ? THEN COALESCE(s.sub_kpsl, 0) ELSE 0 END), 0) "
                                        "FROM dbjlsub s JOIN dbjl h ON h.ID = s.sub_id "
                                        "WHERE h.DWID = ? AND s.sub_wpid = ? AND h.DJLX IN (?, ?) AND s.sub_sh = 1"),
                         {source, source, unit, item, source, kind});
        r.next();
        const double invoiced = r.value(1).toDouble();
        // With nothing invoiced there is nothing to protect, so any return quantity passes this
        // test.
        if (Greater(invoiced, 0, kQuantityScale) && Less(r.value(0).toDouble(), invoiced, kQuantityScale))
            RaiseError(refusal);
    }
    // Per source line that this document's lines name through sub_xsddsubid: its quantity, its
    // invoiced quantity, and the approved returns of this kind against it.
    Rows linked = db.exec(QStringLiteral(
                              "SELECT d.autoid, COALESCE(d.sub_wpsl, 0), COALESCE(d.sub_kpsl, 0), "
                              "(SELECT COALESCE(SUM(r.sub_wpsl), 0) FROM dbjlsub r WHERE r.sub_xsddsubid = d.autoid AND r.sub_djlx = ? AND r.sub_sh = 1) "
                              "FROM dbjlsub d WHERE d.autoid IN (SELECT sub_xsddsubid FROM dbjlsub WHERE sub_id = ?)"),
                          {kind, documentId});
    // The same rule applied to a single line. For example, a line of 5 with 4 invoiced and 2
    // returned leaves 3, which is below 4, so the return is refused.
    while (linked.next())
        if (Greater(linked.value(2).toDouble(), 0, kQuantityScale)
            && Less(linked.value(1).toDouble() - linked.value(3).toDouble(), linked.value(2).toDouble(), kQuantityScale))
            RaiseError(refusal);
}

}  // namespace

void PostDocumentLedgers(Database& db, qint64 documentId)
{
    Rows h = db.exec(QStringLiteral("SELECT DJLX, DWID, DJRQ, bz, djbh, COALESCE(zhje, 0), COALESCE(sfje, 0), COALESCE(yhje, 0) "
                                    "FROM dbjl WHERE ID = ?"),
                     {documentId});
    // A missing document posts nothing.
    if (!h.next())
        return;
    const int kind = h.value(0).toInt();
    const DocKind* trading = tradingKind(kind);
    if (!trading)
        return;
    const qint64 unit = h.value(1).toLongLong();
    const QDate date = h.value(2).toDate();
    const QString summary = h.value(3).toString();
    const QString number = h.value(4).toString();
    // Whole fen, also from a header written with more places: a residue
    // below half a fen owes nothing and writes no row.
    const double discounted = Round(h.value(5).toDouble(), kFenScale);
    const double settled = Round(h.value(6).toDouble(), kFenScale);
    const double discount = Round(h.value(7).toDouble(), kFenScale);
    // For example, zhje 100.004, sfje 30 and yhje 5 give 100.00 − 30 − 5 = 65 owed.
    const double owed = Round(discounted - settled - discount, kFenScale);

    UnitLedgerEntry e;
    e.date = date;
    e.unit = unit;
    e.summary = summary;
    e.number = number;
    e.kind = kind;
    e.sourceId = documentId;
    // Goods coming in (a purchase receipt, a sales return) settle; going out raise what is owed.
    if (trading->stockDirection > 0)
        e.settlement = owed;
    else
        e.increase = owed;
    WriteUnitLedger(db, UnitLedger::Goods, e);

    // Money settled on the document lowers the invoice-valued balance as a
    // receipt or payment does (incoming money settles, outgoing raises).
    UnitLedgerEntry money = e;
    // Money settled on the document goes in the opposite column from the owed amount. With nothing
    // settled, the invoiced ledger row is removed.
    money.increase = trading->stockDirection > 0 ? settled : 0;
    money.settlement = trading->stockDirection > 0 ? 0 : settled;
    WriteUnitLedger(db, UnitLedger::Invoiced, money);

    const Journal journal = trading->ledger == LedgerSide::Sales ? Journal::Sales : Journal::Purchase;
    // WriteJournal only inserts, so the document's earlier rows are removed first. Without this, a
    // second approval would duplicate every line.
    RemoveJournal(db, journal, kind, documentId);
    QList<JournalEntry> rows;
    Rows l = db.exec(QStringLiteral("SELECT sub_wpid, COALESCE(sub_wpsl, 0), COALESCE(sub_wpje, 0) FROM dbjlsub WHERE sub_id = ? "
                                    "ORDER BY autoid"),
                     {documentId});
    while (l.next()) {
        JournalEntry j;
        j.date = date;
        j.unit = unit;
        j.item = l.value(0).toLongLong();
        j.kind = kind;
        j.sourceId = documentId;
        j.summary = summary;
        // Moves fill the moved columns; returns fill the returned columns.
        if (trading->isPartnerMove()) {
            j.movedQuantity = l.value(1).toDouble();
            j.movedAmount = l.value(2).toDouble();
        } else {
            j.returnedQuantity = l.value(1).toDouble();
            j.returnedAmount = l.value(2).toDouble();
        }
        rows << j;
    }
    // The journal carries what the account ledger row nets off, so the
    // statement's balances equal the ledgers: the first row holds the money
    // settled on the document (skje/fkje) and its discounts (yhje: the entered
    // discount plus the line total less the discounted total), negated on
    // returns. A document without lines gets a money row of its own.
    double lineTotal = 0;
    for (const JournalEntry& j : rows)
        lineTotal += j.movedAmount + j.returnedAmount;
    // Negated on returns, so the money and discount reduce the balance the returned lines already
    // lowered.
    const double sign = trading->isPartnerMove() ? 1 : -1;
    const double paid = Round(sign * settled, kFenScale);
    // For example, lines totalling 120, a discounted total of 100 and an entered discount of 5
    // give 25 on a move and −25 on a return.
    const double reduced = Round(sign * (discount + lineTotal - discounted), kAmountScale);
    if (!IsZero(paid, kAmountScale) || !IsZero(reduced, kAmountScale)) {
        // A document with no lines gets a money-only row, whose item stays at the struct's
        // default.
        if (rows.isEmpty()) {
            JournalEntry j;
            j.date = date;
            j.unit = unit;
            j.kind = kind;
            j.sourceId = documentId;
            j.summary = summary;
            rows << j;
        }
        rows.first().paid = paid;
        rows.first().discount = reduced;
    }
    WriteJournal(db, journal, rows);
    // Runs after the rows are written; a refusal raises an error from inside the posting.
    if (!trading->isPartnerMove())
        checkReturnAgainstInvoices(db, documentId, kind, unit);
}

void UnpostDocumentLedgers(Database& db, qint64 documentId)
{
    const int kind = int(db.queryInt(QStringLiteral("SELECT DJLX FROM dbjl WHERE ID = ?"), {documentId}));
    const DocKind* trading = tradingKind(kind);
    if (!trading)
        return;
    // Any invoice line referring to the document blocks cancellation before anything is removed.
    if (db.queryInt(QStringLiteral("SELECT COUNT(*) FROM KPSUB WHERE fdhid = ?"), {documentId}) > 0)
        RaiseError(QStringLiteral("已经有开票单据发生了，故不能反审"));
    // Removes the journal rows and both unit ledger rows; the money account ledger is not touched
    // here.
    RemoveJournal(db, trading->ledger == LedgerSide::Sales ? Journal::Sales : Journal::Purchase, kind, documentId);
    RemoveUnitLedger(db, UnitLedger::Goods, kind, documentId);
    RemoveUnitLedger(db, UnitLedger::Invoiced, kind, documentId);
}

// ---- Balances -----------------------------------------------------------------

double Receivable(Database& db, qint64 unitId, UnitLedger ledger)
{
    // Without rows, COALESCE gives 0 rather than null.
    return db.queryDouble(QStringLiteral("SELECT COALESCE(SUM(ZJJE - JSJE), 0) FROM %1 WHERE DWID = ?").arg(unitTable(ledger)), {unitId});
}

double Payable(Database& db, qint64 unitId, UnitLedger ledger)
{
    // Always the negation of Receivable for the same unit and ledger.
    return db.queryDouble(QStringLiteral("SELECT COALESCE(SUM(JSJE - ZJJE), 0) FROM %1 WHERE DWID = ?").arg(unitTable(ledger)), {unitId});
}

double UnitBalance(Database& db, qint64 unitId, UnitLedger ledger)
{
    const QString kind = db.scalar(QStringLiteral("SELECT dw_lx FROM JC_DWINFO WHERE ID = ?"), {unitId}).toString();
    // Any dw_lx other than "K", including a missing unit, is read as payable.
    return kind == QLatin1String("K") ? Receivable(db, unitId, ledger) : Payable(db, unitId, ledger);
}

double AccountBalance(Database& db, qint64 accountId)
{
    return db.queryDouble(QStringLiteral("SELECT COALESCE(SUM(zjje - jsje), 0) FROM ZW_ZKJL WHERE zkid = ?"), {accountId});
}

QList<JournalBalanceRow> JournalRunningBalances(Database& db, Journal journal, qint64 unitId)
{
    // Table and column names differ per journal, as in WriteJournal.
    const bool sales = journal == Journal::Sales;
    // Ordered by date first: a day whose serial grew a digit still comes
    // before the next day.
    const QString sql = sales ? QStringLiteral("SELECT ID, lsh, djrq, wpid, djlx, fid, fhje, thje, skje, kpje, yhje FROM CW_JCJL WHERE dwid = ? "
                                               "ORDER BY djrq, lsh, ID")
                              : QStringLiteral("SELECT ID, lsh, DJRQ, WPID, djlx, fid, cgrkje, cgthje, fkje, kpje, yhje FROM CW_JCJL1 "
                                               "WHERE dwid = ? ORDER BY DJRQ, lsh, ID");
    QList<JournalBalanceRow> out;
    // Totals accumulate in query order, so each row's balance includes every earlier row of the
    // unit.
    double unpaid = 0, uninvoiced = 0;
    Rows r = db.exec(sql, {unitId});
    while (r.next()) {
        JournalBalanceRow b;
        b.id = r.value(0).toLongLong();
        b.serial = r.value(1).toLongLong();
        b.date = r.value(2).toDate();
        b.item = r.value(3).toLongLong();
        b.kind = r.value(4).toInt();
        b.sourceId = r.value(5).toLongLong();
        b.moved = r.value(6).toDouble();
        b.returned = r.value(7).toDouble();
        b.paid = r.value(8).toDouble();
        b.invoiced = r.value(9).toDouble();
        b.discount = r.value(10).toDouble();
        // For example, moved 100, paid 30 and discount 5 leave 65 unpaid after that row.
        unpaid += b.moved - b.returned - b.paid - b.discount;
        uninvoiced += b.moved - b.returned - b.invoiced;
        // Only the reported value is rounded; the running sum stays unrounded, so rounding does
        // not compound from row to row.
        b.unpaid = Round(unpaid, kAmountScale);
        b.uninvoiced = Round(uninvoiced, kAmountScale);
        out << b;
    }
    return out;
}

}  // namespace hl
