#pragma once
// The grid of list windows: rows from a query, per-operator column settings,
// footer sums, sorting, filtering, export to .xlsx and printing.

#include "data/gridsettings.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QWidget>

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

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(columns_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    static QString displayText(const QVariant& v, int decimals);

private:
    QList<GridColumn> columns_;
    QList<QVariantList> rows_;
    bool editable_ = false;
};

class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    void setColumns(const QList<GridColumn>& columns);
    void setRows(const QList<QVariantList>& rows);
    // Runs the query and takes the values of the columns by field name.
    void load(Database& db, const QString& sql, const QVariantList& values = {});
    void setEditable(bool on);

    GridModel* model() const { return model_; }
    QTableView* view() const { return view_; }
    int rowCount() const;                                   // rows shown (after a filter)
    int currentRow() const;                                 // model row, -1 when none
    void setCurrentRow(int modelRow);
    QVariant value(int modelRow, const QString& field) const;
    QVariant currentValue(const QString& field) const;
    bool locate(const QString& field, const QVariant& value);  // moves to the first matching row
    QStringList selectedValues(const QString& field) const;
    QString recordPosition() const;  // "当前数据：【i/n】"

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

private:
    void updateFooter();
    int modelRowOf(int viewRow) const;
    QList<int> visualColumns() const;  // logical indexes of shown columns, in visual order

    GridModel* model_;
    QSortFilterProxyModel* proxy_;
    QTableView* view_;
    QWidget* footer_;
    bool descendingNext_ = true;  // per grid: the first header click sorts descending
    int filterColumn_ = -1;
    friend class GridFooter;
};

}  // namespace hl
