/*
 * Keeps sales and purchase orders, which share the header table XS_DD (kind in djlx) and the line
 * table XS_DDSUB. It covers the TXS_DD and TXS_DDSUB write and delete checks, saving, approval and
 * its cancellation, force completion and its undo, deletion, the open-line look-ups, and the draft
 * of a delivery or receipt from an order. Each command runs in db.runAction; loadLocked locks the
 * order row, together with the sales orders its purchase lines were bought for, before the order
 * is loaded. Approving or cancelling a purchase order recomputes sub_cgddsl on the sales order
 * lines it serves, and hooks from CurrentOrderHooks let other code react to sales order approval,
 * cancellation and deletion and to purchase order changes. Public commands check the operator's
 * permission and then call the unchecked helpers in the anonymous namespace.
 */
#include "stock/orders.h"

#include "data/amounts.h"
#include "data/doctypes.h"
#include "db/locks.h"
#include "masterdata/items.h"
#include "masterdata/prices.h"
#include "security/actions.h"
#include "security/permissions.h"
#include "security/workflow.h"
#include "stock/orderhooks.h"
#include "stock/orderprogress.h"

#include <QSet>

namespace hl {

namespace {

// forceComplete stores this text in wcbz, and DraftFromOrder compares against it to tell a
// hand-set completion from other completed states.
const QString kForced = QStringLiteral("强制完成");

QString orderTable() { return QStringLiteral("XS_DD"); }
QString lineTable() { return QStringLiteral("XS_DDSUB"); }

// What a line still has open: ordered − drawn + returned.
const char* const kOpenQuantity = "COALESCE(SUB_DDSL, 0) - COALESCE(SUB_FHSL, 0) + COALESCE(SUB_THSL, 0)";

// An open quantity must exceed this tolerance at quantity scale for the look-ups to count the line
// as open.
double quantityTolerance() { return Tolerance(kQuantityScale); }

// Ids of 0 or below fail without a read, and a failed load raises the same message.
void loadOrThrow(Tbase& r, qint64 id)
{
    if (id <= 0 || !r.CreateLoad(id))
        RaiseError(QStringLiteral("单据不存在"));
}

// Loads an order under its row lock, taken with those of the sales orders
// its lines were bought for (approving or cancelling it rewrites their
// lines' purchased quantities) and of `more`, in id order (db/locks.h).
void loadLocked(TXS_DD& h, qint64 id, QList<qint64> more = {})
{
    Database& db = h.db();
    more << id;
    // Collects the orders behind this order's lines through sub_xsddsubid. `more` is taken by
    // value, so appending here never changes the caller's list.
    Rows r = db.exec(QStringLiteral("SELECT DISTINCT s.SUB_FID FROM XS_DDSUB p JOIN XS_DDSUB s ON s.AUTOID = p.sub_xsddsubid "
                                    "WHERE p.SUB_FID = ?"),
                     {id});
    while (r.next())
        more << r.value(0).toLongLong();
    // The locks are taken before loadOrThrow, so the values loaded cannot be changed by another
    // action until this one ends.
    LockRowsById(db, orderTable(), more);
    loadOrThrow(h, id);
}

void refuseDeleteOf(const TXS_DD& h)
{
    // DJZT above 0 means completed, by hand or by the documents. shzt 1 means approved. Either
    // state blocks deletion.
    if (h.integer(QStringLiteral("DJZT")) > 0)
        RaiseError(QStringLiteral("此单已经完成了，故不能删除"));
    if (h.integer(QStringLiteral("shzt")) == 1)
        RaiseError(QStringLiteral("此单据已经审核了，估不能删除"));
}

// One price history row per line of the order, rewritten at every save.
void rewritePriceHistory(Database& db, const TXS_DD& h)
{
    const qint64 id = h.idValue();
    // Both order kinds are matched because sales and purchase orders share XS_DD and therefore one
    // id space. The history is then rebuilt from the lines as stored.
    db.exec(QStringLiteral("DELETE FROM JC_GKJGB WHERE (DJLX = %1 OR DJLX = %2) AND DJID = ?").arg(OrderKind::Sales).arg(OrderKind::Purchase),
            {id});
    Rows r = db.exec(QStringLiteral("SELECT SUB_WPID, SUB_WPDJ, sub_wpbhsdj, sub_wpsl, sub_dwid, sub_djrq FROM XS_DDSUB"
                                    " WHERE SUB_FID = ? ORDER BY AUTOID"),
                     {id});
    // All lines are read into memory first, so no insert runs while the line query is still being
    // read.
    QList<QVariantList> rows;
    while (r.next())
        rows << QVariantList{r.value(0), r.value(1), r.value(2), r.value(3), r.value(4), r.value(5)};
    for (const QVariantList& v : rows) {
        TRow p(db, QStringLiteral("JC_GKJGB"));
        // Each history row pairs the header's kind and number with the line's item, prices, tax
        // rate, unit and date.
        p.setValue(QStringLiteral("DJLX"), h.integer(QStringLiteral("djlx")));
        p.setValue(QStringLiteral("DJBH"), h.text(QStringLiteral("DJBH")));
        p.setValue(QStringLiteral("DJID"), id);
        p.setValue(QStringLiteral("WPID"), v.at(0));
        p.setValue(QStringLiteral("WPDJ"), v.at(1));
        p.setValue(QStringLiteral("WPBHSDJ"), v.at(2));
        p.setValue(QStringLiteral("WPSL"), v.at(3));
        p.setValue(QStringLiteral("DWID"), v.at(4));
        p.setValue(QStringLiteral("djrq"), v.at(5));
        p.Save();
    }
}

// The quantity on approved purchase order lines bought for each sales order
// line the purchase order serves.
void refreshPurchasedFor(Database& db, qint64 purchaseOrderId)
{
    // Every sales order line that a line of this purchase order points to gets sub_cgddsl set to
    // the SUM of SUB_DDSL over approved purchase order lines pointing to it, from any purchase
    // order. E.g. approved purchases of 40 and 60 give 100; once one of them is cancelled, the sum
    // is 40 or 60. Links of 0 or below are skipped, and each updated row gets a new version.
    db.exec(QStringLiteral("UPDATE XS_DDSUB SET sub_cgddsl = (SELECT COALESCE(SUM(p.SUB_DDSL), 0) FROM XS_DDSUB p"
                           " WHERE p.sub_xsddsubid = XS_DDSUB.AUTOID AND p.SUB_FID IN (SELECT ID FROM XS_DD WHERE shzt = 1 AND djlx = %2)), %1"
                           " WHERE AUTOID IN (SELECT sub_xsddsubid FROM XS_DDSUB WHERE SUB_FID = ? AND sub_xsddsubid > 0)")
                .arg(BumpRowVersion(), QString::number(OrderKind::Purchase)),
            {purchaseOrderId});
}

void purchaseOrdersChanged(Database& db, int kind)
{
    const OrderHooks& hooks = CurrentOrderHooks();
    // Only purchase orders fire this hook, and only when one is installed.
    if (kind == OrderKind::Purchase && hooks.purchaseOrdersChanged)
        hooks.purchaseOrdersChanged(db);
}

void approveLoaded(Database& db, const Session& who, TXS_DD& h)
{
    const int kind = int(h.integer(QStringLiteral("djlx")));
    // Permission is checked first, so an operator without it is refused before any state message.
    RequireApprover(db, who, kind);
    if (h.integer(QStringLiteral("DWID")) == 0)
        RaiseError(QStringLiteral("单位名称不能为空"));
    if (h.integer(QStringLiteral("shzt")) == 1)
        RaiseError(QStringLiteral("此单据已经审核了，不能再次审核"));
    // The header is written with approver, state and server date before its lines are marked
    // sub_djzt 1.
    h.setValue(QStringLiteral("SHR"), who.name);
    h.setValue(QStringLiteral("shzt"), 1);
    h.setValue(QStringLiteral("shrq"), db.serverDate());
    h.Write();
    db.exec(QStringLiteral("UPDATE XS_DDSUB SET sub_djzt = 1, %1 WHERE SUB_FID = ?").arg(BumpRowVersion()), {h.idValue()});
    // A sales order passes its approval to the installed hook. A purchase order instead refreshes
    // the purchased quantities it serves, now that its own lines count as approved.
    if (kind == OrderKind::Sales) {
        const OrderHooks& hooks = CurrentOrderHooks();
        if (hooks.salesOrderApproved)
            hooks.salesOrderApproved(db, h.idValue());
    } else {
        refreshPurchasedFor(db, h.idValue());
    }
}

OpenOrderLine openLineFrom(Rows& r)
{
    OpenOrderLine l;
    l.lineId = r.value(0).toLongLong();
    l.orderId = r.value(1).toLongLong();
    l.orderNumber = r.value(2).toString();
    l.itemId = r.value(3).toLongLong();
    l.due = r.value(4).toDate();
    l.ordered = r.value(5).toDouble();
    l.open = r.value(6).toDouble();
    l.price = r.value(7).toDouble();
    return l;
}

}  // namespace

// ---- TXS_DD ----------------------------------------------------------------

TXS_DD::TXS_DD(Database& db) : Tbase(db, orderTable())
{
    // The picture is written by a statement of its own, inside the save.
    keepStored(QStringLiteral("pic"));
    CreateNew();
}

void TXS_DD::DefaultValues()
{
    // Null numeric columns become 0, so later checks such as shzt == 1 or DJZT > 0 compare against
    // a value.
    for (const char* c : {"djlx", "DWID", "CKID", "shzt", "DJZT", "bomsh", "rkzt", "xsddid", "lock"})
        if (value(QLatin1String(c)).isNull())
            setValue(QLatin1String(c), 0);
    // A kind of 0 after that step defaults to a sales order.
    if (integer(QStringLiteral("djlx")) == 0)
        setValue(QStringLiteral("djlx"), OrderKind::Sales);
}

void TXS_DD::BeforeWrite()
{
    if (date(QStringLiteral("DJRQ")).isNull())
        RaiseError(QStringLiteral("登记日期不能为空!!!"));
    // The customer order number is trimmed, so spaces alone count as empty. It is required and
    // checked only for sales orders.
    const QString customerNo = text(QStringLiteral("khddh")).trimmed();
    if (isSales()) {
        if (customerNo.isEmpty())
            RaiseError(QStringLiteral("客户订单不能为空"));
        // A new order compares against ID <> 0, so every existing sales order with that number
        // counts. A stored order excludes itself.
        const qint64 self = state() == New ? 0 : idValue();
        if (db().queryInt(QStringLiteral("SELECT COUNT(*) FROM XS_DD WHERE khddh = ? AND djlx = %1 AND ID <> ?").arg(OrderKind::Sales),
                          {customerNo, self}) > 0)
            RaiseError(QStringLiteral("客户订单号：") + customerNo + QStringLiteral(" 已经存在 "));
    }
    // A completed or approved order refuses any save, so edits are possible only on open,
    // unapproved orders.
    if (integer(QStringLiteral("DJZT")) > 0)
        RaiseError(QStringLiteral("此单已经完成，故不能修改保存"));
    if (integer(QStringLiteral("shzt")) == 1)
        RaiseError(QStringLiteral("此单已经审核，故不能保存"));
    const QDate due = date(QStringLiteral("jhrq"));
    if (isSales()) {
        if (text(QStringLiteral("bbfh")).trimmed().isEmpty())
            RaiseError(QStringLiteral("必须选择一下币别"));
        if (due.isNull())
            RaiseError(QStringLiteral("交货日期不能为空"));
        // A delivery date before the registration date is refused. The same day passes.
        if (date(QStringLiteral("DJRQ")) > due)
            RaiseError(QStringLiteral("交货日期不能小于登记日期"));
    }
    if (due.isNull())
        RaiseError(QStringLiteral("交货日期不能为空"));
    // A number is drawn only for a new order that has none, and a typed number is kept. The number
    // key depends on the kind.
    if (state() == New && text(QStringLiteral("DJBH")).trimmed().isEmpty()) {
        tdblink link(db());
        const QString key = isSales() ? QStringLiteral("xsdd") : QStringLiteral("cgdd");
        const QString number = link.NextFreeDocNo(3, key, QStringLiteral("XS_DD"), QStringLiteral("DJBH"));
        setValue(QStringLiteral("DJBH"), number);
    }
}

void TXS_DD::Write()
{
    // After the row is written, the document register receives the header's number, date, maker,
    // unit and approval. Approval and its cancellation both call Write, so the register follows
    // them too.
    Tbase::Write();
    DocumentRegistration r;
    r.id = idValue();
    r.kind = int(integer(QStringLiteral("djlx")));
    r.table = QStringLiteral("xs_dd");
    r.number = text(QStringLiteral("DJBH"));
    r.date = date(QStringLiteral("DJRQ"));
    r.maker = text(QStringLiteral("ZDR"));
    r.remark = text(QStringLiteral("BZ"));
    r.unitId = integer(QStringLiteral("DWID"));
    r.approved = integer(QStringLiteral("shzt")) == 1;
    r.approver = text(QStringLiteral("SHR"));
    r.approvedOn = date(QStringLiteral("shrq"));
    RegisterDocument(db(), r);
}

// Deleting through the record applies the same completed and approved refusals as deleteOrder.
void TXS_DD::BeforeDelete() { refuseDeleteOf(*this); }

// ---- TXS_DDSUB -------------------------------------------------------------

TXS_DDSUB::TXS_DDSUB(Database& db) : Tbase(db, lineTable()) { CreateNew(); }

void TXS_DDSUB::BeforeWrite()
{
    if (integer(QStringLiteral("SUB_WPID")) == 0)
        RaiseError(QStringLiteral("物品编号不能为空"));
    // Only a line that is already stored is blocked when its order's DJZT is exactly 1. New lines
    // pass this check.
    if (state() == Loaded &&
        db().queryInt(QStringLiteral("SELECT COALESCE(DJZT, 0) FROM XS_DD WHERE ID = ?"), {integer(QStringLiteral("SUB_FID"))}) == 1)
        RaiseError(QStringLiteral("已完成不能生成销售单或进货单"));
    // The price without tax is recomputed from price and tax rate on each write, so it follows an
    // edited price.
    setValue(QStringLiteral("sub_wpbhsdj"), PriceWithoutTax(real(QStringLiteral("SUB_WPDJ")), real(QStringLiteral("sub_wpsl"))));
}

void TXS_DDSUB::BeforeDelete()
{
    // Drawn lines, approved or not, and returns naming the line.
    if (db().queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjlsub WHERE sub_ddsubid = ?"), {id()}) > 0)
        RaiseError(QStringLiteral("在销售单中已经发生,故不能删除"));
}

// ---- services --------------------------------------------------------------

OrderForm NewOrderForm(Database& db, const Session& who, int kind)
{
    // A new form carries the kind, the operator as maker and the server's date. Everything else
    // keeps the form's defaults.
    OrderForm f;
    f.kind = kind;
    f.maker = who.name;
    f.date = db.serverDate();
    return f;
}

OrderForm LoadOrder(Database& db, qint64 id)
{
    TXS_DD h(db);
    loadOrThrow(h, id);
    OrderForm f;
    f.id = h.idValue();
    f.kind = int(h.integer(QStringLiteral("djlx")));
    f.unitId = h.integer(QStringLiteral("DWID"));
    f.date = h.date(QStringLiteral("DJRQ"));
    f.deliveryDate = h.date(QStringLiteral("jhrq"));
    f.number = h.text(QStringLiteral("DJBH"));
    f.customerOrderNo = h.text(QStringLiteral("khddh"));
    f.warehouseId = h.integer(QStringLiteral("CKID"));
    f.remark = h.text(QStringLiteral("BZ"));
    f.maker = h.text(QStringLiteral("ZDR"));
    f.currency = h.text(QStringLiteral("bbfh"));
    f.paymentTerms = h.text(QStringLiteral("sfkfs"));
    f.approved = h.integer(QStringLiteral("shzt")) == 1;
    f.approver = h.text(QStringLiteral("SHR"));
    f.approvedOn = h.date(QStringLiteral("shrq"));
    f.state = int(h.integer(QStringLiteral("DJZT")));
    f.completion = h.text(QStringLiteral("wcbz"));
    f.printed = h.text(QStringLiteral("prizt"));
    // The picture is read by a query of its own, matching how SaveOrder writes it with a separate
    // statement.
    f.picture = db.scalar(QStringLiteral("SELECT pic FROM XS_DD WHERE ID = ?"), {id}).toByteArray();
    // SaveOrder uses this version to refuse a save when the order changed since this load.
    f.version = h.rowVersion();
    // Lines come back in sub_xh order, the position SaveOrder writes, with AUTOID breaking ties.
    Rows r = db.exec(QStringLiteral("SELECT AUTOID, SUB_WPID, SUB_DDSL, SUB_WPDJ, SUB_DDJE, sub_wpsl, sub_scsl, SUB_BZ, sub_ph,"
                                    " sub_xflh, sub_xsddid, sub_xsddsubid, sub_qgdid, sub_qgdsubid, sub_sczldid, sub_wpbhsdj,"
                                    " SUB_FHSL, sub_sjfhsl, sub_sjthsl FROM XS_DDSUB WHERE SUB_FID = ? ORDER BY sub_xh, AUTOID"),
                     {id});
    while (r.next()) {
        OrderLineForm l;
        l.id = r.value(0).toLongLong();
        l.itemId = r.value(1).toLongLong();
        l.quantity = r.value(2).toDouble();
        l.price = r.value(3).toDouble();
        l.amount = r.value(4).toDouble();
        l.taxRate = r.value(5).toDouble();
        l.produce = r.value(6).toDouble();
        l.remark = r.value(7).toString();
        l.batch = r.value(8).toString();
        l.subItemCode = r.value(9).toString();
        l.salesOrderId = r.value(10).toLongLong();
        l.salesOrderLineId = r.value(11).toLongLong();
        l.requisitionId = r.value(12).toLongLong();
        l.requisitionLineId = r.value(13).toLongLong();
        l.productionOrderId = r.value(14).toLongLong();
        l.priceExTax = r.value(15).toDouble();
        // Drawn, delivered and returned quantities are read for display only; SaveOrder never
        // writes them back.
        l.drawn = r.value(16).toDouble();
        l.delivered = r.value(17).toDouble();
        l.returned = r.value(18).toDouble();
        f.lines << l;
    }
    return f;
}

qint64 SaveOrder(Database& db, const Session& who, OrderForm& form, bool approve)
{
    // An order without lines is refused before the action starts.
    if (form.lines.isEmpty())
        RaiseError(QStringLiteral("明细记录不能为空!!!"));
    qint64 id = 0;
    db.runAction([&] {
        RequirePermission(db, who, EntryCommand(form.kind));
        TXS_DD h(db);
        QList<qint64> boughtFor;
        // For a purchase order, the sales orders its lines were bought for are locked too, since
        // approving it rewrites their lines.
        for (const OrderLineForm& l : form.lines)
            if (form.kind == OrderKind::Purchase && l.salesOrderId > 0)
                boughtFor << l.salesOrderId;
        if (form.id > 0) {
            // An existing order is locked and loaded, and must still hold the version the form was
            // read at. A new order only locks the sales orders.
            loadLocked(h, form.id, boughtFor);
            h.expectVersion(form.version);
        } else {
            LockRowsById(db, orderTable(), boughtFor);
        }
        h.setValue(QStringLiteral("djlx"), form.kind);
        h.setValue(QStringLiteral("DWID"), form.unitId);
        h.setValue(QStringLiteral("DJRQ"), form.date);
        h.setValue(QStringLiteral("jhrq"), form.deliveryDate);
        h.setValue(QStringLiteral("DJBH"), form.number.trimmed());
        h.setValue(QStringLiteral("khddh"), form.customerOrderNo.trimmed());
        h.setValue(QStringLiteral("CKID"), form.warehouseId);
        h.setValue(QStringLiteral("BZ"), form.remark);
        h.setValue(QStringLiteral("ZDR"), form.maker);
        h.setValue(QStringLiteral("bbfh"), form.currency);
        h.setValue(QStringLiteral("sfkfs"), form.paymentTerms);
        h.Save();
        // After Save, idValue holds the order's id, including a freshly assigned one for a new
        // order.
        id = h.idValue();
        // Set writes the bytes and Clear writes NULL, and both bump the row version. Any other
        // value leaves the stored picture as it is.
        if (form.pictureChange == OrderForm::Picture::Set) {
            // Never a null array: a set picture stays set even when empty.
            const QByteArray bytes = form.picture.isNull() ? QByteArray("", 0) : form.picture;
            db.exec(QStringLiteral("UPDATE XS_DD SET pic = ?, %1 WHERE ID = ?").arg(BumpRowVersion()), {QVariant(bytes), id});
        } else if (form.pictureChange == OrderForm::Picture::Clear) {
            db.exec(QStringLiteral("UPDATE XS_DD SET pic = NULL, %1 WHERE ID = ?").arg(BumpRowVersion()), {id});
        }

        // Lines keep their ids; lines the form no longer has are deleted first.
        QSet<qint64> existing;
        {
            // The form's line ids are matched against this order's stored lines. An id from
            // another order, or 0 for a new line, is never kept, so such a line is inserted.
            Rows r = db.exec(QStringLiteral("SELECT AUTOID FROM XS_DDSUB WHERE SUB_FID = ?"), {id});
            while (r.next())
                existing.insert(r.value(0).toLongLong());
        }
        QSet<qint64> kept;
        for (const OrderLineForm& l : form.lines)
            if (existing.contains(l.id))
                kept.insert(l.id);
        // Each removed line is deleted through TXS_DDSUB, so its delete check refuses a line that
        // a stock document names and aborts the whole save.
        for (qint64 gone : existing) {
            if (kept.contains(gone))
                continue;
            TXS_DDSUB line(db);
            loadOrThrow(line, gone);
            line.Delete();
        }
        const bool sales = form.kind == OrderKind::Sales;
        // This is read once for all lines. When master data is required, a line with only a name
        // gets no item.
        const bool masterDataRequired = tdblink(db).masterDataRequired();
        int position = 0;
        for (const OrderLineForm& l : form.lines) {
            TXS_DDSUB line(db);
            if (kept.contains(l.id))
                loadOrThrow(line, l.id);
            qint64 item = l.itemId;
            // Only a sales line with no item but a non-empty name finds or creates one, from the
            // trimmed name, the model and the unit's name.
            if (item == 0 && sales && !masterDataRequired && !l.itemName.trimmed().isEmpty()) {
                // Only a missing item is created; an existing one is never changed.
                const QString region = db.scalar(QStringLiteral("SELECT dw_mc FROM JC_DWINFO WHERE ID = ?"), {form.unitId}).toString();
                item = FindOrCreateItem(db, false, l.itemName.trimmed(), l.itemModel, region);
            }
            line.setValue(QStringLiteral("SUB_FID"), id);
            line.setValue(QStringLiteral("SUB_WPID"), item);
            line.setValue(QStringLiteral("SUB_DDSL"), l.quantity);
            line.setValue(QStringLiteral("SUB_WPDJ"), l.price);
            line.setValue(QStringLiteral("SUB_DDJE"), l.amount);
            line.setValue(QStringLiteral("sub_wpsl"), l.taxRate);
            line.setValue(QStringLiteral("SUB_BZ"), l.remark);
            line.setValue(QStringLiteral("sub_ph"), l.batch);
            line.setValue(QStringLiteral("sub_xflh"), l.subItemCode);
            // sub_flg is -1 on sales lines and 1 on purchase lines.
            line.setValue(QStringLiteral("sub_flg"), sales ? -1 : 1);
            // Sales lines keep the produce quantity. Purchase lines keep their links; requisition
            // and production links of 0 or below are stored as NULL, while sales order links are
            // stored as given.
            if (sales) {
                line.setValue(QStringLiteral("sub_scsl"), l.produce);
            } else {
                line.setValue(QStringLiteral("sub_xsddid"), l.salesOrderId);
                line.setValue(QStringLiteral("sub_xsddsubid"), l.salesOrderLineId);
                line.setValue(QStringLiteral("sub_qgdid"), l.requisitionId > 0 ? QVariant(l.requisitionId) : QVariant());
                line.setValue(QStringLiteral("sub_qgdsubid"), l.requisitionLineId > 0 ? QVariant(l.requisitionLineId) : QVariant());
                line.setValue(QStringLiteral("sub_sczldid"), l.productionOrderId > 0 ? QVariant(l.productionOrderId) : QVariant());
            }
            // Header values are copied onto each line, so LastOrderPrice and the price history can
            // filter lines by unit and date.
            line.setValue(QStringLiteral("sub_dwid"), form.unitId);
            line.setValue(QStringLiteral("sub_djrq"), form.date);
            line.setValue(QStringLiteral("sub_ckid"), form.warehouseId);
            line.setValue(QStringLiteral("sub_jhrq"), form.deliveryDate);
            line.setValue(QStringLiteral("sub_bbfh"), form.currency);
            // Saved lines start unapproved; approval marks them afterwards.
            line.setValue(QStringLiteral("sub_djzt"), 0);
            // Positions follow the form's order, starting at 0.
            line.setValue(QStringLiteral("sub_xh"), position);
            line.setValue(QStringLiteral("sub_xh1"), position);
            line.Save();
            ++position;
        }
        // The price history is rebuilt after all lines are saved, so it holds exactly the lines
        // now stored.
        rewritePriceHistory(db, h);
        if (approve) {
            // A fresh load after the save gives approveLoaded the header exactly as written.
            TXS_DD again(db);
            loadOrThrow(again, id);
            approveLoaded(db, who, again);
        }
        // The purchase order hook runs inside the action, after any approval.
        purchaseOrdersChanged(db, form.kind);
    });
    // The form is reloaded after the action, so the caller receives the number, new line ids and
    // the current version.
    form = LoadOrder(db, id);
    return id;
}

void ApproveOrder(Database& db, const Session& who, qint64 id)
{
    db.runAction([&] {
        TXS_DD h(db);
        // approveLoaded refuses an order that is already approved.
        loadLocked(h, id);
        approveLoaded(db, who, h);
        purchaseOrdersChanged(db, int(h.integer(QStringLiteral("djlx"))));
    });
}

void CancelOrderApproval(Database& db, const Session& who, qint64 id)
{
    db.runAction([&] {
        TXS_DD h(db);
        loadLocked(h, id);
        const int kind = int(h.integer(QStringLiteral("djlx")));
        // Permission is checked first. Then each dependent record refuses the cancellation in
        // turn, and the first one found decides the message.
        RequireApprover(db, who, kind);
        if (kind == OrderKind::Sales) {
            // For sales orders, a BOM approval blocks cancelling, and so does a production order
            // made from the order; the message names the production order with the lowest ID.
            if (h.integer(QStringLiteral("bomsh")) == 1)
                RaiseError(QStringLiteral("已经BOM物料审核了，故不能反审"));
            Rows p = db.exec(QStringLiteral("SELECT DJBH FROM SC_SCZLD WHERE xsddid = ? ORDER BY ID LIMIT 1"), {id});
            if (p.next())
                RaiseError(QStringLiteral("生产单号：") + p.value(0).toString());
        }
        // A completed order keeps its approval until its completion is undone.
        if (h.integer(QStringLiteral("DJZT")) != 0)
            RaiseError(QStringLiteral("此单已经完成了,不能取消审核"));
        if (h.integer(QStringLiteral("shzt")) == 0)
            RaiseError(QStringLiteral("已经取消审核了，故不能再次取消审核"));
        // A production order that points to one of the order's lines, rather than to the order,
        // also blocks cancelling.
        if (db.queryInt(QStringLiteral("SELECT COUNT(*) FROM SC_SCZLD WHERE xsddsubid IN (SELECT AUTOID FROM XS_DDSUB WHERE SUB_FID = ?)"),
                        {id}) > 0)
            RaiseError(QStringLiteral("在生产指令单中已经发生了,故不能反审"));
        // Any line with sub_sccgxh above 0 blocks cancelling.
        if (db.queryInt(QStringLiteral("SELECT COUNT(*) FROM XS_DDSUB WHERE SUB_FID = ? AND sub_sccgxh > 0"), {id}) > 0)
            RaiseError(QStringLiteral("已经生成采购汇总表，不能取消审核"));
        // Deliveries and receipts by their order line; returns by theirs or
        // by the order line of the delivery line they return.
        if (db.queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjlsub s WHERE s.sub_djlx IN (%1)"
                                       " AND (s.sub_ddsubid IN (SELECT AUTOID FROM XS_DDSUB WHERE SUB_FID = ?)"
                                       " OR (s.sub_djlx IN (%2) AND s.sub_ddid = ?)"
                                       " OR (s.sub_djlx = %3 AND s.sub_xsddsubid IN (SELECT d.autoid FROM dbjlsub d WHERE d.sub_djlx = %4"
                                       " AND d.sub_ddsubid IN (SELECT AUTOID FROM XS_DDSUB WHERE SUB_FID = ?))))")
                            .arg(DocKinds::sqlListWhere(&DocKind::linksOrders),
                                 DocKinds::sqlListWhere(&DocKind::drawsOrders), QString::number(DocKinds::SalesReturn),
                                 QString::number(DocKinds::SalesDelivery)),
                        {id, id, id}) > 0)
            RaiseError(QStringLiteral("已经在销售单中发生的记录，故不能反审"));
        // The hook runs before the approval is cleared, so it still sees the order as approved.
        if (kind == OrderKind::Sales) {
            const OrderHooks& hooks = CurrentOrderHooks();
            if (hooks.salesOrderApprovalCancelled)
                hooks.salesOrderApprovalCancelled(db, id);
        }
        h.setValue(QStringLiteral("SHR"), QString());
        h.setValue(QStringLiteral("shrq"), QVariant());
        h.setValue(QStringLiteral("shzt"), 0);
        // The header and then its lines return to unapproved. A purchase order then refreshes the
        // purchased quantities, which now leave out its own lines.
        h.Write();
        db.exec(QStringLiteral("UPDATE XS_DDSUB SET sub_djzt = 0, %1 WHERE SUB_FID = ?").arg(BumpRowVersion()), {id});
        if (kind == OrderKind::Purchase)
            refreshPurchasedFor(db, id);
        purchaseOrdersChanged(db, kind);
    });
}

