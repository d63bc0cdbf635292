/*
 * Implements DataGrid, a table view over a GridModel seen through a GridProxy, with a footer of
 * column sums beneath it. Rows come either from memory (setRows) or from a PagedQuery. A query
 * whose first page holds its whole result is treated like rows in memory; otherwise the grid is
 * paged, and sorting, filtering, counting and summing are handed to the query instead of the
 * proxy. Each new query raises generation_, and queued calls compare it so that work posted for an
 * older query is dropped. Export, printing and PDF output all draw on outputRows, which reads the
 * whole result of a paged grid.
 */
#include "common/datagrid.h"

#include "common/appcontext.h"
#include "common/messages.h"
#include "data/error.h"
#include "data/pagedquery.h"
#include "data/spreadsheet.h"

#include <QDate>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace hl {

// ---- footer ----------------------------------------------------------------

class GridFooter : public QWidget {
public:
    // The footer is one text line plus 8 pixels high.
    explicit GridFooter(DataGrid* grid) : QWidget(grid), grid_(grid) { setFixedHeight(fontMetrics().height() + 8); }
    // Holds one entry per model column, empty where the column has no sum; updateFooter fills it.
    QList<QString> texts;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().alternateBase());
        p.setPen(palette().mid().color());
        p.drawLine(0, 0, width(), 0);
        p.setPen(palette().text().color());
        QHeaderView* h = grid_->view_->horizontalHeader();
        // Sections are positioned in viewport coordinates, so the vertical header's width and the
        // frame are added: with a 30-pixel header and a 1-pixel frame, a section at viewport
        // position 0 starts at x 31.
        const int offset = grid_->view_->verticalHeader()->width() + grid_->view_->frameWidth();
        for (int c = 0; c < texts.size(); ++c) {
            if (texts.at(c).isEmpty() || h->isSectionHidden(c))
                continue;
            // Each text is right-aligned 4 pixels short of its section's right edge. Hidden
            // sections and empty texts are skipped, and horizontal scrolling moves the texts along
            // with the sections.
            const QRect r(offset + h->sectionViewportPosition(c), 0, h->sectionSize(c) - 4, height());
            p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, texts.at(c));
        }
    }

private:
    DataGrid* grid_;
};

// ---- grid ------------------------------------------------------------------

namespace {

// Hands sort requests (header clicks, sortBy) to the grid first: a paged
// grid sorts in the query and leaves this model unsorted.
class GridProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    std::function<bool(int, Qt::SortOrder)> sortHook;
    // When the hook accepts the sort (a paged grid), the proxy is set to column -1 so it keeps the
    // query's order; otherwise the proxy sorts the rows itself.
    void sort(int column, Qt::SortOrder order) override
    {
        if (sortHook && sortHook(column, order))
            QSortFilterProxyModel::sort(-1);
        else
            QSortFilterProxyModel::sort(column, order);
    }
    // Bypasses the hook, for the grid's own in-memory sorts and resets.
    void sortInMemory(int column, Qt::SortOrder order) { QSortFilterProxyModel::sort(column, order); }
};

}  // namespace

