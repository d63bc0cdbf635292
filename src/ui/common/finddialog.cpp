/*
 * Tfrm_find loads the searchable columns of a table through Txt_tablefields::List and fills a
 * combo box, keeping each entry's index into fields_ as its item data. On OK, accept maps the
 * chosen entry back to its tbfields column name. It then filters the grid or locates a row in it,
 * depending on the checked radio button. CancelFind clears the filter by passing an empty column
 * and an empty text.
 */
#include "common/dialogbuttons.h"
#include "common/finddialog.h"

#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "data/database.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace hl {

Tfrm_find::Tfrm_find(Database& db, DataGrid* grid, const QString& table, QWidget* parent) : QDialog(parent), grid_(grid)
{
    setObjectName(QStringLiteral("Tfrm_find"));
    setWindowTitle(QStringLiteral("查找"));
    auto* layout = new QVBoxLayout(this);

    auto* form = new QFormLayout;
    field_ = new QComboBox(this);
    field_->setObjectName(QStringLiteral("ComboBox1"));
    value_ = new QLineEdit(this);
    value_->setObjectName(QStringLiteral("Edit1"));
    form->addRow(QStringLiteral("字段名称："), field_);
    form->addRow(QStringLiteral("字段内容："), value_);
    layout->addLayout(form);

    auto* mode = new QHBoxLayout;
    filter_ = new QRadioButton(QStringLiteral("过滤"), this);
    filter_->setObjectName(QStringLiteral("RadioButton1"));
    locate_ = new QRadioButton(QStringLiteral("定位"), this);
    locate_->setObjectName(QStringLiteral("RadioButton2"));
    filter_->setChecked(true);
    mode->addWidget(filter_);
    mode->addWidget(locate_);
    mode->addStretch();
    layout->addLayout(mode);
    layout->addStretch();

    // AddOkCancelRow returns the OK button, kept in ok_ for okButton().
    ok_ = AddOkCancelRow(this, layout);

    // A failed load leaves fields_ empty, so the combo box is empty and OK only shows "请选择字段".
    Guarded(this, [&] { fields_ = Txt_tablefields::List(db, table); });
    for (int i = 0; i < fields_.size(); ++i)
        field_->addItem(fields_.at(i).zyfields, i);
    // The focus starts in the value edit, so typing can begin at once.
    value_->setFocus();
    setMinimumSize(360, 200);
}

void Tfrm_find::accept()
{
    const int i = field_->currentData().toInt();
    // With no current item, currentData is invalid and toInt gives 0. The index check is therefore
    // needed as well as the range check.
    if (field_->currentIndex() < 0 || i < 0 || i >= fields_.size()) {
        ShowInfo(this, QStringLiteral("请选择字段"));
        return;
    }
    const QString column = fields_.at(i).tbfields;
    // The text is trimmed; an empty result is still passed to the grid.
    const QString text = value_->text().trimmed();
    if (grid_) {
        if (filter_->isChecked())
            grid_->setFilter(column, text);
        else
            Guarded(this, [&] { grid_->locate(column, text); });
    }
    QDialog::accept();
}

void ShowFindDialog(QWidget* parent, DataGrid* grid, const QString& table)
{
    if (!grid || !HasApp())
        return;
    Tfrm_find dlg(*App().db, grid, table, parent);
    dlg.exec();
}

void CancelFind(DataGrid* grid)
{
    // An empty column and an empty text remove the filter.
    if (grid)
        grid->setFilter(QString(), QString());
}

}  // namespace hl
