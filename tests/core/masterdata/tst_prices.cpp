// Customer and supplier prices: the record's rules, both entry windows'
// prices, the dated look-up, the markup, deletion, the import, and the prices
// stock approval remembers and cancellation forgets.
#include "data/amounts.h"
#include "masterdata/prices.h"
#include "masterdata/units.h"
#include "testdb.h"

#include <QTemporaryDir>
#include <QTest>
#include <xlsxwriter.h>

using namespace hl;

using hl::test::failure;

// Qt test case for the price rules: init gives every test a new database and cleanup drops it, so
// row counts, document numbers and parameters set in one test never reach the next, and the
// helpers below write units, items, price rows and documents directly so each test starts from
// known data.
class TstPrices : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;

    // Creates a unit through SaveUnit, using the name as its number too, so names passed here must
    // be unique within a test; kind defaults to a customer.
    qint64 unit(const QString& name, const QString& kind = UnitKind::Customer)
    {
        UnitForm f = NewUnitForm(kind, QStringLiteral("00000"));
        f.name = name;
        f.number = name;
        return SaveUnit(*db, test::administrator(), f, {});
    }
    qint64 item(const QString& number, const QString& name = QString())
    {
        // Writes the item row directly rather than through an entry window, so the number also
        // fills WP_CCBM and an empty name falls back to the number.
        TRow r(*db, QStringLiteral("JC_WPINFO"));
        r.setValue(QStringLiteral("WP_NO"), number);
        r.setValue(QStringLiteral("WP_MC"), name.isEmpty() ? number : name);
        r.setValue(QStringLiteral("WP_CCBM"), number);
        r.setValue(QStringLiteral("WP_SJBM"), QStringLiteral("00000"));
        r.Save();
        return r.idValue();
    }
    // Inserts a price row with no entry-window arithmetic; wpdj and zqdj get the same value, which
    // markupAndDeletion relies on when a zero markup brings the price back.
    qint64 price(qint64 unitId, qint64 itemId, const QString& side, const QDate& date, double wpdj, const QString& origin = PriceOrigin::Manual,
                 qint64 documentId = 0)
    {
        // Saving through TJC_KHWPZL applies the record's own rules, such as the item check and the
        // ex-tax column that recordRules tests.
        TJC_KHWPZL r(*db);
        r.setValue(QStringLiteral("dwid"), unitId);
        r.setValue(QStringLiteral("wpid"), itemId);
        r.setValue(QStringLiteral("khlb"), side);
        r.setValue(QStringLiteral("djrq"), date);
        r.setValue(QStringLiteral("wpdj"), wpdj);
        r.setValue(QStringLiteral("zqdj"), wpdj);
        r.setValue(QStringLiteral("ly"), origin);
        r.setValue(QStringLiteral("djid"), documentId);
        r.Save();
        return r.idValue();
    }
    double column(qint64 id, const QString& c)
    {
        // The column name is spliced into the SQL text, so only literal column names are passed;
        // the id is bound.
        return db->queryDouble(QStringLiteral("SELECT %1 FROM JC_KHWPZL WHERE id = ?").arg(c), {id});
    }
    qint64 count(const QString& table, const QString& where = QStringLiteral("1 = 1"), const QVariantList& values = {})
    {
        // Table and condition are spliced text, and the values bind the condition's placeholders;
        // the default condition counts every row.
        return db->queryInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), values);
    }
    // Tests switch parameters 21 and 22 through this to reach the other branch of a rule.
    void setParameter(int id, int v) { db->exec(QStringLiteral("UPDATE sys_xtcs SET value1 = ? WHERE ID = ?"), {v, id}); }
    // A stock document with lines (item, price, tax rate), as posting finds it.
    qint64 document(int kind, qint64 unitId, const QDate& date, const QList<std::pair<qint64, double>>& lines)
    {
        TRow h(*db, QStringLiteral("dbjl"));
        h.setValue(QStringLiteral("DJLX"), kind);
        h.setValue(QStringLiteral("DWID"), unitId);
        h.setValue(QStringLiteral("DJRQ"), date);
        // The number is the row count plus one, so in a fresh database the documents come out as
        // D1, D2 and so on, distinct while no dbjl row is deleted.
        h.setValue(QStringLiteral("djbh"), QStringLiteral("D%1").arg(count(QStringLiteral("dbjl")) + 1));
        h.Save();
        for (const auto& [itemId, p] : lines) {
            TRow l(*db, QStringLiteral("dbjlsub"));
            l.setValue(QStringLiteral("sub_id"), h.idValue());
            l.setValue(QStringLiteral("sub_wpid"), itemId);
            l.setValue(QStringLiteral("sub_dwid"), unitId);
            // Every line has quantity 1 and tax rate 13, so a line price of 22.6 gives 22.6 / 1.13
            // = 20 without tax.
            l.setValue(QStringLiteral("sub_wpsl"), 1);
            l.setValue(QStringLiteral("sub_wpdj"), p);
            l.setValue(QStringLiteral("sub_zqdj"), p);
            l.setValue(QStringLiteral("sub_sl"), 13);
            l.Save();
        }
        return h.idValue();
    }
    static SheetData sheet(const QList<QVariantList>& rows)
    {
        SheetData s;
        // Nine columns in import order: unit, contact, phone, an empty header, name, model,
        // measure unit, unit price and description; the price is the eighth column, index 7, which
        // an import error calls column H.
        s.headers = QStringList{QStringLiteral("单位"), QStringLiteral("联系人"), QStringLiteral("电话"), QString(), QStringLiteral("名称"),
                                QStringLiteral("型号"), QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("描述")};
        s.rows = rows;
        return s;
    }

