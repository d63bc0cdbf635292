#pragma once
// The order layer of the entry windows: a window over one sales or purchase
// order. It keeps the header fields both order windows share, maps the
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
    qint64 unitId() const { return unit_.id; }
    const EntryUnit& unit() const { return unit_; }
    // The order as the window holds it (saved or not).
    OrderForm currentOrder() const;
    // The order as last loaded (or the new one prepared).
    const OrderForm& loaded() const { return loaded_; }

    // "..." or Enter in the unit's name: the chooser "单位登记".
    bool chooseUnit(const QString& search = QString());
    // Takes the unit by id (the chooser, a test).
    void setUnit(qint64 id);
    qint64 warehouseId() const;
    void setWarehouseId(qint64 id);

    // "生成销售单" / "生成进货单": the document of what is open on the saved
    // order, opened in its window when there is one.
    void generateDocument();
    // Items chosen in "物品选择" become rows from `row` on.
    void takeItems(int row, const QList<qint64>& items);

    // ---- header fields: created on first use; the window places them ----
    QLineEdit* unitNameEdit();       // "dw_mc"
    QWidget* unitField();            // the name with its "..."
    QDateEdit* dateEdit();           // "djrq"
    QDateEdit* deliveryDateEdit();   // "jhrq"
    QLineEdit* numberEdit();         // "djbh": empty draws the next number at the save
    QLineEdit* remarkEdit();         // "bz"
    QComboBox* warehouseBox();       // "ckid"
    QLineEdit* makerEdit();          // "zdr", shown
    QLineEdit* approverEdit();       // "shr", shown
    QLineEdit* customerOrderEdit();  // "khddh"
    QLabel* stateLabel();            // "已审" / "未审"
    QLabel* completedLabel();        // "完成" while the order is completed
    QComboBox* relatedBox();         // the stock documents drawn from the order

protected:
    // ---- for the two windows ----
    // Unit kind of the chooser, and whether a typed name with one match is
    // taken without showing the chooser.
    virtual bool chooserTakesSingleMatch() const { return true; }
    // After a unit was chosen (not when an order is loaded).
    virtual void unitChosen(const EntryUnit& unit) { (void)unit; }
    virtual void showUnit(const EntryUnit& unit);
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
    EntryUnit unit_;
    OrderForm loaded_;

    QLineEdit* unitName_ = nullptr;
    QWidget* unitField_ = nullptr;
    QDateEdit* date_ = nullptr;
    QDateEdit* deliveryDate_ = nullptr;
    QLineEdit* number_ = nullptr;
    QLineEdit* remark_ = nullptr;
    QComboBox* warehouse_ = nullptr;
    QLineEdit* maker_ = nullptr;
    QLineEdit* approver_ = nullptr;
    QLineEdit* customerOrder_ = nullptr;
    QLabel* state_ = nullptr;
    QLabel* completed_ = nullptr;
    QComboBox* related_ = nullptr;
};

}  // namespace hl
