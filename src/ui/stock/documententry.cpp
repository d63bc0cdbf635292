/*
 * Provides a base window for entering a document made of header fields, an editable line grid and
 * footer fields. Its save, post, cancel-approval, delete, print and browse actions call hooks such
 * as loadDocument, saveDocument and browseList. Each grid row holds the visible columns plus a
 * hidden last column carrying a QVariantMap for values without a column, and lineValue and
 * setLineValue choose between the two by lowercase key. mode_ decides what is editable, dirty_
 * records unsaved edits from model signals while filling_ is 0, and changed_ records that
 * something was stored.
 */
#include "stock/documententry.h"

#include "common/appcontext.h"
#include "common/choosers.h"
#include "common/datagrid.h"
#include "common/fieldsettings.h"
#include "common/messages.h"
#include "data/amounts.h"
#include "data/database.h"
#include "stock/quicksearchpopup.h"
#include "stock/returnqueries.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

namespace {

// The row's values that are no column: ids, links, item data.
const QString kExtrasKey = QStringLiteral("__line");

}  // namespace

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
    delegate_ = new EntryDelegate(this, this);
    // Cell editing goes through EntryDelegate; commitEdits later asks it to commit whatever editor
    // is open.
    grid_->view()->setItemDelegate(delegate_);
    // Sorting and header clicks stay off because the row order is the order of the lines when
    // saving, which insertLine relies on.
    grid_->view()->setSortingEnabled(false);
    grid_->view()->horizontalHeader()->setSectionsClickable(false);
    // The filter lets eventFilter pass the view's key presses to gridKey before the view handles
    // them.
    grid_->view()->installEventFilter(this);
    grid_->view()->setSelectionBehavior(QAbstractItemView::SelectItems);

    auto* footerBox = new QFrame(this);
    footerBox->setObjectName(QStringLiteral("footerPanel"));
    footer_ = new QGridLayout(footerBox);
    footer_->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(footerBox);

    buttons_ = std::make_unique<EntryButtons>(this);
    layout->addLayout(buttons_->row());

    printMenu_ = new QMenu(buttons_->print);
    printMenu_->addAction(QStringLiteral("直接打印"), this, [this] { print(PrintMode::Direct); });
    printMenu_->addAction(QStringLiteral("预览打印"), this, [this] { print(PrintMode::Preview); });
    printMenu_->addAction(QStringLiteral("打印设计"), this, [this] { print(PrintMode::Design); });
    buttons_->print->setMenu(printMenu_);

    connect(buttons_->save, &QPushButton::clicked, this, [this] { save(); });
    connect(buttons_->post, &QPushButton::clicked, this, [this] { saveAndPost(); });
    connect(buttons_->cancelApproval, &QPushButton::clicked, this, [this] { cancelApproval(); });
    connect(buttons_->deleteDocument, &QPushButton::clicked, this, [this] { deleteDocument(); });
    connect(buttons_->deleteRow, &QPushButton::clicked, this, [this] { deleteCurrentLine(); });
    connect(buttons_->insertRow, &QPushButton::clicked, this, [this] { insertLine(); });
    connect(buttons_->close, &QPushButton::clicked, this, [this] { closeWindow(); });
    connect(buttons_->addNew, &QCheckBox::clicked, this, [this](bool on) { setAddNew(on); });

    // The grid's pop-up: its own entries ("字段设置" ...), then browsing.
    gridMenu_ = AddFieldSettingsMenu(grid_, name, true);
    gridMenu_->addSeparator();
    gridMenu_->addAction(QStringLiteral("首    张"), this, [this] { browse(BrowseStep::First); });
    gridMenu_->addAction(QStringLiteral("上一张"), this, [this] { browse(BrowseStep::Previous); });
    gridMenu_->addAction(QStringLiteral("下一张"), this, [this] { browse(BrowseStep::Next); });
    gridMenu_->addAction(QStringLiteral("末    张"), this, [this] { browse(BrowseStep::Last); });

    popup_ = new QuickSearchPopup(this);
    connect(popup_, &QuickSearchPopup::chosen, this, &DocumentEntry::takeQuickSearch);

    auto* model = grid_->model();
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { markDirty(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { markDirty(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { markDirty(); });
    // Another cell leaves the search.
    connect(grid_, &DataGrid::currentRowChanged, popup_, &QWidget::hide);
    connect(grid_->view()->selectionModel(), &QItemSelectionModel::currentColumnChanged, popup_, &QWidget::hide);

    buttons_->protect();
}

DocumentEntry::~DocumentEntry() = default;

// ---- building ------------------------------------------------------------------

void DocumentEntry::setColumns(const QList<EntryColumn>& columns)
{
    columns_ = columns;
    // Keys are lowercased here and in columnOf, lineValue and setLineValue, so lookups ignore
    // case.
    for (EntryColumn& c : columns_)
        c.key = c.key.toLower();
    // The extras column always comes last; with five given columns it is column 5, the index
    // stored in extrasColumn_.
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
    // Hiding is applied after setColumns, one column at a time, and it includes the extras column.
    for (int i = 0; i < columns_.size(); ++i)
        grid_->view()->setColumnHidden(i, columns_.at(i).hidden);
}

LineRounding DocumentEntry::rounding() const
{
    LineRounding r;
    // Without an app or a link, the defaults of LineRounding are returned.
    if (HasApp() && App().link) {
        r.priceFormat = App().link->priceFormat();
        r.amountFormat = App().link->amountFormat();
    }
    return r;
}

QPushButton* DocumentEntry::addPickerButton(const QString& objectName, const QString& text, std::function<void()> onClick, bool protect)
{
    QPushButton* b = buttons_->addPicker(objectName, text, protect);
    connect(b, &QPushButton::clicked, this, [this, onClick] {
        // An open editor is committed first so the picker's handler sees the value just typed.
        commitEdits();
        onClick();
    });
    return b;
}

// ---- state -----------------------------------------------------------------------

void DocumentEntry::markDirty()
{
    // Model changes made while filling_ is nonzero do not count as edits.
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
    // Every mode other than View enables editing, both in the buttons and in the model.
    const bool editing = mode_ != EntryMode::View;
    buttons_->apply(editing);
    grid_->model()->setEditable(editing);
    modeChanged();
}

bool DocumentEntry::confirmLeaving()
{
    // The editor is committed first, otherwise a value still being typed would not count toward
    // dirty_; the question is asked only when there are unsaved edits.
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
        // documentId_ 0 marks a document that is not stored yet; cancelApproval and browse rely on
        // it.
        documentId_ = 0;
        newDocument();
    }
    // dirty_ is cleared after the Filling scope ends, so whatever newDocument wrote leaves no
    // unsaved edits.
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
        // documentId_ is set only after loadDocument succeeds; on failure the mode and the id stay
        // as they were and false is returned.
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
    buttons_->addNew->setChecked(on);
    // Ticked on a document opened to look at: a new one at once.
    if (on && mode_ == EntryMode::View)
        prepareNew();
}

// ---- actions ---------------------------------------------------------------------

bool DocumentEntry::store(bool post)
{
    QPushButton* button = post ? buttons_->post : buttons_->save;
    // Programmatic calls are held to the same state as the button: no app, View mode or a disabled
    // button end the call here.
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
    // dirty_ is cleared before prepareNew or openDocument below, so their confirmLeaving does not
    // ask about edits that were just stored.
    dirty_ = false;
    documentId_ = id;
    if (const QString& done = post ? texts_.posted : texts_.saved; !done.isEmpty())
        ShowInfo(this, done);
    emit documentSaved(id);
    // With the add-new box ticked, a blank document follows; otherwise the saved document is
    // reopened for editing from what the database now holds.
    if (buttons_->addNew->isChecked()) {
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
    if (!HasApp() || mode_ == EntryMode::New || documentId_ == 0 || !buttons_->cancelApproval->isEnabled())
        return false;
    const qint64 id = documentId_;
    if (!Guarded(this, [&] { cancelDocumentApproval(id); }))
        return false;
    changed_ = true;
    // Cleared for the same reason as in store, so the reopen does not ask about leaving; a window
    // that was in View mode stays in View.
    dirty_ = false;
    openDocument(id, mode_ == EntryMode::View ? OpenMode::View : OpenMode::Edit);
    ShowInfo(this, texts_.cancelled);
    return true;
}

bool DocumentEntry::deleteDocument()
{
    // Only a stored document in Existing mode can be deleted; View mode also ends here.
    if (!HasApp() || mode_ != EntryMode::Existing || documentId_ == 0 || !buttons_->deleteDocument->isEnabled())
        return false;
    if (!Confirm(this, texts_.deleteQuestion))
        return false;
    const qint64 id = documentId_;
    if (!Guarded(this, [&] { deleteDocumentRecord(id); }))
        return false;
    changed_ = true;
    // With dirty_ cleared, the closeEvent that closeWindow triggers does not ask again.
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
    // at is -1 when the current document is not in the list, for example a new one with id 0, and
    // Previous and Next then go to the first entry. With ids {7, 9, 12} and current id 9, Previous
    // opens 7 and Next opens 12; at 12, Next stays at index 2.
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
    // The same document is not reopened, except in New mode, where the listed document replaces
    // the blank one.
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
    // Inside execModal, close() runs the closing question first; the dialog ends only if that
    // close succeeds, and it is accepted when anything was stored.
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
    // Declining keeps the window open; otherwise dirty_ is cleared so a later close event does not
    // ask again.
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
    // Esc and the close box both call reject, so they pass through the window's closeEvent, and
    // the dialog stays open when that close is refused.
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
    // Delete-on-close is turned off while the window lives in the stack-allocated dialog and is
    // restored afterwards, so closing inside the dialog does not delete a widget the dialog still
    // holds.
    const bool deleteOnClose = testAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setParent(&dialog);
    // Qt::Widget makes the window an ordinary child so it can sit in the dialog's layout.
    setWindowFlags(Qt::Widget);
    l->addWidget(this);
    dialog.resize(std::max(width(), 1000), std::max(height(), 620));
    // dialog_ lets closeWindow end this dialog; it is reset once exec returns.
    dialog_ = &dialog;
    show();
    dialog.exec();
    dialog_ = nullptr;
    l->removeWidget(this);
    // With no parent, the window becomes a top-level widget again; the shown code only ever sets
    // changed_ to true.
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
    // The checks run in this order: View mode, an out-of-range or extras column, a column not
    // marked editable, a cell kind that LineCellEditable rejects for family_, and finally
    // cellEditable for this row.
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
        // The column is moved within the row that is now current; row is used when the view has no
        // current index.
        view->setCurrentIndex(view->model()->index(cur.isValid() ? cur.row() : row, column));
    }
}

QVariant DocumentEntry::cellValue(int row, int column) const { return grid_->model()->raw(row, column); }

QVariantMap DocumentEntry::extras(int row) const
{
    return grid_->model()->raw(row, extrasColumn_).toMap();
}

QVariant DocumentEntry::lineValue(int row, const QString& key) const
{
    // Out-of-range rows give an invalid QVariant without touching the model.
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
    // The extras map is read, changed and written back whole, because it is stored as one cell
    // value.
    QVariantMap m = extras(row);
    m.insert(key.toLower(), v);
    grid_->model()->setRaw(row, extrasColumn_, m);
}

QVariantMap DocumentEntry::line(int row) const
{
    // Column values are inserted after the extras, so a column wins over an extras entry with the
    // same key.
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
        // Each new row has exactly one cell per column: an empty map in the extras column, 0.0 for
        // number columns and an empty string elsewhere.
        if (i == extrasColumn_)
            row << QVariantMap();
        else if (IsNumberColumn(c))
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
    // Keys with no column end up in the extras map through setLineValue.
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
    // Only columns tied to a LineCell trigger recalculation; the lineEdited hook then gets the key
    // in lowercase.
    if (column >= 0 && columns_.at(column).cell)
        recalculateLine(row, *columns_.at(column).cell);
    lineEdited(row, key.toLower());
    markDirty();
}

void DocumentEntry::recalculateLine(int row, LineCell changed)
{
    QHash<LineCell, int> byCell;
    // If two columns share a LineCell, the later one is used, because insert replaces the earlier
    // entry.
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_.at(i).cell)
            byCell.insert(*columns_.at(i).cell, i);
    // Cells that have no column are read as 0.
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
    // A cell is written only when it has a column and its value differs at that cell's CellScale,
    // so unchanged values cause no model update.
    for (const auto& [cell, value] : out)
        if (byCell.contains(cell) && !Equal(grid_->model()->raw(row, byCell.value(cell)).toDouble(), value, CellScale(cell)))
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
    // The same position stays current, or the new last row when the last one was removed; deleting
    // row 2 of 3 leaves row 1 current.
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
    // All rows, extras included, are copied and refilled with the blank row inserted. With no
    // current line (-1) it goes first; with four rows and row 2 current it lands at 2, and the old
    // row 2 moves to 3.
    rows.insert(std::min(at, int(rows.size())), emptyRow());
    grid_->setRows(rows);
    markDirty();
    setCurrentLine(at);
}

