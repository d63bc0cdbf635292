// Line arithmetic per window family: which cells a change recomputes, the
// single ex-tax rule, and rounding only where the family rounds.
#include "data/amounts.h"
#include "stock/linemath.h"

#include <QTest>

using namespace hl;

// QTest::addColumn and QFETCH can only carry types registered with Q_DECLARE_METATYPE, so the
// three hl types used as data columns are declared here.
Q_DECLARE_METATYPE(hl::LineFamily)
Q_DECLARE_METATYPE(hl::LineCell)
Q_DECLARE_METATYPE(hl::LineValues)

namespace {

// quantity, list price, discount, price, tax rate, net price, amount
LineValues L(double q, double list, double disc, double price, double rate, double net, double amount)
{
    // Brace initialisation fills LineValues by position, so the argument order here must stay the
    // field order of LineValues; it lets each data row fit on one line.
    return LineValues{q, list, disc, price, rate, net, amount};
}

QString show(const LineValues& v)
{
    // Every field is printed with 12 significant digits, so a failed row shows unrounded quotients
    // such as 90 / 1.13 in full beside the expected values.
    return QStringLiteral("q=%1 list=%2 disc=%3 price=%4 rate=%5 net=%6 amount=%7")
        .arg(v.quantity, 0, 'g', 12).arg(v.listPrice, 0, 'g', 12).arg(v.discount, 0, 'g', 12)
        .arg(v.price, 0, 'g', 12).arg(v.taxRate, 0, 'g', 12).arg(v.netPrice, 0, 'g', 12).arg(v.amount, 0, 'g', 12);
}

bool same(const LineValues& a, const LineValues& b)
{
    // Each field goes through Equal at kPriceScale rather than ==, so expected values written as
    // quotients like 100.0 / 3 / 1.13 are compared at that scale instead of bit for bit.
    const int s = kPriceScale;
    return Equal(a.quantity, b.quantity, s) && Equal(a.listPrice, b.listPrice, s) && Equal(a.discount, b.discount, s)
        && Equal(a.price, b.price, s) && Equal(a.taxRate, b.taxRate, s) && Equal(a.netPrice, b.netPrice, s)
        && Equal(a.amount, b.amount, s);
}

}  // namespace

