// Business units: codes and group marks, save and delete guards, moves,
// mnemonics, the chooser and list queries, the spreadsheet import.
#include "db/dblink.h"
#include "masterdata/units.h"
#include "security/datascope.h"
#include "testdb.h"
#include "xlsfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace hl;

using hl::test::failure;

// Every slot runs against its own database: init replaces db before each test and cleanup releases
// it. Because of this, the counts, codes and ids the helpers read come only from what that test
// created.
class TstUnits : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    // Holds the spreadsheets the import tests write. sheetPath builds file names inside it, and
    // QTemporaryDir removes the directory when the test object is destroyed.
    QTemporaryDir dir;

    // Creates a unit through the same path a user's save takes. NewUnitForm supplies the kind and
    // the parent code, and SaveUnit runs as the administrator with no item lines. The returned id
    // is the one SaveUnit gives back. Parent "00000" is the top level, so the first unit under it
    // gets code 00001.
    qint64 add(const QString& name, const QString& kind = UnitKind::Customer, const QString& parent = QStringLiteral("00000"),
               const QString& number = QString())
    {
        UnitForm f = NewUnitForm(kind, parent);
        f.name = name;
        // Only a null number falls back to the name. A non-null blank such as "  " is passed
        // through unchanged, which is how codesMarksAndNumbers reaches the empty-number rule.
        f.number = number.isNull() ? name : number;
        return SaveUnit(*db, test::administrator(), f, {});
    }
    // Codes grow by five digits per level: a top-level unit is 00001 and its second child is
    // 0000100002.
    QString code(qint64 id) { return db->scalar(QStringLiteral("SELECT dw_bcbm FROM JC_DWINFO WHERE ID = ?"), {id}).toString(); }
    // The tests expect "*" here on any unit that has at least one child and an empty value on a
    // plain unit.
    QString mark(qint64 id) { return db->scalar(QStringLiteral("SELECT dw_sfxj FROM JC_DWINFO WHERE ID = ?"), {id}).toString(); }
    qint64 count(const QString& table, const QString& where = QStringLiteral("1 = 1"), const QVariantList& values = {})
    {
        // The table and condition are pasted into the SQL text; only the values are bound as
        // parameters. For that reason callers pass literal table names and conditions. The default
        // condition counts every row.
        return db->queryInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), values);
    }
    // A row of the table naming the unit in the column (keys from the schema).
    void use(const QString& table, const QString& column, qint64 unitId, int kind = 0)
    {
        // Inserts a row that has only the unit column filled in, plus djlx when kind is non-zero.
        // That is enough for a guard that searches the table by unit id to find a reference.
        // deleteGuards passes djlx 1 and 2 to tell the two XS_DD cases apart.
        TRow r(*db, table);
        r.setValue(column, unitId);
        if (kind)
            r.setValue(QStringLiteral("djlx"), kind);
        r.Save();
    }
    qint64 addItem(const QString& name, const QString& code, const QString& parent, const QString& region = QString())
    {
        // The item's number and its stored code are both set to code. The parent code and the
        // region come from the arguments. regionCategory uses an item with a unit's name as that
        // unit's category.
        TRow r(*db, QStringLiteral("JC_WPINFO"));
        r.setValue(QStringLiteral("WP_NO"), code);
        r.setValue(QStringLiteral("WP_MC"), name);
        r.setValue(QStringLiteral("WP_CCBM"), code);
        r.setValue(QStringLiteral("WP_SJBM"), parent);
        r.setValue(QStringLiteral("wp_qy"), region);
        r.Save();
        return r.idValue();
    }
    // Writes 1 or 0 into value1 of the sys_xtcs row whose ID is 22. regionCategory switches this
    // between its two halves, and the delete outcome depends on it.
    void setParameter22(bool on) { db->exec(QStringLiteral("UPDATE sys_xtcs SET value1 = ? WHERE ID = 22"), {on ? 1 : 0}); }
    QString sheetPath(const QString& name) { return dir.filePath(name); }
    static SheetData sheet(const QList<QVariantList>& rows, int width = kUnitSheetColumns)
    {
        // Takes the first width headers of the fixed ten-column A-to-J list and keeps the rows as
        // given. A width of 8 drops the last two columns, which importBadFiles uses to trigger the
        // missing-column error. Short rows simply leave their trailing cells absent.
        SheetData s;
        const QStringList all = {QStringLiteral("序号"), QStringLiteral("单位编号"), QStringLiteral("单位名称"), QStringLiteral("联系人"),
                                 QStringLiteral("联系电话"), QStringLiteral("单位类型"), QStringLiteral("备注"), QStringLiteral("传真号码"),
                                 QStringLiteral("手机号码"), QStringLiteral("单位地址")};
        s.headers = all.mid(0, width);
        s.rows = rows;
        return s;
    }

