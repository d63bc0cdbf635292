// Printing a long order to PDF through its template (layout, expressions,
// painting) against bare QPainter calls that draw the same texts in the
// same cells on the same pages, pre-formatted.
//
//   bench_print [--lines 1000] [--repeat N]
// No database: the data are made up. Runs offscreen.

#include "benchsupport.h"
#include "print/bandreport.h"
#include "reports/printtemplate.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

using namespace hl;

namespace {

// Header fields, one map per line and the order total as the 总金额 variable; for i = 12 the line has
// qty 13, price 2.5 + 1 × 1.75 = 4.25, amount 55.25.
PrintData makeData(int lines)
{
    PrintData d;
    d.header = {{QStringLiteral("djbh"), QStringLiteral("CD20261214001")},
                {QStringLiteral("djrq"), QStringLiteral("2026-12-14")},
                {QStringLiteral("dw_mc"), QStringLiteral("宝钢金属贸易公司")}};
    double total = 0;
    for (int i = 0; i < lines; ++i) {
        const double qty = 1 + i % 37, price = 2.5 + (i % 11) * 1.75;
        total += qty * price;
        d.lines << QVariantMap{{QStringLiteral("wp_no"), QStringLiteral("W%1").arg(100000 + i)},
                               {QStringLiteral("wp_mc"), QStringLiteral("物品%1").arg(i % 500)},
                               {QStringLiteral("wp_xh"), QStringLiteral("M%1").arg(i % 20)},
                               {QStringLiteral("wp_gg"), QStringLiteral("%1×%2").arg(i % 9).arg(i % 7)},
                               {QStringLiteral("wp_jldw"), QStringLiteral("个")},
                               {QStringLiteral("sub_ddsl"), qty},
                               {QStringLiteral("sub_wpdj"), price},
                               {QStringLiteral("sub_ddje"), qty * price}};
    }
    d.variables = {{QStringLiteral("总金额"), total}};
    return d;
}

// The same cells the detail band fills, drawn directly: one drawText per cell.
void bare(const PrintTemplate& t, const PrintData& d, const BandReport& plan, const QString& path)
{
    QPdfWriter w(path);
    w.setPageSize(QPageSize(QSizeF(t.pageWidth, t.pageHeight), QPageSize::Millimeter));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Zero margins and 300 dots per inch: every position below is given in millimetres from the
    // page corner and scaled by hand.
    w.setResolution(300);
    QPainter p(&w);
    // Dots per millimetre at 300 dpi, about 11.81; a 20 mm cell is about 236 dots wide.
    const double dots = 300 / 25.4;
    const PrintBand* detail = t.band(BandKind::Detail);
    QFont f(p.font());
    f.setPointSizeF(t.fontSize);
    p.setFont(f);
    // Reuses the pages BandReport already laid out, so the bare run draws the same rows on each
    // page and pays nothing for pagination.
    const auto& pages = plan.plan();
    for (int page = 0; page < pages.size(); ++page) {
        if (page > 0)
            w.newPage();
        for (int r = 0; r < pages[page].rows; ++r) {
            const int line = pages[page].firstRow + r;
            const QVariantMap& l = d.lines.at(line);
            // Each row sits a fixed 40 mm below the top margin, plus one detail-band height per
            // earlier row on the page.
            const double top = t.marginTop + 40 + r * detail->height;
            for (const PrintItem& item : detail->items) {
                // An item text such as "line.wp_mc" gives the key wp_mc; an item without the
                // prefix shows the 1-based line number instead.
                const QString key = item.text.startsWith(QLatin1String("line.")) ? item.text.mid(5) : QString();
                const QVariant v = key.isEmpty() ? QVariant(line + 1) : l.value(key);
                // Doubles are pre-formatted with two decimals, e.g. 55.25 as "55.25"; everything
                // else goes through toString.
                const QString text = v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2) : v.toString();
                const QRectF cell((t.marginLeft + item.rect.x()) * dots, (top + item.rect.y()) * dots, item.rect.width() * dots,
                                  item.rect.height() * dots);
                p.drawRect(cell);
                p.drawText(cell, int(item.align), text);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int lines = 1000, repeat = 5;
    const QStringList args = app.arguments();
    // Reads the value after each flag; a value that is not a number becomes 0.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--lines"))
            lines = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--repeat"))
            repeat = args[i + 1].toInt();
    }
    QTemporaryDir dir;
    const PrintTemplate t = DefaultPrintTemplate(QStringLiteral("采购订单"));
    const PrintData d = makeData(lines);
    // Planned once, outside the timing, for the bare drawing and for the page count printed.
    const BandReport planned(t, d);
    std::printf("%-34s %6s %10s %10s %7s\n", "work", "pages", "template", "bare", "ratio");
    // The template path: layout, expressions and painting, all inside PrintToPdf.
    const double engine = bench::MedianMs(repeat, [&] {
        QString why;
        if (!PrintToPdf(t, d, dir.filePath(QStringLiteral("t.pdf")), &why))
            std::fprintf(stderr, "%s\n", qPrintable(why));
    });
    const double plain = bench::MedianMs(repeat, [&] { bare(t, d, planned, dir.filePath(QStringLiteral("b.pdf"))); });
    std::printf("%-34s %6d %10.1f %10.1f %7.2f\n", qPrintable(QStringLiteral("order of %1 lines to PDF").arg(lines)),
                planned.pageCount(), engine, plain, engine / plain);
    return 0;
}
