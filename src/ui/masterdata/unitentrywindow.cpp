/*
 * Builds a two-tab editor for one business unit and the items it deals in, plus a modal picker
 * that selects several items at once. The constructor creates and lays out the widgets and wires
 * the buttons. It then loads the unit and its item lines into form_, or starts a fresh form for id
 * 0, and fill copies form_ and the lines into the widgets. On save, collect overlays the edited
 * widget values on form_, lines reads each grid row back, and saveRecord passes both to SaveUnit.
 * pickItems runs the picker and appends a line for each ticked item that the grid does not already
 * list.
 */
#include "masterdata/unitentrywindow.h"

#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/messages.h"
#include "masterdata/items.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

namespace {

// Columns shown from the item, not typed.
class ReadOnlyColumn : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // With no editor, a column stays read-only even though the grid as a whole is set editable.
    // Columns that lack this delegate are the only ones the user can type into.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};

// Indices into the items_ grid, in the same order as the columns passed to setColumns in the
// constructor. lines() and pickItems read cells by these positions, so the enum and the column
// list must change together.
enum ItemColumn { ColNumber, ColName, ColModel, ColSpec, ColUnit, ColPrice, ColLastPrice, ColDate, ColItemId };

// The multi-select item picker: items that are not categories and not
// stopped, ticked in the "供选" column. Returns the ticked ids.
QList<qint64> PickItems(QWidget* parent)
{
    // The dialog lives on the stack and owns its child widgets, so they are destroyed when the
    // function returns.
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("Tfrm_wpsel"));
    dlg.setWindowTitle(QStringLiteral("物品选择"));
    dlg.setMinimumSize(640, 440);
    auto* search = new QLineEdit(&dlg);
    search->setPlaceholderText(QStringLiteral("输入编号、名称或型号的一部分"));
    search->setClearButtonEnabled(true);
    auto* grid = new DataGrid(&dlg);
    grid->setColumns({GridColumn{QStringLiteral("wp_chk"), QStringLiteral("供选"), 45, false, false, true},
                      GridColumn{QStringLiteral("WP_NO"), QStringLiteral("物品编号"), 110},
                      GridColumn{QStringLiteral("WP_MC"), QStringLiteral("物品名称"), 180},
                      GridColumn{QStringLiteral("WP_XH"), QStringLiteral("型号"), 100},
                      GridColumn{QStringLiteral("WP_GG"), QStringLiteral("规格"), 100},
                      GridColumn{QStringLiteral("WP_JLDW"), QStringLiteral("计量单位"), 70},
                      GridColumn{QStringLiteral("KEYS"), QStringLiteral("KEYS"), 10},
                      GridColumn{QStringLiteral("ID"), QStringLiteral("ID"), 10}});
    // Counting the column list, index 6 is KEYS, which the search box filters on, and index 7 is
    // ID, which is read back for each ticked row.
    grid->view()->setColumnHidden(6, true);
    grid->view()->setColumnHidden(7, true);
    grid->setEditable(true);
    // Only column 0, the tick column, is left without the read-only delegate, so it is the one
    // cell the user can change.
    for (int c = 1; c < 8; ++c)
        grid->view()->setItemDelegateForColumn(c, new ReadOnlyColumn(grid));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("查找："), search);
    auto* buttons = new ButtonRow(&dlg);
    QPushButton* ok = buttons->addRight(QString(), QStringLiteral("确定"));
    QPushButton* cancel = buttons->addRight(QString(), QStringLiteral("取消"));
    auto* layout = new QVBoxLayout(&dlg);
    layout->addLayout(form);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);

    const ItemQuery q = PlainItemsQuery(App().session);
    // If the query fails, the picker returns an empty list without ever showing the dialog.
    if (!Guarded(parent, [&] { grid->load(*App().db, q.sql, q.values); }))
        return {};
    // Each keystroke re-filters the rows on the KEYS column, using the trimmed search text.
    QObject::connect(search, &QLineEdit::textChanged, &dlg, [grid](const QString& t) { grid->setFilter(QStringLiteral("KEYS"), t.trimmed()); });
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
    search->setFocus();
    if (dlg.exec() != QDialog::Accepted)
        return {};
    QList<qint64> ids;
    // A row counts as ticked when its raw column 0 converts to a nonzero int. Its id is taken from
    // column 7. If nothing is ticked, the result is an empty list.
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->raw(r, 0).toInt() != 0)
            ids << grid->model()->raw(r, 7).toLongLong();
    return ids;
}

}  // namespace

