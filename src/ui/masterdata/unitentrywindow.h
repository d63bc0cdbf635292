#pragma once
// "单位资料": one business unit with the items it deals in.

#include "common/entrywindow.h"
#include "masterdata/units.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace hl {

class DataGrid;

class UnitEntryWindow : public EntryWindow {
    Q_OBJECT
public:
    // id 0: a new unit of the kind under the parent. `listKind` is the kind
    // of the list that opened the window ("委外单位" is a supplier's matter).
    UnitEntryWindow(qint64 id, const QString& listKind, const QString& parentCode, QWidget* parent = nullptr);

    QTabWidget* pages() const { return pages_; }
    DataGrid* itemGrid() const { return items_; }
    QLineEdit* nameEdit() const { return name_; }

    // "删行": the current item line, on the item page.
    void deleteLine();
    // The item picker: one line per ticked item not yet listed.
    void pickItems();
    void appendItem(const UnitItemLine& line);

protected:
    // "保存": unit and item list in one action, then closes with OK.
    qint64 saveRecord() override;

private:
    void fill(const QList<UnitItemLine>& lines);
    UnitForm collect() const;
    QList<UnitItemLine> lines() const;

    UnitForm form_;
    QTabWidget* pages_;
    QLineEdit* number_;
    QLineEdit* name_;
    QLineEdit* contact_;
    QLineEdit* phone_;
    QLineEdit* address_;
    QLineEdit* fax_;
    QLineEdit* mobile_;
    QLineEdit* mnemonic_;
    QComboBox* printLayout_;
    QLineEdit* classification_;
    QLineEdit* bank_;
    QComboBox* currency_;
    QPlainTextEdit* business_;
    QCheckBox* stopped_;
    QCheckBox* taxIncluded_;
    QCheckBox* outsourcing_;
    QCheckBox* shared_;
    DataGrid* items_;
};

}  // namespace hl