// ---- the item search ---------------------------------------------------------------

std::optional<ListQuery> DocumentEntry::quickSearchQuery(int, const QString&) { return std::nullopt; }

void DocumentEntry::searchTyped(int row, const QString& text)
{
    // Blank or whitespace-only text only hides the popup.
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
    // Without a query, the popup is hidden and nothing is searched; the version defined in this
    // file always returns std::nullopt.
    if (!q) {
        popup_->hide();
        return false;
    }
    if (!Guarded(this, [&] { popup_->grid()->load(*App().db, q->sql, q->values); }))
        return false;
    // The popup keeps the line so that takeQuickSearch knows which line to fill; the popup is
    // placed at that line's wp_no cell, or at column 0 when there is no such column.
    popup_->setRow(row);
    popup_->present(grid_->view(), grid_->view()->model()->index(row, std::max(0, columnOf(QStringLiteral("wp_no")))));
    return true;
}

DataGrid* DocumentEntry::quickSearchResults() const { return popup_->grid(); }
bool DocumentEntry::quickSearchShown() const { return !popup_->isHidden(); }

void DocumentEntry::takeQuickSearch(int resultRow)
{
    const int row = popup_->row();
    const qint64 item = popup_->grid()->value(resultRow, QStringLiteral("id")).toLongLong();
    popup_->hide();
    // A line that is gone or a result without an id is ignored.
    if (row < 0 || row >= lineCount() || item == 0)
        return;
    takeItem(row, item);
    markDirty();
    setCurrentLine(row);
}

