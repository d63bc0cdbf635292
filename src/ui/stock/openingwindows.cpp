/*
 * Windows for opening balances: receivables and payables per unit, bank account balances, and
 * stock quantity and cost per warehouse and item, plus an import of stock openings from a sheet.
 * OpeningTreeWindow gives the unit and stock lists a shared layout: date bar, keyword search,
 * print and export, and navigation through the code tree. Subclasses supply listQuery for the rows
 * and openEntry for the editing dialog. Every write goes through WriteOpeningAsking, which first
 * tries without confirmation and asks the user only when the store reports later approved
 * documents. The four commands open modal windows, and CreateOpeningWindowsForTour builds unshown
 * instances, loaded where possible with a first item and a sample sheet.
 */
#include "stock/openingwindows.h"

#include "common/appcontext.h"
#include "common/commands.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/messages.h"
#include "data/amounts.h"
#include "data/database.h"
#include "masterdata/codetree.h"
#include "masterdata/items.h"
#include "stock/entryqueries.h"
#include "stock/warehousebox.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

namespace {

// The code tree's navigation keeps at most six levels, the top included.
constexpr int kMaxLevels = 6;

// The display format for dates in the date bar and in the question asked before the opening date
// is set.
const QString kDateText = QStringLiteral("yyyy-MM-dd");

// Row test passed to the tour's drill-down; only row 0 counts.
bool FirstRowOnly(int row) { return row == 0; }

// Columns shown, not typed.
class ShownOnly : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // With no editor, the column cannot be typed into even though the grid as a whole is editable.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};

// The keyword row: "关键字：", its field and "查找".
QLineEdit* addKeywordRow(QWidget* owner, ButtonRow* row, const std::function<void()>& find)
{
    auto* label = new QLabel(QStringLiteral("关键字："), owner);
    auto* field = new QLineEdit(owner);
    field->setObjectName(QStringLiteral("gjz"));
    field->setFixedWidth(160);
    row->addLeft(label);
    row->addLeft(field);
    QPushButton* button = row->add(QStringLiteral("cz"), QStringLiteral("查找"));
    // Both the button and Enter in the keyword field run the same find.
    QObject::connect(button, &QPushButton::clicked, owner, find);
    QObject::connect(field, &QLineEdit::returnPressed, owner, find);
    return field;
}

// "打印" and "导出Excel" of the grid's rows as shown.
void addPrintExport(QWidget* owner, ButtonRow* row, DataGrid* grid, const QString& title)
{
    // Print and export work on the grid as it currently shows, under the given title.
    QPushButton* print = row->add(QStringLiteral("dy"), QStringLiteral("打印"));
    QPushButton* excel = row->add(QStringLiteral("dc"), QStringLiteral("导出Excel"));
    QObject::connect(print, &QPushButton::clicked, owner, [owner, grid, title] { grid->printWithPreview(owner, title); });
    QObject::connect(excel, &QPushButton::clicked, owner, [owner, grid] { grid->exportWithDialog(owner); });
}

}  // namespace

bool WriteOpeningAsking(QWidget* parent, const QString& follows, const std::function<OpeningOutcome(bool)>& write)
{
    // write(false) is a first try without confirmation. If it saves, the user is asked nothing.
    const OpeningOutcome first = write(false);
    if (first.saved)
        return true;
    // Only when the first try did not save does the user see how many later approved documents
    // exist and what will be recalculated. For example, laterDocuments 3 with follows "余额" names 3
    // documents whose balances will be recalculated. Declining returns false without writing
    // again.
    if (!Confirm(parent, QStringLiteral("已有 %1 张启用日期以后的已审单据，修改期初数将重新计算其后的%2，确定修改吗？")
                             .arg(first.laterDocuments)
                             .arg(follows)))
        return false;
    // The second try passes true, and its saved flag is the result.
    return write(true).saved;
}

// ---- Opening date -------------------------------------------------------------

