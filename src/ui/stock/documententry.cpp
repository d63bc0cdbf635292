#include "stock/documententry.h"

#include "common/appcontext.h"
#include "common/buttonpermissions.h"
#include "common/choosers.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/enterkeys.h"
#include "common/fieldfactory.h"
#include "common/fieldsettings.h"
#include "common/messages.h"
#include "data/amounts.h"
#include "data/database.h"
#include "stock/returnqueries.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {

// The row's values that are no column: ids, links, item data.
const QString kExtrasKey = QStringLiteral("__line");

bool isNumberColumn(const EntryColumn& c) { return c.decimals >= 0; }

// The storage scale of a line cell's kind.
int cellScale(std::optional<LineCell> cell)
{
    if (!cell)
        return kDefaultScale;
    switch (*cell) {
    case LineCell::Quantity: return kQuantityScale;
    case LineCell::ListPrice:
    case LineCell::Price:
    case LineCell::NetPrice: return kPriceScale;
    case LineCell::Discount:
    case LineCell::TaxRate: return kRateScale;
    case LineCell::Amount: return kAmountScale;
    }
    return kDefaultScale;
}

}  // namespace

EntryColumn NumberColumn(const QString& key, const QString& caption, int decimals, std::optional<LineCell> cell, bool editable, bool sum)
{
    EntryColumn c;
    c.key = key;
    c.caption = caption;
    c.decimals = decimals;
    c.cell = cell;
    c.editable = editable;
    c.sum = sum;
    c.width = 80;
    return c;
}

EntryColumn TextColumn(const QString& key, const QString& caption, bool editable, int width)
{
    EntryColumn c;
    c.key = key;
    c.caption = caption;
    c.editable = editable;
    c.width = width;
    return c;
}

// ---- the in-grid item search ---------------------------------------------------

class QuickSearchPopup : public QFrame {
public:
    explicit QuickSearchPopup(DocumentEntry* entry) : QFrame(entry), entry_(entry)
    {
        setFrameShape(QFrame::Box);
        setObjectName(QStringLiteral("quickSearch"));
        grid_ = new DataGrid(this);
        grid_->setObjectName(QStringLiteral("quickSearchGrid"));
        grid_->setColumns({
            {QStringLiteral("wp_no"), QStringLiteral("物品编号"), 100},
            {QStringLiteral("wp_mc"), QStringLiteral("物品名称"), 140},
            {QStringLiteral("wp_xh"), QStringLiteral("型号"), 100},
            {QStringLiteral("wp_gg"), QStringLiteral("规格"), 90},
            {QStringLiteral("wp_jldw"), QStringLiteral("计量单位"), 70},
            {QStringLiteral("wp_bz"), QStringLiteral("备注"), 100},
            {QStringLiteral("id"), QStringLiteral("id"), 40},
        });
        grid_->view()->setColumnHidden(6, true);
        grid_->view()->setFocusPolicy(Qt::NoFocus);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(1, 1, 1, 1);
        l->addWidget(grid_);
        resize(620, 180);
        hide();
        connect(grid_, &DataGrid::rowActivated, this, [this](int row) { entry_->takeQuickSearch(row); });
    }

    DataGrid* grid() const { return grid_; }
    int row = -1;  // the entry line searched for

    void step(int delta)
    {
        const int n = grid_->rowCount();
        if (n == 0)
            return;
        const int cur = std::clamp(grid_->currentRow() + delta, 0, n - 1);
        grid_->setCurrentRow(cur);
    }

private:
    DocumentEntry* entry_;
    DataGrid* grid_;
};

// ---- the cell editors ----------------------------------------------------------

