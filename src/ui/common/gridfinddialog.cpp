/*
 * A dialog that applies a typed value to one grid column, as a filter or a locate, and can also
 * sort the grid by that column. The constructor builds a label, an edit and two independent radio
 * groups. accept() reads them and acts on the grid before closing. ShowGridFindDialog first checks
 * that the field exists, then runs the dialog modally on the stack.
 */
#include "common/dialogbuttons.h"
#include "common/gridfinddialog.h"

#include "common/datagrid.h"
#include "common/messages.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace hl {

Tfrm_grddlg::Tfrm_grddlg(DataGrid* grid, const QString& field, QWidget* parent) : QDialog(parent), grid_(grid), field_(field)
{
    setObjectName(QStringLiteral("Tfrm_grddlg"));
    setWindowTitle(QStringLiteral("对话框"));
    auto* layout = new QVBoxLayout(this);

    // The column's caption is shown when the grid has a column for this field and the caption is
    // non-empty; otherwise the field name is shown as passed.
    QString caption = field;
    if (grid_) {
        const int c = grid_->model()->fieldIndex(field);
        if (c >= 0 && !grid_->model()->columns().at(c).caption.isEmpty())
            caption = grid_->model()->columns().at(c).caption;
    }
    label_ = new QLabel(QStringLiteral("当前字段：") + caption, this);
    label_->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(label_);
    value_ = new QLineEdit(this);
    value_->setObjectName(QStringLiteral("Edit1"));
    layout->addWidget(value_);

    // Two independent choices: what to do with the value, how to order.
    auto* modeBox = new QGroupBox(this);
    auto* modeRow = new QHBoxLayout(modeBox);
    filter_ = new QRadioButton(QStringLiteral("过滤"), modeBox);
    filter_->setObjectName(QStringLiteral("RadioButton1"));
    locate_ = new QRadioButton(QStringLiteral("定位"), modeBox);
    locate_->setObjectName(QStringLiteral("RadioButton2"));
    // With the defaults (filter and no sort), OK on an empty edit leaves the grid untouched.
    filter_->setChecked(true);
    modeRow->addWidget(filter_);
    modeRow->addWidget(locate_);
    modeRow->addStretch();
    layout->addWidget(modeBox);

    auto* sortBox = new QGroupBox(this);
    auto* sortRow = new QHBoxLayout(sortBox);
    ascending_ = new QRadioButton(QStringLiteral("升序"), sortBox);
    ascending_->setObjectName(QStringLiteral("RadioButton3"));
    descending_ = new QRadioButton(QStringLiteral("降序"), sortBox);
    descending_->setObjectName(QStringLiteral("RadioButton4"));
    unsorted_ = new QRadioButton(QStringLiteral("不排序"), sortBox);
    unsorted_->setObjectName(QStringLiteral("RadioButton5"));
    unsorted_->setChecked(true);
    sortRow->addWidget(ascending_);
    sortRow->addWidget(descending_);
    sortRow->addWidget(unsorted_);
    sortRow->addStretch();
    layout->addWidget(sortBox);
    layout->addStretch();

    ok_ = AddOkCancelRow(this, layout);

    value_->setFocus();
    setMinimumSize(340, 240);
}

void Tfrm_grddlg::accept()
{
    if (grid_) {
        const QString text = value_->text();
        // An empty value skips both filter and locate, but the chosen sort is still applied below.
        if (!text.isEmpty()) {
            if (filter_->isChecked())
                grid_->setFilter(field_, text);
            else
                Guarded(this, [&] { grid_->locate(field_, text); });
        }
        if (ascending_->isChecked())
            grid_->sortBy(field_, Qt::AscendingOrder);
        else if (descending_->isChecked())
            grid_->sortBy(field_, Qt::DescendingOrder);
    }
    QDialog::accept();
}

void ShowGridFindDialog(QWidget* parent, DataGrid* grid, const QString& field)
{
    // fieldIndex ignores case, so `field` only has to match a column's field without regard to
    // case.
    if (!grid || grid->model()->fieldIndex(field) < 0)
        return;
    // The dialog lives on the stack: exec blocks until it closes, and it is destroyed on return.
    Tfrm_grddlg dlg(grid, field, parent);
    dlg.exec();
}

}  // namespace hl
