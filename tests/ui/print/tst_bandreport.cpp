// The band engine: paging, side-by-side lines, continuous forms, field
// expressions and number formats, stored templates rendering as saved, PDF.
#include "common/appcontext.h"
#include "common/messages.h"
#include "print/bandreport.h"
#include "print/printing.h"
#include "testdb.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace hl;

namespace {

// Tests probe 0.2 mm inside a box's top-left corner, which lies on its outline, so a box of any
// size shows as ink there.
PrintItem box(double x, double y, double w, double h)
{
    PrintItem it;
    it.kind = PrintItemKind::Box;
    it.rect = QRectF(x, y, w, h);
    it.lineWidth = 1;
    return it;
}

// Every field sits at the top of its band (y 0) and is 5 mm tall with a frame; the expression in
// text is evaluated by the engine when the band is drawn.
PrintItem field(const QString& expression, double x, double w)
{
    PrintItem it;
    it.kind = PrintItemKind::Field;
    it.rect = QRectF(x, 0, w, 5);
    it.text = expression;
    it.frame = true;
    return it;
}

// A continuous form 241 mm wide: each band is marked by a filled-in box at
// its own x, so a pixel tells which bands a page shows.
PrintTemplate form(int linesPerPage, int columns = 1)
{
    // Paper 241 x 93 with 5 mm margins leaves 231 x 83 mm to print on; the bands are 10, 8, 6, 6,
    // 8 and 8 mm tall, and the marker boxes at x 0, 10, 20, 30, 50 and 60 land at 5, 15, 25, 35,
    // 55 and 65 mm on the paper, which are the x values the tests probe.
    PrintTemplate t;
    t.name = QStringLiteral("销售单");
    t.pageWidth = 241;
    t.pageHeight = 93;
    t.marginLeft = t.marginTop = t.marginRight = t.marginBottom = 5;
    // A linesPerPage of 0 lets the engine fit as many detail rows as the page height allows, as
    // the paging rows show.
    t.linesPerPage = linesPerPage;
    t.detailColumns = columns;
    t.bands = {{BandKind::Title, 10, {box(0, 0, 4, 4)}},
               {BandKind::PageHeader, 8, {box(10, 0, 4, 4), field(QStringLiteral("header.djbh"), 20, 50)}},
               {BandKind::ColumnHeader, 6, {box(20, 0, 4, 4)}},
               {BandKind::Detail, 6, {box(30, 0, 4, 4), field(QStringLiteral("line.wp_mc"), 40, 40)}},
               {BandKind::Summary, 8, {box(50, 0, 4, 4), field(QStringLiteral("sum(\"sub_wpje\")"), 60, 30)}},
               {BandKind::PageFooter, 8, {box(60, 0, 4, 4), field(QStringLiteral("page + '/' + pages"), 70, 30)}}};
    return t;
}

// Line i has quantity i + 1 and amount 0.1, so 7 lines sum to 0.7 in amount and to 28 in quantity;
// the field expressions tests rely on these values.
PrintData lines(int n)
{
    PrintData d;
    d.header.insert("djbh", QStringLiteral("XS20260301001"));
    for (int i = 0; i < n; ++i)
        d.lines << QVariantMap{{"wp_mc", QStringLiteral("物品%1").arg(i + 1)}, {"sub_wpje", 0.1}, {"sub_wpsl", i + 1}};
    // This variable is read both as vars["..."] and by its bare name in expressions.
    d.variables.insert(QStringLiteral("总金额"), 1234.5);
    return d;
}

// Is the point (mm from the paper's corner) inked on the page?
bool inked(const QImage& img, double xMm, double yMm, double dpi = 96)
{
    // Converts mm to pixels at the given dpi, truncating: at 96 dpi, 35.2 mm gives 35.2 * 96 /
    // 25.4 = 133.04, pixel 133.
    const QColor c = img.pixelColor(int(xMm * dpi / 25.4), int(yMm * dpi / 25.4));
    // Any colour darker than middle lightness counts as ink, so framed text and box outlines both
    // register.
    return c.lightness() < 128;
}

}  // namespace

