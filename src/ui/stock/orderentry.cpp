/*
 * Implements the order layer over DocumentEntry for one sales or purchase order. The base calls
 * newDocument, loadDocument, saveDocument and the other overrides, which go through the order
 * service against App().db. loaded_ holds the order as last loaded or prepared; currentOrder
 * copies it and overlays the header fields and the included grid lines. The order's own header
 * widgets are created on first request, and showState, currentOrder and the load paths touch only
 * those already made. After a document drawn from the order is made or changed,
 * refreshAfterDocuments reloads the order unless it holds unsaved edits.
 */
#include "stock/orderentry.h"

#include "common/appcontext.h"
#include "common/messages.h"
#include "data/documents.h"
#include "reports/printdata.h"
#include "stock/orderqueries.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace hl {

OrderEntry::OrderEntry(int kind, const QString& name, const QString& caption, QWidget* parent)
    : DocumentEntry(name, caption, parent), kind_(kind)
{
    // Set now so loaded() reports the kind even before any order is opened or prepared.
    loaded_.kind = kind;
    setLineFamily(kind == OrderKind::Purchase ? LineFamily::PurchaseOrder : LineFamily::SalesOrder);
    cancelApprovalButton()->setText(QStringLiteral("反审"));
    postButton()->setText(QStringLiteral("保存并审核"));
    texts().saved = QStringLiteral("保存成功");
    texts().cancelled = QStringLiteral("反审成功");
    texts().deleted = QStringLiteral("删除成功");
    texts().closeQuestion = QStringLiteral("数据已经修改，没有保存，确定关闭吗？");
}

// ---- header fields ---------------------------------------------------------------

QDateEdit* OrderEntry::deliveryDateEdit()
{
    // Created on the first call; later calls give the same field.
    return once(deliveryDate_, [this] { return dateField(QStringLiteral("jhrq")); });
}

QLineEdit* OrderEntry::approverEdit()
{
    return once(approver_, [this] { return shownField(QStringLiteral("shr")); });
}

QLabel* OrderEntry::stateLabel()
{
    if (!state_) {
        // Starts as "未审"; showState changes it only once it exists.
        state_ = new QLabel(QStringLiteral("未审"), this);
        state_->setObjectName(QStringLiteral("shzt"));
        state_->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    }
    return state_;
}

QLabel* OrderEntry::completedLabel()
{
    if (!completed_) {
        completed_ = new QLabel(QStringLiteral("完成"), this);
        completed_->setObjectName(QStringLiteral("djzt"));
        completed_->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
        // Hidden until showState sees state 1.
        completed_->hide();
    }
    return completed_;
}

QComboBox* OrderEntry::relatedBox()
{
    if (!related_) {
        related_ = new QComboBox(this);
        related_->setObjectName(QStringLiteral("xgdj"));
        related_->setMinimumWidth(140);
        connect(related_, &QComboBox::activated, this, [this](int index) {
            // Each entry carries the document id as its item data and the document kind under
            // UserRole + 1; entries with an id of 0 or less open nothing.
            const qint64 id = related_->itemData(index).toLongLong();
            if (id > 0)
                openRelated(id, related_->itemData(index, Qt::UserRole + 1).toInt());
        });
    }
    return related_;
}

void OrderEntry::showState(const OrderForm& f)
{
    // Each widget is updated only when created, so a window that never placed one skips it; only
    // state 1 shows "完成", any other state hides it.
    if (state_)
        state_->setText(f.approved ? QStringLiteral("已审") : QStringLiteral("未审"));
    if (completed_)
        completed_->setVisible(f.state == 1);
    if (approver_)
        approver_->setText(f.approver);
}

void OrderEntry::fillRelated()
{
    if (!related_)
        return;
    related_->clear();
    // A new order (id 0) has no related documents, so the box stays empty.
    if (!HasApp() || loaded_.id == 0)
        return;
    Guarded(this, [&] {
        for (const RelatedDocument& d : OrderRelatedDocuments(*App().db, loaded_.id)) {
            related_->addItem(d.number, d.id);
            related_->setItemData(related_->count() - 1, d.kind, Qt::UserRole + 1);
        }
    });
    // With no current entry the box shows nothing until the user picks a document.
    related_->setCurrentIndex(-1);
}

