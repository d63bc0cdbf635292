// Stock documents through the document service: checks, numbers, daily
// serials and posting sequences, line ids kept across saves, approval and
// cancellation, the stored balance and its negative-stock test, returns,
// order links, permissions, invoice links and the balance invariant.
#include "data/amounts.h"
#include "data/doctypes.h"
#include "data/error.h"
#include "data/toolkit.h"
#include "db/dblink.h"
#include "db/schema.h"
#include "finance/invariants.h"
#include "finance/receipts.h"
#include "finance/transfers.h"
#include "finance/invoices.h"
#include "stock/balance.h"
#include "stock/costing.h"
#include "stock/costsheets.h"
#include "security/workflow.h"
#include "stock/documents.h"
#include "stock/invariants.h"
#include "stock/orderprogress.h"
#include "stock/orders.h"
#include "stock/posting.h"
#include "stock/stockquery.h"
#include "stock/stocktake.h"
#include "costreplay.h"
#include "testdb.h"

#include <QMutex>
#include <QTest>
#include <QThread>
#include <atomic>
#include <random>
#include <thread>
#include <tuple>

using namespace hl;
using hl::test::failure;

// A Qt test object. init() gives each slot a fresh database and cleanup() drops it, so no test
// sees another test's documents, balances or switch settings.
class TstDocuments : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    // The acting user for nearly every call. Its name is what approval writes to shy and what a
    // save writes to zdr; approvalNeedsTheKindsPermission compares both against it.
    Session admin{1, QStringLiteral("管理员"), QStringLiteral("001"), QString(), true};
    // Row ids inserted by init(). They stay 0 until then, and doc() depends on wh1, customer and
    // supplier being set.
    qint64 wh1 = 0, wh2 = 0, customer = 0, supplier = 0, itemA = 0, itemB = 0;
    // The default document date. The posting sequences checked in numbersSerialsAndSequences begin
    // with its digits.
    const QDate day{2024, 1, 15};

    // Inserts one row through test::insertRow and returns its new id; every master row in these
    // tests is made this way.
    qint64 row(const QString& table, const QList<QPair<QString, QVariant>>& values) { return test::insertRow(*db, table, values); }
    qint64 item(const QString& no, const QString& name)
    {
        // The negative-stock refusals quote the number and name given here, so the expected
        // messages in negativeStock depend on these two arguments.
        return row(QStringLiteral("JC_WPINFO"), {{"WP_NO", no}, {"WP_MC", name}, {"WP_CCBM", no}, {"WP_SFXJ", QString()}});
    }
    qint64 unit(const QString& name, const QString& mark = QString())
    {
        // The mark goes to dw_sfxj. checksRefuseAndWriteNothing passes "*" to make a unit that a
        // kind-12 save refuses.
        return row(QStringLiteral("JC_DWINFO"), {{"dw_no", name}, {"dw_mc", name}, {"dw_sfxj", mark}});
    }
    // Writes 1 or 0 to sys_xtcs.value1. With switch 5 on, approval may drive stock below zero
    // (negativeStock). With switch 6 on, a zero-price line saves (the "price 0 allowed" row).
    // init() turns both off.
    void setSwitch(int id, bool on) { db->exec(QStringLiteral("UPDATE sys_xtcs SET value1 = ? WHERE ID = ?"), {on ? 1 : 0, id}); }
    qint64 count(const QString& table, const QString& where = QStringLiteral("1 = 1"), const QVariantList& values = {})
    {
        // The table and condition are pasted into the SQL text and only the values are bound, so
        // callers pass plain literals for the first two.
        return db->queryInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), values);
    }
    QVariant col(const QString& table, const QString& column, const QString& key, qint64 id)
    {
        // Reads one column of the row whose key column equals id. A missing row gives a null
        // QVariant, which the callers convert to 0 or an empty string.
        return db->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, table, key), {id});
    }

    // The amount is quantity × price with no rounding. For example, 3 × 3.3333 = 9.9999, and
    // settledMoneyIsWholeFen relies on this to test the rounding done by approval.
    static StockLine line(qint64 item, double qty, double price)
    {
        StockLine l;
        l.item = item;
        l.quantity = qty;
        l.price = price;
        l.amount = qty * price;
        return l;
    }
    StockDocument doc(int kind, const QList<StockLine>& lines, qint64 warehouse = 0, const QDate& date = {})
    {
        StockDocument d;
        d.kind = kind;
        // An invalid date means the default day. A caller that wants no date (checks row "no
        // date") must clear it after doc() returns.
        d.date = date.isValid() ? date : day;
        // A zero warehouse becomes wh1, so lineWithoutWarehouse clears d.warehouse after calling
        // doc().
        d.warehouse = warehouse ? warehouse : wh1;
        const DocKind* k = DocKinds::find(kind);
        // The kind's unit role picks the customer or the supplier. Any other role leaves unit at
        // 0.
        if (k->unit == UnitRole::Customer)
            d.unit = customer;
        else if (k->unit == UnitRole::Supplier)
            d.unit = supplier;
        d.lines = lines;
        return d;
    }
    // Says what failed before the test framework swallows it.
    template <class F>
    static auto loud(F&& f)
    {
        // Logs the error text with qWarning and rethrows, so failure() or the test framework still
        // receives the Error. On success, f's result passes through.
        try {
            return f();
        } catch (const Error& e) {
            qWarning("%s", qPrintable(e.text()));
            throw;
        }
    }
    // Saves as the admin session without approving; the document's id is returned.
    qint64 save(const StockDocument& d) { return loud([&] { return SaveStockDocument(*db, admin, d); }); }
    // Saves and approves in one call, so stock and ledgers move at once.
    qint64 approved(const StockDocument& d) { return loud([&] { return SaveAndApproveStockDocument(*db, admin, d); }); }
    // An approved kind-11 document of one line at price 5 unless given, into wh1 unless given. The
    // tests use it to put stock on hand.
    qint64 receive(qint64 item, double qty, qint64 warehouse = 0, double price = 5)
    {
        return approved(doc(11, {line(item, qty, price)}, warehouse));
    }
    void noBreaches()
    {
        // Runs the stock checks and the finance checks together but reports only the first breach
        // found.
        const auto breaches = CheckStockInvariants(*db) + CheckFinanceInvariants(*db);
        if (!breaches.isEmpty())
            QFAIL(qPrintable(breaches.first().detail));
    }

    // One random step on receipts, payments and transfers: a new one (saved
    // or saved and approved), or an approval, cancellation or deletion of one.
    void randomMoneyStep(const std::function<int(int)>& pick, const QList<qint64>& accounts, QList<qint64>& money, QList<qint64>& transfers)
    {
        // The refusals that a random order of actions can rightly produce: approving twice,
        // cancelling twice, deleting an approved transfer. Any other message fails the step.
        const QSet<QString> expected{QStringLiteral("此单已经审核!!!"), QStringLiteral("已经取消此单审核"),
                                     QStringLiteral("此单已经审核了，故不能再次审核"), QStringLiteral("此单已经取消审核了，故不能再次取消审核"),
                                     QStringLiteral("已审核的转账单不能删除，请先取消审核")};
        // Action 0 makes a money document and 1 makes a transfer. Actions 2 and 5 approve, 3
        // cancels and 4 deletes. For 2–5 a coin picks money documents if there are any, otherwise
        // transfers; with both lists empty nothing happens.
        const int action = pick(6);
        QString e;
        if (action == 0) {
            MoneyDocument d = NewMoneyDocument(*db, admin, pick(2) ? MoneyKind::Receipt : MoneyKind::Payment);
            d.unitId = d.kind == MoneyKind::Receipt ? customer : supplier;
            // pick(30) gives 0..29, so dates run from 15 days before the default day to 14 after.
            d.date = day.addDays(pick(30) - 15);
            // About one draw in three carries a discount of 1..20; the rest carry none.
            d.discount = pick(3) == 0 ? 1 + pick(20) : 0;
            // One or two lines, each of 1..500 on a random account.
            for (int l = 0, n = 1 + pick(2); l < n; ++l)
                d.lines << MoneyLineForm{0, accounts[pick(accounts.size())], double(1 + pick(500)), QString()};
            // The id is appended only when the save returns; when it throws, failure() catches it
            // and the list is unchanged.
            e = failure([&] { money << (pick(2) ? SaveMoneyDocument(*db, admin, d) : SaveAndApproveMoneyDocument(*db, admin, d)); });
        } else if (action == 1) {
            TransferForm t = NewTransfer(*db, admin);
            t.date = day.addDays(pick(30) - 15);
            t.fromAccount = accounts[pick(accounts.size())];
            // Offsets of 1..size−1 taken modulo size never land on the from-account. With 3
            // accounts, from index 2 and pick 0: (2 + 1 + 0) % 3 = 0.
            t.toAccount = accounts[(accounts.indexOf(t.fromAccount) + 1 + pick(accounts.size() - 1)) % accounts.size()];
            t.amount = 1 + pick(300);
            e = failure([&] { transfers << (pick(2) ? SaveTransfer(*db, admin, t) : SaveAndApproveTransfer(*db, admin, t)); });
        } else if (pick(2) && !money.isEmpty()) {
            const qint64 id = money[pick(money.size())];
            if (action == 2 || action == 5)
                e = failure([&] { ApproveMoneyDocument(*db, admin, id); });
            else if (action == 3)
                e = failure([&] { CancelMoneyDocumentApproval(*db, admin, id); });
            else if ((e = failure([&] { DeleteMoneyDocument(*db, admin, id); })).isEmpty())
                money.removeAll(id);
        } else if (!transfers.isEmpty()) {
            const qint64 id = transfers[pick(transfers.size())];
            if (action == 2 || action == 5)
                e = failure([&] { ApproveTransfer(*db, admin, id); });
            else if (action == 3)
                e = failure([&] { CancelTransferApproval(*db, admin, id); });
            else if ((e = failure([&] { DeleteTransfer(*db, admin, id); })).isEmpty())
                transfers.removeAll(id);
        }
        QVERIFY2(e.isEmpty() || expected.contains(e), qPrintable(e));
    }

    // Invoices on the random documents: part of a source line's remainder,
    // sometimes more (refused), hand-typed lines, deletes and saves again;
    // afterwards the invoiced totals and invoice ledgers agree.
    void randomInvoiceStep(const std::function<int(int)>& pick)
    {
        // Current invoice ids, read as strings; they are converted back with toLongLong when used.
        const QStringList invoices = test::columnOf(*db, QStringLiteral("SELECT ID FROM KP ORDER BY ID"), {}, QStringLiteral("ID"));
        const int action = pick(4);
        if (action == 0 && !invoices.isEmpty()) {
            // Deletes a random invoice. Any refusal propagates and fails the test.
            loud([&] { DeleteInvoice(*db, admin, invoices[pick(invoices.size())].toLongLong()); return 0; });
        } else if (action == 1 && !invoices.isEmpty()) {
            // Reloading and saving an unchanged invoice must succeed. This checks that a save does
            // not count its own lines against the remainder.
            const InvoiceForm f = LoadInvoice(*db, invoices[pick(invoices.size())].toLongLong());
            loud([&] { return SaveInvoice(*db, admin, f); });
        } else {
            const bool sales = pick(2);
            InvoiceForm f;
            f.kind = sales ? InvoiceKind::Sales : InvoiceKind::Purchase;
            f.unit = sales ? customer : supplier;
            f.date = day.addDays(pick(30) - 15);
            const ListQuery q = InvoiceSourceLinesQuery(f.kind, f.unit);
            QList<QPair<qint64, double>> open;
            // Every source line that still has an uninvoiced quantity kpsl, with its autoid.
            Rows r = db->exec(q.sql, q.values);
            while (r.next())
                open.append({r.value(QStringLiteral("autoid")).toLongLong(), r.value(QStringLiteral("kpsl")).toDouble()});
            bool over = false;
            for (int n = 0, lines = open.isEmpty() ? 0 : 1 + pick(2); n < lines; ++n) {
                const auto& [source, left] = open[pick(open.size())];
                InvoiceLine l = InvoiceLineFromSource(*db, source);
                // Gives 1..left+1, so a draw can exceed the remainder by one. With left 3,
                // quantity 4 is over; int() truncates a fractional remainder first.
                l.quantity = 1 + pick(int(left) + 1);
                l.amount = l.quantity * l.price;
                // Greater at quantity scale decides the over case, so rounding noise alone does
                // not count as exceeding.
                over = over || Greater(l.quantity, left, kQuantityScale);
                f.lines << l;
            }
            // A hand-typed line is added when no source line was drawn, or on about one save in
            // three. It has no source line, so it draws on no remainder.
            if (f.lines.isEmpty() || pick(3) == 0) {
                InvoiceLine typed;
                typed.item = itemA;
                typed.quantity = 1 + pick(3);
                typed.price = 2;
                typed.amount = typed.quantity * typed.price;
                f.lines << typed;
            }
            const QString e = failure([&] { SaveInvoice(*db, admin, f); });
            // Two lines of one source may pass its remainder together: refused too.
            QVERIFY2(e.isEmpty() || e.startsWith(QStringLiteral("开票数量不能大于")), qPrintable(e));
            // Any line over its remainder must make the save fail. A failure without one is still
            // allowed (two lines of one source).
            QVERIFY2(!over || !e.isEmpty(), "more than the remainder was invoiced");
        }
        // The invoiced totals and invoice ledgers are checked after every branch, deletes and
        // re-saves included.
        const auto breaches = CheckInvoiceLedgers(*db);
        if (!breaches.isEmpty())
            QFAIL(qPrintable(breaches.first().detail));
    }

    // A return of a random approved delivery line, dated from the day before
    // it to two days after, into either warehouse; saved or approved. One
    // dated before the delivery is refused.
    void randomLinkedReturn(const std::function<int(int)>& pick, QList<qint64>& docs)
    {
        struct Open {
            qint64 line, delivery, item;
            QDate date;
            int left;
        };
        QList<Open> open;
        // Approved kind-21 lines with at least one unit not yet returned. left is sub_wpsl −
        // sub_thsl, with a null sub_thsl read as 0.
        Rows r = db->exec(QStringLiteral("SELECT autoid, sub_id, sub_wpid, sub_djrq, sub_wpsl - COALESCE(sub_thsl, 0) FROM dbjlsub "
                                         "WHERE sub_djlx = 21 AND sub_sh = 1 AND sub_wpsl - COALESCE(sub_thsl, 0) >= 1 ORDER BY autoid"));
        while (r.next())
            open.append({r.value(0).toLongLong(), r.value(1).toLongLong(), r.value(2).toLongLong(), r.value(3).toDate(), r.value(4).toInt()});
        if (open.isEmpty())
            return;
        const Open& o = open[pick(open.size())];
        // −1..2 days from the delivery. Only −1 must be refused, with the date refusal.
        const int days = pick(4) - 1;
        // The quantity runs 1..left, so it never exceeds what remains. The warehouse may differ
        // from the delivery's.
        StockDocument d = doc(22, {line(o.item, 1 + pick(o.left), 1 + pick(5))}, pick(2) ? wh1 : wh2, o.date.addDays(days));
        // The same link format returnsStayWithinTheDelivery uses: orderId holds the delivery's
        // document id and linkedLineId its line.
        d.lines[0].orderId = o.delivery;
        d.lines[0].linkedLineId = o.line;
        qint64 id = 0;
        const QString e = failure([&] { id = pick(2) ? SaveStockDocument(*db, admin, d) : SaveAndApproveStockDocument(*db, admin, d); });
        if (days < 0)
            QCOMPARE(e, QStringLiteral("退货日期不能早于发货日期"));
        else
            QVERIFY2(e.isEmpty() || e == QStringLiteral("退货数量超过了未开票数量，请先冲减发票"), qPrintable(e));
        if (id)
            docs << id;
    }

    // Every approved line's cost against the plain replay of the test.
    void costsAsReplayed()
    {
        // Descriptions of approved lines whose cost differs from test::CostsOffTheReplay's own
        // computation, joined into one failure message.
        const QStringList off = test::CostsOffTheReplay(*db);
        QVERIFY2(off.isEmpty(), qPrintable(off.join(QLatin1Char('\n'))));
    }

    // A stock-take of a random date and warehouse among the random documents:
    // counted at random, adjusted, and its documents approved; then the book
    // of that date and warehouse is what was counted.
    void randomStockTake(const std::function<int(int)>& pick, QList<qint64>& docs)
    {
        // A random date among the same ±15 days the random documents use, and a random warehouse.
        const QDate date = day.addDays(pick(30) - 15);
        const qint64 warehouse = pick(2) ? wh1 : wh2;
        // With no rows for the date and warehouse, a stock-take is created for the date.
        // Otherwise, when items are stale, a refresh must either be refused or leave none stale.
        if (StockTakeRows(*db, date, warehouse).isEmpty())
            loud([&] { return CreateStockTake(*db, admin, date); });
        else if (!StockTakeStaleItems(*db, date, warehouse).isEmpty())
            QVERIFY(!failure([&] { RefreshStockTakeBook(*db, admin, date, warehouse); }).isEmpty()
                    || StockTakeStaleItems(*db, date, warehouse).isEmpty());
        for (const StockTakeRow& r : StockTakeRows(*db, date, warehouse))
            if (pick(2))
                failure([&] { SetCountedQuantity(*db, admin, r.id, pick(12)); });
        StockTakeAdjustment a;
        const QString e = failure([&] { a = AdjustStockTake(*db, admin, date, warehouse); });
        // The three refusals AdjustStockTake may give here. The WP_CBJG update in
        // randomisedSequences supplies the cost price the last one asks for.
        QVERIFY2(e.isEmpty() || e == QStringLiteral("该仓库此日期的盘点已经调整过库存") || e.contains(QStringLiteral("请先刷新账面数量"))
                     || e.contains(QStringLiteral("没有成本价")),
                 qPrintable(e));
        if (!e.isEmpty())
            return;
        bool approvedBoth = true;
        // The overflow and loss document ids, 0 when there is none. Each is added to docs so later
        // random steps may approve, cancel or delete it.
        for (qint64 id : {a.overflow, a.loss}) {
            if (id == 0)
                continue;
            docs << id;
            const QString refused = failure([&] { ApproveStockDocument(*db, admin, id); });
            // Approval may only be refused for negative stock, since switch 5 is off.
            QVERIFY2(refused.isEmpty() || refused.endsWith(QStringLiteral("为负库存")), qPrintable(refused));
            approvedBoth = approvedBoth && refused.isEmpty();
        }
        // The book matches the counts only once both adjustments are approved, so the comparison
        // is skipped otherwise.
        if (!approvedBoth)
            return;
        for (const StockTakeRow& r : StockTakeRows(*db, date, warehouse)) {
            // The signed sum of approved lines of this warehouse and item up to and including the
            // date. sub_fg is +1 or −1 per line and gives the sign.
            const double book = db->queryDouble(QStringLiteral("SELECT COALESCE(SUM(sub_fg * sub_wpsl), 0) FROM dbjlsub "
                                                               "WHERE sub_sh = 1 AND sub_ckid = ? AND sub_wpid = ? AND sub_djrq <= ?"),
                                                {warehouse, r.item, date});
            QVERIFY2(Equal(book, r.counted, kQuantityScale), qPrintable(QStringLiteral("item %1: %2 != %3").arg(r.item).arg(book).arg(r.counted)));
        }
    }