DataGrid::DataGrid(QWidget* parent) : QWidget(parent), model_(new GridModel(this)), proxy_(new GridProxy(this))
{
    // Every sort request the proxy receives, whether from a header click or sortByColumn, goes to
    // sortRequested first.
    static_cast<GridProxy*>(proxy_)->sortHook = [this](int column, Qt::SortOrder order) { return sortRequested(column, order); };
    proxy_->setSourceModel(model_);
    // Sorting compares EditRole data, and filtering ignores case.
    proxy_->setSortRole(Qt::EditRole);
    proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    view_ = new QTableView(this);
    view_->setModel(proxy_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setAlternatingRowColors(true);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 8);
    view_->horizontalHeader()->setSectionsMovable(true);
    view_->horizontalHeader()->setHighlightSections(false);
    view_->horizontalHeader()->setSectionsClickable(true);
    view_->horizontalHeader()->setStretchLastSection(true);
    // Paint events on the viewport trigger the reading of a paged result's totals; see
    // eventFilter.
    view_->viewport()->installEventFilter(this);
    auto* footer = new GridFooter(this);
    footer_ = footer;
    footer_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
    layout->addWidget(footer_);

    // The direction ignores which column was clicked: clicking column 2 sorts it descending, and
    // clicking column 3 next sorts that one ascending.
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
        // Direction kept per grid: first descending, then alternating.
        view_->sortByColumn(logical, descendingNext_ ? Qt::DescendingOrder : Qt::AscendingOrder);
        descendingNext_ = !descendingNext_;
    });
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, footer_, qOverload<>(&QWidget::update));
    // A hidden column keeps the width the user gave it.
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Hiding a column resizes it to 0, which is ignored here, so the stored width survives and
        // is reused when the column is shown again or saved.
        if (size > 0 && logical < model_->columnCount())
            model_->columnsRef()[logical].width = size;
    });
    connect(view_->horizontalHeader(), &QHeaderView::sectionMoved, footer_, qOverload<>(&QWidget::update));
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_, qOverload<>(&QWidget::update));
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) { emit currentRowChanged(cur.isValid() ? modelRowOf(cur.row()) : -1); });
    connect(view_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { emit rowActivated(modelRowOf(i.row())); });
    connect(model_, &QAbstractItemModel::dataChanged, this, &DataGrid::updateFooter);
    connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::updateFooter);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &DataGrid::updateFooter);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &DataGrid::updateFooter);
    // An edit of a paged grid follows a change in the database: count again.
    connect(model_, &GridModel::edited, this, [this] {
        // The count and sums may no longer hold, so totalsKnown_ is cleared and updateFooter asks
        // for them again.
        totalsKnown_ = false;
        updateFooter();
    });
    // The connection is queued, so the error box opens from the event loop after the model's fetch
    // has returned.
    connect(model_, &GridModel::fetchFailed, this, [this](const QString& text) { ShowError(this, text); }, Qt::QueuedConnection);
}

DataGrid::~DataGrid()
{
    // The view still lays out (and may ask for pages) while it is torn down.
    model_->detachQuery();
    disconnect(model_, nullptr, this, nullptr);
}

void DataGrid::setColumns(const QList<GridColumn>& columns)
{
    model_->setColumns(columns);
    for (int i = 0; i < columns.size(); ++i) {
        // Every column gets its declared width and is shown again, which undoes hideColumns or
        // settings from an earlier design.
        view_->setColumnWidth(i, columns.at(i).width);
        view_->setColumnHidden(i, false);
    }
    updateFooter();
}

void DataGrid::setRows(const QList<QVariantList>& rows)
{
    // Setting rows directly ends paging and drops the loaded query. If the grid was paged, its
    // proxy had no filter or sort (the query did both), so they are applied again here.
    const bool wasPaged = paged_;
    paged_ = false;
    loaded_.reset();
    model_->setRows(rows);
    if (wasPaged)
        applyInMemory();
}

void DataGrid::setEditable(bool on)
{
    model_->setEditable(on);
    view_->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                              : QAbstractItemView::NoEditTriggers);
    // A paged grid that becomes editable reloads a copy of the loaded query; an editable grid
    // reads every row (see loadQuery), so the grid turns into an in-memory grid.
    if (on && paged_)
        Guarded(this, [&] { loadQuery(std::make_shared<PagedQuery>(*loaded_)); });
}

void DataGrid::load(Database& db, const QString& sql, const QVariantList& values)
{
    loadQuery(std::make_shared<PagedQuery>(db, sql, values, model_->fields()));
}