UnitEntryWindow::UnitEntryWindow(qint64 id, const QString& listKind, const QString& parentCode, QWidget* parent)
    : EntryWindow(QStringLiteral("Tfrm_khinfo1"), QStringLiteral("单位资料"), parent)
{
    setMinimumSize(640, 460);
    setSavedMessage(QString());

    // Shorthand that turns a Latin-1 object name into a text field created by the base window.
    auto edit = [&](const char* name) { return textField(QString::fromLatin1(name)); };
    number_ = edit("dw_no");
    name_ = edit("dw_mc");
    contact_ = edit("dw_lxr");
    phone_ = edit("dw_lxdh");
    address_ = edit("dw_khdz");
    fax_ = edit("dw_czhm");
    mobile_ = edit("dw_sjhm");
    mnemonic_ = edit("dw_zjm");
    // The mnemonic is shown but never edited here. collect does not read this field, so the value
    // saved is the one carried in form_.
    mnemonic_->setReadOnly(true);
    mnemonic_->setPlaceholderText(QStringLiteral("保存时由名称生成"));
    classification_ = edit("dw_dwlx");
    bank_ = edit("dw_yhxx");
    printLayout_ = choiceField(QStringLiteral("dw_dygs"), {QStringLiteral("打印格式一"), QStringLiteral("打印格式二")});
    currency_ = new QComboBox(this);
    currency_->setObjectName(QStringLiteral("dw_bbfh"));
    // The first entry holds empty data. A unit with no currency therefore selects it, and collect
    // writes back an empty symbol.
    currency_->addItem(QString(), QString());
    QList<std::pair<QString, QString>> currencies;
    // If the currency table cannot be read, the combo holds only the blank entry, and fill adds
    // the unit's own symbol if it has one.
    Guarded(this, [&] { currencies = UnitCurrencyChoices(*App().db); });
    for (const auto& [symbol, name] : currencies)
        currency_->addItem(symbol + QStringLiteral("  ") + name, symbol);
    business_ = memoField(QStringLiteral("dw_bz"));
    // Without this, Tab would insert a tab character into the memo instead of moving focus to the
    // next widget.
    business_->setTabChangesFocus(true);
    stopped_ = new QCheckBox(QStringLiteral("停用否"), this);
    taxIncluded_ = new QCheckBox(QStringLiteral("含税否"), this);
    outsourcing_ = new QCheckBox(QStringLiteral("委外单位"), this);
    // The box is shown only for supplier lists, but fill and collect still read and write its
    // value for every kind.
    outsourcing_->setVisible(listKind == UnitKind::Supplier);
    shared_ = new QCheckBox(QStringLiteral("客户供应商共用"), this);

    // Page "基本资料": two columns of fields, the memo and the check boxes below.
    auto* basic = new QWidget(this);
    auto* left = new QFormLayout;
    left->addRow(QStringLiteral("单位编号"), number_);
    left->addRow(QStringLiteral("单位名称"), name_);
    left->addRow(QStringLiteral("联系人"), contact_);
    left->addRow(QStringLiteral("联系电话"), phone_);
    left->addRow(QStringLiteral("单位地址"), address_);
    left->addRow(QStringLiteral("银行账号"), bank_);
    auto* right = new QFormLayout;
    right->addRow(QStringLiteral("传真号码"), fax_);
    right->addRow(QStringLiteral("手机号码"), mobile_);
    right->addRow(QStringLiteral("助记码"), mnemonic_);
    right->addRow(QStringLiteral("打印格式"), printLayout_);
    right->addRow(QStringLiteral("单位类型"), classification_);
    right->addRow(QStringLiteral("币别"), currency_);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addSpacing(16);
    columns->addLayout(right, 1);
    auto* checks = new QHBoxLayout;
    checks->addWidget(stopped_);
    checks->addWidget(taxIncluded_);
    checks->addWidget(outsourcing_);
    checks->addWidget(shared_);
    checks->addStretch();
    auto* basicLayout = new QVBoxLayout(basic);
    basicLayout->addLayout(columns);
    basicLayout->addWidget(new QLabel(QStringLiteral("经营内容"), basic));
    basicLayout->addWidget(business_, 1);
    basicLayout->addLayout(checks);

    // Page "物品资料".
    auto* itemsPage = new QWidget(this);
    QPushButton* pick = MakeButton(itemsPage, QStringLiteral("btn_wp"), QStringLiteral("..."));
    pick->setToolTip(QStringLiteral("选择物品"));
    items_ = new DataGrid(itemsPage);
    items_->setObjectName(QStringLiteral("DBGridEh1"));
    items_->setColumns({GridColumn{QStringLiteral("WP_NO"), QStringLiteral("物品编号"), 110},
                        GridColumn{QStringLiteral("WP_MC"), QStringLiteral("物品名称"), 160},
                        GridColumn{QStringLiteral("WP_XH"), QStringLiteral("型号"), 90},
                        GridColumn{QStringLiteral("WP_GG"), QStringLiteral("规格"), 90},
                        GridColumn{QStringLiteral("WP_JLDW"), QStringLiteral("计量单位"), 70},
                        GridColumn{QStringLiteral("wpdj"), QStringLiteral("定价"), 80, false, false, false, 2},
                        GridColumn{QStringLiteral("zjdj"), QStringLiteral("最近一次交易价"), 100, false, false, false, 2},
                        GridColumn{QStringLiteral("djrq"), QStringLiteral("登记日期"), 100},
                        GridColumn{QStringLiteral("wpid"), QStringLiteral("wpid"), 10}});
    // The hidden column and the item's descriptive columns are read-only. Price, last price and
    // date stay editable.
    items_->view()->setColumnHidden(ColItemId, true);
    items_->setEditable(true);
    for (int c : {ColNumber, ColName, ColModel, ColSpec, ColUnit, ColItemId})
        items_->view()->setItemDelegateForColumn(c, new ReadOnlyColumn(items_));
    auto* pickRow = new QHBoxLayout;
    pickRow->addWidget(new QLabel(QStringLiteral("物品编号"), itemsPage));
    pickRow->addWidget(pick);
    pickRow->addStretch();
    auto* itemsLayout = new QVBoxLayout(itemsPage);
    itemsLayout->addLayout(pickRow);
    itemsLayout->addWidget(items_, 1);

    pages_ = new QTabWidget(this);
    pages_->addTab(basic, QStringLiteral("基本资料"));
    pages_->addTab(itemsPage, QStringLiteral("物品资料"));

    body()->addWidget(pages_, 1);
    QPushButton* saveButton = addSaveButton(QStringLiteral("btn_pst"));
    QPushButton* deleteButton = buttons()->addRight(QStringLiteral("btn_del"), QStringLiteral("删行"));
    addCancelButton(QStringLiteral("btn_cancel"));
    connect(deleteButton, &QPushButton::clicked, this, &UnitEntryWindow::deleteLine);
    connect(pick, &QPushButton::clicked, this, &UnitEntryWindow::pickItems);
    // Double-clicking the item number cell has the same effect as the "..." button.
    connect(items_->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.column() == ColNumber)
            pickItems();
    });

    QList<UnitItemLine> lines;
    if (id) {
        // Both reads run in one guard. If either read fails, form_ is replaced by a new form, even
        // when LoadUnitForm itself succeeded.
        if (!Guarded(this, [&] {
                form_ = LoadUnitForm(*App().db, id);
                lines = LoadUnitItems(*App().db, id);
            })) {
            // The unit could not be read (another workstation deleted it):
            // nothing to save, and never a new unit in its place.
            form_ = NewUnitForm(listKind, parentCode);
            // Keeping the nonzero id means fill shows no auto-number placeholder, and the form
            // still refers to the unit that was opened.
            form_.id = id;
            saveButton->setEnabled(false);
        }
    } else {
        form_ = NewUnitForm(listKind, parentCode);
    }
    // lines is empty for a new unit or a failed load, so the item grid then starts empty.
    fill(lines);
    armGuard();
    name_->setFocus();
}

