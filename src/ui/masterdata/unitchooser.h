#pragma once
// "单位登记": the unit chooser of documents, over suppliers, customers or
// outside processors that are neither groups nor stopped.

#include "masterdata/units.h"

#include <QDialog>

class QLineEdit;

namespace hl {

class DataGrid;

class UnitChooser : public QDialog {
    Q_OBJECT
public:
    UnitChooser(UnitChooserMode mode, const QString& search = QString(), QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    QLineEdit* searchEdit() const { return search_; }
    int rowCount() const;
    qint64 chosenId() const { return chosen_; }

    // "确定" / Enter in the search box: runs the search.
    void search();
    // "选择": a unit that is not a group ends the window with OK.
    void choose();
    // "单位资料": the unit list of the kind; a unit chosen there is taken.
    void openUnitList();

protected:
    void done(int r) override;

private:
    UnitChooserMode mode_;
    qint64 chosen_ = 0;
    QLineEdit* search_;
    DataGrid* grid_;
};

}  // namespace hl