QString ForceCompletionPermission(int kind)
{
    // The permission name is the management window's name for the kind plus _qzwc. Any kind other
    // than purchase maps to the sales name.
    return (kind == OrderKind::Purchase ? QStringLiteral("Tfrm_cgddgl") : QStringLiteral("Tfrm_xsddgl")) + QStringLiteral("_qzwc");
}

QString UndoCompletionPermission(int kind)
{
    // The same rule, with _qxwc.
    return (kind == OrderKind::Purchase ? QStringLiteral("Tfrm_cgddgl") : QStringLiteral("Tfrm_xsddgl")) + QStringLiteral("_qxwc");
}

namespace {

int kindOfOrder(Database& db, qint64 id)
{
    // Only the kind is read, without a lock, to choose the permission. A missing order raises.
    Rows r = db.exec(QStringLiteral("SELECT djlx FROM XS_DD WHERE ID = ?"), {id});
    if (!r.next())
        RaiseError(QStringLiteral("单据不存在"));
    return r.value(0).toInt();
}

// The commands themselves; only reached through the operator's checks below.
void forceComplete(Database& db, qint64 id)
{
    db.runAction([&] {
        TXS_DD h(db);
        loadLocked(h, id);
        // An order whose DJZT is already 1 refuses, whether that state was set by hand or by the
        // documents.
        if (h.integer(QStringLiteral("DJZT")) == 1)
            RaiseError(QStringLiteral("此单已经设置了，强制完成"));
        // Only an approved order is open for deliveries; a draft is deleted instead.
        if (h.integer(QStringLiteral("shzt")) != 1)
            RaiseError(QStringLiteral("此单据还没有审核，不能强制完成"));
        // DJZT 1 together with kForced in wcbz is the hand-set mark that DraftFromOrder refuses
        // and RefreshOrderProgress keeps.
        h.setValue(QStringLiteral("DJZT"), 1);
        h.setValue(QStringLiteral("wcbz"), kForced);
        h.Write();
        // The lines get a new row version even though no column changes, so their versions move
        // with the header's.
        db.exec(QStringLiteral("UPDATE XS_DDSUB SET %1 WHERE SUB_FID = ?").arg(BumpRowVersion()), {id});
    });
}

int undoCompletion(Database& db, qint64 id)
{
    int state = 0;
    db.runAction([&] {
        TXS_DD h(db);
        loadLocked(h, id);
        // An order already at DJZT 0 refuses.
        if (h.integer(QStringLiteral("DJZT")) == 0)
            RaiseError(QStringLiteral("已经取消完成标志"));
        h.setValue(QStringLiteral("DJZT"), 0);
        h.setValue(QStringLiteral("wcbz"), QString());
        h.Write();
        db.exec(QStringLiteral("UPDATE XS_DDSUB SET %1 WHERE SUB_FID = ?").arg(BumpRowVersion()), {id});
        // Without the hand-set mark the documents decide.
        RefreshOrderProgress(db, id, false);
        // Returns the DJZT the refresh left, which is 0 while any line is still open.
        state = int(db.queryInt(QStringLiteral("SELECT COALESCE(DJZT, 0) FROM XS_DD WHERE ID = ?"), {id}));
    });
    return state;
}

void deleteOrder(Database& db, qint64 id)
{
    db.runAction([&] {
        TXS_DD h(db);
        loadLocked(h, id);
        const int kind = int(h.integer(QStringLiteral("djlx")));
        // Refused when completed or approved, before any line is touched.
        refuseDeleteOf(h);
        QList<qint64> lines;
        {
            Rows r = db.exec(QStringLiteral("SELECT AUTOID FROM XS_DDSUB WHERE SUB_FID = ? ORDER BY AUTOID"), {id});
            while (r.next())
                lines << r.value(0).toLongLong();
        }
        // Lines are deleted one by one through TXS_DDSUB so each runs its check. A single drawn
        // line aborts the whole action.
        for (qint64 lineId : lines) {
            TXS_DDSUB line(db);
            loadOrThrow(line, lineId);
            line.Delete();
        }
        db.exec(QStringLiteral("DELETE FROM JC_GKJGB WHERE (DJLX = %1 OR DJLX = %2) AND DJID = ?")
                    .arg(OrderKind::Sales)
                    .arg(OrderKind::Purchase),
                {id});
        const OrderHooks& hooks = CurrentOrderHooks();
        // The hook runs while the header row still exists.
        if (hooks.orderDeleting)
            hooks.orderDeleting(db, id, kind);
        h.Delete();
        // The register entry is removed after the row, using the kind read at load.
        UnregisterDocument(db, id, kind);
        purchaseOrdersChanged(db, kind);
    });
}

}  // namespace

