/*
 * Builds the purchase order window on the order entry base: a header with the supplier's contact
 * fields, payment terms and a shipping-mark picture, the order line columns, extra buttons, a
 * print menu and a double-click chooser. The base calls the overrides to show a unit or an order,
 * blank the header, fill the form for saving, price a newly taken item and handle a cell's "...".
 * The picture's bytes and pictureChange_ travel together. showPicture resets the change to Keep,
 * setPicture and clearPicture then set Set or Clear, and fillOrder passes that on. Printing a
 * saved order marks it printed and takes the new version.
 */
#include "stock/purchaseorderwindow.h"

#include "common/appcontext.h"
#include "common/choosers.h"
#include "common/messages.h"
#include "common/datagrid.h"
#include "data/amounts.h"
#include "data/documents.h"
#include "data/toolkit.h"
#include "stock/orderqueries.h"

#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>

namespace hl {

PurchaseOrderWindow::PurchaseOrderWindow(const QString& caption, QWidget* parent)
    : OrderEntry(OrderKind::Purchase, QStringLiteral("Tfrm_cgdd"), caption.isEmpty() ? QStringLiteral("采购订单") : caption, parent)
{
    // The window does not round: full precision is kept and shown.
    const int p = std::max(4, TKVRTOOL::DecimalsOfFormat(rounding().priceFormat));

    unitNumber_ = shownField(QStringLiteral("dw_no"));
    address_ = shownField(QStringLiteral("dw_khdz"));
    contact_ = shownField(QStringLiteral("dw_lxr"));
    fax_ = shownField(QStringLiteral("dw_czhm"));
    phone_ = shownField(QStringLiteral("dw_lxdh"));
    printed_ = shownField(QStringLiteral("prizt"));
    payment_ = choiceField(QStringLiteral("sfkfs"), {}, true);
    if (HasApp())
        Guarded(this, [&] {
            Filling f(this);
            // The empty first item makes index 0 mean "no payment terms", which is what
            // prepareHeader selects. The dictionary values are added only when an app context
            // exists.
            payment_->addItem(QString());
            payment_->addItems(EntryDictionaryValues(*App().db, QStringLiteral("付款方式")));
        });
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("pic"));
    picture_->setFrameShape(QFrame::StyledPanel);
    // The size is fixed because showPicture scales each pixmap to the label's current size.
    picture_->setFixedSize(160, 96);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setToolTip(QStringLiteral("唛头"));

    addHeader(0, 0, QStringLiteral("单位编号"), unitNumber_);
    addHeader(0, 1, QStringLiteral("单位名称"), unitField(), 2);
    addHeader(0, 3, QStringLiteral("单据编号"), numberEdit());
    addHeader(1, 0, QStringLiteral("联系地址"), address_, 2);
    addHeader(1, 2, QStringLiteral("联系人"), contact_);
    addHeader(1, 3, QStringLiteral("登记日期"), dateEdit());
    addHeader(2, 0, QStringLiteral("传真号码"), fax_);
    addHeader(2, 1, QStringLiteral("联系电话"), phone_);
    addHeader(2, 2, QStringLiteral("采购订单号"), customerOrderEdit());
    addHeader(2, 3, QStringLiteral("到货日期"), deliveryDateEdit());
    addHeader(3, 0, QStringLiteral("仓库编号"), warehouseBox());
    addHeader(3, 1, QStringLiteral("付款方式"), payment_);
    addHeader(3, 2, QStringLiteral("制单员"), makerEdit());
    addHeader(3, 3, QStringLiteral("审核员"), approverEdit());
    addHeader(4, 0, QStringLiteral("备注"), remarkEdit(), 2);
    addHeader(4, 2, QStringLiteral("打印状态"), printed_);
    addHeader(4, 3, QStringLiteral("相关单据："), relatedBox());
    // The picture sits in grid column 8 and spans rows 1 to 4. The state and completed labels take
    // column 9, to the right of the four header columns.
    headerGrid()->addWidget(new QLabel(QStringLiteral("唛头"), this), 0, 8);
    headerGrid()->addWidget(picture_, 1, 8, 4, 1);
    headerGrid()->addWidget(stateLabel(), 0, 9);
    headerGrid()->addWidget(completedLabel(), 1, 9);