OpeningDateBar::OpeningDateBar(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    // Zero margins let the bar sit flush inside the layouts of the windows that hold it.
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("启用日期："), this));
    shown_ = new QLabel(this);
    shown_->setObjectName(QStringLiteral("qyrq"));
    field_ = new QDateEdit(this);
    field_->setObjectName(QStringLiteral("qyrqedit"));
    field_->setCalendarPopup(true);
    field_->setDisplayFormat(kDateText);
    button_ = MakeButton(this, QStringLiteral("szqyrq"), QStringLiteral("设定启用日期"));
    row->addWidget(shown_);
    row->addWidget(field_);
    row->addWidget(button_);
    row->addStretch();
    // The button sets the date currently in the edit, after a confirmation.
    connect(button_, &QPushButton::clicked, this, [this] { setOpeningDate(field_->date()); });
    refresh();
}

void OpeningDateBar::refresh()
{
    // date_ is cleared first, so a failed read leaves the bar showing its "not set" state.
    date_ = QDate();
    bool may = false;
    if (HasApp())
        Guarded(this, [&] {
            date_ = OpeningDate(*App().db);
            may = MaySetOpeningDate(*App().db, App().session);
            // While no opening date is stored, the server's date is suggested in the edit.
            if (!date_.isValid())
                field_->setDate(App().db->serverDate());
        });
    const bool set = date_.isValid();
    shown_->setText(set ? date_.toString(kDateText) : QStringLiteral("未设定，请先设定启用日期"));
    // The edit and button show only until a date is set. The button is enabled only when the
    // session may set the date.
    field_->setVisible(!set);
    button_->setVisible(!set);
    button_->setEnabled(may);
}

bool OpeningDateBar::setOpeningDate(const QDate& date)
{
    if (!HasApp())
        return false;
    // The confirmation warns that the date cannot be changed afterwards; declining writes nothing.
    if (!Confirm(this, QStringLiteral("启用日期设定后不能修改，所有期初数都记在这一天。确定把启用日期设定为 %1 吗？")
                           .arg(date.toString(kDateText))))
        return false;
    const bool ok = Guarded(this, [&] { SetOpeningDate(*App().db, App().session, date); });
    // The bar is refreshed whether or not the write succeeded, so it matches what is stored;
    // dateSet is emitted only on success.
    refresh();
    if (ok)
        emit dateSet();
    return ok;
}

// ---- Code tree lists ----------------------------------------------------------

void OpeningTreeWindow::build(const std::function<void(ButtonRow*)>& lead, const QString& gridName, const QList<GridColumn>& columns,
                              const QString& markField, const QString& codeField)
{
    dateBar_ = new OpeningDateBar(this);
    auto* toolbar = new ButtonRow(this);
    // The lead callback adds its widgets before the keyword row, so window-specific filters come
    // first on the toolbar.
    if (lead)
        lead(toolbar);
    keyword_ = addKeywordRow(this, toolbar, [this] { find(); });
    QPushButton* back = toolbar->addRight(QStringLiteral("fh"), QStringLiteral("返回"));

    grid_ = new DataGrid(this);
    addPrintExport(this, toolbar, grid_, windowTitle());
    grid_->setObjectName(gridName);
    grid_->setColumns(columns);
    // The code column and ID are loaded for navigation and lookups but not shown.
    grid_->hideColumns({codeField, QStringLiteral("ID")});
    // The level navigator works on the grid's mark and code columns, calls reload whenever the
    // level changes, and keeps at most kMaxLevels levels.
    levels_.emplace(grid_, markField, codeField, [this] { reload(); }, kMaxLevels);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dateBar_);
    layout->addLayout(toolbar);
    layout->addWidget(grid_, 1);

    connect(back, &QPushButton::clicked, this, &OpeningTreeWindow::goBack);
    connect(grid_, &DataGrid::rowActivated, this, &OpeningTreeWindow::activate);
}