void UnitEntryWindow::fill(const QList<UnitItemLine>& lines)
{
    number_->setText(form_.number);
    // The placeholder appears only for a new unit (id 0), whose number may be left blank.
    number_->setPlaceholderText(form_.id ? QString() : QStringLiteral("不填则自动编号"));
    name_->setText(form_.name);
    contact_->setText(form_.contact);
    phone_->setText(form_.phone);
    address_->setText(form_.address);
    fax_->setText(form_.fax);
    mobile_->setText(form_.mobile);
    mnemonic_->setText(form_.mnemonic);
    classification_->setText(form_.classification);
    bank_->setText(form_.bankAccount);
    business_->setPlainText(form_.business);
    const int layoutAt = printLayout_->findText(form_.printLayout);
    // Text that matches no layout entry falls back to the first entry.
    printLayout_->setCurrentIndex(layoutAt >= 0 ? layoutAt : 0);
    int currencyAt = currency_->findData(form_.currency);
    // For example, form_.currency "X" that is not in the combo is appended with text and data "X"
    // and then selected. An empty currency matches the blank first entry, so nothing is appended
    // in that case.
    if (currencyAt < 0) {
        // A symbol no longer in the currency table stays as it is.
        currency_->addItem(form_.currency, form_.currency);
        currencyAt = currency_->count() - 1;
    }
    currency_->setCurrentIndex(currencyAt);
    stopped_->setChecked(form_.stopped);
    taxIncluded_->setChecked(form_.taxIncluded);
    outsourcing_->setChecked(form_.outsourcing);
    shared_->setChecked(form_.shared);
    // The grid is cleared first so that lines from an earlier fill are not kept.
    items_->setRows({});
    for (const UnitItemLine& l : lines)
        appendItem(l);
}

