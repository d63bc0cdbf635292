/*
 * Maps each stock document kind to a factory of its entry window and registers three openers per
 * kind: a main-window command for a new document, plus a tab opener and a modal opener in
 * DocumentRegistry. All three go through openWindow, which builds the window, then opens the id or
 * prepares a new document, and deletes the window when that fails. The tour builder opens each
 * window on the newest stored document of its kind. From those documents it takes a supplier, an
 * item and a customer to fill the picker dialogs it adds.
 */
#include "stock/documentwindows.h"

#include "common/appcontext.h"
#include "common/commands.h"
#include "common/messages.h"
#include "data/doctypes.h"
#include "data/documents.h"
#include "security/actions.h"
#include "stock/bomtemplatedialog.h"
#include "stock/lossreportwindow.h"
#include "stock/orderlinepicker.h"
#include "stock/otherissuewindow.h"
#include "stock/overflowreportwindow.h"
#include "stock/purchasereturnwindow.h"
#include "stock/returnpickers.h"
#include "stock/salesreturnwindow.h"

namespace hl {

namespace {

// A document kind and the factory of its window; each call of `make` returns a new window that the
// caller owns.
struct WindowKind {
    int kind;
    std::function<StockEntry*()> make;
};

const QList<WindowKind>& windowKinds()
{
    // Built once on the first call; the list order is the order in which commands are registered
    // and tour windows are returned.
    static const QList<WindowKind> kinds{
        {DocKinds::PurchaseReceipt, [] { return new PurchaseReceiptWindow; }},
        {DocKinds::PurchaseReturn, [] { return new PurchaseReturnWindow; }},
        {DocKinds::SalesReturn, [] { return new SalesReturnWindow; }},
        {DocKinds::OtherReceipt, [] { return new OtherReceiptWindow; }},
        {DocKinds::OtherIssue, [] { return new OtherIssueWindow; }},
        {DocKinds::LossReport, [] { return new LossReportWindow; }},
        {DocKinds::OverflowReport, [] { return new OverflowReportWindow; }},
    };
    return kinds;
}

StockEntry* openWindow(const WindowKind& k, qint64 id, OpenMode mode)
{
    StockEntry* w = k.make();
    // An id of zero or less means a new document; when opening or preparing returns false the
    // window is deleted, so callers get null and show nothing.
    const bool ok = id > 0 ? w->openDocument(id, mode) : w->prepareNew();
    if (!ok) {
        delete w;
        return nullptr;
    }
    return w;
}

}  // namespace

void RegisterDocumentWindowCommands()
{
    for (const WindowKind& k : windowKinds()) {
        RegisterCommand(EntryCommand(k.kind), [k] {
            if (auto* w = openWindow(k, 0, OpenMode::Edit))
                HostWindow(w);
        });
        DocumentRegistry::instance().registerTab(k.kind, [k](qint64 id) {
            if (auto* w = openWindow(k, id, OpenMode::Edit))
                HostWindow(w);
        });
        DocumentRegistry::instance().registerModal(k.kind, [k](qint64 id, OpenMode mode) {
            StockEntry* w = openWindow(k, id, mode);
            if (!w)
                return false;
            // The modal opener owns the window: it deletes it once execModal returns, and reports
            // whether anything was saved or deleted.
            const bool changed = w->execModal(MainWidget());
            delete w;
            return changed;
        });
    }
}

QList<QWidget*> CreateDocumentWindowsForTour(QWidget* parent)
{
    QList<QWidget*> out;
    if (!HasApp())
        return out;
    Database& db = *App().db;
    qint64 customer = 0, supplier = 0, purchasedItem = 0;
    for (const WindowKind& k : windowKinds()) {
        StockEntry* w = k.make();
        // Closing a tour window must not delete it, because the returned list and its caller own
        // the windows.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        const QList<qint64> latest = LatestStockDocuments(db, k.kind, 1);
        // Falls back to a new document when the kind has no stored document or it cannot be
        // opened.
        if (latest.isEmpty() || !w->openDocument(latest.first()))
            w->prepareNew();
        // Only the purchase receipt supplies the supplier and its first line's item, which feed
        // the price history and order-line pickers.
        if (k.kind == DocKinds::PurchaseReceipt && w->unitId() != 0) {
            supplier = w->unitId();
            if (w->lineCount() > 0)
                purchasedItem = w->lineValue(0, QStringLiteral("sub_wpid")).toLongLong();
        }
        out << w;
    }
    const QList<qint64> deliveries = LatestStockDocuments(db, DocKinds::SalesDelivery, 1);
    Guarded(parent, [&] {
        if (!deliveries.isEmpty())
            customer = LoadStockDocument(db, deliveries.first()).unit;
        // The return pickers need a customer from the newest sales delivery, and the purchase
        // pickers need the supplier; each pair is added only when its unit was found.
        if (customer != 0) {
            out << new DeliveryLinePicker(ReturnableDeliveryLines(db, customer), parent);
            out << new ReturnOrderLinePicker(ReturnableOrderLines(db, customer), parent);
        }
        if (supplier != 0) {
            out << new PriceHistoryDialog(SupplierPriceHistory(db, supplier, purchasedItem), parent);
            out << new OrderLinePicker(2, supplier, parent);
        }
    });
    out << new BomTemplateDialog(parent);
    return out;
}

}  // namespace hl
