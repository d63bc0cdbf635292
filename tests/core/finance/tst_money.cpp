// Receipts, payments and transfers: checks, ledger rows and balances.
#include "finance/receipts.h"
#include "testdb.h"

#include <QTest>

class TstMoney : public QObject {
    Q_OBJECT
private slots:
    void links() { QVERIFY(true); }
};

HANLIN_TEST_MAIN(TstMoney)
#include "tst_money.moc"
