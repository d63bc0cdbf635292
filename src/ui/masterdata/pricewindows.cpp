/*
 * Holds the customer and supplier price windows, all chosen by a side string. PriceListWindow
 * lists units on the left and the current unit's prices on the right; for suppliers a second tab
 * searches prices by item over all suppliers. Adding or editing a price opens PriceEntryWindow
 * modally, and the list reloads and relocates on the saved id. The pop-up reaches MarkupDialog
 * through AskMarkupRate and PriceImportWindow through OpenPriceImport. The free functions at the
 * end open each window, register the menu commands, and build every window unshown for the
 * screenshot tour.
 */
#include "masterdata/pricewindows.h"

#include "common/appcontext.h"
#include "common/commands.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/entrywindow.h"
#include "common/hostedwindow.h"
#include "common/messages.h"
#include "data/toolkit.h"
#include "masterdata/itemwindows.h"
#include "masterdata/prices.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

namespace {

// Any side other than PriceSide::Supplier, including an unknown string, gets the customer rules.
bool customer(const QString& side) { return side != PriceSide::Supplier; }

void load(QWidget* parent, DataGrid* grid, const ListQuery& q)
{
    // Without an application context the grid is left as it was; load errors are handled by
    // Guarded.
    if (HasApp())
        Guarded(parent, [&] { grid->load(*App().db, q.sql, q.values); });
}

// Keys the windows need but do not show, after the shown columns.
void withKeys(DataGrid* grid, QList<GridColumn> columns, const QStringList& keys)
{
    // Example: 13 shown price columns plus the keys id and khlb give columns 0–14, and 13 and 14
    // are hidden. Each key column is titled with its own field name. The list is taken by value,
    // so the caller's list is unchanged.
    const int shown = int(columns.size());
    for (const QString& k : keys)
        columns << GridColumn{k, k, 10};
    grid->setColumns(columns);
    for (int i = shown; i < columns.size(); ++i)
        grid->view()->setColumnHidden(i, true);
}

QList<qint64> idsOf(const QStringList& values)
{
    // Only positive numbers are kept. QString::toLongLong gives 0 for text it cannot read, so
    // "12", "", "abc" and "-3" give just [12].
    QList<qint64> ids;
    for (const QString& v : values)
        if (v.toLongLong() > 0)
            ids << v.toLongLong();
    return ids;
}

QList<GridColumn> priceColumns(const QString& side)
{
    // Both sides have 13 columns. The customer list starts with the date and shows the description
    // and the buyer's part number. The supplier list shows the specification and tax rate and puts
    // the date near the end.
    if (customer(side))
        return {GridColumn{QStringLiteral("djrq"), QStringLiteral("登记日期"), 90},   GridColumn{QStringLiteral("wp_no"), QStringLiteral("商品编号"), 100},
                GridColumn{QStringLiteral("wp_mc"), QStringLiteral("商品名称"), 140}, GridColumn{QStringLiteral("wp_xh"), QStringLiteral("型号"), 100},
                GridColumn{QStringLiteral("wp_jldw"), QStringLiteral("计量单位"), 60}, GridColumn{QStringLiteral("zqdj"), QStringLiteral("浮动前单价"), 80},
                GridColumn{QStringLiteral("zkl"), QStringLiteral("浮动率"), 60},     GridColumn{QStringLiteral("wpdj"), QStringLiteral("单价"), 80},
                GridColumn{QStringLiteral("wpbhsdj"), QStringLiteral("不含税单价"), 80}, GridColumn{QStringLiteral("wp_bz"), QStringLiteral("产品描述"), 120},
                GridColumn{QStringLiteral("xflh"), QStringLiteral("需方料号"), 90},  GridColumn{QStringLiteral("bz"), QStringLiteral("备注"), 100},
                GridColumn{QStringLiteral("ly"), QStringLiteral("来源"), 50}};
    return {GridColumn{QStringLiteral("wp_no"), QStringLiteral("物品编号"), 100},  GridColumn{QStringLiteral("wp_mc"), QStringLiteral("物品名称"), 140},
            GridColumn{QStringLiteral("wp_xh"), QStringLiteral("型号"), 100},      GridColumn{QStringLiteral("wp_gg"), QStringLiteral("规格"), 100},
            GridColumn{QStringLiteral("wp_jldw"), QStringLiteral("计量单位"), 60}, GridColumn{QStringLiteral("zqdj"), QStringLiteral("折前单价"), 80},
            GridColumn{QStringLiteral("zkl"), QStringLiteral("折扣率"), 60},       GridColumn{QStringLiteral("wpdj"), QStringLiteral("含税单价"), 80},
            GridColumn{QStringLiteral("wpsl"), QStringLiteral("税率"), 50},        GridColumn{QStringLiteral("wpbhsdj"), QStringLiteral("不含税单价"), 80},
            GridColumn{QStringLiteral("djrq"), QStringLiteral("日期"), 90},        GridColumn{QStringLiteral("bz"), QStringLiteral("备注"), 100},
            GridColumn{QStringLiteral("ly"), QStringLiteral("来源"), 50}};
}

// ---- entry -------------------------------------------------------------------------

class PriceEntryWindow : public EntryWindow {
public:
    // The window name follows the side. The customer side passes no title here and takes the unit
    // name as title once the entry is loaded.
    PriceEntryWindow(const QString& side, qint64 unitId, qint64 id, QWidget* parent)
        : EntryWindow(customer(side) ? QStringLiteral("Tfrm_khwpdj") : QStringLiteral("Tfrm_gyswpdj"),
                      customer(side) ? QString() : QStringLiteral("客户物品价格"), parent),
          side_(side)
    {
        // A positive id loads that price; otherwise a new entry is started for unitId and the
        // side.
        if (HasApp())
            Guarded(this, [&] { entry_ = id > 0 ? LoadPriceEntry(*App().db, id) : NewPriceEntry(*App().db, unitId, side); });
        if (customer(side))
            setWindowTitle(entry_.unitName);
        setMinimumWidth(440);
        const bool c = customer(side);
        QFormLayout* form = addForm();
        unit_ = shownField(QStringLiteral("dwmc"));
        number_ = shownField(QStringLiteral("wp_no"));
        name_ = textField(QStringLiteral("wp_mc"), 100);
        model_ = textField(QStringLiteral("wp_xh"), 100);
        standard_ = textField(QStringLiteral("wp_gg"), 100);
        measure_ = textField(QStringLiteral("wp_jldw"), 20);
        base_ = numberField(QStringLiteral("zqdj"), 4);
        // Customers enter a floating rate with 2 decimals that may go down to -100; suppliers
        // enter a discount rate with 4 decimals and a minimum of 0.
        adjustment_ = numberField(QStringLiteral("zkl"), c ? 2 : 4);
        adjustment_->setMinimum(c ? -100 : 0);
        // The tax-inclusive price and the price before tax are shown as text and are filled only
        // from the entry, never typed in.
        price_ = shownField(QStringLiteral("wpdj"));
        rate_ = numberField(QStringLiteral("wpsl"), 2);
        exTax_ = shownField(QStringLiteral("wpbhsdj"));
        exTax_->setEnabled(false);
        date_ = dateField(QStringLiteral("djrq"));
        part_ = textField(QStringLiteral("xflh"), 20);
        remark_ = textField(QStringLiteral("bz"), 40);
        notes_ = memoField(QStringLiteral("cpzy"));
        form->addRow(c ? QStringLiteral("客户名称：") : QStringLiteral("供应商名称："), unit_);
        form->addRow(QStringLiteral("物品编号："), number_);
        form->addRow(QStringLiteral("物品名称："), withButton(name_, QStringLiteral("xzwp"), QStringLiteral("..."), [this] { pickItem(); }));
        form->addRow(QStringLiteral("型号："), model_);
        form->addRow(QStringLiteral("规格："), standard_);
        form->addRow(QStringLiteral("计量单位："), measure_);
        form->addRow(c ? QStringLiteral("单价：") : QStringLiteral("折前单价："), base_);
        form->addRow(c ? QStringLiteral("浮动率：") : QStringLiteral("折扣率："), adjustment_);
        form->addRow(c ? QStringLiteral("浮动含税单价：") : QStringLiteral("含税单价："), price_);
        form->addRow(QStringLiteral("税率："), rate_);
        form->addRow(c ? QStringLiteral("浮动不含税单价：") : QStringLiteral("不含税单价："), exTax_);
        form->addRow(QStringLiteral("登记日期："), date_);
        form->addRow(c ? QStringLiteral("需方料号：") : QStringLiteral("供方料号："), part_);
        form->addRow(QStringLiteral("产品描述："), remark_);
        auto* pages = new QTabWidget(this);
        pages->addTab(notes_, QStringLiteral("备注"));
        body()->addWidget(pages);
        addSaveButton(QStringLiteral("bc"));
        addCancelButton(QStringLiteral("gb"), QStringLiteral("关闭"));

        // The fields are filled before the recompute connections exist.
        show(entry_);
        // Finishing an edit of the base price, rate or tax rate recomputes the two derived prices.
        for (QDoubleSpinBox* f : {base_, adjustment_, rate_})
            connect(f, &QDoubleSpinBox::editingFinished, this, [this] { recompute(); });
        armGuard();
    }

protected:
    qint64 saveRecord() override
    {
        // take() runs first, so the save sees what is on the form. The price fields are not read
        // back, so the saved prices are the ones last computed.
        take();
        Database& db = *App().db;
        return customer(side_) ? SaveCustomerPrice(db, App().session, entry_) : SaveSupplierPrice(db, App().session, entry_);
    }

private:
    void show(const PriceEntry& e)
    {
        unit_->setText(e.unitName);
        number_->setText(e.itemNumber);
        name_->setText(e.itemName);
        model_->setText(e.model);
        standard_->setText(e.standard);
        measure_->setText(e.measureUnit);
        base_->setValue(e.basePrice);
        adjustment_->setValue(e.adjustment);
        // Shown with up to 12 significant digits and no fixed decimals, e.g. 12.5 shows as "12.5".
        price_->setText(QString::number(e.price, 'g', 12));
        rate_->setValue(e.taxRate);
        exTax_->setText(QString::number(e.priceWithoutTax, 'g', 12));
        // An entry without a valid date shows today's date, and take stores that date on save.
        date_->setDate(e.date.isValid() ? e.date : QDate::currentDate());
        part_->setText(e.partNumber);
        remark_->setText(e.remark);
        notes_->setPlainText(e.notes);
        // A chosen item is shown, not retyped.
        for (QLineEdit* f : {name_, model_, standard_, measure_})
            f->setReadOnly(e.itemId > 0);
    }
    // Unit, item number and the two computed prices are not read back; they keep the entry's
    // values from load, pickItem or recompute.
    void take()
    {
        entry_.itemName = name_->text();
        entry_.model = model_->text();
        entry_.standard = standard_->text();
        entry_.measureUnit = measure_->text();
        entry_.basePrice = base_->value();
        entry_.adjustment = adjustment_->value();
        entry_.taxRate = rate_->value();
        entry_.date = date_->date();
        entry_.partNumber = part_->text();
        entry_.remark = remark_->text();
        entry_.notes = notes_->toPlainText();
    }
    void recompute()
    {
        take();
        // The customer price is computed against the database under Guarded; the supplier price
        // needs only the entry.
        if (customer(side_))
            Guarded(this, [&] { ComputeCustomerPrice(*App().db, entry_); });
        else
            ComputeSupplierPrice(entry_);
        // The rate is written back as well as the two prices, since the computation may change it.
        adjustment_->setValue(entry_.adjustment);
        price_->setText(QString::number(entry_.price, 'g', 12));
        exTax_->setText(QString::number(entry_.priceWithoutTax, 'g', 12));
    }
    void pickItem()
    {
        // An item can be picked only for an entry not yet saved (id 0 or less) and with an
        // application context.
        if (entry_.id > 0 || !HasApp())
            return;
        const QList<qint64> ids = ChooseItems(this);
        if (ids.isEmpty())
            return;
        // The typed values are taken before the item changes, so show() redisplays them along with
        // the item's names.
        take();
        // With several items chosen, only the last is used.
        entry_.itemId = ids.last();
        Guarded(this, [&] { FillPriceNames(*App().db, entry_); });
        show(entry_);
        base_->setFocus();
    }

