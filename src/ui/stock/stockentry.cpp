/*
 * Holds the state and steps shared by stock document entry windows. Header fields beyond the base
 * ones are made only when a subclass first asks for them, and each read or write of the document
 * touches only the fields that exist. loaded_ keeps the document as last loaded or started, and
 * currentDocument starts from it, so fields without a widget go back as they came. stockLine and
 * lineValues map grid cells to a StockLine and back by the same keys. Registration wraps a window
 * factory into a command, a tab opener and a modal opener.
 */
#include "stock/stockentry.h"

#include "common/appcontext.h"
#include "common/choosers.h"
#include "common/commands.h"
#include "common/messages.h"
#include "data/doctypes.h"
#include "reports/printdata.h"
#include "reports/printtemplate.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>

namespace hl {

StockEntry::StockEntry(int kind, const QString& name, const QString& caption, QWidget* parent)
    : DocumentEntry(name, caption, parent), kind_(kind)
{
    // loaded_ carries the kind from the start, before any document is loaded or started.
    loaded_.kind = kind;
}

QString StockEntry::unitKind() const
{
    const DocKind* k = DocKinds::find(kind_);
    // An unknown kind, and any role other than customer or supplier, gives an empty string.
    switch (k ? k->unit : UnitRole::None) {
    case UnitRole::Customer:
        return QStringLiteral("K");
    case UnitRole::Supplier:
        return QStringLiteral("G");
    default:
        return QString();
    }
}

// ---- header fields ---------------------------------------------------------------

QLineEdit* StockEntry::handlerEdit()
{
    // once builds the field on the first call and returns the same one afterwards.
    return once(handler_, [this] { return textField(QStringLiteral("jsr")); });
}

QWidget* StockEntry::handlerField()
{
    // The button opens the staff chooser with the typed name; when the chooser returns nothing,
    // the text stays.
    if (!handlerField_)
        handlerField_ = withButton(handlerEdit(), QStringLiteral("chooseHandler"), QStringLiteral("..."), [this] {
            if (const auto name = ChooseStaffName(this, handler_->text().trimmed()))
                handler_->setText(*name);
        });
    return handlerField_;
}

QComboBox* StockEntry::currencyBox()
{
    if (!currency_) {
        currency_ = choiceField(QStringLiteral("bbfh"));
        // Without an application the box stays empty.
        if (HasApp())
            Guarded(this, [&] { fillChoices(currency_, EntryCurrencies(*App().db)); });
    }
    return currency_;
}

QComboBox* StockEntry::collectionBox()
{
    if (!collection_) {
        collection_ = choiceField(QStringLiteral("skqk"), {}, true);
        if (HasApp())
            Guarded(this, [&] { collection_->addItems(EntryDictionaryValues(*App().db, QStringLiteral("收款方式"))); });
    }
    return collection_;
}

QComboBox* StockEntry::accountBox()
{
    if (!account_) {
        account_ = choiceField(QStringLiteral("zkid"));
        if (HasApp())
            Guarded(this, [&] { fillChoices(account_, EntryMoneyAccounts(*App().db)); });
    }
    return account_;
}

QDoubleSpinBox* StockEntry::paidEdit()
{
    return once(paid_, [this] { return numberField(QStringLiteral("sfje"), 2); });
}

QDoubleSpinBox* StockEntry::discountEdit()
{
    return once(discount_, [this] { return numberField(QStringLiteral("yhje"), 2); });
}

// ---- the document ----------------------------------------------------------------

bool StockEntry::lineIncluded(int row) const
{
    // A row counts when it has an item id or a non-blank name, so a name typed without a chosen
    // item is still saved; every other row is skipped by currentDocument and by the row reuse of
    // the pickers.
    return lineValue(row, QStringLiteral("sub_wpid")).toLongLong() != 0 || !lineText(row, QStringLiteral("wp_mc")).trimmed().isEmpty();
}

StockLine StockEntry::stockLine(int row) const
{
    StockLine l;
    auto num = [&](const char* key) { return lineNumber(row, QString::fromLatin1(key)); };
    auto id = [&](const char* key) { return lineValue(row, QString::fromLatin1(key)).toLongLong(); };
    auto text = [&](const char* key) { return lineText(row, QString::fromLatin1(key)); };
    l.id = id("autoid");
    l.previousId = id("previousid");
    l.item = id("sub_wpid");
    l.warehouse = id("sub_ckid");
    l.quantity = num("sub_wpsl");
    l.price = num("sub_wpdj");
    l.amount = num("sub_wpje");
    l.taxRate = num("sub_sl");
    l.priceExTax = num("sub_bhsdj");
    l.priceBeforeDiscount = num("sub_zqdj");
    l.discountRate = num("sub_zkl");
    l.referencePrice = num("sub_ckdj");
    l.packages = num("sub_js");
    l.cost = num("sub_cbj");
    l.orderId = id("sub_ddid");
    l.orderLineId = id("sub_ddsubid");
    l.linkedLineId = id("sub_xsddsubid");
    l.requisitionLineId = id("sub_yelldsubid");
    l.orderNumber = text("sub_ddbh");
    l.remark = text("sub_bz");
    l.batch = text("sub_ph");
    l.subItem = text("sub_xflh");
    l.category = text("sub_cplb");
    l.standard = text("sub_bz1");
    // Item texts are trimmed, while line texts such as remark and batch are kept as typed.
    l.itemNumber = text("wp_no").trimmed();
    l.itemName = text("wp_mc").trimmed();
    l.itemModel = text("wp_xh").trimmed();
    l.itemUnit = text("wp_jldw").trimmed();
    return l;
}

QVariantMap StockEntry::lineValues(const StockLine& l, const EntryItem& item) const
{
    // This mirrors stockLine for the line keys. The item columns, including size, category and
    // note that stockLine never reads back, come from item.
    return {
        {QStringLiteral("autoid"), l.id},
        {QStringLiteral("previousid"), l.previousId},
        {QStringLiteral("sub_wpid"), l.item},
        {QStringLiteral("sub_ckid"), l.warehouse},
        {QStringLiteral("sub_wpsl"), l.quantity},
        {QStringLiteral("sub_wpdj"), l.price},
        {QStringLiteral("sub_wpje"), l.amount},
        {QStringLiteral("sub_sl"), l.taxRate},
        {QStringLiteral("sub_bhsdj"), l.priceExTax},
        {QStringLiteral("sub_zqdj"), l.priceBeforeDiscount},
        {QStringLiteral("sub_zkl"), l.discountRate},
        {QStringLiteral("sub_ckdj"), l.referencePrice},
        {QStringLiteral("sub_js"), l.packages},
        {QStringLiteral("sub_cbj"), l.cost},
        {QStringLiteral("sub_ddid"), l.orderId},
        {QStringLiteral("sub_ddsubid"), l.orderLineId},
        {QStringLiteral("sub_xsddsubid"), l.linkedLineId},
        {QStringLiteral("sub_yelldsubid"), l.requisitionLineId},
        {QStringLiteral("sub_ddbh"), l.orderNumber},
        {QStringLiteral("sub_bz"), l.remark},
        {QStringLiteral("sub_ph"), l.batch},
        {QStringLiteral("sub_xflh"), l.subItem},
        {QStringLiteral("sub_cplb"), l.category},
        {QStringLiteral("sub_bz1"), l.standard},
        {QStringLiteral("wp_no"), item.number},
        {QStringLiteral("wp_mc"), item.name},
        {QStringLiteral("wp_xh"), item.model},
        {QStringLiteral("wp_gg"), item.size},
        {QStringLiteral("wp_jldw"), item.unit},
        {QStringLiteral("wp_cplb"), item.category},
        {QStringLiteral("wp_bz"), item.note},
    };
}

StockDocument StockEntry::currentDocument() const
{
    // Starting from loaded_ keeps the fields that have no widget, while the lines are rebuilt from
    // the grid alone.
    StockDocument d = loaded_;
    d.lines.clear();
    d.id = documentId();
    d.kind = kind_;
    d.unit = unitId();
    readHeader(d.date, d.number, d.remark, d.warehouse, d.maker, d.customerOrder);
    // Each optional field replaces the loaded value only when its widget was created.
    if (handler_)
        d.handler = handler_->text().trimmed();
    if (currency_)
        d.currency = currency_->currentText();
    if (collection_)
        d.collection = collection_->currentText();
    if (account_)
        d.account = choiceId(account_);
    if (paid_)
        d.paid = paid_->value();
    if (discount_)
        d.discount = discount_->value();
    for (int row = 0; row < lineCount(); ++row)
        if (lineIncluded(row))
            d.lines << stockLine(row);
    // fillDocument gets the assembled document last, so it can change anything set above.
    fillDocument(d);
    return d;
}

void StockEntry::newDocument()
{
    StockDocument d;
    d.kind = kind_;
    if (HasApp()) {
        d.date = App().db->serverDate();
        d.maker = App().session.name;
        // The warehouse last used for this kind is preferred, and 0 falls back to the default
        // warehouse. Sales deliveries start with the collection "未收款".
        d.warehouse = App().link->LastWarehouse(kind_);
        if (d.warehouse == 0)
            d.warehouse = App().link->defaultWarehouseId();
        if (kind_ == DocKinds::SalesDelivery)
            d.collection = QStringLiteral("未收款");
    }
    // Replacing loaded_ drops every field of the previous document, so none of it reaches the next
    // save.
    loaded_ = d;
    showHeader(EntryUnit{}, d.date, QString(), QString(), d.warehouse, d.maker, QString());
    if (handler_)
        handler_->clear();
    if (currency_)
        currency_->setCurrentIndex(0);
    if (collection_)
        collection_->setCurrentText(d.collection);
    if (account_)
        account_->setCurrentIndex(0);
    if (paid_)
        paid_->setValue(0);
    if (discount_)
        discount_->setValue(0);
    // prepareHeader runs only after every field has been reset.
    prepareHeader();
}

void StockEntry::loadDocument(qint64 id)
{
    // Needs an application; unlike the header fields, there is no HasApp check here.
    Database& db = *App().db;
    const StockDocument d = LoadStockDocument(db, id);
    // A document of another kind is refused as if it did not exist.
    if (d.kind != kind_)
        throw Error(QStringLiteral("单据不存在"));
    QList<qint64> itemIds;
    for (const StockLine& l : d.lines)
        itemIds << l.item;
    // Items are read in one batch; an id that is not found yields a default EntryItem, so that row
    // shows empty item columns.
    const QHash<qint64, EntryItem> items = LoadEntryItems(db, itemIds);
    // A document without a unit shows an empty unit.
    const EntryUnit unit = d.unit ? LoadEntryUnit(db, d.unit) : EntryUnit{};
    loaded_ = d;
    showHeader(unit, d.date, d.number, d.remark, d.warehouse, d.maker, d.customerOrder);
    if (handler_)
        handler_->setText(d.handler);
    if (currency_)
        currency_->setCurrentIndex(std::max(0, currency_->findText(d.currency)));
    if (collection_)
        collection_->setCurrentText(d.collection);
    if (account_)
        setChoiceId(account_, d.account);
    if (paid_)
        paid_->setValue(d.paid);
    if (discount_)
        discount_->setValue(d.discount);
    QList<QVariantMap> lines;
    for (const StockLine& l : d.lines)
        lines << lineValues(l, items.value(l.item));
    setLines(lines);
    // showDocument runs after the header and the lines are set.
    showDocument(d);
}

qint64 StockEntry::saveDocument(bool post)
{
    const StockDocument d = currentDocument();
    // With post, the document is saved and approved in one call; otherwise it is only saved. The
    // called function's id is returned either way.
    return post ? SaveAndApproveStockDocument(*App().db, App().session, d) : SaveStockDocument(*App().db, App().session, d);
}

void StockEntry::cancelDocumentApproval(qint64 id) { CancelStockDocumentApproval(*App().db, App().session, id); }
void StockEntry::deleteDocumentRecord(qint64 id) { DeleteStockDocument(*App().db, App().session, id); }
QList<qint64> StockEntry::browseList() { return LatestStockDocuments(*App().db, kind_, 100); }
QString StockEntry::printTemplateName() const { return TemplateNameOfKind(kind_); }
PrintData StockEntry::printData() { return StockDocumentPrintData(*App().db, currentDocument()); }

void StockEntry::takeItem(int row, qint64 id)
{
    const EntryItem item = fillItem(row, id);
    // An id with no item stops here, before the category or any pricing.
    if (!item.exists())
        return;
    setLineValue(row, QStringLiteral("wp_cplb"), item.category);
    // Pricing is left to priceItem, which subclasses override.
    priceItem(row, item);
}

int StockEntry::takeOrderLine(const QVariantMap& o, double discount)
{
    // A trailing row that is not included is reused; otherwise one is appended.
    int row = lineCount() - 1;
    if (row < 0 || lineIncluded(row))
        row = appendLine();
    auto v = [&](const char* key) { return o.value(QString::fromLatin1(key)); };
    setItemColumns(row, PickedItem{v("sub_wpid").toLongLong(), v("wp_no").toString(), v("wp_mc").toString(), v("wp_xh").toString(),
                                   v("wp_gg").toString(), v("wp_jldw").toString()});
    const double price = v("sub_wpdj").toDouble();
    // Example: 10 in sub_ddsl, 6 in sub_fhsl and 1 in sub_thsl give a quantity of 10 - 6 + 1 = 5.
    setLineValue(row, QStringLiteral("sub_wpsl"), v("sub_ddsl").toDouble() - v("sub_fhsl").toDouble() + v("sub_thsl").toDouble());
    // The order price fills both the pre-discount price and the final price; the discount comes
    // from the caller.
    setLineValue(row, QStringLiteral("sub_zqdj"), price);
    setLineValue(row, QStringLiteral("sub_zkl"), discount);
    setLineValue(row, QStringLiteral("sub_wpdj"), price);
    setLineValue(row, QStringLiteral("sub_sl"), v("sub_wpsl").toDouble());
    setLineValue(row, QStringLiteral("sub_bhsdj"), v("sub_wpbhsdj").toDouble());
    setLineValue(row, QStringLiteral("sub_ddid"), v("sub_fid"));
    setLineValue(row, QStringLiteral("sub_ddsubid"), v("autoid"));
    setLineValue(row, QStringLiteral("sub_ddbh"), v("djbh"));
    setLineValue(row, QStringLiteral("sub_xflh"), v("sub_xflh"));
    recalculateLine(row, LineCell::Quantity);
    return row;
}

std::optional<ListQuery> StockEntry::quickSearchQuery(int, const QString& text)
{
    QuickItemSearch s;
    s.text = text;
    switch (kind_) {
    case DocKinds::SalesDelivery:
    case DocKinds::SalesReturn:
    case DocKinds::PurchaseReturn:
        // The items of the unit's region.
        if (unitId() == 0) {
            ShowInfo(this, QStringLiteral("单位名称不能为空"));
            return std::nullopt;
        }
        s.region = unit().name;
        break;
    case DocKinds::PurchaseReceipt:
        return std::nullopt;  // typed, not looked up
    case DocKinds::LossReport:
    case DocKinds::OverflowReport:
        // Loss and overflow reports search without mnemonics and with a limit of 0; other kinds
        // only turn mnemonics off.
        s.mnemonic = false;
        s.limit = 0;
        break;
    default:
        s.mnemonic = false;
        break;
    }
    return QuickItemSearchQuery(s);
}

// ---- registration ----------------------------------------------------------------

void RegisterStockEntryWindow(int kind, const QString& command, std::function<StockEntry*()> make)
{
    // A window on a new document (id 0) or a stored one; nothing when it cannot be read.
    auto open = [make](qint64 id, OpenMode mode) -> StockEntry* {
        StockEntry* w = make();
        // A positive id opens that stored document in the given mode; any other id prepares a new
        // one.
        const bool ok = id > 0 ? w->openDocument(id, mode) : w->prepareNew();
        if (!ok) {
            // A window that failed to open is deleted, and the caller gets nullptr.
            delete w;
            return nullptr;
        }
        return w;
    };
    // An empty command registers no command, but the tab and modal openers are registered either
    // way.
    if (!command.isEmpty())
        RegisterCommand(command, [open] {
            // The command always opens a new document for editing.
            if (StockEntry* w = open(0, OpenMode::Edit))
                HostWindow(w);
        });
    DocumentRegistry::instance().registerTab(kind, [open](qint64 id) {
        if (StockEntry* w = open(id, OpenMode::Edit))
            HostWindow(w);
    });
    DocumentRegistry::instance().registerModal(kind, [open](qint64 id, OpenMode mode) {
        StockEntry* w = open(id, mode);
        if (!w)
            return false;
        // The modal window is deleted once execModal returns, and its result is passed back to the
        // caller.
        const bool changed = w->execModal(MainWidget());
        delete w;
        return changed;
    });
}

}  // namespace hl