bool OpeningTreeWindow::isGroup(int modelRow) const { return levels_->isGroup(modelRow); }

void OpeningTreeWindow::reload()
{
    // The current ID is read before reloading, so the same row can be selected again afterwards.
    const qint64 id = grid_->currentValue(QStringLiteral("ID")).toLongLong();
    if (!HasApp())
        return;
    Guarded(this, [&] {
        const ListQuery q = listQuery();
        grid_->load(*App().db, q.sql, q.values);
    });
    bool found = false;
    // An ID of 0 (no current row) is not looked up. When the row is not found, the first row is
    // selected, or none if the list is empty.
    Guarded(this, [&] { found = id != 0 && grid_->locate(QStringLiteral("ID"), id); });
    if (!found)
        grid_->setCurrentRow(!grid_->isEmpty() ? 0 : -1);
}

void OpeningTreeWindow::find()
{
    reload();
}

void OpeningTreeWindow::drillDown(int modelRow)
{
    if (!levels_->canEnter(modelRow))
        return;
    // The keyword is cleared before entering, so the new level's list is not filtered by the
    // previous word.
    keyword_->clear();
    levels_->enter(modelRow);
}

void OpeningTreeWindow::activate(int modelRow)
{
    // A negative row means no row and is ignored. Group rows are drilled into; other rows open
    // their entry dialog.
    if (modelRow < 0)
        return;
    if (isGroup(modelRow)) {
        drillDown(modelRow);
        return;
    }
    const qint64 id = grid_->value(modelRow, QStringLiteral("ID")).toLongLong();
    // Only an accepted dialog reloads the list, and then the edited row is selected again by its
    // ID.
    if (openEntry(id)) {
        reload();
        Guarded(this, [&] { grid_->locate(QStringLiteral("ID"), id); });
    }
}

void OpeningTreeWindow::goBack()
{
    keyword_->clear();
    // Back first leaves the current level; at the top level, where leave gives false, it closes
    // the window.
    if (!levels_->leave())
        close();
}

// ---- Units ------------------------------------------------------------------

UnitOpeningWindow::UnitOpeningWindow(const QString& unitKind, QWidget* parent) : OpeningTreeWindow(parent), kind_(unitKind)
{
    // "K" gives the receivables window; any other kind gives the payables one, with its own object
    // name and title.
    const bool customers = unitKind == QStringLiteral("K");
    setObjectName(customers ? QStringLiteral("Tfrm_ysyfcs") : QStringLiteral("Tfrm_ysyfcs1"));
    setWindowTitle(customers ? QStringLiteral("初始应收") : QStringLiteral("初始应付"));
    resize(960, 560);
    build({}, QStringLiteral("dbgdw"),
          {{QStringLiteral("dw_sfxj"), QStringLiteral("标志"), 40},
           {QStringLiteral("djrq"), QStringLiteral("登记日期"), 90},
           {QStringLiteral("zy"), QStringLiteral("摘要"), 110},
           {QStringLiteral("dw_no"), QStringLiteral("单位编号"), 80},
           {QStringLiteral("dw_mc"), QStringLiteral("单据名称"), 180},
           {QStringLiteral("dw_lxr"), QStringLiteral("联系人"), 70},
           {QStringLiteral("dw_lxdh"), QStringLiteral("联系电话"), 110},
           {QStringLiteral("zjje"), QStringLiteral("应收金额"), 100, true, false, false, 2},
           {QStringLiteral("jsje"), QStringLiteral("应付金额"), 100, true, false, false, 2},
           {QStringLiteral("dw_bcbm"), QStringLiteral("编码"), 60},
           {QStringLiteral("ID"), QStringLiteral("ID"), 60}},
          QStringLiteral("dw_sfxj"), QStringLiteral("dw_bcbm"));
    // The first load happens only after build has made the grid and navigator it uses.
    reload();
}

// The rows depend on the unit kind, the current level and the keyword field's text.
ListQuery UnitOpeningWindow::listQuery() const { return UnitOpeningListQuery(kind_, level(), keyword()->text()); }