class EntryDelegate : public QStyledItemDelegate {
public:
    explicit EntryDelegate(DocumentEntry* entry) : QStyledItemDelegate(entry), entry_(entry) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const int row = modelRow(index);
        const int column = index.column();
        if (!entry_->columnEditable(row, column))
            return nullptr;
        const EntryColumn& c = entry_->columns_.at(column);
        auto* edit = new QLineEdit;
        edit->setFrame(false);
        QWidget* editor = edit;
        if (c.picker) {
            auto* box = new QWidget(parent);
            auto* h = new QHBoxLayout(box);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(0);
            h->addWidget(edit, 1);
            auto* dots = new QToolButton(box);
            dots->setObjectName(QStringLiteral("cellPicker"));
            dots->setText(QStringLiteral("..."));
            dots->setFocusPolicy(Qt::NoFocus);
            h->addWidget(dots);
            box->setFocusProxy(edit);
            editor = box;
            QObject::connect(dots, &QToolButton::clicked, entry_, [this, box, row, column] {
                // The picker fills the row itself: the typed text is dropped.
                emit const_cast<EntryDelegate*>(this)->closeEditor(box, QAbstractItemDelegate::NoHint);
                QTimer::singleShot(0, entry_, [this, row, column] { entry_->cellPicker(row, column); });
            });
        } else {
            edit->setParent(parent);
        }
        if (c.itemSearch) {
            QObject::connect(edit, &QLineEdit::textEdited, entry_, [this, row](const QString& text) { entry_->searchTyped(row, text); });
            edit->installEventFilter(const_cast<EntryDelegate*>(this));
            edit->setProperty("hl_searchEditor", true);
            current_ = editor;
        }
        if (isNumberColumn(c))
            edit->setAlignment(Qt::AlignRight);
        currentEditor_ = editor;
        QObject::connect(editor, &QObject::destroyed, entry_, [this, editor] {
            if (currentEditor_ == editor)
                currentEditor_ = nullptr;
            if (current_ == editor)
                current_ = nullptr;
        });
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QVariant v = entry_->grid_->model()->raw(modelRow(index), index.column());
        const EntryColumn& c = entry_->columns_.at(index.column());
        QString text;
        if (isNumberColumn(c))
            text = v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15);
        else
            text = v.toString();
        lineEdit(editor)->setText(text);
        lineEdit(editor)->selectAll();
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        const int row = modelRow(index);
        const EntryColumn& c = entry_->columns_.at(index.column());
        const QString text = lineEdit(editor)->text();
        QVariant value = text;
        if (isNumberColumn(c))
            value = text.trimmed().isEmpty() ? 0.0 : text.trimmed().toDouble();
        const QVariant before = entry_->grid_->model()->raw(row, index.column());
        if (isNumberColumn(c) ? Equal(before.toDouble(), value.toDouble(), cellScale(c.cell)) && !before.isNull() : before.toString() == text)
            return;  // unchanged: no arithmetic, no edit
        entry_->editCell(row, c.key, value);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        editor->setGeometry(option.rect);
    }

    // Finishes the open editor, keeping what was typed.
    void commitOpen()
    {
        if (QWidget* e = currentEditor_) {
            emit commitData(e);
            emit closeEditor(e, QAbstractItemDelegate::NoHint);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && watched->property("hl_searchEditor").toBool()) {
            auto* k = static_cast<QKeyEvent*>(e);
            QuickSearchPopup* popup = entry_->popup_;
            if (!popup->isHidden()) {
                switch (k->key()) {
                case Qt::Key_Down:
                    popup->step(1);
                    return true;
                case Qt::Key_Up:
                    popup->step(-1);
                    return true;
                case Qt::Key_Escape:
                    popup->hide();
                    return true;
                case Qt::Key_Return:
                case Qt::Key_Enter: {
                    const int chosen = popup->grid()->currentRow();
                    if (chosen < 0)
                        break;
                    QWidget* ed = current_ ? current_.data() : qobject_cast<QWidget*>(watched);
                    emit closeEditor(ed, QAbstractItemDelegate::NoHint);
                    QTimer::singleShot(0, entry_, [this, chosen] { entry_->takeQuickSearch(chosen); });
                    return true;
                }
                default:
                    break;
                }
            }
        }
        return QStyledItemDelegate::eventFilter(watched, e);
    }

private:
    static QLineEdit* lineEdit(QWidget* editor)
    {
        if (auto* e = qobject_cast<QLineEdit*>(editor))
            return e;
        return editor->findChild<QLineEdit*>();
    }
    static int modelRow(const QModelIndex& index)
    {
        if (auto* proxy = qobject_cast<const QSortFilterProxyModel*>(index.model()))
            return proxy->mapToSource(index).row();
        return index.row();
    }

    DocumentEntry* entry_;
    mutable QPointer<QWidget> current_;
    mutable QPointer<QWidget> currentEditor_;
};

// ---- the window ------------------------------------------------------------------

