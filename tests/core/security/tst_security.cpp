// Operators, permissions, data scope and month closing.
#include "data/gridsettings.h"
#include "security/datascope.h"
#include "security/monthclosing.h"
#include "security/password.h"
#include "security/permissions.h"
#include "security/users.h"
#include "testdb.h"

#include <QTest>

using namespace hl;

using hl::test::failure;

// Tests user maintenance, password change, permission grants and the approver rows they create,
// data-scope conditions, and month-closing periods, each test function on a fresh database.
// addUser saves users through the administrator session; the tests then call the services directly
// and check results either by reading tables with raw SQL or by the error text test::failure
// returns. Some steps write rows by raw SQL (approver slots, item tree codes, warehouses, units, a
// document) to set up states the services must carry along or filter. Within each test later steps
// rely on earlier ones, so their order matters.
class TstSecurity : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;

    // Saves through the administrator session and returns the new id; the default password "pw" is
    // what users() later checks against the stored hash.
    qint64 addUser(const QString& number, const QString& name, const QString& password = QStringLiteral("pw"))
    {
        UserForm f;
        f.number = number;
        f.name = name;
        f.password = password;
        return SaveUser(*db, test::administrator(), f);
    }

private slots:
    // A fresh database per test function; the tests share no rows.
    void init() { db = test::fresh(); }
    void cleanup() { db.reset(); }

    void users()
    {
        // On an empty database this creates the administrator with password "root", which is
        // verified further down.
        const qint64 admin = SetFirstAdministrator(*db, QStringLiteral("root"));
        const qint64 zhang = addUser(QStringLiteral("01"), QStringLiteral("张伟"));
        // Numbers and names are unique; an unchanged number passes.
        QCOMPARE(failure([&] { addUser(QStringLiteral("01"), QStringLiteral("王芳")); }), QStringLiteral("编号重复故不能保存!!!"));
        QCOMPARE(failure([&] { addUser(QStringLiteral("02"), QStringLiteral("张伟")); }), QStringLiteral("用户名重复故不能保存!!!"));
        UserForm f = LoadUserForm(*db, zhang);
        f.phone = QStringLiteral("13800000000");
        f.departments = {QStringLiteral("装配车间"), QStringLiteral("机加工车间")};
        // Re-saving with the same number returns the same id instead of creating a user.
        QCOMPARE(SaveUser(*db, test::administrator(), f), zhang);
        QCOMPARE(LoadUserForm(*db, zhang).departments.size(), 2);
        QVERIFY(VerifyPassword(db->scalar(QStringLiteral("SELECT kh_ps FROM kh_yhyinfo WHERE autoid = ?"), {zhang}).toString(),
                               QStringLiteral("pw")));  // an empty password field keeps the password

        // The administrator account stays.
        QCOMPARE(failure([&] { DeleteUser(*db, test::administrator(), admin); }), QStringLiteral("管理员不能删除"));
        UserForm a = LoadUserForm(*db, admin);
        a.number = QStringLiteral("99");
        // Changing the administrator's number is refused; only that some error text comes back is
        // checked.
        QVERIFY(!failure([&] { SaveUser(*db, test::administrator(), a); }).isEmpty());
        a = LoadUserForm(*db, admin);
        a.isAdmin = false;  // nobody could administer the company any more
        QCOMPARE(failure([&] { SaveUser(*db, test::administrator(), a); }), QStringLiteral("管理员必须是操作员和管理员"));
        // The first administrator is made only on a database without users.
        QVERIFY(!failure([&] { SetFirstAdministrator(*db, QStringLiteral("again"), FirstAdministrator::OnNewDatabase); }).isEmpty());
        // The refused call left the administrator's password at "root".
        QVERIFY(VerifyPassword(db->scalar(QStringLiteral("SELECT kh_ps FROM kh_yhyinfo WHERE autoid = ?"), {admin}).toString(),
                               QStringLiteral("root")));
        // Nobody deletes himself.
        QCOMPARE(failure([&] { DeleteUser(*db, LoadSession(*db, zhang), zhang); }), QStringLiteral("不能删除当前登录的用户"));
        // Puts zhang's name into approver slot CZY1 of row 2 by raw SQL, so the deletion below can
        // be seen to clear it.
        db->exec(QStringLiteral("UPDATE SYS_SHQXB SET CZY1 = '张伟' WHERE ID = 2"));

        // Deleting a user takes his departments and approver slots along.
        DeleteUser(*db, test::administrator(), zhang);
        // Zhang had the only department rows (the two saved above), so the count drops to 0.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM QX_bmsq")), 0);
        QCOMPARE(db->scalar(QStringLiteral("SELECT CZY1 FROM SYS_SHQXB WHERE ID = 2")).toString(), QString());

        // Not an operator: not in the login list, cannot log in.
        UserForm clerk;
        clerk.number = QStringLiteral("05");
        clerk.name = QStringLiteral("赵敏");
        clerk.password = QStringLiteral("x");
        clerk.isOperator = false;
        // Saved with a password, so the failed login below is down to the isOperator flag, not a
        // missing password.
        SaveUser(*db, test::administrator(), clerk);
        QVERIFY(!LoginNames(*db).contains(QStringLiteral("赵敏")));
        QCOMPARE(failure([&] { Login(*db, QStringLiteral("赵敏"), QStringLiteral("x")); }), QStringLiteral("输入的用户名不存在,请重新输入"));
    }

    void renameCarriesTheName()
    {
        const qint64 id = addUser(QStringLiteral("01"), QStringLiteral("张伟"));
        // Grid settings are stored under the user's name, as are the approver slot and the
        // document author set below.
        SaveGridSettings(*db, QStringLiteral("Tfrm_xsdgl"), QStringLiteral("张伟"), {{QStringLiteral("a"), QStringLiteral("A"), false, 50, false, 0}});
        db->exec(QStringLiteral("UPDATE SYS_SHQXB SET CZY2 = '张伟' WHERE ID = 1"));
        db->exec(QStringLiteral("INSERT INTO dbjl (ID, DJLX, djbh, zdr) VALUES (1, 21, 'X1', '张伟')"));
        UserForm f = LoadUserForm(*db, id);
        f.name = QStringLiteral("张大伟");
        SaveUser(*db, test::administrator(), f);
        // After the rename the settings and the approver slot carry the new name, while the
        // document's zdr keeps the old one.
        QCOMPARE(LoadGridSettings(*db, QStringLiteral("Tfrm_xsdgl"), QStringLiteral("张大伟")).size(), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT CZY2 FROM SYS_SHQXB WHERE ID = 1")).toString(), QStringLiteral("张大伟"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT zdr FROM dbjl WHERE ID = 1")).toString(), QStringLiteral("张伟"));  // documents keep it
    }

    void passwordChange()
    {
        const qint64 id = addUser(QStringLiteral("01"), QStringLiteral("张伟"), QStringLiteral("old"));
        Session me = LoadSession(*db, id);
        QCOMPARE(failure([&] { ChangePassword(*db, me, me.name, QStringLiteral("wrong"), QStringLiteral("n"), QStringLiteral("n")); }),
                 QStringLiteral("原密码输入有误"));
        QCOMPARE(failure([&] { ChangePassword(*db, me, me.name, QStringLiteral("old"), QStringLiteral("n1"), QStringLiteral("n2")); }),
                 QStringLiteral("现密码与确认密码不一致!!!"));
        // The old password with spaces around it is still accepted.
        ChangePassword(*db, me, QStringLiteral("张伟"), QStringLiteral(" old "), QStringLiteral("new"), QStringLiteral("new"));
        QCOMPARE(Login(*db, QStringLiteral("张伟"), QStringLiteral("new")).operatorId, id);
        // The old password no longer logs in.
        QVERIFY(!failure([&] { Login(*db, QStringLiteral("张伟"), QStringLiteral("old")); }).isEmpty());
    }

    void grantsAndApprovalRights()
    {
        const qint64 id = addUser(QStringLiteral("01"), QStringLiteral("张伟"));
        // Adds one action to the catalogue, so the clerk's grant list includes it.
        RegisterActions(*db, {{QStringLiteral("act_test_ok"), QStringLiteral("测试"), QStringLiteral("系统维护")}}, 0);
        QList<Grant> grants = LoadGrants(*db, id);
        QVERIFY(grants.size() > 30);  // the prepared catalogue and the new action, none granted
        for (const Grant& g : grants)
            QVERIFY(!g.granted);
        Session me = LoadSession(*db, id);
        QVERIFY(!HasPermission(*db, me, QStringLiteral("act_test_ok")));

        // Granting an approval control makes an approver of its code; revoking removes it.
        for (Grant& g : grants)
            g.granted = g.name == QLatin1String("act_test_ok") || g.name == QStringLiteral("销售出库单审核");
        LoadGrants(*db, id);  // another window opening on him changes nothing
        // SaveGrants returns the rows as saved; the revoke below reuses them.
        grants = SaveGrants(*db, test::administrator(), id, grants);
        QVERIFY(HasPermission(*db, me, QStringLiteral("act_test_ok")));
        // The approval control maps to document code XSD001 in JC_SHQXB.
        QCOMPARE(db->scalar(QStringLiteral("SELECT djbh FROM JC_SHQXB WHERE ryid = ?"), {id}).toString(), QStringLiteral("XSD001"));
        for (Grant& g : grants)
            g.granted = false;
        SaveGrants(*db, test::administrator(), id, grants);  // from the rows the first save returned
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_SHQXB WHERE ryid = ?"), {id}), 0);

        // A caption changed in the catalogue reaches the rows; a reset leaves none.
        RegisterActions(*db, {{QStringLiteral("act_test_ok"), QStringLiteral("测试二"), QStringLiteral("系统维护")}}, 0);
        // RefreshGrants copies the changed caption into the user's existing row.
        RefreshGrants(*db, test::administrator(), id);
        QCOMPARE(db->scalar(QStringLiteral("SELECT zymc FROM SYS_CZYQXB1 WHERE ryid = ? AND qxmc = 'act_test_ok'"), {id}).toString(),
                 QStringLiteral("测试二"));
        ResetGrants(*db, test::administrator(), id);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM SYS_CZYQXB1 WHERE ryid = ?"), {id}), 0);
        // Administrator-only commands are refused whatever the grants.
        QVERIFY(IsAdministratorOnly(QStringLiteral("act_yhyinfo_ok")));
        QCOMPARE(failure([&] { RequirePermission(*db, me, QStringLiteral("act_yhyinfo_ok")); }), QStringLiteral("无此权限"));
    }

    void dataScopeCoversTheSubtree()
    {
        // Codes are five-digit segments per level: C1 (00001) holds C11 and P2, C11 holds P1, and
        // C2 (00002) holds P3.
        db->exec(QStringLiteral("INSERT INTO JC_WPINFO (ID, WP_NO, WP_CCBM, WP_SJBM, WP_SFXJ) VALUES "
                                "(1, 'C1', '00001', '00000', '*'), (2, 'C11', '0000100001', '00001', '*'), "
                                "(3, 'P1', '000010000100001', '0000100001', ''), (4, 'P2', '0000100002', '00001', ''), "
                                "(5, 'C2', '00002', '00000', '*'), (6, 'P3', '0000200001', '00002', '')"));
        const qint64 id = addUser(QStringLiteral("01"), QStringLiteral("张伟"));
        Session me = LoadSession(*db, id);
        auto visible = [&] {
            const SqlCondition c = ItemScope(me);
            return db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE 1 = 1") + c.sql, c.values);
        };
        QCOMPARE(visible(), 6);  // not restricted
        // The flag is set on the in-memory session only; ItemScope reads it.
        me.scoped = true;
        QCOMPARE(visible(), 0);  // restricted without grants: nothing
        // Id 2 is C11: it and P1 become visible, 2 rows.
        GrantItemGroup(*db, test::administrator(), id, 2);  // a second-level node: itself and what is below
        QCOMPARE(visible(), 2);
        // Id 5 is C2, adding C2 and P3: 4 rows.
        GrantItemGroup(*db, test::administrator(), id, 5);
        QCOMPARE(visible(), 4);
        GrantItemGroup(*db, test::administrator(), id, 5);  // twice: both listed
        QCOMPARE(ScopeGrants(*db, id, ScopeKind::Item).size(), 3);
        // Removes the first listed grant, the one on id 2; both id-5 grants remain, so C2 and P3
        // stay visible.
        DeleteScopeGrant(*db, test::administrator(), ScopeGrants(*db, id, ScopeKind::Item).first().id);
        QCOMPARE(visible(), 2);

        db->exec(QStringLiteral("INSERT INTO JC_CKINFO (ID, CK_NO, CK_MC) VALUES (1, '01', 'A'), (2, '02', 'B')"));
        GrantWarehouse(*db, test::administrator(), id, 2);
        const SqlCondition w = WarehouseScope(me);
        // queryInt gives the first ID found, 2, the granted warehouse.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT ID FROM JC_CKINFO WHERE 1 = 1") + w.sql, w.values), 2);
        // Some reports restrict by unit grants whatever the flag says.
        Session unflagged = LoadSession(*db, id);
        QVERIFY(UnitScopeIfGranted(*db, unflagged).isEmpty());
        db->exec(QStringLiteral("INSERT INTO JC_DWINFO (ID, dw_no, dw_mc, dw_bcbm) VALUES (1, 'K', '客户', '00001')"));
        GrantUnitGroup(*db, test::administrator(), id, 1);
        QVERIFY(!UnitScopeIfGranted(*db, unflagged).isEmpty());
    }

    void monthClosing()
    {
        const QDate jan1(2024, 1, 1), jan31(2024, 1, 31);
        const qint64 p = SavePeriod(*db, test::administrator(), 0, jan1, jan31);
        // A new period has an empty status.
        QCOMPARE(Periods(*db).first().status, QString());
        // A period just created can be reopened; closing twice is refused.
        ReopenPeriod(*db, test::administrator(), p);
        QCOMPARE(failure([&] { ReopenPeriod(*db, test::administrator(), p); }), QStringLiteral("当前单据已经取消审核"));
        ClosePeriod(*db, test::administrator(), p);
        QCOMPARE(failure([&] { ClosePeriod(*db, test::administrator(), p); }), QStringLiteral("当前单据已经审核了"));
        // January 15 lies inside the closed period; February 1 lies outside it.
        QVERIFY(IsDateClosed(*db, QDate(2024, 1, 15)));
        QVERIFY(!IsDateClosed(*db, QDate(2024, 2, 1)));
        // Closed: neither edited nor deleted until reopened.
        QCOMPARE(failure([&] { SavePeriod(*db, test::administrator(), p, jan1, QDate(2024, 2, 10)); }), QStringLiteral("当前单据已经审核,不能修改"));
        QCOMPARE(failure([&] { DeletePeriod(*db, test::administrator(), p); }), QStringLiteral("当前单据已经审核,不能删除"));
        ReopenPeriod(*db, test::administrator(), p);
        // Saved from the list as shown; a list shown before that save is refused.
        const qint64 shown = Periods(*db).first().version;
        SavePeriod(*db, test::administrator(), p, jan1, QDate(2024, 2, 10), shown);
        // The version shown was taken before the save above, so this save is refused and the end
        // date stays February 10.
        QCOMPARE(failure([&] { SavePeriod(*db, test::administrator(), p, jan1, QDate(2024, 2, 9), shown); }), QStringLiteral("此记录已被其他用户修改，请重新打开后再保存"));
        QCOMPARE(Periods(*db).first().end, QDate(2024, 2, 10));
        // Both dates, in order, not overlapping another period.
        QCOMPARE(failure([&] { SavePeriod(*db, test::administrator(), 0, QDate(), jan31); }), QStringLiteral("开始日期和结束日期不能为空"));
        QCOMPARE(failure([&] { SavePeriod(*db, test::administrator(), 0, QDate(2024, 3, 31), QDate(2024, 3, 1)); }), QStringLiteral("开始日期不能大于结束日期"));
        // February 10 is the existing period's end, so both ends count and the ranges overlap.
        QCOMPARE(failure([&] { SavePeriod(*db, test::administrator(), 0, QDate(2024, 2, 10), QDate(2024, 2, 29)); }), QStringLiteral("期间与已有的月结期间重叠"));
        // Starting the next day, February 11, does not overlap.
        SavePeriod(*db, test::administrator(), 0, QDate(2024, 2, 11), QDate(2024, 2, 29));
        DeletePeriod(*db, test::administrator(), p);
        // Deleting p, now reopened, leaves only the February period.
        QCOMPARE(Periods(*db).size(), 1);
    }
};

HANLIN_TEST_MAIN(TstSecurity)
#include "tst_security.moc"