bool UnitOpeningWindow::openEntry(qint64 id)
{
    // The dialog is modal; true means it was accepted, so activate reloads the list.
    UnitOpeningDialog dlg(id, this, kind_);
    return dlg.exec() == QDialog::Accepted;
}

UnitOpeningDialog::UnitOpeningDialog(qint64 unit, QWidget* parent, const QString& unitKind)
    : EntryWindow(QStringLiteral("Tfrm_ysyfdj"), QStringLiteral("应收应付登记"), parent), unit_(unit)
{
    setSavedMessage(QString());
    QFormLayout* f = addForm();
    QLineEdit* name = shownField(QStringLiteral("dw_mc"));
    f->addRow(QStringLiteral("单位名称"), name);
    receivable_ = numberField(QStringLiteral("zjje"), 2);
    f->addRow(QStringLiteral("应收"), receivable_);
    payable_ = numberField(QStringLiteral("jsje"), 2);
    f->addRow(QStringLiteral("应付"), payable_);
    // The unit is shown as its number and name, and the edits start from the stored receivable and
    // payable.
    if (HasApp())
        Guarded(this, [&] {
            const EntryUnit u = LoadEntryUnit(*App().db, unit);
            name->setText(u.number + QLatin1Char(' ') + u.name);
            const UnitOpening o = LoadUnitOpening(*App().db, unit);
            receivable_->setValue(o.receivable);
            payable_->setValue(o.payable);
        });
    addSaveButton(QStringLiteral("qd"), QStringLiteral("确定"));
    addCancelButton(QStringLiteral("qx"));
    // With a unit kind, saving is enabled only when the session has the permission for that kind.
    if (HasApp() && !unitKind.isEmpty())
        saveButton()->setEnabled(Allowed(UnitOpeningPermission(unitKind)));
    setMinimumWidth(340);
    armGuard();
}

bool UnitOpeningDialog::beforeSave()
{
    // Returns true only when the write saved. An exception caught by Guarded, a declined
    // confirmation, or an unsaved write all give false.
    bool written = false;
    Guarded(this, [&] {
        const UnitOpening o{unit_, receivable_->value(), payable_->value()};
        written = WriteOpeningAsking(this, QStringLiteral("余额"), [&](bool confirmed) {
            return SetUnitOpening(*App().db, App().session, o, confirmed);
        });
    });
    return written;
}

// ---- Money accounts -------------------------------------------------------------

BankOpeningWindow::BankOpeningWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_yhcs"));
    setWindowTitle(QStringLiteral("银行初始化"));
    resize(520, 420);

    dateBar_ = new OpeningDateBar(this);
    auto* toolbar = new ButtonRow(this);
    QPushButton* saveButton = toolbar->add(QStringLiteral("bc"), QStringLiteral("保存"));
    QPushButton* quit = toolbar->addRight(QStringLiteral("tc"), QStringLiteral("退出.&Q"));
    // Without an application context the button stays enabled; otherwise it needs the bank opening
    // permission.
    saveButton->setEnabled(!HasApp() || Allowed(QString::fromLatin1(kBankOpeningCommand)));

    grid_ = new DataGrid(this);
    addPrintExport(this, toolbar, grid_, windowTitle());
    grid_->setObjectName(QStringLiteral("dbgyh"));
    grid_->setColumns({{QStringLiteral("ID"), QStringLiteral("ID"), 50},
                       {QStringLiteral("zk_mc"), QStringLiteral("银行名称"), 200},
                       {QStringLiteral("zjje"), QStringLiteral("初始余额"), 120, true, false, false, 2}});
    // The grid is editable, but ID and bank name get the ShownOnly delegate, so only the balance
    // column takes typing.
    grid_->setEditable(true);
    for (const char* shown : {"ID", "zk_mc"})
        grid_->view()->setItemDelegateForColumn(grid_->model()->fieldIndex(QString::fromLatin1(shown)), new ShownOnly(grid_));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dateBar_);
    layout->addLayout(toolbar);
    layout->addWidget(grid_, 1);

    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    reload();
}

