/*
 * Checks that the finance ledgers agree with the documents behind them. CheckMoneyLedgers loads
 * every account, unit-ledger and journal row of the money kinds into hashes keyed by source id. It
 * then walks receipts, payments and transfers, removes the rows each document claims and compares
 * them with the document; whatever is left in the hashes is reported as having no document.
 * CheckOneReceivable compares running per-unit balances of the two unit ledgers with the journals
 * in one grouped query. FinanceInvariants registers these two checks with the invoice check, and
 * CheckFinanceInvariants runs that list.
 */
#include "finance/invariants.h"

#include "data/amounts.h"
#include "data/database.h"
#include "data/doctypes.h"
#include "finance/invoices.h"

#include <QDate>
#include <QHash>
#include <QMultiHash>

namespace hl {

namespace {

// Name of the money check: every breach CheckMoneyLedgers reports carries it, and
// FinanceInvariants registers the check under it.
const QString kMoney = QStringLiteral("收付款流水");

// One ledger or journal row, reduced to what the money check compares. in and out take the two
// amount columns of whichever table the row came from: increase and settlement in the ledgers,
// paid and discount in the journals.
struct LedgerRow {
    qint64 key = 0;   // source id of the row
    qint64 other = 0; // account or unit
    double in = 0;
    double out = 0;
    int kind = 0;
};

// Rows keyed by their source id.
QMultiHash<qint64, LedgerRow> rowsOf(Database& db, const QString& sql)
{
    QMultiHash<qint64, LedgerRow> out;
    Rows r = db.exec(sql);
    while (r.next()) {
        // The query must select key, other, in, out and kind in that order. One source id can own
        // several rows, hence the multi-hash.
        LedgerRow row{r.value(0).toLongLong(), r.value(1).toLongLong(), r.value(2).toDouble(), r.value(3).toDouble(), r.value(4).toInt()};
        out.insert(row.key, row);
    }
    return out;
}

// Two amounts agree when they are equal within the amount scale's tolerance.
bool near(double a, double b) { return Equal(a, b, kAmountScale); }

}  // namespace

QList<InvariantBreach> CheckMoneyLedgers(Database& db)
{
    QList<InvariantBreach> out;
    // breach captures docId and docKind by reference, so each breach records the document being
    // checked at that moment. Both go back to 0 for the leftover rows at the end.
    qint64 docId = 0;
    int docKind = 0;
    auto breach = [&](const QString& what) { out << InvariantBreach{kMoney, what, docId, docKind}; };
    // Rows of the older journal kinds are loaded as well. checkOne claims only rows of the
    // document's own kind, so any such rows end among the leftovers.
    const QString moneyKinds = DocKinds::sqlList({DocKinds::Receipt, DocKinds::Payment});
    const QString moneyJournalKinds =
        DocKinds::sqlList({DocKinds::Receipt, DocKinds::Payment, DocKinds::OldReceiptJournal, DocKinds::OldPaymentJournal});

    // Account rows are keyed by djid, which is matched against a line's autoid for receipts and
    // payments and against the transfer's ID for transfers. The two number ranges can meet, which
    // is why rows of the other family are put back.
    auto accounts = rowsOf(db, QStringLiteral("SELECT djid, zkid, COALESCE(zjje, 0), COALESCE(jsje, 0), djlx FROM ZW_ZKJL"
                                              " WHERE djlx IN (%1)")
                                   .arg(DocKinds::sqlList(
                                       {DocKinds::Receipt, DocKinds::Payment, DocKinds::TransferOut, DocKinds::TransferIn})));
    auto goods = rowsOf(db, QStringLiteral("SELECT DJID, DWID, COALESCE(ZJJE, 0), COALESCE(JSJE, 0), DJLX FROM ZW_ZWJL WHERE DJLX IN (%1)")
                                .arg(moneyKinds));
    auto invoiced = rowsOf(db, QStringLiteral("SELECT DJID, DWID, COALESCE(ZJJE, 0), COALESCE(JSJE, 0), DJLX FROM ZW_ZWJLF WHERE DJLX IN (%1)")
                                   .arg(moneyKinds));
    auto sales = rowsOf(db, QStringLiteral("SELECT fid, dwid, COALESCE(skje, 0), COALESCE(yhje, 0), djlx FROM CW_JCJL WHERE djlx IN (%1)")
                                .arg(moneyJournalKinds));
    auto purchase = rowsOf(db, QStringLiteral("SELECT fid, dwid, COALESCE(fkje, 0), COALESCE(yhje, 0), djlx FROM CW_JCJL1 WHERE djlx IN (%1)")
                                   .arg(moneyJournalKinds));

    // Read whole before the lines are read: one open result at a time.
    QList<QVariantList> headers;
    {
        Rows h = db.exec(QStringLiteral("SELECT ID, DJLX, COALESCE(SH, 0), DWID, COALESCE(yhje, 0), DJBH FROM sfd ORDER BY ID"));
        while (h.next())
            headers << QVariantList{h.value(0), h.value(1), h.value(2), h.value(3), h.value(4), h.value(5)};
    }
    // Every line at once: the check reads each table once, whatever its size.
    struct MoneyLine {
        qint64 id, account;
        double amount;
    };
    QHash<qint64, QList<MoneyLine>> linesOf;
    {
        // Ordered by line, so each document's lines are compared in line order.
        Rows l = db.exec(QStringLiteral("SELECT sub_fid, autoid, sub_zkid, COALESCE(sub_sfje, 0) FROM sfdsub ORDER BY sub_fid, autoid"));
        while (l.next())
            linesOf[l.value(0).toLongLong()].append({l.value(1).toLongLong(), l.value(2).toLongLong(), l.value(3).toDouble()});
    }
    for (const QVariantList& h : headers) {
        const qint64 id = h.at(0).toLongLong();
        const int kind = h.at(1).toInt();
        docId = id;
        docKind = kind;
        const bool approved = h.at(2).toInt() == 1;
        const qint64 unit = h.at(3).toLongLong();
        const double discount = h.at(4).toDouble();
        const QString who = h.at(5).toString();
        const bool receipt = kind == DocKinds::Receipt;
        double sum = 0;
        // Each line needs exactly one account row of the document's kind, on the line's own
        // account. A receipt's amount must be in and a payment's out, with the other side 0.
        // Example: a receipt line of 80 on account 5 needs one row with other 5, in 80 and out 0.
        for (const auto& [line, account, amount] : linesOf.value(id)) {
            sum += amount;
            const QList<LedgerRow> rows = accounts.values(line);
            // All rows are removed before sorting, so only the claimed rows leave the hash; rows
            // still there at the end count as orphans.
            accounts.remove(line);
            QList<LedgerRow> mine;
            for (const LedgerRow& r : rows)
                if (r.kind == DocKinds::Receipt || r.kind == DocKinds::Payment)
                    mine << r;
                else
                    accounts.insert(line, r);  // a transfer's rows with the same number
            if (!approved) {
                if (!mine.isEmpty())
                    breach(who + QStringLiteral(": 未审核却有账户流水"));
                // continue skips only this line's comparison; the unit-ledger checks below still
                // run for the header.
                continue;
            }
            if (mine.size() != 1 || mine[0].kind != kind || mine[0].other != account
                || !near(receipt ? mine[0].in : mine[0].out, amount) || !near(receipt ? mine[0].out : mine[0].in, 0))
                breach(who + QStringLiteral(": 账户流水与明细不符"));
        }
        // Claims this document's rows of the given ledger, of its own kind unless kindMatters is
        // false, and compares them. An unapproved document must have none. An approved one needs
        // exactly one row on its unit with the given in and out.
        auto checkOne = [&](QMultiHash<qint64, LedgerRow>& ledger, const QString& name, double increase, double settlement, bool kindMatters) {
            QList<LedgerRow> rows;
            const QList<LedgerRow> all = ledger.values(id);
            ledger.remove(id);
            for (const LedgerRow& r : all)
                if (r.kind == kind || !kindMatters)
                    rows << r;
                else
                    ledger.insert(id, r);
            if (!approved) {
                if (!rows.isEmpty())
                    breach(who + QStringLiteral(": 未审核却有") + name);
                return;
            }
            if (rows.size() != 1 || rows[0].other != unit || !near(rows[0].in, increase) || !near(rows[0].out, settlement))
                breach(who + QStringLiteral(": ") + name + QStringLiteral("与单据不符"));
        };
        sum = Round(sum, kAmountScale);
        // Example: lines of 100 and 50 with a discount of 5 give sum 150 and total 155. A receipt
        // then needs a goods-ledger settlement of 155, an invoiced-ledger settlement of 150, and a
        // sales-journal row with 150 paid and 5 discount.
        const double total = Round(sum + discount, kAmountScale);
        checkOne(goods, QStringLiteral("往来账"), receipt ? 0 : total, receipt ? total : 0, true);
        checkOne(invoiced, QStringLiteral("开票往来账"), receipt ? 0 : sum, receipt ? sum : 0, true);
        checkOne(receipt ? sales : purchase, QStringLiteral("收付款明细账"), sum, discount, true);
    }

    Rows t = db.exec(QStringLiteral("SELECT ID, COALESCE(SH, 0), FZKID, SZKID, COALESCE(JE, 0), DJBH FROM QL_TXZZ ORDER BY ID"));
    while (t.next()) {
        const qint64 id = t.value(0).toLongLong();
        const bool approved = t.value(1).toInt() == 1;
        docId = id;
        docKind = DocKinds::Transfer;
        const double amount = t.value(4).toDouble();
        const QString who = t.value(5).toString();
        QList<LedgerRow> mine;
        const QList<LedgerRow> all = accounts.values(id);
        accounts.remove(id);
        for (const LedgerRow& r : all)
            if (r.kind == DocKinds::TransferOut || r.kind == DocKinds::TransferIn)
                mine << r;
            else
                accounts.insert(id, r);
        if (!approved) {
            if (!mine.isEmpty())
                breach(who + QStringLiteral(": 未审核却有账户流水"));
            continue;
        }
        bool paid = false, received = false;
        for (const LedgerRow& r : mine) {
            // Each matching row flips its flag and any other row clears both. So, with exactly two
            // rows, both flags hold only for one matching out row on FZKID and one matching in row
            // on SZKID; two out rows flip paid back to false.
            if (r.kind == DocKinds::TransferOut && r.other == t.value(2).toLongLong() && near(r.out, amount) && near(r.in, 0))
                paid = !paid;
            else if (r.kind == DocKinds::TransferIn && r.other == t.value(3).toLongLong() && near(r.in, amount) && near(r.out, 0))
                received = !received;
            else
                paid = received = false;
        }
        if (mine.size() != 2 || !paid || !received)
            breach(who + QStringLiteral(": 转账流水与单据不符"));
    }

    // What is left has no document behind it.
    docId = 0;
    docKind = 0;
    // Only rows that no document claimed remain here, including rows a document put back because
    // they were of the other family's kinds.
    for (const LedgerRow& r : accounts)
        breach(QStringLiteral("账户流水 %1/%2 没有对应单据").arg(r.kind).arg(r.key));
    for (const auto* ledger : {&goods, &invoiced, &sales, &purchase})
        for (const LedgerRow& r : *ledger)
            breach(QStringLiteral("往来流水 %1/%2 没有对应单据").arg(r.kind).arg(r.key));
    return out;
}

QList<InvariantBreach> CheckOneReceivable(Database& db)
{
    const QString name = QStringLiteral("往来余额");
    QList<InvariantBreach> out;
    // Per unit and date the ledger less the journals; running on, every
    // date's closing difference must be 0.
    Rows r = db.exec(QStringLiteral(
        "SELECT dwid, d, SUM(g), SUM(f) FROM ("
        " SELECT DWID AS dwid, DJRQ AS d, COALESCE(ZJJE, 0) - COALESCE(JSJE, 0) AS g, 0.0 AS f FROM ZW_ZWJL"
        " UNION ALL SELECT DWID, DJRQ, 0.0, COALESCE(ZJJE, 0) - COALESCE(JSJE, 0) FROM ZW_ZWJLF"
        " UNION ALL SELECT dwid, djrq, COALESCE(thje, 0) + COALESCE(skje, 0) + COALESCE(yhje, 0) - COALESCE(fhje, 0),"
        "  COALESCE(skje, 0) - COALESCE(kpje, 0) FROM CW_JCJL"
        " UNION ALL SELECT dwid, djrq, COALESCE(cgrkje, 0) - COALESCE(cgthje, 0) - COALESCE(fkje, 0) - COALESCE(yhje, 0),"
        "  COALESCE(kpje, 0) - COALESCE(fkje, 0) FROM CW_JCJL1"
        ") x GROUP BY dwid, d ORDER BY dwid, d"));
    // Starts at -1 so the first row always opens a new unit. Each new unit clears the running sums
    // and the flags that limit it to one breach per ledger.
    qint64 unit = -1;
    double goods = 0, invoiced = 0;
    bool goodsOff = false, invoicedOff = false;
    while (r.next()) {
        if (r.value(0).toLongLong() != unit) {
            unit = r.value(0).toLongLong();
            goods = invoiced = 0;
            goodsOff = invoicedOff = false;
        }
        // The journal amounts enter with the opposite sign to the ledger's, so matching postings
        // cancel. Example: a delivery with fhje 100 adds −100 against the ledger's ZJJE 100,
        // leaving a running difference of 0.
        goods += r.value(2).toDouble();
        invoiced += r.value(3).toDouble();
        const QString date = r.value(1).toDate().toString(QStringLiteral("yyyy-MM-dd"));
        // Sums of many four-place amounts differ in the last bits only.
        if (!goodsOff && !IsZero(goods, kAmountScale - 1)) {
            goodsOff = true;
            // The running difference is reported, at the first date it departs from 0. Later dates
            // of the unit are not reported, even if the difference returns to 0 and departs again.
            out.append({name, QStringLiteral("单位 %1 %2: 往来账与明细账相差 %3").arg(unit).arg(date).arg(goods, 0, 'f', 4)});
        }
        if (!invoicedOff && !IsZero(invoiced, kAmountScale - 1)) {
            invoicedOff = true;
            out.append({name, QStringLiteral("单位 %1 %2: 发票往来账与明细账相差 %3").arg(unit).arg(date).arg(invoiced, 0, 'f', 4)});
        }
    }
    return out;
}

const QList<InvariantCheck>& FinanceInvariants()
{
    // Built once on first use; each entry pairs a check's name with its function for
    // RunInvariantChecks.
    static const QList<InvariantCheck> checks = {
        {kMoney, CheckMoneyLedgers},
        {QStringLiteral("往来余额"), CheckOneReceivable},
        {QStringLiteral("发票"), CheckInvoiceLedgers},
    };
    return checks;
}

QList<InvariantBreach> CheckFinanceInvariants(Database& db) { return RunInvariantChecks(db, FinanceInvariants()); }

}  // namespace hl