private slots:
    void init() { db = test::fresh(); }
    void cleanup() { db.reset(); }

    void codesMarksAndNumbers()
    {
        // This is the first unit saved at the top level, so it takes 00001. Each child under it
        // appends a five-digit sequence of its own.
        const qint64 east = add(QStringLiteral("华东区"));
        QCOMPARE(code(east), QStringLiteral("00001"));
        const qint64 a = add(QStringLiteral("上海百联"), UnitKind::Customer, QStringLiteral("00001"));
        const qint64 b = add(QStringLiteral("杭州联华"), UnitKind::Customer, QStringLiteral("00001"));
        QCOMPARE(code(a), QStringLiteral("0000100001"));
        QCOMPARE(code(b), QStringLiteral("0000100002"));
        QCOMPARE(mark(east), QStringLiteral("*"));
        QCOMPARE(mark(a), QString());
        // Gaps stay gaps: the next child is one above the highest.
        DeleteUnit(*db, test::administrator(), a);
        // b still holds 0000100002 after a is deleted, so the next child gets 0000100003. The code
        // is the highest existing code plus one; freed codes are not reused.
        QCOMPARE(code(add(QStringLiteral("苏州华润"), UnitKind::Customer, QStringLiteral("00001"))), QStringLiteral("0000100003"));

        // An empty number follows the id.
        for (int i = 0; i < 3; ++i)
            add(QStringLiteral("客户%1").arg(i));
        // The unit saved with the blank number "  " must take the id one above this maximum, and
        // that id becomes its number as text. For example, if top is 7, the new unit has id 8 and
        // number "8".
        const qint64 top = db->queryInt(QStringLiteral("SELECT MAX(ID) FROM JC_DWINFO"));
        const qint64 blank = add(QStringLiteral("无编号"), UnitKind::Supplier, QStringLiteral("00000"), QStringLiteral("  "));
        QCOMPARE(blank, top + 1);
        QCOMPARE(LoadUnitForm(*db, blank).number, QString::number(top + 1));
    }

    void saveRefusals()
    {
        // As the first top-level unit this is 00001. The next line adds a child under it, which
        // makes it a group.
        const qint64 group = add(QStringLiteral("华北区"));
        add(QStringLiteral("北京华联"), UnitKind::Customer, QStringLiteral("00001"));
        const qint64 plain = add(QStringLiteral("天津物美"));

        // Names must be unique across all units whatever their parent: the existing 北京华联 sits
        // under 00001 while this one would go to the top level. A name of spaces counts as empty,
        // a null kind is refused, and renaming an existing unit to a taken name fails in the same
        // way.
        QCOMPARE(failure([&] { add(QStringLiteral("北京华联")); }), QStringLiteral("单位名称有重复，估不能保存"));
        QCOMPARE(failure([&] { add(QStringLiteral("  ")); }), QStringLiteral("单位名称不能为空!!!"));
        QCOMPARE(failure([&] { add(QStringLiteral("无类型"), QString()); }), QStringLiteral("单位类型必须选择"));
        UnitForm renamed = LoadUnitForm(*db, plain);
        renamed.name = QStringLiteral("北京华联");
        QCOMPARE(failure([&] { SaveUnit(*db, test::administrator(), renamed, {}); }), QStringLiteral("单位名称有重复，估不能保存"));

        // Kind changes only without children.
        UnitForm g = LoadUnitForm(*db, group);
        g.kind = UnitKind::Supplier;
        // A unit that has children keeps its kind. The plain unit below changes kind without
        // complaint.
        QCOMPARE(failure([&] { SaveUnit(*db, test::administrator(), g, {}); }), QStringLiteral("有下代码，单位性质不能修改"));
        UnitForm p = LoadUnitForm(*db, plain);
        p.kind = UnitKind::Supplier;
        SaveUnit(*db, test::administrator(), p, {});
        QCOMPARE(LoadUnitForm(*db, plain).kind, UnitKind::Supplier);
        // Three rows remain, so none of the refused saves inserted anything.
        QCOMPARE(count(QStringLiteral("JC_DWINFO")), 3);
    }

    void unitWithBusinessCannotBecomeGroup_data()
    {
        // Each row names a table whose DWID reference to a unit stops that unit from gaining
        // children, together with the message that table produces.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("message");
        QTest::newRow("invoice") << "KP" << "已经在发票管理中发生了，做不能分类";
        QTest::newRow("order") << "XS_DD" << "在订单中已经发生，估不能分类";
        QTest::newRow("stock document") << "dbjl" << "在单据中已经发生，估不能分类";
    }
    void unitWithBusinessCannotBecomeGroup()
    {
        QFETCH(QString, table);
        QFETCH(QString, message);
        // busy takes 00001 and other takes 00002, and only busy gets a referencing row.
        const qint64 busy = add(QStringLiteral("有业务"));
        const qint64 other = add(QStringLiteral("别处"));
        use(table, QStringLiteral("DWID"), busy);
        QCOMPARE(failure([&] { add(QStringLiteral("新分类"), UnitKind::Customer, code(busy)); }), message);
        // Moving a unit under it is refused the same way.
        QCOMPARE(failure([&] { MoveUnits(*db, test::administrator(), {other}, code(busy)); }), message);
        // Neither refusal changed anything: busy stays unmarked, and other keeps its top-level
        // code 00002.
        QCOMPARE(mark(busy), QString());
        QCOMPARE(code(other), QStringLiteral("00002"));
    }

    void deleteGuards_data()
    {
        // Each row gives the table, the column that holds the unit id (its case differs per
        // table), the djlx value (0 leaves it unset) and the expected refusal. The two XS_DD rows
        // differ only by djlx 1 or 2, and each gets its own message.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("invoice") << "KP" << "DWID" << 0 << "在开票单中已经有发生，估不能删除";
        QTest::newRow("stock document") << "dbjl" << "DWID" << 0 << "在单据中已经有发生，估不能删除";
        QTest::newRow("sales order") << "XS_DD" << "DWID" << 1 << "销售订单中已经有发生，估不能删除";
        QTest::newRow("purchase order") << "XS_DD" << "DWID" << 2 << "采购订单中已经有发生，估不能删除";
        QTest::newRow("ledger") << "ZW_ZWJL" << "DWID" << 0 << "在应收应付账中已经有发生，估不能删除";
        QTest::newRow("invoice ledger") << "ZW_ZWJLF" << "DWID" << 0 << "在发票应收应付账中已经有发生，估不能删除";
        QTest::newRow("sales journal") << "CW_JCJL" << "dwid" << 0 << "在销售明细账中已经有发生，估不能删除";
        QTest::newRow("purchase journal") << "CW_JCJL1" << "dwid" << 0 << "在采购明细账中已经有发生，估不能删除";
        QTest::newRow("receipt or payment") << "sfd" << "DWID" << 0 << "在收付款单中已经有发生，估不能删除";
        QTest::newRow("remembered price") << "JC_KHWPZL" << "dwid" << 0 << "在客户物料价格表中,已经有发生";
        QTest::newRow("order price history") << "JC_GKJGB" << "DWID" << 0 << "在订单价格记录中已经有发生，估不能删除";
    }
    void deleteGuards()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, kind);
        QFETCH(QString, message);
        const qint64 id = add(QStringLiteral("老客户"));
        use(table, column, id, kind);
        QCOMPARE(failure([&] { DeleteUnit(*db, test::administrator(), id); }), message);
        // The single unit survives each refused delete.
        QCOMPARE(count(QStringLiteral("JC_DWINFO")), 1);
    }

    void deleteCleansUp()
    {
        const qint64 group = add(QStringLiteral("西南区"));
        const qint64 id = add(QStringLiteral("成都红旗"), UnitKind::Customer, code(group));
        // A unit with children cannot be deleted. The group is deleted only at the end, once its
        // child is gone.
        QCOMPARE(failure([&] { DeleteUnit(*db, test::administrator(), group); }), QStringLiteral("有下级节点，故不能删除!!!"));
        // The following steps attach dependents to the child unit. An item line is saved with the
        // unit, and an empty JC_DWWP is checked after the delete. A JC_RYXX row refers to the
        // unit. A JC_QTLX region entry carries the unit's name. Finally, the unit is granted to
        // the lowest operator in kh_yhyinfo.
        const qint64 item = addItem(QStringLiteral("螺丝"), QStringLiteral("00001"), QStringLiteral("00000"));
        SaveUnit(*db, test::administrator(), LoadUnitForm(*db, id), {UnitItemLineFor(*db, item)});
        use(QStringLiteral("JC_RYXX"), QStringLiteral("dwid"), id);
        db->exec(QStringLiteral("INSERT INTO JC_QTLX (ID, ZDLX, SVALUE) VALUES (900, '区域', '成都红旗')"));
        const qint64 op = db->queryInt(QStringLiteral("SELECT MIN(autoid) FROM kh_yhyinfo"));
        GrantUnitGroup(*db, test::administrator(), op, id);

        // The delete removes the unit and all of those dependents, matching the grant by kzid and
        // the region entry by name. It also clears the group's mark, since this was its only
        // child.
        DeleteUnit(*db, test::administrator(), id);
        QCOMPARE(count(QStringLiteral("JC_DWINFO"), QStringLiteral("ID = ?"), {id}), 0);
        QCOMPARE(mark(group), QString());  // the last child is gone
        QCOMPARE(count(QStringLiteral("JC_RYXX")), 0);
        QCOMPARE(count(QStringLiteral("JC_DWWP")), 0);
        QCOMPARE(count(QStringLiteral("JC_QTLX"), QStringLiteral("SVALUE = '成都红旗'")), 0);
        QCOMPARE(count(QStringLiteral("SYS_JBXXSQ"), QStringLiteral("kzid = ?"), {id}), 0);
        DeleteUnit(*db, test::administrator(), group);
    }

    void regionCategory()
    {
        // With the flag at 0, a category item that has the same name as the unit is removed
        // together with it when it is empty.
        setParameter22(false);
        const qint64 a = add(QStringLiteral("甲公司"));
        const qint64 b = add(QStringLiteral("乙公司"));
        const qint64 catA = addItem(QStringLiteral("甲公司"), QStringLiteral("00001"), QStringLiteral("00000"));
        // A ptype row points at catA. Its removal below shows that the category's links go with
        // it.
        db->exec(QStringLiteral("INSERT INTO ptype (ID, ptypeid) VALUES (?, '00001')"), {catA});
        addItem(QStringLiteral("乙公司"), QStringLiteral("00002"), QStringLiteral("00000"));
        // b's category 00002 has a child item whose region is b's name. That child keeps the
        // category from being empty.
        addItem(QStringLiteral("乙的零件"), QStringLiteral("0000200001"), QStringLiteral("00002"), QStringLiteral("乙公司"));

        // An empty category goes with the unit; one with items refuses, and nothing changes.
        DeleteUnit(*db, test::administrator(), a);
        QCOMPARE(count(QStringLiteral("JC_WPINFO"), QStringLiteral("ID = ?"), {catA}), 0);
        QCOMPARE(count(QStringLiteral("ptype")), 0);
        QCOMPARE(failure([&] { DeleteUnit(*db, test::administrator(), b); }), QStringLiteral("有下级节点，故不能删除!!!"));
        // Only b's category and its child remain, so the refused delete of b removed nothing.
        QCOMPARE(count(QStringLiteral("JC_WPINFO")), 2);

        // With master data required the category stays, and the name in use refuses.
        setParameter22(true);
        // With the flag at 1, an item named like the unit blocks the delete outright, even though
        // the category has no children.
        const qint64 c = add(QStringLiteral("丙公司"));
        addItem(QStringLiteral("丙公司"), QStringLiteral("00003"), QStringLiteral("00000"));
        QCOMPARE(failure([&] { DeleteUnit(*db, test::administrator(), c); }), QStringLiteral("在物料资料库中已经发生了，故不能更改"));
    }

    void parentChangeRecodes()
    {
        // Resulting codes: p1 is 00001 and p2 is 00002, with one existing child 0000200001. x is
        // 0000100001, sub is 0000100002, and leaf is 000010000200001, a third level of fifteen
        // characters.
        const qint64 p1 = add(QStringLiteral("一组"));
        const qint64 p2 = add(QStringLiteral("二组"));
        add(QStringLiteral("二组老成员"), UnitKind::Customer, QStringLiteral("00002"));
        const qint64 x = add(QStringLiteral("甲"), UnitKind::Customer, QStringLiteral("00001"));
        const qint64 sub = add(QStringLiteral("乙"), UnitKind::Customer, QStringLiteral("00001"));
        const qint64 leaf = add(QStringLiteral("乙下"), UnitKind::Customer, code(sub));
        QCOMPARE(code(leaf), QStringLiteral("000010000200001"));

        // Paste moves plain units only, re-coded under the new parent; both parents recounted.
        QCOMPARE(MoveUnits(*db, test::administrator(), {x, sub}, QStringLiteral("00002")), 1);
        QCOMPARE(code(x), QStringLiteral("0000200002"));
        QCOMPARE(code(sub), QStringLiteral("0000100002"));
        QCOMPARE(mark(p1), QStringLiteral("*"));
        QCOMPARE(mark(p2), QStringLiteral("*"));

        // A group that changes parent takes its subtree and the grants along.
        const qint64 op = db->queryInt(QStringLiteral("SELECT MIN(autoid) FROM kh_yhyinfo"));
        GrantUnitGroup(*db, test::administrator(), op, sub);
        UnitForm f = LoadUnitForm(*db, sub);
        f.parentCode = QStringLiteral("00002");
        SaveUnit(*db, test::administrator(), f, {});
        QCOMPARE(code(sub), QStringLiteral("0000200003"));
        QCOMPARE(code(leaf), QStringLiteral("000020000300001"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT dw_sjbm FROM JC_DWINFO WHERE ID = ?"), {leaf}).toString(), QStringLiteral("0000200003"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT kzmm FROM SYS_JBXXSQ WHERE kzid = ?"), {sub}).toString(), QStringLiteral("0000200003"));
        QCOMPARE(mark(p1), QString());  // its last child left
        QCOMPARE(mark(sub), QStringLiteral("*"));

        // Not into its own subtree; to the top level it gets the next top code.
        f = LoadUnitForm(*db, sub);
        // A unit's own descendant is refused as its parent. Moving x to the top level gives it
        // 00003, one above the existing 00001 and 00002.
        f.parentCode = code(leaf);
        QCOMPARE(failure([&] { SaveUnit(*db, test::administrator(), f, {}); }), QStringLiteral("单位不能放到自己的下级"));
        QCOMPARE(MoveUnits(*db, test::administrator(), {x}, QStringLiteral("00000")), 1);
        QCOMPARE(code(x), QStringLiteral("00003"));
    }

    void mnemonicsAndItemList()
    {
        const qint64 id = add(QStringLiteral("北京华联"));
        // The mnemonic for 北京华联 is BJHL, one letter per character of the name.
        QCOMPARE(LoadUnitForm(*db, id).mnemonic, QStringLiteral("BJHL"));
        db->exec(QStringLiteral("UPDATE JC_DWINFO SET dw_zjm = ''"));
        // With the only unit's mnemonic blanked, regeneration returns 1 and restores the same
        // BJHL.
        QCOMPARE(RegenerateUnitMnemonics(*db, test::administrator()), 1);
        QCOMPARE(LoadUnitForm(*db, id).mnemonic, QStringLiteral("BJHL"));

        // The item list is replaced as a whole; an empty item refuses the whole save.
        const qint64 i1 = addItem(QStringLiteral("螺丝"), QStringLiteral("00001"), QStringLiteral("00000"));
        const qint64 i2 = addItem(QStringLiteral("螺母"), QStringLiteral("00002"), QStringLiteral("00000"));
        UnitItemLine l1 = UnitItemLineFor(*db, i1);
        l1.price = 2.5;
        SaveUnit(*db, test::administrator(), LoadUnitForm(*db, id), {l1, UnitItemLineFor(*db, i2)});
        QList<UnitItemLine> lines = LoadUnitItems(*db, id);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).itemName, QStringLiteral("螺丝"));
        QCOMPARE(lines.at(0).price, 2.5);
        QCOMPARE(lines.at(1).date, db->serverDate());
        UnitForm f = LoadUnitForm(*db, id);
        f.contact = QStringLiteral("王经理");
        // The empty line refuses the whole save before anything is written. Both old lines remain
        // and the changed contact is not stored.
        QCOMPARE(failure([&] { SaveUnit(*db, test::administrator(), f, {l1, UnitItemLine{}}); }), QStringLiteral("物品为空，估不能保存"));
        QCOMPARE(LoadUnitItems(*db, id).size(), 2);
        QCOMPARE(LoadUnitForm(*db, id).contact, QString());
    }

    void chooserAndLists()
    {
        // Two units sit under the group, one of them stopped. The shared supplier also carries the
        // outsourcing flag, so it appears under all three chooser modes.
        const qint64 group = add(QStringLiteral("客户组"));
        const qint64 customer = add(QStringLiteral("北京华联"), UnitKind::Customer, code(group));
        const qint64 stopped = add(QStringLiteral("北京停业"), UnitKind::Customer, code(group));
        UnitForm s = LoadUnitForm(*db, stopped);
        s.stopped = true;
        SaveUnit(*db, test::administrator(), s, {});
        const qint64 supplier = add(QStringLiteral("北京钢厂"), UnitKind::Supplier);
        const qint64 shared = add(QStringLiteral("北京两用"), UnitKind::Supplier);
        UnitForm sh = LoadUnitForm(*db, shared);
        sh.shared = true;
        sh.outsourcing = true;
        SaveUnit(*db, test::administrator(), sh, {});

        // The ids are sorted so that the comparisons do not depend on the order the queries return
        // rows.
        auto ids = [](const QList<UnitRow>& rows) {
            QList<qint64> out;
            for (const UnitRow& r : rows)
                out << r.id;
            std::sort(out.begin(), out.end());
            return out;
        };
        const Session admin;
        // The customer chooser leaves out the group and the stopped unit but includes the shared
        // supplier. The lowercase filter "bj" matches the 北京 units of supplier kind. A lone "%"
        // matches none of the units.
        QCOMPARE(ids(ChooserUnits(*db, admin, UnitChooserMode::Customer, QString())), (QList<qint64>{customer, shared}));
        QCOMPARE(ids(ChooserUnits(*db, admin, UnitChooserMode::Supplier, QStringLiteral("bj"))), (QList<qint64>{supplier, shared}));
        QCOMPARE(ids(ChooserUnits(*db, admin, UnitChooserMode::Outsourcer, QString())), QList<qint64>{shared});
        QCOMPARE(ids(ChooserUnits(*db, admin, UnitChooserMode::Customer, QStringLiteral("%"))), QList<qint64>{});

        // Lists: the level's units of the kind, or every leaf of the kind.
        QCOMPARE(ids(ListUnits(*db, admin, QStringLiteral("00000"), UnitKind::Customer)), QList<qint64>{group});
        QCOMPARE(ids(ListUnits(*db, admin, code(group), QString())), (QList<qint64>{customer, stopped}));
        QCOMPARE(ids(ListLeafUnits(*db, admin, UnitKind::Customer)), (QList<qint64>{customer, stopped}));

        // A scoped operator sees what was granted, and the groups above it.
        const qint64 op = db->queryInt(QStringLiteral("SELECT MIN(autoid) FROM kh_yhyinfo"));
        // A scoped session for the lowest operator sees no units until one is granted. The grant
        // of customer then exposes its group at the top level, and below the group only customer,
        // without the stopped unit.
        Session scoped;
        scoped.operatorId = op;
        scoped.scoped = true;
        QCOMPARE(ids(ListUnits(*db, scoped, QStringLiteral("00000"), UnitKind::Customer)), QList<qint64>{});
        GrantUnitGroup(*db, test::administrator(), op, customer);
        QCOMPARE(ids(ListUnits(*db, scoped, QStringLiteral("00000"), UnitKind::Customer)), QList<qint64>{group});
        QCOMPARE(ids(ListUnits(*db, scoped, code(group), QString())), QList<qint64>{customer});
        QCOMPARE(ids(ListLeafUnits(*db, scoped, UnitKind::Customer)), QList<qint64>{customer});
        // The customer chooser follows any unit grant, scoped or not.
        Session unscoped;
        unscoped.operatorId = op;
        // The session is not scoped, yet the grant still narrows the customer chooser to the
        // granted unit. The shared supplier drops out as well.
        QCOMPARE(ids(ChooserUnits(*db, unscoped, UnitChooserMode::Customer, QString())), QList<qint64>{customer});
    }

    void importGoodFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xlsx") << "单位.xlsx";
        QTest::newRow("legacy xls") << "单位.xls";
    }
    void importGoodFile()
    {
        QFETCH(QString, file);
        // The group takes 00001. Imported rows go under its code, and Customer is the kind used
        // when a row gives none.
        const qint64 group = add(QStringLiteral("导入组"));
        const QString path = sheetPath(file);
        // The first row gives a numeric unit number, a numeric phone and a name with surrounding
        // spaces. The second row spells its kind out and stops at six cells, and the third leaves
        // everything after the name empty. The checks below expect the number "1001", the trimmed
        // name, the phone digits without a fraction, and Supplier and Customer kinds for the
        // second and third rows.
        const SheetData data = sheet({{1, 1001LL, QStringLiteral(" 上海百联 "), QStringLiteral("张三"), 13800001111LL, QStringLiteral("K"), {},
                                       QStringLiteral("021-1"), QStringLiteral("139"), QStringLiteral("上海")},
                                      {2, QStringLiteral("G-7"), QStringLiteral("宝钢"), {}, {}, QStringLiteral("供应商")},
                                      {3, {}, QStringLiteral("无类型客户")}});
        // The legacy format goes through the test's own writer, which reports success. The xlsx
        // format goes through WriteXlsx.
        if (file.endsWith(QLatin1String(".xls")))
            QVERIFY(test::WriteXls(path, data));
        else
            WriteXlsx(path, data);
        const UnitImportResult r = ImportUnitsFromFile(*db, test::administrator(), path, code(group), UnitKind::Customer);
        // On failure the row messages are printed, so a broken import shows why it failed.
        QVERIFY2(r.succeeded(), qPrintable(r.messages().join(QLatin1Char('\n'))));
        QCOMPARE(r.imported(), 3);
        const UnitForm first = LoadUnitForm(*db, r.rows.at(0).id);
        QCOMPARE(first.number, QStringLiteral("1001"));
        QCOMPARE(first.name, QStringLiteral("上海百联"));
        QCOMPARE(first.phone, QStringLiteral("13800001111"));
        QCOMPARE(first.address, QStringLiteral("上海"));
        QCOMPARE(first.code, QStringLiteral("0000100001"));
        QCOMPARE(LoadUnitForm(*db, r.rows.at(1).id).kind, UnitKind::Supplier);
        QCOMPARE(LoadUnitForm(*db, r.rows.at(2).id).kind, UnitKind::Customer);
        QCOMPARE(mark(group), QStringLiteral("*"));
    }

    void importBadFiles()
    {
        // Not a spreadsheet.
        const QString text = sheetPath(QStringLiteral("文本.xlsx"));
        // A text file with a spreadsheet extension is rejected at the file level, with the message
        // prefix checked.
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("dw_no,dw_mc\n1,a\n");
        f.close();
        UnitImportResult r = ImportUnitsFromFile(*db, test::administrator(), text, QStringLiteral("00000"));
        QVERIFY(!r.succeeded());
        QVERIFY(r.fileError.startsWith(QStringLiteral("不是有效的Excel文件")));

        // Missing columns: the file is refused as a whole, naming them.
        const QString narrow = sheetPath(QStringLiteral("窄.xlsx"));
        WriteXlsx(narrow, sheet({{1, QStringLiteral("A1"), QStringLiteral("甲"), QStringLiteral("李"), QStringLiteral("1"), QStringLiteral("K"),
                                  {}, QStringLiteral("传真")}},
                                8));
        r = ImportUnitsFromFile(*db, test::administrator(), narrow, QStringLiteral("00000"));
        QCOMPARE(r.fileError, QStringLiteral("第1行缺少I列(手机号码)、J列(单位地址)，单位资料表应有A到J共10列"));
        QCOMPARE(count(QStringLiteral("JC_DWINFO")), 0);

        // Row by row: an empty row, a repeated name and a bad kind are named; the rest imports.
        add(QStringLiteral("已有"));
        const QString mixed = sheetPath(QStringLiteral("混合.xlsx"));
        // Reported row numbers count the header as row 1, so data row n appears as row n+1: the
        // empty second entry is reported as row 3. The repeated name, the unknown kind X and the
        // missing name are reported as rows 4, 5 and 6. Each refused row is skipped while the rest
        // go on, so 甲 and 戊 import beside the existing unit, giving 3 rows in all.
        WriteXlsx(mixed, sheet({{1, QStringLiteral("A1"), QStringLiteral("甲"), {}, {}, QStringLiteral("K"), {}, {}, {}, QStringLiteral("地址")},
                                {},
                                {3, QStringLiteral("A3"), QStringLiteral("已有"), {}, {}, QStringLiteral("K")},
                                {4, QStringLiteral("A4"), QStringLiteral("丁"), {}, {}, QStringLiteral("X")},
                                {5, QStringLiteral("A5"), {}, {}, {}, QStringLiteral("G")},
                                {6, QStringLiteral("A6"), QStringLiteral("戊"), {}, {}, QStringLiteral("G"), {}, {}, {}, QStringLiteral("地址")}}));
        r = ImportUnitsFromFile(*db, test::administrator(), mixed, QStringLiteral("00000"));
        QVERIFY(!r.succeeded());
        QCOMPARE(r.imported(), 2);
        QCOMPARE(r.messages(), (QStringList{QStringLiteral("第3行是空行，没有导入"),
                                            QStringLiteral("第4行 C列(单位名称)：单位名称有重复，估不能保存"),
                                            QStringLiteral("第5行 F列(单位类型)：单位类型必须选择(G供应商、K客户、W委外)，不能是“X”"),
                                            QStringLiteral("第6行 C列(单位名称)：单位名称不能为空!!!")}));
        QCOMPARE(count(QStringLiteral("JC_DWINFO")), 3);
    }
};

HANLIN_TEST_MAIN(TstUnits)
#include "tst_units.moc"
