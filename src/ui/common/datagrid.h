#pragma once
// The grid of list windows: rows from a query, per-operator column settings,
// footer sums, sorting, filtering, export to .xlsx and printing.
//
// A loaded grid reads its query a page at a time: the first page paints at
// once, more pages come as the view scrolls. A result that fits the first
// page is sorted and filtered in memory like rows given by setRows; a longer
// one is sorted, filtered and totalled by the query.

#include "data/gridsettings.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QWidget>

#include <functional>

class QTableView;
class QPrinter;
class QLabel;

namespace hl {

class Database;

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
    void setColumns(const QList<GridColumn>& columns);
    void setRows(const QList<QVariantList>& rows);
    const QList<GridColumn>& columns() const { return columns_; }
    QList<GridColumn>& columnsRef() { return columns_; }
    int fieldIndex(const QString& field) const;  // case-insensitive, -1 when absent
    QVariant raw(int row, int column) const { return rows_.at(row).value(column); }
    void setRaw(int row, int column, const QVariant& v);
    void appendRow(const QVariantList& row);
    void removeRowAt(int row);
    void setEditable(bool on) { editable_ = on; }
    bool isEditable() const { return editable_; }

    // Rows read from a statement (without LIMIT) a page at a time: the first
    // `firstPage` rows now, the rest as the view asks for them. Raises when
    // the first page fails, leaving the model as it was.
    void setQuery(Database& db, const QString& sql, const QVariantList& values, int firstPage);
    bool isComplete() const { return !more_; }  // every row of the result is read
    // Reads on until model row `row` is there; false when the result is
    // shorter. Raises on a failed read.
    bool fetchTo(int row);
    void fetchAll();
    void detachQuery() { db_ = nullptr; more_ = false; }  // reads no more pages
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
    Database* db_ = nullptr;
    QString sql_;
    QVariantList values_;
    QStringList resultFields_;  // the result's column names
    bool more_ = false;
    std::function<void(QVariantList&)> transform_;
};

class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setColumns(const QList<GridColumn>& columns);
    void setRows(const QList<QVariantList>& rows);
    // Runs the query and takes the values of the columns by field name: the
    // first page now, the rest as the user scrolls. The grid keeps `db` for
    // the later pages, sorting and filtering. An editable grid reads every
    // row, so that edits stay in memory. Raises when the query fails.
    void load(Database& db, const QString& sql, const QVariantList& values = {});
    void setEditable(bool on);
    // The loaded result is longer than the first page: sorting, filtering,
    // the count and the footer sums go to the query.
    bool isPaged() const { return paged_; }
    // Reads every row of the loaded result that is not read yet.
    void fetchAll();
    // Applied to each row read by load() and by later pages (values per column).
    void setRowTransform(std::function<void(QVariantList&)> f) { model_->setRowTransform(std::move(f)); }
    static constexpr int kFirstPage = 256;

    GridModel* model() const { return model_; }
    QTableView* view() const { return view_; }
    int rowCount() const;                                   // rows shown (after a filter), read or not
    bool isEmpty() const;                                   // no row shown; never waits for the count
    int currentRow() const;                                 // model row, -1 when none
    int modelRow(const QModelIndex& index) const;           // of an index of the view or of the model
    void hideColumns(const QStringList& fields);
    void setCurrentRow(int modelRow);
    QVariant value(int modelRow, const QString& field) const;  // reads on to the row when needed
    QVariant currentValue(const QString& field) const;
    bool locate(const QString& field, const QVariant& value);  // moves to the first matching row
    QStringList selectedValues(const QString& field) const;
    QString recordPosition() const;  // "当前数据：【i/n】"
    // The footer sum of a column as shown; empty for a column without one.
    QString footerText(const QString& field) const;

    // Filter: rows whose field contains the text; empty text shows all.
    void setFilter(const QString& field, const QString& text);
    // Sorting: ASC/DESC by field; the header click toggles, first descending.
    void sortBy(const QString& field, Qt::SortOrder order);
    void clearSort();

    // Operator settings (JC_FIELDSMC): columns in stored order, caption,
    // width, visibility. Columns without a row keep their design.
    void applySettings(Database& db, const QString& window, const QString& operatorName);
    void saveSettings(Database& db, const QString& window, const QString& operatorName) const;
    QList<GridColumnSetting> currentSettings() const;
    void applyColumnSettings(const QList<GridColumnSetting>& settings);

    // Export of the visible columns, as shown, to an .xlsx file.
    bool exportWithDialog(QWidget* parent);
    void exportToFile(const QString& path) const;
    // Print preview (which also prints to PDF) with a header of title, an
    // empty line and today's date.
    bool printWithPreview(QWidget* parent, const QString& title);
    void render(QPrinter* printer, const QString& title) const;
    void printToPdf(const QString& path, const QString& title) const;

signals:
    void currentRowChanged(int modelRow);
    void rowActivated(int modelRow);
    // The count and sums of a paged grid are known (they are read after the
    // first page is painted, or when asked for).
    void totalsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateFooter();
    int modelRowOf(int viewRow) const;
    QList<int> visualColumns() const;  // logical indexes of shown columns, in visual order
    bool sortRequested(int column, Qt::SortOrder order);
    void applyInMemory();
    void requery(bool recount);
    QString statement(const QString& select, QVariantList* values, bool ordered) const;
    void computeTotals() const;
    QString sumText(int column) const;  // empty while the query's totals are not read
    bool totalsFromQuery() const { return paged_ && !model_->isComplete(); }

    GridModel* model_;
    QSortFilterProxyModel* proxy_;
    QTableView* view_;
    QWidget* footer_;
    bool descendingNext_ = true;  // per grid: the first header click sorts descending
    int filterColumn_ = -1;
    QString filterText_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    // The loaded query; paged_ when its result is longer than the first page.
    Database* db_ = nullptr;
    QString sql_;
    QVariantList values_;
    bool paged_ = false;
    quint64 generation_ = 0;  // counts the queries run, so a late count knows its own
    mutable bool totalsKnown_ = false;
    mutable bool totalsWanted_ = false;  // read them after the next paint
    mutable qint64 totalCount_ = 0;
    mutable QList<double> totalSums_;  // per model column
    friend class GridFooter;
};

}  // namespace hl