void OrderEntry::openRelated(qint64 id, int kind)
{
    if (!HasApp())
        return;
    // Kinds without a modal opener only show the not-provided message.
    if (!DocumentRegistry::instance().hasModal(kind)) {
        ShowNotProvided(this);
        return;
    }
    bool changed = false;
    Guarded(this, [&] { changed = DocumentRegistry::instance().OpenDocument(*App().db, kind, id, OpenMode::Edit); });
    // Only a change reported by the document's window triggers the refresh.
    if (changed)
        refreshAfterDocuments();
}

void OrderEntry::refreshAfterDocuments()
{
    // The documents move the order's progress; typed edits are not dropped for it.
    if (documentId() != 0 && !hasUnsavedChanges())
        openDocument(documentId(), mode() == EntryMode::View ? OpenMode::View : OpenMode::Edit);
    else
        fillRelated();
}

// ---- the unit --------------------------------------------------------------------

QString OrderEntry::unitKind() const
{
    // Purchase orders take suppliers ("G"), sales orders customers ("K").
    return kind_ == OrderKind::Purchase ? QStringLiteral("G") : QStringLiteral("K");
}

// ---- lines -----------------------------------------------------------------------

bool OrderEntry::lineIncluded(int row) const
{
    // A row with an item id is always saved; a sales row also counts with no item when its wp_mc
    // is not blank, while a purchase row without an item is left out.
    if (lineValue(row, QStringLiteral("sub_wpid")).toLongLong() != 0)
        return true;
    return kind_ == OrderKind::Sales && !lineText(row, QStringLiteral("wp_mc")).trimmed().isEmpty();
}

OrderLineForm OrderEntry::orderLine(int row) const
{
    OrderLineForm l;
    auto num = [&](const char* key) { return lineNumber(row, QString::fromLatin1(key)); };
    auto id = [&](const char* key) { return lineValue(row, QString::fromLatin1(key)).toLongLong(); };
    auto text = [&](const char* key) { return lineText(row, QString::fromLatin1(key)); };
    l.id = id("autoid");
    l.itemId = id("sub_wpid");
    l.quantity = num("sub_ddsl");
    l.price = num("sub_wpdj");
    l.amount = num("sub_ddje");
    l.taxRate = num("sub_wpsl");
    l.priceExTax = num("sub_wpbhsdj");
    l.produce = num("sub_scsl");
    l.remark = text("sub_bz");
    l.batch = text("sub_ph");
    l.subItemCode = text("sub_xflh");
    l.salesOrderId = id("sub_xsddid");
    l.salesOrderLineId = id("sub_xsddsubid");
    l.requisitionId = id("sub_qgdid");
    l.requisitionLineId = id("sub_qgdsubid");
    l.productionOrderId = id("sub_sczldid");
    l.drawn = num("sub_fhsl");
    l.delivered = num("sub_sjfhsl");
    // The typed name and model are kept only for rows without an item; rows with one leave them
    // empty and rely on the item record.
    if (l.itemId == 0) {
        l.itemName = text("wp_mc").trimmed();
        l.itemModel = text("wp_xh").trimmed();
    }
    return l;
}

