// Stock-take: the snapshot of book quantities, counting, the adjustment into
// loss and overflow documents (once per date and warehouse, at the cost of
// the date, refused on a stale snapshot) and deletion.
#include "data/amounts.h"
#include "data/error.h"
#include "db/schema.h"
#include "stock/costsheets.h"
#include "stock/documents.h"
#include "stock/invariants.h"
#include "stock/stocktake.h"
#include "testdb.h"

#include <QMutex>
#include <QTest>
#include <thread>

using namespace hl;
using hl::test::failure;

// Each test gets a fresh database through init, holding two warehouses, items A, B and C and a
// group item G. The sys_xtcs rows 5 and 6 are set to 0 there; itemWithoutAnyCost sets 6 to 1 so
// that zero prices are accepted.
class TstStockTake : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    Session admin{1, QStringLiteral("管理员"), QStringLiteral("001"), QString(), true};
    qint64 wh1 = 0, wh2 = 0, itemA = 0, itemB = 0, itemC = 0;
    // The stock-take date used throughout: approved moves on or before it enter the book, later
    // ones do not.
    const QDate day{2024, 3, 15};

    qint64 row(const QString& table, const QList<QPair<QString, QVariant>>& values) { return test::insertRow(*db, table, values); }
    // mark is stored in WP_SFXJ, where "*" marks a group, and method in wp_cbhx; item F in the
    // adjustment test passes a different method and takes its cost from a cost sheet.
    qint64 item(const QString& no, const QString& mark = QString(), const QString& method = QStringLiteral("移动加权平均法"))
    {
        return row(QStringLiteral("JC_WPINFO"), {{"WP_NO", no}, {"WP_MC", no}, {"WP_CCBM", no}, {"WP_SFXJ", mark}, {"wp_cbhx", method}});
    }
    // The table and condition are pasted into the SQL text; only values are bound.
    qint64 count(const QString& table, const QString& where = QStringLiteral("1 = 1"), const QVariantList& values = {})
    {
        return db->queryInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), values);
    }
    // Logs an Error's text as a warning and rethrows it, so a helper's unexpected failure shows
    // its message before QtTest reports the exception; f must return a value, which is why void
    // calls return 0.
    template <class F>
    static auto loud(F&& f)
    {
        try {
            return f();
        } catch (const Error& e) {
            qWarning("%s", qPrintable(e.text()));
            throw;
        }
    }
    // An approved document of one line.
    qint64 move(int kind, qint64 item, double qty, double price, const QDate& date, qint64 warehouse = 0, bool approve = true)
    {
        // warehouse 0 stands for wh1; with approve false the document is only saved and stays out
        // of the book.
        StockDocument d;
        d.kind = kind;
        d.date = date;
        d.warehouse = warehouse ? warehouse : wh1;
        StockLine l;
        l.item = item;
        l.quantity = qty;
        l.price = price;
        l.cost = price;
        l.amount = qty * price;
        d.lines << l;
        return loud([&] { return approve ? SaveAndApproveStockDocument(*db, admin, d) : SaveStockDocument(*db, admin, d); });
    }
    // Returns a default row when the item has none on that date; callers check r.id > 0 where that
    // matters.
    StockTakeRow rowOf(qint64 warehouse, qint64 item)
    {
        for (const StockTakeRow& r : StockTakeRows(*db, day, warehouse))
            if (r.item == item)
                return r;
        return {};
    }
    // Sets the counted quantity on the item's row for day, failing loudly if it is refused.
    void count(qint64 warehouse, qint64 item, double counted) { loud([&] { SetCountedQuantity(*db, admin, rowOf(warehouse, item).id, counted); return 0; }); }
    StockTakeAdjustment adjust(qint64 warehouse) { return loud([&] { return AdjustStockTake(*db, admin, day, warehouse); }); }
    void noBreaches()
    {
        const auto breaches = CheckStockInvariants(*db);
        if (!breaches.isEmpty())
            QFAIL(qPrintable(breaches.first().detail));
    }