DocumentEntry::DocumentEntry(const QString& name, const QString& caption, QWidget* parent) : HostedWindow(name, caption, parent)
{
    auto* layout = new QVBoxLayout(this);

    auto* headerBox = new QFrame(this);
    headerBox->setObjectName(QStringLiteral("headerPanel"));
    header_ = new QGridLayout(headerBox);
    header_->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(headerBox);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("lines"));
    layout->addWidget(grid_, 1);
    setSettingsGrid(grid_);
    delegate_ = new EntryDelegate(this);
    grid_->view()->setItemDelegate(delegate_);
    grid_->view()->setSortingEnabled(false);
    grid_->view()->horizontalHeader()->setSectionsClickable(false);
    grid_->view()->installEventFilter(this);
    grid_->view()->setSelectionBehavior(QAbstractItemView::SelectItems);

    auto* footerBox = new QFrame(this);
    footerBox->setObjectName(QStringLiteral("footerPanel"));
    footer_ = new QGridLayout(footerBox);
    footer_->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(footerBox);

    auto* buttons = new QHBoxLayout;
    pickers_ = new QHBoxLayout;
    buttons->addLayout(pickers_);
    save_ = MakeButton(this, QStringLiteral("save"), QStringLiteral("保存(&S)"));
    post_ = MakeButton(this, QStringLiteral("post"), QStringLiteral("保存过账"));
    cancelApproval_ = MakeButton(this, QStringLiteral("cancelApproval"), QStringLiteral("取消审核"));
    deleteDocument_ = MakeButton(this, QStringLiteral("deleteDocument"), QStringLiteral("删单"));
    deleteRow_ = MakeButton(this, QStringLiteral("deleteRow"), QStringLiteral("删除行(&D)"));
    insertRow_ = MakeButton(this, QStringLiteral("insertRow"), QStringLiteral("插入行"));
    print_ = MakeButton(this, QStringLiteral("print"), QStringLiteral("打印"));
    addNew_ = new QCheckBox(QStringLiteral("是否新增"), this);
    addNew_->setObjectName(QStringLiteral("addNew"));
    close_ = MakeButton(this, QStringLiteral("close"), QStringLiteral("关闭"));
    for (QWidget* w : {static_cast<QWidget*>(save_), static_cast<QWidget*>(post_), static_cast<QWidget*>(cancelApproval_),
             static_cast<QWidget*>(deleteDocument_), static_cast<QWidget*>(deleteRow_), static_cast<QWidget*>(insertRow_),
             static_cast<QWidget*>(print_)})
        buttons->addWidget(w);
    buttons->addStretch(1);
    buttons->addWidget(addNew_);
    buttons->addWidget(close_);
    layout->addLayout(buttons);

    printMenu_ = new QMenu(print_);
    printMenu_->addAction(QStringLiteral("直接打印"), this, [this] { print(PrintMode::Direct); });
    printMenu_->addAction(QStringLiteral("预览打印"), this, [this] { print(PrintMode::Preview); });
    printMenu_->addAction(QStringLiteral("打印设计"), this, [this] { print(PrintMode::Design); });
    print_->setMenu(printMenu_);

    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    connect(post_, &QPushButton::clicked, this, [this] { saveAndPost(); });
    connect(cancelApproval_, &QPushButton::clicked, this, [this] { cancelApproval(); });
    connect(deleteDocument_, &QPushButton::clicked, this, [this] { deleteDocument(); });
    connect(deleteRow_, &QPushButton::clicked, this, [this] { deleteCurrentLine(); });
    connect(insertRow_, &QPushButton::clicked, this, [this] { insertLine(); });
    connect(close_, &QPushButton::clicked, this, [this] { closeWindow(); });
    connect(addNew_, &QCheckBox::clicked, this, [this](bool on) { setAddNew(on); });

    // The grid's pop-up: its own entries ("字段设置" ...), then browsing.
    gridMenu_ = AddFieldSettingsMenu(grid_, name, true);
    gridMenu_->addSeparator();
    gridMenu_->addAction(QStringLiteral("首    张"), this, [this] { browse(BrowseStep::First); });
    gridMenu_->addAction(QStringLiteral("上一张"), this, [this] { browse(BrowseStep::Previous); });
    gridMenu_->addAction(QStringLiteral("下一张"), this, [this] { browse(BrowseStep::Next); });
    gridMenu_->addAction(QStringLiteral("末    张"), this, [this] { browse(BrowseStep::Last); });

    popup_ = new QuickSearchPopup(this);

    auto* model = grid_->model();
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { markDirty(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { markDirty(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { markDirty(); });
    // Another cell leaves the search.
    connect(grid_, &DataGrid::currentRowChanged, popup_, &QWidget::hide);
    connect(grid_->view()->selectionModel(), &QItemSelectionModel::currentColumnChanged, popup_, &QWidget::hide);

    ProtectButtons(this, {save_, post_, cancelApproval_, deleteDocument_});
}

DocumentEntry::~DocumentEntry() = default;

// ---- building ------------------------------------------------------------------

void DocumentEntry::setColumns(const QList<EntryColumn>& columns)
{
    columns_ = columns;
    for (EntryColumn& c : columns_)
        c.key = c.key.toLower();
    EntryColumn extras;
    extras.key = kExtrasKey;
    extras.caption = QStringLiteral("行数据");
    extras.hidden = true;
    extras.width = 0;
    columns_.append(extras);
    extrasColumn_ = int(columns_.size()) - 1;

    QList<GridColumn> gridColumns;
    for (const EntryColumn& c : columns_) {
        GridColumn g;
        g.field = c.key;
        g.caption = c.caption;
        g.width = c.width;
        g.sum = c.sum;
        g.decimals = c.decimals;
        gridColumns.append(g);
    }
    {
        Filling f(this);
        grid_->setColumns(gridColumns);
        grid_->setEditable(true);
    }
    for (int i = 0; i < columns_.size(); ++i)
        grid_->view()->setColumnHidden(i, columns_.at(i).hidden);
}

void DocumentEntry::addHeader(int row, int column, const QString& caption, QWidget* field, int span)
{
    auto* label = new QLabel(caption, this);
    label->setBuddy(field);
    header_->addWidget(label, row, column * 2, Qt::AlignRight);
    header_->addWidget(field, row, column * 2 + 1, 1, span * 2 - 1);
}

void DocumentEntry::addFooter(int row, int column, const QString& caption, QWidget* field, int span)
{
    auto* label = new QLabel(caption, this);
    footer_->addWidget(label, row, column * 2, Qt::AlignRight);
    footer_->addWidget(field, row, column * 2 + 1, 1, span * 2 - 1);
}

QPushButton* DocumentEntry::addPickerButton(const QString& objectName, const QString& text, std::function<void()> onClick, bool protect)
{
    QPushButton* b = MakeButton(this, objectName, text);
    pickers_->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, onClick] {
        commitEdits();
        onClick();
    });
    if (protect) {
        ProtectButtons(this, {b});
        protectedPickers_.append(b);
    }
    return b;
}