QVariantMap OrderEntry::lineValues(const OrderLineForm& l, const EntryItem& item) const
{
    return {
        {QStringLiteral("autoid"), l.id},
        {QStringLiteral("sub_wpid"), l.itemId},
        {QStringLiteral("sub_ddsl"), l.quantity},
        {QStringLiteral("sub_wpdj"), l.price},
        {QStringLiteral("sub_wpsl"), l.taxRate},
        {QStringLiteral("sub_wpbhsdj"), l.priceExTax},
        {QStringLiteral("sub_ddje"), l.amount},
        {QStringLiteral("sub_fhsl"), l.drawn},
        {QStringLiteral("sub_sjfhsl"), l.delivered},
        {QStringLiteral("sub_scsl"), l.produce},
        {QStringLiteral("sub_bz"), l.remark},
        {QStringLiteral("sub_ph"), l.batch},
        {QStringLiteral("sub_xflh"), l.subItemCode},
        {QStringLiteral("sub_xsddid"), l.salesOrderId},
        {QStringLiteral("sub_xsddsubid"), l.salesOrderLineId},
        {QStringLiteral("sub_qgdid"), l.requisitionId},
        {QStringLiteral("sub_qgdsubid"), l.requisitionLineId},
        {QStringLiteral("sub_sczldid"), l.productionOrderId},
        {QStringLiteral("wp_no"), item.number},
        {QStringLiteral("wp_mc"), item.name},
        {QStringLiteral("wp_xh"), item.model},
        {QStringLiteral("wp_gg"), item.size},
        {QStringLiteral("wp_jldw"), item.unit},
        {QStringLiteral("wp_bz"), item.note},
    };
}

void OrderEntry::takeItem(int row, qint64 id)
{
    const EntryItem item = fillItem(row, id);
    // An id that names no item leaves the row as fillItem left it, unpriced and without marking
    // the window changed.
    if (!item.exists())
        return;
    priceItem(row, item);
    markDirty();
}

void OrderEntry::takeItems(int row, const QList<qint64>& items)
{
    if (items.isEmpty())
        return;
    // An out-of-range row (e.g. -1, or 5 with 3 lines) or one already holding an item gets a new
    // row appended, so no existing line is overwritten.
    if (row < 0 || row >= lineCount() || lineIncluded(row))
        row = appendLine();
    takeItemsFrom(row, items);
}

// ---- the order -------------------------------------------------------------------

OrderForm OrderEntry::currentOrder() const
{
    // Copying loaded_ carries over what no widget edits, such as approval, state and version; only
    // the lines are rebuilt from the grid.
    OrderForm f = loaded_;
    f.lines.clear();
    f.id = documentId();
    f.kind = kind_;
    f.unitId = unitId();
    readHeader(f.date, f.number, f.remark, f.warehouseId, f.maker, f.customerOrderNo);
    // Without the field the loaded delivery date stays.
    if (deliveryDate_)
        f.deliveryDate = deliveryDate_->date();
    for (int row = 0; row < lineCount(); ++row)
        if (lineIncluded(row))
            f.lines << orderLine(row);
    // fillOrder runs last so the window's own fields have the final say.
    fillOrder(f);
    return f;
}

void OrderEntry::newDocument()
{
    // Without an app the form stays default apart from its kind.
    OrderForm f;
    f.kind = kind_;
    if (HasApp()) {
        f = NewOrderForm(*App().db, App().session, kind_);
        // The warehouse last used for the kind, falling back to the default warehouse when that is
        // 0.
        f.warehouseId = App().link->LastWarehouse(kind_);
        if (f.warehouseId == 0)
            f.warehouseId = App().link->defaultWarehouseId();
    }
    // A new order's delivery date starts at its order date.
    f.deliveryDate = f.date;
    loaded_ = f;
    showHeader(EntryUnit{}, f.date, QString(), QString(), f.warehouseId, f.maker, QString());
    if (deliveryDate_)
        deliveryDate_->setDate(f.deliveryDate);
    showState(f);
    fillRelated();
    prepareHeader();
}