    // This is the only column with a picker and item search. Its "..." reaches pickCell, and
    // typing in it reaches quickSearchQuery.
    EntryColumn number = TextColumn(QStringLiteral("wp_no"), QStringLiteral("物料编号"), true, 100);
    number.picker = true;
    number.itemSearch = true;
    setColumns({
        TextColumn(QStringLiteral("sub_ph"), QStringLiteral("批号"), true, 80),
        number,
        TextColumn(QStringLiteral("wp_mc"), QStringLiteral("物料名称"), false, 140),
        TextColumn(QStringLiteral("wp_xh"), QStringLiteral("型号")),
        TextColumn(QStringLiteral("wp_gg"), QStringLiteral("规格")),
        TextColumn(QStringLiteral("wp_jldw"), QStringLiteral("计量单位"), false, 60),
        NumberColumn(QStringLiteral("sub_ddsl"), QStringLiteral("数量"), 2, LineCell::Quantity),
        NumberColumn(QStringLiteral("sub_wpdj"), QStringLiteral("单价"), p, LineCell::Price),
        NumberColumn(QStringLiteral("sub_wpsl"), QStringLiteral("税率(%)"), 2, LineCell::TaxRate),
        NumberColumn(QStringLiteral("sub_wpbhsdj"), QStringLiteral("不含税单价"), p, LineCell::NetPrice),
        NumberColumn(QStringLiteral("sub_ddje"), QStringLiteral("金额"), 2, LineCell::Amount, true, true),
        NumberColumn(QStringLiteral("sub_sjfhsl"), QStringLiteral("入库数量"), 2, {}, false),
        TextColumn(QStringLiteral("sub_bz"), QStringLiteral("备注"), true, 120),
        TextColumn(QStringLiteral("wp_bz"), QStringLiteral("产品描述"), false, 140),
    });

    texts().posted = QStringLiteral("保存并过账成功");
    texts().deleteQuestion = QStringLiteral("删除当前单据吗?");
    // The base's add-new box is hidden. The 新增单据 button below calls prepareNew instead.
    addNewBox()->hide();

    addPickerButton(QStringLiteral("newOrder"), QStringLiteral("新增单据"), [this] { prepareNew(); }, false);
    addPickerButton(QStringLiteral("generate"), QStringLiteral("生成进货单"), [this] { generateDocument(); });
    addPickerButton(QStringLiteral("paste"), QStringLiteral("粘贴"), [this] { pastePicture(); }, false);
    addPickerButton(QStringLiteral("clearPicture"), QStringLiteral("清空"), [this] { clearPicture(); }, false);

    QMenu* menu = printMenu();
    // The base's print entries are replaced. 采购订单1 is the template with the shipping mark, and
    // each template has a preview and a design entry.
    menu->clear();
    menu->addAction(QStringLiteral("打印"), this, [this] { printOrder(QStringLiteral("采购订单"), PrintMode::Preview); });
    menu->addAction(QStringLiteral("打印(唛头)"), this, [this] { printOrder(QStringLiteral("采购订单1"), PrintMode::Preview); });
    menu->addAction(QStringLiteral("打印设计"), this, [this] { printOrder(QStringLiteral("采购订单"), PrintMode::Design); });
    menu->addAction(QStringLiteral("打印设计(唛头)"), this, [this] { printOrder(QStringLiteral("采购订单1"), PrintMode::Design); });

    connect(grid()->view(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // Only outside view mode, and only on a cell that takes no typing, does a double click
        // open the chooser over all items.
        if (mode() != EntryMode::View && !(index.flags() & Qt::ItemIsEditable))
            chooseItems(true);
    });
    resize(1100, 640);
}

