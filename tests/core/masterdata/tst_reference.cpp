// Reference tables: warehouses, departments, staff, money accounts,
// currencies, in/out types and the dictionary.
#include "masterdata/reference.h"
#include "testdb.h"

#include <QTest>

using namespace hl;

using hl::test::failure;

// Each test function, and each data row of a data-driven one, runs against its own database.
// init() creates it and cleanup() drops it, so rows saved by one case never reach another.
class TstReference : public QObject
{
    Q_OBJECT
    std::unique_ptr<Database> db;

    // Runs a single-integer query, such as a COUNT(*), with the optional values bound to the '?'
    // placeholders in order.
    qint64 count(const QString& sql, const QVariantList& values = {}) { return db->queryInt(sql, values); }
    // One column of a list query's rows, in order.
    QStringList column(const ListQuery& q, const QString& field) { return test::columnOf(*db, q.sql, q.values, field); }

    // One row of each kind; `key` is the value other tables name it by.
    struct Made {
        // The id the Save call returned. Delete and load calls use it, and it is bound to blockers
        // whose byKey is false.
        qint64 id;
        // Holds the number or code for warehouse, department and currency, and the name for staff
        // and account. It is a null QString for the department without a number and an empty
        // QVariant for inout, whose blockers bind the id.
        QVariant key;
    };
    // Saves one row of the named kind as the administrator, with id 0 so a new row is made. An
    // unrecognised kind stops the whole run through qFatal, so a misspelt kind in the data table
    // cannot pass unnoticed.
    Made make(const QString& kind)
    {
        if (kind == QLatin1String("warehouse"))
            return { SaveWarehouse(*db, test::administrator(), { 0, QStringLiteral("01"), QStringLiteral("原料仓"), {}, true }), QStringLiteral("01") };
        if (kind == QLatin1String("department"))
            return { SaveDepartment(*db, test::administrator(), { 0, QStringLiteral("D01"), QStringLiteral("装配车间"), {}, true, false }),
                QStringLiteral("D01") };
        // The number is left blank, so a byKey blocker binds a blank bmbh. The matching data row
        // expects the delete to pass: a blank number is not treated as a use of the department.
        if (kind == QLatin1String("department without number"))
            return { SaveDepartment(*db, test::administrator(), { 0, QString(), QStringLiteral("后勤"), {}, false, false }), QString() };
        if (kind == QLatin1String("staff"))
            return { SaveStaff(*db, test::administrator(), { 0, QStringLiteral("001"), QStringLiteral("张伟"), QStringLiteral("zw"), false, 0 }),
                QStringLiteral("张伟") };
        if (kind == QLatin1String("account"))
            return { SaveMoneyAccount(*db, test::administrator(), { 0, QStringLiteral("工商银行") }), QStringLiteral("工商银行") };
        if (kind == QLatin1String("currency"))
            return { SaveCurrency(*db, test::administrator(), { 0, QStringLiteral("USD"), QStringLiteral("美元"), 7.1 }), QStringLiteral("USD") };
        if (kind == QLatin1String("inout"))
            return { SaveInOutType(*db, test::administrator(), { 0, QStringLiteral("盘盈入库"), InOutDirection::Receipt }), QVariant() };
        qFatal("unknown kind");
    }
    // Both department kinds go to DeleteDepartment through the prefix match. A kind that matches
    // none of the branches makes no call.
    void remove(const QString& kind, qint64 id)
    {
        if (kind == QLatin1String("warehouse"))
            DeleteWarehouse(*db, test::administrator(), id);
        else if (kind.startsWith(QLatin1String("department")))
            DeleteDepartment(*db, test::administrator(), id);
        else if (kind == QLatin1String("staff"))
            DeleteStaff(*db, test::administrator(), id);
        else if (kind == QLatin1String("account"))
            DeleteMoneyAccount(*db, test::administrator(), id);
        else if (kind == QLatin1String("currency"))
            DeleteCurrency(*db, test::administrator(), id);
        else if (kind == QLatin1String("inout"))
            DeleteInOutType(*db, test::administrator(), id);
    }
    // Gives deleteGuards the table in which to check that the row still exists or is gone. Both
    // department kinds share one table, and an unknown kind yields an empty string from
    // QHash::value.
    static QString tableOf(const QString& kind)
    {
        // Built once on the first call and shared by all later calls.
        static const QHash<QString, QString> t { { QStringLiteral("warehouse"), QStringLiteral("JC_CKINFO") },
            { QStringLiteral("department"), QStringLiteral("JC_BMINFO") },
            { QStringLiteral("department without number"), QStringLiteral("JC_BMINFO") },
            { QStringLiteral("staff"), QStringLiteral("JC_RYXX") }, { QStringLiteral("account"), QStringLiteral("JC_ZKINFO") },
            { QStringLiteral("currency"), QStringLiteral("JC_BB") }, { QStringLiteral("inout"), QStringLiteral("JC_QTCRLX") } };
        return t.value(kind);
    }

private slots:
    void init() { db = test::fresh(); }
    void cleanup() { db.reset(); }