void DocumentEntry::watchField(QWidget* field)
{
    auto mark = [this] { markDirty(); };
    if (auto* e = qobject_cast<QLineEdit*>(field))
        connect(e, &QLineEdit::textChanged, this, mark);
    else if (auto* c = qobject_cast<QComboBox*>(field))
        connect(c, &QComboBox::currentTextChanged, this, mark);
    else if (auto* b = qobject_cast<QCheckBox*>(field))
        connect(b, &QCheckBox::toggled, this, mark);
    else if (auto* d = qobject_cast<QDoubleSpinBox*>(field))
        connect(d, &QDoubleSpinBox::valueChanged, this, mark);
    else if (auto* de = qobject_cast<QDateEdit*>(field))
        connect(de, &QDateEdit::dateChanged, this, mark);
}

QLineEdit* DocumentEntry::textField(const QString& name, int maxLength)
{
    return watched(MakeTextField(this, name, maxLength));
}

QLineEdit* DocumentEntry::shownField(const QString& name)
{
    return MakeShownField(this, name);
}

QDoubleSpinBox* DocumentEntry::numberField(const QString& name, int decimals)
{
    return watched(MakeNumberField(this, name, decimals));
}

QDateEdit* DocumentEntry::dateField(const QString& name)
{
    return watched(MakeDateField(this, name));
}

QComboBox* DocumentEntry::choiceField(const QString& name, const QStringList& items, bool editable)
{
    return watched(MakeChoiceField(this, name, items, editable));
}

QCheckBox* DocumentEntry::checkField(const QString& name, const QString& text)
{
    return watched(MakeCheckField(this, name, text));
}

QWidget* DocumentEntry::withButton(QWidget* field, const QString& buttonName, const QString& text, std::function<void()> onClick)
{
    return MakeWithButton(this, field, buttonName, text, onClick);
}

LineRounding DocumentEntry::rounding() const
{
    LineRounding r;
    if (HasApp() && App().link) {
        r.priceFormat = App().link->priceFormat();
        r.amountFormat = App().link->amountFormat();
    }
    return r;
}

// ---- standard header fields -------------------------------------------------------

QLineEdit* DocumentEntry::unitNameEdit()
{
    return once(unitName_, [this] {
        QLineEdit* name = textField(QStringLiteral("dw_mc"));
        // Enter searches the chooser with the typed name.
        OnEnter(name, [this, name] { chooseUnit(name->text().trimmed()); });
        return name;
    });
}

QWidget* DocumentEntry::unitField()
{
    return once(unitField_, [this] {
        return withButton(unitNameEdit(), QStringLiteral("chooseUnit"), QStringLiteral("..."),
            [this] { chooseUnit(unitButtonSearches() ? unitName_->text().trimmed() : QString()); });
    });
}

QDateEdit* DocumentEntry::dateEdit()
{
    return once(date_, [this] { return dateField(QStringLiteral("djrq")); });
}

QLineEdit* DocumentEntry::numberEdit()
{
    if (!number_) {
        number_ = textField(QStringLiteral("djbh"));
        number_->setPlaceholderText(QStringLiteral("保存时编号"));
    }
    return number_;
}

QLineEdit* DocumentEntry::remarkEdit()
{
    return once(remark_, [this] { return textField(QStringLiteral("bz")); });
}

QComboBox* DocumentEntry::warehouseBox()
{
    if (!warehouse_) {
        warehouse_ = choiceField(QStringLiteral("ckid"));
        fillWarehouses();
    }
    return warehouse_;
}

QLineEdit* DocumentEntry::makerEdit()
{
    return once(maker_, [this] { return shownField(QStringLiteral("zdr")); });
}

QLineEdit* DocumentEntry::customerOrderEdit()
{
    return once(customerOrder_, [this] { return textField(QStringLiteral("khddh")); });
}

void DocumentEntry::fillChoices(QComboBox* box, const QList<EntryChoice>& choices)
{
    Filling f(this);
    box->clear();
    box->addItem(QString(), 0);
    for (const EntryChoice& c : choices)
        box->addItem(c.text, c.id);
}

void DocumentEntry::fillWarehouses()
{
    if (!HasApp() || !warehouse_)
        return;
    Guarded(this, [&] { fillChoices(warehouse_, EntryWarehouses(*App().db, App().session, authorizedOnly_)); });
}

qint64 DocumentEntry::choiceId(QComboBox* box) const
{
    return box && box->currentIndex() >= 0 ? box->currentData().toLongLong() : 0;
}

void DocumentEntry::setChoiceId(QComboBox* box, qint64 id)
{
    if (!box)
        return;
    const int at = box->findData(id);
    box->setCurrentIndex(at >= 0 ? at : 0);
}

qint64 DocumentEntry::warehouseId() const { return choiceId(warehouse_); }
void DocumentEntry::setWarehouseId(qint64 id) { setChoiceId(warehouse_, id); }

void DocumentEntry::showEvent(QShowEvent* e)
{
    // The authorized-only choice is set after the box was made.
    if (!choicesFilled_ && warehouse_ && authorizedOnly_) {
        const qint64 keep = warehouseId();
        fillWarehouses();
        setWarehouseId(keep);
    }
    choicesFilled_ = true;
    HostedWindow::showEvent(e);
}

