#pragma once
// The order layer of the entry windows: a window over one sales or purchase
// order. It keeps the order's own header fields (delivery date, approver,
// state, related documents) beside the base's standard ones, maps the
// grid's lines to OrderLineForm and saves, approves, cancels and deletes
// through the order service. The two order windows place the fields, set
// the columns and add what is their own.
//
// Line keys (lower case): autoid, sub_wpid, sub_ddsl, sub_wpdj, sub_wpsl,
// sub_wpbhsdj, sub_ddje, sub_fhsl, sub_sjfhsl, sub_bz, sub_ph, sub_xflh,
// sub_scsl, sub_xsddid, sub_xsddsubid, sub_qgdid, sub_qgdsubid, sub_sczldid;
// and the item's wp_no, wp_mc, wp_xh, wp_gg, wp_jldw, wp_bz.

#include "stock/documententry.h"
#include "stock/entryqueries.h"
#include "stock/orders.h"

class QLabel;

namespace hl {

class OrderEntry : public DocumentEntry {
    Q_OBJECT
public:
    // kind: OrderKind::Sales or OrderKind::Purchase.
    OrderEntry(int kind, const QString& name, const QString& caption, QWidget* parent = nullptr);

    int kind() const { return kind_; }
    // The order as the window holds it (saved or not).
    OrderForm currentOrder() const;
    // The order as last loaded (or the new one prepared).
    const OrderForm& loaded() const { return loaded_; }

    // "生成销售单" / "生成进货单": the document of what is open on the saved
    // order, opened in its window when there is one.
    void generateDocument();
    // A new order prepared elsewhere (the shortage list's) shown as unsaved
    // edits: its unit, header and lines, each line's item taken as typed
    // (priced) with the form's quantity. False when the user kept his edits.
    bool loadDraft(const OrderForm& form);
    // Items chosen in "物品选择" become rows from `row` on.
    void takeItems(int row, const QList<qint64>& items);

    // ---- the order's own header fields: created on first use; the window places them ----
    QDateEdit* deliveryDateEdit();   // "jhrq"
    QLineEdit* approverEdit();       // "shr", shown
    QLabel* stateLabel();            // "已审" / "未审"
    QLabel* completedLabel();        // "完成" while the order is completed
    QComboBox* relatedBox();         // the stock documents drawn from the order

protected:
    // ---- for the two windows ----
    // Customers or suppliers; the unit's "..." takes a single match as Enter does.
    QString unitKind() const override;
    bool unitButtonSearches() const override { return chooserTakesSingleMatch(); }
    // The header fields of the window's own.
    virtual void fillOrder(OrderForm& form) const { (void)form; }
    virtual void showOrder(const OrderForm& form) { (void)form; }
    virtual void prepareHeader() {}
    // The price of an item taken into a row.
    virtual void priceItem(int row, const EntryItem& item) = 0;
    // Opens a document of the related-documents box.
    virtual void openRelated(qint64 id, int kind);
    // Rows that are saved: those with an item (sales: or a name).
    bool lineIncluded(int row) const override;
    OrderLineForm orderLine(int row) const;
    QVariantMap lineValues(const OrderLineForm& line, const EntryItem& item) const;

    // ---- DocumentEntry ----
    void newDocument() override;
    void loadDocument(qint64 id) override;
    bool checkBeforeSave(bool post) override;
    qint64 saveDocument(bool post) override;
    void cancelDocumentApproval(qint64 id) override;
    void deleteDocumentRecord(qint64 id) override;
    QList<qint64> browseList() override;
    void takeItem(int row, qint64 item) override;
    PrintData printData() override;

    // Keeps the version a write beside the save gave the order (printed state).
    void setLoadedVersion(qint64 version) { loaded_.version = version; }
    void fillRelated();
    // Shows the order again after a document drawn from it was made or changed.
    void refreshAfterDocuments();

private:
    void showState(const OrderForm& form);

    int kind_;
    OrderForm loaded_;

    QDateEdit* deliveryDate_ = nullptr;
    QLineEdit* approver_ = nullptr;
    QLabel* state_ = nullptr;
    QLabel* completed_ = nullptr;
    QComboBox* related_ = nullptr;
};

}  // namespace hl
