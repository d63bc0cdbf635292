// The order search windows: filters, ticks, force completion and its undo,
// approval, delete, and the buttons an operator without rights gets.
#include "app/session.h"
#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "security/password.h"
#include "security/users.h"
#include "stock/orderqueries.h"
#include "stock/orders.h"
#include "stock/ordersearchwindow.h"
#include "testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace hl;
using hl::test::failure;

class TstOrderWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    Session admin;
    qint64 customer = 0, otherCustomer = 0, supplier = 0, itemA = 0, itemB = 0;
    int serial = 0;

    qint64 addRow(const QString& table, const QList<QPair<QString, QVariant>>& values)
    {
        TRow r(*db, table);
        for (const auto& v : values)
            r.setValue(v.first, v.second);
        r.Save();
        return r.idValue();
    }
    static OrderLineForm line(qint64 item, double quantity, double price)
    {
        OrderLineForm l;
        l.itemId = item;
        l.quantity = quantity;
        l.price = price;
        l.amount = quantity * price;
        return l;
    }
    qint64 order(int kind, qint64 unit, const QDate& date, bool approve)
    {
        OrderForm f = NewOrderForm(*db, admin, kind);
        f.unitId = unit;
        f.date = date;
        f.deliveryDate = date.addDays(5);
        f.customerOrderNo = QStringLiteral("KH-%1").arg(++serial);
        f.currency = QStringLiteral("RMB");
        f.lines = {line(itemA, 2, 3)};
        return SaveOrder(*db, admin, f, approve);
    }
    static QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QStringList listed(OrderSearchWindow& w)
    {
        QStringList out;
        for (int r = 0; r < w.grid()->rowCount(); ++r)
            out << w.grid()->value(r, QStringLiteral("DJBH")).toString();
        return out;
    }
    QString number(qint64 id) { return db->scalar(QStringLiteral("SELECT DJBH FROM XS_DD WHERE ID = ?"), {id}).toString(); }
    int state(qint64 id) { return int(db->queryInt(QStringLiteral("SELECT COALESCE(DJZT, 0) FROM XS_DD WHERE ID = ?"), {id})); }
    void searchMay(OrderSearchWindow& w, int completion)
    {
        w.fromField()->setDate(QDate(2026, 5, 1));
        w.toField()->setDate(QDate(2026, 5, 31));
        w.stateField()->setCurrentIndex(completion);
        button(&w, "cz")->click();
    }

