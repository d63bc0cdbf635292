#include "common/datagrid.h"

#include "common/appcontext.h"
#include "common/messages.h"
#include "data/database.h"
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
#include <QRegularExpression>
#include <QScrollBar>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace hl {

// ---- model -----------------------------------------------------------------

void GridModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    columns_ = columns;
    for (QVariantList& r : rows_)
        while (r.size() < columns_.size())
            r.append(QVariant());
    endResetModel();
}

void GridModel::setRows(const QList<QVariantList>& rows)
{
    beginResetModel();
    rows_ = rows;
    db_ = nullptr;
    more_ = false;
    endResetModel();
}

void GridModel::appendRow(const QVariantList& row)
{
    beginInsertRows({}, int(rows_.size()), int(rows_.size()));
    rows_.append(row);
    endInsertRows();
    emit edited();
}

void GridModel::removeRowAt(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    endRemoveRows();
    emit edited();
}

void GridModel::setRaw(int row, int column, const QVariant& v)
{
    rows_[row][column] = v;
    emit dataChanged(index(row, column), index(row, column));
    emit edited();
}

namespace {

// One page of a statement: up to `count` rows from `offset`, one more to
// learn whether the result goes on.
struct Page {
    QList<QVariantList> rows;
    QStringList fields;  // the result's column names
    bool more = false;
};

Page readPage(Database& db, const QString& sql, QVariantList values, const QList<GridColumn>& columns, qint64 offset, qint64 count,
              const std::function<void(QVariantList&)>& transform)
{
    values << count + 1 << offset;
    Rows r = db.exec(sql + QStringLiteral(" LIMIT ? OFFSET ?"), values);
    const QSqlRecord rec = r.query().record();
    Page page;
    for (int i = 0; i < rec.count(); ++i)
        page.fields << rec.fieldName(i);
    QList<int> at;
    for (const GridColumn& c : columns)
        at << (c.field.isEmpty() ? -1 : rec.indexOf(c.field));
    while (r.next()) {
        QVariantList row;
        row.reserve(at.size());
        for (int i : at)
            row << (i >= 0 ? r.value(i) : QVariant());
        if (transform)
            transform(row);
        page.rows << row;
    }
    page.more = page.rows.size() > count;
    return page;
}

}  // namespace

void GridModel::setQuery(Database& db, const QString& sql, const QVariantList& values, int firstPage)
{
    Page page = readPage(db, sql, values, columns_, 0, firstPage, transform_);
    beginResetModel();
    db_ = &db;
    sql_ = sql;
    values_ = values;
    rows_ = std::move(page.rows);
    resultFields_ = page.fields;
    more_ = page.more;
    endResetModel();
}

QString GridModel::resultField(int column) const
{
    if (!db_ || column < 0 || column >= columns_.size() || columns_.at(column).field.isEmpty())
        return QString();
    for (const QString& f : resultFields_)
        if (f.compare(columns_.at(column).field, Qt::CaseInsensitive) == 0)
            return f;
    return QString();
}

int GridModel::readRows(qint64 count)
{
    if (!db_ || !more_)
        return 0;
    // The offset is what is read so far: a row removed here was removed
    // from the result too (deleted or no longer listed).
    Page page = readPage(*db_, sql_, values_, columns_, rows_.size(), count, transform_);
    more_ = page.more;
    if (page.rows.isEmpty())
        return 0;
    const int first = int(rows_.size());
    beginInsertRows({}, first, first + int(page.rows.size()) - 1);
    rows_.append(std::move(page.rows));
    endInsertRows();
    return int(rows_.size()) - first;
}

bool GridModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && db_ && more_; }

void GridModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // Pages grow with what is read, so reaching row n takes about log n reads.
    const qint64 count = std::clamp<qint64>(rows_.size(), 256, 8192);
    try {
        readRows(count);
    } catch (const Error& e) {
        more_ = false;  // the view would ask again at once
        emit fetchFailed(e.text());
    }
}

bool GridModel::fetchTo(int row)
{
    while (row >= rows_.size() && more_)
        readRows(std::max<qint64>(row + 1 - rows_.size(), 256));
    return row < rows_.size();
}

