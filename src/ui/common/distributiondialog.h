#pragma once
// "分布表": summed amounts per row and column label (for example quantities
// per item and customer).

#include "db/record.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace hl {

class DataGrid;

class Tfrm_fbb : public QDialog {
    Q_OBJECT
public:
    Tfrm_fbb(const QString& title, const QList<TRecord>& records, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    DataGrid* grid() const { return grid_; }
    QPushButton* exportButton() const { return export_; }

private:
    QLabel* title_;
    DataGrid* grid_;
    QPushButton* export_;
};

void ShowDistributionTable(QWidget* parent, const QString& title, const QList<TRecord>& records);

}  // namespace hl