void DocumentEntry::setItemColumns(int row, const PickedItem& item)
{
    // Any of these keys without a column go to the row's extras.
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
    // No app, a failed load or an item that does not exist return an empty EntryItem and leave the
    // row untouched.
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
    // Without a chosen unit, a message is shown and an empty list is returned.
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

void DocumentEntry::cellPickerPressed(int row, int column)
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
    // Down appends only on the last line, or on an empty grid, and only when that line has a name
    // or an item id, so an untouched blank line at the end does not spawn another.
    if (k->key() == Qt::Key_Down && (lineCount() == 0 || row == lineCount() - 1)) {
        if (lineCount() == 0 || !lineText(row, QStringLiteral("wp_mc")).isEmpty() || lineValue(row, QStringLiteral("sub_wpid")).toLongLong() != 0) {
            const int column = grid_->view()->currentIndex().column();
            appendLine();
            grid_->setCurrentRow(lineCount() - 1);
            // The new line keeps the cursor's column; returning true consumes the key press.
            if (column >= 0)
                grid_->view()->setCurrentIndex(grid_->view()->model()->index(lineCount() - 1, column));
            return true;
        }
    }
    return false;
}

bool DocumentEntry::eventFilter(QObject* watched, QEvent* e)
{
    // Only key presses on the line view are examined; everything else goes to the base filter.
    if (watched == grid_->view() && e->type() == QEvent::KeyPress && gridKey(static_cast<QKeyEvent*>(e)))
        return true;
    return HostedWindow::eventFilter(watched, e);
}

}  // namespace hl
