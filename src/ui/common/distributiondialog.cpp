/*
 * Shows the 分布表 dialog. DistributionTable turns the records into row labels, column labels and a
 * matrix of cells. These become a DataGrid with a label column c0 and one column c1, c2, … per
 * column label, filled in memory through setRows. Header clicks are turned off, so the grid keeps
 * the order it was given. The export button passes the grid to its own .xlsx dialog.
 */
#include "common/distributiondialog.h"

#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "db/dblink.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

Tfrm_fbb::Tfrm_fbb(const QString& title, const QList<TRecord>& records, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_fbb"));
    setWindowTitle(QStringLiteral("分布表"));
    auto* layout = new QVBoxLayout(this);

    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("Label1"));
    QFont f = title_->font();
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    title_->setFont(f);
    title_->setAlignment(Qt::AlignCenter);
    layout->addWidget(title_);

    const DistributionData data = DistributionTable(records);
    // c0 has an empty caption and holds the row labels; with two column labels the columns are c0,
    // c1 and c2, and each row reads [label, v1, v2].
    QList<GridColumn> columns{GridColumn{QStringLiteral("c0"), QString(), 120}};
    for (int j = 0; j < data.columnLabels.size(); ++j)
        columns << GridColumn{QStringLiteral("c%1").arg(j + 1), data.columnLabels.at(j), 90};
    QList<QVariantList> rows;
    for (int i = 0; i < data.rowLabels.size(); ++i) {
        QVariantList row{data.rowLabels.at(i)};
        for (double v : data.cells.at(i))
            row << v;  // a pair that never occurs sums to 0 and shows as "0"
        rows << row;
    }
    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("StringGrid1"));
    grid_->setColumns(columns);
    grid_->setRows(rows);
    // The order of first appearance is the meaning of the table: no sorting.
    grid_->view()->horizontalHeader()->setSectionsClickable(false);
    grid_->view()->resizeColumnsToContents();
    layout->addWidget(grid_, 1);

    auto* buttons = new ButtonRow(this);
    export_ = buttons->addRight(QStringLiteral("BitBtn2"), QStringLiteral("导出EXCEL"));
    QPushButton* close = buttons->addRight(QStringLiteral("BitBtn1"), QStringLiteral("关闭"));
    layout->addLayout(buttons);
    connect(export_, &QPushButton::clicked, this, [this] { grid_->exportWithDialog(this); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    setMinimumSize(720, 480);
}

void ShowDistributionTable(QWidget* parent, const QString& title, const QList<TRecord>& records)
{
    // exec runs the dialog modally and returns only when it closes, so a dialog on the stack lives
    // long enough.
    Tfrm_fbb dlg(title, records, parent);
    dlg.exec();
}

}  // namespace hl
