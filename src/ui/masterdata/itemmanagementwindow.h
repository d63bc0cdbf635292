#pragma once
// "物品管理": the item code tree beside the items of one level, with the
// tree commands (add, edit, delete, stop, cut and paste, batch changes,
// import and export, repair). Hosted in a tab, or modal for choosing.

#include "common/hostedwindow.h"

#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace hl {

class DataGrid;

class ItemManagementWindow : public HostedWindow {
    Q_OBJECT
public:
    enum Mode {
        Browse = 0,         // a tab of the navigation window
        ChooseItemMode = 1, // modal; categories are refused
        ChooseAnyNode = 2,  // modal, for the data-scope window; categories may be chosen
    };
    explicit ItemManagementWindow(Mode mode = Browse, QWidget* parent = nullptr);

    Mode mode() const { return mode_; }
    QTreeWidget* tree() const { return tree_; }
    DataGrid* grid() const { return grid_; }
    QLabel* statusLabel() const { return status_; }
    QMenu* popupMenu() const { return menu_; }
    // A toolbar button or pop-up command by its text ("新增.&A", "禁用", ...).
    QPushButton* button(const QString& text) const;
    QAction* command(const QString& text) const;
    QComboBox* findField() const { return findField_; }
    QLineEdit* findText() const { return findText_; }
    QRadioButton* locateButton() const { return locate_; }
    QRadioButton* filterButton() const { return filter_; }
    QCheckBox* allScopeBox() const { return allScope_; }

    // The level the list shows ("00000": the top level) and the way down to it.
    QString level() const { return levels_.last(); }
    QStringList levels() const { return levels_; }
    qint64 currentId() const;
    QList<qint64> selectedIds() const;
    QList<qint64> cutIds() const { return cut_; }
    // The tree node of a category, loading the levels above it on the way;
    // the deepest node found when the code itself is not in the tree.
    QTreeWidgetItem* nodeOf(const QString& code);

    void refillTree();
    // Lists the level of a tree node (the tree click).
    void nodeClicked(QTreeWidgetItem* node);
    // Lists the current level again and moves to the item (0: stays on the
    // current row, -1: the first row).
    void reload(qint64 locateId = 0);
    void drillDown(int modelRow);
    void goBack();
    void choose();
    void addItem();
    void addUnderCurrent();
    void editItem();
    void deleteItem();
    void find();
    void stopItem();
    void unstopItems();
    void print();
    void exportExcel();
    void importExcel();
    void cut();
    void paste();
    void batchChange();
    void batchDelete();
    void batchSafetyStock();
    void repairCodes();
    void importFromPtype();
    void productionModule();
    void bomList();

signals:
    void chosen(qint64 id);
    void backedOut();

private:
    void loadChildren(QTreeWidgetItem* node);
    void refreshNode(QTreeWidgetItem* node);
    // Selects the level's node without listing it again.
    void syncTree();
    void updateStatus();
    QString targetParent() const;

    Mode mode_;
    QStringList levels_;
    bool searching_ = false;  // the list shows the search over all items
    bool syncing_ = false;    // the tree follows the list; no listing
    QList<qint64> cut_;
    QTreeWidget* tree_;
    DataGrid* grid_;
    QMenu* menu_;
    QList<QPushButton*> buttons_;
    QComboBox* findField_;
    QLineEdit* findText_;
    QRadioButton* locate_;
    QRadioButton* filter_;
    QCheckBox* allScope_;
    QLabel* status_;
};

}  // namespace hl
