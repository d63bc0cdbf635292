#include "stock/documents.h"

#include "data/amounts.h"
#include "data/doctypes.h"
#include "data/error.h"
#include "data/parameters.h"
#include "data/toolkit.h"
#include "db/locks.h"
#include "masterdata/items.h"
#include "security/actions.h"
#include "security/permissions.h"
#include "security/workflow.h"
#include "stock/balance.h"
#include "stock/costing.h"
#include "stock/orderprogress.h"
#include "stock/orders.h"
#include "stock/posting.h"

#include <QSet>

namespace hl {

namespace {

const QString kHeader = QStringLiteral("dbjl");
const QString kLine = QStringLiteral("dbjlsub");

// The next value of a daily series under the lock of its row. `floor` is
// the least value to hand out (the first of the day, or one past what the
// documents already hold).
qint64 NextDailySerial(Database& db, const QDate& day, int series, qint64 floor)
{
    db.exec(QStringLiteral("INSERT INTO hl_daily_serial (day, series, last) VALUES (?, ?, 0) ON CONFLICT (day, series) DO NOTHING"),
            {day, series});
    Rows r = db.exec(QStringLiteral("UPDATE hl_daily_serial SET last = %1, %2 WHERE day = ? AND series = ? RETURNING last")
                         .arg(db.dialect().greatest(QStringLiteral("last + 1"), QStringLiteral("?")), BumpRowVersion()),
                     {floor, day, series});
    if (!r.next())
        RaiseError(QStringLiteral("不能取得当日序号"));
    NoteCounterLocked(db);
    return r.value(0).toLongLong();
}

// The sequences a day's series hands out: receipts below the issues, issues
// within the day.
std::pair<qint64, qint64> seriesRange(const QDate& day, int direction)
{
    const qint64 first = SequenceBeforeDate(day) + (direction > 0 ? 1000001LL : 2000001LL);
    return {first, first + (direction > 0 ? 999999LL : 7999998LL)};
}

}  // namespace

qint64 NextPostingSequence(Database& db, const QDate& day, int direction)
{
    const auto [first, last] = seriesRange(day, direction);
    // Lines written past this function (imports, older programs) count too;
    // by range, since a return may post in the issue series.
    const qint64 held = db.queryInt(QStringLiteral("SELECT COALESCE(MAX(sub_blxh), 0) FROM dbjlsub WHERE sub_djrq = ? "
                                                   "AND sub_blxh BETWEEN ? AND ?"),
                                    {day, first, last});
    const qint64 next = NextDailySerial(db, day, direction > 0 ? 1 : -1, std::max(first, held + 1));
    if (next > last)
        RaiseError(QStringLiteral("当日单据行数超出范围"));
    return next;
}

// ---- Tdbjl -------------------------------------------------------------------

Tdbjl::Tdbjl(Database& db) : Tbase(db, kHeader)
{
    CreateNew();
}

void Tdbjl::DefaultValues()
{
    setValue(QStringLiteral("sh"), 0);
    setValue(QStringLiteral("xszkl"), 0);
    setValue(QStringLiteral("yczkl"), 0);
}

bool Tdbjl::zeroPriceAllowed() const
{
    if (zeroPrice_ < 0)
        zeroPrice_ = SystemSwitch(db(), Param::AllowZeroPrice) ? 1 : 0;
    return zeroPrice_ == 1;
}

const DocKind& Tdbjl::kind() const
{
    const DocKind* k = DocKinds::find(int(integer(QStringLiteral("DJLX"))));
    if (!k || !k->isStockDocument())
        RaiseError(QStringLiteral("单据类型不对"));
    return *k;
}

QList<qint64> Tdbjl::lineIds() const
{
    QList<qint64> ids;
    Rows r = db().exec(QStringLiteral("SELECT autoid FROM dbjlsub WHERE sub_id = ? ORDER BY sub_fg, sub_xh1, autoid"), {idValue()});
    while (r.next())
        ids << r.value(0).toLongLong();
    return ids;
}

void Tdbjl::BeforeWrite()
{
    const DocKind& k = kind();
    const QDate day = date(QStringLiteral("DJRQ"));
    if (!day.isValid() || day.year() == 1899 || day.year() == 1905)
        RaiseError(QStringLiteral("登记日期不能为空"));
    if (k.requiresUnit()) {
        const qint64 unit = integer(QStringLiteral("DWID"));
        if (unit == 0)
            RaiseError(QStringLiteral("单位编号不能为空"));
        Rows r = db().exec(QStringLiteral("SELECT dw_sfxj FROM JC_DWINFO WHERE ID = ?"), {unit});
        if (!r.next())
            RaiseError(QStringLiteral("单位名称不能为空"));
        if (r.value(0).toString() == QStringLiteral("*"))
            RaiseError(QStringLiteral("不是下个节点,故不能新增"));
    }
    if (!k.has(KindFlag::SavedApproved) && integer(QStringLiteral("sh")) == 1)
        RaiseError(QStringLiteral("此单已经审核"));
    if (k.has(KindFlag::NeedsHeaderItem) && integer(QStringLiteral("wpid")) == 0)
        RaiseError(QStringLiteral("物品编号不能为空!!!"));
    if (*k.name)
        setValue(QStringLiteral("djmc"), k.nameText());
    // A document keeps its serial on later saves unless it moves to another day.
    if (k.has(KindFlag::DailySerial)
        && (integer(QStringLiteral("dqsl")) == 0 || (state() == Loaded && loadedValue(QStringLiteral("DJRQ")).toDate() != day))) {
        const qint64 held = db().queryInt(QStringLiteral("SELECT COALESCE(MAX(dqsl), 0) FROM dbjl WHERE DJRQ = ? AND DJLX = ? AND ID <> ?"),
                                          {day, k.code, idValue()});
        setValue(QStringLiteral("dqsl"), NextDailySerial(db(), day, k.code, held + 1));
    }
    if (state() == New && text(QStringLiteral("djbh")).trimmed().isEmpty() && *k.numberingKey && k.has(KindFlag::Registered)) {
        tdblink link(db());
        const QString number = link.NextFreeDocNo(3, QString::fromLatin1(k.numberingKey), QStringLiteral("dbjl"), QStringLiteral("djbh"));
        setValue(QStringLiteral("djbh"), number);
    }
}

void Tdbjl::AfterWrite()
{
    RegisterStockDocument(*this);
}

// ---- Tdbjlsub ----------------------------------------------------------------

Tdbjlsub::Tdbjlsub(Database& db) : Tbase(db, kLine)
{
    CreateNew();
}

void Tdbjlsub::DefaultValues()
{
    setValue(QStringLiteral("sub_sh"), 0);
    setValue(QStringLiteral("sub_thsl"), 0);
}

const Tdbjl& Tdbjlsub::header()
{
    if (header_ && header_->idValue() == integer(QStringLiteral("sub_id")))
        return *header_;
    if (!ownHeader_ || ownHeader_->idValue() != integer(QStringLiteral("sub_id"))) {
        ownHeader_ = std::make_unique<Tdbjl>(db());
        if (!ownHeader_->CreateLoad(value(QStringLiteral("sub_id"))))
            RaiseError(QStringLiteral("单据不存在"));
    }
    return *ownHeader_;
}

namespace {

// A sales return of a delivery line posts after it, so it can carry the
// line's cost in every walk: the line is an approved delivery of the same
// item (approved lines are never moved, nor cancelled while returned), the
// return is not dated before it, and on its day it takes the issue series,
// drawn after the delivery. `after` is then the delivery's sequence. The
// series of the posting sequence the return takes (`own` otherwise).
int returnSeries(Database& db, int own, qint64 deliveryLine, qint64 item, const QDate& day, qint64* after)
{
    if (deliveryLine <= 0)
        return own;
    Rows r = db.exec(QStringLiteral("SELECT sub_wpid, sub_sh, sub_djrq, sub_blxh FROM dbjlsub WHERE autoid = ? AND sub_djlx = ?"),
                     {deliveryLine, DocKinds::SalesDelivery});
    if (!r.next())
        return own;
    if (r.value(0).toLongLong() != item)
        RaiseError(QStringLiteral("商品代号有改动不一致,不能保存!!"));
    if (r.value(1).toInt() != 1)
        RaiseError(QStringLiteral("所选单据没有审核"));
    const QDate delivered = r.value(2).toDate();
    if (day < delivered)
        RaiseError(QStringLiteral("退货日期不能早于发货日期"));
    if (day > delivered)
        return own;
    *after = r.value(3).toLongLong();
    return -1;
}

}  // namespace

void Tdbjlsub::BeforeWrite()
{
    const Tdbjl& h = header();
    const DocKind& k = h.kind();
    const QDate day = h.date(QStringLiteral("DJRQ"));
    setValue(QStringLiteral("sub_fg"), k.stockDirection);
    setValue(QStringLiteral("sub_djlx"), k.code);
    setValue(QStringLiteral("sub_dwid"), h.value(QStringLiteral("DWID")));
    if (integer(QStringLiteral("sub_ckid")) == 0)
        setValue(QStringLiteral("sub_ckid"), h.value(QStringLiteral("ckid")));
    if (IsZero(real(QStringLiteral("sub_wpsl")), kQuantityScale) && !k.has(KindFlag::ZeroQuantityLines))
        RaiseError(QStringLiteral("物品数量不能为空"));
    const qint64 orderLine = integer(QStringLiteral("sub_ddsubid"));
    if (k.orders == OrderLink::Drawn && integer(QStringLiteral("sub_ddid")) > 0) {
        const qint64 order = orderLine > 0
                                 ? db().queryInt(QStringLiteral("SELECT SUB_FID FROM XS_DDSUB WHERE AUTOID = ?"), {orderLine})
                                 : integer(QStringLiteral("sub_ddid"));
        if (db().queryInt(QStringLiteral("SELECT COALESCE(shzt, 0) FROM XS_DD WHERE ID = ?"), {order}) == 0)
            RaiseError(QStringLiteral("包括了没有审核的订单，不能保存"));
    }
    if (h.integer(QStringLiteral("sh")) == 1 && integer(QStringLiteral("sub_ckid")) == 0)
        RaiseError(QStringLiteral("仓库代号不能为空"));
    if (!Greater(real(QStringLiteral("sub_wpdj")), 0, kPriceScale) && !h.zeroPriceAllowed())
        RaiseError(QStringLiteral("单价不允许零单价出入"));
    const qint64 item = integer(QStringLiteral("sub_wpid"));
    if (item == 0)
        RaiseError(QStringLiteral("物品编号不能为空"));
    // An item in use cannot be deleted, so a line that keeps its item needs no look.
    if ((state() == New || changed(QStringLiteral("sub_wpid")))
        && db().queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE ID = ?"), {item}) == 0)
        RaiseError(QStringLiteral("此物料代号不存在"));
    if (orderLine > 0) {
        Rows r = db().exec(QStringLiteral("SELECT SUB_WPID FROM XS_DDSUB WHERE AUTOID = ?"), {orderLine});
        if (r.next() && r.value(0).toLongLong() != item)
            RaiseError(QStringLiteral("商品代号有改动不一致,不能保存!!"));
    }
    setValue(QStringLiteral("sub_djrq"), day);
    int series = k.stockDirection;
    qint64 after = 0;
    if (k.code == DocKinds::SalesReturn)
        series = returnSeries(db(), series, integer(QStringLiteral("sub_xsddsubid")), item, day, &after);
    // A line keeps its place in the posting order unless it moves to another
    // day or series, or a return's delivery line now stands after it.
    const qint64 sequence = integer(QStringLiteral("sub_blxh"));
    const auto [first, last] = seriesRange(day, series);
    if (state() == New || value(QStringLiteral("sub_blxh")).isNull() || sequence < first || sequence > last || sequence <= after)
        setValue(QStringLiteral("sub_blxh"), NextPostingSequence(db(), day, series));
}

namespace {

// A delivery line's returned quantity from every return line naming it,
// approved or not; more returned than delivered refuses. The delivery line is
// locked before the sum is read, so a second return saved at the same time
// waits and then sees the first.
void RecountReturned(Database& db, qint64 deliveryLine)
{
    if (deliveryLine <= 0)
        return;
    Rows r = db.exec(QStringLiteral("SELECT COALESCE(sub_wpsl, 0) FROM dbjlsub WHERE autoid = ?") + db.dialect().forUpdate(),
                     {deliveryLine});
    if (!r.next())
        return;
    const double delivered = r.value(0).toDouble();
    const double returned = db.queryDouble(
        QStringLiteral("SELECT COALESCE(SUM(sub_wpsl), 0) FROM dbjlsub WHERE sub_xsddsubid = ? AND sub_djlx = %1")
            .arg(DocKinds::SalesReturn),
        {deliveryLine});
    if (Less(delivered, returned, kQuantityScale))
        RaiseError(QStringLiteral("退货数量不能大于销售数量,请重新选单"));
    db.exec(QStringLiteral("UPDATE dbjlsub SET sub_thsl = ?, %1 WHERE autoid = ?").arg(BumpRowVersion()), {returned, deliveryLine});
}

// What the returns counted for a sales order line (those naming it, and
// those without an order line that return a delivery line drawn from it) may
// not exceed its approved deliveries. The order, then the line, is locked
// first, in the order a refresh of its progress takes them, so a second
// return saved at the same time waits and then sees the first.
void CheckReturnedOnOrderLine(Database& db, qint64 orderLine)
{
    if (orderLine <= 0)
        return;
    const qint64 order = db.queryInt(QStringLiteral("SELECT SUB_FID FROM XS_DDSUB WHERE AUTOID = ?"), {orderLine});
    LockRowsById(db, QStringLiteral("XS_DD"), {order});
    Rows r = db.exec(QStringLiteral("SELECT AUTOID FROM XS_DDSUB WHERE AUTOID = ?") + db.dialect().forUpdate(), {orderLine});
    if (!r.next())
        return;
    const double delivered = db.queryDouble(
        QStringLiteral("SELECT COALESCE(SUM(sub_wpsl), 0) FROM dbjlsub WHERE sub_ddsubid = ? AND sub_djlx = %1 AND sub_sh = 1")
            .arg(DocKinds::SalesDelivery),
        {orderLine});
    const double returned = db.queryDouble(
        QStringLiteral("SELECT (SELECT COALESCE(SUM(sub_wpsl), 0) FROM dbjlsub WHERE sub_ddsubid = ? AND sub_djlx = %1)"
                       " + (SELECT COALESCE(SUM(s.sub_wpsl), 0) FROM dbjlsub s WHERE s.sub_djlx = %1 AND COALESCE(s.sub_ddsubid, 0) = 0"
                       " AND s.sub_xsddsubid IN (SELECT d.autoid FROM dbjlsub d WHERE d.sub_ddsubid = ? AND d.sub_djlx = %2))")
            .arg(DocKinds::SalesReturn).arg(DocKinds::SalesDelivery),
        {orderLine, orderLine});
    if (Less(delivered, returned, kQuantityScale))
        RaiseError(QStringLiteral("退货数量不能大于订单已发货数量,请重新选单"));
}

}  // namespace

void Tdbjlsub::AfterWrite()
{
    if (integer(QStringLiteral("sub_djlx")) != DocKinds::SalesReturn)
        return;
    const qint64 now = integer(QStringLiteral("sub_xsddsubid"));
    const qint64 before = loadedValue(QStringLiteral("sub_xsddsubid")).toLongLong();
    if (before > 0 && before != now)
        RecountReturned(db(), before);
    RecountReturned(db(), now);
    // A line taken off an order line only frees quantity there.
    CheckReturnedOnOrderLine(db(), integer(QStringLiteral("sub_ddsubid")));
}

void Tdbjlsub::AfterDelete()
{
    if (integer(QStringLiteral("sub_djlx")) == DocKinds::SalesReturn)
        RecountReturned(db(), integer(QStringLiteral("sub_xsddsubid")));
}

// ---- the service ---------------------------------------------------------------

namespace {

// Loads the header under its row lock: a workstation approving the same
// document waits, then reads what the first one committed.
void loadHeader(Tdbjl& h, qint64 id, bool lock = true)
{
    if (id > 0 && lock)
        LockRowsById(h.db(), kHeader, {id});
    if (id <= 0 || !h.CreateLoad(id))
        RaiseError(QStringLiteral("单据不存在"));
    (void)h.kind();
}

void fillLine(Tdbjlsub& l, const StockLine& s)
{
    l.setValue(QStringLiteral("sub_wpid"), s.item);
    l.setValue(QStringLiteral("sub_ckid"), s.warehouse);
    l.setValue(QStringLiteral("sub_wpsl"), s.quantity);
    l.setValue(QStringLiteral("sub_wpdj"), s.price);
    l.setValue(QStringLiteral("sub_wpje"), s.amount);
    l.setValue(QStringLiteral("sub_sl"), s.taxRate);
    l.setValue(QStringLiteral("sub_bhsdj"), s.priceExTax);
    l.setValue(QStringLiteral("sub_zqdj"), s.priceBeforeDiscount);
    l.setValue(QStringLiteral("sub_zkl"), s.discountRate);
    l.setValue(QStringLiteral("sub_ckdj"), s.referencePrice);
    l.setValue(QStringLiteral("sub_js"), s.packages);
    l.setValue(QStringLiteral("sub_cbj"), s.cost);
    l.setValue(QStringLiteral("sub_ddid"), s.orderId > 0 ? QVariant(s.orderId) : QVariant());
    l.setValue(QStringLiteral("sub_ddsubid"), s.orderLineId > 0 ? QVariant(s.orderLineId) : QVariant());
    l.setValue(QStringLiteral("sub_xsddsubid"), s.linkedLineId);
    l.setValue(QStringLiteral("sub_yelldsubid"), s.requisitionLineId > 0 ? QVariant(s.requisitionLineId) : QVariant());
    l.setValue(QStringLiteral("sub_ddbh"), s.orderNumber);
    l.setValue(QStringLiteral("sub_bz"), s.remark);
    l.setValue(QStringLiteral("sub_ph"), s.batch);
    l.setValue(QStringLiteral("sub_xflh"), s.subItem);
    l.setValue(QStringLiteral("sub_cplb"), s.category);
    l.setValue(QStringLiteral("sub_bz1"), s.standard);
}

double discountFactor(double rate) { return IsZero(rate, kRateScale) ? 1.0 : rate; }

void fillHeader(Tdbjl& h, const Session& who, const StockDocument& d)
{
    h.setValue(QStringLiteral("DJLX"), d.kind);
    h.setValue(QStringLiteral("DJRQ"), d.date);
    if (!d.number.trimmed().isEmpty() || h.state() == Tbase::New)
        h.setValue(QStringLiteral("djbh"), d.number.trimmed());
    h.setValue(QStringLiteral("DWID"), d.unit);
    h.setValue(QStringLiteral("ckid"), d.warehouse);
    h.setValue(QStringLiteral("zkid"), d.account);
    h.setValue(QStringLiteral("sfje"), Round(d.paid, kFenScale));
    h.setValue(QStringLiteral("yhje"), Round(d.discount, kFenScale));
    h.setValue(QStringLiteral("bz"), d.remark);
    QString maker = d.maker.trimmed();
    if (maker.isEmpty())
        maker = h.text(QStringLiteral("zdr"));
    if (maker.isEmpty())
        maker = who.name;
    h.setValue(QStringLiteral("zdr"), maker);
    h.setValue(QStringLiteral("crlx"), d.otherType);
    h.setValue(QStringLiteral("bmid"), d.department);
    h.setValue(QStringLiteral("jsr"), d.handler);
    h.setValue(QStringLiteral("khddh"), d.customerOrder);
    h.setValue(QStringLiteral("bbfh"), d.currency);
    QString collection = d.collection;
    if (collection.isEmpty() && h.state() == Tbase::New && d.kind == DocKinds::SalesDelivery)
        collection = QStringLiteral("未收款");
    if (!collection.isEmpty() || h.state() == Tbase::New)
        h.setValue(QStringLiteral("skqk"), collection);
    h.setValue(QStringLiteral("wpid"), d.item);
    h.setValue(QStringLiteral("yelldid"), d.requisition > 0 ? QVariant(d.requisition) : QVariant());
    h.setValue(QStringLiteral("wgrkdid"), d.completion);
    // Other kinds keep the schema's 0: approval gives them no discounted total.
    const DocKind* k = DocKinds::find(d.kind);
    if (k && k->isTrading()) {
        h.setValue(QStringLiteral("xszkl"), discountFactor(d.salesRate));
        h.setValue(QStringLiteral("yczkl"), discountFactor(d.prepaidRate));
    }
}

// Opening stock is written approved by its save: what its lines held leaves
// the balance, what they hold now enters it.
QList<StockMove> approvedMoves(Database& db, qint64 documentId, int sign)
{
    QList<StockMove> moves;
    Rows r = db.exec(QStringLiteral("SELECT COALESCE(sub_ckid, 0), sub_wpid, COALESCE(sub_fg * sub_wpsl, 0) FROM dbjlsub "
                                    "WHERE sub_id = ? AND sub_sh = 1"),
                     {documentId});
    while (r.next())
        moves.append({r.value(0).toLongLong(), r.value(1).toLongLong(), sign * r.value(2).toDouble()});
    return moves;
}

// The item of a line typed by name: found by name, model and the unit's name
// as region, or created there ("外购件"). An existing item is never changed.
// With parameter 22 on, items must exist: the line stays without one.
qint64 itemForTypedLine(Database& db, qint64 unit, const StockLine& s)
{
    if (SystemSwitch(db, Param::MasterDataRequired))
        return 0;
    const QString region = db.scalar(QStringLiteral("SELECT dw_mc FROM JC_DWINFO WHERE ID = ?"), {unit}).toString();
    TJC_WPINFO item(db);
    item.setValue(QStringLiteral("WP_MC"), s.itemName.trimmed());
    item.setValue(QStringLiteral("WP_XH"), s.itemModel.trimmed());
    item.setValue(QStringLiteral("wp_qy"), region);
    // Only a new item takes the unit of measure typed on the line.
    item.setValue(QStringLiteral("WP_JLDW"), s.itemUnit.trimmed());
    item.FindOrCreate(false);
    return item.idValue();
}

// The orders a form's lines draw on or return to, as OrdersOfDocument finds
// them once the lines are stored.
QList<qint64> ordersOfLines(Database& db, const DocKind& k, const QList<StockLine>& lines)
{
    QList<qint64> orders, orderLines;
    for (const StockLine& s : lines) {
        if (k.orders == OrderLink::Drawn && s.orderId > 0)
            orders << s.orderId;
        if (k.orders != OrderLink::None && s.orderLineId > 0)
            orderLines << s.orderLineId;
        // A return without an order line counts on its delivery line's.
        if (k.code == DocKinds::SalesReturn && s.orderLineId <= 0 && s.linkedLineId > 0)
            orderLines << db.queryInt(QStringLiteral("SELECT COALESCE(sub_ddsubid, 0) FROM dbjlsub WHERE autoid = ?"), {s.linkedLineId});
        // A purchase bought for a sales order line.
        if (k.code == DocKinds::PurchaseReceipt && s.linkedLineId > 0)
            orderLines << s.linkedLineId;
    }
    for (qint64 line : orderLines)
        if (line > 0)
            orders << db.queryInt(QStringLiteral("SELECT SUB_FID FROM XS_DDSUB WHERE AUTOID = ?"), {line});
    return orders;
}

// The rows a form locks besides those its stored document already has (step
// 2-4 of the lock order in db/locks.h). A line typed by name counts with the
// item it will take when that exists; one it creates is new and its own.
DocumentLocks formLocks(Database& db, const DocKind& k, const StockDocument& d, QList<StockLine>& lines)
{
    DocumentLocks l;
    const bool typedItems = !SystemSwitch(db, Param::MasterDataRequired);
    for (StockLine& s : lines) {
        if (s.item == 0 && typedItems && !s.itemName.trimmed().isEmpty())
            s.item = db.queryInt(QStringLiteral("SELECT i.ID FROM JC_WPINFO i JOIN JC_DWINFO u ON u.dw_mc = i.wp_qy "
                                                "WHERE u.ID = ? AND i.WP_MC = ? AND i.WP_XH = ? ORDER BY i.ID LIMIT 1"),
                                 {d.unit, s.itemName.trimmed(), Database::textOrEmpty(s.itemModel.trimmed())});
        l.items << s.item;
        if (k.code == DocKinds::SalesReturn && s.linkedLineId > 0)
            l.items << db.queryInt(QStringLiteral("SELECT sub_wpid FROM dbjlsub WHERE autoid = ?"), {s.linkedLineId});
    }
    if (k.isTrading())
        l.units << d.unit;
    l.orders = ordersOfLines(db, k, lines);
    return l;
}

qint64 saveInAction(Database& db, const Session& who, const StockDocument& d)
{
    const DocKind* k = DocKinds::find(d.kind);
    if (!k || !k->isStockDocument())
        RaiseError(QStringLiteral("单据类型不对"));
    const bool savedApproved = k->has(KindFlag::SavedApproved);

    Tdbjl h(db);
    QList<qint64> held;
    QList<StockMove> moves;
    QSet<qint64> ordersBefore, boughtForBefore;
    ItemSequences items;
    bool returned = false;
    if (d.id > 0) {
        loadHeader(h, d.id);
        if (h.integer(QStringLiteral("DJLX")) != d.kind)
            RaiseError(QStringLiteral("单据类型不对"));
        h.expectVersion(d.version);
        held = h.lineIds();
        OrdersOfDocument(db, d.id, &ordersBefore, &boughtForBefore);
        items = DocumentItemSequences(db, d.id);
        returned = DocumentLinesReturned(db, d.id);
        if (savedApproved)
            moves = approvedMoves(db, d.id, -1);
    }
    // Every row lock before the first counter: the header's save draws its
    // number and id.
    QList<StockLine> lines = d.lines;
    DocumentLocks locks = d.id > 0 ? StoredDocumentLocks(db, d.id) : DocumentLocks();
    locks += formLocks(db, *k, d, lines);
    locks.take(db);

    fillHeader(h, who, d);
    if (savedApproved) {
        h.setValue(QStringLiteral("sh"), 1);
        h.setValue(QStringLiteral("shy"), who.name);
        h.setValue(QStringLiteral("shrq"), d.date);
    }
    h.Save();
    const qint64 id = h.idValue();

    // Removed lines go first: a return line taken off frees its quantity
    // for the lines that stay.
    QSet<qint64> kept;
    for (const StockLine& s : lines)
        if (s.id > 0)
            kept.insert(s.id);
    for (qint64 lineId : held) {
        if (kept.contains(lineId))
            continue;
        Tdbjlsub l(db);
        l.setHeader(&h);
        if (l.CreateLoad(lineId))
            l.Delete();
    }
    int position = 0;
    for (StockLine s : lines) {
        if (s.item == 0 && !s.itemName.trimmed().isEmpty())
            s.item = itemForTypedLine(db, d.unit, s);
        Tdbjlsub l(db);
        l.setHeader(&h);
        if (s.id > 0) {
            if (!held.contains(s.id) || !l.CreateLoad(s.id))
                RaiseError(kChangedByOthers);
        }
        fillLine(l, s);
        l.setValue(QStringLiteral("sub_id"), id);
        // A line re-inserted by a window keeps the id it had until approval
        // moves the invoice lines over; a kept line is its own previous line.
        l.setValue(QStringLiteral("sub_dyautoid"), s.previousId > 0 ? s.previousId : s.id);
        l.setValue(QStringLiteral("sub_xh1"), position);
        l.setValue(QStringLiteral("sub_xh11"), position);
        ++position;
        if (savedApproved) {
            l.setValue(QStringLiteral("sub_sh"), 1);
            l.setValue(QStringLiteral("sub_shrq"), d.date);
            l.setValue(QStringLiteral("sub_djbh"), h.value(QStringLiteral("djbh")));
            l.setValue(QStringLiteral("sub_cbj"), s.price);
        }
        l.Save();
    }
    if (k->has(KindFlag::NeedsLines) && db.queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjlsub WHERE sub_id = ?"), {id}) == 0)
        RaiseError(QStringLiteral("没有明细不能保存"));

    MergeItemSequences(items, DocumentItemSequences(db, id));
    if (savedApproved) {
        moves += approvedMoves(db, id, +1);
        MoveStock(db, moves, !SystemSwitch(db, Param::AllowNegativeStock));
    }
    if (savedApproved || returned || DocumentLinesReturned(db, id)) {
        // Approved lines move the averages of the lines after them; returns
        // take the cost of the delivery lines they name.
        RecostItems(db, items, true);
    } else {
        // A draft moves no average: only its own lines take their costs.
        Rows r = db.exec(QStringLiteral("SELECT autoid, sub_cbj FROM dbjlsub WHERE sub_id = ?"), {id});
        QList<QPair<qint64, QVariant>> lines;
        while (r.next())
            lines.append({r.value(0).toLongLong(), r.value(1)});
        for (const auto& [lineId, old] : lines) {
            const double cost = LineCostPrice(db, lineId);
            if (old.isNull() || !Equal(cost, old.toDouble(), kPriceScale))
                db.exec(QStringLiteral("UPDATE dbjlsub SET sub_cbj = ?, %1 WHERE autoid = ?").arg(BumpRowVersion()), {cost, lineId});
        }
    }
    QSet<qint64> orders, boughtFor;
    OrdersOfDocument(db, id, &orders, &boughtFor);
    RefreshOrders(db, orders + ordersBefore, boughtFor + boughtForBefore);
    return id;
}

}  // namespace

StockDocument StockDocumentFromDraft(const StockDocumentDraft& draft)
{
    StockDocument d;
    d.kind = draft.kind;
    d.unit = draft.unitId;
    d.date = draft.date;
    d.warehouse = draft.warehouseId;
    d.currency = draft.currency;
    d.maker = draft.maker;
    d.customerOrder = draft.customerOrderNo;
    for (const StockDraftLine& l : draft.lines) {
        StockLine s;
        s.item = l.itemId;
        s.warehouse = l.warehouseId;
        s.quantity = l.quantity;
        s.price = l.price;
        s.amount = l.amount;
        s.taxRate = l.taxRate;
        s.priceExTax = l.priceExTax;
        s.priceBeforeDiscount = l.priceBeforeDiscount;
        s.discountRate = l.discountRate;
        s.orderId = l.orderId;
        s.orderLineId = l.orderLineId;
        s.linkedLineId = l.salesOrderLineId;
        s.orderNumber = l.orderNumber;
        s.batch = l.batch;
        s.subItem = l.subItemCode;
        d.lines << s;
    }
    return d;
}

double DiscountedTotal(double total, double salesRate, double prepaidRate)
{
    return Round(total * discountFactor(salesRate) * discountFactor(prepaidRate), kFenScale);
}

StockDocument LoadStockDocument(Database& db, qint64 id)
{
    StockDocument d;
    db.runAction([&] {
        d = StockDocument();
        Tdbjl h(db);
        loadHeader(h, id, false);
        d.id = id;
        d.version = h.rowVersion();
        d.kind = int(h.integer(QStringLiteral("DJLX")));
        d.date = h.date(QStringLiteral("DJRQ"));
        d.number = h.text(QStringLiteral("djbh"));
        d.unit = h.integer(QStringLiteral("DWID"));
        d.warehouse = h.integer(QStringLiteral("ckid"));
        d.account = h.integer(QStringLiteral("zkid"));
        d.paid = h.real(QStringLiteral("sfje"));
        d.discount = h.real(QStringLiteral("yhje"));
        d.remark = h.text(QStringLiteral("bz"));
        d.maker = h.text(QStringLiteral("zdr"));
        d.otherType = h.integer(QStringLiteral("crlx"));
        d.department = h.integer(QStringLiteral("bmid"));
        d.handler = h.text(QStringLiteral("jsr"));
        d.customerOrder = h.text(QStringLiteral("khddh"));
        d.currency = h.text(QStringLiteral("bbfh"));
        d.collection = h.text(QStringLiteral("skqk"));
        d.item = h.integer(QStringLiteral("wpid"));
        d.requisition = h.integer(QStringLiteral("yelldid"));
        d.completion = h.integer(QStringLiteral("wgrkdid"));
        d.approved = h.integer(QStringLiteral("sh")) == 1;
        d.approver = h.text(QStringLiteral("shy"));
        d.approvedOn = h.date(QStringLiteral("shrq"));
        d.dailySerial = int(h.integer(QStringLiteral("dqsl")));
        d.total = h.real(QStringLiteral("jsje"));
        d.salesRate = discountFactor(h.real(QStringLiteral("xszkl")));
        d.prepaidRate = discountFactor(h.real(QStringLiteral("yczkl")));
        Rows r = db.exec(QStringLiteral("SELECT autoid FROM dbjlsub WHERE sub_id = ? ORDER BY sub_xh1, autoid"), {id});
        QList<qint64> ids;
        while (r.next())
            ids << r.value(0).toLongLong();
        for (qint64 lineId : ids) {
            TRow l(db, kLine);
            l.CreateLoad(lineId);
            StockLine s;
            s.id = lineId;
            s.previousId = l.integer(QStringLiteral("sub_dyautoid"));
            s.item = l.integer(QStringLiteral("sub_wpid"));
            s.warehouse = l.integer(QStringLiteral("sub_ckid"));
            s.quantity = l.real(QStringLiteral("sub_wpsl"));
            s.price = l.real(QStringLiteral("sub_wpdj"));
            s.amount = l.real(QStringLiteral("sub_wpje"));
            s.taxRate = l.real(QStringLiteral("sub_sl"));
            s.priceExTax = l.real(QStringLiteral("sub_bhsdj"));
            s.priceBeforeDiscount = l.real(QStringLiteral("sub_zqdj"));
            s.discountRate = l.real(QStringLiteral("sub_zkl"));
            s.referencePrice = l.real(QStringLiteral("sub_ckdj"));
            s.packages = l.real(QStringLiteral("sub_js"));
            s.cost = l.real(QStringLiteral("sub_cbj"));
            s.orderId = l.integer(QStringLiteral("sub_ddid"));
            s.orderLineId = l.integer(QStringLiteral("sub_ddsubid"));
            s.linkedLineId = l.integer(QStringLiteral("sub_xsddsubid"));
            s.requisitionLineId = l.integer(QStringLiteral("sub_yelldsubid"));
            s.orderNumber = l.text(QStringLiteral("sub_ddbh"));
            s.remark = l.text(QStringLiteral("sub_bz"));
            s.batch = l.text(QStringLiteral("sub_ph"));
            s.subItem = l.text(QStringLiteral("sub_xflh"));
            s.category = l.text(QStringLiteral("sub_cplb"));
            s.standard = l.text(QStringLiteral("sub_bz1"));
            d.lines << s;
        }
    });
    return d;
}

qint64 SaveStockDocument(Database& db, const Session& who, const StockDocument& doc)
{
    qint64 id = 0;
    db.runAction([&] {
        RequirePermission(db, who, EntryCommand(doc.kind));
        id = saveInAction(db, who, doc);
    });
    return id;
}

qint64 SaveStockDocumentOnBehalf(Database& db, const Session& who, const StockDocument& doc)
{
    qint64 id = 0;
    db.runAction([&] { id = saveInAction(db, who, doc); });
    return id;
}

qint64 SaveAndApproveStockDocument(Database& db, const Session& who, const StockDocument& doc)
{
    qint64 id = 0;
    db.runAction([&] {
        const DocKind* k = DocKinds::find(doc.kind);
        if (k && k->isStockDocument())
            RequireApprover(db, who, *k);
        RequirePermission(db, who, EntryCommand(doc.kind));
        id = saveInAction(db, who, doc);
        Tdbjl h(db);
        loadHeader(h, id);
        ApproveDocument(db, who, h);
    });
    return id;
}

void ApproveStockDocument(Database& db, const Session& who, qint64 id)
{
    db.runAction([&] {
        Tdbjl h(db);
        loadHeader(h, id);
        RequireApprover(db, who, h.kind());
        ApproveDocument(db, who, h);
    });
}

void CancelStockDocumentApproval(Database& db, const Session& who, qint64 id)
{
    db.runAction([&] {
        Tdbjl h(db);
        loadHeader(h, id);
        RequireApprover(db, who, h.kind());
        CancelDocumentApproval(db, who, h);
    });
}

void DeleteStockDocument(Database& db, const Session& who, qint64 id)
{
    db.runAction([&] {
        Tdbjl h(db);
        loadHeader(h, id);
        const DocKind& k = h.kind();
        // The kind's delete right, whichever window or list asks.
        if (!k.deletePermission().isEmpty())
            RequirePermission(db, who, k.deletePermission());
        const bool savedApproved = k.has(KindFlag::SavedApproved);
        if (h.integer(QStringLiteral("sh")) == 1 && !savedApproved)
            RaiseError(QStringLiteral("当前单据已经审核不能删除"));
        if (DocumentLinesReturned(db, id))
            RaiseError(QStringLiteral("已经有退货单据发生了，故不能删除"));
        StoredDocumentLocks(db, id).take(db);
        QSet<qint64> orders, boughtFor;
        OrdersOfDocument(db, id, &orders, &boughtFor);
        const ItemSequences items = DocumentItemSequences(db, id);
        if (savedApproved) {
            MoveStock(db, approvedMoves(db, id, -1), !SystemSwitch(db, Param::AllowNegativeStock));
        }
        for (qint64 lineId : h.lineIds()) {
            Tdbjlsub l(db);
            l.setHeader(&h);
            if (l.CreateLoad(lineId))
                l.Delete();
        }
        h.Delete();
        if (k.has(KindFlag::Registered))
            UnregisterDocument(db, id, k.code);
        if (savedApproved)
            RecostItems(db, items);
        RefreshOrders(db, orders, boughtFor);
    });
}

void RegisterStockDocumentDeleters()
{
    for (const DocKind& k : DocKinds::all()) {
        if (!k.has(KindFlag::Registered) && k.code != DocKinds::SalesOrder && k.code != DocKinds::PurchaseOrder)
            continue;
        if (QLatin1String(k.headerTable) == QLatin1String("dbjl"))
            RegisterDocumentDeleter(k.code, [](Database& db, const Session& who, qint64 id) { DeleteStockDocument(db, who, id); });
        else if (QLatin1String(k.headerTable) == QLatin1String("XS_DD"))
            RegisterDocumentDeleter(k.code, [](Database& db, const Session& who, qint64 id) { DeleteOrder(db, who, id); });
    }
}

}  // namespace hl