class TstLineMath : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the family, the line before the edit, the cell just changed and the price and
    // amount formats for LineRounding; families that never round still get "0.0" in some rows to
    // show the format is ignored there.
    void recalculate_data()
    {
        using F = LineFamily;
        using C = LineCell;
        QTest::addColumn<LineFamily>("family");
        QTest::addColumn<LineValues>("before");
        QTest::addColumn<LineCell>("changed");
        QTest::addColumn<QString>("priceFormat");
        QTest::addColumn<QString>("amountFormat");
        QTest::addColumn<LineValues>("after");

        // Sales delivery: rounds prices (p) and amounts (a).
        QTest::newRow("delivery: list 100, float -10 gives 90")
            << F::SalesDelivery << L(2, 100, -10, 0, 0, 0, 0) << C::ListPrice << "0.0" << "0.0" << L(2, 100, -10, 90, 0, 90, 180);
        // Net price divides by 1 + rate/100: 90 / 1.13 = 79.646, rounded to 79.6; the rejected
        // 78.3 is 90 × 0.87. The amount stays 180.
        QTest::newRow("delivery: rate 13 divides, 79.6 not 78.3")
            << F::SalesDelivery << L(2, 100, -10, 90, 13, 90, 180) << C::TaxRate << "0.0" << "0.0" << L(2, 100, -10, 90, 13, 79.6, 180);
        QTest::newRow("delivery: price with tax 90 again, 79.6")
            << F::SalesDelivery << L(2, 100, -10, 90, 13, 79.6, 180) << C::Price << "0.0" << "0.0" << L(2, 100, -10, 90, 13, 79.6, 180);
        // Going back multiplies: 79.6 × 1.13 = 89.948, rounded to 89.9, and the amount follows as
        // 2 × 89.9 = 179.8, so a round trip need not return to 90.
        QTest::newRow("delivery: net price back to price with tax")
            << F::SalesDelivery << L(2, 100, -10, 90, 13, 79.6, 180) << C::NetPrice << "0.0" << "0.0" << L(2, 100, -10, 89.9, 13, 79.6, 179.8);
        // The discount is a percentage on the list price: 9.99 × 1.05 = 10.4895, rounded under
        // "0.00" to 10.49; the first row's -10 gives 100 × 0.9 = 90.
        QTest::newRow("delivery: float rounds the price")
            << F::SalesDelivery << L(1, 9.99, 5, 0, 0, 0, 0) << C::Discount << "0.00" << "0.00" << L(1, 9.99, 5, 10.49, 0, 10.49, 10.49);
        // Price and amount keep separate formats: 10.04 survives "0.00", while 3 × 10.04 = 30.12
        // becomes 30.1 under "0.0".
        QTest::newRow("delivery: quantity rounds the product")
            << F::SalesDelivery << L(3, 0, 0, 10.04, 0, 10.04, 0) << C::Quantity << "0.00" << "0.0" << L(3, 0, 0, 10.04, 0, 10.04, 30.1);
        // The typed 10.04 is rounded to 10 first, and net price and amount then follow from the
        // rounded value: 3 × 10 = 30.
        QTest::newRow("delivery: typed price rounded")
            << F::SalesDelivery << L(3, 0, 0, 10.04, 0, 0, 0) << C::Price << "0.0" << "0.0" << L(3, 0, 0, 10, 0, 10, 30);
        // An edit to the amount recomputes nothing in this family; even the inconsistent 99 comes
        // back unchanged.
        QTest::newRow("delivery: amount is read-only")
            << F::SalesDelivery << L(3, 0, 0, 10, 0, 10, 99) << C::Amount << "0.0" << "0.0" << L(3, 0, 0, 10, 0, 10, 99);

        // Sales return: the same rules, unrounded; price with tax and rate not typed.
        QTest::newRow("return: list and float, unrounded")
            << F::SalesReturn << L(2, 100, -10, 0, 13, 0, 0) << C::ListPrice << "0.0" << "0.0" << L(2, 100, -10, 90, 13, 90 / 1.13, 180);
        // 10.01 × 1.13 = 11.3113, and 3 × 11.3113 = 33.9339, both unrounded.
        QTest::newRow("return: net price")
            << F::SalesReturn << L(3, 0, 0, 0, 13, 10.01, 0) << C::NetPrice << "0.0" << "0.0" << L(3, 0, 0, 11.3113, 13, 10.01, 33.9339);
        QTest::newRow("return: rate is not typed")
            << F::SalesReturn << L(2, 100, 0, 100, 13, 100, 200) << C::TaxRate << "0.0" << "0.0" << L(2, 100, 0, 100, 13, 100, 200);

        // Purchase receipt and return: the discount is a factor.
        QTest::newRow("receipt: factor 0 becomes 1 on quantity")
            << F::PurchaseReceipt << L(4, 10, 0, 10, 0, 10, 0) << C::Quantity << "" << "" << L(4, 10, 1, 10, 0, 10, 40);
        QTest::newRow("purchase return: factor 0 kept on quantity")
            << F::PurchaseReturn << L(4, 10, 0, 10, 0, 10, 0) << C::Quantity << "" << "" << L(4, 10, 0, 10, 0, 10, 40);
        // The factor multiplies: 10 × 0.8 = 8 and 5 × 8 = 40; the net 8 / 1.13 stays unrounded
        // despite "0.0".
        QTest::newRow("receipt: factor 0.8")
            << F::PurchaseReceipt << L(5, 10, 0.8, 10, 13, 10, 50) << C::Discount << "0.0" << "0.0" << L(5, 10, 0.8, 8, 13, 8 / 1.13, 40);
        // A typed price is divided by the factor to give the list price: 9 / 0.9 = 10, so the line
        // is unchanged.
        QTest::newRow("receipt: price after discount solves the list price")
            << F::PurchaseReceipt << L(5, 10, 0.9, 9, 0, 9, 45) << C::Price << "" << "" << L(5, 10, 0.9, 9, 0, 9, 45);
        // With factor 0 there is nothing to divide by, so the list price takes the price, 7.5, and
        // the amount is 5 × 7.5 = 37.5.
        QTest::newRow("receipt: no factor, list price = price")
            << F::PurchaseReceipt << L(5, 10, 0, 7.5, 0, 10, 50) << C::Price << "" << "" << L(5, 7.5, 0, 7.5, 0, 7.5, 37.5);
        // Net 10 × 1.13 = 11.3 and amount 2 × 11.3 = 22.6; the list price keeps 10 because the
        // factor is 0.
        QTest::newRow("purchase return: net price, no factor keeps list price")
            << F::PurchaseReturn << L(2, 10, 0, 10, 13, 10, 20) << C::NetPrice << "" << "" << L(2, 10, 0, 11.3, 13, 10, 22.6);
        // Amount 100 over quantity 3 gives the price 100/3; dividing by factor 0.5 gives the list
        // price 200/3, and dividing by 1.13 gives the net.
        QTest::newRow("receipt: amount solves the prices")
            << F::PurchaseReceipt << L(3, 0, 0.5, 0, 13, 0, 100) << C::Amount << "" << "" << L(3, 200.0 / 3, 0.5, 100.0 / 3, 13, 100.0 / 3 / 1.13, 100);
        // Quantity 0 would mean dividing by zero, so the line comes back untouched.
        QTest::newRow("receipt: amount without quantity changes nothing")
            << F::PurchaseReceipt << L(0, 10, 1, 10, 0, 10, 100) << C::Amount << "" << "" << L(0, 10, 1, 10, 0, 10, 100);

        // Plain, other issue and loss: no discount, no tax, no rounding.
        QTest::newRow("plain: price gives amount")
            << F::PlainEntry << L(3, 0, 0, 10.04, 0, 0, 0) << C::Price << "0.0" << "0.0" << L(3, 0, 0, 10.04, 0, 0, 30.12);
        QTest::newRow("plain: amount solves the price")
            << F::PlainEntry << L(4, 0, 0, 1, 0, 0, 30) << C::Amount << "" << "" << L(4, 0, 0, 7.5, 0, 0, 30);
        QTest::newRow("plain: amount without quantity")
            << F::PlainEntry << L(0, 0, 0, 1, 0, 0, 30) << C::Amount << "" << "" << L(0, 0, 0, 1, 0, 0, 30);
        QTest::newRow("other issue: quantity")
            << F::OtherIssue << L(2, 0, 0, 2.5, 0, 0, 0) << C::Quantity << "" << "" << L(2, 0, 0, 2.5, 0, 0, 5);
        // The price is read-only here, so the amount stays 5 rather than 2 × 9 = 18.
        QTest::newRow("other issue: price is read-only")
            << F::OtherIssue << L(2, 0, 0, 9, 0, 0, 5) << C::Price << "" << "" << L(2, 0, 0, 9, 0, 0, 5);
        // In the loss family a price edit alone leaves the stale amount 5; only the quantity edit
        // below gives 2 × 9 = 18.
        QTest::newRow("loss: price typed alone")
            << F::Loss << L(2, 0, 0, 9, 0, 0, 5) << C::Price << "" << "" << L(2, 0, 0, 9, 0, 0, 5);
        QTest::newRow("loss: quantity recomputes")
            << F::Loss << L(2, 0, 0, 9, 0, 0, 5) << C::Quantity << "" << "" << L(2, 0, 0, 9, 0, 0, 18);

        // Orders: 3 × 10.04 is 30.1 in the sales order, 30.12 in the purchase order.
        QTest::newRow("sales order: amount rounded")
            << F::SalesOrder << L(3, 0, 0, 10.04, 0, 0, 0) << C::Quantity << "0.0" << "0.0" << L(3, 0, 0, 10.04, 0, 0, 30.1);
        // The net 10 / 1.03 is kept unrounded, while the amount 3 × 10 = 30 is under the amount
        // format.
        QTest::newRow("sales order: price leaves net unrounded")
            << F::SalesOrder << L(3, 0, 0, 10, 3, 0, 0) << C::Price << "0.0" << "0.0" << L(3, 0, 0, 10, 3, 10 / 1.03, 30);
        QTest::newRow("sales order: net price is read-only")
            << F::SalesOrder << L(3, 0, 0, 10, 3, 5, 30) << C::NetPrice << "0.0" << "0.0" << L(3, 0, 0, 10, 3, 5, 30);
        QTest::newRow("purchase order: amount unrounded")
            << F::PurchaseOrder << L(3, 0, 0, 10.04, 0, 0, 0) << C::Quantity << "0.0" << "0.0" << L(3, 0, 0, 10.04, 0, 0, 30.12);
        // Net 10 × 1.13 = 11.3, and the amount 2 × 11.3 = 22.6.
        QTest::newRow("purchase order: net price")
            << F::PurchaseOrder << L(2, 0, 0, 0, 13, 10, 0) << C::NetPrice << "0.0" << "0.0" << L(2, 0, 0, 11.3, 13, 10, 22.6);
        QTest::newRow("purchase order: amount solves the price")
            << F::PurchaseOrder << L(3, 0, 0, 0, 13, 0, 100) << C::Amount << "0.0" << "0.0" << L(3, 0, 0, 100.0 / 3, 13, 100.0 / 3 / 1.13, 100);
    }
    void recalculate()
    {
        QFETCH(LineFamily, family);
        QFETCH(LineValues, before);
        QFETCH(LineCell, changed);
        QFETCH(QString, priceFormat);
        QFETCH(QString, amountFormat);
        QFETCH(LineValues, after);
        // RecalculateLine returns a new line; comparing the whole of it checks that fields the
        // change should not touch stayed as they were.
        const LineValues got = RecalculateLine(family, before, changed, LineRounding{priceFormat, amountFormat});
        QVERIFY2(same(got, after), qPrintable(show(got) + QStringLiteral("\nexpected ") + show(after)));
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so the test needs no GUI.
QTEST_GUILESS_MAIN(TstLineMath)
#include "tst_linemath.moc"