class TstBandReport : public QObject {
    Q_OBJECT

private slots:
    // rowsOnLast and the sums count printed rows, each holding `columns` lines: 7 lines two a row
    // make 4 rows, 3 a form, so 2 pages with 1 row on the last, and 61 lines fill 20 forms with 1
    // row left for a 21st.
    void paging_data()
    {
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<int>("linesPerPage");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("rowsOnLast");
        QTest::addColumn<bool>("summaryAlone");
        QTest::newRow("60 lines, 3 a form") << 60 << 3 << 1 << 20 << 3 << false;
        QTest::newRow("61 lines, 3 a form") << 61 << 3 << 1 << 21 << 1 << false;
        // With no lines there is still one page, carrying both the title and the summary.
        QTest::newRow("no lines") << 0 << 3 << 1 << 1 << 0 << false;
        QTest::newRow("5 lines two a row") << 5 << 3 << 2 << 1 << 3 << false;
        QTest::newRow("7 lines two a row") << 7 << 3 << 2 << 2 << 1 << false;
        // As many as fit: 93 - 10 margins - 8 footer - 10 title - 14 headers = 51 mm, 8 rows;
        // the next page holds the other 8 rows (48 mm of 61) and the summary.
        QTest::newRow("fit, 16 lines") << 16 << 0 << 1 << 2 << 8 << false;
        // 8 rows fill the first page: the summary (8 mm) moves to a page of its own.
        QTest::newRow("fit, 8 lines") << 8 << 0 << 1 << 2 << 0 << true;
    }
    void paging()
    {
        QFETCH(int, lineCount);
        QFETCH(int, linesPerPage);
        QFETCH(int, columns);
        QFETCH(int, pages);
        QFETCH(int, rowsOnLast);
        QFETCH(bool, summaryAlone);
        // The plan is computed when the report is built; no page is drawn to check it.
        const BandReport r(form(linesPerPage, columns), lines(lineCount));
        QCOMPARE(r.pageCount(), pages);
        const auto& plan = r.plan();
        QCOMPARE(plan.last().rows, rowsOnLast);
        int printed = 0;
        for (int i = 0; i < plan.size(); ++i) {
            QCOMPARE(plan[i].title, i == 0);
            // Title and summary each appear on exactly one page entry, the first and the last.
            QCOMPARE(plan[i].summary, i == plan.size() - 1);
            // Rows must follow on without gap or overlap: each page starts where the previous one
            // stopped.
            QCOMPARE(plan[i].firstRow, printed);
            printed += plan[i].rows;
        }
        // The rows add up to lines divided by columns rounded up: 5 lines two a row give (5 + 1) /
        // 2 = 3.
        QCOMPARE(printed, (lineCount + columns - 1) / columns);
        // The summary is alone only when a later page exists and carries no rows, as in the "fit,
        // 8 lines" row.
        QCOMPARE(summaryAlone, plan.size() > 1 && plan.last().rows == 0);
    }

    void continuousFormPrintsEveryBandWhereItBelongs()
    {
        // 60 lines, 3 a form: 20 forms, each with header, column header and
        // footer, the title on the first, the summary below the last's lines.
        const BandReport r(form(3), lines(60));
        QCOMPARE(r.pageCount(), 20);
        for (int page = 0; page < 20; ++page) {
            const QImage img = r.pageImage(page);
            QCOMPARE(img.size(), QSize(911, 351));  // 241 x 93 mm at 96 dpi
            // The margin is 5 mm, so the page header starts at 5 mm, or at 15 mm on the first form
            // where the 10 mm title comes first.
            const double top = page == 0 ? 15 : 5;  // below the title on the first form
            QCOMPARE(inked(img, 5.2, 5.2), page == 0);
            QVERIFY(inked(img, 15.2, top + 0.2));           // page header
            QVERIFY(inked(img, 25.2, top + 8.2));           // column header
            for (int row = 0; row < 3; ++row)
                QVERIFY(inked(img, 35.2, top + 14.2 + row * 6));
            // 1 mm past the third row's end must be blank: no fourth row is drawn on a 3-line
            // form.
            QVERIFY(!inked(img, 35.2, top + 14.2 + 3 * 6 + 1));
            QCOMPARE(inked(img, 55.2, top + 32.2), page == 19);  // summary after the form's 3 rows
            // The footer is pinned to the bottom: 93 - 5 margin - 8 footer = 80 mm, whatever the
            // rows above it take.
            QVERIFY(inked(img, 65.2, 80.2));                // page footer at the bottom
        }
        // Page indexes passed in are 0-based while `page` and `pages` in expressions are 1-based,
        // so index 19 reads "20/20".
        QCOMPARE(r.fieldText(QStringLiteral("page + '/' + pages"), 19), QStringLiteral("20/20"));
    }

