#pragma once
// What the order windows and the order search windows read, and the small
// writes they make outside a save (the printed state).

#include "masterdata/listquery.h"
#include "stock/orders.h"

#include <QDate>
#include <QList>
#include <QString>

namespace hl {

// "二者", "已完成", "未完成". An order without state counts as open, so every
// order is in one of the two.
enum class CompletionFilter { All, Completed, Open };

struct OrderSearch {
    int kind = OrderKind::Sales;
    QDate from, to;           // DJRQ, both included
    QString unitName;         // part of the unit's name; empty: every unit
    CompletionFilter completion = CompletionFilter::All;
};
// One row per order with the unit's and the warehouse's names, by date.
ListQuery OrderSearchQuery(const OrderSearch& search);

// The browse list of the entry windows: the 100 newest orders of the kind,
// newest first.
QList<qint64> OrderBrowseIds(Database& db, int kind);

// The stock documents with a line drawn from the order, by number.
struct RelatedDocument {
    qint64 id = 0;
    int kind = 0;
    QString number;
};
QList<RelatedDocument> OrderRelatedDocuments(Database& db, qint64 orderId);

// The lines of the customer's latest sales order (latest date, then highest
// id) as new lines: item, quantity, price and amount. "单位名称不能为空"
// without customer; empty when he has no order.
QList<OrderLineForm> LatestSalesOrderLines(Database& db, qint64 customerId);

// "生成销售单" / "生成进货单": a sales delivery or purchase receipt of what is
// still open on the order, saved (not approved) in one action. Returns the
// document's id and kind.
struct GeneratedDocument {
    qint64 id = 0;
    int kind = 0;
};
GeneratedDocument GenerateDocumentFromOrder(Database& db, const Session& who, qint64 orderId, int orderKind);

// The price a purchase order row takes for an item: the item's purchase
// price; without one, the supplier's latest order price on or before the
// date (found = false when neither gives a price).
OrderPrice PurchaseOrderPrice(Database& db, qint64 supplierId, qint64 itemId, const QDate& date);

// A supplier chosen on a purchase order prices the lines whose price is 0
// from his latest order price on or before the date (price, tax rate, price
// without tax; amount = quantity × price). Other lines keep their price.
// Returns the number of lines priced.
int PriceZeroLinesFromSupplier(Database& db, qint64 supplierId, const QDate& date, QList<OrderLineForm>& lines);

// The order was printed ("已打印"). Returns the version a window that kept
// the order at `expectedVersion` saves with: the new one when the order was
// still at that version, otherwise `expectedVersion` (so that a change made
// elsewhere in between still refuses its save). -1 expects any version.
qint64 MarkOrderPrinted(Database& db, qint64 id, qint64 expectedVersion = -1);

// The name of the order's unit (a tab's caption); empty without one.
QString OrderUnitName(Database& db, qint64 orderId);

// May the operator approve and cancel orders of the kind? A failed read raises.
bool MayApproveOrders(Database& db, const Session& who, int kind);

}  // namespace hl
