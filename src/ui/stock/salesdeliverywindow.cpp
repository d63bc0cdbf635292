/*
 * Builds the sales delivery entry window on StockEntry. The constructor lays out the header, the
 * footer balances, the optional discount panel and the line columns, then wires the grid model and
 * the rate fields so the totals follow every change. The protected overrides are StockEntry's
 * hooks: showUnit copies the unit's contact data, showDocument and prepareHeader load or reset the
 * rates and daily serial, fillDocument writes the rates back, and priceItem fills a newly taken
 * item's price and stock. Balances come from the database for the shown unit and date. The file
 * also registers the window and builds the screenshot-tour windows.
 */
#include "stock/salesdeliverywindow.h"

#include "common/appcontext.h"
#include "common/choosers.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "common/unitdocuments.h"
#include "data/amounts.h"
#include "data/doctypes.h"
#include "data/toolkit.h"
#include "reports/printdata.h"
#include "security/actions.h"
#include "stock/orderlinepicker.h"
#include "stock/stockquery.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace hl {

namespace {

// Shorthand for the toolkit's format-to-decimals conversion; the price decimals p and amount
// decimals a below both come from it.
int decimalsOf(const QString& format) { return TKVRTOOL::DecimalsOfFormat(format); }

}  // namespace

SalesDeliveryWindow::SalesDeliveryWindow(QWidget* parent)
    : StockEntry(DocKinds::SalesDelivery, QStringLiteral("Tfrm_xsdgl"), QStringLiteral("销售单"), parent)
{
    setLineFamily(LineFamily::SalesDelivery);
    // The rounding formats set the decimals of the price columns (p) and of the amount column and
    // fields (a), so a price format with four decimals shows four in 单价, 含税单价 and 不含税单价.
    const LineRounding r = rounding();
    const int p = decimalsOf(r.priceFormat);
    const int a = decimalsOf(r.amountFormat);

    // These read-only fields are filled by showUnit from the chosen unit, not by the document.
    address_ = shownField(QStringLiteral("dw_khdz"));
    contact_ = shownField(QStringLiteral("dw_lxr"));
    mobile_ = shownField(QStringLiteral("dw_sjhm"));
    phone_ = shownField(QStringLiteral("dw_lxdh"));
    fax_ = shownField(QStringLiteral("dw_czhm"));
    // Shown as the unit holds them: a document does not change the unit.
    bank_ = shownField(QStringLiteral("dw_yhxx"));
    unitType_ = shownField(QStringLiteral("dw_dwlx"));
    dailySerial_ = shownField(QStringLiteral("dqsl"));
    // Starts as "不含税价"; showUnit switches it by the unit's pricesWithTax flag.
    taxLabel_ = new QLabel(QStringLiteral("不含税价"), this);
    taxLabel_->setObjectName(QStringLiteral("taxLabel"));

    // The trailing number is a column span: 单位名称 spans 2, so 登记日期 starts at column 2.
    addHeader(0, 0, QStringLiteral("单位名称"), unitField(), 2);
    addHeader(0, 2, QStringLiteral("登记日期"), dateEdit());
    addHeader(0, 3, QStringLiteral("单据编号"), numberEdit());
    addHeader(0, 4, QStringLiteral("当日张数"), dailySerial_);
    addHeader(1, 0, QStringLiteral("仓库编号"), warehouseBox());
    addHeader(1, 1, QStringLiteral("制单员"), makerEdit());
    addHeader(1, 2, QStringLiteral("经手人"), handlerField());
    addHeader(1, 3, QStringLiteral("客户订单号"), customerOrderEdit());
    addHeader(1, 4, QStringLiteral("币别"), currencyBox());
    addHeader(2, 0, QStringLiteral("送货地址"), address_, 2);
    addHeader(2, 2, QStringLiteral("联系人"), contact_);
    addHeader(2, 3, QStringLiteral("手机号码"), mobile_);
    addHeader(2, 4, QStringLiteral("收款情况"), collectionBox());
    addHeader(3, 0, QStringLiteral("联系电话"), phone_);
    addHeader(3, 1, QStringLiteral("传真号码"), fax_);
    addHeader(3, 2, QStringLiteral("银行账号"), bank_);
    addHeader(3, 3, QStringLiteral("客户类型"), unitType_);
    addHeader(4, 0, QStringLiteral("备注"), remarkEdit(), 4);
    headerGrid()->addWidget(taxLabel_, 4, 9);
    // Without an application context the link is never reached and the label stays visible.
    if (HasApp() && App().link->hideTaxLabel())
        taxLabel_->hide();

    // Filled only by showBalances; cleared for a new header or a unit that does not exist.
    balance_ = shownField(QStringLiteral("sqye"));
    returned_ = shownField(QStringLiteral("thje"));
    addFooter(0, 0, QStringLiteral("收款账户"), accountBox());
    addFooter(0, 1, QStringLiteral("收款金额"), paidEdit());
    addFooter(0, 2, QStringLiteral("上欠余额"), balance_);
    addFooter(0, 3, QStringLiteral("优惠金额"), discountEdit());
    addFooter(0, 4, QStringLiteral("退货金额"), returned_);

    // The discount panel of parameter 10: figures shown with the lines' total.
    discountPanel_ = new QWidget(this);
    discountPanel_->setObjectName(QStringLiteral("discountPanel"));
    auto* dp = new QHBoxLayout(discountPanel_);
    dp->setContentsMargins(0, 0, 0, 0);
    salesRate_ = numberField(QStringLiteral("xszkl"), 2);
    prepaidRate_ = numberField(QStringLiteral("yczkl"), 2);
    total_ = shownField(QStringLiteral("jsje"));
    discounted_ = shownField(QStringLiteral("zhje"));
    // Each pair gives a caption label and its field, so the panel reads caption, value, caption,
    // value in one row.
    for (auto [caption, w] : {std::pair<const char*, QWidget*>{"销售折扣率", salesRate_}, {"合计金额", total_}, {"预存折扣率", prepaidRate_},
             {"折后金额", discounted_}}) {
        dp->addWidget(new QLabel(QString::fromUtf8(caption), discountPanel_));
        dp->addWidget(w);
    }
    // Row 1 of the footer, spanning all 10 columns under the footer fields of row 0.
    footerGrid()->addWidget(discountPanel_, 1, 0, 1, 10);
    discountPanel_->setVisible(HasApp() && App().link->salesDiscountPanel());
    // Both rates start at 1 and are reset to 1 by prepareHeader.
    salesRate_->setValue(1);
    prepaidRate_->setValue(1);
    // Any change of either rate recomputes 折后金额 through updateTotals.
    connect(salesRate_, &QDoubleSpinBox::valueChanged, this, [this] { updateTotals(); });
    connect(prepaidRate_, &QDoubleSpinBox::valueChanged, this, [this] { updateTotals(); });
    // The balance before the document depends on its day.
    connect(dateEdit(), &QDateEdit::dateChanged, this, [this] {
        // Without a unit there are no balances to recompute.
        if (unitId() != 0)
            showBalances(currentDocument());
    });

    // Hidden columns still hold row values: kcs, for one, is set by priceItem though not shown.
    EntryColumn category = TextColumn(QStringLiteral("sub_cplb"), QStringLiteral("物料类别"), true);
    category.hidden = true;
    EntryColumn number = TextColumn(QStringLiteral("wp_no"), QStringLiteral("物品编号"), true, 100);
    number.picker = true;
    number.itemSearch = true;
    EntryColumn sizeColumn = TextColumn(QStringLiteral("wp_gg"), QStringLiteral("规格"));
    sizeColumn.hidden = true;
    EntryColumn cost = NumberColumn(QStringLiteral("sub_cbj"), QStringLiteral("成本价"), p, {}, false);
    cost.hidden = true;
    EntryColumn packages = NumberColumn(QStringLiteral("sub_js"), QStringLiteral("件数"), 2, {}, true, true);
    packages.hidden = true;
    EntryColumn reference = NumberColumn(QStringLiteral("sub_ckdj"), QStringLiteral("参考单价"), p, {}, true);
    reference.hidden = true;
    EntryColumn stock = NumberColumn(QStringLiteral("kcs"), QStringLiteral("库存数"), 2, {}, false);
    stock.hidden = true;
    // The LineCell roles tell recalculateLine which cell is quantity, list price, discount, price,
    // tax rate, net price or amount; the string keys are what setLineValue and lineSum address.
    setColumns({
        category,
        number,
        TextColumn(QStringLiteral("wp_mc"), QStringLiteral("物品名称"), true, 140),
        TextColumn(QStringLiteral("wp_xh"), QStringLiteral("型号"), true),
        sizeColumn,
        TextColumn(QStringLiteral("sub_bz1"), QStringLiteral("规格型号"), true),
        TextColumn(QStringLiteral("wp_jldw"), QStringLiteral("计量单位"), true, 60),
        NumberColumn(QStringLiteral("sub_wpsl"), QStringLiteral("数量"), 2, LineCell::Quantity),
        NumberColumn(QStringLiteral("sub_zqdj"), QStringLiteral("单价"), p, LineCell::ListPrice),
        NumberColumn(QStringLiteral("sub_zkl"), QStringLiteral("浮动"), 2, LineCell::Discount),
        NumberColumn(QStringLiteral("sub_wpdj"), QStringLiteral("含税单价"), p, LineCell::Price),
        NumberColumn(QStringLiteral("sub_sl"), QStringLiteral("税率(%)"), 2, LineCell::TaxRate),
        NumberColumn(QStringLiteral("sub_bhsdj"), QStringLiteral("不含税单价"), p, LineCell::NetPrice),
        NumberColumn(QStringLiteral("sub_wpje"), QStringLiteral("金额"), a, LineCell::Amount, false, true),
        cost,
        packages,
        reference,
        TextColumn(QStringLiteral("sub_ddbh"), QStringLiteral("订单编号"), false, 110),
        stock,
        TextColumn(QStringLiteral("sub_bz"), QStringLiteral("备注"), true, 120),
    });

    addPickerButton(QStringLiteral("pickOrders"), QStringLiteral("选单"), [this] { pickOrders(); });
    addPickerButton(QStringLiteral("receipt"), QStringLiteral("收款单"), [this] {
        // A new receipt from the delivery's customer, in the finance window.
        if (!OpenUnitDocument(DocKinds::Receipt, unitId()))
            ShowNotProvided(this);
    });
    addPickerButton(
        QStringLiteral("bom"), QStringLiteral("查看物料清单"),
        [this] { ShowInfo(this, QStringLiteral("物料清单表尚未提供（生产模块未完成）")); }, false);

    texts().saved = QStringLiteral("保存成功!!!");
    texts().posted = QStringLiteral("保存过账成功!!!");
    texts().deleteQuestion = QStringLiteral("删除当前单据吗?");
    texts().deleted = QStringLiteral("删除成功!!!");
    // Edits, reloads and removed rows all change the 金额 sum, so each of the three signals
    // refreshes the totals.
    connect(grid()->model(), &QAbstractItemModel::dataChanged, this, [this] { updateTotals(); });
    connect(grid()->model(), &QAbstractItemModel::modelReset, this, [this] { updateTotals(); });
    connect(grid()->model(), &QAbstractItemModel::rowsRemoved, this, [this] { updateTotals(); });
    resize(1100, 640);
}

