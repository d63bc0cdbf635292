#pragma once
// "销售单": the sales delivery (kind 21), the model of the stock entry windows.

#include "stock/stockentry.h"

class QLabel;

namespace hl {

class SalesDeliveryWindow : public StockEntry {
    Q_OBJECT
public:
    explicit SalesDeliveryWindow(QWidget* parent = nullptr);

    // "选单": lines picked from the customer's open sales orders.
    void pickOrders();
    // Takes order lines as "选单" does (rows of the order-line picker).
    void takeOrderLines(const QList<QVariantMap>& lines);
    // The "..." of 物品编号: items of the customer's region become rows.
    void chooseItems();
    // Takes the items from the row on, a new row for each after the first.
    void takeItems(int row, const QList<qint64>& items);

    QLabel* taxLabel() const { return taxLabel_; }
    QWidget* discountPanel() const { return discountPanel_; }
    QLineEdit* balanceField() const { return balance_; }
    QLineEdit* returnedField() const { return returned_; }
    QDoubleSpinBox* salesRateField() const { return salesRate_; }
    QDoubleSpinBox* prepaidRateField() const { return prepaidRate_; }
    QLineEdit* discountedField() const { return discounted_; }

protected:
    void unitChosen(const EntryUnit& unit) override;
    void showUnit(const EntryUnit& unit) override;
    void fillDocument(StockDocument& doc) const override;
    void showDocument(const StockDocument& doc) override;
    void prepareHeader() override;
    bool checkBeforeSave(bool post) override;
    bool checkBeforePrint(PrintMode mode) override;
    void priceItem(int row, const EntryItem& item) override;
    void pickCell(int row, const QString& key) override;
    void lineEdited(int row, const QString& key) override;

private:
    void updateTotals();
    // 上欠余额 and 退货金额 as the print shows them.
    void showBalances(const StockDocument& doc);

    QLineEdit* address_;
    QLineEdit* contact_;
    QLineEdit* mobile_;
    QLineEdit* phone_;
    QLineEdit* fax_;
    QLineEdit* bank_;
    QLineEdit* unitType_;
    QLineEdit* dailySerial_;
    QLineEdit* balance_;
    QLineEdit* returned_;
    QLabel* taxLabel_;
    QWidget* discountPanel_;
    QDoubleSpinBox* salesRate_;
    QDoubleSpinBox* prepaidRate_;
    QLineEdit* total_;
    QLineEdit* discounted_;
};

// Registers the delivery window: the main window's command, and the
// openers of kind 21 (tab and modal).
void RegisterEntryCommands();
// The screenshot tour: the delivery window on a demo delivery, and the
// pickers of this window; the caller owns them.
QList<QWidget*> CreateEntryWindowsForTour(QWidget* parent);

}  // namespace hl