void DeleteOrder(Database& db, const Session& who, qint64 id)
{
    db.runAction([&] {
        // The kind is read first to choose its delete permission. A kind DocKinds cannot find
        // passes an empty permission name.
        const DocKind* k = DocKinds::find(kindOfOrder(db, id));
        RequirePermission(db, who, k ? k->deletePermission() : QString());
        deleteOrder(db, id);
    });
}

void ForceCompleteOrder(Database& db, const Session& who, qint64 id)
{
    db.runAction([&] {
        RequirePermission(db, who, ForceCompletionPermission(kindOfOrder(db, id)));
        forceComplete(db, id);
    });
}

int UndoOrderCompletion(Database& db, const Session& who, qint64 id)
{
    int state = 0;
    db.runAction([&] {
        RequirePermission(db, who, UndoCompletionPermission(kindOfOrder(db, id)));
        state = undoCompletion(db, id);
    });
    return state;
}

// ---- look-ups --------------------------------------------------------------

OrderPrice LastOrderPrice(Database& db, int kind, qint64 unitId, qint64 itemId, const QDate& date)
{
    OrderPrice p;
    // Among lines of the item dated on or before `date`, on orders of the given kind and unit, the
    // latest line date wins, with the highest AUTOID breaking ties. Approval and completion are
    // not considered, and found stays false when nothing matches.
    Rows r = db.exec(QStringLiteral("SELECT SUB_WPDJ, sub_wpsl, sub_wpbhsdj FROM XS_DDSUB WHERE SUB_WPID = ? AND sub_djrq <= ?"
                                    " AND SUB_FID IN (SELECT ID FROM XS_DD WHERE djlx = ? AND DWID = ?)"
                                    " ORDER BY sub_djrq DESC, AUTOID DESC LIMIT 1"),
                     {itemId, date, kind, unitId});
    if (r.next()) {
        p.found = true;
        p.price = r.value(0).toDouble();
        p.taxRate = r.value(1).toDouble();
        p.priceExTax = r.value(2).toDouble();
    }
    return p;
}