void SalesDeliveryWindow::showUnit(const EntryUnit& u)
{
    // The base handles the unit field first; this window then shows the unit's extra data.
    StockEntry::showUnit(u);
    address_->setText(u.address);
    contact_->setText(u.contact);
    mobile_->setText(u.mobile);
    phone_->setText(u.phone);
    fax_->setText(u.fax);
    bank_->setText(u.bank);
    unitType_->setText(u.type);
    const QString label = u.pricesWithTax ? QStringLiteral("含税价") : QStringLiteral("不含税价");
    taxLabel_->setText(label);
    // A unit that does not exist has no balances, so any previous customer's figures are cleared.
    if (!u.exists()) {
        balance_->clear();
        returned_->clear();
    }
}

// Balances are computed for the document as the window now holds it, so they follow the newly
// chosen unit.
void SalesDeliveryWindow::unitChosen(const EntryUnit&) { showBalances(currentDocument()); }

void SalesDeliveryWindow::showBalances(const StockDocument& doc)
{
    DocumentBalances b;
    // With no application or unit, b keeps its defaults and those are shown; if the query fails
    // inside Guarded, the fields keep their old text. A before of 1234.5 shows as "1234.50".
    if (HasApp() && doc.unit != 0 && !Guarded(this, [&] { b = StockDocumentBalances(*App().db, doc); }))
        return;
    balance_->setText(QString::number(b.before, 'f', 2));
    returned_->setText(QString::number(b.returned, 'f', 2));
}