void DataGrid::loadQuery(std::shared_ptr<PagedQuery> query)
{
    // The plain first page decides: a short result behaves as rows in
    // memory. An editable grid reads every row at once, so that edits stay
    // in memory.
    model_->setQuery(query, model_->isEditable() ? std::numeric_limits<int>::max() : kFirstPage);
    // A new generation makes any queued totals or footer calls for the previous query do nothing.
    ++generation_;
    loaded_ = std::move(query);
    totalsKnown_ = false;
    // A query that fits in its first page is not paged, and its rows are sorted and filtered in
    // memory just as with setRows.
    paged_ = !model_->isComplete();
    if (!paged_) {
        applyInMemory();
        return;
    }
    auto* proxy = static_cast<GridProxy*>(proxy_);
    // For a paged grid the proxy neither filters nor sorts; the query does both.
    proxy->setFilterFixedString(QString());
    proxy->sortInMemory(-1, Qt::AscendingOrder);
    const bool filtered = filterColumn_ >= 0 && !filterText_.isEmpty();
    // A sort or filter that is already set is carried into the new query. The totals are already
    // unknown from above, so no recount flag is needed.
    if (sortColumn_ >= 0 || filtered)
        requery(false);
    updateFooter();
}

void DataGrid::fetchAll()
{
    if (paged_)
        model_->fetchAll();
}

// Sort and filter as they stand, on the rows in memory.
void DataGrid::applyInMemory()
{
    // With no filter column the filter string is empty, so the key column 0 makes no difference.
    auto* proxy = static_cast<GridProxy*>(proxy_);
    proxy->setFilterKeyColumn(filterColumn_ < 0 ? 0 : filterColumn_);
    proxy->setFilterFixedString(filterColumn_ < 0 ? QString() : filterText_);
    proxy->sortInMemory(sortColumn_, sortOrder_);
    updateFooter();
}

// The loaded query again with the sort and filter as they stand.
void DataGrid::requery(bool recount)
{
    // Each call starts from loaded_, which has no sort or filter set here, so it replaces the
    // previous sort and filter rather than adding to them.
    auto query = std::make_shared<PagedQuery>(*loaded_);
    query->setFilter(filterColumn_, filterText_);
    query->setSort(sortColumn_, sortOrder_ == Qt::DescendingOrder);
    model_->setQuery(std::move(query), kFirstPage);
    ++generation_;
    // Only a filter changes the count and sums, so a sort keeps the totals already known.
    if (recount)
        totalsKnown_ = false;
    updateFooter();
}

bool DataGrid::sortRequested(int column, Qt::SortOrder order)
{
    // The sort is remembered even for an in-memory grid, so a later paged load applies it in the
    // query.
    sortColumn_ = column;
    sortOrder_ = order;
    if (!paged_)
        return false;
    // Returns true even when the requery fails, in which case Guarded has already shown the error.
    Guarded(this, [&] { requery(false); });
    return true;
}