void GridModel::fetchAll()
{
    while (more_)
        readRows(std::numeric_limits<int>::max() - rows_.size() - 1);
}

int GridModel::fieldIndex(const QString& field) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString GridModel::displayText(const QVariant& v, int decimals)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    case QMetaType::Double:
    case QMetaType::Float:
        return decimals >= 0 ? QString::number(v.toDouble(), 'f', decimals) : QString::number(v.toDouble(), 'g', 12);
    default:
        return v.toString();
    }
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const GridColumn& c = columns_.at(index.column());
    const QVariant v = rows_.at(index.row()).value(index.column());
    if (c.checkable) {
        if (role == Qt::CheckStateRole)
            return v.toInt() != 0 || v.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return displayText(v, c.decimals);
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole: {
        const int t = v.typeId();
        const bool number = t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong;
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !editable_)
        return false;
    const GridColumn& c = columns_.at(index.column());
    if (c.checkable && role == Qt::CheckStateRole) {
        setRaw(index.row(), index.column(), value.toInt() == Qt::Checked ? 1 : 0);
        return true;
    }
    if (!c.checkable && role == Qt::EditRole) {
        setRaw(index.row(), index.column(), value);
        return true;
    }
    return false;
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < columns_.size())
        return columns_.at(section).caption;
    if (o == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (editable_ && index.isValid()) {
        if (columns_.at(index.column()).checkable)
            f |= Qt::ItemIsUserCheckable;
        else if (!columns_.at(index.column()).field.isEmpty())
            f |= Qt::ItemIsEditable;
    }
    return f;
}

// ---- footer ----------------------------------------------------------------

class GridFooter : public QWidget {
public:
    explicit GridFooter(DataGrid* grid) : QWidget(grid), grid_(grid) { setFixedHeight(fontMetrics().height() + 8); }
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
        const int offset = grid_->view_->verticalHeader()->width() + grid_->view_->frameWidth();
        for (int c = 0; c < texts.size(); ++c) {
            if (texts.at(c).isEmpty() || h->isSectionHidden(c))
                continue;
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
    void sort(int column, Qt::SortOrder order) override
    {
        if (sortHook && sortHook(column, order))
            QSortFilterProxyModel::sort(-1);
        else
            QSortFilterProxyModel::sort(column, order);
    }
    void sortInMemory(int column, Qt::SortOrder order) { QSortFilterProxyModel::sort(column, order); }
};

QString quoted(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString containsPattern(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    t.replace(QLatin1Char('%'), QLatin1String("\\%"));
    t.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

// The statement without its closing ORDER BY, for a count or a new order,
// where the engines would still carry it out; unchanged when it cannot be
// taken off safely (LIMIT after it, DISTINCT ON, comments).
QString withoutClosingOrder(const QString& sql)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z_]+"));
    int depth = 0;
    qsizetype orderAt = -1;
    bool afterOrder = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar ch = sql.at(i);
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            const qsizetype end = sql.indexOf(ch, i + 1);
            if (end < 0)
                return sql;
            i = end;  // a doubled quote reads as two strings: same result
            continue;
        }
        if (sql.mid(i, 2) == QLatin1String("--") || sql.mid(i, 2) == QLatin1String("/*"))
            return sql;
        if (ch == QLatin1Char('('))
            ++depth;
        else if (ch == QLatin1Char(')'))
            --depth;
        else if (ch.isLetter() && (i == 0 || !(sql.at(i - 1).isLetterOrNumber() || sql.at(i - 1) == QLatin1Char('_')))) {
            const QRegularExpressionMatch m = word.match(sql, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (!m.hasMatch())
                continue;
            const QString w = m.captured().toUpper();
            if (w == QLatin1String("DISTINCT") && sql.mid(m.capturedEnd()).trimmed().startsWith(QLatin1String("ON"), Qt::CaseInsensitive))
                return sql;
            if (depth == 0 && w == QLatin1String("ORDER") && sql.mid(m.capturedEnd()).trimmed().startsWith(QLatin1String("BY"), Qt::CaseInsensitive)) {
                orderAt = i;
                afterOrder = true;
            } else if (depth == 0 && afterOrder
                       && (w == QLatin1String("LIMIT") || w == QLatin1String("OFFSET") || w == QLatin1String("FETCH") || w == QLatin1String("FOR")
                           || w == QLatin1String("UNION") || w == QLatin1String("EXCEPT") || w == QLatin1String("INTERSECT"))) {
                afterOrder = false;
            }
            i = m.capturedEnd() - 1;
        }
    }
    if (!afterOrder || sql.indexOf(QLatin1Char('?'), orderAt) >= 0)
        return sql;  // a bound value in the order stays, or the values would not match
    return sql.left(orderAt).trimmed();
}

}  // namespace