void SalesDeliveryWindow::fillDocument(StockDocument& doc) const
{
    // Only the two rates are written here; the rest of doc is left as it is.
    doc.salesRate = salesRate_->value();
    doc.prepaidRate = prepaidRate_->value();
}

void SalesDeliveryWindow::showDocument(const StockDocument& doc)
{
    // A daily serial of 0 shows as an empty field.
    dailySerial_->setText(doc.dailySerial ? QString::number(doc.dailySerial) : QString());
    salesRate_->setValue(doc.salesRate);
    prepaidRate_->setValue(doc.prepaidRate);
    // The document as loaded: its id and approval are not the window's yet.
    if (doc.unit != 0)
        showBalances(doc);
    updateTotals();
}

void SalesDeliveryWindow::prepareHeader()
{
    dailySerial_->clear();
    balance_->clear();
    returned_->clear();
    salesRate_->setValue(1);
    prepaidRate_->setValue(1);
    updateTotals();
}

void SalesDeliveryWindow::updateTotals()
{
    // Sums the 金额 column; lines of 100 and 50.5 give "150.50". 折后金额 applies both rates through
    // DiscountedTotal, always at two decimals.
    const double total = lineSum(QStringLiteral("sub_wpje"));
    total_->setText(QString::number(total, 'f', 2));
    discounted_->setText(QString::number(DiscountedTotal(total, salesRate_->value(), prepaidRate_->value()), 'f', 2));
}

