// Print templates: the JSON form, the shipped defaults and the stored ones.
#include "reports/printtemplate.h"
#include "testdb.h"

#include <QDateTime>

#include <QTest>

using namespace hl;

namespace {

// A template that sets every field away from its default.
PrintTemplate everyField()
{
    PrintTemplate t;
    t.name = QStringLiteral("销售单");
    t.pageWidth = 241;
    t.pageHeight = 93.1;
    t.landscape = true;
    t.marginLeft = 5; t.marginTop = 6; t.marginRight = 7; t.marginBottom = 8;
    t.fontFamily = QStringLiteral("宋体");
    t.fontSize = 9.5;
    t.linesPerPage = 3;
    t.detailColumns = 2;
    PrintItem text;
    text.kind = PrintItemKind::Text;
    text.rect = QRectF(1.5, 2, 30, 5);
    text.text = QStringLiteral("单位名称：");
    text.fontFamily = QStringLiteral("黑体");
    text.fontSize = 14;
    text.bold = true;
    text.align = Qt::AlignRight | Qt::AlignTop;
    text.wrap = true;
    text.frame = true;
    PrintItem field;
    field.kind = PrintItemKind::Field;
    field.rect = QRectF(0, 0, 20, 6);
    field.text = QStringLiteral("sum(\"sub_wpje\")");
    field.format = QStringLiteral("#,##0.00");
    field.align = Qt::AlignHCenter | Qt::AlignBottom;
    field.lineWidth = 0.5;
    PrintItem picture;
    picture.kind = PrintItemKind::Picture;
    picture.rect = QRectF(3, 3, 40, 40);
    picture.picture = QStringLiteral("header.pic");
    PrintItem line;
    line.kind = PrintItemKind::Line;
    line.rect = QRectF(0, 5, 100, 0);
    t.bands = {{BandKind::Title, 12, {text, picture}}, {BandKind::Detail, 6, {field, line}},
               {BandKind::PageFooter, 0, {}}};
    return t;
}

void compareTemplates(const PrintTemplate& a, const PrintTemplate& b)
{
    // The JSON form carries every field, so equal texts mean equal templates.
    QCOMPARE(TemplateToJson(a), TemplateToJson(b));
}

}  // namespace

class TstPrintTemplate : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;

