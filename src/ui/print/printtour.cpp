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
    auto print = [&](const QString& name, const std::function<PrintData()>& data) {
        try {
            QString error;
            if (!PrintToPdf(LoadPrintTemplate(db, name), data(), dir.filePath(QStringLiteral("print_%1.pdf").arg(name)), &error))
                failures << name + QStringLiteral(": ") + error;
        } catch (const Error& e) {
            failures << name + QStringLiteral(": ") + e.text();
        }
    };
    // The document of each kind with the most lines shows the most of its layout.
    for (int kind : {21, 11, 12, 22, 13, 23, 61, 62}) {
        const qint64 id = db.queryInt(QStringLiteral("SELECT sub_id FROM dbjlsub WHERE sub_djlx = ? GROUP BY sub_id "
                                                     "ORDER BY COUNT(*) DESC, sub_id LIMIT 1"),
                                      {kind});
        if (id > 0)
            print(TemplateNameOfKind(kind), [&] { return StockDocumentPrintData(db, LoadStockDocument(db, id)); });
    }
    for (int kind : {int(OrderKind::Sales), int(OrderKind::Purchase)}) {
        const qint64 id = db.queryInt(QStringLiteral("SELECT ID FROM XS_DD WHERE djlx = ? ORDER BY ID LIMIT 1"), {kind});
        if (id <= 0)
            continue;
        print(TemplateNameOfKind(kind), [&] { return OrderPrintData(db, LoadOrder(db, id)); });
        if (kind == OrderKind::Purchase)
            print(QStringLiteral("采购订单1"), [&] { return OrderPrintData(db, LoadOrder(db, id)); });
    }
    return failures;
}

}  // namespace hl