    // Covers a duplicate number on insert, a duplicate number when another existing row is
    // renamed, a whitespace-only number, a missing name, and fields that a save keeps.
    void warehouseSave()
    {
        const qint64 main = SaveWarehouse(*db, test::administrator(), { 0, QStringLiteral("01"), QStringLiteral("原料仓"), {}, true });
        QCOMPARE(failure([&] {
            SaveWarehouse(*db, test::administrator(), { 0, QStringLiteral("01"), QStringLiteral("成品仓"), {}, false });
        }),
            QStringLiteral("仓库编号有重复，故不能保存"));
        const qint64 other = SaveWarehouse(*db, test::administrator(), { 0, QStringLiteral("02"), QStringLiteral("成品仓"), {}, false });
        // Saving an existing id still checks the number against the other rows. Taking "01" from
        // main is refused just like a new row.
        QCOMPARE(failure([&] {
            SaveWarehouse(*db, test::administrator(), { other, QStringLiteral("01"), QStringLiteral("成品仓"), {}, false });
        }),
            QStringLiteral("仓库编号有重复，故不能保存"));
        QCOMPARE(failure([&] {
            // Two spaces are refused as an empty number, so the number is trimmed before the
            // check.
            SaveWarehouse(*db, test::administrator(), { 0, QStringLiteral("  "), QStringLiteral("x"), {}, false });
        }),
            QStringLiteral("仓库编号不能为空"));
        QCOMPARE(failure([&] {
            SaveWarehouse(*db, test::administrator(), { 0, QStringLiteral("03"), QString(), {}, false });
        }),
            QStringLiteral("仓库名称不能为空"));
        // Only main and other exist, so none of the refused saves left a row behind.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JC_CKINFO")), 2);

        // The kind is not edited by the window and survives a save.
        db->exec(QStringLiteral("UPDATE JC_CKINFO SET ck_lx = 'W' WHERE ID = ?"), { main });
        // This save passes main's id, so it updates that row in place. The test then checks that
        // ck_lx, set directly by SQL, is not overwritten.
        SaveWarehouse(*db, test::administrator(), { main, QStringLiteral("01"), QStringLiteral("原材料仓"), QStringLiteral("一楼"), true });
        QCOMPARE(
            db->scalar(QStringLiteral("SELECT ck_lx FROM JC_CKINFO WHERE ID = ?"), { main }).toString(), QStringLiteral("W"));
        QCOMPARE(LoadWarehouse(*db, main).name, QStringLiteral("原材料仓"));

        // Only counted warehouses give stock to the requirement calculation.
        db->exec(QStringLiteral(
                     "INSERT INTO dbjlsub (sub_id, sub_wpid, sub_ckid, sub_wpsl, sub_fg, sub_sh) VALUES (1, 7, ?, 5, 1, 1)"),
            { main });
        db->exec(QStringLiteral(
                     "INSERT INTO dbjlsub (sub_id, sub_wpid, sub_ckid, sub_wpsl, sub_fg, sub_sh) VALUES (1, 7, ?, 3, 1, 1)"),
            { other });
        // main was saved with its flag true and other with false. The view reports 5, main's line
        // alone, rather than 5 + 3 = 8.
        QCOMPARE(db->queryDouble(QStringLiteral("SELECT kcsl FROM VIEW_JSKCSL WHERE sub_wpid = 7")), 5.0);
    }

    void deleteGuards_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("blocker"); // one '?': the row's id, or its key when `byKey`
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("message"); // empty: the delete goes through

