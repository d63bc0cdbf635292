// The rounding policy: decimal rounding without binary residue, comparisons
// within the scale's tolerance.
#include "data/amounts.h"
#include "data/toolkit.h"

#include <QTest>

using namespace hl;

// The shortest text that reads back as the same double: "0.7" only when the
// value is exactly the double of 0.7.
static QString exact(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

class TstAmounts : public QObject {
    Q_OBJECT

private slots:
    void round_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("rounded");
        // 1.005 is stored as a double just below 1.005, so naive rounding would give 1.00; Round
        // rounds the decimal as typed.
        QTest::newRow("1.005 reads as typed, up") << 1.005 << 2 << "1.01";
        QTest::newRow("negative half away from zero") << -1.005 << 2 << "-1.01";
        QTest::newRow("2.675 up") << 2.675 << 2 << "2.68";
        // The sum is the double printed as 0.7000000000000001; the result must be exactly the
        // double of 0.7.
        QTest::newRow("sum residue dropped") << (0.1 + 0.2 + 0.4) << kAmountScale << "0.7";
        QTest::newRow("price times quantity") << 12.34 * 3 << kAmountScale << "37.02";
        QTest::newRow("below the scale") << 0.0000004 << kQuantityScale << "0";
        // A tiny negative rounds to zero and must print "0", not "-0".
        QTest::newRow("no minus zero") << -0.00001 << kAmountScale << "0";
        QTest::newRow("large amount") << 123456789.12345 << kAmountScale << "123456789.1235";
        QTest::newRow("no decimals") << 2.5 << 0 << "3";
        // At 1e20 the scale's decimals lie past the 15 digits a double holds, so the value comes
        // back as it was.
        QTest::newRow("beyond 15 digits untouched") << 1e20 << kAmountScale << "1e+20";
    }
    void round()
    {
        QFETCH(double, value);
        QFETCH(int, scale);
        QFETCH(QString, rounded);
        QCOMPARE(exact(Round(value, scale)), rounded);
    }

    void compareWithinTheScale()
    {
        double tenTimes = 0;
        // Ten additions of 0.1 fall just short of 1.
        for (int i = 0; i < 10; ++i)
            tenTimes += 0.1;
        QCOMPARE(exact(tenTimes), QStringLiteral("0.9999999999999999"));  // what == would see
        QVERIFY(Equal(tenTimes, 1.0, kAmountScale));
        QVERIFY(IsZero(tenTimes - 1.0, kQuantityScale));
        QVERIFY(!Less(tenTimes, 1.0, kAmountScale));
        QVERIFY(!Greater(1.0, tenTimes, kAmountScale));

        // One unit of the last kept decimal is a difference.
        QVERIFY(!Equal(1.0001, 1.0, kAmountScale));
        QVERIFY(Less(1.0, 1.0001, kAmountScale));
        QVERIFY(Greater(1.0001, 1.0, kAmountScale));
        QVERIFY(!IsZero(0.0001, kAmountScale));
        // 1.00001 differs only below the decimals the amount scale keeps, while the quantity scale
        // still tells 1.000001 from 1.
        QVERIFY(Equal(1.00001, 1.0, kAmountScale));
        QVERIFY(!Equal(1.000001, 1.0, kQuantityScale));
    }

    void formatsRoundByTheSamePolicy()
    {
        // The format's decimals pick the scale: "0.00" rounds like scale 2, so 1.005 gives 1.01
        // here too.
        QCOMPARE(exact(TKVRTOOL::RoundByFormat(QStringLiteral("0.00"), 1.005)), QStringLiteral("1.01"));
        QCOMPARE(exact(TKVRTOOL::RoundByFormat(QStringLiteral("0.0"), 0.1 + 0.2)), QStringLiteral("0.3"));
    }
};

QTEST_GUILESS_MAIN(TstAmounts)
#include "tst_amounts.moc"
