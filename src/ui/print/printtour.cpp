/*
 * Prints one sample document of each kind to PDF files in the given folder and collects a failure
 * line per template instead of stopping at the first error. Each sample from
 * DocumentsWithMostLines goes through the template named for its kind; orders are loaded with
 * LoadOrder, stock documents with LoadStockDocument, and purchase orders are printed a second time
 * through a further template.
 */
#include "print/printtour.h"

#include "data/database.h"
#include "data/error.h"
#include "print/bandreport.h"
#include "reports/printdata.h"
#include "reports/printtemplate.h"
#include "stock/documents.h"
#include "stock/orders.h"

#include <QDir>

namespace hl {

QStringList PrintDocumentsForTour(Database& db, const QString& folder)
{
    QStringList failures;
    const QDir dir(folder);
    // The data is passed as a callable so that loading the document runs inside the try block,
    // together with loading the template: an Error from either becomes a "name: text" failure line
    // and the loop goes on with the next sample.
    auto print = [&](const QString& name, const std::function<PrintData()>& data) {
        try {
            QString error;
            if (!PrintToPdf(LoadPrintTemplate(db, name), data(), dir.filePath(QStringLiteral("print_%1.pdf").arg(name)), &error))
                failures << name + QStringLiteral(": ") + error;
        } catch (const Error& e) {
            failures << name + QStringLiteral(": ") + e.text();
        }
    };
    for (const PrintSample& sample : DocumentsWithMostLines(db)) {
        if (sample.kind == OrderKind::Sales || sample.kind == OrderKind::Purchase) {
            print(TemplateNameOfKind(sample.kind), [&] { return OrderPrintData(db, LoadOrder(db, sample.id)); });
            if (sample.kind == OrderKind::Purchase)
                print(QStringLiteral("采购订单1"), [&] { return OrderPrintData(db, LoadOrder(db, sample.id)); });
        } else {
            print(TemplateNameOfKind(sample.kind), [&] { return StockDocumentPrintData(db, LoadStockDocument(db, sample.id)); });
        }
    }
    return failures;
}

}  // namespace hl
