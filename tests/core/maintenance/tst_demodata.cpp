// Demo company and synthetic data: what the program shows on first run and
// what the benchmarks measure must be consistent data.
#include "db/dblink.h"
#include "maintenance/demodata.h"
#include "security/password.h"
#include "stock/stockquery.h"
#include "testdb.h"

#include <QTest>

using namespace hl;

class TstDemoData : public QObject {
    Q_OBJECT

private slots:
    void demoCompany()
    {
        auto db = test::fresh();
        LoadDemoCompany(*db);
        QVERIFY(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE WP_SFXJ = '*'")) >= 3);
        QVERIFY(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE WP_SFXJ <> '*'")) >= 10);
        // Every item is mirrored and every child's code extends its parent's.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO w JOIN ptype p ON p.ID = w.ID")),
                 db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO")));
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO c WHERE c.WP_SJBM <> '00000' AND NOT EXISTS "
                                             "(SELECT 1 FROM JC_WPINFO p WHERE p.WP_CCBM = c.WP_SJBM AND p.WP_SFXJ = '*')")),
                 0);
        tdblink link(*db);
        QCOMPARE(link.defaultWarehouseId(), link.WarehouseIdByCode(QStringLiteral("01")));
        const qint64 item = db->queryInt(QStringLiteral("SELECT ID FROM JC_WPINFO WHERE WP_NO = 'M001'"));
        QCOMPARE(StockOf(*db, link.WarehouseIdByCode(QStringLiteral("02")), item), 100.0);
        QVERIFY(!HasAnyOperator(*db));
    }

    void syntheticStockAgreesWithLines()
    {
        auto db = test::fresh();
        SyntheticScale s;
        s.items = 120;
        s.documents = 40;
        s.units = 10;
        s.warehouses = 3;
        const SyntheticResult r = GenerateSyntheticData(*db, s);
        QCOMPARE(r.items, 120);
        QCOMPARE(r.lines, 400);
        double sum = 0;
        for (const StockBalance& b : StockByWarehouseAndItem(*db))
            sum += b.quantity;
        QCOMPARE(sum, db->queryDouble(QStringLiteral("SELECT SUM(sub_fg * sub_wpsl) FROM dbjlsub WHERE sub_sh = 1")));
        // A second run adds after what is there.
        GenerateSyntheticData(*db, s);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE WP_SFXJ <> '*'")), 240);
    }

    void firstAdministrator()
    {
        auto db = test::fresh();
        const qint64 id = SetFirstAdministrator(*db, QStringLiteral("开门 sesame"));
        const QString stored = db->scalar(QStringLiteral("SELECT kh_ps FROM kh_yhyinfo WHERE autoid = ?"), {id}).toString();
        QVERIFY(!stored.contains(QStringLiteral("sesame")));
        QVERIFY(VerifyPassword(stored, QStringLiteral("开门 sesame")));
        QVERIFY(!VerifyPassword(stored, QStringLiteral("开门 sesamE")));
        QVERIFY(!VerifyPassword(stored, QStringLiteral("' or '1'='1")));
        // Setting it again changes the password of the same operator.
        QCOMPARE(SetFirstAdministrator(*db, QStringLiteral("new")), id);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT kh_isgly FROM kh_yhyinfo WHERE autoid = ?"), {id}), 1);
        QVERIFY_THROWS_EXCEPTION(Error, SetFirstAdministrator(*db, QString()));
    }
};

HANLIN_TEST_MAIN(TstDemoData)
#include "tst_demodata.moc"
