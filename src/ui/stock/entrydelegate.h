#pragma once
// The cell editors of an entry window's line grid: a line edit, with a "..."
// for picker columns; typing in an item-search column runs the in-grid search
// and Up, Down, Esc and Enter work its shown results.

#include <QPointer>
#include <QStyledItemDelegate>

namespace hl {

struct EntryColumn;
class QuickSearchPopup;

// What the cell editors ask of the window whose lines they edit. Rows and
// columns are the line grid's model rows and columns.
class EntryCells {
public:
    virtual const EntryColumn& cellColumn(int column) const = 0;
    // Whether the cell opens an editor.
    virtual bool cellOpens(int row, int column) const = 0;
    virtual QVariant cellValue(int row, int column) const = 0;
    // A changed cell as the user typed it.
    virtual void cellTyped(int row, const QString& key, const QVariant& value) = 0;
    virtual void cellPickerPressed(int row, int column) = 0;
    virtual void searchTyped(int row, const QString& text) = 0;
    virtual QuickSearchPopup* searchPopup() const = 0;
    // A result of the shown search chosen for its row.
    virtual void searchTaken(int resultRow) = 0;

protected:
    ~EntryCells() = default;
};

class EntryDelegate : public QStyledItemDelegate {
public:
    EntryDelegate(EntryCells* cells, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Finishes the open editor, keeping what was typed.
    void commitOpen();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    EntryCells* cells_;
    mutable QPointer<QWidget> current_;
    mutable QPointer<QWidget> currentEditor_;
};

}  // namespace hl