void BankOpeningWindow::reload()
{
    if (!HasApp())
        return;
    Guarded(this, [&] {
        const ListQuery q = AccountOpeningListQuery();
        grid_->load(*App().db, q.sql, q.values);
    });
}

void BankOpeningWindow::setBalance(qint64 account, double balance)
{
    // Every row whose ID equals the account gets the balance; nothing happens if no row matches.
    const int row = grid_->model()->rowCount();
    for (int r = 0; r < row; ++r)
        if (grid_->model()->raw(r, grid_->model()->fieldIndex(QStringLiteral("ID"))).toLongLong() == account)
            grid_->model()->setRaw(r, grid_->model()->fieldIndex(QStringLiteral("zjje")), balance);
}

bool BankOpeningWindow::save()
{
    if (!HasApp())
        return false;
    // Posts the edit in progress.
    grid_->view()->setFocus();
    if (QWidget* editor = grid_->view()->indexWidget(grid_->view()->currentIndex()))
        QMetaObject::invokeMethod(grid_->view(), "commitData", Q_ARG(QWidget*, editor));
    // All rows are fetched, so the save covers every account and not only the rows fetched so far.
    grid_->fetchAll();
    QList<AccountOpening> openings;
    GridModel* m = grid_->model();
    const int id = m->fieldIndex(QStringLiteral("ID")), balance = m->fieldIndex(QStringLiteral("zjje"));
    bool wrong = false;
    for (int r = 0; r < m->rowCount(); ++r) {
        const QVariant v = m->raw(r, balance);
        bool ok = true;
        // Null or blank cells count as 0; any other text must parse as a number. For example, "
        // 12.5 " gives 12.5, and "abc" clears ok.
        const double amount = Database::isEmptyValue(v) || v.toString().trimmed().isEmpty() ? 0 : v.toString().trimmed().toDouble(&ok);
        wrong = wrong || !ok;
        openings << AccountOpening{m->raw(r, id).toLongLong(), amount};
    }
    // A single unreadable balance stops the save before anything is written.
    if (wrong) {
        ShowError(this, QStringLiteral("错误:初始余额不是数字"));
        return false;
    }
    bool written = false;
    // On an error the grid keeps what was typed.
    if (!Guarded(this, [&] {
            written = WriteOpeningAsking(this, QStringLiteral("余额"), [&](bool confirmed) {
                return SetAccountOpenings(*App().db, App().session, openings, confirmed);
            });
        }))
        return false;
    if (!written)
        return false;
    ShowInfo(this, QStringLiteral("保存成功!!!"), QStringLiteral("提示"));
    // After a save the grid is reloaded, so it shows the balances as stored.
    reload();
    return true;
}

// ---- Stock --------------------------------------------------------------------