OpenOrderLine OpenSalesOrderLine(Database& db, qint64 customerId, qint64 itemId)
{
    // Finds the customer's open line for the item in VIEW_xsdd whose order is not completed,
    // earliest order due date first. The view's columns are unqualified, so kOpenQuantity fits as
    // written.
    Rows r = db.exec(QStringLiteral("SELECT AUTOID, SUB_FID, DJBH, SUB_WPID, sub_jhrq, COALESCE(SUB_DDSL, 0), %1, sub_wpdj"
                                    " FROM VIEW_xsdd WHERE DWID = ? AND SUB_WPID = ? AND djzt = 0 AND djlx = %2 AND %1 > ?"
                                    " ORDER BY jhrq, sub_jhrq, AUTOID LIMIT 1")
                         .arg(QLatin1String(kOpenQuantity), QString::number(OrderKind::Sales)),
                     {customerId, itemId, quantityTolerance()});
    // No match yields a default OpenOrderLine.
    return r.next() ? openLineFrom(r) : OpenOrderLine{};
}

OpenOrderLine OpenSalesOrderLineForItem(Database& db, qint64 itemId)
{
    // Across all customers, finds the earliest-due line of the item on an approved, uncompleted
    // sales order with quantity still open.
    Rows r = db.exec(QStringLiteral("SELECT l.AUTOID, l.SUB_FID, h.DJBH, l.SUB_WPID, l.sub_jhrq, COALESCE(l.SUB_DDSL, 0), %1, l.SUB_WPDJ"
                                    " FROM XS_DDSUB l JOIN XS_DD h ON h.ID = l.SUB_FID"
                                    " WHERE l.SUB_WPID = ? AND %1 > ? AND h.djlx = %2 AND COALESCE(h.DJZT, 0) = 0 AND h.shzt = 1"
                                    " ORDER BY l.sub_jhrq, l.AUTOID LIMIT 1")
                         .arg(QString::fromLatin1(kOpenQuantity).replace(QStringLiteral("SUB_"), QStringLiteral("l.SUB_")),
                              QString::number(OrderKind::Sales)),
                     {itemId, quantityTolerance()});
    return r.next() ? openLineFrom(r) : OpenOrderLine{};
}

