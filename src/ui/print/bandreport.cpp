/*
 * Lays a print template's bands over a data set's lines into page plans, then paints those pages
 * with QPainter. The constructor copies the template and the data and runs layOut once, so
 * pageCount and plan are fixed before anything paints. renderPage walks one PagePlan, stacking
 * bands down from the top margin and pinning the footer to the bottom. Field and Picture items are
 * evaluated by a JavaScript engine made on the first evaluation and kept for the report's life,
 * with compiled expressions cached by their text. pageImage, print, PrintToPdf and
 * ShowPrintPreview all draw through renderPage, so screen, printer and PDF share one layout.
 */
#include "print/bandreport.h"

#include "data/amounts.h"
#include "data/error.h"
#include "data/wholefile.h"

#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QJSEngine>
#include <QJSValue>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <cmath>

namespace hl {

namespace {

// Painting works in tenths of a millimetre, so font sizes (whole units)
// stay close to their point size on every device.
constexpr double kUnitsPerMm = 10;

// Points to tenths of a millimetre: 9 pt is 3.175 mm, so 31.75 units.
double pointsToUnits(double pt)
{
    return pt * 25.4 / 72.0 * kUnitsPerMm;
}

QRectF toUnits(const QRectF& mm)
{
    return QRectF(mm.x() * kUnitsPerMm, mm.y() * kUnitsPerMm, mm.width() * kUnitsPerMm, mm.height() * kUnitsPerMm);
}

QString numberText(double v)
{
    // As given, without the binary noise of sums (0.1 + 0.2).
    QString s = QString::number(Round(v, 6), 'f', 6);
    // The 'f' form always writes a point, so the stripping stops there and never eats zeros of the
    // whole part: 0.1 + 0.2 gives "0.300000" and then "0.3"; 12 gives "12.000000" and then "12".
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    // A negative that rounds away to nothing can be left as "-0"; it shows as "0".
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// A picture string holding any of . [ ( " is taken as an expression (header.pic, vars["logo"]);
// anything else is decoded as base64 image data.
bool isPictureExpression(const QString& text)
{
    // Base64 never holds these.
    for (QChar c : text)
        if (c == QLatin1Char('.') || c == QLatin1Char('[') || c == QLatin1Char('(') || c == QLatin1Char('"'))
            return true;
    return false;
}

}  // namespace

// The pattern is the span from the first to the last of 0 # , . in the format, and what stands
// before and after it is kept. For "¥#,##0.00" and 1234.5: prefix "¥", two fixed decimals, integer
// part "#,##0" grouped with one fixed digit, digits "1234.50", grouped to "1,234", giving
// "¥1,234.50".
QString FormatPrintNumber(double value, const QString& format)
{
    if (format.isEmpty())
        return numberText(value);
    int first = -1, last = -1;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // A format with no pattern character is a pure prefix: "x" and 5 give "x5".
    if (first < 0)
        return format + numberText(value);
    const QString prefix = format.left(first), suffix = format.mid(last + 1);
    const QString pattern = format.mid(first, last - first + 1);
    const int dot = pattern.indexOf(QLatin1Char('.'));
    const QString decimals = dot < 0 ? QString() : pattern.mid(dot + 1);
    const QString integer = dot < 0 ? pattern : pattern.left(dot);
    // A '0' among the decimals fixes a place and a '#' adds one shown only when not zero, so
    // "0.0#" gives minDec 1 and maxDec 2.
    const int minDec = int(decimals.count(QLatin1Char('0')));
    const int maxDec = minDec + int(decimals.count(QLatin1Char('#')));
    const bool group = integer.contains(QLatin1Char(','));
    const int minInt = int(integer.count(QLatin1Char('0')));

    const double rounded = Round(value, maxDec);
    // Digits come from the absolute value; the sign is added at the end.
    QString s = QString::number(std::fabs(rounded), 'f', maxDec);
    int cut = s.size();
    // Only the optional places are trimmed, never below minDec: "0.##" with 2.5 gives "2.50",
    // trimmed to "2.5"; with 3 it gives "3.00", then "3." and "3".
    if (maxDec > minDec) {
        const int keep = s.indexOf(QLatin1Char('.')) + 1 + minDec;
        while (cut > keep && s[cut - 1] == QLatin1Char('0'))
            --cut;
        s.truncate(cut);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    const int sdot = s.indexOf(QLatin1Char('.'));
    QString intDigits = sdot < 0 ? s : s.left(sdot);
    const QString frac = sdot < 0 ? QString() : s.mid(sdot);
    if (intDigits == QLatin1String("0") && minInt == 0 && !frac.isEmpty())
        intDigits.clear();  // "#.00" shows .50
    while (intDigits.size() < minInt)
        intDigits.prepend(QLatin1Char('0'));
    // Commas go in from the right every three digits: "1234567" gives "1234,567" and then
    // "1,234,567".
    if (group)
        for (int i = intDigits.size() - 3; i > 0; i -= 3)
            intDigits.insert(i, QLatin1Char(','));
    // The sign follows the rounded value, so a value that rounds to zero at this many places shows
    // none; a minus stands before the prefix, as "-¥1,234.50".
    const bool negative = rounded < 0 && !IsZero(rounded, maxDec);
    return (negative ? QStringLiteral("-") : QString()) + prefix + intDigits + frac + suffix;
}

// The expression engine with the data set up once; the per-place globals
// (page, line) change before each evaluation.
struct BandReport::Script {
    QJSEngine engine;
    // One compiled function per expression text, so each distinct expression is compiled once per
    // report; failed compiles are not kept.
    QHash<QString, QJSValue> compiled;
    // The lines array as set on the global object, reused to build pageLines and line on each
    // evaluation.
    QJSValue lines;
};

BandReport::BandReport(const PrintTemplate& t, const PrintData& data) : t_(t), data_(data)
{
    // Fewer than one detail column would divide by zero in layOut and renderPage; a negative
    // linesPerPage counts as 0, which lets the detail band's height decide how many rows fit.
    t_.detailColumns = std::max(1, t_.detailColumns);
    t_.linesPerPage = std::max(0, t_.linesPerPage);
    layOut();
}

QSizeF BandReport::paperSize() const
{
    return t_.landscape ? QSizeF(t_.pageHeight, t_.pageWidth) : QSizeF(t_.pageWidth, t_.pageHeight);
}

double BandReport::bandHeight(BandKind kind) const
{
    const PrintBand* b = t_.band(kind);
    return b ? b->height : 0;
}

// A row holds detailColumns lines, so 7 lines in 2 columns make 4 rows. There is always at least
// one page, and the summary goes on the last one or, when it does not fit there, on an extra page
// without rows.
void BandReport::layOut()
{
    pages_.clear();
    // The page footer's height is kept free at the bottom, since renderPage pins the footer there.
    const double contentHeight = paperSize().height() - t_.marginTop - t_.marginBottom - bandHeight(BandKind::PageFooter);
    const double title = bandHeight(BandKind::Title);
    const double headers = bandHeight(BandKind::PageHeader) + bandHeight(BandKind::ColumnHeader);
    const double detail = bandHeight(BandKind::Detail);
    const double summary = bandHeight(BandKind::Summary);
    const int columns = t_.detailColumns;
    const int totalRows = int((data_.lines.size() + columns - 1) / columns);

    int row = 0;
    while (true) {
        PagePlan pg;
        pg.title = pages_.isEmpty();
        pg.firstRow = row;
        // Every page gives up the page and column headers, the first also the title.
        const double room = contentHeight - headers - (pg.title ? title : 0);
        int fit;
        // Fixed lines take that many rows per page; a detail band without height puts all rows on
        // one page; otherwise as many as fit, at least one so the loop always moves on. Room 200
        // mm and detail 7 mm give floor(28.57) = 28; the 1e-6 keeps an exact fit such as 210 / 7
        // from losing a row to rounding.
        if (t_.linesPerPage > 0)
            fit = t_.linesPerPage;
        else if (detail <= 0)
            fit = totalRows;
        else
            fit = std::max(1, int(std::floor((room + 1e-6) / detail)));
        pg.rows = std::min(fit, totalRows - row);
        row += pg.rows;
        if (row >= totalRows) {
            // A form of fixed lines keeps its detail area, so the summary
            // stands in the same place on every form.
            const double used = (t_.linesPerPage > 0 ? t_.linesPerPage : pg.rows) * detail;
            // An empty data set gets the summary on its only page even when it does not fit.
            if (used + summary <= room + 1e-6 || (pg.rows == 0 && pages_.isEmpty())) {
                pg.summary = true;
                pages_ << pg;
                break;
            }
            pages_ << pg;
            // The summary goes on a page of its own.
            PagePlan last;
            // It starts past the last row with no rows and no title; renderPage still gives it the
            // page and column headers.
            last.firstRow = row;
            last.summary = true;
            pages_ << last;
            break;
        }
        pages_ << pg;
    }
}

int BandReport::pageCount() const
{
    return int(pages_.size());
}

// The first call builds the engine; later calls only reset page, pageLines, line and row, then
// call the cached function, which reads those globals when it runs.
QVariant BandReport::evaluate(const QString& expression, int page, int line) const
{
    if (!script_) {
        script_ = std::make_shared<Script>();
        QJSEngine& e = script_->engine;
        QJSValue g = e.globalObject();
        g.setProperty(QStringLiteral("header"), e.toScriptValue(data_.header));
        g.setProperty(QStringLiteral("vars"), e.toScriptValue(data_.variables));
        // A variable becomes a global of its own name only when the name is still free: header,
        // vars and the engine's built-ins win, while lines, pages and the sum helpers are set
        // afterwards and replace a variable of their name.
        for (auto it = data_.variables.cbegin(); it != data_.variables.cend(); ++it)
            if (!g.hasProperty(it.key()))
                g.setProperty(it.key(), e.toScriptValue(it.value()));
        QJSValue lines = e.newArray(uint(data_.lines.size()));
        for (int i = 0; i < data_.lines.size(); ++i)
            lines.setProperty(quint32(i), e.toScriptValue(data_.lines[i]));
        g.setProperty(QStringLiteral("lines"), lines);
        script_->lines = lines;
        g.setProperty(QStringLiteral("pages"), pageCount());
        // sumOver takes a column name or a function of the line, skips values that are not numbers
        // and rounds the total to six decimals.
        e.evaluate(QStringLiteral(
            "function sumOver(list, name) { var s = 0; for (var i = 0; i < list.length; ++i) {"
            " var v = Number(typeof name === 'function' ? name(list[i]) : list[i][name]); if (!isNaN(v)) s += v; }"
            " return Math.round(s * 1e6) / 1e6; }\n"
            "function sum(name) { return sumOver(lines, name); }\n"
            "function pageSum(name) { return sumOver(pageLines, name); }\n"));
    }
    QJSEngine& e = script_->engine;
    QJSValue g = e.globalObject();
    g.setProperty(QStringLiteral("page"), page + 1);
    const PagePlan pg = pages_.value(page);
    const int from = pg.firstRow * t_.detailColumns;
    const int to = std::min(int(data_.lines.size()), (pg.firstRow + pg.rows) * t_.detailColumns);
    QJSValue pageLines = e.newArray(uint(std::max(0, to - from)));
    for (int i = from; i < to; ++i)
        pageLines.setProperty(quint32(i - from), script_->lines.property(quint32(i)));
    g.setProperty(QStringLiteral("pageLines"), pageLines);
    if (line >= 0 && line < data_.lines.size()) {
        g.setProperty(QStringLiteral("line"), script_->lines.property(quint32(line)));
        g.setProperty(QStringLiteral("row"), line + 1);
    } else {
        g.setProperty(QStringLiteral("line"), e.newObject());
        g.setProperty(QStringLiteral("row"), QJSValue());
    }

    QJSValue& f = script_->compiled[expression];
    if (f.isUndefined()) {
        // The newlines keep a trailing // comment in the expression from swallowing the closing
        // brackets. A failing compile leaves the cache, so it is compiled again next time and
        // gives the same "#" text.
        f = e.evaluate(QStringLiteral("(function () { return (\n%1\n); })").arg(expression));
        if (f.isError()) {
            const QString message = f.property(QStringLiteral("message")).toString();
            f = QJSValue();
            script_->compiled.remove(expression);
            return QStringLiteral("#") + message;
        }
    }
    const QJSValue v = f.call();
    if (v.isError())
        return QStringLiteral("#") + v.property(QStringLiteral("message")).toString();
    // Null and undefined give an invalid QVariant, which fieldText and Field items show as empty;
    // numbers stay doubles for formatting, and booleans become "true" or "false".
    if (v.isUndefined() || v.isNull())
        return QVariant();
    if (v.isNumber())
        return v.toNumber();
    if (v.isString() || v.isBool())
        return v.toString();
    return v.toVariant();
}

QString BandReport::fieldText(const QString& expression, int page, int line) const
{
    const QVariant v = evaluate(expression, page, line);
    if (!v.isValid())
        return {};
    // Unformatted, so 2.50 shows as "2.5".
    if (v.typeId() == QMetaType::Double)
        return numberText(v.toDouble());
    return v.toString();
}

void BandReport::paintItem(QPainter& p, const PrintItem& it, const QRectF& r, int page, int line) const
{
    const QRectF u = toUnits(r);
    // The width is given in mm; a negative one becomes 0, which Qt draws as a one-dot cosmetic
    // pen. Flat caps end lines exactly at their rectangle.
    QPen pen(Qt::black, std::max(0.0, it.lineWidth) * kUnitsPerMm);
    pen.setCapStyle(Qt::FlatCap);
    switch (it.kind) {
        case PrintItemKind::Line:
            p.setPen(pen);
            // A line runs corner to corner of its rectangle, so a horizontal rule has a rectangle
            // of zero height.
            p.drawLine(u.topLeft(), u.bottomRight());
            return;
        case PrintItemKind::Box:
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(u);
            return;
        case PrintItemKind::Picture: {
            QByteArray bytes;
            if (isPictureExpression(it.picture)) {
                const QVariant v = evaluate(it.picture, page, line);
                // The expression may yield raw bytes or base64 text; both end as image data.
                bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray::fromBase64(v.toString().toLatin1());
            } else {
                bytes = QByteArray::fromBase64(it.picture.toLatin1());
            }
            QImage img;
            if (!bytes.isEmpty() && img.loadFromData(bytes)) {
                // Scaled to fit its box keeping its proportions, and centred; bytes that do not
                // load leave the box empty apart from the frame.
                QSizeF s = QSizeF(img.size()).scaled(u.size(), Qt::KeepAspectRatio);
                p.drawImage(QRectF(u.center().x() - s.width() / 2, u.center().y() - s.height() / 2, s.width(), s.height()), img);
            }
            if (it.frame) {
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawRect(u);
            }
            return;
        }
        case PrintItemKind::Text:
        case PrintItemKind::Field:
            break;
    }
    QString text = it.text;
    if (it.kind == PrintItemKind::Field) {
        const QVariant v = evaluate(it.text, page, line);
        bool number = v.typeId() == QMetaType::Double;
        double d = number ? v.toDouble() : 0;
        // With a format, a non-empty string that parses as a number is formatted too, so "12.5"
        // from a text column under "0.00" shows 12.50; a string that does not parse prints as it
        // is.
        if (!number && !it.format.isEmpty() && v.typeId() == QMetaType::QString && !v.toString().isEmpty())
            d = v.toString().toDouble(&number);
        if (number)
            text = FormatPrintNumber(d, it.format);
        else
            text = v.isValid() ? v.toString() : QString();
    }
    QFont font;
    // The item's or the template's face comes first, the CJK faces after it for glyphs it lacks.
    QStringList families = {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                            QStringLiteral("Noto Sans CJK SC")};
    const QString family = !it.fontFamily.isEmpty() ? it.fontFamily : t_.fontFamily;
    if (!family.isEmpty())
        families.prepend(family);
    font.setFamilies(families);
    // Pixel size in painting units: 10.5 pt is 3.70 mm, 37 units; the template's size is used when
    // the item has none.
    font.setPixelSize(std::max(1, int(std::lround(pointsToUnits(it.fontSize > 0 ? it.fontSize : t_.fontSize)))));
    font.setBold(it.bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Framed text keeps half a millimetre from each side of the frame.
    const double pad = it.frame ? 0.5 * kUnitsPerMm : 0;
    if (!it.wrap && !text.isEmpty()) {
        // A figure wider than its box shrinks (to half at most) rather than
        // running into its neighbour.
        const double room = u.width() - 2 * pad;
        const double need = QFontMetricsF(font).horizontalAdvance(text);
        if (need > room && room > 0)
            font.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * std::max(0.5, room / need)))));
    }
    p.setFont(font);
    p.setPen(QPen(Qt::black));
    int flags = int(it.align);
    if (it.wrap)
        flags |= Qt::TextWordWrap;
    p.drawText(u.adjusted(pad, 0, -pad, 0), flags, text);
    // The frame is drawn after the text, with the item's pen.
    if (it.frame) {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(u);
    }
}

