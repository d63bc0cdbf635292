// Stock status by tree level, warehouse, batch and date; the item ledger with
// running figures; projected stock and the shortage list.
#include "data/amounts.h"
#include "reports/stockstatus.h"
#include "stock/balance.h"
#include "stock/stocklimits.h"
#include "../stock/stockfixture.h"
#include "testdb.h"

#include <QTest>

using namespace hl;
using Line = hl::test::StockFixture::Line;

namespace {
const QDate d1(2026, 3, 1), d2(2026, 3, 2), d3(2026, 3, 3), today(2026, 4, 1);

// Query rows as "key:figure/figure" texts, in the query's order.
QStringList rowsOf(Database& db, const ListQuery& q, const QString& key, const QString& a, const QString& b)
{
    QStringList out;
    Rows r = db.exec(q.sql, q.values);
    while (r.next())
        out << QStringLiteral("%1:%2/%3").arg(r.value(key).toString(), QString::number(r.value(a).toDouble()),
                                             r.value(b).isNull() ? QStringLiteral("-") : QString::number(r.value(b).toDouble()));
    return out;
}
}  // namespace

class TstStockStatus : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    std::unique_ptr<test::StockFixture> fx;
    qint64 a = 0, b = 0, c = 0;
    qint64 issueA = 0, batchA = 0;

    qint64 node(const QString& number, const QString& code, const QString& parent, bool group = false)
    {
        TRow r(*db, QStringLiteral("JC_WPINFO"));
        r.setValue(QStringLiteral("WP_NO"), number);
        r.setValue(QStringLiteral("WP_MC"), number);
        r.setValue(QStringLiteral("WP_CCBM"), code);
        r.setValue(QStringLiteral("WP_SJBM"), parent);
        r.setValue(QStringLiteral("WP_SFXJ"), group ? QStringLiteral("*") : QString());
        r.Save();
        return r.idValue();
    }
    qint64 line(int kind, const QDate& d, qint64 item, double qty, double cost, qint64 warehouse = 1, const QString& batch = {},
                bool approved = true)
    {
        const qint64 id = fx->line({fx->document(kind, d, 0, approved), item, warehouse, qty, cost, cost, approved});
        if (!batch.isEmpty())
            db->exec(QStringLiteral("UPDATE dbjlsub SET sub_ph = ? WHERE autoid = ?"), {batch, id});
        return id;
    }
    // An order line: kind 1 sales, 2 purchase; `done` of it delivered or received (approved).
    void order(int kind, qint64 item, double ordered, double done, qint64 warehouse, bool approved = true, bool completed = false)
    {
        TRow h(*db, QStringLiteral("XS_DD"));
        h.setValue(QStringLiteral("djlx"), kind);
        h.setValue(QStringLiteral("DJRQ"), d1);
        h.setValue(QStringLiteral("CKID"), warehouse);
        h.setValue(QStringLiteral("shzt"), approved ? 1 : 0);
        h.setValue(QStringLiteral("DJZT"), completed ? 1 : 0);
        h.Save();
        TRow l(*db, QStringLiteral("XS_DDSUB"));
        l.setValue(QStringLiteral("SUB_FID"), h.idValue());
        l.setValue(QStringLiteral("SUB_WPID"), item);
        l.setValue(QStringLiteral("SUB_DDSL"), ordered);
        l.setValue(QStringLiteral("sub_sjfhsl"), done);
        l.Save();
    }

    // Operator 7, restricted to what grant() gave him.
    void grant(const QString& kind, qint64 id, const QString& code)
    {
        TRow g(*db, QStringLiteral("SYS_JBXXSQ"));
        g.setValue(QStringLiteral("LX"), kind);
        g.setValue(QStringLiteral("RYID"), 7);
        g.setValue(QStringLiteral("kzid"), id);
        g.setValue(QStringLiteral("kzmm"), code);
        g.Save();
    }
    static Session restricted()
    {
        Session who;
        who.operatorId = 7;
        who.scoped = true;
        return who;
    }