void DocumentEntry::showHeader(const EntryUnit& unit, const QDate& date, const QString& number, const QString& remark,
    qint64 warehouse, const QString& maker, const QString& customerOrder)
{
    unit_ = unit;
    if (unitName_)
        unitName_->setText(unit.name);
    showUnit(unit_);
    if (date_)
        date_->setDate(date);
    if (number_)
        number_->setText(number);
    if (remark_)
        remark_->setText(remark);
    setWarehouseId(warehouse);
    if (maker_)
        maker_->setText(maker);
    if (customerOrder_)
        customerOrder_->setText(customerOrder);
}

void DocumentEntry::readHeader(
    QDate& date, QString& number, QString& remark, qint64& warehouse, QString& maker, QString& customerOrder) const
{
    if (date_)
        date = date_->date();
    if (number_)
        number = number_->text().trimmed();
    if (remark_)
        remark = remark_->text();
    if (warehouse_)
        warehouse = warehouseId();
    if (maker_)
        maker = maker_->text();
    if (customerOrder_)
        customerOrder = customerOrder_->text().trimmed();
}

// ---- the unit --------------------------------------------------------------------

bool DocumentEntry::chooseUnit(const QString& search)
{
    const QString kind = unitKind();
    if (kind.isEmpty() || mode() == EntryMode::View)
        return false;
    const qint64 id = ChooseDocumentUnit(this, kind, search, chooserTakesSingleMatch() && !search.isEmpty());
    if (id == 0)
        return false;
    setUnit(id);
    return true;
}

void DocumentEntry::setUnit(qint64 id)
{
    if (!HasApp())
        return;
    EntryUnit u;
    if (!Guarded(this, [&] { u = LoadEntryUnit(*App().db, id); }) || !u.exists())
        return;
    unit_ = u;
    showUnit(u);
    markDirty();
    unitChosen(u);
}

void DocumentEntry::showUnit(const EntryUnit& u)
{
    if (unitName_)
        unitName_->setText(u.name);
}

// ---- state -----------------------------------------------------------------------

void DocumentEntry::markDirty()
{
    if (filling_ == 0)
        dirty_ = true;
}

void DocumentEntry::setMode(EntryMode mode)
{
    mode_ = mode;
    applyButtonStates();
}

void DocumentEntry::applyButtonStates()
{
    const bool editing = mode_ != EntryMode::View;
    auto set = [this](QPushButton* b, bool wanted) {
        bool allowed = true;
        if (HasApp())
            allowed = Allowed(objectName() + QLatin1Char('_') + b->objectName());
        b->setEnabled(wanted && allowed);
    };
    set(save_, editing);
    set(post_, editing);
    set(deleteDocument_, editing);
    set(cancelApproval_, true);
    for (QPushButton* b : protectedPickers_)
        set(b, editing);
    deleteRow_->setEnabled(editing);
    insertRow_->setEnabled(editing);
    grid_->model()->setEditable(editing);
    modeChanged();
}

bool DocumentEntry::confirmLeaving()
{
    commitEdits();
    return !dirty_ || Confirm(this, texts_.closeQuestion);
}

bool DocumentEntry::prepareNew()
{
    if (!confirmLeaving())
        return false;
    {
        Filling f(this);
        popup_->hide();
        clearLines();
        documentId_ = 0;
        newDocument();
    }
    dirty_ = false;
    setMode(EntryMode::New);
    return true;
}

bool DocumentEntry::openDocument(qint64 id, OpenMode how)
{
    if (!confirmLeaving())
        return false;
    bool ok = false;
    {
        Filling f(this);
        popup_->hide();
        ok = Guarded(this, [&] {
            loadDocument(id);
            documentId_ = id;
        });
    }
    if (!ok)
        return false;
    dirty_ = false;
    setMode(how == OpenMode::View ? EntryMode::View : EntryMode::Existing);
    return true;
}

void DocumentEntry::setAddNew(bool on)
{
    addNew_->setChecked(on);
    // Ticked on a document opened to look at: a new one at once.
    if (on && mode_ == EntryMode::View)
        prepareNew();
}

// ---- actions ---------------------------------------------------------------------

bool DocumentEntry::store(bool post)
{
    QPushButton* button = post ? post_ : save_;
    if (!HasApp() || mode_ == EntryMode::View || !button->isEnabled())
        return false;
    commitEdits();
    popup_->hide();
    if (!checkBeforeSave(post))
        return false;
    qint64 id = 0;
    if (!Guarded(this, [&] { id = saveDocument(post); }))
        return false;
    changed_ = true;
    dirty_ = false;
    documentId_ = id;
    if (const QString& done = post ? texts_.posted : texts_.saved; !done.isEmpty())
        ShowInfo(this, done);
    emit documentSaved(id);
    if (addNew_->isChecked()) {
        prepareNew();
    } else {
        openDocument(id, OpenMode::Edit);
    }
    return true;
}

bool DocumentEntry::save() { return store(false); }
bool DocumentEntry::saveAndPost() { return store(true); }

bool DocumentEntry::cancelApproval()
{
    // Nothing to cancel on a document never saved.
    if (!HasApp() || mode_ == EntryMode::New || documentId_ == 0 || !cancelApproval_->isEnabled())
        return false;
    const qint64 id = documentId_;
    if (!Guarded(this, [&] { cancelDocumentApproval(id); }))
        return false;
    changed_ = true;
    dirty_ = false;
    openDocument(id, mode_ == EntryMode::View ? OpenMode::View : OpenMode::Edit);
    ShowInfo(this, texts_.cancelled);
    return true;
}