private slots:
    void init()
    {
        // Each test starts from test::fresh, so ids and serials begin at 1.
        db = test::fresh();
        loud([&] {
            wh1 = row(QStringLiteral("JC_CKINFO"), {{"CK_NO", "01"}, {"CK_MC", "成品库"}});
            wh2 = row(QStringLiteral("JC_CKINFO"), {{"CK_NO", "02"}, {"CK_MC", "原料库"}});
            customer = unit(QStringLiteral("百联"));
            supplier = unit(QStringLiteral("宝钢"));
            itemA = item(QStringLiteral("A001"), QStringLiteral("螺丝"));
            itemB = item(QStringLiteral("B001"), QStringLiteral("螺母"));
            // Switch 5 off makes approvals refuse negative stock, and switch 6 off makes saves
            // refuse zero prices. Tests turn them on locally.
            setSwitch(5, false);
            setSwitch(6, false);
            return 0;
        });
    }
    void cleanup() { db.reset(); }

    void numbersSerialsAndSequences()
    {
        const qint64 r1 = save(doc(11, {line(itemA, 1, 2), line(itemB, 1, 2)}));
        // A fresh database makes the first document id 1. The number ends with the server date's
        // code and 001, taken from db->serverDate() rather than the document's date.
        QCOMPARE(r1, 1);
        QVERIFY(col("dbjl", "djbh", "ID", r1).toString().endsWith(TKVRTOOL::DateCode(db->serverDate()) + QStringLiteral("001")));
        QCOMPARE(col("dbjl", "djmc", "ID", r1).toString(), QStringLiteral("采购入库单"));
        StockDocument numbered = doc(11, {line(itemA, 1, 2)});
        numbered.number = QStringLiteral("RK-7");
        const qint64 r2 = save(numbered);
        QCOMPARE(r2, 2);
        QCOMPARE(col("dbjl", "djbh", "ID", r2).toString(), QStringLiteral("RK-7"));
        // Numbers are unique over all kinds; the refused save leaves nothing.
        StockDocument same = doc(23, {line(itemA, 1, 2)});
        same.number = QStringLiteral("RK-7");
        QCOMPARE(failure([&] { save(same); }), QStringLiteral("编号重复了，故不能保存!!!"));
        // Still 2 headers and 3 lines (two from r1, one from r2): the refused save wrote none of
        // its rows.
        QCOMPARE(count("dbjl"), 2);
        QCOMPARE(count("dbjlsub"), 3);

        // Posting sequences: receipts of a day before its issues, whatever the item.
        QCOMPARE(test::columnOf(*db, "SELECT sub_blxh FROM dbjlsub ORDER BY autoid", {}, "sub_blxh"),
                 (QStringList{"202401151000001", "202401151000002", "202401151000003"}));
        setSwitch(5, true);
        const qint64 d1 = save(doc(21, {line(itemA, 1, 3)}));
        // Receipts of the day took 1000001..1000003. A delivery of the same day takes 2000001, so
        // receipts sort before the day's issues.
        QCOMPARE(col("dbjlsub", "sub_blxh", "sub_id", d1).toLongLong(), 202401152000001LL);

        // Daily serial of deliveries: 1, 2 on one day, 1 again the next; others take no part.
        const qint64 d2 = save(doc(21, {line(itemA, 1, 3)}));
        // The next day's delivery restarts the daily serial at 1. The kind-11 r1 shows 0 because
        // receipts take no serial.
        const qint64 d3 = save(doc(21, {line(itemA, 1, 3)}, 0, day.addDays(1)));
        QCOMPARE(col("dbjl", "dqsl", "ID", d1).toInt(), 1);
        QCOMPARE(col("dbjl", "dqsl", "ID", d2).toInt(), 2);
        QCOMPARE(col("dbjl", "dqsl", "ID", d3).toInt(), 1);
        QCOMPARE(col("dbjl", "dqsl", "ID", r1).toInt(), 0);
        QCOMPARE(col("dbjl", "skqk", "ID", d1).toString(), QStringLiteral("未收款"));
        // A re-save keeps the serial and the sequence.
        StockDocument again = LoadStockDocument(*db, d1);
        again.remark = QStringLiteral("改");
        save(again);
        QCOMPARE(col("dbjl", "dqsl", "ID", d1).toInt(), 1);
        QCOMPARE(col("dbjlsub", "sub_blxh", "sub_id", d1).toLongLong(), 202401152000001LL);

        // The last sequence of each range is handed out, the next one refused.
        for (const auto& [kind, series, last] : {std::tuple{11, 1, 202401152000000LL}, std::tuple{21, -1, 202401159999999LL}}) {
            db->exec(QStringLiteral("UPDATE hl_daily_serial SET last = ? WHERE day = ? AND series = ?"), {last - 1, day, series});
            const qint64 full = save(doc(kind, {line(itemA, 1, 3)}));
            QCOMPARE(col("dbjlsub", "sub_blxh", "sub_id", full).toLongLong(), last);
            QCOMPARE(failure([&] { save(doc(kind, {line(itemA, 1, 3)})); }), QStringLiteral("当日单据行数超出范围"));
        }
    }

    void checksRefuseAndWriteNothing_data()
    {
        // fault chooses the corruption applied in the switch below. An empty message means the
        // save must succeed.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("no date") << 11 << 0 << "登记日期不能为空";
        QTest::newRow("no unit") << 21 << 1 << "单位编号不能为空";
        QTest::newRow("unit gone") << 21 << 2 << "单位名称不能为空";
        QTest::newRow("unit group") << 12 << 3 << "不是下个节点,故不能新增";
        QTest::newRow("quantity 0") << 61 << 4 << "物品数量不能为空";
        QTest::newRow("price 0") << 61 << 5 << "单价不允许零单价出入";
        QTest::newRow("price 0, opening stock") << 0 << 5 << "单价不允许零单价出入";
        QTest::newRow("no item") << 13 << 6 << "物品编号不能为空";
        QTest::newRow("item gone") << 13 << 7 << "此物料代号不存在";
        QTest::newRow("no lines") << 21 << 8 << "没有明细不能保存";
        // Kind 0 accepts a zero quantity that kind 61 refuses in the "quantity 0" row.
        QTest::newRow("opening stock, quantity 0") << 0 << 4 << "";
        QTest::newRow("price 0 allowed") << 61 << 9 << "";
    }
    void checksRefuseAndWriteNothing()
    {
        QFETCH(int, kind);
        QFETCH(int, fault);
        QFETCH(QString, message);
        StockDocument d = doc(kind, {line(itemA, 2, 4)});
        switch (fault) {
        case 0: d.date = QDate(); break;
        case 1: d.unit = 0; break;
        // 999 names no unit row on a fresh database.
        case 2: d.unit = 999; break;
        // A new unit marked "*" gives the refusal expected for kind 12.
        case 3: d.unit = unit(QStringLiteral("华东"), QStringLiteral("*")); break;
        case 4: d.lines[0].quantity = 0; break;
        case 5: d.lines[0].price = 0; break;
        case 6: d.lines[0].item = 0; break;
        case 7: d.lines[0].item = 999; break;
        case 8: d.lines.clear(); break;
        // The same zero price as fault 5 on kind 61, but with switch 6 on, so it saves.
        case 9: d.lines[0].price = 0; setSwitch(6, true); break;
        }
        const qint64 before = count("dbjl");
        QCOMPARE(failure([&] { save(d); }), message);
        // A refusal writes no header and a success writes one, so the count moves by 0 or 1.
        QCOMPARE(count("dbjl"), before + (message.isEmpty() ? 1 : 0));
        // No lines are counted on a refusal; on a fresh database any line there would have come
        // from this save.
        if (!message.isEmpty())
            QCOMPARE(count("dbjlsub"), 0);
    }

    void resaveKeepsLineIdsAndColumns()
    {
        StockDocument d = doc(23, {line(itemA, 1, 2), line(itemB, 2, 2)});
        // The first line starts with no previous line; after the re-save its previousId equals its
        // own id.
        d.lines[0].previousId = 0;
        const qint64 id = save(d);
        // Writes columns the document form does not carry and bumps hl_rowver. The load below
        // takes the new version, so the save after it passes the version check.
        db->exec(QStringLiteral("UPDATE dbjl SET fjsm = 'note', jsje = 12, hl_rowver = hl_rowver + 1 WHERE ID = ?"), {id});
        StockDocument loaded = LoadStockDocument(*db, id);
        QCOMPARE(loaded.lines.size(), 2);
        const qint64 first = loaded.lines[0].id;
        const qint64 second = loaded.lines[1].id;
        loaded.lines[0].quantity = 5;
        loaded.lines.removeAt(1);
        StockLine added = line(itemB, 3, 2);
        // The added line carries the previous id 4711, which must be kept as given.
        added.previousId = 4711;
        loaded.lines << added;
        save(loaded);
        const StockDocument after = LoadStockDocument(*db, id);
        QCOMPARE(after.lines.size(), 2);
        // The kept line keeps its autoid and its new quantity. Its previous id, 0 when saved, is
        // now its own id.
        QCOMPARE(after.lines[0].id, first);
        QCOMPARE(after.lines[0].quantity, 5.0);
        QCOMPARE(after.lines[0].previousId, first);
        // The added line gets a new autoid. The removed line's row is deleted, not left behind.
        QVERIFY(after.lines[1].id != second);
        QCOMPARE(after.lines[1].previousId, 4711);
        QCOMPARE(count("dbjlsub", "autoid = ?", {second}), 0);
        // Columns the window does not carry survive the save.
        QCOMPARE(col("dbjl", "fjsm", "ID", id).toString(), QStringLiteral("note"));
        QCOMPARE(col("dbjl", "jsje", "ID", id).toDouble(), 12.0);
        // A window holding an older version is refused.
        QCOMPARE(failure([&] { save(loaded); }), kChangedByOthers);
        // So is a line id of another document.
        StockDocument other = LoadStockDocument(*db, save(doc(23, {line(itemA, 1, 2)})));
        StockDocument stolen = LoadStockDocument(*db, id);
        stolen.lines << other.lines[0];
        QCOMPARE(failure([&] { save(stolen); }), kChangedByOthers);
    }

    void approveAndCancel()
    {
        StockDocument d = doc(21, {line(itemA, 10, 5)});
        d.paid = 20;
        d.discount = 5;
        // 12 received, then the delivery of 10 is saved. Saving alone moves no stock, so the
        // balance stays 12.
        receive(itemA, 12);
        const qint64 id = save(d);
        QCOMPARE(StockOf(*db, wh1, itemA), 12.0);
        ApproveStockDocument(*db, admin, id);
        QCOMPARE(col("dbjl", "sh", "ID", id).toInt(), 1);
        QCOMPARE(col("dbjl", "shy", "ID", id).toString(), admin.name);
        QCOMPARE(col("dbjl", "shrq", "ID", id).toDate(), db->serverDate());
        // jsje is 10 × 5 = 50. With no rates set, zhje equals it; paid and discount do not reduce
        // either.
        QCOMPARE(col("dbjl", "jsje", "ID", id).toDouble(), 50.0);
        QCOMPARE(col("dbjl", "zhje", "ID", id).toDouble(), 50.0);
        QCOMPARE(col("dbjlsub", "sub_sh", "sub_id", id).toInt(), 1);
        QCOMPARE(col("dbjlsub", "sub_djbh", "sub_id", id), col("dbjl", "djbh", "ID", id));
        QCOMPARE(StockOf(*db, wh1, itemA), 2.0);
        QCOMPARE(StockOfItem(*db, itemA), 2.0);

        // An approved document refuses a second approval, a save and a delete, each with its own
        // message.
        QCOMPARE(failure([&] { ApproveStockDocument(*db, admin, id); }), QStringLiteral("此单据已经审核，不能再次进行"));
        QCOMPARE(failure([&] { save(LoadStockDocument(*db, id)); }), QStringLiteral("此单已经审核"));
        QCOMPARE(failure([&] { DeleteStockDocument(*db, admin, id); }), QStringLiteral("当前单据已经审核不能删除"));

        // Cancelling clears approval on the header and lines and puts the 10 back (2 → 12). A
        // second cancel is refused.
        CancelStockDocumentApproval(*db, admin, id);
        QCOMPARE(col("dbjl", "sh", "ID", id).toInt(), 0);
        QVERIFY(col("dbjl", "shrq", "ID", id).isNull());
        QCOMPARE(col("dbjl", "shy", "ID", id).toString(), QString());
        QCOMPARE(col("dbjlsub", "sub_sh", "sub_id", id).toInt(), 0);
        QVERIFY(col("dbjlsub", "sub_shrq", "sub_id", id).isNull());
        QCOMPARE(StockOf(*db, wh1, itemA), 12.0);
        QCOMPARE(failure([&] { CancelStockDocumentApproval(*db, admin, id); }), QStringLiteral("已经取消单据，不能再次审核了"));
        // A re-save after cancellation keeps the totals approval wrote.
        save(LoadStockDocument(*db, id));
        QCOMPARE(col("dbjl", "jsje", "ID", id).toDouble(), 50.0);
        DeleteStockDocument(*db, admin, id);
        QCOMPARE(count("dbjl", "ID = ?", {id}), 0);
        QCOMPARE(count("dbjlsub", "sub_id = ?", {id}), 0);
        // The invariants hold after the delete, with no rows left for the document.
        noBreaches();
    }

    // The discount factors of a trading document are kept by every save and
    // give approval's discounted total and the ledger; a document that never
    // set them (0 as stored) has none, other kinds keep the schema's 0.
    void discountRatesAreSavedAndPosted()
    {
        receive(itemA, 20);
        StockDocument d = doc(21, {line(itemA, 10, 10)});
        // Both factors are kept at rate scale through a load and a re-save.
        d.salesRate = 0.9;
        d.prepaidRate = 0.95;
        d.paid = 10;
        const qint64 id = save(d);
        StockDocument loaded = LoadStockDocument(*db, id);
        QVERIFY(Equal(loaded.salesRate, 0.9, kRateScale));
        QVERIFY(Equal(loaded.prepaidRate, 0.95, kRateScale));
        // A re-save keeps them; approval multiplies the lines' total by both.
        save(loaded);
        ApproveStockDocument(*db, admin, id);
        // The lines total 10 × 10 = 100. zhje is 100 × 0.9 × 0.95 = 85.5, and the ledger row is
        // 85.5 − 10 paid = 75.5.
        QVERIFY(Equal(col("dbjl", "jsje", "ID", id).toDouble(), 100, kAmountScale));
        QVERIFY(Equal(col("dbjl", "xszkl", "ID", id).toDouble(), 0.9, kRateScale));
        QVERIFY(Equal(col("dbjl", "zhje", "ID", id).toDouble(), 85.5, kAmountScale));
        QVERIFY(Equal(db->queryDouble(QStringLiteral("SELECT ZJJE FROM ZW_ZWJL WHERE DJLX = 21 AND DJID = ?"), {id}), 75.5,
                      kAmountScale));
        noBreaches();

        // Never set: read and posted as no discount.
        const qint64 plain = save(doc(21, {line(itemA, 2, 10)}));
        // A stored 0 is written directly into both factors; load reads it as 1, and approval
        // writes 1 back. zhje is then 2 × 10 = 20.
        db->exec(QStringLiteral("UPDATE dbjl SET xszkl = 0, yczkl = 0 WHERE ID = ?"), {plain});
        loaded = LoadStockDocument(*db, plain);
        QVERIFY(Equal(loaded.salesRate, 1, kRateScale) && Equal(loaded.prepaidRate, 1, kRateScale));
        ApproveStockDocument(*db, admin, plain);
        QVERIFY(Equal(col("dbjl", "zhje", "ID", plain).toDouble(), 20, kAmountScale));
        QVERIFY(Equal(col("dbjl", "yczkl", "ID", plain).toDouble(), 1, kRateScale));

        // Kind 13 keeps the schema's 0 in xszkl even though the form sets 0.5.
        StockDocument other = doc(13, {line(itemA, 1, 5)});
        other.salesRate = 0.5;
        const qint64 receipt = save(other);
        QVERIFY(IsZero(col("dbjl", "xszkl", "ID", receipt).toDouble(), kRateScale));
        noBreaches();
    }

    // Money that settles is whole fen: the discounted total, what is paid and
    // the discount, and the ledger rows from them; a residue below half a fen
    // owes nothing and writes no row.
    void settledMoneyIsWholeFen_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("discounted");  // zhje
        QTest::addColumn<double>("settled");     // sfje
        QTest::addColumn<double>("reduced");     // yhje
        // An owed value of 0 means no ledger row is written for the document.
        QTest::addColumn<double>("owed");        // the unit's row, 0: none
        // 10.01 × 0.95 = 9.5095: owed 9.51, and paying 9.51 leaves nothing (not −0.0005).
        QTest::newRow("paid in full") << 21 << 1.0 << 10.01 << 0.95 << 9.51 << 0.0 << 9.51 << 9.51 << 0.0 << 0.0;
        QTest::newRow("unpaid") << 21 << 1.0 << 10.01 << 0.95 << 0.0 << 0.0 << 9.51 << 0.0 << 0.0 << 9.51;
        QTest::newRow("paid in part") << 21 << 1.0 << 10.01 << 0.95 << 5.0 << 0.0 << 9.51 << 5.0 << 0.0 << 4.51;
        // Lines of 9.9999; what is typed past the fen rounds half away from zero.
        QTest::newRow("typed past the fen") << 21 << 3.0 << 3.3333 << 1.0 << 9.995 << 0.004 << 10.0 << 10.0 << 0.0 << 0.0;
        // 9.9999 rounds to 10.00 and the discount 1.005 to 1.01, so the customer owes 10 − 4 −
        // 1.01 = 4.99.
        QTest::newRow("discount past the fen") << 21 << 3.0 << 3.3333 << 1.0 << 4.0 << 1.005 << 10.0 << 4.0 << 1.01 << 4.99;
        // 7 × 1.4286 = 10.0002, × 0.9 = 9.00018.
        QTest::newRow("purchase receipt") << 11 << 7.0 << 1.4286 << 0.9 << 4.004 << 1.005 << 9.0 << 4.0 << 1.01 << 3.99;
        // Kind 12, unpaid: the whole 9.00 is owed.
        QTest::newRow("purchase return") << 12 << 7.0 << 1.4286 << 0.9 << 0.0 << 0.0 << 9.0 << 0.0 << 0.0 << 9.0;
    }
    void settledMoneyIsWholeFen()
    {
        QFETCH(int, kind);
        QFETCH(double, quantity);
        QFETCH(double, price);
        QFETCH(double, rate);
        QFETCH(double, paid);
        QFETCH(double, discount);
        QFETCH(double, discounted);
        QFETCH(double, settled);
        QFETCH(double, reduced);
        QFETCH(double, owed);
        // 20 units at cost 2 are received first, so the issuing kinds have stock and a cost.
        receive(itemA, 20, 0, 2);
        StockDocument d = doc(kind, {line(itemA, quantity, price)});
        d.salesRate = rate;
        d.paid = paid;
        d.discount = discount;
        // Approved in the same call, so rounding happens at approval.
        const qint64 id = approved(d);
        auto fen = [&](const char* column) { return col("dbjl", column, "ID", id).toDouble(); };
        QVERIFY2(Equal(fen("zhje"), discounted, kAmountScale), qPrintable(QString::number(fen("zhje"), 'f', 6)));
        QVERIFY2(Equal(fen("sfje"), settled, kAmountScale), qPrintable(QString::number(fen("sfje"), 'f', 6)));
        QVERIFY2(Equal(fen("yhje"), reduced, kAmountScale), qPrintable(QString::number(fen("yhje"), 'f', 6)));
        // A row exists only when something is owed, and ZJJE + JSJE of the document's rows equals
        // the owed amount.
        QCOMPARE(count("ZW_ZWJL", "DJLX = ? AND DJID = ?", {kind, id}), IsZero(owed, kAmountScale) ? 0 : 1);
        QVERIFY(Equal(db->queryDouble(QStringLiteral("SELECT COALESCE(SUM(ZJJE + JSJE), 0) FROM ZW_ZWJL WHERE DJLX = ? AND DJID = ?"), {kind, id}),
                      owed, kAmountScale));
        // Every amount the ledgers and journals hold from settled money is whole fen.
        Rows r = db->exec(QStringLiteral("SELECT ZJJE, JSJE FROM ZW_ZWJL UNION ALL SELECT ZJJE, JSJE FROM ZW_ZWJLF "
                                         "UNION ALL SELECT skje, 0 FROM CW_JCJL UNION ALL SELECT fkje, 0 FROM CW_JCJL1"));
        while (r.next())
            for (int c = 0; c < 2; ++c) {
                const double v = r.value(c).toDouble();
                QVERIFY2(Equal(v, Round(v, kFenScale), kAmountScale), qPrintable(QString::number(v, 'f', 6)));
            }
        noBreaches();
    }

    void negativeStock()
    {
        receive(itemA, 2);
        receive(itemB, 5);
        // A has 2 and is asked for 3, which would leave −1. B has 5 and is asked for 1, which
        // leaves 4, so only A is named.
        const qint64 id = save(doc(21, {line(itemA, 3, 5), line(itemB, 1, 5)}));
        // Only the pair it lowers below zero is named.
        QCOMPARE(failure([&] { ApproveStockDocument(*db, admin, id); }), QStringLiteral(" 料号:A001 名称：螺丝 为负库存"));
        // The refused approval leaves header, lines and both balances as they were.
        QCOMPARE(col("dbjl", "sh", "ID", id).toInt(), 0);
        QCOMPARE(col("dbjlsub", "sub_sh", "sub_id", id).toInt(), 0);
        QCOMPARE(StockOf(*db, wh1, itemA), 2.0);
        QCOMPARE(StockOf(*db, wh1, itemB), 5.0);
        // With switch 5 on, the same approval goes through: A reaches −1 and B 4.
        setSwitch(5, true);
        ApproveStockDocument(*db, admin, id);
        QCOMPARE(StockOf(*db, wh1, itemA), -1.0);
        QCOMPARE(StockOf(*db, wh1, itemB), 4.0);
        setSwitch(5, false);
        // A receipt into a negative stock is no new fault.
        receive(itemA, 0.5);
        QCOMPARE(StockOf(*db, wh1, itemA), -0.5);

        // Cancelling a receipt whose goods were issued since.
        const qint64 in = receive(itemB, 10, wh2);
        approved(doc(23, {line(itemB, 8, 1)}, wh2));
        QCOMPARE(failure([&] { CancelStockDocumentApproval(*db, admin, in); }), QStringLiteral(" 料号:B001 名称：螺母 为负库存"));
        QCOMPARE(col("dbjl", "sh", "ID", in).toInt(), 1);
        QCOMPARE(StockOf(*db, wh2, itemB), 2.0);
        noBreaches();
    }

    void lastUnitsFromTwoWorkstations()
    {
        // One unit on hand and two drafts that each need it.
        receive(itemA, 1);
        const qint64 a = save(doc(21, {line(itemA, 1, 5)}));
        const qint64 b = save(doc(21, {line(itemA, 1, 5)}));
        QStringList errors;
        QMutex mutex;
        std::vector<std::thread> workers;
        for (qint64 id : {a, b})
            workers.emplace_back([&, id] {
                // Each thread works through its own connection, as a second workstation would.
                auto conn = test::connectAgain(*db);
                const QString e = failure([&] { ApproveStockDocument(*conn, admin, id); });
                QMutexLocker lock(&mutex);
                errors << e;
            });
        for (auto& t : workers)
            t.join();
        // Sorting puts the empty string of the success first, so the comparison needs exactly one
        // success and one negative-stock refusal, in either order.
        errors.sort();
        QCOMPARE(errors, (QStringList{QString(), QStringLiteral(" 料号:A001 名称：螺丝 为负库存")}));
        QCOMPARE(StockOf(*db, wh1, itemA), 0.0);
        QCOMPARE(count("dbjl", "DJLX = 21 AND sh = 1"), 1);
        noBreaches();
    }

    // A draft moves no average: its save costs its own lines at their place
    // and leaves the later lines alone.
    void draftCostsOnlyItsOwnLines()
    {
        // 10 at 4 on the day, 10 at 8 two days later, and a delivery of 5 three days later at the
        // average (40 + 80) / 20 = 6.
        receive(itemA, 10, wh1, 4);
        approved(doc(11, {line(itemA, 10, 8)}, wh1, day.addDays(2)));
        const qint64 later = approved(doc(21, {line(itemA, 5, 9)}, wh1, day.addDays(3)));
        const qint64 laterLine = col("dbjlsub", "autoid", "sub_id", later).toLongLong();
        QVERIFY(Equal(col("dbjlsub", "sub_cbj", "autoid", laterLine).toDouble(), 6, kPriceScale));
        // A wrong cost is planted on the later line, to show whether the draft's save touches it.
        db->exec(QStringLiteral("UPDATE dbjlsub SET sub_cbj = 99 WHERE autoid = ?"), {laterLine});
        const qint64 draft = save(doc(21, {line(itemA, 2, 9)}, wh1, day.addDays(1)));
        // The draft one day later is costed at 4, the only receipt before it. The later line keeps
        // the planted 99.
        QVERIFY(Equal(col("dbjlsub", "sub_cbj", "sub_id", draft).toDouble(), 4, kPriceScale));
        QVERIFY(Equal(col("dbjlsub", "sub_cbj", "autoid", laterLine).toDouble(), 99, kPriceScale));
        // Its approval moves the average and re-costs what follows.
        ApproveStockDocument(*db, admin, draft);
        // After approval the 2 leave at 4, so 8 × 4 = 32 remain. Adding 10 × 8 gives 112 over 18
        // units, which re-costs the later line.
        QVERIFY(Equal(col("dbjlsub", "sub_cbj", "autoid", laterLine).toDouble(), 112.0 / 18, kPriceScale));
        noBreaches();
    }

    // A delivery approved while a cost sheet of its item is being approved
    // waits for the sheet and takes its cost.
    void approvalWaitsForTheItemsCostSheet()
    {
        // itemA is switched to the fixed-cost method, so its cost comes from an approved cost
        // sheet.
        db->exec(QStringLiteral("UPDATE JC_WPINFO SET wp_cbhx = ? WHERE ID = ?"), {QString::fromUtf8(kFixedCostMethod), itemA});
        receive(itemA, 10);
        const qint64 out = save(doc(21, {line(itemA, 4, 9)}));
        CostSheetForm sheet = NewCostSheetForm(*db, itemA, admin);
        sheet.cost = 3;
        // Effective 30 days before the default day, so it covers the delivery's date.
        sheet.effective = day.addDays(-30);
        const qint64 sheetId = SaveCostSheet(*db, admin, sheet);
        QString e;
        std::thread worker;
        // The worker's approval starts inside the action that approves the sheet. The sleep keeps
        // that action open for a second, and the worker must finish after it and cost at the
        // sheet's 3.
        db->runAction([&] {
            ApproveCostSheet(*db, admin, sheetId);
            worker = std::thread([&] {
                auto conn = test::connectAgain(*db);
                e = failure([&] { ApproveStockDocument(*conn, admin, out); });
            });
            QThread::msleep(1000);  // the approval reaches the item and waits
        });
        // Joined after runAction returns, by which time the sheet's approval has ended.
        worker.join();
        QVERIFY2(e.isEmpty(), qPrintable(e));
        QVERIFY(Equal(col("dbjlsub", "sub_cbj", "sub_id", out).toDouble(), 3, kPriceScale));
        // No line of itemA is left off the cost its method gives.
        QVERIFY(LinesOffTheirCost(*db, itemA).isEmpty());
    }

    // Four workstations approve and cancel documents sharing items for a
    // while: no duplicate number or sequence, no forbidden negative stock,
    // and the balance equals the lines.
    void stressSharedItems()
    {
        receive(itemA, 30);
        receive(itemB, 30);
        QList<qint64> ids;
        for (int i = 0; i < 16; ++i) {
            // Kinds alternate between 13 and 21. itemA lines take 4, 5 or 6 by i % 3 and itemB
            // lines take 3, all drawn from the shared 30 of each.
            const int kind = i % 2 ? 21 : 13;
            ids << save(doc(kind, {line(itemA, 4 + i % 3, 2), line(itemB, 3, 2)}));
        }
        std::atomic<int> unexpected{0}, done{0};
        QString firstUnexpected;
        QMutex mutex;
        std::vector<std::thread> workers;
        for (int w = 0; w < 4; ++w)
            workers.emplace_back([&, w] {
                auto conn = test::connectAgain(*db);
                // Seeds 1..4 give each worker a different but repeatable order of documents.
                std::mt19937 rng(w + 1);
                for (int step = 0; step < 40; ++step) {
                    const qint64 id = ids[std::uniform_int_distribution<int>(0, int(ids.size()) - 1)(rng)];
                    // State is read and then acted on. Another worker may change it in between, so
                    // the two "already" refusals below are allowed.
                    const bool on = conn->queryInt(QStringLiteral("SELECT sh FROM dbjl WHERE ID = ?"), {id}) == 1;
                    const QString e = failure([&] {
                        if (on)
                            CancelStockDocumentApproval(*conn, admin, id);
                        else
                            ApproveStockDocument(*conn, admin, id);
                    });
                    // Another workstation got there first, or stock ran out.
                    if (!e.isEmpty() && !e.endsWith(QStringLiteral("为负库存")) && e != QStringLiteral("此单据已经审核，不能再次进行")
                        && e != QStringLiteral("已经取消单据，不能再次审核了")) {
                        QMutexLocker lock(&mutex);
                        if (unexpected++ == 0)
                            firstUnexpected = e;
                    }
                    // Successes are counted, and at least one must occur.
                    if (e.isEmpty())
                        ++done;
                }
            });
        for (auto& t : workers)
            t.join();
        QVERIFY2(unexpected == 0, qPrintable(firstUnexpected));
        QVERIFY(done > 0);
        noBreaches();
        for (const StockBalance& b : StockByWarehouseAndItem(*db))
            QVERIFY(!Less(b.quantity, 0, kQuantityScale));
        // No document number and no posting sequence may appear twice.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM (SELECT djbh FROM dbjl GROUP BY djbh HAVING COUNT(*) > 1) d")), 0);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM (SELECT sub_blxh FROM dbjlsub GROUP BY sub_blxh HAVING COUNT(*) > 1) d")), 0);
        // Header and lines agree on every document.
        QCOMPARE(count("dbjl", "EXISTS (SELECT 1 FROM dbjlsub WHERE sub_id = dbjl.ID AND sub_sh <> dbjl.sh)"), 0);
    }

    void returnsStayWithinTheDelivery()
    {
        receive(itemA, 20);
        const qint64 out = approved(doc(21, {line(itemA, 10, 5)}));
        const qint64 deliveryLine = col("dbjlsub", "autoid", "sub_id", out).toLongLong();
        // Builds a return linked to the delivery line, with orderId holding the delivery's id.
        auto ret = [&](double qty) {
            StockDocument r = doc(22, {line(itemA, qty, 5)});
            r.lines[0].orderId = out;  // the stored format: the delivery's id
            r.lines[0].linkedLineId = deliveryLine;
            return r;
        };
        const qint64 r1 = save(ret(6));
        // A saved return, even a draft, raises the delivery line's sub_thsl by its quantity.
        QCOMPARE(col("dbjlsub", "sub_thsl", "autoid", deliveryLine).toDouble(), 6.0);
        // 6 + 5 = 11 would exceed the 10 delivered, so the save is refused and sub_thsl stays 6.
        QCOMPARE(failure([&] { save(ret(5)); }), QStringLiteral("退货数量不能大于销售数量,请重新选单"));
        QCOMPARE(col("dbjlsub", "sub_thsl", "autoid", deliveryLine).toDouble(), 6.0);
        const qint64 r2 = save(ret(4));
        QCOMPARE(col("dbjlsub", "sub_thsl", "autoid", deliveryLine).toDouble(), 10.0);
        // Deleting r1 takes its 6 back: 10 − 6 = 4.
        DeleteStockDocument(*db, admin, r1);
        QCOMPARE(col("dbjlsub", "sub_thsl", "autoid", deliveryLine).toDouble(), 4.0);
        // The delivery id in sub_ddid is not taken for an order.
        QSet<qint64> orders, boughtFor;
        OrdersOfDocument(*db, r2, &orders, &boughtFor);
        QVERIFY(orders.isEmpty());

        // A delivery named by a return, even an unapproved one, keeps its approval.
        QCOMPARE(failure([&] { CancelStockDocumentApproval(*db, admin, out); }), QStringLiteral("已经有退货单据发生了，故不能反审"));
        QCOMPARE(col("dbjl", "sh", "ID", out).toInt(), 1);
        // Only an approved delivery line of the same item is returned.
        StockDocument other = ret(1);
        // The same link with another item is refused.
        other.lines[0].item = itemB;
        QCOMPARE(failure([&] { save(other); }), QStringLiteral("商品代号有改动不一致,不能保存!!"));
        const qint64 draft = save(doc(21, {line(itemA, 3, 5)}));
        StockDocument back = doc(22, {line(itemA, 1, 5)});
        back.lines[0].linkedLineId = col("dbjlsub", "autoid", "sub_id", draft).toLongLong();
        // A link to a draft delivery's line is refused, and only r2 remains of kind 22.
        QCOMPARE(failure([&] { save(back); }), QStringLiteral("所选单据没有审核"));
        QCOMPARE(count("dbjl", "DJLX = 22"), 1);
        DeleteStockDocument(*db, admin, draft);
        DeleteStockDocument(*db, admin, r2);
        // Cleanup runs returns first, then the delivery, before the invariants are checked.
        CancelStockDocumentApproval(*db, admin, out);
        noBreaches();
    }

    // A return of a delivery line posts after it and carries its cost: never
    // dated before it; on its day it posts after it, whatever the order of
    // entry (receipts otherwise sort before the day's issues). A receipt
    // before both, cancelled and approved again, moves the delivery's cost
    // and the return's with it in the same action, draft or approved.
    void linkedReturnCarriesItsDeliveryCost_data()
    {
        // Days after the delivery's date; −1 is the refused case.
        QTest::addColumn<int>("days");      // the return's date after the delivery's
        QTest::addColumn<bool>("approve");  // else saved as a draft
        QTest::addColumn<QString>("refusal");
        QTest::newRow("the day before") << -1 << false << QStringLiteral("退货日期不能早于发货日期");
        QTest::newRow("same day") << 0 << true << QString();
        QTest::newRow("same day, draft") << 0 << false << QString();
        QTest::newRow("next day") << 1 << true << QString();
    }
    void linkedReturnCarriesItsDeliveryCost()
    {
        QFETCH(int, days);
        QFETCH(bool, approve);
        QFETCH(QString, refusal);
        // 10 at 4 and 10 at 10 before the delivery give the average (40 + 100) / 20 = 7.
        approved(doc(11, {line(itemA, 10, 4)}, wh1, day.addDays(-2)));
        const qint64 earlier = approved(doc(11, {line(itemA, 10, 10)}, wh1, day.addDays(-1)));
        const qint64 out = approved(doc(21, {line(itemA, 4, 9)}));
        const qint64 outLine = col("dbjlsub", "autoid", "sub_id", out).toLongLong();
        // The return goes into wh2 while the delivery left wh1, yet it takes the delivery's cost.
        StockDocument back = doc(22, {line(itemA, 2, 9)}, wh2, day.addDays(days));
        back.lines[0].orderId = out;
        back.lines[0].linkedLineId = outLine;
        qint64 ret = 0;
        QCOMPARE(failure([&] { ret = approve ? approved(back) : save(back); }), refusal);
        if (!refusal.isEmpty()) {
            // A refused return writes no document and leaves the delivery line's sub_thsl at 0.
            QCOMPARE(count("dbjl", "DJLX = 22"), 0);
            QCOMPARE(col("dbjlsub", "sub_thsl", "autoid", outLine).toDouble(), 0.0);
            return;
        }
        const qint64 retLine = col("dbjlsub", "autoid", "sub_id", ret).toLongLong();
        // The return's posting sequence is above the delivery's. On the same day this reverses the
        // usual receipts-first order.
        QVERIFY(col("dbjlsub", "sub_blxh", "autoid", retLine).toLongLong() > col("dbjlsub", "sub_blxh", "autoid", outLine).toLongLong());
        const auto carried = [&](double cost) {
            QVERIFY(Equal(col("dbjlsub", "sub_cbj", "autoid", outLine).toDouble(), cost, kPriceScale));
            QVERIFY(Equal(col("dbjlsub", "sub_cbj", "autoid", retLine).toDouble(), cost, kPriceScale));
            noBreaches();
        };
        carried(7);
        // Without the receipt at 10, the average is 4, and the delivery and its return move there
        // together.
        CancelStockDocumentApproval(*db, admin, earlier);
        carried(4);
        ApproveStockDocument(*db, admin, earlier);
        carried(7);
        // A draft saved again keeps its place.
        if (!approve) {
            // A draft return's save keeps its sequence instead of taking a new one.
            const qint64 place = col("dbjlsub", "sub_blxh", "autoid", retLine).toLongLong();
            save(LoadStockDocument(*db, ret));
            QCOMPARE(col("dbjlsub", "sub_blxh", "autoid", retLine).toLongLong(), place);
        }
    }

    // A line without a warehouse (a draft whose header has none) is costed
    // among the lines without one, at its save as in the walks and the
    // check: no false breach. Approval asks for the warehouse.
    void lineWithoutWarehouse()
    {
        receive(itemA, 10, wh1, 5);
        StockDocument d = doc(21, {line(itemA, 2, 9)});
        d.warehouse = 0;
        const qint64 draft = save(d);
        // The header's empty warehouse is stored as 0 on the line.
        QCOMPARE(col("dbjlsub", "sub_ckid", "sub_id", draft).toLongLong(), 0);
        // Among lines without a warehouse nothing was received, so the draft's cost is 0.
        QVERIFY(IsZero(col("dbjlsub", "sub_cbj", "sub_id", draft).toDouble(), kPriceScale));
        noBreaches();
        // A back-dated receipt into wh1 re-costs wh1 lines. The line without a warehouse stays as
        // costed, and the check agrees.
        approved(doc(11, {line(itemA, 10, 8)}, wh1, day.addDays(-1)));
        noBreaches();
        // Approval refuses a document without a warehouse.
        QCOMPARE(failure([&] { ApproveStockDocument(*db, admin, draft); }), QStringLiteral("仓库代号不能为空"));
    }

    // Returns against a sales order line never exceed its approved
    // deliveries: two lines of one document, a second document, and a return
    // of a delivery line drawn from it all count; the document's own lines
    // are not counted twice when it is saved again.
    void returnsStayWithinTheOrderLine()
    {
        receive(itemA, 20);
        // The order and its line of 10 are inserted directly, with shzt 1 as approved.
        const qint64 order = row(QStringLiteral("XS_DD"), {{"djlx", 1}, {"DWID", customer}, {"DJBH", "DD1"}, {"shzt", 1}});
        const qint64 orderLine = row(QStringLiteral("XS_DDSUB"), {{"SUB_FID", order}, {"SUB_WPID", itemA}, {"SUB_DDSL", 10}});
        StockDocument drawn = doc(21, {line(itemA, 4, 5)});
        drawn.lines[0].orderId = order;
        drawn.lines[0].orderLineId = orderLine;
        // 4 delivered and approved against the order line.
        const qint64 out = approved(drawn);
        drawn.lines[0].quantity = 5;
        // Only approved deliveries count against the order line, so 4 stays the limit for returns.
        save(drawn);  // not approved: nothing to return from it
        auto ret = [&](const QList<double>& quantities) {
            StockDocument r = doc(22, {});
            for (double q : quantities) {
                r.lines << line(itemA, q, 5);
                r.lines.last().orderId = order;
                r.lines.last().orderLineId = orderLine;
            }
            return r;
        };
        const QString refused = QStringLiteral("退货数量不能大于订单已发货数量,请重新选单");
        // Two lines of 3 and 2 make 5 > 4, so the save is refused and no return line is written.
        QCOMPARE(failure([&] { save(ret({3, 2})); }), refused);
        QCOMPARE(count("dbjlsub", "sub_djlx = 22"), 0);
        const qint64 first = save(ret({3}));
        // 3 already returned plus 2 is 5 > 4, so refused. The next save, of 1, reaches exactly 4.
        QCOMPARE(failure([&] { save(ret({2})); }), refused);
        const qint64 second = save(ret({1}));
        StockDocument again = LoadStockDocument(*db, first);
        // The re-save keeps the id and does not count its own 3 twice, so SUB_THSL stays 4.
        QCOMPARE(save(again), first);
        QVERIFY(Equal(col("XS_DDSUB", "SUB_THSL", "AUTOID", orderLine).toDouble(), 4, kQuantityScale));

        DeleteStockDocument(*db, admin, second);
        StockDocument back = doc(22, {line(itemA, 1, 5)});
        back.lines[0].orderId = out;
        back.lines[0].linkedLineId = col("dbjlsub", "autoid", "sub_id", out).toLongLong();
        // After deleting the second return, 3 remain. A return of the drawn delivery's line adds
        // 1, reaching 4, so a further 1 is refused.
        save(back);
        QCOMPARE(failure([&] { save(ret({1})); }), refused);
        noBreaches();
    }

    void orderLinks()
    {
        const qint64 order = row(QStringLiteral("XS_DD"), {{"djlx", 1}, {"DWID", customer}, {"DJBH", "DD1"}, {"shzt", 1}});
        const qint64 orderLine = row(QStringLiteral("XS_DDSUB"), {{"SUB_FID", order}, {"SUB_WPID", itemA}, {"SUB_DDSL", 10}});
        const qint64 draft = row(QStringLiteral("XS_DD"), {{"djlx", 1}, {"DWID", customer}, {"DJBH", "DD2"}, {"shzt", 0}});
        const qint64 draftLine = row(QStringLiteral("XS_DDSUB"), {{"SUB_FID", draft}, {"SUB_WPID", itemA}, {"SUB_DDSL", 10}});
        // Nothing was received, so switch 5 lets the delivery below be approved.
        setSwitch(5, true);
        auto drawn = [&](qint64 o, qint64 ol, qint64 item) {
            StockDocument d = doc(21, {line(item, 4, 5)});
            d.lines[0].orderId = o;
            d.lines[0].orderLineId = ol;
            return d;
        };
        QCOMPARE(failure([&] { save(drawn(order, orderLine, itemB)); }), QStringLiteral("商品代号有改动不一致,不能保存!!"));
        // A line drawn from an unapproved order is refused.
        QCOMPARE(failure([&] { save(drawn(draft, draftLine, itemA)); }), QStringLiteral("包括了没有审核的订单，不能保存"));
        const qint64 out = approved(drawn(order, orderLine, itemA));
        const qint64 outLine = col("dbjlsub", "autoid", "sub_id", out).toLongLong();
        // A return finds the order through the delivery line it returns.
        StockDocument r = doc(22, {line(itemA, 1, 5)});
        // The return holds the delivery's id, yet OrdersOfDocument reaches the order through the
        // linked delivery line.
        r.lines[0].orderId = out;
        r.lines[0].linkedLineId = outLine;
        const qint64 ret = save(r);
        // A purchase receipt bought for the sales order line.
        StockDocument p = doc(11, {line(itemA, 1, 5)});
        // A purchase receipt linked to the sales order line reports that order in boughtFor, not
        // in orders.
        p.lines[0].linkedLineId = orderLine;
        const qint64 in = save(p);
        QSet<qint64> orders, boughtFor;
        OrdersOfDocument(*db, out, &orders, &boughtFor);
        QCOMPARE(orders, QSet<qint64>{order});
        orders.clear();
        OrdersOfDocument(*db, ret, &orders, &boughtFor);
        QCOMPARE(orders, QSet<qint64>{order});
        QVERIFY(boughtFor.isEmpty());
        orders.clear();
        OrdersOfDocument(*db, in, &orders, &boughtFor);
        QVERIFY(orders.isEmpty());
        QCOMPARE(boughtFor, QSet<qint64>{order});
    }

    // Through the collaborators: a delivery generated from a sales order
    // completes it, its ledger row holds what the customer still owes, and
    // cancelling takes both back; a force-completed order refuses postings.
    void orderDeliveryLedgerAndPrices()
    {
        receive(itemA, 50);
        receive(itemB, 50);
        OrderForm order = NewOrderForm(*db, admin, OrderKind::Sales);
        order.unitId = customer;
        order.date = day;
        order.warehouseId = wh1;
        order.customerOrderNo = QStringLiteral("PO-1");
        order.currency = QStringLiteral("RMB");
        order.deliveryDate = day.addDays(10);
        for (qint64 it : {itemA, itemB}) {
            OrderLineForm l;
            l.itemId = it;
            l.quantity = 10;
            l.price = 5;
            l.amount = 50;
            order.lines << l;
        }
        const qint64 orderId = loud([&] { return SaveOrder(*db, admin, order, true); });
        // The draft made from the order carries both order lines into the stock document.
        StockDocument d = StockDocumentFromDraft(DraftFromOrder(*db, admin, OrderKind::Sales, orderId));
        QCOMPARE(d.lines.size(), 2);
        d.paid = 20;
        d.discount = 5;
        const qint64 out = approved(d);
        // Approving the delivery of the full order sets the order's completion marker wcbz.
        QCOMPARE(col("XS_DD", "wcbz", "ID", orderId).toString(), QStringLiteral("正常完成"));
        QCOMPARE(count("ZW_ZWJL", "DJLX = 21 AND DJID = ?", {out}), 1);
        // The lines total 2 × 50 = 100; the ledger holds 100 − 20 paid − 5 discount = 75.
        QCOMPARE(db->queryDouble(QStringLiteral("SELECT ZJJE FROM ZW_ZWJL WHERE DJLX = 21 AND DJID = ?"), {out}), 75.0);
        QCOMPARE(count("CW_JCJL", "fid = ?", {out}), 2);
        QCOMPARE(count("JC_KHWPZL", "ly = '自动' AND djid = ?", {out}), 2);

        // Cancelling clears the marker and removes the ledger, journal and automatic price rows
        // this approval wrote.
        CancelStockDocumentApproval(*db, admin, out);
        QCOMPARE(col("XS_DD", "wcbz", "ID", orderId).toString(), QString());
        QCOMPARE(count("ZW_ZWJL", "DJLX = 21 AND DJID = ?", {out}), 0);
        QCOMPARE(count("CW_JCJL", "fid = ?", {out}), 0);
        QCOMPARE(count("JC_KHWPZL", "ly = '自动' AND djid = ?", {out}), 0);

        ForceCompleteOrder(*db, admin, orderId);
        const QString number = col("XS_DD", "DJBH", "ID", orderId).toString();
        // A force-completed order refuses the approval, and the message carries the order's
        // number. Stock stays at the 50 received.
        QCOMPARE(failure([&] { ApproveStockDocument(*db, admin, out); }), QStringLiteral("单据编号：") + number + QStringLiteral(" 强制完成"));
        QCOMPARE(col("dbjl", "sh", "ID", out).toInt(), 0);
        QCOMPARE(StockOf(*db, wh1, itemA), 50.0);
        noBreaches();
    }

    // "我的单据" deletes through the document service, with its refusals.
    void registerDeletesThroughTheService()
    {
        // Deleters are registered first, so DeleteRegisteredDocument can hand kind-11 entries to
        // the document service.
        RegisterStockDocumentDeleters();
        const auto registerRow = [&](qint64 id) {
            // The register row of a kind-11 document, 0 when there is none.
            return db->queryInt(QStringLiteral("SELECT autoid FROM MYDJINFO WHERE DJID = ? AND DJLX = 11"), {id});
        };
        const qint64 draft = save(doc(11, {line(itemA, 3, 5)}));
        QVERIFY(registerRow(draft));
        DeleteRegisteredDocument(*db, admin, registerRow(draft));
        QCOMPARE(count(QStringLiteral("dbjl"), QStringLiteral("ID = ?"), {draft}), 0);
        QCOMPARE(count(QStringLiteral("MYDJINFO"), QStringLiteral("DJID = ?"), {draft}), 0);

        const qint64 posted = receive(itemA, 2);
        // An approved document's register entry refuses the delete, and both the document and its
        // entry remain.
        QVERIFY(!test::failure([&] { DeleteRegisteredDocument(*db, admin, registerRow(posted)); }).isEmpty());
        QCOMPARE(count(QStringLiteral("dbjl"), QStringLiteral("ID = ?"), {posted}), 1);
        QCOMPARE(count(QStringLiteral("MYDJINFO"), QStringLiteral("DJID = ?"), {posted}), 1);
    }

    void approvalNeedsTheKindsPermission()
    {
        receive(itemA, 5);
        const qint64 id = save(doc(21, {line(itemA, 1, 5)}));
        // A session with user id 7 and the last flag false, holding no rights yet. The denial
        // names the kind's approval right.
        const Session clerk{7, QStringLiteral("张三"), QStringLiteral("007"), QString(), false};
        const QString denied = QStringLiteral("无此权限: 销售出库单审核");
        QCOMPARE(failure([&] { ApproveStockDocument(*db, clerk, id); }), denied);
        QCOMPARE(failure([&] { SaveAndApproveStockDocument(*db, clerk, doc(21, {line(itemA, 1, 5)})); }), denied);
        // The refused save-and-approve wrote nothing, so only the first delivery exists.
        QCOMPARE(count("dbjl", "DJLX = 21"), 1);
        // The grant of another kind does not help; his own kind's does.
        row(QStringLiteral("SYS_CZYQXB1"), {{"qxmc", "采购入库单审核"}, {"ryid", 7}, {"qxzt", 1}});
        QCOMPARE(failure([&] { ApproveStockDocument(*db, clerk, id); }), denied);
        row(QStringLiteral("SYS_CZYQXB1"), {{"qxmc", "销售出库单审核"}, {"ryid", 7}, {"qxzt", 1}});
        ApproveStockDocument(*db, clerk, id);
        // Approval writes the approving session's name, not the maker's.
        QCOMPARE(col("dbjl", "shy", "ID", id).toString(), QStringLiteral("张三"));
        CancelStockDocumentApproval(*db, clerk, id);
        // The right follows the approval definition's control name.
        db->exec(QStringLiteral("UPDATE SYS_SHQXB SET kjmc = '出库审批' WHERE DJBH = 'XSD001'"));
        QCOMPARE(failure([&] { ApproveStockDocument(*db, clerk, id); }), QStringLiteral("无此权限: 出库审批"));
        row(QStringLiteral("SYS_CZYQXB1"), {{"qxmc", "出库审批"}, {"ryid", 7}, {"qxzt", 1}});
        ApproveStockDocument(*db, clerk, id);
        CancelStockDocumentApproval(*db, clerk, id);
        // Saving needs the entry window's command, not the approval right.
        QCOMPARE(failure([&] { SaveStockDocument(*db, clerk, doc(21, {line(itemA, 1, 5)})); }), QStringLiteral("无此权限"));
        row(QStringLiteral("SYS_CZYQXB1"), {{"qxmc", "act_xsd_ok"}, {"ryid", 7}, {"qxzt", 1}});
        QVERIFY(SaveStockDocument(*db, clerk, doc(21, {line(itemA, 1, 5)})) > 0);
        // The clerk's approvals and cancellations leave the original document's maker as admin.
        QCOMPARE(col("dbjl", "zdr", "ID", id).toString(), admin.name);
    }

    void invoiceLinesFollowOnlyARealPreviousLine()
    {
        const qint64 invoiced = row(QStringLiteral("KPSUB"), {{"FID", 1}, {"fdhsubid", 55}});
        const qint64 typed = row(QStringLiteral("KPSUB"), {{"FID", 1}, {"fdhsubid", 0}});
        StockDocument d = doc(11, {line(itemA, 1, 5), line(itemB, 1, 5)});
        // Only the first line carries previous id 55; the second carries none.
        d.lines[0].previousId = 55;
        // A save between keeps the previous id for the approval.
        const qint64 id = save(d);
        save(LoadStockDocument(*db, id));
        ApproveStockDocument(*db, admin, id);
        const QStringList ids = test::columnOf(*db, "SELECT autoid FROM dbjlsub WHERE sub_id = ? ORDER BY sub_xh1", {id}, "autoid");
        // Approval points the invoice line that followed 55 at the new line's autoid. The typed
        // line keeps 0.
        QCOMPARE(col("KPSUB", "fdhsubid", "AUTOID", invoiced).toString(), ids[0]);
        QCOMPARE(col("KPSUB", "fdhsubid", "AUTOID", typed).toLongLong(), 0);
        // The approved line's sub_dyautoid holds its own autoid.
        QCOMPARE(col("dbjlsub", "sub_dyautoid", "autoid", ids[0].toLongLong()).toString(), ids[0]);
    }

    void openingStockIsSavedApproved()
    {
        // A kind-0 document into wh2. The second line's zero quantity is allowed for this kind.
        StockDocument d = doc(0, {line(itemA, 8, 3), line(itemB, 0, 3)}, wh2);
        const qint64 id = save(d);
        // Saved already approved, with the line's cost equal to its price of 3.
        QCOMPARE(col("dbjl", "sh", "ID", id).toInt(), 1);
        QCOMPARE(col("dbjlsub", "sub_cbj", "sub_wpid", itemA).toDouble(), 3.0);
        QCOMPARE(StockOf(*db, wh2, itemA), 8.0);
        StockDocument again = LoadStockDocument(*db, id);
        again.lines[0].quantity = 6;
        // A re-save of the approved document moves stock from 8 to 6 at once.
        save(again);
        QCOMPARE(StockOf(*db, wh2, itemA), 6.0);
        // Cancelling is refused for this kind, yet deleting is allowed and takes the 6 away.
        QCOMPARE(failure([&] { CancelStockDocumentApproval(*db, admin, id); }), QStringLiteral("此单据不能取消审核"));
        DeleteStockDocument(*db, admin, id);
        QCOMPARE(StockOf(*db, wh2, itemA), 0.0);
        noBreaches();
    }

    // Stock documents of the production kinds carry the number their
    // production document gives and leave its registers alone.
    void productionKindsKeepTheirRegisters()
    {
        receive(itemA, 10);
        // A requisition id of 900, with kind-301 register rows inserted directly for it.
        const qint64 requisition = 900;
        row(QStringLiteral("MYDJINFO"), {{"djid", requisition}, {"djlx", 301}});
        row(QStringLiteral("JC_DJQXB"), {{"djid", requisition}, {"djlx", 301}});
        StockDocument d = doc(301, {line(itemA, 4, 2)});
        d.number = QStringLiteral("LL-1");
        d.requisition = requisition;
        // The given number is kept instead of a generated one.
        const qint64 id = approved(d);
        QCOMPARE(col("dbjl", "djbh", "ID", id).toString(), QStringLiteral("LL-1"));
        QCOMPARE(StockOf(*db, wh1, itemA), 6.0);
        CancelStockDocumentApproval(*db, admin, id);
        DeleteStockDocument(*db, admin, id);
        // Both register rows of kind 301 remain after the document is cancelled and deleted.
        QCOMPARE(count("MYDJINFO", "djlx = 301"), 1);
        QCOMPARE(count("JC_DJQXB", "djlx = 301"), 1);
        QCOMPARE(StockOf(*db, wh1, itemA), 10.0);
    }

    void balanceInvariantAndRepair()
    {
        receive(itemA, 4);
        receive(itemB, 3, wh2);
        noBreaches();
        // One balance row is made wrong and another removed, so the check reports two breaches.
        db->exec(QStringLiteral("UPDATE hl_stock_balance SET quantity = 9 WHERE wpid = ?"), {itemA});
        db->exec(QStringLiteral("DELETE FROM hl_stock_balance WHERE wpid = ?"), {itemB});
        QCOMPARE(CheckStockBalance(*db).size(), 2);
        // Rebuilds the balance from the approved lines, which restores 4 and 3.
        RebuildStockBalance(*db);
        noBreaches();
        QCOMPARE(StockOf(*db, wh1, itemA), 4.0);
        QCOMPARE(StockOf(*db, wh2, itemB), 3.0);
    }

    void upgradeFillsTheBalance()
    {
        receive(itemA, 4);
        receive(itemB, 2, wh2);
        save(doc(13, {line(itemA, 7, 1)}));
        // Dropping the table and setting the version to 2 makes ensureSchema run the upgrade from
        // version 2.
        db->execRaw(QStringLiteral("DROP TABLE hl_stock_balance"));
        db->exec(QStringLiteral("UPDATE hl_schema SET version = 2"));
        QCOMPARE(db::ensureSchema(*db).fromVersion, 2);
        // The refilled balance counts only approved lines. The kind-13 draft of 7 leaves itemA at
        // 4, and there are just two balance rows.
        QCOMPARE(StockOf(*db, wh1, itemA), 4.0);
        QCOMPARE(StockOf(*db, wh2, itemB), 2.0);
        QCOMPARE(StockByWarehouseAndItem(*db).size(), 2);
        noBreaches();
    }

    // Random save, approve, cancel and delete, back-dated ones among them,
    // on a few items and warehouses; after every step the balance, the costs,
    // the ledgers and the orders equal a computation from scratch, and
    // cancelling everything returns stock and ledgers to where they started.
    void randomisedSequences()
    {
        // A fixed seed makes the random sequence the same on every run.
        std::mt19937 rng(20241215);
        const QList<qint64> items{itemA, itemB, item(QStringLiteral("C001"), QStringLiteral("垫片"))};
        // A cost price values what a stock-take finds of an item not yet received.
        db->exec(QStringLiteral("UPDATE JC_WPINFO SET WP_CBJG = 3"));
        const QList<int> kinds{11, 12, 13, 21, 22, 23, 61, 62};
        QList<qint64> docs;
        const QSet<QString> expected{QStringLiteral("此单据已经审核，不能再次进行"), QStringLiteral("已经取消单据，不能再次审核了"),
                                     QStringLiteral("当前单据已经审核不能删除"), QStringLiteral("已经有开票单据发生了，故不能反审"),
                                     QStringLiteral("退货数量超过了未开票数量，请先冲减发票"),
                                     QStringLiteral("已经有退货单据发生了，故不能反审"), QStringLiteral("已经有退货单据发生了，故不能删除")};
        // Returns 0..n−1 from the stock generator.
        auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
        // So do the returns of deliveries.
        std::mt19937 returnRng(20250611);
        auto pickReturn = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(returnRng)); };
        // Money documents draw from a generator of their own, so the stock
        // steps stay what they were.
        std::mt19937 moneyRng(20261214);
        auto pickMoney = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(moneyRng)); };
        QList<qint64> accounts, money, transfers;
        // Three accounts of type Y, for money documents and transfers.
        for (const char* name : {"现金", "工商银行", "建设银行"})
            accounts << row(QStringLiteral("JC_ZKINFO"), {{"zk_mc", QString::fromUtf8(name)}, {"zk_lx", "Y"}});
        for (int step = 0; step < 120; ++step) {
            randomMoneyStep(pickMoney, accounts, money, transfers);
            // With no documents only action 0 is possible. Otherwise 0 and 4 create (two in five),
            // 1 approves, 2 cancels and 3 deletes.
            const int action = pick(docs.isEmpty() ? 1 : 5);
            if (action == 0 || action == 4) {
                QList<StockLine> lines;
                // 1..3 lines, each with quantity 1..9 and price 1..5 on one of the three items.
                for (int l = 0, n = 1 + pick(3); l < n; ++l)
                    lines << line(items[pick(items.size())], 1 + pick(9), 1 + pick(5));
                const int kind = kinds[pick(kinds.size())];
                // Any of the eight kinds, either warehouse, dated from 15 days before to 14 after,
                // so back-dated postings occur.
                const StockDocument d = doc(kind, lines, pick(2) ? wh1 : wh2, day.addDays(pick(30) - 15));
                qint64 id = 0;
                const QString e = failure([&] { id = pick(2) ? save(d) : approved(d); });
                QVERIFY2(e.isEmpty() || e.endsWith(QStringLiteral("为负库存")) || expected.contains(e), qPrintable(e));
                if (id)
                    docs << id;
            } else {
                const qint64 id = docs[pick(docs.size())];
                QString e;
                if (action == 1)
                    e = failure([&] { ApproveStockDocument(*db, admin, id); });
                else if (action == 2)
                    e = failure([&] { CancelStockDocumentApproval(*db, admin, id); });
                else {
                    e = failure([&] { DeleteStockDocument(*db, admin, id); });
                    if (e.isEmpty())
                        docs.removeAll(id);
                }
                QVERIFY2(e.isEmpty() || expected.contains(e) || e.endsWith(QStringLiteral("为负库存")), qPrintable(e));
            }
            // A stock-take every 12th step, an invoice step every 3rd and a linked return every
            // 4th.
            if (step % 12 == 11)
                randomStockTake(pick, docs);
            if (step % 3 == 2)
                randomInvoiceStep(pick);
            if (step % 4 == 1)
                randomLinkedReturn(pickReturn, docs);
            // After every step the invariants, the replayed costs and the non-negative balances
            // must all hold.
            noBreaches();
            costsAsReplayed();
            for (const StockBalance& b : StockByWarehouseAndItem(*db))
                QVERIFY2(!Less(b.quantity, 0, kQuantityScale), "negative stock while parameter 5 is off");
        }
        // At least one approved return carrying a delivery-line link must have been made, so that
        // path was exercised.
        QVERIFY(count("dbjlsub", "sub_djlx = 22 AND sub_sh = 1 AND sub_xsddsubid > 0") > 0);
        // Invoices go first, since they can refuse cancellations and returns.
        for (const QString& id : test::columnOf(*db, QStringLiteral("SELECT ID FROM KP"), {}, QStringLiteral("ID")))
            DeleteInvoice(*db, admin, id.toLongLong());
        // The returns of deliveries go first: their deliveries cannot be
        // cancelled while they stand, and the goods may have gone out again.
        setSwitch(5, true);
        for (const QString& id : test::columnOf(*db, QStringLiteral("SELECT DISTINCT sub_id FROM dbjlsub WHERE sub_djlx = 22 AND sub_xsddsubid > 0"),
                                                {}, QStringLiteral("sub_id"))) {
            if (col("dbjl", "sh", "ID", id.toLongLong()).toInt() == 1)
                CancelStockDocumentApproval(*db, admin, id.toLongLong());
            DeleteStockDocument(*db, admin, id.toLongLong());
        }
        setSwitch(5, false);
        // Cancel everything, issues before the receipts they need.
        for (int direction : {-1, 1}) {
            const QStringList open = test::columnOf(*db, QStringLiteral("SELECT DISTINCT sub_id FROM dbjlsub WHERE sub_sh = 1 AND sub_fg = ?"),
                                                    {direction}, QStringLiteral("sub_id"));
            for (const QString& id : open)
                CancelStockDocumentApproval(*db, admin, id.toLongLong());
        }
        QCOMPARE(count("dbjl", "sh = 1"), 0);
        // Approved money documents and transfers are cancelled too, so their ledgers empty.
        for (const QString& id : test::columnOf(*db, QStringLiteral("SELECT ID FROM sfd WHERE SH = 1"), {}, QStringLiteral("ID")))
            CancelMoneyDocumentApproval(*db, admin, id.toLongLong());
        for (const QString& id : test::columnOf(*db, QStringLiteral("SELECT ID FROM QL_TXZZ WHERE SH = 1"), {}, QStringLiteral("ID")))
            CancelTransferApproval(*db, admin, id.toLongLong());
        // Both kinds must have been made, so the emptiness below means something.
        QVERIFY(count("sfd") > 0 && count("QL_TXZZ") > 0);
        // With everything cancelled, both ledgers, both journals and the automatic price rows are
        // empty and every balance is zero.
        QCOMPARE(count("ZW_ZKJL"), 0);
        QCOMPARE(count("ZW_ZWJLF"), 0);
        for (const StockBalance& b : StockByWarehouseAndItem(*db))
            QVERIFY(IsZero(b.quantity, kQuantityScale));
        for (const QString& t : {QStringLiteral("ZW_ZWJL"), QStringLiteral("CW_JCJL"), QStringLiteral("CW_JCJL1")})
            QCOMPARE(count(t), 0);
        QCOMPARE(count("JC_KHWPZL", "ly = '自动' AND khlb = 'G'"), 0);
        noBreaches();
    }
};

HANLIN_TEST_MAIN(TstDocuments)
#include "tst_documents.moc"
