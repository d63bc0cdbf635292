/*
 * A table model holding rows as QVariant lists, aligned with a list of column definitions. Rows
 * come either from setRows, in memory, or from a PagedQuery through setQuery. setQuery reads a
 * first page; later pages come through readRows when the view calls fetchMore, or when fetchTo or
 * fetchAll ask. more_ records whether the query has rows left, and transform_ is applied to every
 * row read from it. Edits through setData, setRaw, appendRow and removeRowAt emit edited();
 * reading pages does not.
 */
#include "common/gridmodel.h"

#include "data/error.h"
#include "data/pagedquery.h"

#include <QDate>

#include <algorithm>
#include <limits>

namespace hl {

GridModel::~GridModel() = default;

void GridModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    columns_ = columns;
    if (query_)
        query_->setColumns(fields());
    // Rows shorter than the new column list are padded with null values; longer rows are kept as
    // they are.
    for (QVariantList& r : rows_)
        while (r.size() < columns_.size())
            r.append(QVariant());
    endResetModel();
}

void GridModel::setRows(const QList<QVariantList>& rows)
{
    beginResetModel();
    rows_ = rows;
    // Rows given in memory drop any query, so canFetchMore turns false.
    query_.reset();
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


QStringList GridModel::fields() const
{
    QStringList out;
    for (const GridColumn& c : columns_)
        out << c.field;
    return out;
}

void GridModel::setQuery(std::shared_ptr<PagedQuery> query, qint64 firstPage)
{
    // All reading and transforming happens before beginResetModel, so a throw from read never
    // leaves a reset open.
    query->setColumns(fields());
    PagedQuery::Page page = query->read(0, firstPage);
    if (transform_)
        for (QVariantList& row : page.rows)
            transform_(row);
    beginResetModel();
    query_ = std::move(query);
    rows_ = std::move(page.rows);
    more_ = page.more;
    endResetModel();
}

QString GridModel::resultField(int column) const { return query_ ? query_->resultField(column) : QString(); }

int GridModel::readRows(qint64 count)
{
    if (!query_ || !more_)
        return 0;
    // The offset is what is read so far: a row removed here was removed
    // from the result too (deleted or no longer listed).
    PagedQuery::Page page = query_->read(rows_.size(), count);
    // more_ is updated before the empty check, so an empty last page ends reading.
    more_ = page.more;
    if (page.rows.isEmpty())
        return 0;
    if (transform_)
        for (QVariantList& row : page.rows)
            transform_(row);
    const int first = int(rows_.size());
    beginInsertRows({}, first, first + int(page.rows.size()) - 1);
    rows_.append(std::move(page.rows));
    endInsertRows();
    // Returns the number of rows appended, which equals the page size.
    return int(rows_.size()) - first;
}

QList<QVariantList> GridModel::readWhole() const
{
    QList<QVariantList> out;
    // Without a query, the in-memory rows are returned as they stand.
    if (!query_)
        return rows_;
    query_->readAll([&](QVariantList& row) {
        if (transform_)
            transform_(row);
        out << std::move(row);
    });
    return out;
}

bool GridModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && query_ && more_; }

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
    // Each round asks for the gap to the row, but at least 256. For example, with 100 rows and row
    // 999 it asks for 900. A failed read propagates to the caller.
    while (row >= rows_.size() && more_)
        readRows(std::max<qint64>(row + 1 - rows_.size(), 256));
    return row < rows_.size();
}

void GridModel::fetchAll()
{
    // The count is far beyond any result, so one call usually reads the rest; the loop ends once
    // more_ turns false.
    while (more_)
        readRows(std::numeric_limits<qint64>::max() / 2);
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
    // Invalid and null values both show as empty text.
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    case QMetaType::Double:
    case QMetaType::Float:
        // With decimals -1, 12 significant digits are used, so 0.1+0.2 shows as 0.3. With decimals
        // 2, 3.14159 shows as 3.14.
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
    // value() gives an invalid QVariant when the row is shorter than the column, and that shows as
    // empty text.
    const QVariant v = rows_.at(index.row()).value(index.column());
    // Checkable columns answer only the check state, with no text. A non-zero int or a true value
    // counts as checked.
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
        // Only Double, Int and LongLong values are right-aligned; Float values and digit strings
        // stay left-aligned.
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
        // The check state is stored as 1 or 0, not as the Qt::CheckState value.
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
    // A horizontal section past the last column gets no caption. Vertical headers number rows from
    // 1.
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

}  // namespace hl
