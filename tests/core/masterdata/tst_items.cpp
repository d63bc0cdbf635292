// Items: code assignment, save rules, moves and their cascade, delete guards,
// stop and approval, batch commands, imports and the list queries.
#include "data/spreadsheet.h"
#include "masterdata/items.h"
#include "testdb.h"
#include "xlsfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace hl;

using hl::test::failure;

// Each slot runs on a fresh database from init; the temporary folder belongs to the object and
// lasts across slots, so every spreadsheet here gets its own file name.
class TstItems : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    QTemporaryDir dir;

    // Saves a new item under the parent code as administrator and returns its ID; tweak may change
    // any field after number and name are set.
    qint64 add(const QString& parent, const QString& number, const QString& name = QString(),
               const std::function<void(ItemForm&)>& tweak = {})
    {
        ItemForm f = NewItemForm(parent);
        f.number = number;
        // Only a null name is replaced by the default prefix plus the number; an empty or blank
        // name passes through, which is how the blank-name refusal is reached.
        f.name = name.isNull() ? QStringLiteral("物料") + number : name;
        if (tweak)
            tweak(f);
        return SaveItem(*db, test::administrator(), f);
    }
    QVariant field(qint64 id, const QString& column)
    {
        // The column name is spliced into the SQL, so only fixed names belong there.
        return db->scalar(QStringLiteral("SELECT %1 FROM JC_WPINFO WHERE ID = ?").arg(column), {id});
    }
    QString code(qint64 id) { return field(id, QStringLiteral("WP_CCBM")).toString(); }
    QString mark(qint64 id) { return field(id, QStringLiteral("WP_SFXJ")).toString(); }
    qint64 count(const QString& sql, const QVariantList& values = {}) { return db->queryInt(sql, values); }
    bool exists(qint64 id) { return count(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE ID = ?"), {id}) == 1; }
    // Writes a raw row through TRow, past the item rules, to plant references the code under test
    // must find, follow or refuse; returns the new row's ID.
    qint64 insert(const QString& table, const QVariantMap& values)
    {
        TRow row(*db, table);
        for (auto it = values.begin(); it != values.end(); ++it)
            row.setValue(it.key(), it.value());
        db->runAction([&] { row.Save(); });
        return row.idValue();
    }
    // Runs a query object's SQL with its bound values and collects one column as text in the
    // query's row order.
    QStringList values(const ItemQuery& q, const QString& column) { return test::columnOf(*db, q.sql, q.values, column); }
    // Renders a whole table as lines ordered by its first column, cells joined by '|'; equal
    // snapshots before and after show that a refused command changed nothing.
    QStringList snapshot(const QString& table)
    {
        QStringList out;
        Rows r = db->exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
        while (r.next()) {
            QStringList cells;
            for (int i = 0; i < r.columnCount(); ++i)
                cells << r.value(i).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Writes the rows into the folder under the given name; the default headers fill columns A to
    // F in the order the import reads them, and a .xls name goes through the test's own writer.
    QString sheet(const QString& name, const QList<QVariantList>& rows,
                  const QStringList& headers = {QStringLiteral("物品编号"), QStringLiteral("物品名称"), QStringLiteral("规格"),
                                                QStringLiteral("型号"), QStringLiteral("采购价"), QStringLiteral("计量单位")})
    {
        const QString path = dir.filePath(name);
        // The old format for names ending in .xls.
        if (name.endsWith(QLatin1String(".xls")))
            test::WriteXls(path, SheetData{headers, rows});
        else
            WriteXlsx(path, SheetData{headers, rows});
        return path;
    }

private slots:
    void init() { db = test::fresh(); }
    void cleanup() { db.reset(); }

    void codesAndGaps()
    {
        // The first top-level item gets 00001.
        const qint64 a = add(CodeTrees::Root, QStringLiteral("A"));
        QCOMPARE(code(a), QStringLiteral("00001"));  // max of nothing is 0
        QCOMPARE(code(add(CodeTrees::Root, QStringLiteral("B"))), QStringLiteral("00002"));
        // A child's code is its parent's code plus a five-digit sequence.
        const qint64 c1 = add(code(a), QStringLiteral("A1"));
        const qint64 c2 = add(code(a), QStringLiteral("A2"));
        QCOMPARE(code(c1), QStringLiteral("0000100001"));
        QCOMPARE(code(c2), QStringLiteral("0000100002"));
        // WP_CS is the level, 2 for a child of a top-level item, while the parent is marked "*"
        // and WP_XJCS counts its two children.
        QCOMPARE(field(c2, QStringLiteral("WP_CS")).toInt(), 2);
        QCOMPARE(mark(a), QStringLiteral("*"));
        QCOMPARE(field(a, QStringLiteral("WP_XJCS")).toInt(), 2);

        // A legacy code that is no number (copied in by an import) is passed over.
        insert(QStringLiteral("JC_WPINFO"), {{QStringLiteral("WP_NO"), QStringLiteral("LEGACY")}, {QStringLiteral("WP_CCBM"), code(a) + QStringLiteral("AB")},
                                             {QStringLiteral("WP_SJBM"), code(a)}});

        // A gap left by a delete stays a gap.
        DeleteItem(*db, test::administrator(), c1);
        // Under A remain 0000100002 and the legacy row 00001AB; the largest numeric tail 2 plus 1
        // gives 00003, so the freed 00001 is not reused and the AB tail does not break the count.
        QCOMPARE(code(add(code(a), QStringLiteral("A3"))), QStringLiteral("0000100003"));

        // Five levels fill the code column; a sixth is refused.
        qint64 deepest = c2;
        // Starting from level 2, three more adds reach level 5.
        for (int level = 3; level <= 5; ++level)
            deepest = add(code(deepest), QStringLiteral("L%1").arg(level));
        QCOMPARE(field(deepest, QStringLiteral("WP_CS")).toInt(), 5);
        // Five levels of five digits give 25 characters; a sixth level is refused.
        QCOMPARE(code(deepest).size(), 25);
        QCOMPARE(failure([&] { add(code(deepest), QStringLiteral("L6")); }), QStringLiteral("物料编码最多五级，不能再增加下级"));
    }

    void saveRefusals()
    {
        // The saved unit lands in JC_QTLX; the snapshots cover the item table, its ptype mirror
        // and these lookup values.
        add(CodeTrees::Root, QStringLiteral("A"), QStringLiteral("螺栓"), [](ItemForm& f) { f.unit = QStringLiteral("个"); });
        const QStringList before = snapshot(QStringLiteral("JC_WPINFO")) + snapshot(QStringLiteral("ptype")) + snapshot(QStringLiteral("JC_QTLX"));
        QCOMPARE(failure([&] { add(CodeTrees::Root, QStringLiteral("X"), QStringLiteral("   ")); }), QStringLiteral("物品名称为空,故不能保存!!!"));
        // The duplicate carries a different unit, so a refusal that still recorded it in JC_QTLX
        // would show in the snapshot.
        QCOMPARE(failure([&] { add(CodeTrees::Root, QStringLiteral("A"), QString(), [](ItemForm& f) { f.unit = QStringLiteral("箱"); }); }),
                 QStringLiteral("物品编号有重复，估不能保存!!!"));
        QCOMPARE(failure([&] { add(CodeTrees::Root, QStringLiteral("P"), QString(), [](ItemForm& f) { f.property.clear(); }); }),
                 QStringLiteral("物品属性不能为空!!!"));
        // A lower limit of 5 above an upper limit of 1 is refused.
        QCOMPARE(failure([&] { add(CodeTrees::Root, QStringLiteral("Z"), QString(), [](ItemForm& f) { f.lowerLimit = 5; f.upperLimit = 1; }); }),
                 QStringLiteral("下限不能大于上限!!!"));
        // All four refusals left the three tables exactly as they were.
        QCOMPARE(snapshot(QStringLiteral("JC_WPINFO")) + snapshot(QStringLiteral("ptype")) + snapshot(QStringLiteral("JC_QTLX")), before);

        // An empty number counts as a number: the second one is a duplicate.
        add(CodeTrees::Root, QString());
        // The first call saved an empty number, with the default name; a second empty number
        // clashes with it.
        QCOMPARE(failure([&] { add(CodeTrees::Root, QString(), QStringLiteral("另一个")); }), QStringLiteral("物品编号有重复，估不能保存!!!"));

        // A bill of materials keeps the item made in house and out of the categories.
        const qint64 made = add(CodeTrees::Root, QStringLiteral("M"), QString(), [](ItemForm& f) { f.property = ItemProperty::MadeInHouse; });
        insert(QStringLiteral("BOM"), {{QStringLiteral("ZWPID"), made}, {QStringLiteral("BCBM"), QStringLiteral("00001")}});
        ItemForm f = LoadItemForm(*db, made);
        f.property = ItemProperty::Purchased;
        // With that BOM row its property cannot change.
        QCOMPARE(failure([&] { SaveItem(*db, test::administrator(), f); }), QStringLiteral("有BOM清单的，不能改变物料属性"));
        // Nor can children be added, so M stays unmarked and childless.
        QCOMPARE(failure([&] { add(code(made), QStringLiteral("M1")); }), QStringLiteral("已经有发生的物料清单，故不能再此分类"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE WP_SJBM = ?"), {code(made)}), 0);
        QCOMPARE(mark(made), QString());

        const qint64 composed = add(CodeTrees::Root, QStringLiteral("C"));
        insert(QStringLiteral("JC_WPZC"), {{QStringLiteral("wpzid"), composed}, {QStringLiteral("wpsubid"), made}});
        // A JC_WPZC row naming the item as wpzid also blocks children under it.
        QCOMPARE(failure([&] { add(code(composed), QStringLiteral("C1")); }), QStringLiteral("已经有生产模板的数据了，故不能删除!!!"));

        const qint64 ordered = add(CodeTrees::Root, QStringLiteral("O"));
        insert(QStringLiteral("XSDDBOM"), {{QStringLiteral("id"), 1}, {QStringLiteral("ZWPID"), ordered}});
        // Once an XSDDBOM row names the item, even re-saving its own loaded form is refused.
        QCOMPARE(failure([&] { SaveItem(*db, test::administrator(), LoadItemForm(*db, ordered)); }), QStringLiteral("有下级目录的必须是自制件!!!"));
    }

    void saveFillsInAndMirrors()
    {
        // The warehouse the limits below are stored against.
        const qint64 wh = insert(QStringLiteral("JC_CKINFO"), {{QStringLiteral("CK_NO"), QStringLiteral("01")}, {QStringLiteral("CK_MC"), QStringLiteral("原料仓")}});
        const qint64 group = add(CodeTrees::Root, QStringLiteral("G"), QStringLiteral("紧固件"), [](ItemForm& f) {
            f.region = QStringLiteral("华东");
            f.unit = QStringLiteral("个");
            f.buyer = QStringLiteral("张三");
        });
        // Given with surrounding spaces and no region, under a parent that has one.
        const qint64 item = add(code(group), QStringLiteral("G-1"), QStringLiteral(" 螺丝钉 "), [](ItemForm& f) { f.unit = QStringLiteral("个"); });
        QCOMPARE(field(item, QStringLiteral("wp_qy")).toString(), QStringLiteral("华东"));  // from the parent
        // The stored name is trimmed.
        QCOMPARE(field(item, QStringLiteral("WP_MC")).toString(), QStringLiteral("螺丝钉"));
        // wp_zjm gets one letter per character of the trimmed name, three here; the batch and
        // spreadsheet slots expect the same for their renamed items.
        QCOMPARE(field(item, QStringLiteral("wp_zjm")).toString(), QStringLiteral("LSD"));
        QCOMPARE(field(item, QStringLiteral("wp_cbhx")).toString(), QStringLiteral("移动加权平均法"));
        // Group and item both saved the same unit, yet each value is recorded once per lookup
        // type.
        for (const auto& [type, value] : {std::pair{QStringLiteral("计量单位"), QStringLiteral("个")}, std::pair{QStringLiteral("区域"), QStringLiteral("华东")},
                                          std::pair{QStringLiteral("采购员"), QStringLiteral("张三")}})
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JC_QTLX WHERE ZDLX = ? AND SVALUE = ?"), {type, value}), 1);

        // The ptype mirror shares the item's ID and copies code, parent code, number, name and
        // unit, with isStop 0.
        Rows m = db->exec(QStringLiteral("SELECT ptypeid, ParId, pusercode, pfullname, Unit1, isStop, deleted FROM ptype WHERE ID = ?"), {item});
        QVERIFY(m.next());
        QCOMPARE(m.value(0).toString(), code(item));
        QCOMPARE(m.value(1).toString(), code(group));
        QCOMPARE(m.value(2).toString(), QStringLiteral("G-1"));
        QCOMPARE(m.value(3).toString(), QStringLiteral("螺丝钉"));
        QCOMPARE(m.value(4).toString(), QStringLiteral("个"));
        QCOMPARE(m.value(5).toInt(), 0);

        // Editing fills in the default warehouse; the limits go to that warehouse, one row per pair.
        ItemForm f = LoadItemForm(*db, item, wh);
        QCOMPARE(f.warehouseId, wh);
        QCOMPARE(f.warehouseName, QStringLiteral("原料仓"));
        f.lowerLimit = 1;
        f.upperLimit = 10;
        SaveItem(*db, test::administrator(), f);
        f = LoadItemForm(*db, item, wh);  // opened again: a saved form is stale
        f.lowerLimit = 2;
        f.upperLimit = 20;
        SaveItem(*db, test::administrator(), f);
        // Two saves for one item and warehouse leave one JC_KCSX row, holding the later limits.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JC_KCSX WHERE WPID = ?"), {item}), 1);
        QCOMPARE(db->queryDouble(QStringLiteral("SELECT XX2 FROM JC_KCSX WHERE WPID = ? AND CKID = ?"), {item, wh}), 20.0);
        f = LoadItemForm(*db, item, wh);  // a minimum without a maximum
        f.lowerLimit = 30;
        f.upperLimit = 0;
        // An upper limit of 0 is not compared, so 30 over 0 is saved where 5 over 1 was refused.
        SaveItem(*db, test::administrator(), f);
        QCOMPARE(db->queryDouble(QStringLiteral("SELECT XX1 FROM JC_KCSX WHERE WPID = ? AND CKID = ?"), {item, wh}), 30.0);
    }

    void recodeCarriesTheCode()
    {
        // G1 and G2 get 00001 and 00002; X becomes 0000100001 and its child 000010000100001; G2-1
        // and Y take 0000200001 and 0000200002.
        const qint64 g1 = add(CodeTrees::Root, QStringLiteral("G1"));
        const qint64 g2 = add(CodeTrees::Root, QStringLiteral("G2"));
        add(code(g2), QStringLiteral("G2-1"));
        const qint64 x = add(code(g1), QStringLiteral("X"));
        const qint64 child = add(code(x), QStringLiteral("X-1"));
        const qint64 other = add(code(g2), QStringLiteral("Y"));
        // The old codes are kept to look for leftovers after the move.
        const QString oldX = code(x), oldChild = code(child);

        // Ten tables that hold an item code as text in the given column.
        const QList<std::pair<QString, QString>> columns{
            {QStringLiteral("PtypeProdureDly"), QStringLiteral("PTYPEID")}, {QStringLiteral("SC_SCZLD"), QStringLiteral("CPBH")},
            {QStringLiteral("SC_SCZLDSUB1"), QStringLiteral("SUB_WPBH")},   {QStringLiteral("SC_YELLD"), QStringLiteral("CPBH")},
            {QStringLiteral("SC_YELLDSUB"), QStringLiteral("SUB_CPBH")},    {QStringLiteral("SC_WGRKD"), QStringLiteral("CPBH")},
            {QStringLiteral("SC_WGRKDSUB1"), QStringLiteral("SUB_WPBH")},   {QStringLiteral("SC_JQGZ"), QStringLiteral("WPBH")},
            {QStringLiteral("SC_JQGZJL"), QStringLiteral("wpbh")},          {QStringLiteral("SC_JQGZSUB"), QStringLiteral("WPBH")}};
        for (const auto& [table, column] : columns)
            insert(table, {{column, oldX}});
        // The child's code also sits in SC_SCZLD, to see descendants' references move too.
        insert(QStringLiteral("SC_SCZLD"), {{QStringLiteral("CPBH"), oldChild}});
        // X's own drawing, filed at the top.
        const qint64 drawing = insert(QStringLiteral("JC_TXGLK"), {{QStringLiteral("wpid"), x}, {QStringLiteral("ccbh"), oldX}, {QStringLiteral("sjbh"), CodeTrees::Root}});
        // Another item's drawing that happens to carry X's old code.
        const qint64 lookalike = insert(QStringLiteral("JC_TXGLK"), {{QStringLiteral("wpid"), other}, {QStringLiteral("ccbh"), oldX}});
        // A drawing of another item filed under the item's drawing follows it.
        const qint64 filed = insert(QStringLiteral("JC_TXGLK"), {{QStringLiteral("wpid"), other}, {QStringLiteral("ccbh"), QStringLiteral("99999")},
                                                             {QStringLiteral("sjbh"), oldX}});
        // Operator 7 is granted X and its child.
        const qint64 grant = GrantItemGroup(*db, test::administrator(), 7, x);
        const qint64 childGrant = GrantItemGroup(*db, test::administrator(), 7, child);

        MoveItems(*db, test::administrator(), {x}, code(g2));
        const QString newX = code(x);
        // G2 already has children 00001 and 00002, so X takes 00003.
        QCOMPARE(newX, code(g2) + QStringLiteral("00003"));  // above Y
        QCOMPARE(code(child), newX + QStringLiteral("00001"));  // the child follows
        // For each pair the old code is gone and the new one appears exactly once.
        for (const auto& [table, column] : columns) {
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, column), {oldX}), 0);
            QVERIFY2(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, column), {newX}) == 1, qPrintable(table));
        }
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SC_SCZLD WHERE CPBH = ?"), {code(child)}), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT ccbh FROM JC_TXGLK WHERE ID = ?"), {drawing}).toString(), newX);
        // Drawings are rewritten only for the moved item, so the lookalike keeps the old code.
        QCOMPARE(db->scalar(QStringLiteral("SELECT ccbh FROM JC_TXGLK WHERE ID = ?"), {lookalike}).toString(), oldX);
        QCOMPARE(db->scalar(QStringLiteral("SELECT sjbh FROM JC_TXGLK WHERE ID = ?"), {filed}).toString(), newX);
        QCOMPARE(db->scalar(QStringLiteral("SELECT kzmm FROM SYS_JBXXSQ WHERE ID = ?"), {grant}).toString(), newX);
        // The child's grant and mirror follow its new code.
        QCOMPARE(db->scalar(QStringLiteral("SELECT kzmm FROM SYS_JBXXSQ WHERE ID = ?"), {childGrant}).toString(), code(child));
        QCOMPARE(db->scalar(QStringLiteral("SELECT ptypeid FROM ptype WHERE ID = ?"), {child}).toString(), code(child));

        // Both parents are recounted: the old one lost its last child.
        QCOMPARE(mark(g1), QString());
        QCOMPARE(field(g1, QStringLiteral("WP_XJCS")).toInt(), 0);
        QCOMPARE(mark(g2), QStringLiteral("*"));
        QCOMPARE(field(g2, QStringLiteral("WP_XJCS")).toInt(), 3);
        // X keeps its mark, since its child moved with it.
        QCOMPARE(mark(x), QStringLiteral("*"));
    }

    void pasteRefusalsRollBack()
    {
        // target and plain are at the top; A has child B, which has child C.
        const qint64 target = add(CodeTrees::Root, QStringLiteral("T"));
        const qint64 plain = add(CodeTrees::Root, QStringLiteral("P"));
        const qint64 a = add(CodeTrees::Root, QStringLiteral("A"));
        const qint64 b = add(code(a), QStringLiteral("B"));
        const qint64 c = add(code(b), QStringLiteral("C"));
        const QStringList before = snapshot(QStringLiteral("JC_WPINFO"));
        // A has children, so the whole paste is refused.
        QCOMPARE(failure([&] { MoveItems(*db, test::administrator(), {plain, a}, code(target)); }), QStringLiteral("含有下级目录不能复制"));
        QCOMPARE(snapshot(QStringLiteral("JC_WPINFO")), before);  // the plain item pasted first stayed too

        // B cannot go under C, its own child.
        QCOMPARE(failure([&] { MoveItems(*db, test::administrator(), {b}, code(c)); }), QStringLiteral("不能移到自身或其下级分类中"));
        // 99999 matches no item.
        QCOMPARE(failure([&] { MoveItems(*db, test::administrator(), {plain}, QStringLiteral("99999")); }), QStringLiteral("上级分类不存在"));
    }

    void repairMarks()
    {
        const qint64 group = add(CodeTrees::Root, QStringLiteral("G"));
        add(code(group), QStringLiteral("G-1"));
        const qint64 lone = add(CodeTrees::Root, QStringLiteral("L"));
        // group loses its mark and count; lone gets a mark and a count of 4 with no children.
        db->exec(QStringLiteral("UPDATE JC_WPINFO SET WP_SFXJ = '', WP_XJCS = 0 WHERE ID = ?"), {group});
        db->exec(QStringLiteral("UPDATE JC_WPINFO SET WP_SFXJ = '*', WP_XJCS = 4 WHERE ID = ?"), {lone});
        // The return counts the rows repaired: both here, none on a second run.
        QCOMPARE(RepairItemCodes(*db, test::administrator()), 2);
        QCOMPARE(mark(group), QStringLiteral("*"));
        QCOMPARE(field(group, QStringLiteral("WP_XJCS")).toInt(), 1);
        QCOMPARE(mark(lone), QString());
        QCOMPARE(RepairItemCodes(*db, test::administrator()), 0);
    }

    void deleteGuards()
    {
        // OWN is the other side of the relation in several cases.
        const qint64 owner = add(CodeTrees::Root, QStringLiteral("OWN"));
        struct Case {
            QString message;
            std::function<void(qint64)> setup;
        };
        // Each case plants one reference to a fresh item and expects that reference's refusal; the
        // component case names the owner's number in its message.
        const QList<Case> cases{
            {QStringLiteral("已经在物料中发生了，故不能删除"),
             [&](qint64 id) { add(CodeTrees::Root, QStringLiteral("USES-DIE"), QString(), [id](ItemForm& f) { f.dieId = id; }); }},
            {QStringLiteral("已经在销售订单中发生了，故不能删除"), [&](qint64 id) { insert(QStringLiteral("XS_DDSUB"), {{QStringLiteral("SUB_WPID"), id}}); }},
            {QStringLiteral("在物品价格表中已经产生了，故不能删除"), [&](qint64 id) { insert(QStringLiteral("JC_KHWPZL"), {{QStringLiteral("wpid"), id}}); }},
            {QStringLiteral("料号: OWN 发生了，故不能删除"),
             [&](qint64 id) { insert(QStringLiteral("PtypeProdureDly"), {{QStringLiteral("zwpid"), owner}, {QStringLiteral("wpid"), id}}); }},
            {QStringLiteral("已经在BOM清单发生了，故不能删除"),
             [&](qint64 id) { insert(QStringLiteral("PtypeProdureDly"), {{QStringLiteral("zwpid"), id}, {QStringLiteral("wpid"), owner}}); }},
            {QStringLiteral("有下级节点，故不能删除!!!"), [&](qint64 id) { add(code(id), QStringLiteral("CHILD")); }},
            {QStringLiteral("在开票资料中已经有发生的记录，故不能删除"), [&](qint64 id) { insert(QStringLiteral("KPSUB"), {{QStringLiteral("WPID"), id}}); }},
            {QStringLiteral("在物料清单中已经发生了，做不能删除!!!"),
             [&](qint64 id) { insert(QStringLiteral("BOM"), {{QStringLiteral("ZWPID"), owner}, {QStringLiteral("SUBWPID"), id}, {QStringLiteral("BCBM"), QString::number(id)}}); }},
            {QStringLiteral("已经在产品组成表中发生了，故不能删除!!!"),
             [&](qint64 id) { insert(QStringLiteral("JC_WPZC"), {{QStringLiteral("wpzid"), owner}, {QStringLiteral("wpsubid"), id}}); }},
            {QStringLiteral(" 已经有发生的记录故不能删除!!!"), [&](qint64 id) { insert(QStringLiteral("dbjlsub"), {{QStringLiteral("sub_wpid"), id}}); }},
        };
        // n numbers the fresh items I1, I2 and so on.
        int n = 0;
        for (const Case& c : cases) {
            const qint64 id = add(CodeTrees::Root, QStringLiteral("I%1").arg(++n));
            c.setup(id);
            QCOMPARE(failure([&] { DeleteItem(*db, test::administrator(), id); }), c.message);
            // After each refusal the item and its ptype mirror are still there.
            QVERIFY(exists(id));
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ptype WHERE ID = ?"), {id}), 1);
        }
        // The item that names a die is not what the die guard protects.
        const qint64 user = db->queryInt(QStringLiteral("SELECT ID FROM JC_WPINFO WHERE WP_NO = 'USES-DIE'"));
        // The item that names a die has no guard of its own and deletes.
        DeleteItem(*db, test::administrator(), user);
        QVERIFY(!exists(user));
    }

    void deleteLeafTakesItsRows()
    {
        const qint64 wh = insert(QStringLiteral("JC_CKINFO"), {{QStringLiteral("CK_NO"), QStringLiteral("01")}});
        const qint64 wh2 = insert(QStringLiteral("JC_CKINFO"), {{QStringLiteral("CK_NO"), QStringLiteral("02")}});
        const qint64 parent = add(CodeTrees::Root, QStringLiteral("P"));
        // Saving with a warehouse and an upper limit writes one JC_KCSX row for wh; a second one
        // for wh2 and a jc_mrpbb row are planted below.
        const qint64 leaf = add(code(parent), QStringLiteral("L"), QString(), [&](ItemForm& f) {
            f.warehouseId = wh;
            f.upperLimit = 5;
        });
        insert(QStringLiteral("JC_KCSX"), {{QStringLiteral("WPID"), leaf}, {QStringLiteral("CKID"), wh2}});
        insert(QStringLiteral("jc_mrpbb"), {{QStringLiteral("wpid"), leaf}});
        QCOMPARE(mark(parent), QStringLiteral("*"));
        // Deleting the leaf removes its limits in every warehouse, its jc_mrpbb row and its
        // mirror, and resets the parent's mark and count.
        DeleteItem(*db, test::administrator(), leaf);
        QVERIFY(!exists(leaf));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JC_KCSX WHERE WPID = ?"), {leaf}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM jc_mrpbb WHERE wpid = ?"), {leaf}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ptype WHERE ID = ?"), {leaf}), 0);
        QCOMPARE(mark(parent), QString());
        QCOMPARE(field(parent, QStringLiteral("WP_XJCS")).toInt(), 0);
    }

    void stopAndApprove()
    {
        const qint64 group = add(CodeTrees::Root, QStringLiteral("G"));
        const qint64 item = add(code(group), QStringLiteral("I"));
        const qint64 component = add(code(group), QStringLiteral("K"));
        // item uses component through PtypeProdureDly, which counts as being in use.
        insert(QStringLiteral("PtypeProdureDly"), {{QStringLiteral("zwpid"), item}, {QStringLiteral("wpid"), component}});
        QVERIFY(ItemInUse(*db, component));
        QVERIFY(!ItemInUse(*db, group));
        // The group is refused for its children, the component for being used.
        QCOMPARE(failure([&] { StopItem(*db, test::administrator(), group); }), QStringLiteral("含下级物料的不能停用"));
        QCOMPARE(failure([&] { StopItem(*db, test::administrator(), component); }), QStringLiteral("在BOM表中已经发生了，故不能停用"));

        StopItem(*db, test::administrator(), item);
        // A default session serves the list queries; approval later sets a name and the
        // administrator flag on it, so the recorded approver can be checked.
        Session admin;
        QCOMPARE(values(ItemListQuery(admin, code(group)), QStringLiteral("WP_NO")), QStringList{QStringLiteral("K")});
        QCOMPARE(values(StoppedItemsQuery(admin), QStringLiteral("WP_NO")), QStringList{QStringLiteral("I")});
        // The stop reaches the ptype mirror; stopping or unstopping twice is refused.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT isStop FROM ptype WHERE ID = ?"), {item}), 1);
        QCOMPARE(failure([&] { StopItem(*db, test::administrator(), item); }), QStringLiteral("当前料号:I 已经停用了"));
        UnstopItem(*db, test::administrator(), item);
        QCOMPARE(failure([&] { UnstopItem(*db, test::administrator(), item); }), QStringLiteral("当前料号：I 已经取消停用了"));

        admin.name = QStringLiteral("张三");
        admin.administrator = true;
        ApproveItem(*db, admin, item);
        // Approval sets status, the session's name as approver and a date, and mirrors the status
        // to ptype.
        QCOMPARE(field(item, QStringLiteral("wp_shzt")).toString(), QStringLiteral("已审"));
        QCOMPARE(field(item, QStringLiteral("wp_shy")).toString(), QStringLiteral("张三"));
        QVERIFY(!field(item, QStringLiteral("wp_shrq")).isNull());
        QCOMPARE(db->scalar(QStringLiteral("SELECT shzt FROM ptype WHERE ID = ?"), {item}).toString(), QStringLiteral("已审"));
        QCOMPARE(failure([&] { ApproveItem(*db, admin, item); }), QStringLiteral("物料编号：I 已审了，不能再次审核"));
        CancelItemApproval(*db, test::administrator(), item);
        // Cancelling resets the status and clears approver and date; a second cancel is refused.
        QCOMPARE(field(item, QStringLiteral("wp_shzt")).toString(), QStringLiteral("未审"));
        QCOMPARE(field(item, QStringLiteral("wp_shy")).toString(), QString());
        QVERIFY(field(item, QStringLiteral("wp_shrq")).isNull());
        QCOMPARE(failure([&] { CancelItemApproval(*db, test::administrator(), item); }), QStringLiteral("物料编号：I 已经取消审核，不能再次反审"));
    }

    void batchesAllOrNothing()
    {
        const qint64 a = add(CodeTrees::Root, QStringLiteral("A"), QStringLiteral("甲"));
        const qint64 b = add(CodeTrees::Root, QStringLiteral("B"), QStringLiteral("乙"));
        const qint64 c = add(CodeTrees::Root, QStringLiteral("C"), QStringLiteral("丙"));
        const QStringList before = snapshot(QStringLiteral("JC_WPINFO")) + snapshot(QStringLiteral("ptype"));

        QCOMPARE(failure([&] {
                     // Row 2 renames B's number to C, which item C holds; the message names the
                     // row and that number.
                     BatchChangeItems(*db, test::administrator(), {{a, QStringLiteral("A"), QStringLiteral("新甲"), {}, {}, {}},
                                            {b, QStringLiteral("C"), QStringLiteral("乙"), {}, {}, {}}});
                 }),
                 QStringLiteral("第2行(C)：物品编号有重复，估不能保存!!!"));
        insert(QStringLiteral("KPSUB"), {{QStringLiteral("WPID"), b}});
        // b has a KPSUB row, so row 2 fails and a is not deleted either.
        QCOMPARE(failure([&] { BatchDeleteItems(*db, test::administrator(), {a, b, c}); }), QStringLiteral("第2行(B)：在开票资料中已经有发生的记录，故不能删除"));
        // 424242 matches no item.
        QCOMPARE(failure([&] { BatchSetSafetyStock(*db, test::administrator(), {a, 424242}, 8); }), QStringLiteral("第2行(424242)：物料不存在或已被删除"));
        // None of the three batches changed anything, rows before the failure included.
        QCOMPARE(snapshot(QStringLiteral("JC_WPINFO")) + snapshot(QStringLiteral("ptype")), before);

        // A keeps its own number, so it is no duplicate of itself.
        BatchChangeItems(*db, test::administrator(), {{a, QStringLiteral("A"), QStringLiteral("新甲"), QStringLiteral("X1"), QStringLiteral("G1"), QStringLiteral("件")}});
        // Two letters for the two-character new name.
        QCOMPARE(field(a, QStringLiteral("wp_zjm")).toString(), QStringLiteral("XJ"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT pfullname FROM ptype WHERE ID = ?"), {a}).toString(), QStringLiteral("新甲"));
        // Both selected items get 8.
        BatchSetSafetyStock(*db, test::administrator(), {a, c}, 8);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE wp_aqkc = 8")), 2);

        // A selected child goes before its selected parent.
        const qint64 child = add(code(c), QStringLiteral("C-1"));
        // The parent was selected first, yet this succeeds: the child goes first, so the parent
        // has no children left when its turn comes.
        BatchDeleteItems(*db, test::administrator(), {c, child});
        QVERIFY(!exists(c) && !exists(child));
    }

    void ptypeImportTwice()
    {
        const qint64 existing = add(CodeTrees::Root, QStringLiteral("E1"));
        // Plants ptype rows directly, as if they arrived from outside the item form.
        auto mirror = [&](qint64 id, const QString& code, const QString& parent, const QString& number, const QString& name) {
            insert(QStringLiteral("ptype"), {{QStringLiteral("ID"), id}, {QStringLiteral("ptypeid"), code}, {QStringLiteral("ParId"), parent},
                                             {QStringLiteral("pusercode"), number}, {QStringLiteral("pfullname"), name},
                                             {QStringLiteral("Unit1"), QStringLiteral("个")}, {QStringLiteral("isStop"), 0}});
        };
        // A category and its child that exist only in ptype.
        mirror(500, QStringLiteral("00002"), CodeTrees::Root, QStringLiteral("P1"), QStringLiteral("导入分类"));
        mirror(501, QStringLiteral("0000200001"), QStringLiteral("00002"), QStringLiteral("P2"), QStringLiteral("导入件"));
        // 502 repeats the existing item's code and 503 its number E1.
        mirror(502, code(existing), CodeTrees::Root, QStringLiteral("P4"), QStringLiteral("代码重复"));
        mirror(503, QStringLiteral("00003"), CodeTrees::Root, QStringLiteral("E1"), QStringLiteral("编号重复"));
        // The existing item's own mirror (same ID) is skipped as well.

        QCOMPARE(ImportFromPtype(*db, test::administrator()), 2);
        // Two rows are copied, 500 and 501, keeping their IDs and codes.
        QCOMPARE(code(500), QStringLiteral("00002"));
        QCOMPARE(code(501), QStringLiteral("0000200001"));
        QCOMPARE(field(501, QStringLiteral("WP_MC")).toString(), QStringLiteral("导入件"));
        // Copied items are purchased.
        QCOMPARE(field(501, QStringLiteral("wp_sx")).toString(), ItemProperty::Purchased);
        // 500 is marked since 501 lies beneath it.
        QCOMPARE(mark(500), QStringLiteral("*"));
        // Rows clashing on code or number are skipped.
        QVERIFY(!exists(502) && !exists(503));

        const QStringList after = snapshot(QStringLiteral("JC_WPINFO")) + snapshot(QStringLiteral("ptype"));
        // A second import copies nothing and changes nothing, and items added later get IDs above
        // 501.
        QCOMPARE(ImportFromPtype(*db, test::administrator()), 0);
        QCOMPARE(snapshot(QStringLiteral("JC_WPINFO")) + snapshot(QStringLiteral("ptype")), after);
        // New items continue above the copied ids.
        QVERIFY(add(CodeTrees::Root, QStringLiteral("N")) > 501);
    }

    void spreadsheetImport()
    {
        // G gets 00001 and EX1 00002 at the top.
        const qint64 group = add(CodeTrees::Root, QStringLiteral("G"));
        add(CodeTrees::Root, QStringLiteral("EX1"));
        const QString path = sheet(QStringLiteral("items.xlsx"),
                                   {{QStringLiteral("N1"), QStringLiteral("螺栓"), QStringLiteral("M8"), QStringLiteral("A型"), QVariant(), QStringLiteral("个")},
                                    {QStringLiteral("EX1"), QStringLiteral("重复"), QVariant(), QVariant(), QVariant(), QStringLiteral("个")},
                                    {qlonglong(1001), QStringLiteral("垫片"), QVariant(), QVariant(), QVariant(), QStringLiteral("片")}});
        SheetImportResult r = ImportItemsFromSpreadsheet(*db, test::administrator(), path, code(group));
        QCOMPARE(r.rows, 3);
        QCOMPARE(r.succeeded, 2);
        QCOMPARE(r.failures.size(), 1);
        // The header is sheet row 1, so the EX1 data row is row 3; the column letter and header
        // name show where the fault lies.
        QCOMPARE(r.failures.first().text(), QStringLiteral("第3行 A列(物品编号)：物品编号有重复，估不能保存!!!"));
        QVERIFY(!r.allSucceeded());
        QVERIFY(r.report() != QStringLiteral("处理成功"));
        // ids hold only the saved rows; the failed row took no code, so N1 and 1001 get 00001 and
        // 00002 under G.
        QCOMPARE(code(r.ids.at(0)), code(group) + QStringLiteral("00001"));
        QCOMPARE(code(r.ids.at(1)), code(group) + QStringLiteral("00002"));
        // A numeric cell is stored as the number text 1001.
        QCOMPARE(field(r.ids.at(1), QStringLiteral("WP_NO")).toString(), QStringLiteral("1001"));
        // Columns C and D fill WP_GG and WP_XH.
        QCOMPARE(field(r.ids.at(0), QStringLiteral("WP_GG")).toString(), QStringLiteral("M8"));
        QCOMPARE(field(r.ids.at(0), QStringLiteral("WP_XH")).toString(), QStringLiteral("A型"));
        QCOMPARE(mark(group), QStringLiteral("*"));

        // An empty row and a row without name are named; the others go in.
        r = ImportItemsFromSpreadsheet(*db, test::administrator(), sheet(QStringLiteral("gaps.xlsx"),
                                                  {{QStringLiteral("N5"), QVariant(), QVariant(), QVariant(), QVariant(), QStringLiteral("个")},
                                                   {},
                                                   {QStringLiteral("N6"), QStringLiteral("弹垫"), QVariant(), QVariant(), QVariant(), QStringLiteral("个")}}), CodeTrees::Root);
        QCOMPARE(r.succeeded, 1);
        // Failures are reported in row order, one per line: row 2 lacks a name, row 3 is empty.
        QCOMPARE(r.report(), QStringLiteral("第2行 B列(物品名称)：物品名称为空,故不能保存!!!\n第3行：空行，没有数据"));

        r = ImportItemsFromSpreadsheet(*db, test::administrator(), sheet(QStringLiteral("good.xlsx"), {{QStringLiteral("N7"), QStringLiteral("平垫"), QVariant(), QVariant(), QVariant(), QStringLiteral("个")}}), CodeTrees::Root);
        // The report when nothing failed.
        QCOMPARE(r.report(), QStringLiteral("处理成功"));

        // The same layout in a legacy .xls file.
        r = ImportItemsFromSpreadsheet(*db, test::administrator(), sheet(QStringLiteral("old.xls"), {{QStringLiteral("N8"), QStringLiteral("铆钉"), QStringLiteral("4×10"), QVariant(), QVariant(), QStringLiteral("个")},
                                                                              {qlonglong(2002), QStringLiteral("卡簧"), QVariant(), QVariant(), QVariant(), QStringLiteral("个")}}), CodeTrees::Root);
        // The same layout read from .xls.
        QCOMPARE(r.report(), QStringLiteral("处理成功"));
        QCOMPARE(field(r.ids.at(0), QStringLiteral("WP_GG")).toString(), QStringLiteral("4×10"));
        QCOMPARE(field(r.ids.at(1), QStringLiteral("WP_NO")).toString(), QStringLiteral("2002"));
    }

    void spreadsheetBadFiles()
    {
        const QStringList before = snapshot(QStringLiteral("JC_WPINFO"));
        const QString text = dir.filePath(QStringLiteral("notes.xlsx"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("物品编号,物品名称\nA,螺栓\n");
        f.close();
        // Comma-separated text under an .xlsx name is refused as not a valid Excel file.
        QVERIFY(failure([&] { ImportItemsFromSpreadsheet(*db, test::administrator(), text, CodeTrees::Root); }).startsWith(QStringLiteral("不是有效的Excel文件")));
        // A truncated .xls: the signature, then nothing readable.
        const QString broken = dir.filePath(QStringLiteral("broken.xls"));
        QFile b(broken);
        QVERIFY(b.open(QIODevice::WriteOnly));
        // A signature followed by 300 zero bytes.
        b.write(QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(300, '\0'));
        b.close();
        QVERIFY(failure([&] { ImportItemsFromSpreadsheet(*db, test::administrator(), broken, CodeTrees::Root); }).startsWith(QStringLiteral("不是有效的Excel文件")));

        const QString narrow = sheet(QStringLiteral("narrow.xlsx"), {{QStringLiteral("A"), QStringLiteral("螺栓"), QVariant(), QVariant()}},
                                     {QStringLiteral("物品编号"), QStringLiteral("物品名称"), QStringLiteral("规格"), QStringLiteral("型号")});
        // The sheet has only four columns; the import lacks column F and the update column E, and
        // each names the column it misses.
        QVERIFY(failure([&] { ImportItemsFromSpreadsheet(*db, test::administrator(), narrow, CodeTrees::Root); }).startsWith(QStringLiteral("表格缺少列：F列(计量单位)（")));
        QVERIFY(failure([&] { UpdateItemsFromSpreadsheet(*db, test::administrator(), narrow); }).startsWith(QStringLiteral("表格缺少列：E列(采购价)（")));
        // A header without data rows is refused.
        QCOMPARE(failure([&] { ImportItemsFromSpreadsheet(*db, test::administrator(), sheet(QStringLiteral("header.xlsx"), {}), CodeTrees::Root); }),
                 QStringLiteral("表格中没有数据行"));
        // None of the bad files added a row.
        QCOMPARE(snapshot(QStringLiteral("JC_WPINFO")), before);
    }

    void spreadsheetPriceUpdate()
    {
        const qint64 p1 = add(CodeTrees::Root, QStringLiteral("P1"), QStringLiteral("旧名"));
        const qint64 p2 = add(CodeTrees::Root, QStringLiteral("P2"), QStringLiteral("乙"));
        // Rows 2 to 6: a price with three decimals, a text price, an empty price, an unknown
        // number and an empty number.
        const QString path = sheet(QStringLiteral("prices.xlsx"),
                                   {{QStringLiteral("P1"), QStringLiteral("新名称"), QVariant(), QVariant(), 12.346, QVariant()},
                                    {QStringLiteral("P2"), QStringLiteral("乙"), QVariant(), QVariant(), QStringLiteral("十元"), QVariant()},
                                    {QStringLiteral("P2"), QStringLiteral("乙"), QVariant(), QVariant(), QVariant(), QVariant()},
                                    {QStringLiteral("NOPE"), QStringLiteral("丁"), QVariant(), QVariant(), QStringLiteral("3.5"), QVariant()},
                                    {QString(), QStringLiteral("无编号"), QVariant(), QVariant(), 1.0, QVariant()}});
        const SheetImportResult r = UpdateItemsFromSpreadsheet(*db, test::administrator(), path);
        QCOMPARE(r.succeeded, 1);
        // Only row 2 succeeds; the rest are listed by sheet row with the column at fault.
        QCOMPARE(r.report(), QStringLiteral("第3行 E列(采购价)：“十元”不是数字\n第4行 E列(采购价)：采购价为空\n第5行 A列(物品编号)：物品编号“NOPE”不存在\n第6行 A列(物品编号)：物品编号为空"));
        QCOMPARE(field(p1, QStringLiteral("WP_MC")).toString(), QStringLiteral("新名称"));
        // 12.346 is stored as 12.35, rounded to two places.
        QCOMPARE(field(p1, QStringLiteral("wp_cgdj")).toDouble(), 12.35);
        // The rename also recomputes wp_zjm and reaches the mirror's name.
        QCOMPARE(field(p1, QStringLiteral("wp_zjm")).toString(), QStringLiteral("XMC"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT pfullname FROM ptype WHERE ID = ?"), {p1}).toString(), QStringLiteral("新名称"));
        // The failed rows leave P2's price at 0.
        QCOMPARE(field(p2, QStringLiteral("wp_cgdj")).toDouble(), 0.0);
    }

    void scopedLists()
    {
        // A is 00001 with A-1; B is 00002 with B-1, which holds B-1-1, and B-2.
        const qint64 a = add(CodeTrees::Root, QStringLiteral("A"));
        add(code(a), QStringLiteral("A-1"));
        const qint64 b = add(CodeTrees::Root, QStringLiteral("B"));
        const qint64 b1 = add(code(b), QStringLiteral("B-1"));
        add(code(b1), QStringLiteral("B-1-1"));
        add(code(b), QStringLiteral("B-2"));
        // Operator 9 is granted B.
        GrantItemGroup(*db, test::administrator(), 9, b);
        Session scoped;
        scoped.operatorId = 9;
        // The scoped session sees only its grants; the default session sees everything.
        scoped.scoped = true;
        const Session everyone;

        // Scoped, only B shows at the top; everyone sees both.
        QCOMPARE(values(ItemListQuery(scoped, CodeTrees::Root), QStringLiteral("WP_CCBM")), QStringList{QStringLiteral("00002")});
        QCOMPARE(values(ItemListQuery(everyone, CodeTrees::Root), QStringLiteral("WP_CCBM")).size(), 2);
        // Under A the scoped session sees nothing.
        QVERIFY(values(ItemListQuery(scoped, code(a)), QStringLiteral("WP_CCBM")).isEmpty());
        const QStringList all = values(AllItemsQuery(scoped), QStringLiteral("WP_CCBM"));
        // B and its three descendants, all coded under 00002.
        QCOMPARE(all.size(), 4);
        for (const QString& c : all)
            QVERIFY(c.startsWith(QStringLiteral("00002")));
        // wp_mc1 carries the parent's name, B's default name, for both children.
        QCOMPARE(values(ItemListQuery(scoped, code(b)), QStringLiteral("wp_mc1")), QStringList(2, QStringLiteral("物料B")));

        const QList<TreeNode> top = ItemTreeChildren(*db, scoped, CodeTrees::Root);
        QCOMPARE(top.size(), 1);
        // The tree lists only categories: B at the top for the scoped session.
        QCOMPARE(top.first().code, code(b));
        QCOMPARE(ItemTreeChildren(*db, scoped, code(b)).size(), 1);  // B-1 is a category, B-2 is not

        // The chooser: categories say they have children; the search finds plain items in scope.
        QCOMPARE(values(ItemChooserQuery(scoped, CodeTrees::Root), QStringLiteral("haschildren")), QStringList{QStringLiteral("1")});
        // "-1" also matches B-1, but B-1 holds B-1-1 and is left out; A-1 is out of the scoped
        // session's reach.
        QCOMPARE(values(ItemChooserSearchQuery(scoped, QStringLiteral("-1")), QStringLiteral("pusercode")), QStringList{QStringLiteral("B-1-1")});
        QCOMPARE(values(ItemChooserSearchQuery(everyone, QStringLiteral("-1")), QStringLiteral("pusercode")),
                 (QStringList{QStringLiteral("A-1"), QStringLiteral("B-1-1")}));
        // An item with children cannot be chosen.
        QCOMPARE(failure([&] { CheckItemSelectable(*db, b1); }), QStringLiteral("含有下级的不能选择"));
    }

    void findOrCreate()
    {
        // With true and no matching item, 0 comes back and nothing is written.
        QCOMPARE(FindOrCreateItem(*db, true, QStringLiteral("螺母"), QStringLiteral("M6"), QStringLiteral("华东五金")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO")), 0);
        // A JC_DWINFO row whose dw_mc is the region used below.
        insert(QStringLiteral("JC_DWINFO"), {{QStringLiteral("dw_mc"), QStringLiteral("华东五金")}});
        // A blank name, an empty region and an unknown region are each refused.
        QCOMPARE(failure([&] { FindOrCreateItem(*db, false, QStringLiteral(" "), QStringLiteral("M6"), QStringLiteral("华东五金")); }),
                 QStringLiteral("物品名称不能为空"));
        QCOMPARE(failure([&] { FindOrCreateItem(*db, false, QStringLiteral("螺母"), QStringLiteral("M6"), QString()); }), QStringLiteral("区域名称不能为空"));
        QCOMPARE(failure([&] { FindOrCreateItem(*db, false, QStringLiteral("螺母"), QStringLiteral("M6"), QStringLiteral("无此单位")); }),
                 QStringLiteral("单位资料不存在"));

        // Creates a top-level category named after the region, 00001 and marked, and the item
        // under it as 0000100001 carrying that region.
        const qint64 id = FindOrCreateItem(*db, false, QStringLiteral("螺母"), QStringLiteral("M6"), QStringLiteral("华东五金"));
        const qint64 category = db->queryInt(QStringLiteral("SELECT ID FROM JC_WPINFO WHERE WP_MC = '华东五金'"));
        QCOMPARE(code(category), QStringLiteral("00001"));
        QCOMPARE(mark(category), QStringLiteral("*"));
        QCOMPARE(code(id), QStringLiteral("0000100001"));
        QCOMPARE(field(id, QStringLiteral("wp_qy")).toString(), QStringLiteral("华东五金"));
        // The same arguments find the same item; the table still holds two rows.
        QCOMPARE(FindOrCreateItem(*db, false, QStringLiteral("螺母"), QStringLiteral("M6"), QStringLiteral("华东五金")), id);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO")), 2);
    }
};

HANLIN_TEST_MAIN(TstItems)
#include "tst_items.moc"
