#pragma once
// "月结": the month-closing periods, their closing and reopening.

#include "security/monthclosing.h"

#include <QDialog>

class QDateEdit;
class QLabel;

namespace hl {

class DataGrid;

class MonthClosingWindow : public QDialog {
public:
    explicit MonthClosingWindow(QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    QDateEdit* startEdit() const { return start_; }
    QDateEdit* endEdit() const { return end_; }
    bool editing() const { return editId_ != 0; }

    void newPeriod();
    void editPeriod();
    bool save();
    bool closePeriod();
    bool reopenPeriod();
    bool deletePeriod();
    void reload(qint64 locateId = 0);

private:
    qint64 currentId() const;
    void showMode();

    QDateEdit* start_;
    QDateEdit* end_;
    QLabel* status_;
    DataGrid* grid_;
    QList<qint64> ids_;       // per model row
    QList<qint64> versions_;  // per model row, as read
    qint64 editId_ = 0;  // 0: new mode
    qint64 editVersion_ = -1;  // the version of the period being edited, as shown
};

}  // namespace hl
