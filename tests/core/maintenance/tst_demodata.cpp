// Demo company and synthetic data: what the program shows on first run and
// what the benchmarks measure must be consistent data.
#include "db/dblink.h"
#include "finance/invoices.h"
#include "maintenance/demodata.h"
#include "security/password.h"
#include "stock/invariants.h"
#include "stock/ledger.h"
#include "data/amounts.h"
#include "stock/openings.h"
#include "stock/stockquery.h"
#include "db/views.h"
#include "reports/procedures.h"
#include "stock/stocktake.h"
#include "finance/invariants.h"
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
        // Documents made through the document service, approved, the balance in step.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjl WHERE DJLX = 11 AND sh = 1")), 3);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjl WHERE DJLX = 21 AND sh = 1")), 7);
        // Three approved orders; the one delivered from is complete.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM XS_DD WHERE shzt = 1")), 3);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM XS_DD WHERE DJZT = 1")), 1);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjl WHERE DJLX = 22 AND sh = 1")), 1);
        // A finished stock-take: differences both ways, its loss and overflow documents approved.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjl WHERE DJLX IN (61, 62) AND sh = 1")), 2);
        QVERIFY(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM CK_PDDA WHERE bz = ?"), {QString::fromUtf8(kStockTakeAdjustedRemark)}) > 0);
        QVERIFY(CheckStockInvariants(*db).isEmpty());
        // Receipts and payments, one receipt a draft, a transfer bank to cash.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM sfd WHERE SH = 1")), 4);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM sfd WHERE SH = 0")), 1);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM QL_TXZZ WHERE SH = 1")), 1);
        QVERIFY(CheckFinanceInvariants(*db).isEmpty());
        // A sales invoice for part of a delivery and a purchase invoice, posted.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM KP WHERE lx = 'X'")), 1);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM KP WHERE lx = 'C'")), 1);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjlsub WHERE sub_kpsl > 0 AND sub_kpsl < sub_wpsl")), 1);
        QVERIFY(CheckInvoiceLedgers(*db).isEmpty());

        // The opening balance: its date before every document, one kind-0
        // stock document per stocked warehouse dated on it, unit and account
        // openings in their balances.
        const QDate opening = OpeningDate(*db);
        QVERIFY(opening.isValid());
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjl WHERE DJLX <> 0 AND DJRQ <= ?"), {opening}), 0);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjl WHERE DJLX = 0 AND sh = 1 AND DJRQ = ?"), {opening}), 2);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjl WHERE DJLX = 0")), 2);
        QCOMPARE(LoadStockOpening(*db, link.WarehouseIdByCode(QStringLiteral("02")), item).quantity, 100.0);
        const qint64 supplier = db->queryInt(QStringLiteral("SELECT ID FROM JC_DWINFO WHERE dw_no = 'G001'"));
        QVERIFY(LoadUnitOpening(*db, supplier).payable > 0);
        QVERIFY(Payable(*db, supplier) >= LoadUnitOpening(*db, supplier).payable);
        // The unit openings land on the units they name.
        const UnitOpening k004 = LoadUnitOpening(*db, db->queryInt(QStringLiteral("SELECT ID FROM JC_DWINFO WHERE dw_no = 'K004'")));
        QVERIFY(Equal(k004.receivable, 23000, kAmountScale) && Equal(k004.payable, 1500, kAmountScale));
        QVERIFY(AccountBalance(*db, 2) > 0);
    }

    // Every view and query answers on the demo company, with what its data implies.
    void viewsOnDemoData()
    {
        auto db = test::fresh();
        LoadDemoCompany(*db);
        auto rows = [&](const QString& view) { return db->queryInt(QStringLiteral("SELECT COUNT(*) FROM ") + view); };
        const double approved = db->queryDouble(QStringLiteral("SELECT SUM(sub_fg * sub_wpsl) FROM dbjlsub WHERE sub_sh = 1"));
        QVERIFY(approved > 0);

        QCOMPARE(rows(QStringLiteral("view_crjl")), db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjlsub")));
        QCOMPARE(db->queryDouble(QStringLiteral("SELECT SUM(sub_sjkc) FROM VIEW_KC")), approved);
        // Projected: the open purchase order's 80 to come, the open sales order's 2 to go.
        QCOMPARE(db->queryDouble(QStringLiteral("SELECT SUM(sub_xnkc) FROM VIEW_KC")), approved + 80 - 2);
        QCOMPARE(rows(QStringLiteral("VIEW_xsdd")), db->queryInt(QStringLiteral("SELECT COUNT(*) FROM XS_DDSUB")));
        QCOMPARE(rows(QStringLiteral("VIEW_DDGL")), db->queryInt(QStringLiteral("SELECT COUNT(*) FROM XS_DDSUB")));
        QCOMPARE(db->queryDouble(QStringLiteral("SELECT SUM(wdsl) FROM view_cgddwd")), 80.0);
        QCOMPARE(db->queryDouble(QStringLiteral("SELECT SUM(sl) FROM VIEW_ZTDD")), 80.0);
        QCOMPARE(db->queryDouble(QStringLiteral("SELECT SUM(kcsl) FROM VIEW_JSKCSL")),
                 db->queryDouble(QStringLiteral("SELECT SUM(s.sub_fg * s.sub_wpsl) FROM dbjlsub s JOIN JC_CKINFO c ON c.ID = s.sub_ckid "
                                                "WHERE s.sub_sh = 1 AND c.ck_jsf = 1")));
        QCOMPARE(rows(QStringLiteral("v_wpjl")), db->queryInt(QStringLiteral("SELECT COUNT(DISTINCT sub_wpid) FROM dbjlsub")));
        QCOMPARE(rows(QStringLiteral("view_jc_wpinfo1")), db->queryInt(QStringLiteral("SELECT COUNT(*) FROM ptype")));
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM view_jc_wpinfo1 v JOIN JC_WPINFO w ON w.ID = v.ID "
                                             "WHERE v.sfxj <> w.WP_SFXJ OR v.isstop IS NULL")),
                 0);
        const QString item = db->scalar(QStringLiteral("SELECT WP_CCBM FROM JC_WPINFO WHERE WP_NO = 'M001'")).toString();
        QCOMPARE(OrderStockQuantity(*db, item),
                 db->queryDouble(QStringLiteral("SELECT SUM(s.sub_fg * s.sub_wpsl) FROM dbjlsub s JOIN JC_WPINFO w ON w.ID = s.sub_wpid "
                                                "WHERE s.sub_sh = 1 AND w.WP_NO = 'M001'")));

        // The demo company has no production or wages yet: those views are empty.
        const QStringList empty = {QStringLiteral("view_xsddwgs"), QStringLiteral("view_bomlb"), QStringLiteral("view_sclysl"), QStringLiteral("VIEW_SC_SCZLDSUB"),
                                   QStringLiteral("VIEW_SC_SCZLDSUB1"), QStringLiteral("VIEW_SCZLD"), QStringLiteral("VIEW_SCD"),
                                   QStringLiteral("VIEW_JQGZ"), QStringLiteral("VIEW_SCZLD_MXQSL"), QStringLiteral("VIEW_MRP_YSJG"),
                                   QStringLiteral("VIEW_SC_CGSCJLB"), QStringLiteral("View_wgrkd")};
        for (const QString& v : empty)
            QVERIFY2(rows(v) == 0, qPrintable(v));
        {
            Rows r = OutstandingPurchaseBySupplier(*db);
            QVERIFY(r.next());
            QCOMPARE(r.value(QStringLiteral("ddsl")).toDouble(), 80.0);
            QVERIFY(!r.next());
        }
        // And every view of the schema is either checked above or answers.
        for (const db::ViewDef& v : db::viewDefinitions())
            rows(QString::fromUtf8(v.name));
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