void BandReport::paintBand(QPainter& p, const PrintBand& band, double top, double left, int page, int line) const
{
    for (const PrintItem& it : band.items)
        paintItem(p, it, it.rect.translated(left, top), page, line);
}

void BandReport::renderPage(QPainter& p, int page, double dotsPerMm) const
{
    if (page < 0 || page >= pageCount())
        return;
    const PagePlan& pg = pages_[page];
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // From here one painting unit is a tenth of a millimetre: at 600 dpi, 23.62 dots per mm, each
    // unit is 2.362 dots.
    p.scale(dotsPerMm / kUnitsPerMm, dotsPerMm / kUnitsPerMm);

    const double left = t_.marginLeft;
    double y = t_.marginTop;
    // place paints a band only if the template has it and moves y past its height; line -1 gives
    // its fields an empty line.
    auto place = [&](BandKind kind, int line = -1) {
        if (const PrintBand* b = t_.band(kind)) {
            paintBand(p, *b, y, left, page, line);
            y += b->height;
        }
    };
    if (pg.title)
        place(BandKind::Title);
    place(BandKind::PageHeader);
    place(BandKind::ColumnHeader);
    if (const PrintBand* detail = t_.band(BandKind::Detail)) {
        const double width = paperSize().width() - t_.marginLeft - t_.marginRight;
        // The width is split evenly; line n sits in row n / columns and column n % columns, and
        // slots after the last line in the final row stay blank.
        const double columnWidth = width / t_.detailColumns;
        const double start = y;
        for (int r = 0; r < pg.rows; ++r) {
            for (int c = 0; c < t_.detailColumns; ++c) {
                const int line = (pg.firstRow + r) * t_.detailColumns + c;
                if (line < data_.lines.size())
                    paintBand(p, *detail, y, left + c * columnWidth, page, line);
            }
            y += detail->height;
        }
        // A fixed-line form moves on by its whole detail area even when fewer rows were printed.
        if (t_.linesPerPage > 0)
            y = start + t_.linesPerPage * detail->height;
    }
    if (pg.summary)
        place(BandKind::Summary);
    // The footer sits just above the bottom margin on every page, whatever y has reached.
    if (const PrintBand* footer = t_.band(BandKind::PageFooter))
        paintBand(p, *footer, paperSize().height() - t_.marginBottom - footer->height, left, page, -1);
    p.restore();
}