private slots:
    void init() { db = test::fresh(); }
    void cleanup() { db.reset(); }

    // Round-trips the all-fields template through JSON, then checks the fields most likely to be
    // dropped: combined alignment flags, the boolean flags, per-item fonts, fractional line width
    // and the paging counts.
    void jsonRoundTrip()
    {
        const PrintTemplate t = everyField();
        const PrintTemplate back = TemplateFromJson(TemplateToJson(t));
        compareTemplates(t, back);
        // Three bands come back, so the empty PageFooter band with height 0 is kept rather than
        // dropped.
        QCOMPARE(back.bands.size(), 3);
        const PrintItem& text = back.bands[0].items[0];
        QCOMPARE(text.align, Qt::AlignRight | Qt::AlignTop);
        QVERIFY(text.bold && text.wrap && text.frame);
        QCOMPARE(text.fontFamily, QStringLiteral("黑体"));
        QCOMPARE(back.bands[1].items[0].align, Qt::AlignHCenter | Qt::AlignBottom);
        QCOMPARE(back.bands[1].items[0].lineWidth, 0.5);
        QCOMPARE(back.band(BandKind::Detail)->items[1].kind, PrintItemKind::Line);
        // band() gives null for a kind the template has no band of; everyField() sets no Summary
        // band.
        QCOMPARE(back.band(BandKind::Summary), nullptr);
        QCOMPARE(back.linesPerPage, 3);
        QCOMPARE(back.detailColumns, 2);
        QCOMPARE(back.marginBottom, 8.0);
    }

    // Each row is malformed in a single way. "no bands" lacks the bands key, while "zero page" has
    // an empty bands list and is refused for its zero page width alone.
    void badJsonRefused_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not json") << QByteArray("销售单");
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("no bands") << QByteArray(R"({"name":"x"})");
        QTest::newRow("unknown band") << QByteArray(R"({"bands":[{"kind":"footer","items":[]}]})");
        QTest::newRow("unknown item") << QByteArray(R"({"bands":[{"kind":"detail","items":[{"kind":"circle","rect":[0,0,1,1]}]}]})");
        QTest::newRow("short rect") << QByteArray(R"({"bands":[{"kind":"detail","items":[{"kind":"text","rect":[0,0,1]}]}]})");
        QTest::newRow("zero page") << QByteArray(R"({"pageWidth":0,"bands":[]})");
    }
    void badJsonRefused()
    {
        QFETCH(QByteArray, json);
        // Every malformed input must fail with one and the same message, whatever the cause.
        QCOMPARE(test::failure([&] { TemplateFromJson(json); }), QStringLiteral("模板格式错误"));
    }

    // Every listed template name needs a built-in default that holds all six band kinds, each with
    // at least one item.
    void everyNameHasADefault()
    {
        const QStringList names = PrintTemplateNames();
        // Each of these document kinds must map to a name that has a default; the kind number is
        // printed if the check fails.
        for (int kind : {1, 2, 11, 12, 13, 21, 22, 23, 61, 62})
            QVERIFY2(names.contains(TemplateNameOfKind(kind)), qPrintable(QString::number(kind)));
        QVERIFY(names.contains(QStringLiteral("入库单")));
        QVERIFY(names.contains(QStringLiteral("采购订单1")));
        // Kind 31 maps to no template name and gives an empty string.
        QVERIFY(TemplateNameOfKind(31).isEmpty());
        bool continuous = false;
        for (const QString& name : names) {
            const PrintTemplate t = DefaultPrintTemplate(name);
            QCOMPARE(t.name, name);
            for (BandKind k : {BandKind::Title, BandKind::PageHeader, BandKind::ColumnHeader, BandKind::Detail,
                               BandKind::PageFooter, BandKind::Summary})
                QVERIFY2(t.band(k) && !t.band(k)->items.isEmpty(), qPrintable(name));
            // At least one default must use a 241-wide page with a fixed line count per page;
            // qFuzzyCompare is used because the widths are doubles.
            continuous = continuous || (qFuzzyCompare(t.pageWidth, 241) && t.linesPerPage > 0);
        }
        QVERIFY(continuous);
        QCOMPARE(DefaultPrintTemplate(QStringLiteral("采购入库单")).detailColumns, 2);
        // An unknown name is refused, and the message ends with that name.
        QCOMPARE(test::failure([] { DefaultPrintTemplate(QStringLiteral("无此模板")); }), QStringLiteral("没有打印模板：无此模板"));
    }

    // Loading prefers a stored template over the default, and restoring drops the stored one
    // again.
    void storedTemplateWinsUntilRestored()
    {
        const QString name = QStringLiteral("销售单");
        // With nothing stored, loading gives the built-in default.
        compareTemplates(LoadPrintTemplate(*db, name), DefaultPrintTemplate(name));

        PrintTemplate t = everyField();
        SavePrintTemplate(*db, t);
        compareTemplates(LoadPrintTemplate(*db, name), t);
        // Saving again replaces the stored one.
        t.linesPerPage = 7;
        SavePrintTemplate(*db, t);
        QCOMPARE(LoadPrintTemplate(*db, name).linesPerPage, 7);
        // Two saves under one name leave a single stored row.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM hl_print_template")).toInt(), 1);

        RestoreDefaultPrintTemplate(*db, name);
        compareTemplates(LoadPrintTemplate(*db, name), DefaultPrintTemplate(name));

        // A name that is only whitespace counts as empty.
        t.name = QStringLiteral(" ");
        QCOMPARE(test::failure([&] { SavePrintTemplate(*db, t); }), QStringLiteral("模板名称不能为空"));
    }

    // The two "other" receipt and issue names borrow the stored receipt template when they have
    // none of their own.
    void otherReceiptAndIssueFallBackToTheStoredReceipt()
    {
        const QString receipt = QStringLiteral("其他入库单"), issue = QStringLiteral("其他出库单");
        // Nothing stored: each prints its own default.
        compareTemplates(LoadPrintTemplate(*db, issue), DefaultPrintTemplate(issue));

        PrintTemplate shared = everyField();
        shared.name = QStringLiteral("入库单");
        SavePrintTemplate(*db, shared);
        PrintTemplate loaded = LoadPrintTemplate(*db, receipt);
        // The borrowed template takes the requested name, but its layout comes from the stored
        // one; the 241 page width is everyField()'s.
        QCOMPARE(loaded.name, receipt);
        QCOMPARE(loaded.pageWidth, 241.0);
        QCOMPARE(LoadPrintTemplate(*db, issue).pageWidth, 241.0);
        // Other names do not fall back.
        compareTemplates(LoadPrintTemplate(*db, QStringLiteral("报损单")), DefaultPrintTemplate(QStringLiteral("报损单")));

        // Their own stored template comes first.
        PrintTemplate own = DefaultPrintTemplate(issue);
        // Saving the issue's own template must win over the borrowed receipt one, while the
        // receipt still borrows.
        own.fontSize = 12;
        SavePrintTemplate(*db, own);
        QCOMPARE(LoadPrintTemplate(*db, issue).fontSize, 12.0);
        QCOMPARE(LoadPrintTemplate(*db, receipt).pageWidth, 241.0);
    }

    // Saves carry the version they loaded, and a save from a stale version is refused, so two
    // connections cannot overwrite each other's changes.
    void saveOverAnotherWorkstationsChangeIsRefused()
    {
        const QString changed = QStringLiteral("此记录已被其他用户修改，请重新打开后再保存");
        // A second connection to the same database stands for another workstation.
        std::unique_ptr<Database> other = test::connectAgain(*db);
        PrintTemplate loss = DefaultPrintTemplate(QStringLiteral("报损单"));
        loss.fontSize = 11;
        SavePrintTemplate(*db, loss);
        PrintTemplate receipt = everyField();
        receipt.name = QStringLiteral("入库单");
        SavePrintTemplate(*db, receipt);

        // Nothing stored yet, stored, and only borrowing the stored "入库单".
        for (const QString& name : {QStringLiteral("销售单"), QStringLiteral("报损单"), QStringLiteral("其他出库单")}) {
            // Both sides load the same version before either saves.
            PrintTemplate mine = LoadPrintTemplate(*db, name);
            PrintTemplate theirs = LoadPrintTemplate(*other, name);
            mine.linesPerPage = 4;
            mine.version = SavePrintTemplate(*db, mine);
            theirs.linesPerPage = 9;
            // The second connection still holds the old version, so its save is refused and the
            // stored figure stays at 4.
            QCOMPARE(test::failure([&] { SavePrintTemplate(*other, theirs); }), changed);
            QCOMPARE(LoadPrintTemplate(*other, name).linesPerPage, 4);

            // With the version its save returned, the same designer saves again.
            mine.linesPerPage = 5;
            // A save returns the new version; storing it back in the template lets the same
            // connection save again.
            mine.version = SavePrintTemplate(*db, mine);
            QCOMPARE(LoadPrintTemplate(*other, name).linesPerPage, 5);
            // The version does not survive the JSON round trip, which comes back as -1, so
            // compareTemplates() ignores it.
            QCOMPARE(TemplateFromJson(TemplateToJson(mine)).version, -1);

            // Restoring the default over the other's change is refused as well.
            QCOMPARE(test::failure([&] { RestoreDefaultPrintTemplate(*other, name, theirs.version); }), changed);
            RestoreDefaultPrintTemplate(*db, name, mine.version);
            // After the restore, the other issue falls back to the stored receipt, whose
            // linesPerPage is 3 from everyField(); the other names show their own defaults.
            QCOMPARE(LoadPrintTemplate(*other, name).linesPerPage, name == QStringLiteral("其他出库单") ? 3 : DefaultPrintTemplate(name).linesPerPage);
        }
        // The loop never saved the receipt template itself, so it still holds everyField()'s 3.
        QCOMPARE(LoadPrintTemplate(*db, QStringLiteral("入库单")).linesPerPage, 3);
    }

    // The changed column is stamped with the server's clock. It must fall within a second either
    // side of the server's time around the save.
    void changedTimeIsTheServers()
    {
        PrintTemplate t = DefaultPrintTemplate(QStringLiteral("销售单"));
        const QDateTime before = db->serverDateTime().addSecs(-1);
        SavePrintTemplate(*db, t);
        const QDateTime changed = db->scalar(QStringLiteral("SELECT changed FROM hl_print_template")).toDateTime();
        QVERIFY2(changed >= before && changed <= db->serverDateTime().addSecs(1), qPrintable(changed.toString(Qt::ISODate)));
    }
};

HANLIN_TEST_MAIN(TstPrintTemplate)
#include "tst_printtemplate.moc"
