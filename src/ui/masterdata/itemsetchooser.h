#pragma once
// "物品选择": the item chooser of the document windows. A category tree
// (unless the caller limits it to a unit's region), a list to search and
// tick, groups opened by double-click; "选中" returns the ticked items.

#include "common/choosers.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace hl {

class DataGrid;

class ItemSetWindow : public QDialog {
    Q_OBJECT
public:
    explicit ItemSetWindow(const ItemSetRequest& request, QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    QTreeWidget* tree() const { return tree_; }
    QLineEdit* searchEdit() const { return search_; }
    QSpinBox* rowsEdit() const { return rows_; }
    QCheckBox* allItemsBox() const { return allItems_; }
    QCheckBox* unitItemsBox() const { return unitItems_; }
    QList<qint64> chosenIds() const { return chosen_; }
    // The group opened last; empty at the top.
    QString openedGroup() const { return groups_.isEmpty() ? QString() : groups_.last(); }

    // "查找": toggles the sort on the number each time.
    void search();
    // A tree node's members (not the root's).
    void showNode(const QString& code);
    // Double-click: a group with members opens; an item is ticked and taken.
    void activate(int row);
    // "返回": up one group; at the top the chooser closes.
    void goBack();
    void setTicked(int row, bool on);
    // "选中".
    void choose();
    // "商品资料": the item management window, then the list again on the same item.
    void openItems();

private:
    void load(const QString& sql, const QVariantList& values);
    void expand(QTreeWidgetItem* node);

    ItemSetRequest request_;
    QStringList groups_;
    QList<qint64> chosen_;
    bool descending_ = true;
    QLineEdit* search_;
    QSpinBox* rows_;
    QCheckBox* allItems_;
    QCheckBox* unitItems_;
    QTreeWidget* tree_;
    DataGrid* grid_;
};

// Registers the choosers the document windows reach through common/choosers.h:
// units ("单位登记"), item sets ("物品选择"), staff and dictionary values.
void RegisterDocumentChoosers();

}  // namespace hl