bool DocumentEntry::deleteDocument()
{
    if (!HasApp() || mode_ != EntryMode::Existing || documentId_ == 0 || !deleteDocument_->isEnabled())
        return false;
    if (!Confirm(this, texts_.deleteQuestion))
        return false;
    const qint64 id = documentId_;
    if (!Guarded(this, [&] { deleteDocumentRecord(id); }))
        return false;
    changed_ = true;
    dirty_ = false;
    ShowInfo(this, texts_.deleted);
    emit documentDeleted(id);
    closeWindow();
    return true;
}

void DocumentEntry::browse(BrowseStep step)
{
    QList<qint64> ids;
    if (!Guarded(this, [&] { ids = browseList(); }) || ids.isEmpty())
        return;
    const int at = int(ids.indexOf(documentId_));
    int next = 0;
    switch (step) {
    case BrowseStep::First:
        next = 0;
        break;
    case BrowseStep::Last:
        next = int(ids.size()) - 1;
        break;
    case BrowseStep::Previous:
        next = at < 0 ? 0 : std::max(0, at - 1);
        break;
    case BrowseStep::Next:
        next = at < 0 ? 0 : std::min(int(ids.size()) - 1, at + 1);
        break;
    }
    if (ids.at(next) != documentId_ || mode_ == EntryMode::New)
        openDocument(ids.at(next), mode_ == EntryMode::View ? OpenMode::View : OpenMode::Edit);
}

void DocumentEntry::print(PrintMode mode)
{
    commitEdits();
    if (!HasApp() || !checkBeforePrint(mode))
        return;
    PrintData data;
    if (!Guarded(this, [&] { data = printData(); }))
        return;
    PrintWithTemplate(this, printTemplateName(), data, mode);
}

void DocumentEntry::closeWindow()
{
    if (dialog_) {
        if (close())
            dialog_->done(changed_ ? QDialog::Accepted : QDialog::Rejected);
        return;
    }
    close();
}

void DocumentEntry::closeEvent(QCloseEvent* e)
{
    commitEdits();
    if (dirty_ && !Confirm(this, texts_.closeQuestion)) {
        e->ignore();
        return;
    }
    dirty_ = false;
    HostedWindow::closeEvent(e);
}

namespace {

// The dialog around a window shown modally: Esc and the close box go through
// the window's closing protocol.
class EntryDialog : public QDialog {
public:
    EntryDialog(DocumentEntry* entry, QWidget* parent) : QDialog(parent), entry_(entry) {}
    void reject() override
    {
        if (entry_->close())
            done(entry_->changedSomething() ? QDialog::Accepted : QDialog::Rejected);
    }

private:
    DocumentEntry* entry_;
};

}  // namespace

bool DocumentEntry::execModal(QWidget* parent)
{
    EntryDialog dialog(this, parent);
    dialog.setObjectName(objectName() + QStringLiteral("_dialog"));
    dialog.setWindowTitle(caption());
    auto* l = new QVBoxLayout(&dialog);
    l->setContentsMargins(0, 0, 0, 0);
    const bool deleteOnClose = testAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setParent(&dialog);
    setWindowFlags(Qt::Widget);
    l->addWidget(this);
    dialog.resize(std::max(width(), 1000), std::max(height(), 620));
    dialog_ = &dialog;
    show();
    dialog.exec();
    dialog_ = nullptr;
    l->removeWidget(this);
    setParent(nullptr);
    setAttribute(Qt::WA_DeleteOnClose, deleteOnClose);
    return changed_;
}

// ---- lines -----------------------------------------------------------------------

int DocumentEntry::columnOf(const QString& key) const
{
    const QString k = key.toLower();
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_.at(i).key == k && i != extrasColumn_)
            return i;
    return -1;
}

bool DocumentEntry::requireLines(const QString& message)
{
    for (int row = 0; row < lineCount(); ++row)
        if (lineIncluded(row))
            return true;
    ShowInfo(this, message);
    return false;
}

bool DocumentEntry::columnEditable(int row, int column) const
{
    if (mode_ == EntryMode::View || column < 0 || column >= columns_.size() || column == extrasColumn_)
        return false;
    const EntryColumn& c = columns_.at(column);
    if (!c.editable)
        return false;
    if (c.cell && !LineCellEditable(family_, *c.cell))
        return false;
    return cellEditable(row, c.key);
}

int DocumentEntry::lineCount() const { return grid_->model()->rowCount(); }
int DocumentEntry::currentLine() const { return grid_->currentRow(); }

void DocumentEntry::setCurrentLine(int row, const QString& key)
{
    grid_->setCurrentRow(row);
    const int column = key.isEmpty() ? -1 : columnOf(key);
    if (column >= 0 && row >= 0) {
        auto* view = grid_->view();
        const QModelIndex cur = view->currentIndex();
        view->setCurrentIndex(view->model()->index(cur.isValid() ? cur.row() : row, column));
    }
}

