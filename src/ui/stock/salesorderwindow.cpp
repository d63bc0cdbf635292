/*
 * Builds the sales order window on OrderEntry. The constructor fills the currency box from the
 * database, lays out the header and line columns, and adds the generate, template and copy
 * commands to the picker buttons and grid menu. The overrides exchange the currency with
 * OrderForm, price a taken item from the customer's last price and scope the quick item search by
 * the unit's name. copyLatestOrder appends the lines of the customer's latest sales order as new
 * rows.
 */
#include "stock/salesorderwindow.h"

#include "common/appcontext.h"
#include "common/choosers.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "data/toolkit.h"
#include "stock/orderqueries.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace hl {

SalesOrderWindow::SalesOrderWindow(const QString& caption, QWidget* parent)
    : OrderEntry(OrderKind::Sales, QStringLiteral("Tfrm_xsdd"), caption.isEmpty() ? QStringLiteral("销售订单") : caption, parent)
{
    const LineRounding r = rounding();
    const int p = TKVRTOOL::DecimalsOfFormat(r.priceFormat);
    const int a = TKVRTOOL::DecimalsOfFormat(r.amountFormat);

    currency_ = choiceField(QStringLiteral("bbfh"));
    if (HasApp())
        Guarded(this, [&] {
            Filling f(this);
            // The empty first entry is where a blank or unknown currency lands, since showOrder
            // and prepareHeader clamp a missing text to index 0.
            currency_->addItem(QString());
            for (const EntryChoice& c : EntryCurrencies(*App().db))
                currency_->addItem(c.text);
        });

    addHeader(0, 0, QStringLiteral("单位名称"), unitField(), 2);
    addHeader(0, 2, QStringLiteral("登记日期"), dateEdit());
    addHeader(0, 3, QStringLiteral("单据编号"), numberEdit());
    addHeader(1, 0, QStringLiteral("仓库编号"), warehouseBox());
    addHeader(1, 1, QStringLiteral("币别"), currency_);
    addHeader(1, 2, QStringLiteral("交货日期"), deliveryDateEdit());
    addHeader(1, 3, QStringLiteral("客户订单号"), customerOrderEdit());
    addHeader(2, 0, QStringLiteral("备注"), remarkEdit(), 2);
    addHeader(2, 2, QStringLiteral("制单员"), makerEdit());
    addHeader(2, 3, QStringLiteral("审核员"), approverEdit());
    addHeader(3, 0, QStringLiteral("相关销售单："), relatedBox());
    headerGrid()->addWidget(stateLabel(), 0, 8);
    headerGrid()->addWidget(completedLabel(), 1, 8);

    EntryColumn number = TextColumn(QStringLiteral("wp_no"), QStringLiteral("物品编号"), true, 100);
    number.picker = true;
    number.itemSearch = true;
    EntryColumn standard = TextColumn(QStringLiteral("wp_gg"), QStringLiteral("规格"));
    standard.hidden = true;
    setColumns({
        number,
        TextColumn(QStringLiteral("wp_mc"), QStringLiteral("物品名称"), true, 140),
        TextColumn(QStringLiteral("wp_xh"), QStringLiteral("型号"), true),
        standard,
        TextColumn(QStringLiteral("wp_jldw"), QStringLiteral("计量单位"), false, 60),
        NumberColumn(QStringLiteral("sub_ddsl"), QStringLiteral("数量"), 2, LineCell::Quantity),
        NumberColumn(QStringLiteral("sub_wpdj"), QStringLiteral("单价"), p, LineCell::Price),
        NumberColumn(QStringLiteral("sub_wpsl"), QStringLiteral("税率"), 2, LineCell::TaxRate),
        NumberColumn(QStringLiteral("sub_wpbhsdj"), QStringLiteral("不含税单价"), std::max(p, 4), LineCell::NetPrice, false),
        NumberColumn(QStringLiteral("sub_ddje"), QStringLiteral("金额"), a, LineCell::Amount, false, true),
        NumberColumn(QStringLiteral("sub_fhsl"), QStringLiteral("发货数量"), 2, {}, false),
        TextColumn(QStringLiteral("sub_bz"), QStringLiteral("备注"), true, 120),
    });

    insertRowButton()->setText(QStringLiteral("插入行(&I)"));
    printButton()->setText(QStringLiteral("打印(&P)"));
    texts().deleteQuestion = QStringLiteral("删除当前记录吗?");
    // Parameter 7: whether "保存并审核" tells that it succeeded.
    texts().posted = HasApp() && App().link && App().link->confirmOrderApproval() ? QStringLiteral("保存成功") : QString();

    addPickerButton(QStringLiteral("generate"), QStringLiteral("生成销售单"), [this] { generateDocument(); });
    addPickerButton(QStringLiteral("bomFind"), QStringLiteral("物料清单查找"), [this] { showProductTemplate(); }, false);
    gridMenu()->addSeparator();
    gridMenu()->addAction(QStringLiteral("调用模板"), this, [this] { showProductTemplate(); });
    gridMenu()->addAction(QStringLiteral("获取最近销售订单记录"), this, [this] { copyLatestOrder(); });
    gridMenu()->addAction(QStringLiteral("查看BOM清单"), this, [] {});
    resize(1000, 600);
}

