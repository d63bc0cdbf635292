#pragma once
// The rows behind a DataGrid: given in memory, or read from a PagedQuery a
// page at a time as the view asks for them.

#include <QAbstractTableModel>

#include <functional>
#include <memory>

namespace hl {

class PagedQuery;

struct GridColumn {
    QString field;
    QString caption;
    int width = 90;
    bool sum = false;       // footer sum (amount columns)
    bool ime = false;       // switches to the Chinese input method
    bool checkable = false; // shown as a check box; editable when the grid is
    int decimals = -1;      // -1: numbers as they come
};

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    ~GridModel() override;
    void setColumns(const QList<GridColumn>& columns);
    void setRows(const QList<QVariantList>& rows);
    const QList<GridColumn>& columns() const { return columns_; }
    QList<GridColumn>& columnsRef() { return columns_; }
    QStringList fields() const;  // of every column, in order
    int fieldIndex(const QString& field) const;  // case-insensitive, -1 when absent
    QVariant raw(int row, int column) const { return rows_.at(row).value(column); }
    void setRaw(int row, int column, const QVariant& v);
    void appendRow(const QVariantList& row);
    void removeRowAt(int row);
    void setEditable(bool on) { editable_ = on; }
    bool isEditable() const { return editable_; }

    // Rows read from the query a page at a time: the first `firstPage` rows
    // now, the rest as the view asks for them. Raises when the first page
    // fails, leaving the model as it was.
    void setQuery(std::shared_ptr<PagedQuery> query, qint64 firstPage);
    // The query the rows come from; null for rows given in memory.
    const std::shared_ptr<PagedQuery>& query() const { return query_; }
    bool isComplete() const { return !more_; }  // every row of the result is read
    // Reads on until model row `row` is there; false when the result is
    // shorter. Raises on a failed read.
    bool fetchTo(int row);
    void fetchAll();
    void detachQuery() { query_.reset(); more_ = false; }  // reads no more pages
    // Every row of the query anew in one statement, as the model would show
    // them (export and printing). Raises on a failed read.
    QList<QVariantList> readWhole() const;
    // The result's own name of a column's field; empty when the result lacks it.
    QString resultField(int column) const;
    // Applied to every row read from the query, before it is shown.
    void setRowTransform(std::function<void(QVariantList&)> f) { transform_ = std::move(f); }
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(columns_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    static QString displayText(const QVariant& v, int decimals);

signals:
    void edited();                           // rows changed other than by reading
    void fetchFailed(const QString& text);   // a page the view asked for could not be read

private:
    int readRows(qint64 count);

    QList<GridColumn> columns_;
    QList<QVariantList> rows_;
    bool editable_ = false;
    std::shared_ptr<PagedQuery> query_;
    bool more_ = false;
    std::function<void(QVariantList&)> transform_;
};

}  // namespace hl
