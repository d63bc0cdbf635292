#pragma once
// "采购订单": the purchase order window over the order layer of the entry
// base, with the supplier's contact, payment terms, the shipping-mark picture
// and the printed state.

#include "stock/orderentry.h"

#include <QByteArray>

namespace hl {

class PurchaseOrderWindow : public OrderEntry {
    Q_OBJECT
public:
    // `caption`: the tab's title ("采购订单" when empty).
    explicit PurchaseOrderWindow(const QString& caption = QString(), QWidget* parent = nullptr);

    QComboBox* paymentBox() const { return payment_; }
    QLabel* pictureBox() const { return picture_; }
    QLineEdit* printedField() const { return printed_; }
    OrderForm::Picture pictureChange() const { return pictureChange_; }

    // "粘贴": the clipboard's picture becomes the shipping mark (nothing when
    // it holds none); "清空" removes it. Both are saved with the order.
    void pastePicture();
    void setPicture(const QImage& image);
    void clearPicture();
    // "打印" / "打印(唛头)" and their designs; a saved order is marked printed.
    void printOrder(const QString& templateName, PrintMode mode);
    // "..." of 物料编号: "物品选择" over the supplier's region; a double click
    // on a cell that takes no typing: over all items.
    void chooseItems(bool allItems);

protected:
    bool chooserTakesSingleMatch() const override { return false; }
    void unitChosen(const EntryUnit& unit) override;
    void showUnit(const EntryUnit& unit) override;
    void showOrder(const OrderForm& form) override;
    void prepareHeader() override;
    void fillOrder(OrderForm& form) const override;
    void priceItem(int row, const EntryItem& item) override;
    void pickCell(int row, const QString& key) override;
    void openRelated(qint64 id, int kind) override;
    std::optional<ListQuery> quickSearchQuery(int row, const QString& text) override;
    QString printTemplateName() const override { return QStringLiteral("采购订单"); }

private:
    void showPicture(const QByteArray& bytes);

    QLineEdit* unitNumber_;
    QLineEdit* address_;
    QLineEdit* contact_;
    QLineEdit* fax_;
    QLineEdit* phone_;
    QComboBox* payment_;
    QLineEdit* printed_;
    QLabel* picture_;
    OrderForm::Picture pictureChange_ = OrderForm::Picture::Keep;
    QByteArray pictureBytes_;
};

}  // namespace hl
