#pragma once
// "销售订单查找" and "采购订单查找": the orders of a period, by unit name and
// completion, with edit in a tab, delete, force completion and its undo,
// approval and its reversal, export and printing of the list.

#include "common/hostedwindow.h"

#include <QList>
#include <QVariantList>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;

namespace hl {
class DataGrid;

class OrderSearchWindow : public HostedWindow {
    Q_OBJECT
public:
    // kind: OrderKind::Sales or OrderKind::Purchase.
    explicit OrderSearchWindow(int kind, QWidget* parent = nullptr);

    int kind() const { return kind_; }
    DataGrid* grid() const { return grid_; }
    QDateEdit* fromField() const { return from_; }
    QDateEdit* toField() const { return to_; }
    QLineEdit* unitField() const { return unit_; }
    QComboBox* stateField() const { return state_; }
    QMenu* popup() const { return menu_; }

    void search();
    void editOrder();
    void deleteOrder();
    void forceComplete();
    void undoCompletion();
    void approve();
    void cancelApproval();
    void exportList();
    void printList();
    // "只显示打勾" / "显示所有": the rows ticked in 选择, or every row again.
    void showTickedOnly();
    void showAll();
    bool showingTickedOnly() const { return tickedOnly_; }

private:
    qint64 currentOrder() const;
    // Runs one command on the selected order; on success shows `done`,
    // searches again and returns to the order.
    template <class F>
    void runOnCurrent(const QString& done, F&& f);
    void toggleTick(int modelRow);
    QList<QVariantList> rows() const;

    int kind_;
    DataGrid* grid_;
    QDateEdit* from_;
    QDateEdit* to_;
    QLineEdit* unit_;
    QComboBox* state_;
    QMenu* menu_;
    bool tickedOnly_ = false;
    QList<QVariantList> allRows_;  // the full result while only ticked rows are shown
};

}  // namespace hl