void OrderEntry::loadDocument(qint64 id)
{
    Database& db = *App().db;
    const OrderForm f = LoadOrder(db, id);
    // An order of the other kind is treated as missing, so a sales window never shows a purchase
    // order's id.
    if (f.kind != kind_)
        throw Error(QStringLiteral("单据不存在"));
    QList<qint64> itemIds;
    for (const OrderLineForm& l : f.lines)
        itemIds << l.itemId;
    // The items of all lines are fetched in one call; an id not found gives a default EntryItem
    // from value().
    const QHash<qint64, EntryItem> items = LoadEntryItems(db, itemIds);
    const EntryUnit unit = f.unitId ? LoadEntryUnit(db, f.unitId) : EntryUnit{};
    loaded_ = f;
    showHeader(unit, f.date, f.number, f.remark, f.warehouseId, f.maker, f.customerOrderNo);
    if (deliveryDate_)
        deliveryDate_->setDate(f.deliveryDate.isValid() ? f.deliveryDate : f.date);
    QList<QVariantMap> lines;
    for (const OrderLineForm& l : f.lines)
        lines << lineValues(l, items.value(l.itemId));
    setLines(lines);
    showState(f);
    fillRelated();
    showOrder(f);
}

bool OrderEntry::loadDraft(const OrderForm& f)
{
    // When preparing a new order fails (the user kept his edits), nothing of the draft is shown.
    if (!prepareNew())
        return false;
    {
        Filling fill(this);
        loaded_ = f;
        // Id 0 makes the save create a new order; the kind is forced to the window's own.
        loaded_.id = 0;
        loaded_.kind = kind_;
        showHeader(EntryUnit{}, f.date, f.number, f.remark, f.warehouseId, f.maker, f.customerOrderNo);
        if (deliveryDate_)
            deliveryDate_->setDate(f.deliveryDate.isValid() ? f.deliveryDate : f.date);
        showState(loaded_);
        showOrder(loaded_);
        // The supplier before the items: their prices follow him.
        if (f.unitId != 0)
            setUnit(f.unitId);
        // Each line goes through takeItem so it is priced as a typed item would be; only the
        // quantity comes from the form, its prices are not used.
        for (const OrderLineForm& l : f.lines) {
            const int row = appendLine();
            takeItem(row, l.itemId);
            editCell(row, QStringLiteral("sub_ddsl"), l.quantity);
        }
        if (lineCount() > 0)
            setCurrentLine(0);
    }
    // Marked after the Filling block ends, so the whole draft counts as unsaved edits.
    markDirty();
    return true;
}

bool OrderEntry::checkBeforeSave(bool)
{
    // The two kinds show differently worded empty-lines messages.
    return requireLines(kind_ == OrderKind::Purchase ? QStringLiteral("明细记录不能为空") : QStringLiteral("明细记录不能为空!!!"));
}

qint64 OrderEntry::saveDocument(bool post)
{
    OrderForm f = currentOrder();
    return SaveOrder(*App().db, App().session, f, post);
}

void OrderEntry::cancelDocumentApproval(qint64 id) { CancelOrderApproval(*App().db, App().session, id); }
void OrderEntry::deleteDocumentRecord(qint64 id) { DeleteOrder(*App().db, App().session, id); }
QList<qint64> OrderEntry::browseList() { return OrderBrowseIds(*App().db, kind_); }
PrintData OrderEntry::printData() { return OrderPrintData(*App().db, currentOrder()); }

void OrderEntry::generateDocument()
{
    if (!HasApp())
        return;
    // Commits an open cell edit first so it counts in the unsaved check.
    commitEdits();
    // The document is drawn from the stored order: unsaved edits would be lost.
    if (hasUnsavedChanges()) {
        ShowError(this, UnsavedOrderMessage(kind_));
        return;
    }
    GeneratedDocument g;
    // A failed generation stops here; the order is not refreshed.
    if (!Guarded(this, [&] { g = GenerateDocumentFromOrder(*App().db, App().session, documentId(), kind_); }))
        return;
    DocumentRegistry& registry = DocumentRegistry::instance();
    // A kind with a modal window opens the new document there; otherwise only "生成成功" is shown.
    if (registry.hasModal(g.kind))
        Guarded(this, [&] { registry.OpenDocument(*App().db, g.kind, g.id, OpenMode::Edit); });
    else
        ShowInfo(this, QStringLiteral("生成成功"));
    // Refreshed in both cases, since the new document moves the order's progress.
    refreshAfterDocuments();
}

}  // namespace hl