DataGrid::DataGrid(QWidget* parent) : QWidget(parent), model_(new GridModel(this)), proxy_(new GridProxy(this))
{
    static_cast<GridProxy*>(proxy_)->sortHook = [this](int column, Qt::SortOrder order) { return sortRequested(column, order); };
    proxy_->setSourceModel(model_);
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
    view_->viewport()->installEventFilter(this);
    auto* footer = new GridFooter(this);
    footer_ = footer;
    footer_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
    layout->addWidget(footer_);

    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
        // Direction kept per grid: first descending, then alternating.
        view_->sortByColumn(logical, descendingNext_ ? Qt::DescendingOrder : Qt::AscendingOrder);
        descendingNext_ = !descendingNext_;
    });
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, footer_, qOverload<>(&QWidget::update));
    // A hidden column keeps the width the user gave it.
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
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
        totalsKnown_ = false;
        updateFooter();
    });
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
        view_->setColumnWidth(i, columns.at(i).width);
        view_->setColumnHidden(i, false);
    }
    updateFooter();
}

void DataGrid::setRows(const QList<QVariantList>& rows)
{
    const bool wasPaged = paged_;
    paged_ = false;
    db_ = nullptr;
    model_->setRows(rows);
    if (wasPaged)
        applyInMemory();
}

void DataGrid::setEditable(bool on)
{
    model_->setEditable(on);
    view_->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                              : QAbstractItemView::NoEditTriggers);
    if (on && paged_)
        Guarded(this, [&] { load(*db_, sql_, values_); });
}

void DataGrid::load(Database& db, const QString& sql, const QVariantList& values)
{
    QString base = sql.trimmed();
    while (base.endsWith(QLatin1Char(';')))
        base = base.chopped(1).trimmed();
    // The plain first page decides: a short result behaves as rows in memory.
    model_->setQuery(db, QStringLiteral("SELECT * FROM (") + base + QStringLiteral(") q"), values, kFirstPage);
    ++generation_;
    db_ = &db;
    sql_ = base;
    values_ = values;
    totalsKnown_ = false;
    if (model_->isEditable())
        model_->fetchAll();
    paged_ = !model_->isComplete();
    if (!paged_) {
        applyInMemory();
        return;
    }
    auto* proxy = static_cast<GridProxy*>(proxy_);
    proxy->setFilterFixedString(QString());
    proxy->sortInMemory(-1, Qt::AscendingOrder);
    const bool filtered = filterColumn_ >= 0 && !filterText_.isEmpty();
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
    auto* proxy = static_cast<GridProxy*>(proxy_);
    proxy->setFilterKeyColumn(filterColumn_ < 0 ? 0 : filterColumn_);
    proxy->setFilterFixedString(filterColumn_ < 0 ? QString() : filterText_);
    proxy->sortInMemory(sortColumn_, sortOrder_);
    updateFooter();
}