QImage BandReport::pageImage(int page, double dpi) const
{
    const double dotsPerMm = dpi / 25.4;
    const QSizeF paper = paperSize();
    QImage img(std::max(1, int(std::lround(paper.width() * dotsPerMm))), std::max(1, int(std::lround(paper.height() * dotsPerMm))),
               QImage::Format_ARGB32_Premultiplied);
    // The resolution is stored in the image, in dots per metre, so readers can take its physical
    // size.
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    QPainter p(&img);
    renderPage(p, page, dotsPerMm);
    return img;
}

void BandReport::print(QPagedPaintDevice& device) const
{
    QPainter p;
    if (!p.begin(&device))
        RaiseError(QStringLiteral("打印机无法打印"));
    // The same dots per mm scale both directions in renderPage.
    const int dpi = device.logicalDpiX();
    // Painted from the paper's corner, whatever margins the device keeps: a
    // printer on its full page starts there, other devices at their margins.
    const QPageLayout layout = device.pageLayout();
    auto* printer = dynamic_cast<QPrinter*>(&device);
    const QPoint origin = printer && printer->fullPage()
                              ? QPoint()
                              : layout.paintRectPixels(dpi).topLeft() - layout.fullRectPixels(dpi).topLeft();
    // newPage comes before each page but the first; save and restore keep the translation from
    // piling up over pages.
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0)
            device.newPage();
        p.save();
        p.translate(-origin);
        renderPage(p, i, dpi / 25.4);
        p.restore();
    }
    p.end();
}

