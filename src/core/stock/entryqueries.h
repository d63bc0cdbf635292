#pragma once
// Look-ups of the document entry windows: the in-grid item search, the item
// a row takes, and the pickers' lists. Reading only, bound values only.

#include "data/doctypes.h"
#include "masterdata/listquery.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QString>
#include <optional>

namespace hl {

class Database;
struct Session;

// The in-grid item search: items (not groups, not stopped) whose number,
// name, model, size (and mnemonic, when asked) contain the text.
// With a region only the items of that region (a unit's name). `limit` 0
// lists every match. Columns: id, wp_no, wp_mc, wp_xh, wp_gg, wp_jldw, wp_bz.
struct QuickItemSearch {
    QString text;
    std::optional<QString> region;
    bool mnemonic = true;
    int limit = 50;
};
ListQuery QuickItemSearchQuery(const QuickItemSearch& search);

// What a line takes from the item chosen for it.
struct EntryItem {
    qint64 id = 0;
    QString number, name, model, size, unit, category, note;  // size: 规格
    double listPrice = 0;      // WP_LSJG
    double purchasePrice = 0;  // wp_cgdj
    qint64 warehouse = 0;      // wp_ckid, the item's default warehouse
    bool exists() const { return id != 0; }
};
EntryItem LoadEntryItem(Database& db, qint64 id);

// Several items at once (the lines of a loaded document), by id.
QHash<qint64, EntryItem> LoadEntryItems(Database& db, const QList<qint64>& ids);

// The business unit a document names, with what its header shows.
struct EntryUnit {
    qint64 id = 0;
    QString number, name, contact, address, mobile, phone, fax, bank, type;
    bool pricesWithTax = false;  // dw_hsf
    bool exists() const { return id != 0; }
};
EntryUnit LoadEntryUnit(Database& db, qint64 id);

// Choices of the header's drop-downs: id (0 for plain values) and text.
struct EntryChoice {
    qint64 id = 0;
    QString text;
};
// Warehouses by number; with `authorizedOnly` those the operator may use.
QList<EntryChoice> EntryWarehouses(Database& db, const Session& who, bool authorizedOnly);
QList<EntryChoice> EntryMoneyAccounts(Database& db);
// Currencies: the symbol (bbfh) as text.
QList<EntryChoice> EntryCurrencies(Database& db);
// Values of one dictionary type (JC_QTLX), e.g. "收款方式".
QStringList EntryDictionaryValues(Database& db, const QString& type);

// The price a delivery line proposes for an item: the customer's remembered
// price and discount (per cent) at the date; with `fromItemList` (parameter
// 23) the price is the item's list price, the discount still remembered.
struct EntryPrice {
    double listPrice = 0;
    double discount = 0;
};
EntryPrice SalesEntryPrice(Database& db, qint64 customer, qint64 item, const QDate& date, bool fromItemList);

// "选择订单": open lines (ordered − delivered + returned > 0) of the unit's
// approved orders that are not completed (no state counts as open), of kind
// 1 (sales) or 2 (purchase). Columns: sub_xz (0), dw_mc, djbh, djrq, wp_no,
// wp_mc, wp_xh, wp_gg, sub_ddsl, wfsl (open), wgsl (produced), kcsl (stock in
// the counted warehouses, empty when none), wp_jldw, sub_wpdj, sub_ddje,
// autoid, sub_fid, sub_wpid, sub_fhsl, sub_thsl, sub_wpsl (tax rate),
// sub_wpbhsdj, sub_ph, sub_xflh, sub_xsddsubid, sub_bz, khddh, bbfh, dwid.
struct OrderLineFilter {
    int orderKind = DocKinds::SalesOrder;
    qint64 unit = 0;
    QString itemText;  // in the item's number or name
    QString number;    // part of the order number
    QDate from;        // order date range; an invalid date leaves that end open
    QDate to;
};
ListQuery OpenOrderLinesQuery(const OrderLineFilter& filter);

// Browse lists of the entry windows: the newest `count` documents of a stock
// kind, newest first.
QList<qint64> LatestStockDocuments(Database& db, int kind, int count = 100);

}  // namespace hl