bool SalesDeliveryWindow::checkBeforeSave(bool)
{
    // The post flag is ignored: saving and posting both need at least one line.
    return requireLines(QStringLiteral("没有明细记录不能保存?"));
}

bool SalesDeliveryWindow::checkBeforePrint(PrintMode mode)
{
    // Only a direct print needs a unit; other print modes pass.
    if (mode == PrintMode::Direct && unitId() == 0) {
        ShowInfo(this, QStringLiteral("请选择好单位资料"));
        return false;
    }
    return true;
}

void SalesDeliveryWindow::priceItem(int row, const EntryItem& item)
{
    EntryPrice price;
    double stock = 0;
    // A failure inside Guarded leaves the row untouched. Without a unit the price keeps its
    // default and only the stock is fetched.
    if (!Guarded(this, [&] {
            if (unitId() != 0)
                price = SalesEntryPrice(*App().db, unitId(), item.id, dateEdit()->date(), App().link->salesPriceFromItem());
            stock = StockOf(*App().db, warehouseId(), item.id);
        }))
        return;
    // The tax rate is reset to 0 and the line recomputed from the list price, so the price cells
    // follow the fetched list price and discount.
    setLineValue(row, QStringLiteral("kcs"), stock);
    setLineValue(row, QStringLiteral("sub_zqdj"), price.listPrice);
    setLineValue(row, QStringLiteral("sub_zkl"), price.discount);
    setLineValue(row, QStringLiteral("sub_sl"), 0.0);
    recalculateLine(row, LineCell::ListPrice);
}