namespace {

QPageLayout pageLayoutOf(const PrintTemplate& t)
{
    // The size is given unswapped with the orientation on top; zero margins and ExactMatch keep a
    // custom size from being shrunk by margins or snapped to a standard one.
    return QPageLayout(QPageSize(QSizeF(t.pageWidth, t.pageHeight), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       t.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

bool PrintToPdf(const PrintTemplate& t, const PrintData& data, const QString& path, QString* error)
{
    try {
        // Whole or not at all: a file of that name stays as it was until the new one is complete.
        WriteWholeFile(path, [&](const QString& part) {
            QFile file(part);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                RaiseError(file.errorString());
            {
                // The writer lives in its own scope, so the PDF is finished before the file is
                // closed and checked.
                QPdfWriter writer(&file);
                // The writer's resolution, which print() takes as the device's dots per inch.
                writer.setResolution(600);
                writer.setTitle(t.name);
                writer.setCreator(QStringLiteral("Hanlin"));
                writer.setPageLayout(pageLayoutOf(t));
                BandReport(t, data).print(writer);
            }
            file.close();
            if (file.error() != QFileDevice::NoError)
                RaiseError(file.errorString());
        });
    } catch (const Error& e) {
        // Any Error raised while opening, painting or closing ends up here as false with its
        // message.
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}

void PreparePrinter(QPrinter& printer, const PrintTemplate& t)
{
    // Full page mode makes print() paint from the paper's corner with no margin offset.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(t));
    printer.setDocName(t.name);
}

bool ShowPrintPreview(QWidget* parent, const PrintTemplate& t, const PrintData& data)
{
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer, t);
    // One report serves every paint request of the dialog, so layout and compiled expressions are
    // made once however often the preview redraws.
    const BandReport report(t, data);
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setWindowTitle(QStringLiteral("打印预览 - %1").arg(t.name));
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&](QPrinter* pr) { report.print(*pr); });
    return dlg.exec() == QDialog::Accepted;
}

}  // namespace hl
