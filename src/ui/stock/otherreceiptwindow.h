#pragma once
// The stock documents without business unit: other receipts and issues
// (with department and in/out type), losses and overflows. "其他入库单"
// (kind 13) is here; the others derive from the same layer.

#include "stock/stockentry.h"

namespace hl {

class InternalStockEntry : public StockEntry {
    Q_OBJECT
public:
    QComboBox* departmentBox() const { return department_; }
    QComboBox* typeBox() const { return type_; }

    struct Layout {
        LineFamily family = LineFamily::PlainEntry;
        bool departmentAndType = false;  // 部门 and 出入类型 in the header
        bool costAndStock = false;       // an item's cost suggested, each row's stock shown
        bool priceEditable = true;
        QString noLinesText;
    };

protected:
    InternalStockEntry(int kind, const QString& name, const QString& caption, const Layout& layout, QWidget* parent);

    bool lineIncluded(int row) const override;
    void fillDocument(StockDocument& doc) const override;
    void showDocument(const StockDocument& doc) override;
    void prepareHeader() override;
    bool checkBeforeSave(bool post) override;
    void priceItem(int row, const EntryItem& item) override;

    // The warehouse a row moves: its own, else the header's.
    qint64 rowWarehouse(int row) const;
    // The row's warehouse name and stock on hand there.
    void showRowStock(int row);

private:
    Layout layout_;
    QComboBox* department_ = nullptr;
    QComboBox* type_ = nullptr;
};

class OtherReceiptWindow : public InternalStockEntry {
    Q_OBJECT
public:
    explicit OtherReceiptWindow(QWidget* parent = nullptr);
};

}  // namespace hl