QVariantMap DocumentEntry::extras(int row) const
{
    return grid_->model()->raw(row, extrasColumn_).toMap();
}

QVariant DocumentEntry::lineValue(int row, const QString& key) const
{
    if (row < 0 || row >= lineCount())
        return {};
    const int column = columnOf(key);
    if (column >= 0)
        return grid_->model()->raw(row, column);
    return extras(row).value(key.toLower());
}

void DocumentEntry::setLineValue(int row, const QString& key, const QVariant& v)
{
    if (row < 0 || row >= lineCount())
        return;
    const int column = columnOf(key);
    if (column >= 0) {
        grid_->model()->setRaw(row, column, v);
        return;
    }
    QVariantMap m = extras(row);
    m.insert(key.toLower(), v);
    grid_->model()->setRaw(row, extrasColumn_, m);
}

QVariantMap DocumentEntry::line(int row) const
{
    QVariantMap m = extras(row);
    for (int i = 0; i < columns_.size(); ++i)
        if (i != extrasColumn_)
            m.insert(columns_.at(i).key, grid_->model()->raw(row, i));
    return m;
}

QVariantList DocumentEntry::emptyRow() const
{
    QVariantList row;
    for (int i = 0; i < columns_.size(); ++i) {
        const EntryColumn& c = columns_.at(i);
        if (i == extrasColumn_)
            row << QVariantMap();
        else if (isNumberColumn(c))
            row << 0.0;
        else
            row << QString();
    }
    return row;
}

int DocumentEntry::appendLine(const QVariantMap& values)
{
    grid_->model()->appendRow(emptyRow());
    const int row = lineCount() - 1;
    for (auto it = values.begin(); it != values.end(); ++it)
        setLineValue(row, it.key(), it.value());
    return row;
}

void DocumentEntry::setLines(const QList<QVariantMap>& lines)
{
    clearLines();
    for (const QVariantMap& l : lines)
        appendLine(l);
    if (!lines.isEmpty())
        grid_->setCurrentRow(0);
}

void DocumentEntry::clearLines()
{
    popup_->hide();
    grid_->setRows({});
}

double DocumentEntry::lineSum(const QString& key) const
{
    double sum = 0;
    for (int r = 0; r < lineCount(); ++r)
        sum += lineNumber(r, key);
    return sum;
}

void DocumentEntry::editCell(int row, const QString& key, const QVariant& value)
{
    if (row < 0 || row >= lineCount())
        return;
    setLineValue(row, key, value);
    const int column = columnOf(key);
    if (column >= 0 && columns_.at(column).cell)
        recalculateLine(row, *columns_.at(column).cell);
    lineEdited(row, key.toLower());
    markDirty();
}

void DocumentEntry::recalculateLine(int row, LineCell changed)
{
    QHash<LineCell, int> byCell;
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_.at(i).cell)
            byCell.insert(*columns_.at(i).cell, i);
    auto get = [&](LineCell c) { return byCell.contains(c) ? grid_->model()->raw(row, byCell.value(c)).toDouble() : 0.0; };
    LineValues v;
    v.quantity = get(LineCell::Quantity);
    v.listPrice = get(LineCell::ListPrice);
    v.discount = get(LineCell::Discount);
    v.price = get(LineCell::Price);
    v.taxRate = get(LineCell::TaxRate);
    v.netPrice = get(LineCell::NetPrice);
    v.amount = get(LineCell::Amount);
    const LineValues after = RecalculateLine(family_, v, changed, rounding());
    const QList<std::pair<LineCell, double>> out{{LineCell::Quantity, after.quantity}, {LineCell::ListPrice, after.listPrice},
        {LineCell::Discount, after.discount}, {LineCell::Price, after.price}, {LineCell::TaxRate, after.taxRate},
        {LineCell::NetPrice, after.netPrice}, {LineCell::Amount, after.amount}};
    for (const auto& [cell, value] : out)
        if (byCell.contains(cell) && !Equal(grid_->model()->raw(row, byCell.value(cell)).toDouble(), value, cellScale(cell)))
            grid_->model()->setRaw(row, byCell.value(cell), value);
}

void DocumentEntry::commitEdits() { delegate_->commitOpen(); }

void DocumentEntry::deleteCurrentLine()
{
    if (mode_ == EntryMode::View)
        return;
    commitEdits();
    const int row = currentLine();
    if (row < 0)
        return;
    popup_->hide();
    grid_->model()->removeRowAt(row);
    if (lineCount() > 0)
        grid_->setCurrentRow(std::min(row, lineCount() - 1));
}

void DocumentEntry::insertLine()
{
    if (mode_ == EntryMode::View)
        return;
    commitEdits();
    // The rows keep their order; the new one goes above the current row and
    // the positions are the rows' order when saving.
    const int at = std::max(0, currentLine());
    QList<QVariantList> rows;
    for (int r = 0; r < lineCount(); ++r) {
        QVariantList values;
        for (int c = 0; c < columns_.size(); ++c)
            values << grid_->model()->raw(r, c);
        rows << values;
    }
    rows.insert(std::min(at, int(rows.size())), emptyRow());
    grid_->setRows(rows);
    markDirty();
    setCurrentLine(at);
}

// ---- the item search ---------------------------------------------------------------