void SalesOrderWindow::showOrder(const OrderForm& f)
{
    // A currency that is not in the box shows as the empty first entry.
    currency_->setCurrentIndex(std::max(0, currency_->findText(f.currency)));
}

// New orders default to "RMB", or to the empty entry when the database has no such currency.
void SalesOrderWindow::prepareHeader() { currency_->setCurrentIndex(std::max(0, currency_->findText(QStringLiteral("RMB")))); }

void SalesOrderWindow::fillOrder(OrderForm& f) const { f.currency = currency_->currentText().trimmed(); }

void SalesOrderWindow::priceItem(int row, const EntryItem& item)
{
    double price = 0;
    // Without a unit the price stays 0; when the lookup fails the row is left untouched.
    if (unitId() != 0 && !Guarded(this, [&] { price = App().link->LastCustomerPrice(unitId(), item.id); }))
        return;
    setLineValue(row, QStringLiteral("sub_wpdj"), price);
    recalculateLine(row, LineCell::Price);
}

std::optional<ListQuery> SalesOrderWindow::quickSearchQuery(int, const QString& text)
{
    QuickItemSearch s;
    s.text = text;
    // The search is narrowed by the unit's name as its region.
    s.region = unit().name;
    return QuickItemSearchQuery(s);
}

void SalesOrderWindow::pickCell(int, const QString& key)
{
    if (key == QLatin1String("wp_no"))
        chooseItems();
}

void SalesOrderWindow::chooseItems()
{
    // The chosen items are taken from the current line on.
    takeItems(currentLine(), chooseUnitItems());
}

void SalesOrderWindow::copyLatestOrder()
{
    // Orders open for viewing are not changed.
    if (!HasApp() || mode() == EntryMode::View)
        return;
    if (unitId() == 0) {
        ShowInfo(this, QStringLiteral("单位名称不能为空"));
        return;
    }
    QList<OrderLineForm> lines;
    QHash<qint64, EntryItem> items;
    // Lines and their items load in one guarded step; a line whose item is missing from the result
    // gets a default EntryItem.
    if (!Guarded(this, [&] {
            lines = LatestSalesOrderLines(*App().db, unitId());
            QList<qint64> ids;
            for (const OrderLineForm& l : lines)
                ids << l.itemId;
            items = LoadEntryItems(*App().db, ids);
        }))
        return;
    // A trailing empty row takes the first line.
    int last = lineCount() - 1;
    // The trailing row is removed only when it is not included, so a filled last line is kept.
    if (last >= 0 && !lineIncluded(last))
        grid()->model()->removeRowAt(last);
    for (const OrderLineForm& l : lines) {
        QVariantMap values = lineValues(l, items.value(l.itemId));
        // Dropping autoid keeps the copied rows from carrying the old order's line ids, so they
        // are saved as new lines.
        values.remove(QStringLiteral("autoid"));
        appendLine(values);
    }
    if (!lines.isEmpty())
        markDirty();
}

void SalesOrderWindow::showProductTemplate()
{
    // With no lines there is nothing to apply a template to, so nothing is shown.
    if (lineCount() == 0)
        return;
    // The product template comes with production.
    ShowInfo(this, QStringLiteral("调用模板窗口尚未提供（生产模块未完成）"));
}

}  // namespace hl