StockOpeningWindow::StockOpeningWindow(QWidget* parent) : OpeningTreeWindow(parent)
{
    setObjectName(QStringLiteral("Tfrm_kccs"));
    setWindowTitle(QStringLiteral("初始库存数量"));
    resize(1000, 580);
    build(
        [this](ButtonRow* toolbar) {
            toolbar->addLeft(new QLabel(QStringLiteral("仓库名称："), this));
            // The warehouse box begins with a blank entry, which warehouse() reports as 0.
            warehouses_ = NewWarehouseBox(this, QStringLiteral("ckmc"), WarehouseBoxFirst::Blank);
            toolbar->addLeft(warehouses_);
        },
        QStringLiteral("dbgwp"),
        {{QStringLiteral("wp_sfxj"), QStringLiteral("标志"), 40},
         {QStringLiteral("wp_no"), QStringLiteral("物品编号"), 90},
         {QStringLiteral("wp_mc"), QStringLiteral("物品名称"), 150},
         {QStringLiteral("wp_xh"), QStringLiteral("型号"), 90},
         {QStringLiteral("wp_gg"), QStringLiteral("规格"), 100},
         {QStringLiteral("wp_jldw"), QStringLiteral("计量单位"), 70},
         {QStringLiteral("sub_wpsl"), QStringLiteral("数量"), 90, false, false, false, 2},
         {QStringLiteral("sub_wpdj"), QStringLiteral("成本价"), 90, false, false, false, 4},
         {QStringLiteral("sub_wpje"), QStringLiteral("金额"), 110, true, false, false, 2},
         {QStringLiteral("wp_ccbm"), QStringLiteral("编码"), 60},
         {QStringLiteral("ID"), QStringLiteral("ID"), 60}},
        QStringLiteral("wp_sfxj"), QStringLiteral("wp_ccbm"));
    // The right-click menu offers the sheet import, enabled only with the stock opening
    // permission.
    grid()->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid()->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* import = menu.addAction(QStringLiteral("导入库存数量"), this, &StockOpeningWindow::importSheet);
        import->setEnabled(HasApp() && Allowed(QString::fromLatin1(kStockOpeningCommand)));
        menu.exec(grid()->view()->viewport()->mapToGlobal(at));
    });
    // Changing the warehouse reloads the list, because quantities are kept per warehouse.
    connect(warehouses_, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    reload();
}

qint64 StockOpeningWindow::warehouse() const { return ChosenWarehouse(warehouses_); }

bool StockOpeningWindow::chooseWarehouse(qint64 id)
{
    // An id that is not in the box leaves the selection unchanged and returns false. A change of
    // index reloads the list through the signal connected in the constructor.
    const int at = warehouses_->findData(id);
    if (at < 0)
        return false;
    warehouses_->setCurrentIndex(at);
    return true;
}

// The rows depend on the chosen warehouse, the current level and the keyword.
ListQuery StockOpeningWindow::listQuery() const { return StockOpeningListQuery(warehouse(), level(), keyword()->text()); }

bool StockOpeningWindow::openEntry(qint64 id)
{
    // A warehouse must be chosen first, since openings are stored per warehouse and item.
    if (warehouse() == 0) {
        ShowInfo(this, QStringLiteral("没有选择仓库名称"));
        return false;
    }
    StockOpeningDialog dlg(warehouse(), id, this);
    return dlg.exec() == QDialog::Accepted;
}

void StockOpeningWindow::exportExcel() { grid()->exportWithDialog(this); }

void StockOpeningWindow::importSheet()
{
    // Importing needs a chosen warehouse, and the list is reloaded only when rows were actually
    // imported.
    if (warehouse() == 0) {
        ShowInfo(this, QStringLiteral("没有选择仓库名称"));
        return;
    }
    OpeningImportWindow w(warehouse(), this);
    w.exec();
    if (w.imported())
        reload();
}

StockOpeningDialog::StockOpeningDialog(qint64 warehouse, qint64 item, QWidget* parent)
    : EntryWindow(QStringLiteral("Tfrm_wpcsdj"), QStringLiteral("初始数量登记"), parent), warehouse_(warehouse), item_(item)
{
    setSavedMessage(QString());
    QFormLayout* f = addForm();
    QLineEdit* shown = shownField(QStringLiteral("wp_mc"));
    f->addRow(QStringLiteral("物品："), shown);
    quantity_ = numberField(QStringLiteral("sub_wpsl"), 4);
    f->addRow(QStringLiteral("库存数量："), quantity_);
    price_ = numberField(QStringLiteral("sub_wpdj"), 4);
    f->addRow(QStringLiteral("单价："), price_);
    amount_ = shownField(QStringLiteral("sub_wpje"));
    amount_->setAlignment(Qt::AlignRight);
    f->addRow(QStringLiteral("金额："), amount_);
    if (HasApp())
        Guarded(this, [&] {
            // The item is shown as its number and name, and quantity and price start from the
            // stored opening for this warehouse.
            const ItemForm it = LoadItemForm(*App().db, item);
            shown->setText(it.number + QLatin1Char(' ') + it.name);
            const StockOpening o = LoadStockOpening(*App().db, warehouse, item);
            quantity_->setValue(o.quantity);
            price_->setValue(o.price);
        });
    // The amount is computed once after loading, then again each time the quantity or price
    // changes.
    showAmount();
    connect(quantity_, &QDoubleSpinBox::valueChanged, this, &StockOpeningDialog::showAmount);
    connect(price_, &QDoubleSpinBox::valueChanged, this, &StockOpeningDialog::showAmount);
    addSaveButton(QStringLiteral("qd"), QStringLiteral("确定"));
    addCancelButton(QStringLiteral("qx"));
    if (HasApp())
        saveButton()->setEnabled(Allowed(QString::fromLatin1(kStockOpeningCommand)));
    setMinimumWidth(340);
    armGuard();
}