// The loaded query wrapped: `select` over its rows, with the filter and, when
// `ordered`, the sort. Names are the result's own; the filter text is bound.
QString DataGrid::statement(const QString& select, QVariantList* values, bool ordered) const
{
    const QString key = model_->resultField(sortColumn_);
    const bool reordered = !ordered || !key.isEmpty();
    QString sql = select + QStringLiteral(" FROM (") + (reordered ? withoutClosingOrder(sql_) : sql_) + QStringLiteral(") q");
    *values = values_;
    const QString filterField = model_->resultField(filterColumn_);
    if (!filterField.isEmpty() && !filterText_.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + db_->dialect().containsText(quoted(filterField));
        *values << containsPattern(filterText_);
    }
    if (ordered && !key.isEmpty()) {
        // The other columns break ties, so that pages read apart never
        // share or skip a row.
        QStringList order{quoted(key) + (sortOrder_ == Qt::DescendingOrder ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" ASC NULLS FIRST"))};
        QStringList seen{key};
        for (int c = 0; c < model_->columnCount(); ++c) {
            const QString f = model_->resultField(c);
            if (!f.isEmpty() && !seen.contains(f)) {
                seen << f;
                order << quoted(f);
            }
        }
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    }
    return sql;
}

void DataGrid::requery(bool recount)
{
    QVariantList values;
    const QString sql = statement(QStringLiteral("SELECT *"), &values, true);
    model_->setQuery(*db_, sql, values, kFirstPage);
    ++generation_;
    if (recount)
        totalsKnown_ = false;
    updateFooter();
}

bool DataGrid::sortRequested(int column, Qt::SortOrder order)
{
    sortColumn_ = column;
    sortOrder_ = order;
    if (!paged_)
        return false;
    Guarded(this, [&] { requery(false); });
    return true;
}

void DataGrid::computeTotals() const
{
    totalsWanted_ = false;
    QString select = QStringLiteral("SELECT COUNT(*)");
    QList<int> summed;
    for (int c = 0; c < model_->columnCount(); ++c) {
        const QString f = model_->resultField(c);
        if (model_->columns().at(c).sum && !f.isEmpty()) {
            select += QStringLiteral(", SUM(") + quoted(f) + QLatin1Char(')');
            summed << c;
        }
    }
    QVariantList values;
    const QString sql = statement(select, &values, false);
    Rows r = db_->exec(sql, values);
    totalSums_ = QList<double>(model_->columnCount(), 0.0);
    totalCount_ = 0;
    if (r.next()) {
        totalCount_ = r.value(0).toLongLong();
        for (int i = 0; i < summed.size(); ++i)
            totalSums_[summed.at(i)] = r.value(i + 1).toDouble();
    }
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
    if (!totalsFromQuery())
        return proxy_->rowCount();
    if (!totalsKnown_) {
        try {
            computeTotals();
        } catch (const Error& e) {
            qWarning("%s", qPrintable(e.text()));
            return proxy_->rowCount();
        }
    }
    return int(std::max<qint64>(totalCount_, proxy_->rowCount()));
}

int DataGrid::modelRowOf(int viewRow) const
{
    return viewRow < 0 ? -1 : proxy_->mapToSource(proxy_->index(viewRow, 0)).row();
}

int DataGrid::currentRow() const { return modelRowOf(view_->currentIndex().row()); }

int DataGrid::modelRow(const QModelIndex& index) const
{
    if (!index.isValid())
        return -1;
    return index.model() == proxy_ ? proxy_->mapToSource(index).row() : index.row();
}

void DataGrid::hideColumns(const QStringList& fields)
{
    for (const QString& f : fields)
        view_->setColumnHidden(model_->fieldIndex(f), true);
}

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
    if (modelRow >= model_->rowCount() && paged_) {
        try {
            model_->fetchTo(modelRow);
        } catch (const Error& e) {
            qWarning("%s", qPrintable(e.text()));
        }
    }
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
    for (int vr = 0; vr < proxy_->rowCount(); ++vr) {
        const int mr = modelRowOf(vr);
        if (model_->raw(mr, c).toString() == wanted) {
            setCurrentRow(mr);
            return true;
        }
    }
    const QString key = model_->resultField(c);
    if (!paged_ || model_->isComplete() || key.isEmpty())
        return false;
    // Where the row is in the rest of the result, from that one column; only
    // then the rows up to it are read.
    int at = -1;
    try {
        {
            QVariantList values;
            Rows r = db_->exec(statement(QStringLiteral("SELECT ") + quoted(key), &values, true), values);
            for (int i = 0; r.next(); ++i)
                if (i >= model_->rowCount() && r.value(0).toString() == wanted) {
                    at = i;
                    break;
                }
        }  // done with the scan before the next statement
        if (at < 0 || !model_->fetchTo(at))
            return false;
    } catch (const Error& e) {
        qWarning("%s", qPrintable(e.text()));
        return false;
    }
    setCurrentRow(at);
    return true;
}