void PurchaseOrderWindow::showUnit(const EntryUnit& u)
{
    // The base shows the unit first, then the supplier's number and contact details fill the
    // fields that belong to this window.
    OrderEntry::showUnit(u);
    unitNumber_->setText(u.number);
    address_->setText(u.address);
    contact_->setText(u.contact);
    fax_->setText(u.fax);
    phone_->setText(u.phone);
}

void PurchaseOrderWindow::unitChosen(const EntryUnit& u)
{
    // Lines still without a price take the new supplier's last one.
    QList<int> rows;
    // rows and lines are filled in step, so lines[i] belongs to grid row rows[i] when the results
    // are written back.
    QList<OrderLineForm> lines;
    for (int row = 0; row < lineCount(); ++row)
        if (lineIncluded(row)) {
            rows << row;
            lines << orderLine(row);
        }
    // The lines are passed in and read back afterwards. If the call fails, no row is touched.
    if (!Guarded(this, [&] { PriceZeroLinesFromSupplier(*App().db, u.id, dateEdit()->date(), lines); }))
        return;
    for (int i = 0; i < rows.size(); ++i) {
        // All four values are written back for every included row, including rows the call left as
        // they were.
        setLineValue(rows.at(i), QStringLiteral("sub_wpdj"), lines.at(i).price);
        setLineValue(rows.at(i), QStringLiteral("sub_wpsl"), lines.at(i).taxRate);
        setLineValue(rows.at(i), QStringLiteral("sub_wpbhsdj"), lines.at(i).priceExTax);
        setLineValue(rows.at(i), QStringLiteral("sub_ddje"), lines.at(i).amount);
    }
}

void PurchaseOrderWindow::showOrder(const OrderForm& f)
{
    payment_->setCurrentText(f.paymentTerms);
    printed_->setText(f.printed);
    // Showing the stored picture also resets the picture change to Keep, so a freshly loaded order
    // saves its picture unchanged.
    showPicture(f.picture);
}

void PurchaseOrderWindow::prepareHeader()
{
    // Index 0 is the empty entry added in the constructor.
    payment_->setCurrentIndex(0);
    printed_->clear();
    showPicture({});
}

void PurchaseOrderWindow::fillOrder(OrderForm& f) const
{
    f.paymentTerms = payment_->currentText().trimmed();
    f.pictureChange = pictureChange_;
    // Bytes go out only for Set. For Keep and Clear an empty array is sent, and the change alone
    // tells the save what to do.
    f.picture = pictureChange_ == OrderForm::Picture::Set ? pictureBytes_ : QByteArray();
}

void PurchaseOrderWindow::priceItem(int row, const EntryItem& item)
{
    OrderPrice price;
    // If the lookup fails, the row keeps its values.
    if (!Guarded(this, [&] { price = PurchaseOrderPrice(*App().db, unitId(), item.id, dateEdit()->date()); }))
        return;
    setLineValue(row, QStringLiteral("sub_wpdj"), price.price);
    setLineValue(row, QStringLiteral("sub_wpsl"), price.taxRate);
    // When no earlier price was found, the net price takes the price itself. The amount is
    // quantity times price, for example 3 × 12.5 = 37.5.
    setLineValue(row, QStringLiteral("sub_wpbhsdj"), price.found ? price.priceExTax : price.price);
    setLineValue(row, QStringLiteral("sub_ddje"), lineNumber(row, QStringLiteral("sub_ddsl")) * price.price);
}

std::optional<ListQuery> PurchaseOrderWindow::quickSearchQuery(int, const QString& text)
{
    // Without a supplier no search runs and nullopt is returned. The row argument is ignored.
    if (unitId() == 0) {
        ShowInfo(this, QStringLiteral("请选择好单位"));
        return std::nullopt;
    }
    QuickItemSearch s;
    s.text = text;
    return QuickItemSearchQuery(s);
}