private slots:
    void init()
    {
        db = test::fresh();
        loud([&] {
            wh1 = row(QStringLiteral("JC_CKINFO"), {{"CK_NO", "01"}, {"CK_MC", "成品库"}});
            wh2 = row(QStringLiteral("JC_CKINFO"), {{"CK_NO", "02"}, {"CK_MC", "原料库"}});
            itemA = item(QStringLiteral("A"));
            itemB = item(QStringLiteral("B"));
            itemC = item(QStringLiteral("C"));
            item(QStringLiteral("G"), QStringLiteral("*"));  // a group takes no row
            for (int id : {5, 6})
                db->exec(QStringLiteral("UPDATE sys_xtcs SET value1 = 0 WHERE ID = ?"), {id});
            return 0;
        });
    }
    void cleanup() { db.reset(); }

    void snapshotTakesApprovedBookUpToTheDate()
    {
        // wh1 item A: receipt 5 minus issue 2 gives book 3; the later receipt and B's unapproved
        // document add nothing.
        move(13, itemA, 5, 4, day.addDays(-2));
        move(23, itemA, 2, 4, day.addDays(-1));  // an issue of 2
        move(13, itemA, 10, 10, day.addDays(1));               // after the date
        move(13, itemB, 7, 3, day, wh2, false);                // not approved
        move(13, itemC, 4, 2, day, wh2);                       // on the date itself
        // Two warehouses times three items A, B, C gives 6 rows; the group G gets none.
        QCOMPARE(loud([&] { return CreateStockTake(*db, admin, day); }), 6);
        struct Case { qint64 warehouse, item; double book; } cases[] = {
            {wh1, itemA, 3}, {wh1, itemB, 0}, {wh1, itemC, 0}, {wh2, itemA, 0}, {wh2, itemB, 0}, {wh2, itemC, 4}};
        for (const Case& c : cases) {
            const StockTakeRow r = rowOf(c.warehouse, c.item);
            QVERIFY(r.id > 0);
            QVERIFY(Equal(r.book, c.book, kQuantityScale));
            // A fresh row starts counted at its book, so the difference is zero.
            QVERIFY(Equal(r.counted, c.book, kQuantityScale));
            QVERIFY(IsZero(r.difference, kQuantityScale));
        }
        QCOMPARE(StockTakeRows(*db, day).size(), 6);
        QCOMPARE(StockTakeDates(*db), QList<QDate>{day});
        QVERIFY(StockTakeStaleItems(*db, day, wh1).isEmpty());

        // A second creation for the date adds nothing.
        QCOMPARE(failure([&] { CreateStockTake(*db, admin, day); }), QStringLiteral("已经生成盘点档"));
        // The refused second creation left the row count at 6.
        QCOMPARE(count("CK_PDDA"), 6);

        // Counting sets the difference; a negative count is refused.
        count(wh1, itemA, 1);
        // Counted 1 against book 3 gives a difference of -2.
        QVERIFY(Equal(rowOf(wh1, itemA).difference, -2, kQuantityScale));
        QCOMPARE(failure([&] { SetCountedQuantity(*db, admin, rowOf(wh1, itemB).id, -1); }), QStringLiteral("盘点数量不能为负数"));
        // The refused negative count leaves B's counted quantity at its book of 0.
        QVERIFY(IsZero(rowOf(wh1, itemB).counted, kQuantityScale));
    }

    void creationWithNothingToCountWritesNothing()
    {
        db->exec(QStringLiteral("DELETE FROM JC_WPINFO WHERE ID > 0"));
        QCOMPARE(failure([&] { CreateStockTake(*db, admin, day); }), QStringLiteral("没有可盘点的物品"));
        QCOMPARE(count("hl_stocktake"), 0);
        QVERIFY(StockTakeDates(*db).isEmpty());
        // The date stays free for a later creation.
        item(QStringLiteral("A2"));
        // Two warehouses times the one new item A2 gives 2 rows.
        QCOMPARE(loud([&] { return CreateStockTake(*db, admin, day); }), 2);
    }

    void adjustmentBooksLossAndOverflowAtTheCostOfTheDate()
    {
        // F is valued by the approved cost sheet of 6.5, effective 30 days before day, not by its
        // receipt price of 9.
        const qint64 fixed = item(QStringLiteral("F"), QString(), QStringLiteral("设定成本"));
        const qint64 sheet = loud([&] {
            auto s = NewCostSheetForm(*db, fixed, admin);
            s.cost = 6.5;
            s.effective = day.addDays(-30);
            s.entered = day.addDays(-30);
            return SaveCostSheet(*db, admin, s);
        });
        ApproveCostSheet(*db, admin, sheet);
        // Receipts up to day: 5 at 4 and 5 at 6, an average of 5; the receipt at 50 after the date
        // is excluded.
        move(13, itemA, 5, 4, day.addDays(-2));
        move(13, itemA, 5, 6, day.addDays(-1));
        move(13, itemA, 10, 50, day.addDays(1));  // after the date: not in the cost
        move(13, itemC, 4, 2, day);
        move(13, fixed, 3, 9, day);
        loud([&] { return CreateStockTake(*db, admin, day); });
        count(wh1, itemA, 7);    // book 10: loss of 3 at 5
        // B has no moves, so its cost price WP_CBJG of 2.5 values the overflow.
        db->exec(QStringLiteral("UPDATE JC_WPINFO SET WP_CBJG = 2.5 WHERE ID = ?"), {itemB});
        count(wh1, itemB, 2);    // never moved: overflow of 2 at its cost price
        count(wh1, fixed, 4);    // overflow of 1 at the fixed cost
        // In wh2 A has book 0, so counting 9 is an overflow of 9, checked below with its own
        // document.
        count(wh2, itemA, 9);    // another warehouse: not in this adjustment; valued at the average of all
        const StockTakeAdjustment a = adjust(wh1);
        QVERIFY(a.loss > 0 && a.overflow > 0);

        // Kind 61 is the loss document and 62 the overflow; both are dated day, in wh1 and left
        // unapproved.
        struct Expect { qint64 document; int kind; qint64 item; double quantity, price; } expects[] = {
            {a.loss, 61, itemA, 3, 5}, {a.overflow, 62, itemB, 2, 2.5}, {a.overflow, 62, fixed, 1, 6.5}};
        for (const Expect& e : expects) {
            const StockDocument d = LoadStockDocument(*db, e.document);
            QCOMPARE(d.kind, e.kind);
            QCOMPARE(d.date, day);
            QCOMPARE(d.warehouse, wh1);
            QVERIFY(!d.approved);
            bool found = false;
            for (const StockLine& l : d.lines)
                if (l.item == e.item) {
                    found = true;
                    QVERIFY(Equal(l.quantity, e.quantity, kQuantityScale));
                    QVERIFY2(Equal(l.price, e.price, kPriceScale), qPrintable(QString::number(l.price)));
                    QVERIFY(Equal(l.amount, e.quantity * e.price, kAmountScale));
                }
            QVERIFY(found);
        }
        // C was never counted, so its counted equals its book and it yields no line: the loss
        // holds A only, the overflow B and F.
        QCOMPARE(LoadStockDocument(*db, a.loss).lines.size(), 1);
        QCOMPARE(LoadStockDocument(*db, a.overflow).lines.size(), 2);

        // Every row of the warehouse is marked, none of the other.
        for (const StockTakeRow& r : StockTakeRows(*db, day))
            QCOMPARE(r.remark, r.warehouse == wh1 ? QString::fromUtf8(kStockTakeAdjustedRemark) : QString());

        // Once only, and its counts are closed; the other warehouse still adjusts.
        const QString again = QStringLiteral("该仓库此日期的盘点已经调整过库存");
        // After one adjustment a second adjustment, a recount and a book refresh of wh1 on that
        // date are all refused.
        QCOMPARE(failure([&] { AdjustStockTake(*db, admin, day, wh1); }), again);
        QCOMPARE(failure([&] { SetCountedQuantity(*db, admin, rowOf(wh1, itemC).id, 1); }), QStringLiteral("已生成报损、报溢单，不能再修改盘点数量"));
        QCOMPARE(failure([&] { RefreshStockTakeBook(*db, admin, day, wh1); }), again);
        // The refusals created no further loss or overflow document.
        QCOMPARE(count("dbjl", "DJLX IN (61, 62)"), 2);
        const StockDocument other = LoadStockDocument(*db, adjust(wh2).overflow);
        // wh2's overflow of A is priced at (5×4 + 5×6) / 10 = 5, the same average as in wh1.
        QVERIFY(Equal(other.lines.value(0).price, 5, kPriceScale));

        // Approved, the documents bring the book to what was counted.
        ApproveStockDocument(*db, admin, a.loss);
        ApproveStockDocument(*db, admin, a.overflow);
        CreateStockTake(*db, admin, day.addDays(2));
        for (const StockTakeRow& r : StockTakeRows(*db, day.addDays(2), wh1)) {
            // In wh1 A reaches 10 − 3 + 10 from the receipt dated day+1 = 17, B 2, C 4 and F 4.
            const double expected = r.item == itemA ? 17 : r.item == itemB ? 2 : r.item == itemC ? 4 : r.item == fixed ? 4 : 0;
            QVERIFY2(Equal(r.book, expected, kQuantityScale), qPrintable(QStringLiteral("%1: %2").arg(r.item).arg(r.book)));
        }
        noBreaches();

        // Warehouse 0 is refused instead of being read as all warehouses.
        QCOMPARE(failure([&] { AdjustStockTake(*db, admin, day, 0); }), QStringLiteral("请指定仓库名称"));
        QCOMPARE(failure([&] { AdjustStockTake(*db, admin, day.addDays(-1), wh1); }), QStringLiteral("没有此日期和仓库的盘点档案"));
    }

    void nothingCountedDifferentLeavesNoDocument()
    {
        // A's book is 5 and, uncounted, its counted stays 5, so no row differs.
        move(13, itemA, 5, 4, day);
        loud([&] { return CreateStockTake(*db, admin, day); });
        // Documents, registers and approvals are counted before the adjustment, to show it adds
        // none.
        const qint64 documents = count("dbjl"), registers = count("MYDJINFO"), approvals = count("JC_DJQXB");
        const StockTakeAdjustment a = adjust(wh1);
        QCOMPARE(a.loss, 0);
        QCOMPARE(a.overflow, 0);
        QCOMPARE(count("dbjl"), documents);
        QCOMPARE(count("MYDJINFO"), registers);
        QCOMPARE(count("JC_DJQXB"), approvals);
        // Still adjusted once: the date and warehouse are closed.
        QCOMPARE(failure([&] { AdjustStockTake(*db, admin, day, wh1); }), QStringLiteral("该仓库此日期的盘点已经调整过库存"));
        // The rows still carry the adjusted remark although no document exists.
        QCOMPARE(rowOf(wh1, itemA).remark, QString::fromUtf8(kStockTakeAdjustedRemark));
    }

    // An item never costed anywhere, with a cost price of 0, cannot be valued:
    // named and refused unless zero prices are allowed.
    void itemWithoutAnyCost()
    {
        move(13, itemA, 5, 4, day);
        loud([&] { return CreateStockTake(*db, admin, day); });
        count(wh1, itemA, 4);
        // B and C never moved and have no cost price, so their overflows of 1 and 2 cannot be
        // valued; A is valued by its receipt price of 4.
        count(wh1, itemB, 1);
        count(wh1, itemC, 2);
        QCOMPARE(failure([&] { AdjustStockTake(*db, admin, day, wh1); }), QStringLiteral("物品 B、C 在盘点日期没有成本价，请先录入成本价"));
        // The refusal leaves no document and no adjustment record, so the adjustment can be
        // retried.
        QCOMPARE(count("dbjl", "DJLX IN (61, 62)"), 0);
        QCOMPARE(count("hl_stocktake_adjustment"), 0);
        // Allowing zero prices lets the same adjustment go through, with B's and C's lines priced
        // 0.
        db->exec(QStringLiteral("UPDATE sys_xtcs SET value1 = 1 WHERE ID = 6"));
        const StockTakeAdjustment a = adjust(wh1);
        QCOMPARE(LoadStockDocument(*db, a.overflow).lines.size(), 2);
        QVERIFY(IsZero(LoadStockDocument(*db, a.overflow).lines.value(0).price, kPriceScale));
    }

    // Two workstations adjusting the same stock-take at once: one generates
    // the documents, the other is refused.
    void concurrentAdjustmentsGenerateOnce()
    {
        move(13, itemA, 5, 4, day);
        loud([&] { return CreateStockTake(*db, admin, day); });
        count(wh1, itemA, 2);
        QStringList errors;
        // Both threads append to errors, so the mutex serialises the appends.
        QMutex mutex;
        std::vector<std::thread> workers;
        for (int i = 0; i < 2; ++i)
            workers.emplace_back([&] {
                // Each thread opens its own connection; the two adjustments run on separate
                // connections.
                auto conn = test::connectAgain(*db);
                const QString e = failure([&] { AdjustStockTake(*conn, admin, day, wh1); });
                QMutexLocker lock(&mutex);
                errors << e;
            });
        for (auto& t : workers)
            t.join();
        // Sorting puts the winner's empty string first, whichever thread won.
        errors.sort();
        QCOMPARE(errors, (QStringList{QString(), QStringLiteral("该仓库此日期的盘点已经调整过库存")}));
        QCOMPARE(count("dbjl", "DJLX = 61"), 1);
        // Exactly one loss document and one adjustment record exist after the race.
        QCOMPARE(count("hl_stocktake_adjustment"), 1);
    }

    // Two workstations creating the stock-take of one date at once: one
    // writes the rows, the other is refused on the date's key.
    void concurrentCreationsWriteOnce()
    {
        move(13, itemA, 5, 4, day);
        QStringList errors;
        QMutex mutex;
        std::vector<std::thread> workers;
        for (int i = 0; i < 2; ++i)
            workers.emplace_back([&] {
                auto conn = test::connectAgain(*db);
                const QString e = failure([&] { CreateStockTake(*conn, admin, day); });
                QMutexLocker lock(&mutex);
                errors << e;
            });
        for (auto& t : workers)
            t.join();
        errors.sort();
        QCOMPARE(errors, (QStringList{QString(), QStringLiteral("已经生成盘点档")}));
        // The loser wrote no rows: still 2 × 3 = 6, under one key row for the date.
        QCOMPARE(count("CK_PDDA"), 6);
        QCOMPARE(count("hl_stocktake"), 1);

        // An older database: the upgrade gives each date found its key, and
        // deleting the stock-take frees the date again.
        db->exec(QStringLiteral("DELETE FROM hl_stocktake"));
        // The upgrade recreates the key for the date that still has rows, so creation is refused
        // again.
        db::upgradeSchema(*db, 5);
        QCOMPARE(failure([&] { CreateStockTake(*db, admin, day); }), QStringLiteral("已经生成盘点档"));
        QCOMPARE(count("hl_stocktake", "djrq = ?", {day}), 1);
        loud([&] { DeleteStockTake(*db, admin, day); return 0; });
        QCOMPARE(count("hl_stocktake"), 0);
        // Deletion removed rows and key together, so creation writes all 6 rows anew.
        QCOMPARE(loud([&] { return CreateStockTake(*db, admin, day); }), 6);
    }

    void staleSnapshotRefusesUntilRefreshed()
    {
        move(13, itemA, 5, 4, day.addDays(-1));
        loud([&] { return CreateStockTake(*db, admin, day); });
        count(wh1, itemA, 4);
        move(13, itemA, 10, 4, day.addDays(1));  // after the date: harmless
        // A receipt dated after day does not make the snapshot stale.
        QVERIFY(StockTakeStaleItems(*db, day, wh1).isEmpty());

        // Back-dated approvals after the snapshot: a receipt of a listed item
        // and one of an item created since.
        move(13, itemA, 2, 4, day);
        const qint64 late = item(QStringLiteral("N"));
        move(13, late, 3, 4, day.addDays(-5));
        // A's back-dated receipt and the new item N's receipt five days before day both postdate
        // the snapshot, so both are listed.
        QCOMPARE(StockTakeStaleItems(*db, day, wh1), (QList<qint64>{itemA, late}));
        QString e;
        // Only StockTakeStale is caught; any other Error propagates, and no throw leaves e empty
        // and fails the check.
        try {
            AdjustStockTake(*db, admin, day, wh1);
        } catch (const StockTakeStale& stale) {
            e = stale.message();
        }
        QVERIFY2(e.contains(QStringLiteral("请先刷新账面数量")) && e.contains(QStringLiteral("2 项")), qPrintable(e));
        QCOMPARE(count("dbjl", "DJLX IN (61, 62)"), 0);
        QCOMPARE(count("hl_stocktake_adjustment"), 0);

        // Refresh: book anew, counted kept, the new item's row counted as its book.
        QCOMPARE(loud([&] { return RefreshStockTakeBook(*db, admin, day, wh1); }), 2);
        QVERIFY(Equal(rowOf(wh1, itemA).book, 7, kQuantityScale));
        QVERIFY(Equal(rowOf(wh1, itemA).counted, 4, kQuantityScale));
        QVERIFY(Equal(rowOf(wh1, itemA).difference, -3, kQuantityScale));
        // N's new row starts counted at its book of 3.
        QVERIFY(Equal(rowOf(wh1, late).counted, 3, kQuantityScale));
        // With nothing stale left, a second refresh changes no row.
        QCOMPARE(RefreshStockTakeBook(*db, admin, day, wh1), 0);
        const StockTakeAdjustment a = adjust(wh1);
        // A's loss is 7 − 4 = 3; N counted as its book gives no overflow, so none is created.
        QVERIFY(Equal(LoadStockDocument(*db, a.loss).lines.value(0).quantity, 3, kQuantityScale));
        QCOMPARE(a.overflow, 0);
    }

    void deletionWaitsForTheDocuments()
    {
        move(13, itemA, 5, 4, day);
        loud([&] { return CreateStockTake(*db, admin, day); });
        // B gets a cost price of 1 so its overflow can be valued.
        db->exec(QStringLiteral("UPDATE JC_WPINFO SET WP_CBJG = 1 WHERE ID = ?"), {itemB});
        count(wh1, itemA, 3);
        count(wh1, itemB, 1);
        // The confirmation names the date and both warehouses holding rows.
        const QString question = StockTakeDeleteQuestion(*db, day);
        QVERIFY2(question.contains(QStringLiteral("2024-03-15")) && question.contains(QStringLiteral("成品库"))
                     && question.contains(QStringLiteral("原料库")),
                 qPrintable(question));
        const StockTakeAdjustment a = adjust(wh1);
        const QString refused = QStringLiteral("2024-03-15 成品库 的盘点已生成报损、报溢单，请先删除这些单据");
        // Deletion is refused while any loss or overflow document of the date exists.
        QCOMPARE(failure([&] { DeleteStockTake(*db, admin, day); }), refused);
        DeleteStockDocument(*db, admin, a.loss);
        // Deleting only the loss document still leaves the overflow, so the stock-take stays
        // adjusted.
        QCOMPARE(failure([&] { DeleteStockTake(*db, admin, day); }), refused);
        QCOMPARE(count("CK_PDDA"), 6);
        QVERIFY(StockTakeAdjusted(*db, day, wh1));
        DeleteStockDocument(*db, admin, a.overflow);

        // With its documents gone the rows are released: no remark, counted
        // and adjusted again, or deleted.
        QVERIFY(!StockTakeAdjusted(*db, day, wh1));
        QCOMPARE(rowOf(wh1, itemA).remark, QString());
        count(wh1, itemA, 2);
        // Book 5, counted 2 gives a loss of 3, while B's count of 1 still yields an overflow.
        const StockTakeAdjustment b = adjust(wh1);
        QVERIFY(StockTakeAdjusted(*db, day, wh1));
        QCOMPARE(rowOf(wh1, itemA).remark, QString::fromUtf8(kStockTakeAdjustedRemark));
        QVERIFY(Equal(LoadStockDocument(*db, b.loss).lines.value(0).quantity, 3, kQuantityScale));
        QVERIFY(b.loss > 0 && b.overflow > 0);
        DeleteStockDocument(*db, admin, b.loss);
        DeleteStockDocument(*db, admin, b.overflow);
        // With the second pair of documents deleted, deletion removes all 6 rows and the
        // adjustment record.
        loud([&] { DeleteStockTake(*db, admin, day); return 0; });
        QCOMPARE(count("CK_PDDA"), 0);
        QCOMPARE(count("hl_stocktake_adjustment"), 0);
        // A second deletion finds no stock-take for the date.
        QCOMPARE(failure([&] { DeleteStockTake(*db, admin, day); }), QStringLiteral("盘点档案不存在"));
    }
};

HANLIN_TEST_MAIN(TstStockTake)
#include "tst_stocktake.moc"