void StockOpeningDialog::showAmount()
{
    // The amount is quantity times price, rounded to kAmountScale and shown with two decimals; for
    // example, 3 × 1.25 shows 3.75.
    amount_->setText(QString::number(Round(quantity_->value() * price_->value(), kAmountScale), 'f', 2));
}

bool StockOpeningDialog::beforeSave()
{
    // Returns true only when the write saved. Errors caught by Guarded, a declined question, or an
    // unsaved write give false.
    bool written = false;
    Guarded(this, [&] {
        const StockOpening o{item_, quantity_->value(), price_->value()};
        written = WriteOpeningAsking(this, QStringLiteral("成本"), [&](bool confirmed) {
            return SetStockOpening(*App().db, App().session, warehouse_, o, confirmed);
        });
    });
    return written;
}

OpeningImportWindow::OpeningImportWindow(qint64 warehouse, QWidget* parent)
    : ImportWindow(QStringLiteral("Tfrm_drkcsl"), QStringLiteral("导入库存数量"), QStringLiteral("Button3"),
                   QStringLiteral("第一行为标题，从第二行起：\nA列 物品编号\nB列 数量\nC列 单价\n\n"
                                  "整个表格检查无误才导入，有错误时一行也不导入。"),
                   180, parent),
      warehouse_(warehouse)
{
    resize(820, 520);
    // The save step runs importRows and is enabled only with the stock opening permission.
    QPushButton* save = addStep(QStringLiteral("Button2"), QStringLiteral("保存"), [this] { importRows(); });
    save->setEnabled(HasApp() && Allowed(QString::fromLatin1(kStockOpeningCommand)));
}

bool OpeningImportWindow::importRows()
{
    // Without a loaded sheet or an application context, nothing happens and false is returned.
    if (!loaded() || !HasApp())
        return false;
    const SheetData rows = sheet();
    QString failure;
    bool written = false;
    // The notice lives only while a write runs, so it is gone before the
    // question or any message shows; the question comes after the check of
    // the whole sheet.
    try {
        written = WriteOpeningAsking(this, QStringLiteral("成本"), [&](bool confirmed) {
            WaitScope wait(QStringLiteral("正在导入,请等待!!!"));
            return ImportOpeningStock(*App().db, App().session, warehouse_, rows, confirmed);
        });
    } catch (const Error& e) {
        failure = e.text();
    } catch (const std::exception& e) {
        failure = QStringLiteral("错误:") + QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        messages()->setPlainText(failure);
        ShowError(this, failure);
        return false;
    }
    if (!written)
        return false;
    // imported_ lets importSheet know whether to reload. The count shown is the size of rows.rows.
    imported_ = true;
    messages()->setPlainText(QStringLiteral("处理成功：导入%1行").arg(rows.rows.size()));
    ShowInfo(this, QStringLiteral("处理成功"));
    return true;
}

// ---- Commands -------------------------------------------------------------------