private slots:
    void init() { db = test::fresh(); }
    void cleanup() { db.reset(); }

    void recordRules()
    {
        const qint64 c = unit(QStringLiteral("华联"));
        TJC_KHWPZL r(*db);
        r.setValue(QStringLiteral("dwid"), c);
        r.setValue(QStringLiteral("wpdj"), 113);
        // A price row without an item is refused with that message, and the count proves nothing
        // was written.
        QCOMPARE(failure([&] { r.Save(); }), QStringLiteral("请选择对应的物品编号"));
        QCOMPARE(count(QStringLiteral("JC_KHWPZL")), 0);
        // The one ex-tax formula.
        r.setValue(QStringLiteral("wpid"), item(QStringLiteral("A1")));
        // Here wpsl is the tax rate: 113 / 1.13 = 100 is stored as the ex-tax price.
        r.setValue(QStringLiteral("wpsl"), 13);
        r.Save();
        QVERIFY(Equal(column(r.idValue(), QStringLiteral("wpbhsdj")), 100, kPriceScale));
        // A zero rate leaves the price as it is.
        QVERIFY(Equal(PriceWithoutTax(100, 0), 100, kPriceScale));
    }

    void customerEntry()
    {
        // Parameter 25 and parameter 22 are set before the window is opened; with 22 at 0 an
        // unchosen item may still be created on save, which the end of this test reverses.
        db->exec(QStringLiteral("UPDATE sys_xtcs SET defvalue = '0.00' WHERE ID = 25"));
        setParameter(22, 0);
        const qint64 c = unit(QStringLiteral("甲公司"));
        PriceEntry e = NewPriceEntry(*db, c, PriceSide::Customer);
        QCOMPARE(e.unitName, QStringLiteral("甲公司"));
        QVERIFY(e.date.isValid());
        // Base 100 plus adjustment 5 gives 105, and with no tax rate entered yet the ex-tax price
        // is also 105.
        e.basePrice = 100;
        e.adjustment = 5;
        ComputeCustomerPrice(*db, e);
        QVERIFY(Equal(e.price, 105, kPriceScale));
        QVERIFY(Equal(e.priceWithoutTax, 105, kPriceScale));

        // No item chosen: the category item named after the customer and the item under it.
        e.itemName = QStringLiteral("螺栓");
        e.model = QStringLiteral("M8");
        e.measureUnit = QStringLiteral("个");
        e.taxRate = 5;
        // With a 5 percent rate the saved ex-tax price is 105 / 1.05 = 100.
        const qint64 id = SaveCustomerPrice(*db, test::administrator(), e);
        QVERIFY(Equal(column(id, QStringLiteral("wpdj")), 105, kPriceScale));
        QVERIFY(Equal(column(id, QStringLiteral("wpbhsdj")), 100, kPriceScale));
        // Exactly one category item named after the customer, with wp_qy set to the customer's
        // name, exists after the save.
        QCOMPARE(count(QStringLiteral("JC_WPINFO"), QStringLiteral("WP_MC = ? AND WP_SJBM = '00000' AND wp_qy = ?"),
                       {QStringLiteral("甲公司"), QStringLiteral("甲公司")}),
                 1);
        PriceEntry saved = LoadPriceEntry(*db, id);
        QCOMPARE(saved.itemName, QStringLiteral("螺栓"));
        QCOMPARE(saved.origin, PriceOrigin::Manual);
        QCOMPARE(db->scalar(QStringLiteral("SELECT wp_qy FROM JC_WPINFO WHERE ID = ?"), {saved.itemId}).toString(), QStringLiteral("甲公司"));

        // An edit never rewrites the item; a stale edit is refused.
        const qint64 stale = saved.version;
        saved.itemName = QStringLiteral("改名");
        saved.basePrice = 200;
        SaveCustomerPrice(*db, test::administrator(), saved);
        QCOMPARE(db->scalar(QStringLiteral("SELECT WP_MC FROM JC_WPINFO WHERE ID = ?"), {saved.itemId}).toString(), QStringLiteral("螺栓"));
        // The adjustment 5 is still applied to the new base: 200 + 5 = 210.
        QVERIFY(Equal(column(id, QStringLiteral("wpdj")), 210, kPriceScale));
        saved.version = stale;
        // Saving with the old version after a newer save is refused with kChangedByOthers.
        QCOMPARE(failure([&] { SaveCustomerPrice(*db, test::administrator(), saved); }), kChangedByOthers);

        // With chosen master data required, nothing is created.
        setParameter(22, 1);
        PriceEntry other = NewPriceEntry(*db, c, PriceSide::Customer);
        other.itemName = QStringLiteral("垫片");
        // With parameter 22 at 1 a typed name alone is refused, and the count proves no item was
        // created for it.
        QCOMPARE(failure([&] { SaveCustomerPrice(*db, test::administrator(), other); }), QStringLiteral("请选择对应的物品编号"));
        QCOMPARE(count(QStringLiteral("JC_WPINFO"), QStringLiteral("WP_MC = ?"), {QStringLiteral("垫片")}), 0);
    }

    void supplierEntry()
    {
        const qint64 s = unit(QStringLiteral("乙供应"), UnitKind::Supplier);
        PriceEntry e = NewPriceEntry(*db, s, PriceSide::Supplier);
        e.itemId = item(QStringLiteral("B1"));
        e.adjustment = 0;
        e.basePrice = 8;
        // For a supplier a zero adjustment becomes the factor 1, so base 8 stays 8.
        ComputeSupplierPrice(e);
        QVERIFY(Equal(e.adjustment, 1, kRateScale));
        QVERIFY(Equal(e.price, 8, kPriceScale));
        e.adjustment = 0;
        e.basePrice = 10;
        e.taxRate = 25;
        const qint64 id = SaveSupplierPrice(*db, test::administrator(), e);
        QVERIFY(Equal(column(id, QStringLiteral("zkl")), 1, kRateScale));
        QVERIFY(Equal(column(id, QStringLiteral("wpdj")), 10, kPriceScale));
        // 10 at 25 percent tax gives 10 / 1.25 = 8 without tax.
        QVERIFY(Equal(column(id, QStringLiteral("wpbhsdj")), 8, kPriceScale));
        // A supplier price keeps the supplier rules when edited: a factor, no rounding.
        PriceEntry edit = LoadPriceEntry(*db, id);
        edit.adjustment = 0.85;
        edit.basePrice = 3.33;
        SaveSupplierPrice(*db, test::administrator(), edit);
        // The adjustment multiplies the base: 3.33 × 0.85 = 2.8305, kept with all four decimals.
        QVERIFY(Equal(column(id, QStringLiteral("wpdj")), 2.8305, kPriceScale));
        QCOMPARE(db->scalar(QStringLiteral("SELECT khlb FROM JC_KHWPZL WHERE id = ?"), {id}).toString(), PriceSide::Supplier);
    }

    void lookupByUnitSideAndDate()
    {
        const qint64 c = unit(QStringLiteral("丙"));
        const qint64 d = unit(QStringLiteral("丁"));
        const qint64 a = item(QStringLiteral("A"));
        const QDate jan{2026, 1, 10}, mar{2026, 3, 1};
        price(c, a, PriceSide::Customer, jan, 10);
        price(c, a, PriceSide::Customer, mar, 12);
        price(c, a, PriceSide::Supplier, mar.addDays(1), 7);
        // An empty side stands for an imported price, which the cases below show answering both
        // sides.
        price(d, a, QString(), jan, 20);  // imported: no side
        struct Case {
            qint64 unit;
            QString side;
            QDate date;
            double expected;
            bool found;
        } cases[] = {
            {c, PriceSide::Customer, jan.addDays(-1), 0, false},
            {c, PriceSide::Customer, jan, 10, true},
            {c, PriceSide::Customer, mar.addDays(-1), 10, true},
            {c, PriceSide::Customer, mar.addDays(5), 12, true},
            {c, PriceSide::Supplier, mar, 0, false},
            {c, PriceSide::Supplier, mar.addDays(1), 7, true},
            {d, PriceSide::Customer, jan, 20, true},
            {d, PriceSide::Supplier, jan, 20, true},
        };
        for (const Case& k : cases) {
            const PriceEntry p = PriceOf(*db, k.unit, k.side, a, k.date);
            QCOMPARE(p.found, k.found);
            // A miss must also report price 0, so found and price are both checked.
            QVERIFY2(Equal(p.price, k.expected, kPriceScale), qPrintable(QString::number(p.price)));
        }
        // Never a stale answer: a new row is seen at once.
        price(c, a, PriceSide::Customer, mar.addDays(3), 13);
        // The March 4 row at 13 now beats the March 1 row at 12 for March 6.
        QVERIFY(Equal(PriceOf(*db, c, PriceSide::Customer, a, mar.addDays(5)).price, 13, kPriceScale));
    }

    void lists()
    {
        const qint64 c = unit(QStringLiteral("华联超市"));
        const qint64 s = unit(QStringLiteral("华强电子"), UnitKind::Supplier);
        const qint64 a = item(QStringLiteral("A1"), QStringLiteral("螺母")), b = item(QStringLiteral("B1"), QStringLiteral("垫圈"));
        // Only item A1 gets model M6, so a model search can tell the two items apart.
        db->exec(QStringLiteral("UPDATE JC_WPINFO SET WP_XH = 'M6' WHERE ID = ?"), {a});
        const QDate day{2026, 1, 1};
        price(c, a, PriceSide::Customer, day, 1);
        price(c, b, PriceSide::Customer, day, 2);
        price(s, a, PriceSide::Supplier, day, 3);
        // Only the customer's price for B1 gets X-9 in xflh, which the chooser search must find.
        db->exec(QStringLiteral("UPDATE JC_KHWPZL SET xflh = 'X-9' WHERE wpid = ? AND dwid = ?"), {b, c});
        // Reads one result column of a list query in row order; this lambda hides the member
        // column inside this test.
        auto column = [&](const ListQuery& q, const QString& c) { return test::columnOf(*db, q.sql, q.values, c); };
        // The customer list leaves out the supplier, and the supplier list is narrowed by part of
        // its name.
        QCOMPARE(column(PriceUnitsQuery(PriceSide::Customer, QString()), QStringLiteral("dw_mc")), QStringList{QStringLiteral("华联超市")});
        QCOMPARE(column(PriceUnitsQuery(PriceSide::Supplier, QStringLiteral("华强")), QStringLiteral("dw_mc")), QStringList{QStringLiteral("华强电子")});
        // Whole lists are compared, so the order A1 then B1 is part of what is checked.
        QCOMPARE(column(UnitPricesQuery(c, QString()), QStringLiteral("wp_no")), (QStringList{QStringLiteral("A1"), QStringLiteral("B1")}));
        QCOMPARE(column(UnitPricesQuery(c, QStringLiteral("M6")), QStringLiteral("wp_no")), QStringList{QStringLiteral("A1")});
        QCOMPARE(column(PriceChooserQuery(c, QStringLiteral("X-9")), QStringLiteral("wp_no")), QStringList{QStringLiteral("B1")});
        QCOMPARE(column(PriceChooserQuery(c, QString()), QStringLiteral("id")).size(), 2);
        // Searching supplier prices by part of an item name returns the supplier that has a price
        // for 螺母.
        QCOMPARE(column(SupplierPricesByItemQuery(QStringLiteral("螺")), QStringLiteral("dw_mc")), QStringList{QStringLiteral("华强电子")});
        QCOMPARE(column(PriceSearchQuery(QStringLiteral("华联"), QStringLiteral("M6")), QStringLiteral("wp_mc")), QStringList{QStringLiteral("螺母")});
        // A search text with a wildcard matches it literally.
        QCOMPARE(column(PriceSearchQuery(QStringLiteral("%"), QString()), QStringLiteral("wp_mc")), QStringList());
    }

    void markupAndDeletion()
    {
        const qint64 c = unit(QStringLiteral("戊"));
        const qint64 a = item(QStringLiteral("A")), b = item(QStringLiteral("B"));
        const qint64 p = price(c, a, PriceSide::Customer, QDate(2026, 1, 1), 3.33);
        const qint64 q = price(c, b, PriceSide::Customer, QDate(2026, 1, 1), 5);
        // wpsl is the tax rate, here 10 percent for the second price.
        db->exec(QStringLiteral("UPDATE JC_KHWPZL SET wpsl = 10 WHERE id = ?"), {q});

        // A markup that is not a number is refused before any row changes, which the next check
        // proves.
        QCOMPARE(failure([&] { ApplyMarkup(*db, test::administrator(), {p, q}, QStringLiteral("十")); }), QStringLiteral("录入浮动率不合法,请重新录入"));
        QVERIFY(Equal(column(p, QStringLiteral("wpdj")), 3.33, kPriceScale));
        db->exec(QStringLiteral("UPDATE sys_xtcs SET defvalue = '0.00' WHERE ID = 25"));
        // A 10 percent markup on 3.33 gives 3.663, and 5 becomes 5.5, whose ex-tax price is 5.5 /
        // 1.1 = 5; the markup itself is kept in zkl.
        ApplyMarkup(*db, test::administrator(), {p, q}, QStringLiteral("10"));
        QVERIFY(Equal(column(p, QStringLiteral("wpdj")), 3.663, kPriceScale));  // not rounded to the price format
        QVERIFY(Equal(column(p, QStringLiteral("zkl")), 10, kRateScale));
        QVERIFY(Equal(column(q, QStringLiteral("wpbhsdj")), 5, kPriceScale));  // 5.5 / 1.1
        // A zero markup gives 3.33 again rather than 3.663, so the markup works from the stored
        // base price, not from the last marked-up price.
        ApplyMarkup(*db, test::administrator(), {p}, QStringLiteral("0"));
        QVERIFY(Equal(column(p, QStringLiteral("wpdj")), 3.33, kPriceScale));

        // Parameter 21 decides whether deleting a price stops its item.
        DeletePrice(*db, test::administrator(), p);
        QCOMPARE(count(QStringLiteral("JC_WPINFO"), QStringLiteral("ID = ? AND COALESCE(WP_TYF, 0) = 0"), {a}), 1);
        setParameter(21, 1);
        // After parameter 21 is set to 1 the item of the deleted price gets WP_TYF = 1, and both
        // deletions emptied the price table.
        DeletePrices(*db, test::administrator(), {q});
        QCOMPARE(count(QStringLiteral("JC_WPINFO"), QStringLiteral("ID = ? AND WP_TYF = 1"), {b}), 1);
        QCOMPARE(count(QStringLiteral("JC_KHWPZL")), 0);
    }

    void import()
    {
        const qint64 old = item(QStringLiteral("X-1"), QStringLiteral("扳手"));
        // The existing item gets the model and company that the first sheet row names, so the
        // import can reuse it instead of adding one.
        db->exec(QStringLiteral("UPDATE JC_WPINFO SET WP_XH = '10#', wp_qy = '己公司' WHERE ID = ?"), {old});
        // The second row of 一月 has no unit and continues 己公司 above it; prices appear as a double,
        // a text "8" and a whole number, and all three are taken.
        const QList<PriceSheet> sheets = {
            {QStringLiteral("一月"), sheet({{QStringLiteral("己公司"), QStringLiteral("王"), QStringLiteral("123"), QVariant(), QStringLiteral("扳手"),
                                              QStringLiteral("10#"), QStringLiteral("把"), 12.5, QStringLiteral("钢")},
                                             {QVariant(), QVariant(), QVariant(), QVariant(), QStringLiteral("钳子"), QStringLiteral("P1"),
                                              QStringLiteral("把"), QStringLiteral("8"), QVariant()}})},
            {QStringLiteral("二月"), sheet({{QStringLiteral("庚公司"), QVariant(), QVariant(), QVariant(), QStringLiteral("扳手"),
                                              QStringLiteral("10#"), QStringLiteral("把"), qlonglong(3), QVariant()}})},
        };
        const QDate date{2026, 2, 1};
        PriceImportResult r = ImportPriceSheets(*db, test::administrator(), sheets, date, true);
        QCOMPARE(r.rows, 3);
        // Three data rows give three prices, and the two named units 己公司 and 庚公司 did not exist
        // before.
        QCOMPARE(r.unitsCreated, 2);
        // The new unit takes its contact from the second column.
        QCOMPARE(count(QStringLiteral("JC_DWINFO"), QStringLiteral("dw_mc = ? AND dw_hsf = 1 AND dw_lx = 'K' AND dw_lxr = ?"),
                       {QStringLiteral("己公司"), QStringLiteral("王")}),
                 1);
        // The existing item keeps its number; the unit row below continues the unit above.
        QCOMPARE(db->scalar(QStringLiteral("SELECT WP_NO FROM JC_WPINFO WHERE ID = ?"), {old}).toString(), QStringLiteral("X-1"));
        const qint64 ji = db->queryInt(QStringLiteral("SELECT ID FROM JC_DWINFO WHERE dw_mc = ?"), {QStringLiteral("己公司")});
        QCOMPARE(count(QStringLiteral("JC_KHWPZL"), QStringLiteral("dwid = ?"), {ji}), 2);
        // The sheet row for 扳手 / 10# landed on the existing item with its price of 12.5.
        QVERIFY(Equal(PriceOf(*db, ji, PriceSide::Customer, old, date).price, 12.5, kPriceScale));

        // Importing again updates the same rows.
        ImportPriceSheets(*db, test::administrator(), sheets, date.addDays(1), true);
        QCOMPARE(count(QStringLiteral("JC_KHWPZL")), 3);
        QCOMPARE(count(QStringLiteral("JC_KHWPZL"), QStringLiteral("djrq = ? AND cpzy = ?"), {date.addDays(1), QStringLiteral("xls导入")}), 3);

        // A price that is no number refuses the whole import, naming where.
        QList<PriceSheet> bad = sheets;
        // The bad cell is the first data row of 二月, which the message calls row 2, column H, since
        // the header is row 1.
        bad[1].data.rows[0][7] = QStringLiteral("abc");
        const QString message = failure([&] { ImportPriceSheets(*db, test::administrator(), bad, date.addDays(2), true); });
        QVERIFY2(message.contains(QStringLiteral("二月")) && message.contains(QStringLiteral("第2行")) && message.contains(QStringLiteral("H列")),
                 qPrintable(message));
        // Nothing carries the new date, so even the valid 一月 rows were not written.
        QCOMPARE(count(QStringLiteral("JC_KHWPZL"), QStringLiteral("djrq = ?"), {date.addDays(2)}), 0);

    }

    // A workbook whose first sheet names the price sheets, read by name.
    void importWorkbook()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prices.xlsx"));
        // Builds a real xlsx file with libxlsxwriter: an index sheet 目录 listing 三月, 四月, a blank
        // row and 三月 again, then three price sheets.
        lxw_workbook* wb = workbook_new(path.toUtf8().constData());
        lxw_worksheet* index = workbook_add_worksheet(wb, "目录");
        worksheet_write_string(index, 0, 0, "三月", nullptr);
        worksheet_write_string(index, 1, 0, "四月", nullptr);
        worksheet_write_string(index, 3, 0, "三月", nullptr);
        // The sheets are added in an order other than the index's, and 其他 is never listed, so the
        // import must follow the index by name.
        for (const char* name : {"四月", "三月", "其他"}) {
            lxw_worksheet* ws = workbook_add_worksheet(wb, name);
            worksheet_write_string(ws, 0, 0, "单位", nullptr);
            worksheet_write_string(ws, 1, 0, "癸公司", nullptr);
            // Each sheet uses its own name as the item name in column E with price 4.5 in column
            // H, so the items created show which sheets were read.
            worksheet_write_string(ws, 1, 4, name, nullptr);
            worksheet_write_string(ws, 1, 5, "M1", nullptr);
            worksheet_write_number(ws, 1, 7, 4.5, nullptr);
        }
        // The file is written only on close, which must succeed before it is read back.
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

        const QStringList names = PriceWorkbookSheetNames(path);
        // Each listed name appears once, in the index's order.
        QCOMPARE(names, (QStringList{QStringLiteral("三月"), QStringLiteral("四月")}));
        const PriceImportResult r = ImportPriceWorkbook(*db, test::administrator(), path, names, QDate(2026, 3, 1), false);
        // Two rows from the two named sheets, and nothing from 其他.
        QCOMPARE(r.rows, 2);
        QCOMPARE(count(QStringLiteral("JC_WPINFO"), QStringLiteral("WP_MC IN (?, ?)"), {QStringLiteral("三月"), QStringLiteral("四月")}), 2);
        QCOMPARE(count(QStringLiteral("JC_WPINFO"), QStringLiteral("WP_MC = ?"), {QStringLiteral("其他")}), 0);
        // A name with no matching sheet is refused with a message naming the sheet and the file
        // path.
        QCOMPARE(failure([&] { ImportPriceWorkbook(*db, test::administrator(), path, {QStringLiteral("五月")}, QDate(2026, 3, 1), false); }),
                 QStringLiteral("工作表不存在：五月（") + path + QStringLiteral("）"));
    }

    void rememberedByApproval()
    {
        const qint64 c = unit(QStringLiteral("辛"));
        const qint64 s = unit(QStringLiteral("壬"), UnitKind::Supplier);
        const qint64 a = item(QStringLiteral("A")), b = item(QStringLiteral("B"));
        const QDate day{2026, 4, 1};
        // The customer already has a price for A, dated 30 days before the delivery.
        price(c, a, PriceSide::Customer, day.addDays(-30), 9);

        // A delivery remembers an item the customer has no price for, once.
        const qint64 delivery = document(21, c, day, {{a, 11.3}, {b, 22.6}, {b, 30}});
        RememberDocumentPrices(*db, delivery);
        // One row per customer grows to two: A is skipped and B is added once, from its first line
        // at 22.6, whose ex-tax price is 22.6 / 1.13 = 20.
        QCOMPARE(count(QStringLiteral("JC_KHWPZL"), QStringLiteral("dwid = ?"), {c}), 2);
        const PriceEntry remembered = PriceOf(*db, c, PriceSide::Customer, b, day);
        QCOMPARE(remembered.origin, PriceOrigin::Automatic);
        QCOMPARE(remembered.documentId, delivery);
        QVERIFY(Equal(remembered.price, 22.6, kPriceScale));
        QVERIFY(Equal(remembered.priceWithoutTax, 20, kPriceScale));

        // A receipt adds one supplier price per line at every approval.
        const qint64 receipt = document(11, s, day, {{a, 5}, {a, 6}});
        RememberDocumentPrices(*db, receipt);
        QCOMPARE(count(QStringLiteral("JC_KHWPZL"), QStringLiteral("dwid = ? AND khlb = 'G' AND djid = ?"), {s, receipt}), 2);
        const qint64 other = document(11, s, day, {{a, 7}});
        RememberDocumentPrices(*db, other);
        // Other kinds remember nothing.
        RememberDocumentPrices(*db, document(23, c, day, {{a, 1}}));
        QCOMPARE(count(QStringLiteral("JC_KHWPZL")), 5);

        // Cancelling takes back exactly what the approval wrote.
        ForgetDocumentPrices(*db, receipt);
        ForgetDocumentPrices(*db, delivery);
        QCOMPARE(count(QStringLiteral("JC_KHWPZL"), QStringLiteral("djid IN (?, ?)"), {receipt, delivery}), 0);
        QCOMPARE(count(QStringLiteral("JC_KHWPZL")), 2);
        QCOMPARE(count(QStringLiteral("JC_KHWPZL"), QStringLiteral("djid = ?"), {other}), 1);
        // Approved again after the cancellation, the delivery remembers again.
        RememberDocumentPrices(*db, delivery);
        QCOMPARE(count(QStringLiteral("JC_KHWPZL"), QStringLiteral("djid = ?"), {delivery}), 1);
    }
};

HANLIN_TEST_MAIN(TstPrices)
#include "tst_prices.moc"
