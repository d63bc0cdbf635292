// The kind lists that statements derive from the descriptor flags: a wrong
// flag would silently widen or narrow every query that names the property.
#include "data/doctypes.h"

#include <QTest>

using namespace hl;

using Codes = QList<int>;

// Each test compares what the DocKinds lookups return from the kind table with lists fixed here.
// QCOMPARE on a QList also checks order, so reordering the table fails these tests just as a wrong
// flag does.
class TstDocTypes : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs the list that codesWhere derives from one predicate with the codes it must
    // yield. Every expected list is ascending, so codesWhere must return codes in that order. An
    // extra or missing flag on any kind shows up here as one code too many or too few.
    void derivedLists_data()
    {
        QTest::addColumn<Codes>("derived");
        QTest::addColumn<Codes>("expected");
        QTest::newRow("trading") << DocKinds::codesWhere(&DocKind::isTrading) << Codes{11, 12, 21, 22};
        QTest::newRow("partner moves") << DocKinds::codesWhere(&DocKind::isPartnerMove) << Codes{11, 21};
        QTest::newRow("returns") << DocKinds::codesWhere(&DocKind::isReturn) << Codes{12, 22};
        QTest::newRow("sales ledger") << DocKinds::codesWhere(&DocKind::isSales) << Codes{21, 22};
        QTest::newRow("purchase ledger") << DocKinds::codesWhere(&DocKind::isPurchase) << Codes{11, 12};
        QTest::newRow("draw orders") << DocKinds::codesWhere(&DocKind::drawsOrders) << Codes{11, 21};
        QTest::newRow("link orders") << DocKinds::codesWhere(&DocKind::linksOrders) << Codes{11, 21, 22};
        QTest::newRow("orders") << DocKinds::codesWhere(&DocKind::isOrder) << Codes{1, 2};
        // No accessor exists for this flag, so a lambda tests it directly. codesWhere therefore
        // takes any callable on a DocKind, not only a member-function pointer.
        QTest::newRow("in/out type") << DocKinds::codesWhere([](const DocKind& k) { return k.has(KindFlag::InOutType); })
                                     << Codes{13, 23};
        QTest::newRow("listed") << DocKinds::codesWhere(&DocKind::isListed)
                                << Codes{11, 12, 13, 21, 22, 23, 31, 32, 33, 41, 61, 62, 188};
    }
    void derivedLists()
    {
        QFETCH(Codes, derived);
        QFETCH(Codes, expected);
        QCOMPARE(derived, expected);
    }

    void reversalPairsMovesWithTheirReturns()
    {
        // Each move and its return map to each other in both directions. 0 means no reversal. That
        // covers a kind with no pair (13, 1, 31) and a code that has no row in the table (999).
        const QList<std::pair<int, int>> cases{{11, 12}, {12, 11}, {21, 22}, {22, 21}, {13, 0}, {1, 0}, {31, 0}, {999, 0}};
        for (const auto& [code, reversal] : cases)
            QCOMPARE(DocKinds::reversalOf(code), reversal);
    }

    void sqlListIsTheCodesInOrder()
    {
        // sqlList joins the codes with ", " in the order they are given, not sorted. sqlListWhere
        // gives the same text that codesWhere's list for that predicate would.
        QCOMPARE(DocKinds::sqlList({DocKinds::Receipt, DocKinds::Payment, DocKinds::TransferOut}), QStringLiteral("31, 32, 91"));
        QCOMPARE(DocKinds::sqlListWhere(&DocKind::isTrading), QStringLiteral("11, 12, 21, 22"));
    }

    // Every named document kind has its row in the table.
    void everyNamedKindIsInTheTable()
    {
        using namespace DocKinds;
        // find must return a truthy result for each named constant. A failure prints the missing
        // code.
        for (int code : {OpeningStock, SalesOrder, PurchaseOrder, PurchaseReceipt, PurchaseReturn, OtherReceipt, SalesDelivery,
                         SalesReturn, OtherIssue, Receipt, Payment, Transfer, ProductionPlan, LossReport, OverflowReport,
                         CostAdjustment, ProductionIssue, ProductionOrder, QuotaRequisition, CompletionReceipt})
            QVERIFY2(find(code), qPrintable(QString::number(code)));
        // With every named code found, a table size of 20 rules out any row that has no named
        // constant.
        QCOMPARE(qsizetype(20), all().size());
    }
};

QTEST_GUILESS_MAIN(TstDocTypes)
#include "tst_doctypes.moc"