        QTest::newRow("warehouse in an order")
            << "warehouse"
            << "INSERT INTO XS_DD (ID, djlx, CKID) VALUES (900, 1, ?)" << false << "已经在订单中发生了，故不能删除";
        QTest::newRow("warehouse in a stock document")
            << "warehouse"
            << "INSERT INTO dbjl (ID, DJLX, djbh, ckid) VALUES (900, 11, 'R1', ?)" << false << "已经在单子中发生，做不能删除";
        QTest::newRow("warehouse on a document line")
            << "warehouse"
            << "INSERT INTO dbjlsub (sub_id, sub_ckid) VALUES (900, ?)" << false << "已经在单子中发生，做不能删除";
        // An empty blocker skips the insert and an empty message expects success, so this row
        // checks that a plain delete works.
        QTest::newRow("unused warehouse") << "warehouse"
                                          << "" << false << "";
        // byKey is true because bmbh holds the department's number, not its id.
        QTest::newRow("department in a process template")
            << "department"
            << "INSERT INTO PtypeProdureDly (zwpid, wpid, bmbh) VALUES (1, 2, ?)" << true << "已经在BOM清单中发生了，故不能删除";
        QTest::newRow("department in a stock document") << "department"
                                                        << "INSERT INTO dbjl (ID, DJLX, djbh, bmid) VALUES (900, 13, 'Q1', ?)"
                                                        << false << "在出入库单中已经有发生了，故不能删除";
        // The blocker writes a blank bmbh and the delete must still go through, so template rows
        // with no department do not block a department whose number is also blank.
        QTest::newRow("department without number, templates without department")
            << "department without number"
            << "INSERT INTO PtypeProdureDly (zwpid, wpid, bmbh) VALUES (1, 2, ?)" << true << "";
        // xm is bound to the staff name (the key), not to the id or the number.
        QTest::newRow("staff in piece-rate wages")
            << "staff"
            << "INSERT INTO SC_JQGZJL (id, fid, xm) VALUES (900, 1, ?)" << true << "已经在工资结算单中发生了，估不能删除";
        QTest::newRow("account in a stock document")
            << "account"
            << "INSERT INTO dbjl (ID, DJLX, djbh, zkid) VALUES (900, 21, 'S1', ?)" << false << "已经有发生的记录，做不能删除!!!";
        // The account blocks as the receiving side (SZKID) here and as the paying side (FZKID) in
        // the next row.
        QTest::newRow("account receiving a transfer") << "account"
                                                      << "INSERT INTO QL_TXZZ (ID, DJBH, FZKID, SZKID) VALUES (900, 'T1', 0, ?)"
                                                      << false << "已经在转账提现单中发生，故不能删除";
        QTest::newRow("account paying a transfer") << "account"
                                                   << "INSERT INTO QL_TXZZ (ID, DJBH, FZKID, SZKID) VALUES (900, 'T1', ?, 0)"
                                                   << false << "已经在转账提现单中发生，故不能删除";
        // Currency blockers bind the code, for example "USD", through bbfh.
        QTest::newRow("currency in an order")
            << "currency"
            << "INSERT INTO XS_DD (ID, djlx, bbfh) VALUES (900, 1, ?)" << true << "此币别已经发生了，故不能删除";
        QTest::newRow("currency in a stock document")
            << "currency"
            << "INSERT INTO dbjl (ID, DJLX, djbh, bbfh) VALUES (900, 21, 'S1', ?)" << true << "此单据中已经发生了，故不能删除";
        QTest::newRow("in/out type of an other issue")
            << "inout"
            << "INSERT INTO dbjl (ID, DJLX, djbh, crlx) VALUES (900, 23, 'C1', ?)" << false << "已经在单据中使用，不能删除";
        QTest::newRow("in/out type of an other receipt")
            << "inout"
            << "INSERT INTO dbjl (ID, DJLX, djbh, crlx) VALUES (900, 13, 'Q1', ?)" << false << "已经在单据中使用，不能删除";
        // The same crlx value blocks on DJLX 23 and 13 documents but not on a DJLX 11 document, so
        // only some document kinds count as uses.
        QTest::newRow("in/out type number on another kind")
            << "inout"
            << "INSERT INTO dbjl (ID, DJLX, djbh, crlx) VALUES (900, 11, 'R1', ?)" << false << "";
    }

    // Shared driver for the deleteGuards_data rows: make the row, optionally insert a blocker that
    // refers to it, attempt the delete, then check that the row survives exactly when a message
    // was expected.
    void deleteGuards()
    {
        QFETCH(QString, kind);
        QFETCH(QString, blocker);
        QFETCH(bool, byKey);
        QFETCH(QString, message);
        const Made m = make(kind);
        if (!blocker.isEmpty())
            db->exec(blocker, { byKey ? m.key : QVariant(m.id) });
        QCOMPARE(failure([&] { remove(kind, m.id); }), message);
        const QString table = tableOf(kind);
        // The table name is spliced in with arg because a placeholder cannot stand for a table.
        // Expect 1 if the delete was refused and 0 if it went through.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ?").arg(table), { m.id }), message.isEmpty() ? 0 : 1);
    }

    // Both the name and the number must be unique among staff. A row may keep its own values, and
    // blank numbers are exempt.
    void staffUniqueness()
    {
        const qint64 zhang = SaveStaff(*db, test::administrator(), { 0, QStringLiteral("001"), QStringLiteral("张伟"), {}, false, 0 });
        SaveStaff(*db, test::administrator(), { 0, QStringLiteral("002"), QStringLiteral("王芳"), {}, false, 0 });
        // Keeping one's own name and number passes.
        QCOMPARE(SaveStaff(*db, test::administrator(), { zhang, QStringLiteral("001"), QStringLiteral("张伟"), QStringLiteral("zw"), true, 0 }), zhang);
        // Taking 王芳's name for zhang's row is refused even though zhang keeps its own number.
        QCOMPARE(failure([&] {
            SaveStaff(*db, test::administrator(), { zhang, QStringLiteral("001"), QStringLiteral("王芳"), {}, false, 0 });
        }),
            QStringLiteral("姓名不能重复"));
        QCOMPARE(failure([&] {
            SaveStaff(*db, test::administrator(), { zhang, QStringLiteral("002"), QStringLiteral("张伟"), {}, false, 0 });
        }),
            QStringLiteral("编号不能重复"));
        // The name check also applies to new rows, not only to updates.
        QCOMPARE(failure([&] {
            SaveStaff(*db, test::administrator(), { 0, QStringLiteral("003"), QStringLiteral("张伟"), {}, false, 0 });
        }),
            QStringLiteral("姓名不能重复"));
        // Blank numbers do not collide.
        SaveStaff(*db, test::administrator(), { 0, QString(), QStringLiteral("李强"), {}, false, 0 });
        // A second row with a blank number saves without error, so blank numbers are left out of
        // the number check.
        SaveStaff(*db, test::administrator(), { 0, QString(), QStringLiteral("赵敏"), {}, false, 0 });
        // Reflects the successful own-values save: the name is unchanged and the stopped flag it
        // set is true. None of the refused saves changed the row.
        const StaffForm z = LoadStaff(*db, zhang);
        QCOMPARE(z.name, QStringLiteral("张伟"));
        QVERIFY(z.stopped);
    }

    // Once a code or number is in use, it may not change, though other fields may. Each blocker
    // binds the row's original key.
    void codeChangeGuards_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("blocker"); // '?': the old key
        QTest::addColumn<QString>("message");
        QTest::newRow("currency in an order") << "currency"
                                              << "INSERT INTO XS_DD (ID, djlx, bbfh) VALUES (900, 1, ?)"
                                              << "币别代号已经发生了，故不能更改";
        QTest::newRow("currency in a stock document") << "currency"
                                                      << "INSERT INTO dbjl (ID, DJLX, djbh, bbfh) VALUES (900, 21, 'S1', ?)"
                                                      << "在业务单据中已经发生了，故不能更改";
        QTest::newRow("department in a process template") << "department"
                                                          << "INSERT INTO PtypeProdureDly (zwpid, wpid, bmbh) VALUES (1, 2, ?)"
                                                          << "已经在BOM清单中发生了，故不能更改";
    }

    void codeChangeGuards()
    {
        QFETCH(QString, kind);
        QFETCH(QString, blocker);
        QFETCH(QString, message);
        // make gives the currency the code "USD" and the department the number "D01". The final
        // checks compare against these values.
        const Made m = make(kind);
        db->exec(blocker, { m.key });
        if (kind == QLatin1String("currency")) {
            CurrencyForm c = LoadCurrency(*db, m.id);
            c.rate = 7.25; // the rate may always change
            c.name = QStringLiteral("美金");
            SaveCurrency(*db, test::administrator(), c);
            c = LoadCurrency(*db, m.id); // opened again: a saved form is stale
            // The rate and name were saved even though the code is already in use.
            QCOMPARE(c.rate, 7.25);
            c.code = QStringLiteral("US$");
            // Only the code differs from the stored row, and that alone triggers the refusal.
            QCOMPARE(failure([&] { SaveCurrency(*db, test::administrator(), c); }), message);
            // The refused save left the stored code as it was.
            QCOMPARE(LoadCurrency(*db, m.id).code, QStringLiteral("USD"));
        } else {
            DepartmentForm d = LoadDepartment(*db, m.id);
            d.name = QStringLiteral("总装车间");
            SaveDepartment(*db, test::administrator(), d);
            d = LoadDepartment(*db, m.id);
            // Changing D01 to D09 is refused while a template row names D01. The name change just
            // before it was accepted.
            d.number = QStringLiteral("D09");
            QCOMPARE(failure([&] { SaveDepartment(*db, test::administrator(), d); }), message);
            QCOMPARE(LoadDepartment(*db, m.id).number, QStringLiteral("D01"));
        }
    }

    // Checks the order, filtering and searching of the list queries through the columns they
    // return.
    void listQueries()
    {
        SaveInOutType(*db, test::administrator(), { 0, QStringLiteral("报废出库"), InOutDirection::Issue });
        SaveInOutType(*db, test::administrator(), { 0, QStringLiteral("盘盈入库"), InOutDirection::Receipt });
        // Receipts first, the direction by name.
        QCOMPARE(column(InOutTypeListQuery(), QStringLiteral("crlx")), (QStringList { "盘盈入库", "报废出库" }));
        QCOMPARE(column(InOutTypeListQuery(), QStringLiteral("djlb")), (QStringList { "入库", "出库" }));

        SaveStaff(*db, test::administrator(), { 0, QStringLiteral("002"), QStringLiteral("李娜"), QStringLiteral("LN"), false, 0 });
        SaveStaff(*db, test::administrator(), { 0, QStringLiteral("001"), QStringLiteral("张伟"), QStringLiteral("zw"), true, 0 });
        SaveStaff(*db, test::administrator(), { 0, QStringLiteral("003"), QStringLiteral("王芳"), QStringLiteral("wf"), false, 0 });
        // false lists the staff who are not stopped, here 李娜 and 王芳. 张伟 was saved with the flag
        // true.
        QCOMPARE(column(StaffListQuery(false), QStringLiteral("XM")), (QStringList { "李娜", "王芳" }));
        QCOMPARE(column(StaffListQuery(true), QStringLiteral("XM")), (QStringList { "张伟" }));
        // The mnemonic in any case; stopped staff are not found.
        QCOMPARE(column(StaffSearchQuery(QStringLiteral("ln")), QStringLiteral("XM")), (QStringList { "李娜" }));
        // "ZW" matches 张伟's mnemonic "zw" apart from case, but he is stopped, so the result is
        // empty.
        QCOMPARE(column(StaffSearchQuery(QStringLiteral("ZW")), QStringLiteral("XM")), QStringList());
        // "00" matches the numbers 002 and 003. 001 belongs to the stopped 张伟 and is left out.
        QCOMPARE(column(StaffSearchQuery(QStringLiteral("00")), QStringLiteral("BH")), (QStringList { "002", "003" }));

        SaveDictionaryValue(*db, test::administrator(), { 0, DictType::Unit, QStringLiteral("米") });
        SaveDictionaryValue(*db, test::administrator(), { 0, DictType::Unit, QStringLiteral("厘米") });
        SaveDictionaryValue(*db, test::administrator(), { 0, DictType::Region, QStringLiteral("米兰") });
        // The expected order is the order of saving, 米 before 厘米.
        QCOMPARE(column(DictionaryListQuery(DictType::Unit), QStringLiteral("SVALUE")), (QStringList { "米", "厘米" }));
        QCOMPARE(column(DictionarySearchQuery(DictType::Unit, QStringLiteral("厘")), QStringLiteral("SVALUE")),
            (QStringList { "厘米" }));
        // "米" in the Region type finds only 米兰 and none of the Unit values that contain it, so the
        // search is limited to its type.
        QCOMPARE(column(DictionarySearchQuery(DictType::Region, QStringLiteral("米")), QStringLiteral("SVALUE")),
            (QStringList { "米兰" }));
    }

    void inOutTypeNeedsName()
    {
        QCOMPARE(failure([&] {
            SaveInOutType(*db, test::administrator(), { 0, QStringLiteral("  "), InOutDirection::Issue });
        }),
            QStringLiteral("出入类型不能为空!!!"));
        const qint64 id = SaveInOutType(*db, test::administrator(), { 0, QStringLiteral("报废出库"), InOutDirection::Issue });
        QCOMPARE(LoadInOutType(*db, id).direction, InOutDirection::Issue);
    }

    // A MoneyAccount dictionary value gets a mirrored account row with zk_lx 'Y'. The mirror
    // follows renames, and it blocks and shares the value's delete.
    void moneyAccountValuesMirrorAccounts()
    {
        auto accounts = [&](const QString& name) {
            // Counts mirrored account rows with the given name.
            return count(QStringLiteral("SELECT COUNT(*) FROM JC_ZKINFO WHERE zk_mc = ? AND zk_lx = 'Y'"), { name });
        };
        const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM JC_ZKINFO"));
        const qint64 value = SaveDictionaryValue(*db, test::administrator(), { 0, DictType::MoneyAccount, QStringLiteral("招商银行") });
        QCOMPARE(accounts(QStringLiteral("招商银行")), 1);
        const qint64 account = db->queryInt(QStringLiteral("SELECT ID FROM JC_ZKINFO WHERE zk_mc = '招商银行'"));

        // A renamed value renames its account rather than making another.
        SaveDictionaryValue(*db, test::administrator(), { value, DictType::MoneyAccount, QStringLiteral("招行基本户") });
        QCOMPARE(db->scalar(QStringLiteral("SELECT zk_mc FROM JC_ZKINFO WHERE ID = ?"), { account }).toString(),
            QStringLiteral("招行基本户"));
        // An insert followed by a rename leaves exactly one account more than at the start.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JC_ZKINFO")), before + 1);

        // Other types stay out of the accounts.
        SaveDictionaryValue(*db, test::administrator(), { 0, DictType::Unit, QStringLiteral("件") });
        QCOMPARE(accounts(QStringLiteral("件")), 0);
        // "件" already exists, so this adds nothing. "箱" is new, so the list ends with the two
        // values.
        EnsureDictionaryValue(*db, DictType::Unit, QStringLiteral("件"));
        EnsureDictionaryValue(*db, DictType::Unit, QStringLiteral("箱"));
        QCOMPARE(DictionaryValues(*db, DictType::Unit), (QStringList { QStringLiteral("件"), QStringLiteral("箱") }));

        // A used account keeps its value: the dictionary delete is refused
        // with the account's own message and nothing is removed.
        db->exec(QStringLiteral("INSERT INTO QL_TXZZ (ID, DJBH, FZKID, SZKID) VALUES (900, 'T1', ?, 0)"), { account });
        QCOMPARE(failure([&] { DeleteDictionaryValue(*db, test::administrator(), value); }), QStringLiteral("已经在转账提现单中发生，故不能删除"));
        // Clears the transfer so the next check fails only on the document blocker.
        db->exec(QStringLiteral("DELETE FROM QL_TXZZ"));
        db->exec(QStringLiteral("INSERT INTO dbjl (ID, DJLX, djbh, zkid) VALUES (900, 31, 'F1', ?)"), { account });
        QCOMPARE(failure([&] { DeleteDictionaryValue(*db, test::administrator(), value); }), QStringLiteral("已经有发生的记录，做不能删除!!!"));
        // Both refusals left the dictionary value and its account in place.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JC_QTLX WHERE ID = ?"), { value }), 1);
        QCOMPARE(accounts(QStringLiteral("招行基本户")), 1);

        // Unused: value and account go together.
        db->exec(QStringLiteral("DELETE FROM dbjl"));
        // With both blockers cleared, deleting the value also removes its mirrored account.
        DeleteDictionaryValue(*db, test::administrator(), value);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JC_QTLX WHERE ID = ?"), { value }), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JC_ZKINFO WHERE ID = ?"), { account }), 0);
    }
};

HANLIN_TEST_MAIN(TstReference)
#include "tst_reference.moc"
