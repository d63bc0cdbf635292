#pragma once
// The band engine: lays a template out over print data into pages and
// paints them with QPainter, the same on screen, printer and PDF.

#include "reports/printdata.h"
#include "reports/printtemplate.h"

#include <QImage>

class QPainter;
class QPagedPaintDevice;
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
    // Every page on a printer or PDF writer whose page size the caller set.
    void print(QPagedPaintDevice& device) const;

private:
    PrintTemplate t_;
    PrintData data_;
};

// A PDF of the report; false (with the reason in `error`) when it cannot be written.
bool PrintToPdf(const PrintTemplate& t, const PrintData& data, const QString& path, QString* error = nullptr);
// The print preview window, from which the user may print.
void ShowPrintPreview(QWidget* parent, const PrintTemplate& t, const PrintData& data);

}  // namespace hl
