#pragma once
// "对话框": filter, locate and sort a grid by one of its columns (opened from
// a click on the column's title).

#include <QDialog>

class QLabel;
class QLineEdit;
class QRadioButton;
class QPushButton;

namespace hl {

class DataGrid;

class Tfrm_grddlg : public QDialog {
    Q_OBJECT
public:
    Tfrm_grddlg(DataGrid* grid, const QString& field, QWidget* parent = nullptr);

    QLabel* fieldLabel() const { return label_; }
    QLineEdit* valueEdit() const { return value_; }
    QRadioButton* filterButton() const { return filter_; }
    QRadioButton* locateButton() const { return locate_; }
    QRadioButton* ascendingButton() const { return ascending_; }
    QRadioButton* descendingButton() const { return descending_; }
    QRadioButton* unsortedButton() const { return unsorted_; }
    QPushButton* okButton() const { return ok_; }
    void accept() override;

private:
    DataGrid* grid_;
    QString field_;
    QLabel* label_;
    QLineEdit* value_;
    QRadioButton* filter_;
    QRadioButton* locate_;
    QRadioButton* ascending_;
    QRadioButton* descending_;
    QRadioButton* unsorted_;
    QPushButton* ok_;
};

// Opens "对话框" for a column of the grid given by its field name; nothing
// when the grid has no such column.
void ShowGridFindDialog(QWidget* parent, DataGrid* grid, const QString& field);

}  // namespace hl