QList<OpenOrderLine> OpenOrderLines(Database& db, int kind, qint64 unitId)
{
    // Returns every open line of the unit's approved, uncompleted orders of the kind, ordered by
    // due date, then order, then line.
    Rows r = db.exec(QStringLiteral("SELECT AUTOID, SUB_FID, DJBH, SUB_WPID, sub_jhrq, COALESCE(SUB_DDSL, 0), %1, sub_wpdj"
                                    " FROM VIEW_xsdd WHERE DWID = ? AND djlx = ? AND shzt = 1 AND djzt = 0 AND %1 > ?"
                                    " ORDER BY sub_jhrq, SUB_FID, AUTOID")
                         .arg(QLatin1String(kOpenQuantity)),
                     {unitId, kind, quantityTolerance()});
    QList<OpenOrderLine> lines;
    while (r.next())
        lines << openLineFrom(r);
    return lines;
}

// ---- generation ------------------------------------------------------------

QString UnsavedOrderMessage(int kind)
{
    // The purchase and sales windows show different texts for the same unsaved-order refusal.
    return kind == OrderKind::Purchase ? QStringLiteral("必须先保存数据") : QStringLiteral("请先保存,才能生成");
}

StockDocumentDraft DraftFromOrder(Database& db, const Session& who, int kind, qint64 orderId)
{
    TXS_DD h(db);
    // An order that was never saved (id 0 or below), or that can no longer be loaded, is refused
    // with the unsaved message.
    if (orderId <= 0 || !h.CreateLoad(orderId))
        RaiseError(UnsavedOrderMessage(kind));
    const bool sales = h.isSales();
    if (db.queryInt(QStringLiteral("SELECT COUNT(*) FROM XS_DDSUB WHERE SUB_FID = ?"), {orderId}) == 0)
        RaiseError(QStringLiteral("明细记录不能为空!!!"));
    if (h.integer(QStringLiteral("shzt")) != 1)
        RaiseError(QStringLiteral("包括了没有审核的订单，不能保存"));
    // The forced check comes before the DJZT check, so a force-completed order is refused with its
    // number named.
    if (h.text(QStringLiteral("wcbz")) == kForced)
        RaiseError(QStringLiteral("单据编号：") + h.text(QStringLiteral("DJBH")) + QStringLiteral(" 强制完成"));
    if (h.integer(QStringLiteral("DJZT")) == 1)
        RaiseError(QStringLiteral("已完成不能生成销售单或进货单"));

    tdblink link(db);
    StockDocumentDraft d;
    d.kind = sales ? DocKinds::SalesDelivery : DocKinds::PurchaseReceipt;
    d.numberKey = sales ? QStringLiteral("ck_xsd") : QStringLiteral("ck_rkd");
    d.unitId = h.integer(QStringLiteral("DWID"));
    d.date = db.serverDate();
    d.maker = who.name;
    const qint64 orderWarehouse = h.integer(QStringLiteral("CKID"));
    if (sales) {
        // A delivery takes the warehouse of the latest sales delivery when one is known, and the
        // order's warehouse otherwise. A receipt always takes the order's warehouse.
        d.warehouseId = link.LastWarehouse(DocKinds::SalesDelivery);
        if (d.warehouseId == 0)
            d.warehouseId = orderWarehouse;
        d.currency = h.text(QStringLiteral("bbfh"));
        d.customerOrderNo = h.text(QStringLiteral("khddh"));
    } else {
        d.warehouseId = orderWarehouse;
    }

    // Each line's open quantity is computed in SQL with the same expression the look-ups use.
    Rows r = db.exec(QStringLiteral("SELECT AUTOID, SUB_WPID, %1, SUB_WPDJ, sub_wpsl, sub_ph, sub_xflh, sub_xsddsubid"
                                    " FROM XS_DDSUB WHERE SUB_FID = ? ORDER BY sub_xh, AUTOID")
                         .arg(QLatin1String(kOpenQuantity)),
                     {orderId});
    int position = 0;
    while (r.next()) {
        const double open = r.value(2).toDouble();
        // Lines whose open quantity is not above 0 at quantity scale are skipped; e.g. ordered 10,
        // drawn 10, returned 2 leaves 2, which is drafted.
        if (!Greater(open, 0, kQuantityScale))
            continue;  // delivered in full: nothing to draw
        StockDraftLine l;
        l.itemId = r.value(1).toLongLong();
        l.warehouseId = d.warehouseId;
        l.direction = sales ? -1 : 1;
        l.quantity = open;
        l.price = r.value(3).toDouble();
        // The amount is the open quantity times the price, rounded by roundAmount.
        l.amount = link.roundAmount(l.quantity * l.price);
        l.taxRate = r.value(4).toDouble();
        l.priceExTax = PriceWithoutTax(l.price, l.taxRate);
        l.priceBeforeDiscount = l.price;
        // No adjustment: a delivery's 浮动 adds per cent, a receipt's 折扣率 multiplies.
        l.discountRate = sales ? 0 : 1;
        // Each line links back to the order and its line, and these links are what the progress
        // refresh later counts.
        l.orderId = orderId;
        l.orderLineId = r.value(0).toLongLong();
        l.orderNumber = h.text(QStringLiteral("DJBH"));
        l.date = d.date;
        l.unitId = d.unitId;
        l.currency = d.currency;
        // Positions count only drafted lines, so skipped lines leave no gaps.
        l.position = position++;
        if (sales) {
            l.batch = r.value(5).toString();
            l.subItemCode = r.value(6).toString();
        } else {
            l.salesOrderLineId = r.value(7).toLongLong();
        }
        d.lines << l;
    }
    // When every line is fully drawn, the draft is refused with the empty-lines message.
    if (d.lines.isEmpty())
        RaiseError(QStringLiteral("明细记录不能为空!!!"));
    return d;
}

}  // namespace hl
