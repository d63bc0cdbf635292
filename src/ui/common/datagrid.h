#pragma once
// The grid of list windows: rows from a query, per-operator column settings,
// footer sums, sorting, filtering, export to .xlsx and printing.
//
// A loaded grid reads its query a page at a time: the first page paints at
// once, more pages come as the view scrolls. A result that fits the first
// page is sorted and filtered in memory like rows given by setRows; a longer
// one is sorted, filtered and totalled by the query (core's PagedQuery), and
// exported and printed from one statement over it.
//
// Reads that fail raise: rowCount, value, locate and footerText never answer
// from a failed read. Where the grid itself starts a read (scrolling, header
// clicks, its find dialogs, the totals after a paint) it shows the error.

#include "common/gridmodel.h"
#include "data/gridsettings.h"

#include <QSortFilterProxyModel>
#include <QWidget>

#include <functional>
#include <memory>

class QTableView;
class QPrinter;
class QLabel;

namespace hl {

class Database;
class PagedQuery;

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
    int rowCount() const;                                   // rows shown (after a filter), read or not; raises
    bool isEmpty() const;                                   // no row shown; never waits for the count
    int currentRow() const;                                 // model row, -1 when none
    int modelRow(const QModelIndex& index) const;           // of an index of the view or of the model
    void hideColumns(const QStringList& fields);
    void setCurrentRow(int modelRow);
    QVariant value(int modelRow, const QString& field) const;  // reads on to the row when needed; raises
    QVariant currentValue(const QString& field) const;
    bool locate(const QString& field, const QVariant& value);  // moves to the first matching row; raises
    QStringList selectedValues(const QString& field) const;
    QString recordPosition() const;  // "当前数据：【i/n】"
    // The footer sum of a column as shown; empty for a column without one.
    // Raises when the totals of a paged grid cannot be read.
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

    // The rows as an export or print shows them (every column, in the order
    // shown): a paged grid reads them anew in one statement, so rows written
    // meanwhile are neither doubled nor skipped. Raises on a failed read.
    QList<QVariantList> outputRows() const;
    // The same rows as maps of the given fields (the data of a print template).
    QList<QVariantMap> outputRecords(const QStringList& fields) const;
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
    void loadQuery(std::shared_ptr<PagedQuery> query);
    void requery(bool recount);
    void computeTotals() const;
    void renderRows(QPrinter* printer, const QString& title, const QList<QVariantList>& rows) const;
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
    // The loaded query as given; paged_ when its result is longer than the
    // first page (the model then reads it with the sort and filter).
    std::shared_ptr<PagedQuery> loaded_;
    bool paged_ = false;
    quint64 generation_ = 0;  // counts the queries run, so a late count knows its own
    mutable bool totalsKnown_ = false;
    mutable bool totalsWanted_ = false;  // read them after the next paint
    mutable qint64 totalCount_ = 0;
    mutable QList<double> totalSums_;  // per model column
    friend class GridFooter;
};

}  // namespace hl