    void twoLinesPerPrintedRow()
    {
        // 5 lines side by side on 231 mm: three rows, the last with an empty right half.
        const BandReport r(form(0, 2), lines(5));
        QCOMPARE(r.pageCount(), 1);
        const QImage img = r.pageImage(0);
        const double half = 231.0 / 2;
        for (int row = 0; row < 3; ++row) {
            // 15 mm is margin plus title, 14 more for the two headers; each printed row is 6 mm.
            const double y = 15 + 14 + row * 6 + 0.2;
            QVERIFY(inked(img, 35.2, y));
            QCOMPARE(inked(img, 35.2 + half, y), row < 2);
        }
    }

    void fieldExpressions_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("text");
        // A line of -1 means no current line, as outside the detail band; line.* then gives an
        // empty string.
        QTest::newRow("header column") << "header.djbh" << 0 << -1 << "XS20260301001";
        QTest::newRow("line column") << "line.wp_mc" << 0 << 4 << "物品5";
        // `row` is 1-based, so line index 4 prints 5.
        QTest::newRow("line number") << "row" << 1 << 4 << "5";
        QTest::newRow("no line outside the detail") << "line.wp_mc" << 0 << -1 << "";
        QTest::newRow("variable") << "vars[\"总金额\"]" << 0 << -1 << "1234.5";
        // 1234.5 * 2 = 2469, printed without decimals.
        QTest::newRow("variable by its name") << "总金额 * 2" << 0 << -1 << "2469";
        // Seven additions of 0.1 give 0.7 here rather than a value with trailing binary noise.
        QTest::newRow("sum without float noise") << "sum(\"sub_wpje\")" << 0 << -1 << "0.7";
        // Quantities 1 to 7 sum to 28, doubled to 56.
        QTest::newRow("sum of a function") << "sum(function (l) { return l.sub_wpsl * 2; })" << 0 << -1 << "56";
        // With 3 lines a form, page index 1 holds line indexes 3 to 5, quantities 4 + 5 + 6 = 15;
        // 7 lines make 3 pages.
        QTest::newRow("sum of the page") << "pageSum(\"sub_wpsl\")" << 1 << -1 << "15";  // lines 4, 5, 6
        QTest::newRow("page of pages") << "'第' + page + '页/共' + pages + '页'" << 1 << -1 << "第2页/共3页";
        // An unknown column yields an empty string, not an error.
        QTest::newRow("unknown column") << "header.nothing" << 0 << -1 << "";
        QTest::newRow("syntax error") << "header.(" << 0 << -1 << "#";
        QTest::newRow("runtime error") << "nothing.at.all" << 0 << -1 << "#";
    }
    void fieldExpressions()
    {
        QFETCH(QString, expression);
        QFETCH(int, page);
        QFETCH(int, line);
        QFETCH(QString, text);
        const BandReport r(form(3), lines(7));
        const QString got = r.fieldText(expression, page, line);
        // "#" in the table means an error result: a text starting with '#' and followed by a
        // message, whose wording is not fixed here.
        if (text == QLatin1String("#"))
            QVERIFY2(got.startsWith(text) && got.size() > 1, qPrintable(got));
        else
            QCOMPARE(got, text);
    }

    void picturesFromDataOrTemplate()
    {
        QImage red(8, 8, QImage::Format_RGB32), blue(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        blue.fill(Qt::blue);
        auto png = [](const QImage& img) {
            QByteArray bytes;
            QBuffer buf(&bytes);
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "PNG");
            return bytes;
        };
        // Both picture items share every setting but their place and source: one names a data
        // column holding PNG bytes, the other carries a base64 PNG inline in the template.
        PrintItem fromData;
        fromData.kind = PrintItemKind::Picture;
        fromData.rect = QRectF(0, 0, 20, 20);
        fromData.picture = QStringLiteral("header.pic");
        PrintItem fromTemplate = fromData;
        fromTemplate.rect = QRectF(30, 0, 20, 20);
        fromTemplate.picture = QString::fromLatin1(png(blue).toBase64());
        PrintTemplate t;
        t.bands = {{BandKind::Title, 20, {fromData, fromTemplate}}};
        PrintData d;
        d.header.insert("pic", png(red));
        QImage img = BandReport(t, d).pageImage(0);
        // Each probe pixel lies inside one of the two pictures on the page, so its colour shows
        // which source was drawn there.
        QCOMPARE(img.pixelColor(int(20 * 96 / 25.4), int(20 * 96 / 25.4)), QColor(Qt::red));
        QCOMPARE(img.pixelColor(int(50 * 96 / 25.4), int(20 * 96 / 25.4)), QColor(Qt::blue));
        // No picture in the data: the place stays white.
        d.header.insert("pic", QByteArray());
        img = BandReport(t, d).pageImage(0);
        QCOMPARE(img.pixelColor(int(20 * 96 / 25.4), int(20 * 96 / 25.4)), QColor(Qt::white));
    }

    void numberFormats_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        // '#' is an optional digit, '0' a required one and ',' turns on thousands grouping.
        QTest::newRow("grouped") << 1234567.5 << "#,##0.00" << "1,234,567.50";
        QTest::newRow("negative grouped") << -1234.567 << "#,##0.00" << "-1,234.57";
        // 2.345 is stored as slightly less than 2.345, so this row checks that the half-up
        // rounding still gives 2.35.
        QTest::newRow("half up") << 2.345 << "0.00" << "2.35";
        QTest::newRow("optional decimals") << 2.5 << "0.##" << "2.5";
        QTest::newRow("whole number") << 2.0 << "0.##" << "2";
        // "0.00##" keeps at least two and at most four decimals.
        QTest::newRow("min and max decimals") << 12.3 << "0.00##" << "12.30";
        QTest::newRow("all decimals kept") << 12.3456 << "0.00##" << "12.3456";
        QTest::newRow("integer") << 7.6 << "0" << "8";
        QTest::newRow("prefix and suffix") << 1234.0 << "¥#,##0元" << "¥1,234元";
        // A value that rounds to zero prints without a minus sign.
        QTest::newRow("negative zero") << -0.001 << "0.00" << "0.00";
        // With no format, the shortest text for the value is used, so 0.1 + 0.2 prints as 0.3.
        QTest::newRow("no format") << 0.1 + 0.2 << "" << "0.3";
        QTest::newRow("padded") << 7.0 << "000" << "007";
    }
    void numberFormats()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(FormatPrintNumber(value, format), text);
    }

    void storedTemplateRendersAsSavedAndTheSameTwice()
    {
        // A fresh database is used, so only this test's save is stored under the name.
        auto db = test::fresh();
        PrintTemplate t = LoadPrintTemplate(*db, QStringLiteral("销售单"));
        const PrintData data = SamplePrintData(t.name);
        const QImage before = BandReport(t, data).pageImage(0);
        // The page a default gives is not blank.
        QVERIFY(before.pixelColor(0, 0) == Qt::white);
        QVERIFY(before != QImage(before.size(), before.format()));

        // A 20 x 8 box and a new font size make the template differ from the default, so the last
        // check can tell them apart.
        t.bands[0].items << box(150, 0, 20, 8);
        t.fontSize = 11;
        SavePrintTemplate(*db, t);
        const PrintTemplate stored = LoadPrintTemplate(*db, t.name);
        // Rendering at 150 dpi: the reloaded template must draw exactly as the in-memory one did,
        // twice in a row, which shows the saved form loses nothing.
        const QImage saved = BandReport(stored, data).pageImage(0, 150);
        QCOMPARE(saved, BandReport(t, data).pageImage(0, 150));
        QCOMPARE(saved, BandReport(stored, data).pageImage(0, 150));
        QVERIFY(saved != BandReport(DefaultPrintTemplate(t.name), data).pageImage(0, 150));
    }

    void everyDefaultRendersItsSample()
    {
        // Each shipped layout's sample data must fit on a single page.
        for (const QString& name : PrintTemplateNames()) {
            const PrintTemplate t = DefaultPrintTemplate(name);
            const BandReport r(t, SamplePrintData(name));
            QCOMPARE(r.pageCount(), 1);
            // No field of a shipped layout fails on its sample.
            for (const PrintBand& b : t.bands)
                for (const PrintItem& it : b.items)
                    if (it.kind == PrintItemKind::Field)
                        QVERIFY2(!r.fieldText(it.text, 0, 0).startsWith(QLatin1Char('#')), qPrintable(name + ": " + it.text));
        }
    }

    void directPrintNamesAMissingPrinter()
    {
        auto db = test::fresh();
        auto ctx = std::make_unique<AppContext>();
        ctx->db = db.get();
        // A printer name that is not installed, so the direct print must fail and report it.
        ctx->printerName = QStringLiteral("仓库针式打印机");
        SetApp(std::move(ctx));
        // Prompts are answered automatically, and the first takeErrors empties the log so only
        // this print's errors are compared.
        MessageLog::setAutoAnswer(true);
        MessageLog::takeErrors();
        // The parent widget is null; the template is looked up by name in the context's database.
        PrintWithTemplate(nullptr, QStringLiteral("销售单"), SamplePrintData(QStringLiteral("销售单")), PrintMode::Direct);
        QCOMPARE(MessageLog::takeErrors(), QStringList{QStringLiteral("错误:打印机不存在：仓库针式打印机")});
        // Clearing the application context keeps this setup from reaching later tests.
        SetApp(nullptr);
    }

    void pdf()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("销售单.pdf"));
        QString error;
        QVERIFY2(PrintToPdf(form(3), lines(7), path, &error), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        QVERIFY(pdf.startsWith("%PDF"));
        // 7 lines at 3 a form make 3 pages; each pattern ends with a delimiter so the "/Type
        // /Pages" tree node is not counted.
        QCOMPARE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page/") + pdf.count("/Type /Page "), 3);
        // An output path in a missing folder fails and fills the error text.
        QVERIFY(!PrintToPdf(form(3), lines(7), dir.filePath(QStringLiteral("no/such/folder/x.pdf")), &error));
        QVERIFY(!error.isEmpty());

        // Written beside the target and renamed over it: nothing else is left in the folder.
        QVERIFY2(PrintToPdf(form(3), lines(7), path, &error), qPrintable(error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("销售单.pdf")});
        // A folder in the way stays; the finished PDF is kept under its own name and named.
        const QString occupied = dir.filePath(QStringLiteral("占用.pdf"));
        // The target path is taken by a directory that holds a child, so it cannot simply be
        // replaced.
        QVERIFY(QDir().mkpath(occupied + QStringLiteral("/inside")));
        QVERIFY(!PrintToPdf(form(3), lines(7), occupied, &error));
        const auto kept = QRegularExpression(QStringLiteral("已写好的文件保留为 (.+)$")).match(error);
        // The error ends with the path of the finished PDF, which begins with the target path plus
        // a dot.
        QVERIFY2(kept.hasMatch() && kept.captured(1).startsWith(occupied + QLatin1Char('.')), qPrintable(error));
        QFile part(kept.captured(1));
        QVERIFY(part.open(QIODevice::ReadOnly) && part.readAll().startsWith("%PDF"));
        QVERIFY(QFileInfo(occupied + QStringLiteral("/inside")).isDir());
    }
};

HANLIN_GUI_TEST_MAIN(TstBandReport)
#include "tst_bandreport.moc"
