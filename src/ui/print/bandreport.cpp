#include "print/bandreport.h"

namespace hl {

BandReport::BandReport(const PrintTemplate& t, const PrintData& data) : t_(t), data_(data) {}
int BandReport::pageCount() const { return 0; }
void BandReport::renderPage(QPainter&, int, double) const {}
QImage BandReport::pageImage(int, double) const { return {}; }
void BandReport::print(QPagedPaintDevice&) const {}
bool PrintToPdf(const PrintTemplate&, const PrintData&, const QString&, QString*) { return false; }
void ShowPrintPreview(QWidget*, const PrintTemplate&, const PrintData&) {}

}  // namespace hl
