#pragma once
// The stock-document layer of the entry windows: a window over one kind of
// dbjl document. It keeps the header fields of stock documents (handler,
// payment) beside the base's standard ones, maps the grid's lines to
// StockLine and saves, approves, cancels and deletes through the stock
// document service. A window of a kind places the fields it shows, sets its
// columns and line family and adds what is its own.
//
// Line keys (lower case) the layer maps to StockLine: autoid, previousid,
// sub_wpid, sub_ckid, sub_wpsl, sub_wpdj, sub_wpje, sub_sl, sub_bhsdj,
// sub_zqdj, sub_zkl, sub_ckdj, sub_js, sub_cbj, sub_ddid, sub_ddsubid,
// sub_xsddsubid, sub_yelldsubid, sub_ddbh, sub_bz, sub_ph, sub_xflh,
// sub_cplb, sub_bz1; and the item's wp_no, wp_mc, wp_xh, wp_gg, wp_jldw.

#include "stock/documententry.h"
#include "stock/documents.h"
#include "stock/entryqueries.h"
#include "stock/returnqueries.h"

namespace hl {

class StockEntry : public DocumentEntry {
    Q_OBJECT
public:
    StockEntry(int kind, const QString& name, const QString& caption, QWidget* parent = nullptr);

    int kind() const { return kind_; }
    // The document as the window holds it (saved or not).
    StockDocument currentDocument() const;
    // The document as last loaded (or the new one prepared).
    const StockDocument& loaded() const { return loaded_; }

    // ---- the document's own header fields: created on first use; the window places them ----
    QLineEdit* handlerEdit();        // "jsr"
    QWidget* handlerField();         // with the staff picker "..."
    QComboBox* currencyBox();        // "bbfh"
    QComboBox* collectionBox();      // "skqk", from the dictionary "收款方式"
    QComboBox* accountBox();         // "zkid"
    QDoubleSpinBox* paidEdit();      // "sfje"
    QDoubleSpinBox* discountEdit();  // "yhje"

protected:
    // ---- for the windows of a kind ----
    // The kind's unit role.
    QString unitKind() const override;
    // The header fields of the window's own (beyond the standard ones).
    virtual void fillDocument(StockDocument& doc) const { (void)doc; }
    virtual void showDocument(const StockDocument& doc) { (void)doc; }
    virtual void prepareHeader() {}
    // Rows that are saved: by default those with an item or a name.
    bool lineIncluded(int row) const override;
    // The row's values for a line of the document.
    QVariantMap lineValues(const StockLine& line, const EntryItem& item) const;
    StockLine stockLine(int row) const;
    // Fills the item's fields into the row; then priceItem().
    void takeItem(int row, qint64 item) override;
    // A line of the order line picker (a row of VIEW_xsdd) into the trailing
    // empty row or a new one: item, open quantity, the order's prices at the
    // discount `discount` (21: 浮动 0; 11: 折扣率 1) and the order links.
    // Returns the row.
    int takeOrderLine(const QVariantMap& line, double discount);
    virtual void priceItem(int row, const EntryItem& item) { (void)row; (void)item; }

    // ---- DocumentEntry ----
    void newDocument() override;
    void loadDocument(qint64 id) override;
    qint64 saveDocument(bool post) override;
    void cancelDocumentApproval(qint64 id) override;
    void deleteDocumentRecord(qint64 id) override;
    QList<qint64> browseList() override;
    QString printTemplateName() const override;
    PrintData printData() override;
    std::optional<ListQuery> quickSearchQuery(int row, const QString& text) override;

private:
    int kind_;
    StockDocument loaded_;

    QLineEdit* handler_ = nullptr;
    QWidget* handlerField_ = nullptr;
    QComboBox* currency_ = nullptr;
    QComboBox* collection_ = nullptr;
    QComboBox* account_ = nullptr;
    QDoubleSpinBox* paid_ = nullptr;
    QDoubleSpinBox* discount_ = nullptr;
};

// Registers a stock window: the main window's command opens a new document in
// a tab; DocumentRegistry opens the kind's documents in a tab or modally.
// `make` builds the window (not yet filled).
void RegisterStockEntryWindow(int kind, const QString& command, std::function<StockEntry*()> make);

}  // namespace hl