private slots:
    void initTestCase()
    {
        db = test::fresh();
        MessageLog::setAutoAnswer(true);
        StartSession(*db, LoadSession(*db, SetFirstAdministrator(*db, QStringLiteral("pw"))));
        admin = App().session;
        customer = addRow(QStringLiteral("JC_DWINFO"), {{"dw_mc", "东方机械厂"}, {"dw_lx", "K"}});
        otherCustomer = addRow(QStringLiteral("JC_DWINFO"), {{"dw_mc", "西山五金"}, {"dw_lx", "K"}});
        supplier = addRow(QStringLiteral("JC_DWINFO"), {{"dw_mc", "南方钢铁"}, {"dw_lx", "G"}});
        itemA = addRow(QStringLiteral("JC_WPINFO"), {{"WP_NO", "A1"}, {"WP_MC", "轴承"}, {"WP_CCBM", "90001"}, {"WP_SJBM", "00000"}});
        itemB = addRow(QStringLiteral("JC_WPINFO"),
                       {{"WP_NO", "B1"}, {"WP_MC", "齿轮"}, {"WP_CCBM", "90002"}, {"WP_SJBM", "00000"}, {"wp_cgdj", 8}});
    }
    void cleanupTestCase()
    {
        EndSession();
        db.reset();
    }
    void cleanup()
    {
        App().session = admin;
        db->exec(QStringLiteral("DELETE FROM XS_DDSUB"));
        db->exec(QStringLiteral("DELETE FROM XS_DD"));
    }

    void searchFiltersAndTicks()
    {
        const qint64 open = order(OrderKind::Sales, customer, QDate(2026, 5, 3), false);
        const qint64 noState = order(OrderKind::Sales, otherCustomer, QDate(2026, 5, 4), false);
        db->exec(QStringLiteral("UPDATE XS_DD SET DJZT = NULL WHERE ID = ?"), {noState});
        const qint64 done = order(OrderKind::Sales, customer, QDate(2026, 5, 5), true);
        ForceCompleteOrder(*db, done);
        order(OrderKind::Sales, customer, QDate(2026, 4, 30), false);     // before the period
        order(OrderKind::Purchase, supplier, QDate(2026, 5, 3), false);  // the other kind

        OrderSearchWindow w(OrderKind::Sales);
        QCOMPARE(w.windowTitle(), QStringLiteral("销售订单查找"));
        QCOMPARE(w.fromField()->date().day(), 1);
        searchMay(w, 0);
        QCOMPARE(listed(w), (QStringList{number(open), number(noState), number(done)}));
        searchMay(w, 2);
        QCOMPARE(listed(w), (QStringList{number(open), number(noState)}));
        searchMay(w, 1);
        QCOMPARE(listed(w), QStringList{number(done)});
        w.unitField()->setText(QStringLiteral("西山"));
        searchMay(w, 0);
        QCOMPARE(listed(w), QStringList{number(noState)});

        // Ticks: only the ticked rows, then all again with the ticks kept.
        w.unitField()->clear();
        searchMay(w, 0);
        const int tick = w.grid()->model()->fieldIndex(QStringLiteral("chk"));
        w.grid()->model()->setRaw(2, tick, 1);
        w.showTickedOnly();
        QCOMPARE(listed(w), QStringList{number(done)});
        w.showAll();
        QCOMPARE(listed(w).size(), 3);
        QCOMPARE(w.grid()->value(2, QStringLiteral("chk")).toInt(), 1);
    }

    void completionApprovalAndDelete()
    {
        order(OrderKind::Purchase, supplier, QDate(2026, 5, 2), true);
        const qint64 target = order(OrderKind::Purchase, supplier, QDate(2026, 5, 6), false);
        OrderSearchWindow w(OrderKind::Purchase);
        QCOMPARE(w.windowTitle(), QStringLiteral("采购订单查找"));
        searchMay(w, 0);
        QVERIFY(w.grid()->locate(QStringLiteral("ID"), target));

        // A draft cannot be completed; approved, it can, and the list stays on it.
        button(&w, "qzwc")->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("错误:此单据还没有审核，不能强制完成"));
        button(&w, "sh")->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("处理成功"));
        QCOMPARE(w.grid()->currentValue(QStringLiteral("ID")).toLongLong(), target);
        QCOMPARE(w.grid()->currentValue(QStringLiteral("shzt")).toInt(), 1);
        button(&w, "qzwc")->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("强制完成设置成功"));
        QCOMPARE(state(target), 1);
        QCOMPARE(w.grid()->currentValue(QStringLiteral("ID")).toLongLong(), target);
        QCOMPARE(w.grid()->currentValue(QStringLiteral("wcbz")).toString(), QStringLiteral("强制完成"));
        button(&w, "qxwc")->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("取消完成设置成功"));
        QCOMPARE(state(target), 0);

        // An approved order is not deleted; after the reversal it is.
        button(&w, "sc")->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("错误:此单据已经审核了，估不能删除"));
        button(&w, "fs")->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("处理成功"));
        button(&w, "sc")->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("删除成功"));
        QCOMPARE(w.grid()->rowCount(), 1);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM XS_DD WHERE ID = ?"), {target}), 0);
    }

    // Without rights the commands are off, and the service refuses them anyway.
    void rightsOfTheOperator()
    {
        const qint64 approved = order(OrderKind::Sales, customer, QDate(2026, 5, 6), true);
        UserForm clerk;
        clerk.number = QStringLiteral("07");
        clerk.name = QStringLiteral("李四");
        App().session = LoadSession(*db, SaveUser(*db, clerk));
        {
            OrderSearchWindow w(OrderKind::Sales);
            for (const char* name : {"qzwc", "qxwc", "sc", "sh", "fs"})
                QVERIFY2(!button(&w, name)->isEnabled(), name);
            QVERIFY(button(&w, "cz")->isEnabled());
            QCOMPARE(failure([&] { ForceCompleteOrder(*db, App().session, approved); }), QStringLiteral("无此权限"));
        }
        addRow(QStringLiteral("SYS_CZYQXB1"), {{"qxmc", ForceCompletionPermission(OrderKind::Sales)}, {"ryid", App().session.operatorId}, {"qxzt", 1}});
        addRow(QStringLiteral("SYS_CZYQXB1"), {{"qxmc", "删除销售订单"}, {"ryid", App().session.operatorId}, {"qxzt", 1}});
        OrderSearchWindow w(OrderKind::Sales);
        QVERIFY(button(&w, "qzwc")->isEnabled());
        QVERIFY(button(&w, "sc")->isEnabled());
        QVERIFY(!button(&w, "qxwc")->isEnabled());
        searchMay(w, 0);
        QVERIFY(w.grid()->locate(QStringLiteral("ID"), approved));
        button(&w, "qzwc")->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("强制完成设置成功"));
        QCOMPARE(state(approved), 1);
    }
};

HANLIN_GUI_TEST_MAIN(TstOrderWindows)
#include "tst_orderwindows.moc"