void PurchaseOrderWindow::pickCell(int, const QString& key)
{
    // Only the number column's "..." does anything. Other keys are ignored.
    if (key == QLatin1String("wp_no"))
        chooseItems(false);
}

void PurchaseOrderWindow::chooseItems(bool allItems)
{
    if (unitId() == 0) {
        ShowInfo(this, QStringLiteral("请选择单位!!!"));
        return;
    }
    ItemSetRequest request;
    request.unit = unitId();
    // Both requests carry the supplier. Only the narrower one adds the supplier's name as the
    // region and in the title.
    if (allItems) {
        request.title = QStringLiteral("物品选择");
    } else {
        request.title = QStringLiteral("当前搜索：") + unit().name;
        request.region = unit().name;
    }
    // The chosen items go in from the current line.
    takeItems(currentLine(), ChooseItemSet(this, request));
}

void PurchaseOrderWindow::openRelated(qint64 id, int kind)
{
    // Receipts are looked at from here, not changed.
    if (!HasApp() || !DocumentRegistry::instance().hasModal(kind)) {
        // Nothing opens when there is no app context or the kind has no modal window registered.
        ShowNotProvided(this);
        return;
    }
    // Opened in view mode only.
    Guarded(this, [&] { DocumentRegistry::instance().OpenDocument(*App().db, kind, id, OpenMode::View); });
}

// ---- the shipping mark -------------------------------------------------------------

void PurchaseOrderWindow::showPicture(const QByteArray& bytes)
{
    // Any newly shown picture counts as unchanged. Callers that change it must set pictureChange_
    // after this call.
    pictureChange_ = OrderForm::Picture::Keep;
    pictureBytes_ = bytes;
    QPixmap pixmap;
    // Empty or undecodable bytes clear the label, but the bytes are still stored in pictureBytes_.
    if (!bytes.isEmpty() && pixmap.loadFromData(bytes))
        picture_->setPixmap(pixmap.scaled(picture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        picture_->clear();
}

void PurchaseOrderWindow::pastePicture()
{
    // Does nothing in view mode or when the clipboard holds no image.
    if (mode() == EntryMode::View)
        return;
    const QImage image = QGuiApplication::clipboard()->image();
    if (!image.isNull())
        setPicture(image);
}

void PurchaseOrderWindow::setPicture(const QImage& image)
{
    // Kept in memory as PNG; the save writes it with the order.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    showPicture(bytes);
    // Set must come after showPicture, because showPicture resets the change to Keep.
    pictureChange_ = OrderForm::Picture::Set;
    markDirty();
}

void PurchaseOrderWindow::clearPicture()
{
    if (mode() == EntryMode::View)
        return;
    showPicture({});
    // As in setPicture, Clear is set only after showPicture has reset it to Keep.
    pictureChange_ = OrderForm::Picture::Clear;
    markDirty();
}

// ---- printing ------------------------------------------------------------------------

void PurchaseOrderWindow::printOrder(const QString& templateName, PrintMode mode)
{
    // Pending edits are committed before the print data are gathered.
    commitEdits();
    if (!HasApp())
        return;
    PrintData data;
    if (!Guarded(this, [&] { data = printData(); }))
        return;
    // Only a print that reports success, on an order that has already been saved, is marked. An
    // unsaved order (id 0) prints but stays unmarked.
    if (!PrintWithTemplate(this, templateName, data, mode) || documentId() == 0)
        return;
    qint64 version = -1;
    // The call takes the loaded version and returns a new one, which becomes the loaded version.
    // If it fails, the printed field keeps its old text.
    if (Guarded(this, [&] { version = MarkOrderPrinted(*App().db, documentId(), loaded().version); })) {
        setLoadedVersion(version);
        printed_->setText(QStringLiteral("已打印"));
    }
}

}  // namespace hl