QStringList DataGrid::selectedValues(const QString& field) const
{
    QStringList out;
    const int c = model_->fieldIndex(field);
    if (c < 0)
        return out;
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
    return QStringLiteral("当前数据：【%1/%2】").arg(view_->currentIndex().row() + 1).arg(n);
}

void DataGrid::setFilter(const QString& field, const QString& text)
{
    const int column = model_->fieldIndex(field);
    const QString effective = column < 0 ? QString() : text;
    const bool changed = column != filterColumn_ || effective != filterText_;
    filterColumn_ = column;
    filterText_ = effective;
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
    if (c >= 0)
        view_->sortByColumn(c, order);
}

void DataGrid::clearSort()
{
    proxy_->sort(-1);
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

QList<int> DataGrid::visualColumns() const
{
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
        if (!totalsKnown_)
            return QString();
        sum = totalSums_.value(column);
    } else {
        for (int vr = 0; vr < proxy_->rowCount(); ++vr)
            sum += model_->raw(modelRowOf(vr), column).toDouble();
    }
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
        out.append({c.field, c.caption, !hidden, hidden || !h->sectionSize(logical) ? c.width : h->sectionSize(logical), c.ime, v});
    }
    return out;
}

void DataGrid::applyColumnSettings(const QList<GridColumnSetting>& settings)
{
    QHeaderView* h = view_->horizontalHeader();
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
        h->moveSection(h->visualIndex(logical), std::min(nextVisual++, h->count() - 1));
    }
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

void DataGrid::exportToFile(const QString& path) const
{
    if (proxy_->rowCount() == 0)
        RaiseError(QStringLiteral("空记录不能导入"));
    model_->fetchAll();  // the whole list goes out, not what was scrolled to
    SheetData sheet;
    const QList<int> cols = visualColumns();
    for (int c : cols)
        sheet.headers << model_->columns().at(c).caption;
    for (int vr = 0; vr < proxy_->rowCount(); ++vr) {
        const int mr = modelRowOf(vr);
        QVariantList row;
        for (int c : cols)
            row << model_->raw(mr, c);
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

void DataGrid::render(QPrinter* printer, const QString& title) const
{
    model_->fetchAll();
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
    const int line = fm.height() + fm.height() / 3;
    const QList<int> cols = visualColumns();
    // Column widths scaled to the page width.
    double total = 0;
    for (int c : cols)
        total += std::max(20, view_->columnWidth(c));
    QList<int> widths;
    for (int c : cols)
        widths << int(area.width() * std::max(20, view_->columnWidth(c)) / std::max(1.0, total));

    int y = 0;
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
    for (int vr = 0; vr < proxy_->rowCount(); ++vr) {
        if (y + line > area.height()) {
            printer->newPage();
            header();
        }
        const int mr = modelRowOf(vr);
        int x = 0;
        for (int i = 0; i < cols.size(); ++i) {
            const GridColumn& c = model_->columns().at(cols.at(i));
            const QVariant v = model_->raw(mr, cols.at(i));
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
    printer.setPageOrientation(QPageLayout::Landscape);
    render(&printer, title);
}

bool DataGrid::printWithPreview(QWidget* parent, const QString& title)
{
    if (proxy_->rowCount() == 0) {
        ShowInfo(parent, QStringLiteral("没有要打印的记录"));
        return false;
    }
    // Read before the preview: its pages are drawn inside a signal.
    if (!Guarded(parent, [&] { model_->fetchAll(); }))
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    // The workstation's default printer of the parameter window.
    if (HasApp() && !App().printerName.isEmpty() && QPrinterInfo::availablePrinterNames().contains(App().printerName))
        printer.setPrinterName(App().printerName);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("打印预览"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* pr) { Guarded(&preview, [&] { render(pr, title); }); });
    return preview.exec() == QDialog::Accepted;
}

}  // namespace hl
