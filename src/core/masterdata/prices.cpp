/*
 * Keeps unit-by-item prices (JC_KHWPZL) for customers and suppliers. It looks them up by date,
 * derives marked-up, discounted and ex-tax prices, saves and deletes them under the side's right,
 * and imports them from spreadsheets. It also builds the price lists' queries and writes or
 * removes the rows a document's approval remembers. Entry saves go through savePrice inside
 * db.runAction, which checks rights and the row version and may create the entry's item under the
 * unit's category item; the record's BeforeWrite derives the ex-tax price. Automatic rows carry
 * the document id so ForgetDocumentPrices can remove exactly them.
 */
#include "masterdata/prices.h"

#include "data/amounts.h"
#include "data/doctypes.h"
#include "data/toolkit.h"
#include "db/dblink.h"
#include "db/locks.h"
#include "masterdata/codetree.h"
#include "masterdata/items.h"
#include "masterdata/units.h"
#include "security/permissions.h"

#include <functional>

namespace hl {

namespace {

const QString kTable = QStringLiteral("JC_KHWPZL");

// Escapes like ContainsPattern but does not upper-case, so case handling is left to the database;
// e.g. " 10% " becomes "%10!%%".
QString likePattern(const QString& text)
{
    QString p = text.trimmed();
    p.replace(QLatin1Char('!'), QStringLiteral("!!")).replace(QLatin1Char('%'), QStringLiteral("!%")).replace(QLatin1Char('_'), QStringLiteral("!_"));
    return QLatin1Char('%') + p + QLatin1Char('%');
}

QDate dateOf(const QVariant& v)
{
    // Null and invalid values give a null date; a string is read from its first ten characters as
    // an ISO date, and a date TKVRTOOL counts as empty also becomes null.
    if (v.isNull() || !v.isValid())
        return {};
    const QDate d = v.typeId() == QMetaType::QString ? QDate::fromString(v.toString().left(10), Qt::ISODate) : v.toDate();
    return TKVRTOOL::IsEmptyDate(d) ? QDate() : d;
}

PriceEntry entryOf(const TJC_KHWPZL& r)
{
    // Unit and item names are left empty here; FillPriceNames adds them. The row version is kept
    // so a later save can refuse a row changed meanwhile.
    PriceEntry e;
    e.id = r.idValue();
    e.unitId = r.integer(QStringLiteral("dwid"));
    e.side = r.text(QStringLiteral("khlb"));
    e.itemId = r.integer(QStringLiteral("wpid"));
    e.date = dateOf(r.value(QStringLiteral("djrq")));
    e.basePrice = r.real(QStringLiteral("zqdj"));
    e.adjustment = r.real(QStringLiteral("zkl"));
    e.price = r.real(QStringLiteral("wpdj"));
    e.taxRate = r.real(QStringLiteral("wpsl"));
    e.priceWithoutTax = r.real(QStringLiteral("wpbhsdj"));
    e.partNumber = r.text(QStringLiteral("xflh"));
    e.remark = r.text(QStringLiteral("bz"));
    e.notes = r.text(QStringLiteral("cpzy"));
    e.origin = r.text(QStringLiteral("ly"));
    e.documentId = r.integer(QStringLiteral("djid"));
    e.found = true;
    e.version = r.rowVersion();
    return e;
}

}  // namespace

void FillPriceNames(Database& db, PriceEntry& e)
{
    // The unit name is always reloaded; the item fields keep their values when the entry has no
    // item or the item row is gone.
    e.unitName = db.scalar(QStringLiteral("SELECT dw_mc FROM JC_DWINFO WHERE ID = ?"), {e.unitId}).toString();
    if (e.itemId <= 0)
        return;
    Rows r = db.exec(QStringLiteral("SELECT WP_NO, WP_MC, WP_XH, WP_GG, WP_JLDW, WP_BZ FROM JC_WPINFO WHERE ID = ?"), {e.itemId});
    if (r.next()) {
        e.itemNumber = r.value(0).toString();
        e.itemName = r.value(1).toString();
        e.model = r.value(2).toString();
        e.standard = r.value(3).toString();
        e.measureUnit = r.value(4).toString();
        e.itemDescription = r.value(5).toString();
    }
}

namespace {

// The unit's category item: the first item named after it, made under the
// top level (region = the unit) when there is none. Items created for the
// unit are filed under it.
void ensureCategory(Database& db, const QString& unitName, const QString& description)
{
    // Any item already carrying the unit's name counts as the category, wherever it is filed; the
    // description is used only when one is made.
    if (db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE WP_MC = ?"), {unitName}) > 0)
        return;
    // The number starts at the highest id plus one and steps past taken numbers, e.g. max id 41
    // with "42" taken gives "43".
    qint64 n = db.queryInt(QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM JC_WPINFO"));
    while (db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE WP_NO = ?"), {QString::number(n)}) > 0)
        ++n;
    TJC_WPINFO group(db);
    group.setValue(QStringLiteral("WP_NO"), QString::number(n));
    group.setName(unitName);
    group.setValue(QStringLiteral("wp_qy"), unitName);
    group.setValue(QStringLiteral("WP_BZ"), description);
    group.setValue(QStringLiteral("WP_SJBM"), CodeTrees::Root);
    group.setValue(QStringLiteral("wp_sx"), ItemProperty::Purchased);
    group.Save();
}

// The chosen item, or for a new row without one the item the entry names,
// found or created under the unit's category item. 0 when parameter 22 asks
// for chosen master data (the record then refuses).
qint64 itemFor(Database& db, const PriceEntry& e, const QString& unitName)
{
    // A row already saved keeps its item as it is, even 0, which BeforeWrite then refuses; only
    // new rows may get an item created.
    if (e.itemId > 0 || e.id > 0)
        return e.itemId;
    const bool required = tdblink(db).masterDataRequired();
    if (required || e.itemName.trimmed().isEmpty())
        return 0;
    // The category is made before the item, so each item created for the unit has its parent item.
    ensureCategory(db, unitName, QString());
    TJC_WPINFO item(db);
    item.setValue(QStringLiteral("WP_MC"), e.itemName.trimmed());
    item.setValue(QStringLiteral("WP_XH"), e.model);
    item.setValue(QStringLiteral("WP_GG"), e.standard);
    item.setValue(QStringLiteral("WP_JLDW"), e.measureUnit);
    item.setValue(QStringLiteral("wp_qy"), unitName);
    // The lookup uses name, model, size, measure unit and region; the id left on the record is the
    // one stored on the price.
    item.FindOrCreate(false);
    return item.idValue();
}

// Customers' prices are the window of "客户物价管理", suppliers' that of "供应商物价管理".
void requirePriceRight(Database& db, const Session& who, const QString& side)
{
    // Any side other than the supplier one, the empty side included, needs the customer right.
    RequirePermission(db, who, side == PriceSide::Supplier ? QStringLiteral("act_gyswj_ok") : QStringLiteral("act_khwj_ok"));
}

qint64 savePrice(Database& db, const Session& who, const PriceEntry& e,
                 const std::function<double(const PriceEntry&, double& adjustment)>& priceOf)
{
    qint64 id = 0;
    db.runAction([&] {
        // For a saved row the stored side is checked too, so moving a row between sides needs both
        // rights; expectVersion then refuses a row changed since it was loaded.
        requirePriceRight(db, who, e.side);
        TJC_KHWPZL r(db);
        if (e.id > 0) {
            if (!r.CreateLoad(e.id))
                RaiseError(QStringLiteral("价格记录不存在"));
            requirePriceRight(db, who, r.text(QStringLiteral("khlb")));
            r.expectVersion(e.version);
        }
        const QString unitName = db.scalar(QStringLiteral("SELECT dw_mc FROM JC_DWINFO WHERE ID = ?"), {e.unitId}).toString();
        double adjustment = e.adjustment;
        // priceOf may rewrite the adjustment (the supplier save turns 0 into 1), and the rewritten
        // value is what gets stored.
        const double price = priceOf(e, adjustment);
        r.setValue(QStringLiteral("dwid"), e.unitId);
        r.setValue(QStringLiteral("wpid"), itemFor(db, e, unitName));
        r.setValue(QStringLiteral("khlb"), e.side);
        r.setValue(QStringLiteral("zqdj"), e.basePrice);
        r.setValue(QStringLiteral("zkl"), adjustment);
        r.setValue(QStringLiteral("wpdj"), price);
        r.setValue(QStringLiteral("wpsl"), e.taxRate);
        // wpbhsdj and djid are not set here: BeforeWrite derives the first, and a loaded row keeps
        // its document id.
        r.setValue(QStringLiteral("djrq"), TKVRTOOL::DateValue(e.date));
        r.setValue(QStringLiteral("xflh"), e.partNumber);
        r.setValue(QStringLiteral("bz"), e.remark);
        r.setValue(QStringLiteral("cpzy"), e.notes);
        // Every save marks the row manual, so an edited remembered row is no longer removed by
        // ForgetDocumentPrices.
        r.setValue(QStringLiteral("ly"), PriceOrigin::Manual);
        r.Save();
        id = r.idValue();
    });
    return id;
}

}  // namespace

double PriceWithoutTax(double price, double taxRatePercent)
{
    // E.g. 113 at 13% gives 113 / 1.13 = 100; at -100% the factor is zero and the price comes back
    // unchanged.
    const double factor = 1 + taxRatePercent / 100;
    return IsZero(factor, kRateScale) ? price : price / factor;
}

double MarkedUpPrice(const QString& priceFormat, double basePrice, double markupPercent)
{
    // The markup is added to the base price first, then the result is rounded as the price format
    // asks.
    return TKVRTOOL::RoundByFormat(priceFormat, TKVRTOOL::AddMarkup(markupPercent, basePrice));
}

double DiscountedPrice(double basePrice, double factor)
{
    // A zero factor counts as 1, so the price is the base; e.g. 200 with 0.9 gives 180.
    return basePrice * (IsZero(factor, kRateScale) ? 1.0 : factor);
}

PriceSamples FirstPriceSamples(Database& db)
{
    PriceSamples s;
    // The customer is the lowest-id customer that already has prices; the supplier is the
    // lowest-id supplier not marked deleted.
    s.customer = db.queryInt(QStringLiteral("SELECT MIN(dwid) FROM JC_KHWPZL p JOIN JC_DWINFO d ON d.ID = p.dwid WHERE d.dw_lx = 'K'"));
    s.supplier = db.queryInt(QStringLiteral("SELECT MIN(ID) FROM JC_DWINFO WHERE dw_lx = 'G' AND COALESCE(dw_sfxj, '') <> '*'"));
    // The price sample is looked up before the fallback below, so it only ever belongs to a
    // customer with prices.
    s.price = db.queryInt(QStringLiteral("SELECT MIN(id) FROM JC_KHWPZL WHERE dwid = ?"), {s.customer});
    if (!s.customer)
        s.customer = db.queryInt(QStringLiteral("SELECT MIN(ID) FROM JC_DWINFO WHERE dw_lx = 'K' AND COALESCE(dw_sfxj, '') <> '*'"));
    return s;
}

// ---- TJC_KHWPZL ----------------------------------------------------------------

TJC_KHWPZL::TJC_KHWPZL(Database& db) : Tbase(db, kTable) { CreateNew(); }

void TJC_KHWPZL::DefaultValues()
{
    for (const char* c : {"dwid", "wpid", "zqdj", "zkl", "wpdj", "wpsl", "wpbhsdj", "djid", "wpdj1", "wpbhsdj1"})
        setValue(QString::fromLatin1(c), 0);
    for (const char* c : {"khlb", "xflh", "bz", "cpzy", "ly"})
        setValue(QString::fromLatin1(c), QString(QLatin1String("")));
}

void TJC_KHWPZL::BeforeWrite()
{
    // Every write needs an item and recomputes the ex-tax price from price and tax rate, so
    // callers only set wpdj and wpsl.
    if (integer(QStringLiteral("wpid")) <= 0)
        RaiseError(QStringLiteral("请选择对应的物品编号"));
    setValue(QStringLiteral("wpbhsdj"), PriceWithoutTax(real(QStringLiteral("wpdj")), real(QStringLiteral("wpsl"))));
}

void TJC_KHWPZL::AfterDelete()
{
    // Deleting a price stops its item only when the database parameter asks for it; the stopped
    // item then drops out of ItemSetSearchQuery. A missing item is skipped.
    if (!tdblink(db()).priceDeleteStopsItem())
        return;
    TJC_WPINFO item(db());
    if (!item.CreateLoad(integer(QStringLiteral("wpid"))))
        return;
    item.setValue(QStringLiteral("WP_TYF"), 1);
    item.Write();
}

// ---- look-up and entry ---------------------------------------------------------

PriceEntry PriceOf(Database& db, qint64 unitId, const QString& side, qint64 itemId, const QDate& date)
{
    // The latest row on or before the date wins, and ties go to the higher id; rows with an empty
    // side answer both customers and suppliers.
    const QVariant id = db.scalar(QStringLiteral("SELECT id FROM JC_KHWPZL WHERE dwid = ? AND wpid = ? "
                                                 "AND (khlb = ? OR COALESCE(khlb, '') = '') AND djrq <= ? "
                                                 "ORDER BY djrq DESC, id DESC LIMIT 1"),
                                  {unitId, itemId, side, date});
    PriceEntry e;
    e.unitId = unitId;
    e.itemId = itemId;
    e.side = side;
    // Without a row, the entry carries only unit, item and side and is not marked found.
    if (!id.isValid() || id.isNull())
        return e;
    TJC_KHWPZL r(db);
    if (r.CreateLoad(id))
        e = entryOf(r);
    return e;
}

PriceEntry NewPriceEntry(Database& db, qint64 unitId, const QString& side)
{
    PriceEntry e;
    e.unitId = unitId;
    e.side = side;
    e.date = TKVRTOOL::ServerDate(db);
    e.origin = PriceOrigin::Manual;
    // A supplier price is the base times this factor, so a new entry starts at the base price
    // itself.
    if (side == PriceSide::Supplier)
        e.adjustment = 1;
    FillPriceNames(db, e);
    return e;
}

PriceEntry LoadPriceEntry(Database& db, qint64 id)
{
    TJC_KHWPZL r(db);
    if (!r.CreateLoad(id))
        RaiseError(QStringLiteral("价格记录不存在"));
    PriceEntry e = entryOf(r);
    FillPriceNames(db, e);
    return e;
}

void ComputeCustomerPrice(Database& db, PriceEntry& e)
{
    e.price = MarkedUpPrice(tdblink(db).priceFormat(), e.basePrice, e.adjustment);
    e.priceWithoutTax = PriceWithoutTax(e.price, e.taxRate);
}

void ComputeSupplierPrice(PriceEntry& e)
{
    // A zero factor is written back as 1, so the entry shows the factor actually used.
    if (IsZero(e.adjustment, kRateScale))
        e.adjustment = 1;
    e.price = DiscountedPrice(e.basePrice, e.adjustment);
    e.priceWithoutTax = PriceWithoutTax(e.price, e.taxRate);
}

qint64 SaveCustomerPrice(Database& db, const Session& who, const PriceEntry& e)
{
    // The format is read once, before the action; the callback leaves the adjustment as entered,
    // so here it is a markup percent.
    const QString format = tdblink(db).priceFormat();
    return savePrice(db, who, e, [&](const PriceEntry& x, double&) { return MarkedUpPrice(format, x.basePrice, x.adjustment); });
}

qint64 SaveSupplierPrice(Database& db, const Session& who, const PriceEntry& e)
{
    return savePrice(db, who, e, [](const PriceEntry& x, double& factor) {
        if (IsZero(factor, kRateScale))
            factor = 1;
        return DiscountedPrice(x.basePrice, factor);
    });
}

void DeletePrices(Database& db, const Session& who, const QList<qint64>& ids)
{
    // All rows go through one action; ids no longer there are skipped, and each row's own side
    // decides the right it needs. Each Delete runs AfterDelete.
    db.runAction([&] {
        for (qint64 id : ids) {
            TJC_KHWPZL r(db);
            if (!r.CreateLoad(id))
                continue;
            requirePriceRight(db, who, r.text(QStringLiteral("khlb")));
            r.Delete();
        }
    });
}

void DeletePrice(Database& db, const Session& who, qint64 id)
{
    DeletePrices(db, who, {id});
}

void ApplyMarkup(Database& db, const Session& who, const QList<qint64>& ids, const QString& rateText)
{
    bool ok = false;
    // Text that is not a number, an empty one included, is refused before anything is written.
    const double rate = rateText.trimmed().toDouble(&ok);
    if (!ok)
        RaiseError(QStringLiteral("录入浮动率不合法,请重新录入"));
    db.runAction([&] {
        for (qint64 id : ids) {
            TJC_KHWPZL r(db);
            if (!r.CreateLoad(id))
                continue;
            requirePriceRight(db, who, r.text(QStringLiteral("khlb")));
            // The dialog's price stays unrounded, unlike the entry window's;
            // the save derives the ex-tax price.
            r.setValue(QStringLiteral("zkl"), rate);
            // E.g. rate 5 marks up each row's own base price by 5, and the rate is stored as the
            // row's adjustment.
            r.setValue(QStringLiteral("wpdj"), TKVRTOOL::AddMarkup(rate, r.real(QStringLiteral("zqdj"))));
            r.Save();
        }
    });
}

// ---- import --------------------------------------------------------------------

QStringList PriceSheetNames(const SheetData& index)
{
    // The header row is a name too: the first sheet lists names from its first cell.
    QStringList names;
    // Names are trimmed, empty cells are skipped and repeats are dropped, keeping first-seen
    // order.
    auto take = [&](const QVariant& v) {
        const QString s = v.toString().trimmed();
        if (!s.isEmpty() && !names.contains(s))
            names << s;
    };
    if (!index.headers.isEmpty())
        take(index.headers.first());
    for (const QVariantList& row : index.rows)
        if (!row.isEmpty())
            take(row.first());
    return names;
}

QStringList PriceWorkbookSheetNames(const QString& path)
{
    return PriceSheetNames(ReadSpreadsheet(path));
}

PriceImportResult ImportPriceWorkbook(Database& db, const Session& who, const QString& path, const QStringList& sheetNames,
                                      const QDate& date, bool taxIncluded)
{
    QList<PriceSheet> sheets;
    // Every named sheet is read first, then all of them are imported in one call.
    for (const QString& name : sheetNames)
        sheets.append({name, ReadSpreadsheet(path, name)});
    return ImportPriceSheets(db, who, sheets, date, taxIncluded);
}

static QString cellText(const QVariantList& row, int column)
{
    // A missing or null cell is empty; numbers use up to 15 significant digits, so 1000.0 reads
    // "1000" and 12.5 reads "12.5".
    if (column >= row.size() || row.at(column).isNull())
        return QString();
    const QVariant& v = row.at(column);
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString().trimmed();
}

PriceImportResult ImportPriceSheets(Database& db, const Session& who, const QList<PriceSheet>& sheets, const QDate& date,
                                    bool taxIncluded)
{
    PriceImportResult result;
    db.runAction([&] {
        // The customer price window imports; the sheets make customers.
        requirePriceRight(db, who, PriceSide::Customer);
        // Counts start from zero within the action.
        result = {};
        for (const PriceSheet& sheet : sheets) {
            QString unitName, contact, phone;
            for (int i = 0; i < sheet.data.rows.size(); ++i) {
                const QVariantList& row = sheet.data.rows.at(i);
                // Data rows start below the header, so the first one is sheet row 2.
                const QString rowName = QStringLiteral("工作表[%1]第%2行").arg(sheet.name).arg(i + 2);
                // A unit name in column A starts a block: it carries over, with its contact (B)
                // and phone (C), to the following rows whose A is empty.
                if (!cellText(row, 0).isEmpty()) {
                    unitName = cellText(row, 0);
                    contact = cellText(row, 1);
                    phone = cellText(row, 2);
                }
                const QString itemName = cellText(row, 4);
                // Rows before the first unit name, or without an item name in column E, are
                // skipped.
                if (unitName.isEmpty() || itemName.isEmpty())
                    continue;
                const QString priceText = cellText(row, 7);
                bool ok = true;
                // An empty price in column H counts as 0; a non-number stops the import, naming
                // the sheet and row.
                const double price = priceText.isEmpty() ? 0.0 : priceText.toDouble(&ok);
                if (!ok)
                    RaiseError(rowName + QStringLiteral(" H列(单价)：单价不是数字: ") + priceText);
                const QString model = cellText(row, 5);
                const QString description = cellText(row, 8);

                // The unit is matched by name, lowest id first; a new one is a customer under the
                // root, with its tax flag set from taxIncluded.
                qint64 unitId = db.queryInt(QStringLiteral("SELECT ID FROM JC_DWINFO WHERE dw_mc = ? ORDER BY ID LIMIT 1"), {unitName});
                if (unitId <= 0) {
                    TJC_DWINFO unit(db);
                    unit.setName(unitName);
                    unit.setValue(QStringLiteral("dw_lxr"), contact);
                    unit.setValue(QStringLiteral("dw_lxdh"), phone);
                    unit.setValue(QStringLiteral("dw_sjbm"), CodeTrees::Root);
                    unit.setValue(QStringLiteral("dw_hsf"), taxIncluded ? 1 : 0);
                    unit.setValue(QStringLiteral("dw_lx"), UnitKind::Customer);
                    unit.Save();
                    unitId = unit.idValue();
                    ++result.unitsCreated;
                }

                // An existing item stays as it is, its number too.
                ensureCategory(db, unitName, description);
                TJC_WPINFO item(db);
                item.setValue(QStringLiteral("WP_MC"), itemName);
                item.setValue(QStringLiteral("WP_XH"), model);
                item.setValue(QStringLiteral("WP_JLDW"), cellText(row, 6));
                item.setValue(QStringLiteral("WP_BZ"), description);
                item.setValue(QStringLiteral("wp_qy"), unitName);
                item.FindOrCreate(false);
                const qint64 itemId = item.idValue();

                TJC_KHWPZL price_(db);
                // The newest row of that unit and item is overwritten whatever its side, otherwise
                // a new row is made; khlb is not set, so an existing row keeps its side.
                const QVariant existing = db.scalar(QStringLiteral("SELECT id FROM JC_KHWPZL WHERE wpid = ? AND dwid = ? "
                                                                   "ORDER BY djrq DESC, id DESC LIMIT 1"),
                                                    {itemId, unitId});
                if (existing.isValid() && !existing.isNull())
                    price_.CreateLoad(existing);
                price_.setValue(QStringLiteral("dwid"), unitId);
                price_.setValue(QStringLiteral("wpid"), itemId);
                price_.setValue(QStringLiteral("djrq"), TKVRTOOL::DateValue(date));
                price_.setValue(QStringLiteral("ly"), PriceOrigin::Manual);
                price_.setValue(QStringLiteral("cpzy"), QStringLiteral("xls导入"));
                price_.setValue(QStringLiteral("zqdj"), price);
                price_.setValue(QStringLiteral("wpdj"), price);
                // Base price and price are both the sheet price and the tax rate is 0, so
                // BeforeWrite makes the ex-tax price equal to it.
                price_.setValue(QStringLiteral("wpsl"), 0);
                price_.Save();
                ++result.rows;
            }
        }
    });
    return result;
}

// ---- lists ---------------------------------------------------------------------

ListQuery PriceUnitsQuery(const QString& side, const QString& text)
{
    const QString columns = QStringLiteral("SELECT ID AS id, dw_no, dw_mc, COALESCE(dw_hsf, 0) AS dw_hsf FROM JC_DWINFO ");
    // Without text, only active, not deleted units of the side are listed; a search also lets in
    // units with dw_gkf set, whatever their kind, matched by number, name or dw_zjm.
    if (text.trimmed().isEmpty())
        return {columns + QStringLiteral("WHERE COALESCE(dw_tyf, 0) = 0 AND dw_lx = ? AND COALESCE(dw_sfxj, '') <> '*' ORDER BY dw_no, ID"),
                {side}};
    const QString p = likePattern(text);
    return {columns + QStringLiteral("WHERE COALESCE(dw_tyf, 0) = 0 AND (dw_lx = ? OR COALESCE(dw_gkf, 0) = 1) AND COALESCE(dw_sfxj, '') <> '*' "
                                     "AND (dw_no LIKE ? ESCAPE '!' OR dw_mc LIKE ? ESCAPE '!' OR dw_zjm LIKE ? ESCAPE '!') ORDER BY dw_no, ID"),
            {side, p, p, p}};
}

// The columns of a price row with its item, for the lists.
static const char* const kPriceColumns =
    "a.id, a.dwid, a.wpid, a.khlb, a.djrq, b.WP_NO AS wp_no, b.WP_MC AS wp_mc, b.WP_XH AS wp_xh, b.WP_GG AS wp_gg, "
    "b.WP_JLDW AS wp_jldw, a.zqdj, a.zkl, a.wpdj, a.wpsl, a.wpbhsdj, b.WP_BZ AS wp_bz, a.xflh, a.bz, a.ly ";

ListQuery UnitPricesQuery(qint64 unitId, const QString& model)
{
    QString sql = QStringLiteral("SELECT ") + QString::fromLatin1(kPriceColumns) + QStringLiteral("FROM JC_KHWPZL a LEFT JOIN JC_WPINFO b ON b.ID = a.wpid WHERE a.dwid = ?");
    QVariantList values{unitId};
    if (!model.trimmed().isEmpty()) {
        // The LEFT JOIN keeps price rows whose item row is missing, but a model filter drops them
        // because their item columns are NULL.
        const QString p = likePattern(model);
        sql += QStringLiteral(" AND (b.WP_XH LIKE ? ESCAPE '!' OR b.WP_MC LIKE ? ESCAPE '!' OR b.WP_GG LIKE ? ESCAPE '!')");
        values << p << p << p;
    }
    return {sql + QStringLiteral(" ORDER BY a.djrq, a.id"), values};
}

ListQuery SupplierPricesByItemQuery(const QString& text)
{
    // Only supplier units' rows are listed; empty text binds "%%", which matches any non-null name
    // or model.
    const QString p = likePattern(text);
    return {QStringLiteral("SELECT c.dw_no, c.dw_mc, ") + QString::fromLatin1(kPriceColumns)
                + QStringLiteral("FROM JC_KHWPZL a LEFT JOIN JC_WPINFO b ON b.ID = a.wpid LEFT JOIN JC_DWINFO c ON c.ID = a.dwid "
                                 "WHERE c.dw_lx = 'G' AND (b.WP_MC LIKE ? ESCAPE '!' OR b.WP_XH LIKE ? ESCAPE '!') ORDER BY c.dw_mc, a.djrq, a.id"),
            {p, p}};
}

ListQuery PriceChooserQuery(qint64 unitId, const QString& text)
{
    // Besides the item's number, name, model and size, the text is also matched against the
    // price's part number.
    const QString p = likePattern(text);
    return {QStringLiteral("SELECT ") + QString::fromLatin1(kPriceColumns)
                + QStringLiteral("FROM JC_KHWPZL a LEFT JOIN JC_WPINFO b ON b.ID = a.wpid WHERE a.dwid = ? "
                                 "AND (b.WP_NO LIKE ? ESCAPE '!' OR b.WP_MC LIKE ? ESCAPE '!' OR b.WP_XH LIKE ? ESCAPE '!' "
                                 "OR b.WP_GG LIKE ? ESCAPE '!' OR a.xflh LIKE ? ESCAPE '!') ORDER BY b.WP_NO, a.djrq, a.id"),
            {unitId, p, p, p, p, p}};
}

ListQuery PriceSearchQuery(const QString& customerText, const QString& model)
{
    const QString c = likePattern(customerText);
    // The model is compared through COALESCE, so items without a model still match when the model
    // text is empty.
    return {QStringLiteral("SELECT a.id, b.dw_mc, COALESCE(b.dw_hsf, 0) AS hsf, c.WP_MC AS wp_mc, c.WP_XH AS wp_xh, c.WP_JLDW AS wp_jldw, a.wpdj "
                           "FROM JC_KHWPZL a LEFT JOIN JC_DWINFO b ON b.ID = a.dwid LEFT JOIN JC_WPINFO c ON c.ID = a.wpid "
                           "WHERE (b.dw_mc LIKE ? ESCAPE '!' OR b.dw_zjm LIKE ? ESCAPE '!') AND COALESCE(c.WP_XH, '') LIKE ? ESCAPE '!' "
                           "ORDER BY b.dw_mc, c.WP_MC, a.id"),
            {c, c, likePattern(model)}};
}

// ---- what approval remembers ---------------------------------------------------

void RememberDocumentPrices(Database& db, qint64 documentId)
{
    Rows h = db.exec(QStringLiteral("SELECT DJLX, DWID, DJRQ FROM dbjl WHERE ID = ?"), {documentId});
    if (!h.next())
        return;
    const int kind = h.value(0).toInt();
    const DocKind* k = DocKinds::find(kind);
    // Unknown document kinds, and kinds that remember no prices, leave the prices untouched.
    if (!k || k->prices == PriceMemory::None)
        return;
    // Any kind other than the customer one remembers a supplier row for every line.
    const bool customer = k->prices == PriceMemory::CustomerWhereNone;
    const qint64 unitId = h.value(1).toLongLong();
    const QVariant date = h.value(2);
    struct Line {
        qint64 item;
        double price, rate, discount, base;
    };
    QList<Line> lines;
    // Lines are read in entry order, so for a customer the first line of an item is the one whose
    // price is kept.
    Rows l = db.exec(QStringLiteral("SELECT sub_wpid, sub_wpdj, sub_sl, sub_zkl, sub_zqdj FROM dbjlsub WHERE sub_id = ? ORDER BY autoid"),
                     {documentId});
    while (l.next())
        lines.append({l.value(0).toLongLong(), l.value(1).toDouble(), l.value(2).toDouble(), l.value(3).toDouble(), l.value(4).toDouble()});
    // Two deliveries to one customer approved at once: the second waits for
    // the first, so the customer gets one remembered price per item.
    if (customer && !lines.isEmpty())
        LockRowsById(db, QStringLiteral("JC_DWINFO"), {unitId});
    for (const Line& line : lines) {
        // A customer keeps the price he has; the first line of an item sets it.
        if (customer
            && db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_KHWPZL WHERE dwid = ? AND wpid = ?"), {unitId, line.item}) > 0)
            continue;
        TJC_KHWPZL r(db);
        r.setValue(QStringLiteral("dwid"), unitId);
        r.setValue(QStringLiteral("wpid"), line.item);
        r.setValue(QStringLiteral("wpdj"), line.price);
        r.setValue(QStringLiteral("wpsl"), line.rate);
        r.setValue(QStringLiteral("zkl"), line.discount);
        r.setValue(QStringLiteral("zqdj"), line.base);
        r.setValue(QStringLiteral("khlb"), customer ? PriceSide::Customer : PriceSide::Supplier);
        // The automatic origin plus the document id lets ForgetDocumentPrices find exactly these
        // rows.
        r.setValue(QStringLiteral("ly"), PriceOrigin::Automatic);
        r.setValue(QStringLiteral("djrq"), date);
        r.setValue(QStringLiteral("djid"), documentId);
        r.Save();
    }
}

void ForgetDocumentPrices(Database& db, qint64 documentId)
{
    // Plain SQL removes only this document's automatic rows; manually edited ones stay, and the
    // record's AfterDelete does not run for them.
    db.exec(QStringLiteral("DELETE FROM JC_KHWPZL WHERE ly = ? AND djid = ?"), {PriceOrigin::Automatic, documentId});
}

}  // namespace hl