std::optional<ListQuery> DocumentEntry::quickSearchQuery(int, const QString&) { return std::nullopt; }

void DocumentEntry::searchTyped(int row, const QString& text)
{
    if (text.trimmed().isEmpty()) {
        popup_->hide();
        return;
    }
    quickSearch(row, text);
}

bool DocumentEntry::quickSearch(int row, const QString& text)
{
    if (!HasApp() || row < 0 || row >= lineCount())
        return false;
    const std::optional<ListQuery> q = quickSearchQuery(row, text);
    if (!q) {
        popup_->hide();
        return false;
    }
    if (!Guarded(this, [&] { popup_->grid()->load(*App().db, q->sql, q->values); }))
        return false;
    popup_->row = row;
    if (popup_->grid()->isEmpty()) {
        popup_->hide();
        return true;
    }
    popup_->grid()->setCurrentRow(0);
    // Below the row, or above it when the row is low in the grid.
    auto* view = grid_->view();
    const QModelIndex index = view->model()->index(row, std::max(0, columnOf(QStringLiteral("wp_no"))));
    const QRect cell = view->visualRect(index);
    const int firstShown = view->rowAt(0);
    const bool above = firstShown >= 0 && row - firstShown >= 5;
    const QPoint topLeft = view->viewport()->mapTo(this, cell.bottomLeft());
    int y = above ? view->viewport()->mapTo(this, cell.topLeft()).y() - popup_->height() : topLeft.y();
    y = std::clamp(y, 0, std::max(0, height() - popup_->height()));
    popup_->move(std::clamp(topLeft.x(), 0, std::max(0, width() - popup_->width())), y);
    popup_->show();
    popup_->raise();
    return true;
}

DataGrid* DocumentEntry::quickSearchResults() const { return popup_->grid(); }
bool DocumentEntry::quickSearchShown() const { return !popup_->isHidden(); }

void DocumentEntry::takeQuickSearch(int resultRow)
{
    const int row = popup_->row;
    const qint64 item = popup_->grid()->value(resultRow, QStringLiteral("id")).toLongLong();
    popup_->hide();
    if (row < 0 || row >= lineCount() || item == 0)
        return;
    takeItem(row, item);
    markDirty();
    setCurrentLine(row);
}

void DocumentEntry::setItemColumns(int row, const PickedItem& item)
{
    setLineValue(row, QStringLiteral("sub_wpid"), item.id);
    setLineValue(row, QStringLiteral("wp_no"), item.number);
    setLineValue(row, QStringLiteral("wp_mc"), item.name);
    setLineValue(row, QStringLiteral("wp_xh"), item.model);
    setLineValue(row, QStringLiteral("wp_gg"), item.size);
    setLineValue(row, QStringLiteral("wp_jldw"), item.unit);
}

EntryItem DocumentEntry::fillItem(int row, qint64 id)
{
    EntryItem item;
    if (!HasApp() || !Guarded(this, [&] { item = LoadEntryItem(*App().db, id); }) || !item.exists())
        return {};
    setItemColumns(row, PickedItem{item.id, item.number, item.name, item.model, item.size, item.unit});
    setLineValue(row, QStringLiteral("wp_bz"), item.note);
    return item;
}

void DocumentEntry::takeItemsFrom(int row, const QList<qint64>& items)
{
    if (items.isEmpty())
        return;
    for (int i = 0; i < items.size(); ++i) {
        if (i > 0 || row < 0 || row >= lineCount())
            row = appendLine();
        takeItem(row, items.at(i));
    }
    appendLine();
    markDirty();
}

QList<qint64> DocumentEntry::chooseUnitItems()
{
    if (unitId() == 0) {
        ShowInfo(this, QStringLiteral("请选择单位!!!"));
        return {};
    }
    ItemSetRequest request;
    request.title = QStringLiteral("当前搜索：") + unit().name;
    request.region = unit().name;
    request.unit = unitId();
    return ChooseItemSet(this, request);
}

void DocumentEntry::cellPicker(int row, int column)
{
    if (row < 0 || row >= lineCount() || column < 0 || column >= columns_.size())
        return;
    pickCell(row, columns_.at(column).key);
}

// The keys of the line grid: Down on the last row that holds something
// appends a row; Insert inserts; a picker column's F2... opens its picker.
bool DocumentEntry::gridKey(QKeyEvent* k)
{
    if (mode_ == EntryMode::View)
        return false;
    const int row = currentLine();
    if (k->key() == Qt::Key_Down && (lineCount() == 0 || row == lineCount() - 1)) {
        if (lineCount() == 0 || !lineText(row, QStringLiteral("wp_mc")).isEmpty() || lineValue(row, QStringLiteral("sub_wpid")).toLongLong() != 0) {
            const int column = grid_->view()->currentIndex().column();
            appendLine();
            grid_->setCurrentRow(lineCount() - 1);
            if (column >= 0)
                grid_->view()->setCurrentIndex(grid_->view()->model()->index(lineCount() - 1, column));
            return true;
        }
    }
    return false;
}

bool DocumentEntry::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == grid_->view() && e->type() == QEvent::KeyPress && gridKey(static_cast<QKeyEvent*>(e)))
        return true;
    return HostedWindow::eventFilter(watched, e);
}

}  // namespace hl
