#pragma once
// What the return, purchase and other-issue windows look up: lines a
// customer can still return, the supplier's price history of an item, the
// proposal of a return from an order, the issue template of a bill of
// materials and issue lines read from a spreadsheet. They read, never write.

#include "data/spreadsheet.h"
#include "masterdata/listquery.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

namespace hl {
class Database;

// Item columns a picked row shows.
struct PickedItem {
    qint64 id = 0;
    QString number, name, model, size, unit;  // size: 规格
};

// A line of an approved sales delivery that still has something to return.
struct ReturnableDeliveryLine {
    qint64 lineId = 0;
    qint64 deliveryId = 0;
    QString deliveryNumber;
    QDate approvedOn;
    PickedItem item;
    double delivered = 0;
    double returned = 0;  // sub_thsl
    double returnable = 0;  // delivered - returned
    double priceBeforeDiscount = 0;  // sub_zqdj
    double discount = 0;             // sub_zkl, per cent
    double price = 0;                // sub_wpdj, after the discount, with tax
    double taxRate = 0;
    double priceExTax = 0;
    double amount = 0;
    QString remark;
};
// The customer's returnable delivery lines, newest approval first.
QList<ReturnableDeliveryLine> ReturnableDeliveryLines(Database& db, qint64 customer);
// The customer's latest approved delivery line of the item with something
// left to return; lineId 0 when there is none.
ReturnableDeliveryLine LatestReturnableDeliveryLine(Database& db, qint64 customer, qint64 item);

// A line of the customer's approved sales orders of which something was
// delivered and not returned yet.
struct ReturnableOrderLine {
    qint64 lineId = 0;
    qint64 orderId = 0;
    QString orderNumber;
    QDate date;
    QString unitName;
    QString currency;
    PickedItem item;
    double ordered = 0;
    double price = 0;
    double amount = 0;
    double delivered = 0;  // approved deliveries
    double returned = 0;   // every return drawn against the line
    double returnable = 0;
};
// The return rows of a window not saved yet: the stored document they
// replace (0 when new) and, per sales order line, the quantity its rows
// return. What the stored document returns is counted from the rows instead.
struct ReturnsInEntry {
    qint64 document = 0;
    QHash<qint64, double> byOrderLine;
};
// `returned` and `returnable` count the entry's rows.
QList<ReturnableOrderLine> ReturnableOrderLines(Database& db, qint64 customer, const ReturnsInEntry& entry = {});

// The return a sales return proposes for an item from the customer's open
// sales order line due first: its open quantity, but never more than was
// delivered on that line and not returned yet, the entry's rows included.
// orderLineId 0: no proposal.
struct ReturnProposal {
    qint64 orderLineId = 0;
    qint64 orderId = 0;
    QString orderNumber;
    double quantity = 0;
    double price = 0;
    double taxRate = 0;
    double priceExTax = 0;
};
ReturnProposal ReturnProposalFromOrder(Database& db, qint64 customer, qint64 item, const ReturnsInEntry& entry = {});

// A price the supplier charged for the item on a purchase receipt or return.
struct PriceHistoryEntry {
    double price = 0;
    QDate date;
    double quantity = 0;
    QString number;
    int kind = 0;
};
// Newest first. An item typed without id is matched by name and model.
QList<PriceHistoryEntry> SupplierPriceHistory(Database& db, qint64 supplier, qint64 item, const QString& name = QString(),
                                              const QString& model = QString());

// ---- other issues ------------------------------------------------------------

// Products of the type ("成品", "半成品") whose number, name, model or
// size holds the text: ID, WP_NO, WP_MC, WP_XH, WP_GG, WP_JLDW.
ListQuery TemplateProductsQuery(const QString& type, const QString& text);

struct IssueTemplateLine {
    PickedItem item;
    int level = 1;           // the row's depth in the bill of materials
    double perUnit = 0;      // djsl
    double quantity = 0;     // perUnit times the quantity asked for
    qint64 warehouse = 0;    // the component's default warehouse
    double stock = 0;        // over all warehouses
};
struct IssueTemplate {
    QString remark;  // for the document header
    QList<IssueTemplateLine> lines;
};
// Every row of the product's multi-level bill of materials in code order,
// rows with children too, for `quantity` products.
IssueTemplate ExplodeIssueTemplate(Database& db, qint64 product, double quantity);

struct ImportedIssueLine {
    int sheetRow = 0;  // 1-based, the header row being 1
    PickedItem item;
    double quantity = 0;
    double price = 0;
    double amount = 0;
};
struct IssueImport {
    QList<ImportedIssueLine> lines;
    QStringList skipped;  // one text per data row left out, with its row
};
// Data rows (the first row is the heading): item number, quantity, price.
// A row without quantity or whose number names no item is left out.
IssueImport IssueLinesFromSheet(Database& db, const SheetData& sheet);
IssueImport IssueLinesFromSpreadsheet(Database& db, const QString& path);

// The item's default warehouse (wp_ckid); 0 without one.
qint64 ItemDefaultWarehouse(Database& db, qint64 item);

// Header choices of the other receipt and issue: id and name.
struct NamedChoice {
    qint64 id = 0;
    QString text;
};
// Departments by number.
QList<NamedChoice> DepartmentChoices(Database& db);
// In/out types of a direction ("R" receipts, "C" issues) by id; the types
// without direction too.
QList<NamedChoice> InOutTypeChoices(Database& db, const QString& direction);

}  // namespace hl
