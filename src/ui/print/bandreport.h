#pragma once
// The band engine: lays a template out over print data into pages and
// paints them with QPainter, the same on screen, printer and PDF.
//
// A Field item's text is a JavaScript expression over:
//   header.djbh       a header column (lower case names, see printdata.h)
//   line.wp_mc        a column of the line printed in this detail row
//   row               the 1-based number of that line
//   vars["总金额"]     a variable; a variable is also a global of its own name (总金额)
//   lines             every line, an array
//   sum("sub_wpje")   the sum of a line column over all lines; also
//                     sum(function (l) { return l.sub_wpsl * l.sub_ckdj; })
//   pageSum("sub_wpje") the sum over the lines printed on this page
//   page, pages       the 1-based page number and the page count
// A Picture item's `picture` is base64 PNG data, or such an expression
// giving the picture's bytes (header.pic).

#include "reports/printdata.h"
#include "reports/printtemplate.h"

#include <QImage>

#include <memory>

class QPainter;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace hl {

class BandReport {
public:
    BandReport(const PrintTemplate& t, const PrintData& data);
    int pageCount() const;
    // Paints page `page` (0-based) with the painter's origin at the paper's
    // top-left corner, `dotsPerMm` device dots to a millimetre.
    void renderPage(QPainter& p, int page, double dotsPerMm) const;
    // The page as a picture at `dpi`, white paper.
    QImage pageImage(int page, double dpi = 96) const;
    // Every page on a printer or PDF writer whose page size the caller set;
    // raises "打印机无法打印" when the device cannot be painted on.
    void print(QPagedPaintDevice& device) const;

    // The text a Field with `expression` shows on page `page` (0-based) for
    // line `line` (0-based; -1 outside the detail band); a failing
    // expression gives "#" and the reason.
    QString fieldText(const QString& expression, int page = 0, int line = -1) const;

    // Where bands fall: the detail rows and bands each page holds.
    struct PagePlan {
        int firstRow = 0;   // printed rows; a row holds detailColumns lines
        int rows = 0;
        bool title = false;
        bool summary = false;
    };
    const QList<PagePlan>& plan() const { return pages_; }

    // The paper as painted (landscape swaps the template's width and height), mm.
    QSizeF paperSize() const;

private:
    struct Script;
    void layOut();
    double bandHeight(BandKind kind) const;
    void paintBand(QPainter& p, const PrintBand& band, double top, double left, int page, int line) const;
    void paintItem(QPainter& p, const PrintItem& item, const QRectF& r, int page, int line) const;
    QVariant evaluate(const QString& expression, int page, int line) const;

    PrintTemplate t_;
    PrintData data_;
    QList<PagePlan> pages_;
    mutable std::shared_ptr<Script> script_;  // created on first use
};

// The number as a format such as "0.00", "#,##0.00" or "0.##" shows it:
// '0' always shows a digit, '#' only when needed, ',' groups thousands;
// other characters before and after are kept ("¥#,##0.00").
QString FormatPrintNumber(double value, const QString& format);

// The printer's paper and orientation as the template's, painted from the
// paper's corner.
void PreparePrinter(QPrinter& printer, const PrintTemplate& t);

// A PDF of the report, written whole or not at all; false (with the reason in
// `error`) when it cannot be written.
bool PrintToPdf(const PrintTemplate& t, const PrintData& data, const QString& path, QString* error = nullptr);
// The print preview window, from which the user may print; true when he did
// (the dialog is accepted only after printing).
bool ShowPrintPreview(QWidget* parent, const PrintTemplate& t, const PrintData& data);

}  // namespace hl