void OpenUnitOpenings(const QString& unitKind)
{
    if (!HasApp())
        return;
    // The window is modal over the main widget, so the call returns only after it closes.
    UnitOpeningWindow w(unitKind, MainWidget());
    w.exec();
}

void OpenBankOpenings()
{
    if (!HasApp())
        return;
    BankOpeningWindow w(MainWidget());
    w.exec();
}

void OpenStockOpenings()
{
    if (!HasApp())
        return;
    StockOpeningWindow w(MainWidget());
    w.exec();
}

void RegisterOpeningCommands()
{
    // "K" opens the customer receivables window and "G" the supplier payables window, each under
    // its own command.
    RegisterCommand(QString::fromLatin1(kCustomerOpeningCommand), [] { OpenUnitOpenings(QStringLiteral("K")); });
    RegisterCommand(QString::fromLatin1(kSupplierOpeningCommand), [] { OpenUnitOpenings(QStringLiteral("G")); });
    RegisterCommand(QString::fromLatin1(kBankOpeningCommand), [] { OpenBankOpenings(); });
    RegisterCommand(QString::fromLatin1(kStockOpeningCommand), [] { OpenStockOpenings(); });
}

QList<QWidget*> CreateOpeningWindowsForTour(QWidget* parent)
{
    // The windows returned are new, unshown and owned by parent. Without an application context
    // the list is empty.
    if (!HasApp())
        return {};
    QList<QWidget*> out;
    qint64 customer = 0;
    for (const QString& kind : {QStringLiteral("K"), QStringLiteral("G")}) {
        auto* units = new UnitOpeningWindow(kind, parent);
        // Down to the first level whose first row is a unit.
        DrillToItemsForTour(units->grid(), QStringLiteral("dw_sfxj"), 3, [units](int row) { units->drillDown(row); }, FirstRowOnly);
        // Only the first window, the customers, that reaches a unit row at row 0 supplies the unit
        // for the dialog.
        if (customer == 0 && !units->grid()->isEmpty() && !units->isGroup(0))
            customer = units->grid()->value(0, QStringLiteral("ID")).toLongLong();
        out << units;
    }
    // The entry windows only over a row there is (a company without one shows none).
    if (customer != 0)
        out << new UnitOpeningDialog(customer, parent);
    out << new BankOpeningWindow(parent);

    auto* stock = new StockOpeningWindow(parent);
    // Selects the warehouse whose id is 2 if the box lists it; otherwise the blank stays selected.
    stock->chooseWarehouse(2);
    DrillToItemsForTour(stock->grid(), QStringLiteral("wp_sfxj"), 3, [stock](int row) { stock->drillDown(row); }, FirstRowOnly);
    // An item is taken only when row 0 after drilling is not a group.
    const qint64 item = !stock->grid()->isEmpty() && !stock->isGroup(0) ? stock->grid()->value(0, QStringLiteral("ID")).toLongLong() : 0;
    out << stock;
    // The stock dialog needs both an item and a chosen warehouse.
    if (item != 0 && stock->warehouse() != 0)
        out << new StockOpeningDialog(stock->warehouse(), item, parent);

    // The import window is made even when no warehouse is chosen, in which case it gets 0.
    auto* import = new OpeningImportWindow(stock->warehouse(), parent);
    // The sample sheet is written to the temporary directory and loaded. A failure is reported
    // through Guarded on parent, and the window is still returned.
    const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(QStringLiteral("hanlin-opening-tour.xlsx"));
    Guarded(parent, [&] {
        WriteXlsx(path, {{QStringLiteral("物品编号"), QStringLiteral("数量"), QStringLiteral("单价")},
                         {{QStringLiteral("M001"), 120LL, 60.2}, {QStringLiteral("M002"), 300LL, 22.75}, {QStringLiteral("E003"), 40LL, 31.5}}});
        import->loadFile(path);
    });
    out << import;
    return out;
}

}  // namespace hl