void UnitEntryWindow::appendItem(const UnitItemLine& l)
{
    // The values must follow ItemColumn order. An invalid date becomes a null variant, so the cell
    // shows blank instead of an invalid date.
    items_->model()->appendRow({l.itemNumber, l.itemName, l.model, l.standard, l.measureUnit, l.price, l.lastPrice,
                                l.date.isValid() ? QVariant(l.date) : QVariant(), l.itemId});
}

UnitForm UnitEntryWindow::collect() const
{
    // Starting from form_ carries over fields that have no widget here, such as id and mnemonic.
    UnitForm f = form_;
    // Single-line texts are trimmed, while the business memo is saved exactly as typed.
    f.number = number_->text().trimmed();
    f.name = name_->text().trimmed();
    f.contact = contact_->text().trimmed();
    f.phone = phone_->text().trimmed();
    f.address = address_->text().trimmed();
    f.fax = fax_->text().trimmed();
    f.mobile = mobile_->text().trimmed();
    f.classification = classification_->text().trimmed();
    f.bankAccount = bank_->text().trimmed();
    f.business = business_->toPlainText();
    f.printLayout = printLayout_->currentText();
    f.currency = currency_->currentData().toString();
    f.stopped = stopped_->isChecked();
    f.taxIncluded = taxIncluded_->isChecked();
    f.outsourcing = outsourcing_->isChecked();
    f.shared = shared_->isChecked();
    return f;
}

// Only the item id, the two prices and the date are read back; the descriptive columns are for
// display only. A blank price converts to 0, and a blank date gives an invalid QDate.
QList<UnitItemLine> UnitEntryWindow::lines() const
{
    QList<UnitItemLine> out;
    GridModel* m = items_->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        UnitItemLine l;
        l.itemId = m->raw(r, ColItemId).toLongLong();
        l.price = m->raw(r, ColPrice).toDouble();
        l.lastPrice = m->raw(r, ColLastPrice).toDouble();
        l.date = m->raw(r, ColDate).toDate();
        out << l;
    }
    return out;
}

qint64 UnitEntryWindow::saveRecord() { return SaveUnit(*App().db, App().session, collect(), lines()); }

void UnitEntryWindow::deleteLine()
{
    // Acts only while the item page (tab 1) is showing, so pressing the button on the basic page
    // does nothing.
    if (pages_->currentIndex() != 1)
        return;
    const int row = items_->currentRow();
    // If there is no current row (-1), nothing is removed.
    if (row >= 0)
        items_->model()->removeRowAt(row);
}

void UnitEntryWindow::pickItems()
{
    // If the picker is cancelled or loads nothing, ids is empty and the grid is left unchanged.
    const QList<qint64> ids = PickItems(this);
    // Ids already in the grid are collected first, so a ticked item that is already listed is not
    // added again.
    QSet<qint64> listed;
    for (int r = 0; r < items_->model()->rowCount(); ++r)
        listed.insert(items_->model()->raw(r, ColItemId).toLongLong());
    // One guard covers the whole loop. If reading an item fails, the rest of the ids are skipped,
    // and lines already appended stay in the grid.
    Guarded(this, [&] {
        for (qint64 id : ids)
            if (!listed.contains(id))
                appendItem(UnitItemLineFor(*App().db, id));
    });
}

}  // namespace hl
