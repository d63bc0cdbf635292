#pragma once
// The invoice windows: sales and purchase invoice entry, the source-line
// picker, the invoice list and the two uninvoiced summaries.

#include "common/hostedwindow.h"
#include "finance/invoices.h"
#include "stock/documententry.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace hl {

class DataGrid;

// "开票单": `kind` "X" (销售开票) or "C" (采购开票).
class InvoiceEntryWindow : public DocumentEntry {
    Q_OBJECT
public:
    explicit InvoiceEntryWindow(const QString& kind, QWidget* parent = nullptr);
    const QString& kind() const { return kind_; }
    QLineEdit* totalField() const { return total_; }
    QLineEdit* unitNumberField() const { return unitNumber_; }
    QPushButton* pickButton() const { return pick_; }
    // "选单" / "选择": the picker over the unit's source lines.
    void pickSources();
    // Lines for the ticked source lines.
    void takeSources(const QList<qint64>& sourceLineIds);

protected:
    void newDocument() override;
    void loadDocument(qint64 id) override;
    bool checkBeforeSave(bool post) override;
    qint64 saveDocument(bool post) override;
    void cancelDocumentApproval(qint64) override {}
    void deleteDocumentRecord(qint64 id) override;
    QList<qint64> browseList() override { return {}; }
    void takeItem(int row, qint64 item) override;
    void pickCell(int row, const QString& key) override;
    void lineEdited(int row, const QString& key) override;
    bool cellEditable(int row, const QString& key) const override;
    QString unitKind() const override;
    void showUnit(const EntryUnit& unit) override;

private:
    void updateTotal();
    InvoiceForm currentForm() const;

    QString kind_;
    qint64 version_ = -1;
    QLineEdit* unitNumber_;
    QLineEdit* total_;
    QPushButton* pick_;
};

// "销售开票供选": ticked source lines of a unit.
class InvoiceSourcePicker : public QDialog {
    Q_OBJECT
public:
    InvoiceSourcePicker(const QString& kind, qint64 unit, QWidget* parent = nullptr);
    DataGrid* grid() const { return grid_; }
    void tick(int row, bool on = true);
    // Source line ids (autoid) of the ticked rows.
    QList<qint64> tickedLines() const;

private:
    DataGrid* grid_;
};

// "开票信息".
class InvoiceListWindow : public HostedWindow {
    Q_OBJECT
public:
    explicit InvoiceListWindow(QWidget* parent = nullptr);
    DataGrid* grid() const { return grid_; }
    QDateEdit* fromEdit() const { return from_; }
    QDateEdit* toEdit() const { return to_; }
    QComboBox* kindBox() const { return kind_; }
    QPushButton* deleteButton() const { return delete_; }
    QString kind() const;
    bool find();
    void openCurrent();
    bool deleteCurrent();

private:
    DataGrid* grid_;
    QDateEdit* from_;
    QDateEdit* to_;
    QComboBox* kind_;
    QPushButton* delete_;
};

// "未开票信息" (sales) and "进项发票汇总表" (purchases).
class UninvoicedSummaryWindow : public HostedWindow {
    Q_OBJECT
public:
    explicit UninvoicedSummaryWindow(bool sales, QWidget* parent = nullptr);
    DataGrid* grid() const { return grid_; }
    QLineEdit* filterEdit() const { return filter_; }
    bool find();
    void print();
    // The rows shown, by field; raises when they cannot be read.
    QList<QVariantMap> rowsShown() const;

private:
    bool sales_;
    DataGrid* grid_;
    QLineEdit* filter_;
};

// Opens an invoice in the window of its own kind (tab or modal).
InvoiceEntryWindow* OpenInvoiceWindow(qint64 id, OpenMode mode = OpenMode::Edit);

}  // namespace hl
