#pragma once
// Customer and supplier item prices (JC_KHWPZL): dated prices per business
// unit and item, entered by hand, imported, or remembered by stock approval
// ("自动"). One service function per user action, each its own transaction.

#include "data/spreadsheet.h"
#include "db/record.h"
#include "masterdata/listquery.h"

#include <QDate>
#include <QtGlobal>

namespace hl {
struct Session;
class Database;

namespace PriceSide {
inline const QString Customer = QStringLiteral("K");
inline const QString Supplier = QStringLiteral("G");
}  // namespace PriceSide

namespace PriceOrigin {
inline const QString Manual = QStringLiteral("手动");
inline const QString Automatic = QStringLiteral("自动");
}  // namespace PriceOrigin

// The one ex-tax formula: price / (1 + rate / 100).
double PriceWithoutTax(double price, double taxRatePercent);
// Customer side: the base price raised by a markup in percent, rounded to the
// price format (system parameter 25).
double MarkedUpPrice(const QString& priceFormat, double basePrice, double markupPercent);
// Supplier side: the base price times a discount factor; a factor of 0 means none (1).
double DiscountedPrice(double basePrice, double factor);

// Rows for showing the price windows with data: the first customer with
// prices (else the first customer in use), that customer's first price row
// and the first supplier in use; 0 for what does not exist.
struct PriceSamples {
    qint64 customer = 0;
    qint64 supplier = 0;
    qint64 price = 0;
};
PriceSamples FirstPriceSamples(Database& db);

class TJC_KHWPZL : public Tbase {
public:
    explicit TJC_KHWPZL(Database& db);

protected:
    void DefaultValues() override;
    // "请选择对应的物品编号" without an item; the ex-tax price follows the price.
    void BeforeWrite() override;
    // With parameter 21 on, the item of a deleted price is stopped.
    void AfterDelete() override;
};

// A price row as the windows show and edit it.
struct PriceEntry {
    qint64 id = 0;  // 0: a new row
    qint64 unitId = 0;
    QString unitName;  // shown only
    QString side;      // khlb: "K", "G"; empty for imported rows
    qint64 itemId = 0;
    // Item fields: shown, and used to create an item when none is chosen.
    QString itemNumber, itemName, model, standard, measureUnit, itemDescription;
    QDate date;                // djrq
    double basePrice = 0;      // zqdj
    double adjustment = 0;     // zkl: markup percent (customer), discount factor (supplier)
    double price = 0;          // wpdj, tax included
    double taxRate = 0;        // wpsl, percent
    double priceWithoutTax = 0;  // wpbhsdj
    QString partNumber;        // xflh
    QString remark;            // bz
    QString notes;             // cpzy
    QString origin;            // ly
    qint64 documentId = 0;     // djid
    bool found = false;        // the look-up found a row
    qint64 version = -1;       // row version as loaded; -1: no check
};

// The price of an item for a unit on a side at a date: the newest row dated
// on or before the date (rows without a side count for both). Read anew at
// every call; nothing found gives an empty entry (prices 0, found false).
PriceEntry PriceOf(Database& db, qint64 unitId, const QString& side, qint64 itemId, const QDate& date);

// A new row for the unit on the side, dated today (server date).
PriceEntry NewPriceEntry(Database& db, qint64 unitId, const QString& side);
PriceEntry LoadPriceEntry(Database& db, qint64 id);
// The unit's name and the fields of the entry's item (itemId), as shown.
void FillPriceNames(Database& db, PriceEntry& e);

// The entry windows' computed prices, as the windows show them on leaving a field.
void ComputeCustomerPrice(Database& db, PriceEntry& e);
void ComputeSupplierPrice(PriceEntry& e);

// Saves by the rules of the side's entry window, one action; returns the id.
// Without a chosen item (a new row), the item named in the entry is found or
// created under the category item named after the unit (unless parameter 22
// requires chosen master data). An existing item is never rewritten. The
// writes of customers' rows need "客户物价管理", of suppliers' rows
// "供应商物价管理"; the markup and the import are the customer window's.
qint64 SaveCustomerPrice(Database& db, const Session& who, const PriceEntry& e);
qint64 SaveSupplierPrice(Database& db, const Session& who, const PriceEntry& e);
void DeletePrice(Database& db, const Session& who, qint64 id);
// Several rows in one action.
void DeletePrices(Database& db, const Session& who, const QList<qint64>& ids);

// The markup dialog: every row gets zkl = rate, wpdj = zqdj raised by the
// rate (not rounded) and its ex-tax price. Refuses "录入浮动率不合法,请重新录入"
// for a text that is no number before changing anything; one action.
void ApplyMarkup(Database& db, const Session& who, const QList<qint64>& ids, const QString& rateText);

// ---- spreadsheet import ----------------------------------------------------

// Columns of a price sheet (row 1 is a header): 0 unit name, 1 contact,
// 2 telephone, 3 not read, 4 item name, 5 model, 6 unit of measure, 7 price,
// 8 item description. An empty unit name continues the unit above.
inline constexpr int kPriceSheetColumns = 9;

struct PriceSheet {
    QString name;
    SheetData data;
};

struct PriceImportResult {
    int rows = 0;          // price rows written
    int unitsCreated = 0;
    int itemsCreated = 0;
};

// Imports the sheets as one action: units and items are found by name (and
// model and region) or created; a unit's price row for an item is updated,
// else added. Item numbers of existing items are left alone. A price that is
// no number refuses the whole import naming the sheet, row and column.
PriceImportResult ImportPriceSheets(Database& db, const Session& who, const QList<PriceSheet>& sheets, const QDate& date,
                                    bool taxIncluded);
// The first sheet of the workbook names the sheets to offer (its non-empty
// first-column cells).
QStringList PriceSheetNames(const SheetData& index);
QStringList PriceWorkbookSheetNames(const QString& path);
// Reads the named sheets of the workbook and imports them as one action.
PriceImportResult ImportPriceWorkbook(Database& db, const Session& who, const QString& path, const QStringList& sheetNames,
                                      const QDate& date, bool taxIncluded);

// ---- lists -------------------------------------------------------------------

// Customers ("K") or suppliers ("G") of the left lists; with a search text
// also shared units, matched by number, name or mnemonic.
ListQuery PriceUnitsQuery(const QString& side, const QString& text);
// A unit's price rows with the item's fields, by date; `model` filters by model.
ListQuery UnitPricesQuery(qint64 unitId, const QString& model);
// Supplier prices of items whose name or model contains the text.
ListQuery SupplierPricesByItemQuery(const QString& text);
// The price chooser: the unit's rows matching the text in number, name,
// model, standard or partner part number.
ListQuery PriceChooserQuery(qint64 unitId, const QString& text);
// The price query: customer by name or mnemonic, item by model.
ListQuery PriceSearchQuery(const QString& customerText, const QString& model);

// At approval: a sales delivery (21) remembers its line prices for the
// customer where he has none for the item; a purchase receipt (11) adds one
// supplier price per line. Both are marked "自动" with the document's id.
void RememberDocumentPrices(Database& db, qint64 documentId);

// At cancellation: removes exactly the "自动" prices that the document's
// approval created.
void ForgetDocumentPrices(Database& db, qint64 documentId);

}  // namespace hl