void DataGrid::computeTotals() const
{
    // The count and sums come from the query over the whole result, not just the fetched pages.
    totalsWanted_ = false;
    QList<int> summed;
    // Only columns marked sum are summed, and totals.sums is indexed by column.
    for (int c = 0; c < model_->columnCount(); ++c)
        if (model_->columns().at(c).sum)
            summed << c;
    const PagedQuery::Totals totals = model_->query()->totals(summed);
    totalCount_ = totals.count;
    totalSums_ = totals.sums;
    totalsKnown_ = true;
    // Also when asked for from a const accessor: the footer shows them next.
    auto* self = const_cast<DataGrid*>(this);
    QMetaObject::invokeMethod(
        self,
        [self, generation = generation_] {
            if (generation != self->generation_)
                return;
            self->updateFooter();
            emit self->totalsChanged();
        },
        Qt::QueuedConnection);
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The count and sums of a long result cost a pass over all of it: they
    // are read once the first page is on the screen.
    if (event->type() == QEvent::Paint && watched == view_->viewport() && totalsWanted_ && !totalsKnown_) {
        // The flag is cleared at once, so a burst of paints posts a single request. The queued
        // call checks again, because a new query, a count read in the meantime, or an in-memory
        // grid makes the request unnecessary.
        totalsWanted_ = false;
        QMetaObject::invokeMethod(
            this,
            [this, generation = generation_] {
                if (generation != generation_ || totalsKnown_ || !totalsFromQuery())
                    return;  // another query since: its own paint asks again
                Guarded(this, [&] { computeTotals(); });
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

int DataGrid::rowCount() const
{
    // For an in-memory grid, the count is the proxy's rows after filtering.
    if (!totalsFromQuery())
        return proxy_->rowCount();
    // The first call may run the count query synchronously.
    if (!totalsKnown_)
        computeTotals();
    // Returns the larger of the counted and the loaded rows: with 120 counted but 150 in the
    // proxy, it returns 150.
    return int(std::max<qint64>(totalCount_, proxy_->rowCount()));
}

int DataGrid::modelRowOf(int viewRow) const
{
    // A view row is mapped to a model row through column 0 of the proxy, and -1 stays -1.
    return viewRow < 0 ? -1 : proxy_->mapToSource(proxy_->index(viewRow, 0)).row();
}

int DataGrid::currentRow() const { return modelRowOf(view_->currentIndex().row()); }

int DataGrid::modelRow(const QModelIndex& index) const
{
    if (!index.isValid())
        return -1;
    // Accepts an index of either the proxy or the model itself.
    return index.model() == proxy_ ? proxy_->mapToSource(index).row() : index.row();
}

void DataGrid::hideColumns(const QStringList& fields)
{
    for (const QString& f : fields)
        view_->setColumnHidden(model_->fieldIndex(f), true);
}

// A row filtered out of the view has no proxy index, so the current row stays as it was.
void DataGrid::setCurrentRow(int modelRow)
{
    const QModelIndex i = proxy_->mapFromSource(model_->index(modelRow, 0));
    if (i.isValid())
        view_->setCurrentIndex(i);
}

QVariant DataGrid::value(int modelRow, const QString& field) const
{
    const int c = model_->fieldIndex(field);
    if (modelRow < 0 || c < 0)
        return {};
    // In a paged grid, a row beyond those loaded is fetched up to first; a row past the end of the
    // whole result gives an empty value.
    if (modelRow >= model_->rowCount() && paged_)
        model_->fetchTo(modelRow);
    if (modelRow >= model_->rowCount())
        return {};
    return model_->raw(modelRow, c);
}

QVariant DataGrid::currentValue(const QString& field) const { return value(currentRow(), field); }

bool DataGrid::locate(const QString& field, const QVariant& v)
{
    const int c = model_->fieldIndex(field);
    if (c < 0)
        return false;
    const QString wanted = v.toString();
    // The rows in memory are searched first, in view order, comparing the values as strings.
    for (int vr = 0; vr < proxy_->rowCount(); ++vr) {
        const int mr = modelRowOf(vr);
        if (model_->raw(mr, c).toString() == wanted) {
            setCurrentRow(mr);
            return true;
        }
    }
    // An in-memory or fully loaded grid has nothing more to search.
    if (!paged_ || model_->isComplete())
        return false;
    // Where the row is in the rest of the result; only then the rows up to
    // it are read.
    const qint64 at = model_->query()->find(c, wanted, model_->rowCount());
    // A position beyond int range, or a fetch that fails, counts as not found.
    if (at < 0 || at > std::numeric_limits<int>::max() || !model_->fetchTo(int(at)))
        return false;
    setCurrentRow(int(at));
    return true;
}

QStringList DataGrid::selectedValues(const QString& field) const
{
    QStringList out;
    const int c = model_->fieldIndex(field);
    if (c < 0)
        return out;
    // Values come in the selection model's order of selected rows, which need not be sorted by
    // position.
    for (const QModelIndex& i : view_->selectionModel()->selectedRows())
        out << model_->raw(modelRowOf(i.row()), c).toString();
    return out;
}

bool DataGrid::isEmpty() const { return proxy_->rowCount() == 0; }

QString DataGrid::recordPosition() const
{
    if (isEmpty())
        return QString();
    // A long result's count arrives after its first page is painted
    // (totalsChanged); until then the position says "…" rather than wait.
    const QString n = totalsFromQuery() && !totalsKnown_ ? QStringLiteral("…") : QString::number(rowCount());
    // The position counts view rows: current view row 0 of 42 gives 【1/42】, and with no current
    // row it shows 0.
    return QStringLiteral("当前数据：【%1/%2】").arg(view_->currentIndex().row() + 1).arg(n);
}

void DataGrid::setFilter(const QString& field, const QString& text)
{
    const int column = model_->fieldIndex(field);
    // An unknown field clears the filter.
    const QString effective = column < 0 ? QString() : text;
    const bool changed = column != filterColumn_ || effective != filterText_;
    filterColumn_ = column;
    filterText_ = effective;
    // An in-memory grid always applies the filter again; a paged grid requeries, with a recount,
    // only when the column or the text changed.
    if (!paged_) {
        applyInMemory();
        return;
    }
    if (changed)
        Guarded(this, [&] { requery(true); });
}

void DataGrid::sortBy(const QString& field, Qt::SortOrder order)
{
    const int c = model_->fieldIndex(field);
    // The sort goes through the view so that the header indicator matches, and the proxy hands it
    // on to sortRequested; an unknown field does nothing.
    if (c >= 0)
        view_->sortByColumn(c, order);
}

void DataGrid::clearSort()
{
    // sort is virtual, so this reaches GridProxy::sort and then sortRequested with column -1: a
    // paged grid requeries unsorted, and an in-memory grid returns to model order.
    proxy_->sort(-1);
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

QList<int> DataGrid::visualColumns() const
{
    // Collects logical column numbers in the order the user sees them, leaving hidden ones out;
    // export and printing follow this order.
    QList<int> out;
    QHeaderView* h = view_->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            out << logical;
    }
    return out;
}

QString DataGrid::sumText(int column) const
{
    const GridColumn& col = model_->columns().at(column);
    if (!col.sum)
        return QString();
    double sum = 0;
    if (totalsFromQuery()) {
        // A paged grid shows no sum until its totals are known, rather than summing only the
        // loaded pages.
        if (!totalsKnown_)
            return QString();
        sum = totalSums_.value(column);
    } else {
        // In memory, only the rows that pass the filter are summed.
        for (int vr = 0; vr < proxy_->rowCount(); ++vr)
            sum += model_->raw(modelRowOf(vr), column).toDouble();
    }
    // A column without set decimals (a negative value) gets 2, so a sum of 12.5 prints as 12.50.
    return QString::number(sum, 'f', col.decimals >= 0 ? col.decimals : 2);
}

QString DataGrid::footerText(const QString& field) const
{
    const int c = model_->fieldIndex(field);
    if (c < 0)
        return QString();
    rowCount();  // reads the totals of a paged grid when they are not yet
    return sumText(c);
}

void DataGrid::updateFooter()
{
    auto* footer = static_cast<GridFooter*>(footer_);
    footer->texts.clear();
    if (totalsFromQuery() && !totalsKnown_)
        totalsWanted_ = true;
    bool any = false;
    for (int c = 0; c < model_->columnCount(); ++c) {
        any = any || model_->columns().at(c).sum;
        footer->texts << sumText(c);
    }
    // The footer appears only when at least one column is summed.
    footer_->setVisible(any);
    footer_->update();
}

// ---- settings --------------------------------------------------------------

QList<GridColumnSetting> DataGrid::currentSettings() const
{
    QList<GridColumnSetting> out;
    QHeaderView* h = view_->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        const GridColumn& c = model_->columns().at(logical);
        const bool hidden = h->isSectionHidden(logical);
        // Settings are written in visual order, with that order as their position; a hidden or
        // zero-width column keeps its stored width rather than 0.
        out.append({c.field, c.caption, !hidden, hidden || !h->sectionSize(logical) ? c.width : h->sectionSize(logical), c.ime, v});
    }
    return out;
}

void DataGrid::applyColumnSettings(const QList<GridColumnSetting>& settings)
{
    QHeaderView* h = view_->horizontalHeader();
    // Columns are placed at successive visual positions in the order of the settings, and unknown
    // fields do not use up a position.
    int nextVisual = 0;
    for (const GridColumnSetting& s : settings) {
        const int logical = model_->fieldIndex(s.field);
        if (logical < 0)
            continue;  // the column is gone from the design
        GridColumn& c = model_->columnsRef()[logical];
        if (!s.caption.isEmpty())
            c.caption = s.caption;
        c.ime = s.ime;
        if (s.width > 0) {
            c.width = s.width;
            view_->setColumnHidden(logical, false);
            view_->setColumnWidth(logical, s.width);
        }
        view_->setColumnHidden(logical, !s.visible);
        // The target is clamped to the last section, so more settings than columns still move each
        // column to a valid place.
        h->moveSection(h->visualIndex(logical), std::min(nextVisual++, h->count() - 1));
    }
    // Captions may have changed, so the header is told to read all of them again.
    emit model_->headerDataChanged(Qt::Horizontal, 0, model_->columnCount() - 1);
    footer_->update();
}

void DataGrid::applySettings(Database& db, const QString& window, const QString& operatorName)
{
    applyColumnSettings(LoadGridSettings(db, window, operatorName));
}

void DataGrid::saveSettings(Database& db, const QString& window, const QString& operatorName) const
{
    SaveGridSettings(db, window, operatorName, currentSettings());
}

// ---- export and print ------------------------------------------------------

QList<QVariantList> DataGrid::outputRows() const
{
    // The whole list goes out, not what was scrolled to.
    if (paged_)
        return model_->readWhole();
    // An in-memory grid outputs the proxy's rows, filtered and in view order, with every model
    // column.
    QList<QVariantList> rows;
    for (int vr = 0; vr < proxy_->rowCount(); ++vr) {
        const int mr = modelRowOf(vr);
        QVariantList row;
        for (int c = 0; c < model_->columnCount(); ++c)
            row << model_->raw(mr, c);
        rows << row;
    }
    return rows;
}

QList<QVariantMap> DataGrid::outputRecords(const QStringList& fields) const
{
    QList<int> at;
    // An unknown field has index -1, and QList::value gives an invalid QVariant for it.
    for (const QString& f : fields)
        at << model_->fieldIndex(f);
    QList<QVariantMap> out;
    for (const QVariantList& row : outputRows()) {
        QVariantMap m;
        for (int i = 0; i < fields.size(); ++i)
            m.insert(fields.at(i), row.value(at.at(i)));
        out << m;
    }
    return out;
}

void DataGrid::exportToFile(const QString& path) const
{
    // An empty view cannot be exported, and RaiseError reports this to the caller.
    if (proxy_->rowCount() == 0)
        RaiseError(QStringLiteral("空记录不能导入"));
    SheetData sheet;
    const QList<int> cols = visualColumns();
    // Only visible columns go out, in their visual order and with their current captions.
    for (int c : cols)
        sheet.headers << model_->columns().at(c).caption;
    for (const QVariantList& all : outputRows()) {
        QVariantList row;
        for (int c : cols)
            row << all.value(c);
        sheet.rows << row;
    }
    WriteXlsx(path, sheet);
}

bool DataGrid::exportWithDialog(QWidget* parent)
{
    if (proxy_->rowCount() == 0) {
        ShowInfo(parent, QStringLiteral("空记录不能导入"));
        return false;
    }
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("导出EXCEL"), QString(), QStringLiteral("EXCEL文件 (*.xlsx)"),
                                                nullptr, QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");
    if (QFileInfo::exists(path) && !Confirm(parent, QStringLiteral("此文件已经存在了,覆盖吗？")))
        return false;
    return Guarded(parent, [&] { exportToFile(path); });
}

void DataGrid::render(QPrinter* printer, const QString& title) const { renderRows(printer, title, outputRows()); }

void DataGrid::renderRows(QPrinter* printer, const QString& title, const QList<QVariantList>& rows) const
{
    QPainter p;
    if (!p.begin(printer)) {
        // A printer that cannot start (or a PDF file that cannot be written) prints nothing.
        const QString file = printer->outputFileName();
        RaiseError(QStringLiteral("打印失败：") + (file.isEmpty() ? QStringLiteral("打印机无法开始打印") : QStringLiteral("无法写入文件 ") + file));
    }
    // 宋体 where the system has it, otherwise a CJK face of the same kind,
    // so Chinese and Latin text share one baseline.
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(10);
    p.setFont(font);
    const QFontMetrics fm = p.fontMetrics();
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const QRect area(0, 0, page.width(), page.height());
    // A line is the font height plus a third: a height of 30 pixels gives 40.
    const int line = fm.height() + fm.height() / 3;
    const QList<int> cols = visualColumns();
    // Column widths scaled to the page width.
    double total = 0;
    // Each column counts as at least 20 pixels, and the widths are then scaled to the page: screen
    // widths of 100 and 300 on a 1000-pixel page give 250 and 750.
    for (int c : cols)
        total += std::max(20, view_->columnWidth(c));
    QList<int> widths;
    for (int c : cols)
        widths << int(area.width() * std::max(20, view_->columnWidth(c)) / std::max(1.0, total));

    int y = 0;
    // Draws the title, a blank line, today's local date, and then the bold captions in boxes,
    // starting from the top of the page; it runs again on every page.
    auto header = [&] {
        y = 0;
        p.drawText(QRect(0, y, area.width(), line), Qt::AlignHCenter | Qt::AlignVCenter, title);
        y += 2 * line;  // the title, an empty line
        p.drawText(QRect(0, y, area.width(), line), Qt::AlignHCenter | Qt::AlignVCenter, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        y += line + line / 2;
        int x = 0;
        QFont bold = font;
        bold.setBold(true);
        p.setFont(bold);
        for (int i = 0; i < cols.size(); ++i) {
            p.drawRect(x, y, widths.at(i), line);
            p.drawText(QRect(x + 3, y, widths.at(i) - 6, line), Qt::AlignLeft | Qt::AlignVCenter, model_->columns().at(cols.at(i)).caption);
            x += widths.at(i);
        }
        p.setFont(font);
        y += line;
    };
    header();
    for (const QVariantList& row : rows) {
        // A row that would pass the bottom of the page starts a new page, which gets the header
        // again.
        if (y + line > area.height()) {
            printer->newPage();
            header();
        }
        int x = 0;
        for (int i = 0; i < cols.size(); ++i) {
            const GridColumn& c = model_->columns().at(cols.at(i));
            const QVariant v = row.value(cols.at(i));
            // A checkable column prints a tick for a nonzero value and nothing for 0. Numbers are
            // right-aligned according to their variant type, and text too long for a cell is
            // elided.
            QString text = c.checkable ? (v.toInt() ? QStringLiteral("√") : QString()) : GridModel::displayText(v, c.decimals);
            const int t = v.typeId();
            const bool number = t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong;
            p.drawRect(x, y, widths.at(i), line);
            p.drawText(QRect(x + 3, y, widths.at(i) - 6, line), (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                       fm.elidedText(text, Qt::ElideRight, widths.at(i) - 6));
            x += widths.at(i);
        }
        y += line;
    }
}

void DataGrid::printToPdf(const QString& path, const QString& title) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // Landscape, like the preview.
    printer.setPageOrientation(QPageLayout::Landscape);
    render(&printer, title);
}

bool DataGrid::printWithPreview(QWidget* parent, const QString& title)
{
    if (proxy_->rowCount() == 0) {
        ShowInfo(parent, QStringLiteral("没有要打印的记录"));
        return false;
    }
    // Read once, before the preview: its pages are drawn inside a signal,
    // and again for each printer it is sent to.
    QList<QVariantList> rows;
    // A failure while reading the rows is shown, and the print ends without a preview.
    if (!Guarded(parent, [&] { rows = outputRows(); }))
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    // The workstation's default printer of the parameter window.
    if (HasApp() && !App().printerName.isEmpty() && QPrinterInfo::availablePrinterNames().contains(App().printerName))
        printer.setPrinterName(App().printerName);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("打印预览"));
    // Every page request, whether from the preview or from a print, draws from the rows read
    // above; an error is shown over the preview.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* pr) { Guarded(&preview, [&] { renderRows(pr, title, rows); }); });
    // True when the user printed from the preview.
    return preview.exec() == QDialog::Accepted;
}

}  // namespace hl