    QString side_;
    PriceEntry entry_;
    QLineEdit *unit_, *number_, *name_, *model_, *standard_, *measure_, *price_, *exTax_, *part_, *remark_;
    QDoubleSpinBox *base_, *adjustment_, *rate_;
    QDateEdit* date_;
    QPlainTextEdit* notes_;
};

// ---- markup --------------------------------------------------------------------------

class MarkupDialog : public QDialog {
public:
    explicit MarkupDialog(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("Tfrm_fdldz"));
        setWindowTitle(QStringLiteral("调整浮动率"));
        // The rate is returned as raw text, starting at "0"; AskMarkupRate gives a null string
        // when the dialog is cancelled.
        rate_ = new QLineEdit(QStringLiteral("0"), this);
        rate_->setObjectName(QStringLiteral("fdl"));
        auto* layout = new QVBoxLayout(this);
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("浮动率："), rate_);
        layout->addLayout(form);
        AddOkCancelRow(this, layout);
    }
    QString text() const { return rate_->text(); }

private:
    QLineEdit* rate_;
};

// ---- import --------------------------------------------------------------------------

// The first sheet of the chosen workbook names the sheets to import; the
// ticked ones are imported together in one action.
class PriceImportWindow : public QDialog {
public:
    explicit PriceImportWindow(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("Tfrm_jgdr"));
        setWindowTitle(QStringLiteral("价格导入"));
        resize(460, 380);
        date_ = new QDateEdit(QDate::currentDate(), this);
        date_->setObjectName(QStringLiteral("drrq"));
        date_->setCalendarPopup(true);
        date_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // The import date starts as today and is then replaced by the server's date when that can
        // be read.
        if (HasApp())
            Guarded(this, [&] { date_->setDate(TKVRTOOL::ServerDate(*App().db)); });
        tax_ = new QCheckBox(QStringLiteral("含税否"), this);
        tax_->setObjectName(QStringLiteral("hsf"));
        file_ = new QLabel(this);
        sheets_ = new QListWidget(this);
        sheets_->setObjectName(QStringLiteral("sheets"));
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("导入日期："), date_);
        form->addRow(QString(), tax_);
        form->addRow(QStringLiteral("工作簿："), file_);
        auto* buttons = new ButtonRow(this);
        QPushButton* choose = buttons->add(QStringLiteral("xz"), QStringLiteral("选择"));
        QPushButton* all = buttons->add(QStringLiteral("qx"), QStringLiteral("全选"));
        QPushButton* none = buttons->add(QStringLiteral("qf"), QStringLiteral("全反"));
        QPushButton* run = buttons->addRight(QStringLiteral("dr"), QStringLiteral("导入"));
        QPushButton* close = buttons->addRight(QStringLiteral("gb"), QStringLiteral("关闭"));
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addWidget(new QLabel(QStringLiteral("工作表："), this));
        layout->addWidget(sheets_, 1);
        layout->addLayout(buttons);
        connect(choose, &QPushButton::clicked, this, [this] {
            const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("选择工作簿"), QString(), QStringLiteral("Excel (*.xlsx *.xls)"));
            if (!f.isEmpty())
                setWorkbook(f);
        });
        connect(all, &QPushButton::clicked, this, [this] { tickAll(Qt::Checked); });
        connect(none, &QPushButton::clicked, this, [this] { tickAll(Qt::Unchecked); });
        connect(run, &QPushButton::clicked, this, [this] { import(); });
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
    }

    void setWorkbook(const QString& path)
    {
        QStringList names;
        // If the sheet names cannot be read, the previous workbook and its sheet list stay as they
        // were.
        if (!Guarded(this, [&] { names = PriceWorkbookSheetNames(path); }))
            return;
        path_ = path;
        file_->setText(QFileInfo(path).fileName());
        sheets_->clear();
        for (const QString& n : names) {
            auto* item = new QListWidgetItem(n, sheets_);
            // Each listed sheet gets a check box, all unchecked to begin with.
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    bool imported() const { return imported_; }

private:
    void tickAll(Qt::CheckState state)
    {
        for (int i = 0; i < sheets_->count(); ++i)
            sheets_->item(i)->setCheckState(state);
    }
    void import()
    {
        QStringList chosen;
        for (int i = 0; i < sheets_->count(); ++i)
            if (sheets_->item(i)->checkState() == Qt::Checked)
                chosen << sheets_->item(i)->text();
        // With no sheet ticked nothing happens and the dialog stays open.
        if (chosen.isEmpty() || !HasApp())
            return;
        PriceImportResult r;
        {
            // The wait scope sits in its own block, so it ends before the result message is shown,
            // also when the import fails.
            WaitScope wait(QStringLiteral("正在导入处理，请稍候!!!"));
            if (!Guarded(this,
                         [&] { r = ImportPriceWorkbook(*App().db, App().session, path_, chosen, date_->date(), tax_->isChecked()); }))
                return;
        }
        // imported() is true only after an import that succeeded; OpenPriceImport returns it.
        imported_ = true;
        ShowInfo(this, QStringLiteral("导入成功：%1 条价格").arg(r.rows));
        accept();
    }

    QDateEdit* date_;
    QCheckBox* tax_;
    QLabel* file_;
    QListWidget* sheets_;
    QString path_;
    bool imported_ = false;
};

// ---- chooser and query ---------------------------------------------------------------

class PriceChooser : public QDialog {
public:
    PriceChooser(qint64 unitId, QWidget* parent) : QDialog(parent), unit_(unitId)
    {
        setObjectName(QStringLiteral("Tfrm_khwpsel"));
        setWindowTitle(QStringLiteral("供选客户物料"));
        resize(820, 480);
        text_ = new QLineEdit(this);
        text_->setObjectName(QStringLiteral("cz"));
        grid_ = new DataGrid(this);
        grid_->setObjectName(QStringLiteral("grid"));
        withKeys(grid_,
                 {GridColumn{QStringLiteral("wp_no"), QStringLiteral("物品编号"), 100}, GridColumn{QStringLiteral("wp_mc"), QStringLiteral("物品名称"), 140},
                  GridColumn{QStringLiteral("wp_xh"), QStringLiteral("型号"), 100}, GridColumn{QStringLiteral("wp_gg"), QStringLiteral("规格"), 100},
                  GridColumn{QStringLiteral("wp_jldw"), QStringLiteral("单位"), 50}, GridColumn{QStringLiteral("xflh"), QStringLiteral("需方料号"), 90},
                  GridColumn{QStringLiteral("wpdj"), QStringLiteral("单价"), 70}, GridColumn{QStringLiteral("wpsl"), QStringLiteral("税率"), 50},
                  GridColumn{QStringLiteral("wpbhsdj"), QStringLiteral("不含税单价"), 80}, GridColumn{QStringLiteral("djrq"), QStringLiteral("日期"), 90}},
                 {QStringLiteral("id")});
        // Extended selection lets several prices be taken at once.
        grid_->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
        auto* buttons = new ButtonRow(this);
        buttons->addLeft(new QLabel(QStringLiteral("物品编号、物品名称、型号、规格、需方料号："), this));
        buttons->addLeft(text_);
        QPushButton* find = buttons->add(QStringLiteral("cz"), QStringLiteral("查找"));
        QPushButton* pick = buttons->addRight(QStringLiteral("xz"), QStringLiteral("选中"));
        QPushButton* cancel = buttons->addRight(QStringLiteral("qx"), QStringLiteral("取消"));
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(buttons);
        layout->addWidget(grid_, 1);
        connect(find, &QPushButton::clicked, this, [this] { reload(); });
        connect(text_, &QLineEdit::returnPressed, this, [this] { reload(); });
        connect(pick, &QPushButton::clicked, this, [this] { choose(); });
        connect(grid_, &DataGrid::rowActivated, this, [this](int) { choose(); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        reload();
    }
    QList<qint64> chosen() const { return chosen_; }

private:
    void reload() { load(this, grid_, PriceChooserQuery(unit_, text_->text())); }
    void choose()
    {
        // An empty list shows a message and keeps the dialog open.
        if (grid_->isEmpty()) {
            ShowInfo(this, QStringLiteral("没有可选的记录"));
            return;
        }
        // The selected rows' ids come first; with no selection the current row is taken. With
        // neither, the dialog still accepts with an empty list.
        chosen_ = idsOf(grid_->selectedValues(QStringLiteral("id")));
        if (chosen_.isEmpty() && grid_->currentRow() >= 0)
            chosen_ << grid_->currentValue(QStringLiteral("id")).toLongLong();
        accept();
    }
    qint64 unit_;
    QLineEdit* text_;
    DataGrid* grid_;
    QList<qint64> chosen_;
};

class PriceQueryWindow : public QDialog {
public:
    explicit PriceQueryWindow(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("Tfrm_jgcx"));
        setWindowTitle(QStringLiteral("客户价格"));
        resize(760, 460);
        customer_ = new QLineEdit(this);
        customer_->setObjectName(QStringLiteral("khmc"));
        model_ = new QLineEdit(this);
        model_->setObjectName(QStringLiteral("xhgg"));
        grid_ = new DataGrid(this);
        grid_->setObjectName(QStringLiteral("grid"));
        grid_->setColumns({GridColumn{QStringLiteral("dw_mc"), QStringLiteral("单位名称"), 160},
                           GridColumn{QStringLiteral("hsf"), QStringLiteral("含税否"), 50, false, false, true},
                           GridColumn{QStringLiteral("wp_mc"), QStringLiteral("物品名称"), 140},
                           GridColumn{QStringLiteral("wp_xh"), QStringLiteral("型号规格"), 120},
                           GridColumn{QStringLiteral("wp_jldw"), QStringLiteral("计量单位"), 60},
                           GridColumn{QStringLiteral("wpdj"), QStringLiteral("单价"), 80, false, false, false, 1}});
        auto* buttons = new ButtonRow(this);
        buttons->addLeft(new QLabel(QStringLiteral("客户名称或助记码："), this));
        buttons->addLeft(customer_);
        buttons->addLeft(new QLabel(QStringLiteral("型号规格："), this));
        buttons->addLeft(model_);
        QPushButton* find = buttons->add(QStringLiteral("cz"), QStringLiteral("查找"));
        QPushButton* excel = buttons->add(QStringLiteral("dc"), QStringLiteral("导出EXCEL"));
        QPushButton* quit = buttons->addRight(QStringLiteral("tc"), QStringLiteral("退出"));
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(buttons);
        layout->addWidget(grid_, 1);
        // Enter in the customer box moves to the model box, and Enter there runs the search.
        connect(customer_, &QLineEdit::returnPressed, model_, qOverload<>(&QWidget::setFocus));
        connect(model_, &QLineEdit::returnPressed, this, [this] { search(); });
        connect(find, &QPushButton::clicked, this, [this] { search(); });
        connect(excel, &QPushButton::clicked, this, [this] { grid_->exportWithDialog(this); });
        connect(quit, &QPushButton::clicked, this, &QDialog::reject);
        // The query runs once on opening with both boxes empty.
        search();
    }

private:
    void search() { load(this, grid_, PriceSearchQuery(customer_->text(), model_->text())); }
    QLineEdit *customer_, *model_;
    DataGrid* grid_;
};

// ---- the lists -----------------------------------------------------------------------

class PriceListWindow : public HostedWindow {
public:
    explicit PriceListWindow(const QString& side, QWidget* parent = nullptr)
        : HostedWindow(customer(side) ? QStringLiteral("Tfrm_khwpzl") : QStringLiteral("Tfrm_gyswjgl"),
                       customer(side) ? QStringLiteral("客户商品单价") : QStringLiteral("供应商物料价格"), parent),
          side_(side)
    {
        const bool c = customer(side);
        auto* buttons = new ButtonRow(this);
        QPushButton* add = buttons->add(QStringLiteral("xz"), QStringLiteral("新增.&A"));
        QPushButton* edit = buttons->add(QStringLiteral("bj"), QStringLiteral("编辑.&E"));
        QPushButton* del = buttons->add(QStringLiteral("sc"), QStringLiteral("删除"));
        QPushButton* excel = buttons->add(QStringLiteral("dc"), QStringLiteral("导出Excel"));
        QPushButton* quit = buttons->addRight(QStringLiteral("fh"), QStringLiteral("返回"));

        unitText_ = new QLineEdit(this);
        unitText_->setObjectName(QStringLiteral("dwmc"));
        units_ = new DataGrid(this);
        units_->setObjectName(QStringLiteral("units"));
        // The unit grid keeps its id in a hidden column, which unitId reads.
        withKeys(units_,
                 {GridColumn{QStringLiteral("dw_no"), QStringLiteral("单位编号"), 70}, GridColumn{QStringLiteral("dw_mc"), QStringLiteral("单位名称"), 170},
                  GridColumn{QStringLiteral("dw_hsf"), QStringLiteral("含税否"), 50, false, false, true}},
                 {QStringLiteral("id")});
        auto* unitFind = MakeButton(this, QStringLiteral("czdw"), QStringLiteral("查找"));
        auto* left = new QWidget(this);
        auto* lv = new QVBoxLayout(left);
        lv->setContentsMargins(0, 0, 0, 0);
        auto* lh = new QHBoxLayout;
        lh->addWidget(new QLabel(c ? QStringLiteral("客户名称：") : QStringLiteral("供应商："), left));
        lh->addWidget(unitText_, 1);
        lh->addWidget(unitFind);
        lv->addLayout(lh);
        lv->addWidget(units_, 1);

        itemText_ = new QLineEdit(this);
        itemText_->setObjectName(QStringLiteral("wpmc"));
        prices_ = new DataGrid(this);
        prices_->setObjectName(QStringLiteral("grid"));
        // khlb is kept hidden beside id so editPrice can tell which side a row was entered for.
        withKeys(prices_, priceColumns(side), {QStringLiteral("id"), QStringLiteral("khlb")});
        prices_->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
        auto* itemFind = MakeButton(this, QStringLiteral("czwp"), QStringLiteral("查找"));
        auto* right = new QWidget(this);
        auto* rv = new QVBoxLayout(right);
        rv->setContentsMargins(0, 0, 0, 0);
        auto* rh = new QHBoxLayout;
        rh->addWidget(new QLabel(QStringLiteral("商品名称、型号规格："), right));
        rh->addWidget(itemText_, 1);
        rh->addWidget(itemFind);
        rv->addLayout(rh);
        rv->addWidget(prices_, 1);

        auto* split = new QSplitter(this);
        split->addWidget(left);
        split->addWidget(right);
        split->setStretchFactor(1, 3);
        split->setSizes({330, 770});
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(buttons);
        if (c) {
            layout->addWidget(split, 1);
        } else {
            // Suppliers: the second page finds prices by item over all suppliers.
            pages_ = new QTabWidget(this);
            pages_->addTab(split, QStringLiteral("按供应商查找"));
            auto* byItem = new QWidget(pages_);
            auto* bv = new QVBoxLayout(byItem);
            searchText_ = new QLineEdit(byItem);
            searchText_->setObjectName(QStringLiteral("wpcz"));
            auto* bh = new QHBoxLayout;
            bh->addWidget(new QLabel(QStringLiteral("物品名称、型号规格："), byItem));
            bh->addWidget(searchText_, 1);
            auto* searchFind = MakeButton(byItem, QStringLiteral("czwp2"), QStringLiteral("查找"));
            bh->addWidget(searchFind);
            search_ = new DataGrid(byItem);
            search_->setObjectName(QStringLiteral("search"));
            // The search grid puts the supplier name first, then the supplier price columns, with
            // id hidden.
            withKeys(search_, QList<GridColumn>{GridColumn{QStringLiteral("dw_mc"), QStringLiteral("供应商"), 140}} + priceColumns(side),
                     {QStringLiteral("id")});
            bv->addLayout(bh);
            bv->addWidget(search_, 1);
            pages_->addTab(byItem, QStringLiteral("按物品信息查找"));
            layout->addWidget(pages_, 1);
            // This tab's search is separate from the unit list and goes over all suppliers.
            connect(searchFind, &QPushButton::clicked, this, [this] { load(this, search_, SupplierPricesByItemQuery(searchText_->text())); });
            connect(searchText_, &QLineEdit::returnPressed, searchFind, &QPushButton::click);
        }
        // Only the price grid is the one whose layout is stored in the window's settings.
        setSettingsGrid(prices_);

        // The pop-up of the price grid.
        prices_->view()->setContextMenuPolicy(Qt::CustomContextMenu);
        // The pop-up is built each time it opens. Only customers get the two markup commands and
        // the import; both sides get batch delete and export.
        connect(prices_->view(), &QWidget::customContextMenuRequested, this, [this, c](const QPoint& at) {
            QMenu menu(this);
            if (c) {
                menu.addAction(QStringLiteral("全部更改价格"), this, [this] { markup(true); });
                menu.addAction(QStringLiteral("选择更改价格"), this, [this] { markup(false); });
            }
            menu.addAction(QStringLiteral("批量删除"), this, [this] { deleteSelected(); });
            if (c)
                menu.addAction(QStringLiteral("导入"), this, [this] {
                    // An import may add units, so the unit list is reloaded, and that reloads the
                    // prices too.
                    if (OpenPriceImport(this))
                        reloadUnits();
                });
            menu.addAction(QStringLiteral("导出Excel"), this, [this] { prices_->exportWithDialog(this); });
            menu.exec(prices_->view()->viewport()->mapToGlobal(at));
        });

        connect(add, &QPushButton::clicked, this, [this] { addPrice(); });
        connect(edit, &QPushButton::clicked, this, [this] { editPrice(); });
        connect(prices_, &DataGrid::rowActivated, this, [this](int) { editPrice(); });
        connect(del, &QPushButton::clicked, this, [this] { deletePrice(); });
        connect(excel, &QPushButton::clicked, this, [this] { prices_->exportWithDialog(this); });
        connect(quit, &QPushButton::clicked, this, &QWidget::close);
        connect(unitFind, &QPushButton::clicked, this, [this] { reloadUnits(); });
        connect(unitText_, &QLineEdit::returnPressed, this, [this] { reloadUnits(); });
        connect(itemFind, &QPushButton::clicked, this, [this] { reloadPrices(); });
        connect(itemText_, &QLineEdit::returnPressed, this, [this] { reloadPrices(); });
        // Moving to another unit lists that unit's prices, filtered by the item text.
        connect(units_, &DataGrid::currentRowChanged, this, [this](int) { reloadPrices(); });
        reloadUnits();
    }

    DataGrid* units() const { return units_; }
    DataGrid* prices() const { return prices_; }
    QTabWidget* pages() const { return pages_; }

private:
    // With no current unit this gives 0, which addPrice refuses and which is passed to the price
    // query as it stands.
    qint64 unitId() const { return units_->currentRow() >= 0 ? units_->currentValue(QStringLiteral("id")).toLongLong() : 0; }
    // The customer list has no tabs, so it always counts as on the first page; the supplier list's
    // commands work only on the "按供应商查找" tab.
    bool onFirstPage() const { return !pages_ || pages_->currentIndex() == 0; }

    void reloadUnits()
    {
        load(this, units_, PriceUnitsQuery(side_, unitText_->text()));
        // A current unit is chosen only when none is set yet, so a reload keeps the selected row
        // where the grid keeps it.
        if (!units_->isEmpty() && units_->currentRow() < 0)
            units_->setCurrentRow(0);
        reloadPrices();
    }
    void reloadPrices(qint64 locateId = 0)
    {
        load(this, prices_, UnitPricesQuery(unitId(), itemText_->text()));
        // Relocating on an id that is not listed is handled under Guarded; locateId 0 leaves the
        // cursor to the reload.
        if (locateId)
            Guarded(this, [&] { prices_->locate(QStringLiteral("id"), locateId); });
    }
    void addPrice()
    {
        if (!onFirstPage())
            return;
        const qint64 unit = unitId();
        if (!unit) {
            ShowInfo(this, QStringLiteral("请先选择单位"));
            return;
        }
        // A saved entry returns its id, and the list reloads and moves to that row.
        if (const qint64 id = OpenPriceEntry(this, side_, unit, 0))
            reloadPrices(id);
    }
    void editPrice()
    {
        if (!onFirstPage() || prices_->currentRow() < 0)
            return;
        const qint64 id = prices_->currentValue(QStringLiteral("id")).toLongLong();
        // A row keeps the rules of the side it was entered for.
        const QString side = prices_->currentValue(QStringLiteral("khlb")).toString() == PriceSide::Supplier ? PriceSide::Supplier : side_;
        if (OpenPriceEntry(this, side, unitId(), id))
            reloadPrices(id);
    }
    void deletePrice()
    {
        // The delete asks first; Confirm returning false leaves everything unchanged.
        if (!onFirstPage() || prices_->currentRow() < 0 || !Confirm(this, QStringLiteral("删除当前记录吗")))
            return;
        const qint64 id = prices_->currentValue(QStringLiteral("id")).toLongLong();
        if (Guarded(this, [&] { DeletePrice(*App().db, App().session, id); }))
            reloadPrices();
    }
    void deleteSelected()
    {
        const QList<qint64> ids = idsOf(prices_->selectedValues(QStringLiteral("id")));
        // Nothing is asked or deleted when no selected row has a positive id.
        if (ids.isEmpty() || !Confirm(this, QStringLiteral("确定批量删除吗?")))
            return;
        if (Guarded(this, [&] { DeletePrices(*App().db, App().session, ids); })) {
            reloadPrices();
            ShowInfo(this, QStringLiteral("删除成功"));
        }
    }
    void markup(bool all)
    {
        QList<qint64> ids;
        if (all) {
            // "全部更改价格" first fetches every row, so the markup reaches all listed prices and not
            // only those already loaded into the view.
            if (!Guarded(this, [&] { prices_->fetchAll(); }))
                return;
            for (int r = 0; r < prices_->model()->rowCount(); ++r)
                ids << prices_->value(r, QStringLiteral("id")).toLongLong();
        } else {
            ids = idsOf(prices_->selectedValues(QStringLiteral("id")));
        }
        if (ids.isEmpty())
            return;
        const QString rate = AskMarkupRate(this);
        // A cancelled rate dialog gives a null string, and nothing is changed.
        if (rate.isNull())
            return;
        if (Guarded(this, [&] { ApplyMarkup(*App().db, App().session, ids, rate); })) {
            ShowInfo(this, QStringLiteral("设置成功!!"));
            // After a successful markup the item filter is cleared, so the reload lists all of the
            // unit's prices.
            itemText_->clear();
            reloadPrices();
        }
    }

    QString side_;
    QLineEdit* unitText_;
    QLineEdit* itemText_;
    DataGrid* units_;
    DataGrid* prices_;
    QTabWidget* pages_ = nullptr;
    QLineEdit* searchText_ = nullptr;
    DataGrid* search_ = nullptr;
};

}  // namespace

void OpenPriceList(const QString& side)
{
    // Without an application context no list is opened.
    if (HasApp())
        HostWindow(new PriceListWindow(side));
}

qint64 OpenPriceEntry(QWidget* parent, const QString& side, qint64 unitId, qint64 id)
{
    // The entry window runs modally on the stack; its savedId is returned whether or not the
    // dialog was accepted.
    PriceEntryWindow w(side, unitId, id, parent);
    w.exec();
    return w.savedId();
}

QString AskMarkupRate(QWidget* parent)
{
    MarkupDialog d(parent);
    return d.exec() == QDialog::Accepted ? d.text() : QString();
}

bool OpenPriceImport(QWidget* parent)
{
    PriceImportWindow w(parent);
    w.exec();
    return w.imported();
}

QList<qint64> ChoosePrices(QWidget* parent, qint64 unitId)
{
    // A cancelled chooser gives an empty list, as does accepting with nothing selected or current.
    PriceChooser w(unitId, parent);
    return w.exec() == QDialog::Accepted ? w.chosen() : QList<qint64>{};
}

void OpenPriceQuery(QWidget* parent)
{
    PriceQueryWindow w(parent);
    w.exec();
}

void RegisterPriceCommands()
{
    // Each command name opens one window: the customer price list, the supplier price list, and
    // the customer price query over the main widget.
    RegisterCommand(QStringLiteral("act_khwj_ok"), [] { OpenPriceList(PriceSide::Customer); });
    RegisterCommand(QStringLiteral("act_gyswj_ok"), [] { OpenPriceList(PriceSide::Supplier); });
    RegisterCommand(QStringLiteral("act_khjgcz_ok"), [] { OpenPriceQuery(MainWidget()); });
}

QList<QWidget*> CreatePriceWindowsForTour(QWidget* parent)
{
    QList<QWidget*> out;
    qint64 customerId = 0, supplierId = 0, priceId = 0;
    // The sample ids stay 0 when there is no application context or the lookup fails. The entry
    // windows then start new entries and the chooser queries unit 0.
    if (HasApp())
        Guarded(parent, [&] {
            const PriceSamples samples = FirstPriceSamples(*App().db);
            customerId = samples.customer;
            supplierId = samples.supplier;
            priceId = samples.price;
        });
    for (const QString& side : {PriceSide::Customer, PriceSide::Supplier}) {
        auto* w = new PriceListWindow(side);
        // Closing a tour window must not delete it, because the caller owns and deletes the list.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1100, 560);
        // Only the customer list moves to the sample unit.
        if (side == PriceSide::Customer && customerId)
            w->units()->locate(QStringLiteral("id"), customerId);
        out << w;
    }
    // The supplier entry is given id 0, so it always shows a new entry for the sample supplier.
    out << new PriceEntryWindow(PriceSide::Customer, customerId, priceId, parent)
        << new PriceEntryWindow(PriceSide::Supplier, supplierId, 0, parent) << new MarkupDialog(parent) << new PriceImportWindow(parent)
        << new PriceChooser(customerId, parent) << new PriceQueryWindow(parent);
    return out;
}

}  // namespace hl