void SalesDeliveryWindow::chooseItems()
{
    const QList<qint64> items = chooseUnitItems();
    // currentLine may be -1 when no row is current; the items then start at row 0.
    if (!items.isEmpty())
        takeItems(std::max(0, currentLine()), items);
}

void SalesDeliveryWindow::takeItems(int row, const QList<qint64>& items)
{
    // An empty grid gets a row first so takeItemsFrom has a row to start from.
    if (lineCount() == 0)
        row = appendLine();
    takeItemsFrom(row, items);
}

void SalesDeliveryWindow::pickCell(int, const QString& key)
{
    if (key == QLatin1String("wp_no"))
        chooseItems();
}

void SalesDeliveryWindow::lineEdited(int row, const QString& key)
{
    // The category cell opens the 物料类别 dictionary; a cancelled choice leaves the cell as it was.
    if (key == QLatin1String("sub_cplb")) {
        if (const auto value = ChooseDictionaryValue(this, QStringLiteral("物料类别")))
            setLineValue(row, key, *value);
    }
    updateTotals();
}

void SalesDeliveryWindow::pickOrders()
{
    // The order picker lists one customer's orders, so a unit is required.
    if (unitId() == 0) {
        ShowInfo(this, QStringLiteral("请选择好单位"));
        return;
    }
    OrderLinePicker picker(1, unitId(), this);
    if (picker.exec() == QDialog::Accepted)
        takeOrderLines(picker.chosenLines());
}

void SalesDeliveryWindow::takeOrderLines(const QList<QVariantMap>& lines)
{
    for (const QVariantMap& o : lines) {
        // Each picked order line becomes a row; its customer order number goes to the row's remark
        // and to the header field, so with several lines the last one's number stays in the
        // header.
        const int row = takeOrderLine(o, 0.0);
        const QString customerOrder = o.value(QStringLiteral("khddh")).toString();
        const QString currency = o.value(QStringLiteral("bbfh")).toString();
        setLineValue(row, QStringLiteral("sub_bz"), customerOrder);
        customerOrderEdit()->setText(customerOrder);
        if (!currency.isEmpty())
            currencyBox()->setCurrentIndex(std::max(0, currencyBox()->findText(currency)));
    }
    // The document is marked changed only when some line was taken.
    if (!lines.isEmpty())
        markDirty();
    updateTotals();
}

// ---- registration ----------------------------------------------------------------

void RegisterEntryCommands()
{
    // The factory creates a fresh window each time the kind-21 command or opener runs.
    RegisterStockEntryWindow(DocKinds::SalesDelivery, EntryCommand(DocKinds::SalesDelivery), [] { return new SalesDeliveryWindow; });
}

QList<QWidget*> CreateEntryWindowsForTour(QWidget* parent)
{
    QList<QWidget*> out;
    // Without an application there is no database for a demo document, so the tour gets nothing.
    if (!HasApp())
        return out;
    auto* w = new SalesDeliveryWindow;
    // Turned off so closing a tour window does not delete it while the caller still holds it.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    // Opens the latest stored delivery, or prepares an empty one when there is none.
    const QList<qint64> latest = LatestStockDocuments(*App().db, DocKinds::SalesDelivery, 1);
    if (!latest.isEmpty())
        w->openDocument(latest.first());
    else
        w->prepareNew();
    out << w;
    // The second window and the order picker need the first window's customer, so they are added
    // only when it has one.
    if (w->unitId() != 0) {
        // A new delivery for the same customer, as prepared.
        auto* fresh = new SalesDeliveryWindow;
        fresh->setAttribute(Qt::WA_DeleteOnClose, false);
        fresh->prepareNew();
        fresh->setUnit(w->unitId());
        out << fresh << new OrderLinePicker(1, w->unitId(), parent);
    }
    return out;
}

}  // namespace hl