private slots:
    void init()
    {
        db = test::fresh();
        fx = std::make_unique<test::StockFixture>(*db);
        // Group G holds A and B; C is a top-level item.
        node(QStringLiteral("G"), QStringLiteral("00001"), QStringLiteral("00000"), true);
        a = node(QStringLiteral("A"), QStringLiteral("0000100001"), QStringLiteral("00001"));
        b = node(QStringLiteral("B"), QStringLiteral("0000100002"), QStringLiteral("00001"));
        c = node(QStringLiteral("C"), QStringLiteral("00002"), QStringLiteral("00000"));
        line(11, d1, a, 10, 5);
        // On d2 the issue is entered before the receipt; the receipt still comes first.
        issueA = line(21, d2, a, 4, 6);
        batchA = line(11, d2, a, 3, 2, 2, QStringLiteral("P1"));
        line(11, d2, a, 100, 1, 1, {}, false);  // unapproved: not stock
        line(11, d3, b, 5, 1);
        RebuildStockBalance(*db);
    }
    void cleanup()
    {
        fx.reset();
        db.reset();
    }

    void status_data()
    {
        QTest::addColumn<qint64>("warehouse");
        QTest::addColumn<QDate>("asOf");
        QTest::addColumn<bool>("byBatch");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<bool>("flat");
        QTest::addColumn<QStringList>("rows");
        // Receipts 10 at 5, issue 4 at 6: 6 worth 26, plus 3 at 2 in warehouse 2.
        QTest::newRow("top level sums the group") << qint64(0) << QDate() << false << QStringLiteral("00000") << false
                                                  << QStringList{"G:14/37", "C:0/0"};
        QTest::newRow("inside the group, one warehouse") << qint64(1) << today << false << QStringLiteral("00001") << false
                                                          << QStringList{"A:6/26", "B:5/5"};
        QTest::newRow("past date from the lines") << qint64(1) << d1 << false << QString() << true
                                                  << QStringList{"A:10/50", "B:0/0", "C:0/0"};
        QTest::newRow("by batch") << qint64(0) << QDate() << true << QString() << true
                                  << QStringList{"A:6/26", "AP1:3/6", "B:5/5", "C:0/0"};
        QTest::newRow("group by batch") << qint64(0) << d2 << true << QStringLiteral("00000") << false
                                        << QStringList{"G:6/26", "GP1:3/6", "C:0/0"};
    }
    void status()
    {
        QFETCH(qint64, warehouse);
        QFETCH(QDate, asOf);
        QFETCH(bool, byBatch);
        QFETCH(QString, parent);
        QFETCH(bool, flat);
        QFETCH(QStringList, rows);
        StockStatusFilter f;
        f.warehouse = warehouse;
        f.asOf = asOf;
        f.byBatch = byBatch;
        f.parentCode = parent;
        f.flat = flat;
        const ListQuery q = StockStatusQuery(f, today, Session{});
        QStringList got;
        Rows r = db->exec(q.sql, q.values);
        while (r.next())
            got << QStringLiteral("%1%2:%3/%4")
                       .arg(r.value("wp_no").toString(), byBatch ? r.value("sub_ph").toString() : QString(),
                            QString::number(r.value("zsl").toDouble()), QString::number(r.value("zje").toDouble()));
        QCOMPARE(got, rows);
    }

    // Today reads the stored balance; a repair that finds nothing to change
    // leaves the figures where the lines put them.
    void todayFollowsTheStoredBalance()
    {
        StockStatusFilter f;
        f.flat = true;
        db->exec(QStringLiteral("UPDATE hl_stock_balance SET quantity = 99 WHERE wpid = ? AND ckid = 1"), {b});
        QCOMPARE(rowsOf(*db, StockStatusQuery(f, today, Session{}), "wp_no", "zsl", "zje").at(1), QStringLiteral("B:99/5"));
        f.asOf = d3;  // a past date ignores it
        QCOMPARE(rowsOf(*db, StockStatusQuery(f, today, Session{}), "wp_no", "zsl", "zje").at(1), QStringLiteral("B:5/5"));
    }

    // A restricted operator sums only the granted warehouse's stock of the
    // granted group; the item outside it is not listed.
    void scope()
    {
        grant(QStringLiteral("仓库"), 1, QString());
        grant(QStringLiteral("物料"), 0, QStringLiteral("00001"));
        const Session who = restricted();
        StockStatusFilter f;
        QCOMPARE(rowsOf(*db, StockStatusQuery(f, today, who), "wp_no", "zsl", "zje"), QStringList{"G:11/31"});
        f.flat = true;
        f.asOf = d2;
        QCOMPARE(rowsOf(*db, StockStatusQuery(f, today, who), "wp_no", "zsl", "zje"), (QStringList{"A:6/26", "B:0/0"}));
        StockLedgerFilter l;
        l.item = a;
        const QStringList ledger = rowsOf(*db, StockLedgerQuery(l, who), "autoid", "ysl", "yye");
        QCOMPARE(ledger.size(), 2);  // the batch line in warehouse 2 is left out
        QCOMPARE(ledger.last(), QString::number(issueA) + ":6/26");
    }

    void ledger()
    {
        StockLedgerFilter f;
        f.item = a;
        auto running = [&] { return rowsOf(*db, StockLedgerQuery(f, Session{}), "autoid", "ysl", "yye"); };
        auto ids = [&] {
            QStringList out;
            for (const QString& row : running())
                out << row.section(':', 0, 0);
            return out;
        };
        const QString first = ids().value(0);
        // Same day: receipt before issue; unapproved lines left out.
        QCOMPARE(running(), (QStringList{first + ":10/50", QString::number(batchA) + ":13/56", QString::number(issueA) + ":9/32"}));
        const QStringList inOut = rowsOf(*db, StockLedgerQuery(f, Session{}), "autoid", "rksl", "cksl");
        QCOMPARE(inOut.last(), QString::number(issueA) + ":0/4");  // receipt column NULL, read as 0
        QCOMPARE(inOut.first(), first + ":10/-");

        f.from = d2;  // earlier lines still count in the running figures
        QCOMPARE(running(), (QStringList{QString::number(batchA) + ":13/56", QString::number(issueA) + ":9/32"}));
        f.warehouse = 1;
        QCOMPARE(running(), (QStringList{QString::number(issueA) + ":6/26"}));
        f = {};
        f.item = a;
        f.byBatch = true;
        f.batch = QStringLiteral("P1");
        QCOMPARE(running(), (QStringList{QString::number(batchA) + ":3/6"}));
        f.batch.clear();
        f.to = d1;
        QCOMPARE(running(), (QStringList{first + ":10/50"}));
    }

    void projectedStock()
    {
        order(2, a, 10, 3, 1);                    // open purchase: 7
        order(1, a, 5, 0, 1);                     // open sales: 5
        order(2, a, 100, 0, 1, false);            // unapproved: nothing
        order(1, a, 50, 0, 1, true, true);        // completed: nothing
        order(1, a, 2, 5, 1);                     // over-delivered: 0, not −3
        order(2, a, 20, 0, 2);                    // other warehouse
        const ProjectedStock one = ProjectedStockOf(*db, 1, a, Session{});
        QCOMPARE(one.stock, 6.0);
        QCOMPARE(one.purchases, 7.0);
        QCOMPARE(one.sales, 5.0);
        QCOMPARE(one.production, 0.0);
        QCOMPARE(one.requirements, 0.0);
        QCOMPARE(one.projected, 8.0);
        QCOMPARE(ProjectedStockOf(*db, 0, a, Session{}).projected, 6.0 + 3.0 + 7.0 + 20.0 - 5.0);
        QCOMPARE(rowsOf(*db, ProjectedStockQuery(1, Session{}), "wp_no", "zsl", "ynsl"), (QStringList{"A:6/8", "B:5/5"}));

        // Over all warehouses a restricted operator counts only his warehouse
        // (stock and orders) and sees only his items.
        grant(QStringLiteral("仓库"), 1, QString());
        grant(QStringLiteral("物料"), 0, QStringLiteral("0000100001"));
        const Session who = restricted();
        QCOMPARE(ProjectedStockOf(*db, 0, a, who).projected, 8.0);
        QCOMPARE(rowsOf(*db, ProjectedStockQuery(0, who), "wp_no", "zsl", "ynsl"), (QStringList{"A:6/8"}));
        QCOMPARE(rowsOf(*db, ProjectedStockQuery(0, Session{}), "wp_no", "zsl", "ynsl"),
                 (QStringList{"A:9/31", "B:5/5"}));
    }

    // Minimum − projected stock, listed while above 0.
    void shortage()
    {
        order(1, a, 4, 0, 1);  // A at warehouse 1: 6 − 4 = 2
        SaveStockLimit(*db, test::administrator(), {1, a, 10, 0});   // 8 short
        SaveStockLimit(*db, test::administrator(), {1, c, 10, 20});  // no stock at all: 10 short
        SaveStockLimit(*db, test::administrator(), {1, b, 5, 0});    // exactly at the minimum: not short
        SaveStockLimit(*db, test::administrator(), {2, b, 50, 0});   // another warehouse
        QCOMPARE(rowsOf(*db, ShortageListQuery(1, Session{}), "wp_no", "ynsl", "qks"), (QStringList{"A:2/8", "C:0/10"}));
        QCOMPARE(rowsOf(*db, ShortageListQuery(2, Session{}), "wp_no", "ynsl", "qks"), (QStringList{"B:0/50"}));
        // A and C share a usual supplier; B, ticked but not short here, has another.
        const auto supplier = [&](qint64 item, qint64 unit) {
            db->exec(QStringLiteral("UPDATE JC_WPINFO SET wp_dwid = ? WHERE ID = ?"), {unit, item});
        };
        supplier(a, 5);
        supplier(c, 5);
        supplier(b, 6);

        // The purchase order ordering the shortage of the ticked items still short.
        Session who;
        who.name = QStringLiteral("张三");
        const OrderForm f = PurchaseOrderFromShortage(*db, who, 1, {c, b, a});
        QCOMPARE(f.kind, int(OrderKind::Purchase));
        QCOMPARE(f.warehouseId, qint64(1));
        QCOMPARE(f.maker, who.name);
        QCOMPARE(f.lines.size(), 2);
        QCOMPARE(f.lines[0].itemId, a);
        QCOMPARE(f.lines[0].quantity, 8.0);
        QCOMPARE(f.lines[1].itemId, c);
        QCOMPARE(f.lines[1].quantity, 10.0);
        QCOMPARE(f.unitId, qint64(5));
        supplier(c, 6);
        QCOMPARE(PurchaseOrderFromShortage(*db, who, 1, {c, a}).unitId, qint64(0));

        // A restricted operator sees and orders only his items.
        grant(QStringLiteral("物料"), 0, QStringLiteral("0000100001"));
        QCOMPARE(rowsOf(*db, ShortageListQuery(1, restricted()), "wp_no", "ynsl", "qks"), QStringList{"A:2/8"});
        const OrderForm mine = PurchaseOrderFromShortage(*db, restricted(), 1, {c, a});
        QCOMPARE(mine.lines.size(), 1);
        QCOMPARE(mine.lines[0].itemId, a);
        QCOMPARE(mine.unitId, qint64(5));
    }
};

HANLIN_TEST_MAIN(TstStockStatus)
#include "tst_stockstatus.moc"
