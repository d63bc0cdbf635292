#pragma once
// "查找": filter or locate a list by one of the table's searchable columns
// (xt_tablefields).

#include "db/record.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QPushButton;

namespace hl {

class Database;
class DataGrid;

class Tfrm_find : public QDialog {
    Q_OBJECT
public:
    Tfrm_find(Database& db, DataGrid* grid, const QString& table, QWidget* parent = nullptr);

    QComboBox* fieldBox() const { return field_; }
    QLineEdit* valueEdit() const { return value_; }
    QRadioButton* filterButton() const { return filter_; }
    QRadioButton* locateButton() const { return locate_; }
    QPushButton* okButton() const { return ok_; }
    const QList<Txt_tablefields>& fields() const { return fields_; }
    void accept() override;

private:
    DataGrid* grid_;
    QList<Txt_tablefields> fields_;
    QComboBox* field_;
    QLineEdit* value_;
    QRadioButton* filter_;
    QRadioButton* locate_;
    QPushButton* ok_;
};

// Opens "查找" on the grid with the searchable columns of the table.
void ShowFindDialog(QWidget* parent, DataGrid* grid, const QString& table);
// "取消查找": the whole list again.
void CancelFind(DataGrid* grid);

}  // namespace hl
