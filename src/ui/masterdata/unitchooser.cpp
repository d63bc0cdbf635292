/*
 * Implements the unit chooser dialog: a search box, a grid of matching units, and buttons to
 * choose, cancel or open the full unit list. Each search replaces the grid rows with ChooserUnits
 * for the mode, the session and the text, then selects the first row. choose() stores the current
 * row's ID and accepts, but never on a group row, so chosenId() stays 0 unless a unit was taken.
 * Grid settings are applied under the window name at construction and saved in done(), which
 * accept and reject both pass through.
 */
#include "masterdata/unitchooser.h"

#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/enterkeys.h"
#include "common/hostedwindow.h"
#include "common/messages.h"
#include "masterdata/codetree.h"
#include "masterdata/unitwindows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

// One name serves as the object name and as the key of the saved grid settings.
static const QString kWindow = QStringLiteral("Tfrm_dwinfo");

UnitChooser::UnitChooser(UnitChooserMode mode, const QString& search, QWidget* parent) : QDialog(parent), mode_(mode)
{
    setObjectName(kWindow);
    setWindowTitle(QStringLiteral("单位登记"));
    setMinimumSize(720, 460);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("Edit1"));
    search_->setPlaceholderText(QStringLiteral("联系人、单位名称或助记码"));
    search_->setText(search);
    QPushButton* find = MakeButton(this, QStringLiteral("btn_ok"), QStringLiteral("确定"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("查找："), this));
    top->addWidget(search_, 1);
    top->addWidget(find);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGridEh1"));
    grid_->setColumns({GridColumn{QStringLiteral("dw_no"), QStringLiteral("单位编号"), 90},
                       GridColumn{QStringLiteral("dw_mc"), QStringLiteral("单位名称"), 200},
                       GridColumn{QStringLiteral("dw_lxr"), QStringLiteral("联系人"), 80},
                       GridColumn{QStringLiteral("dw_lxdh"), QStringLiteral("联系电话"), 110},
                       GridColumn{QStringLiteral("dw_zjm"), QStringLiteral("助记码"), 80},
                       GridColumn{QStringLiteral("dw_lx"), QStringLiteral("类型"), 60},
                       GridColumn{QStringLiteral("dw_khdz"), QStringLiteral("单位地址"), 200},
                       GridColumn{QStringLiteral("dw_sfxj"), QStringLiteral("标志"), 10},
                       GridColumn{QStringLiteral("ID"), QStringLiteral("ID"), 10}});
    // The mark and ID columns stay hidden but remain in every row, since choose() reads both. The
    // indexes must match the column list above.
    grid_->view()->setColumnHidden(7, true);
    grid_->view()->setColumnHidden(8, true);
    OnEnter(grid_->view(), [this] { choose(); });

    auto* buttons = new ButtonRow(this);
    QPushButton* units = buttons->add(QStringLiteral("btn_dwzl"), QStringLiteral("单位资料"));
    QPushButton* select = buttons->addRight(QStringLiteral("btn_sel"), QStringLiteral("选择"));
    QPushButton* cancel = buttons->addRight(QStringLiteral("btn_cancel"), QStringLiteral("取消"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);

    connect(find, &QPushButton::clicked, this, &UnitChooser::search);
    // Return in the search box and the button both run search().
    connect(search_, &QLineEdit::returnPressed, this, &UnitChooser::search);
    connect(grid_, &DataGrid::rowActivated, this, [this](int) { choose(); });
    connect(select, &QPushButton::clicked, this, &UnitChooser::choose);
    connect(units, &QPushButton::clicked, this, &UnitChooser::openUnitList);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Settings are applied before the first search fills the grid.
    ApplyGridSettingsOf(kWindow, grid_);
    // this-> is needed because the constructor parameter named search hides the member function.
    this->search();
    search_->setFocus();
}

int UnitChooser::rowCount() const { return grid_->rowCount(); }

void UnitChooser::search()
{
    QList<UnitRow> rows;
    // If the query fails, the grid keeps its previous rows.
    if (!Guarded(this, [&] { rows = ChooserUnits(*App().db, App().session, mode_, search_->text()); }))
        return;
    QList<QVariantList> data;
    for (const UnitRow& u : rows)
        data << QVariantList{u.number, u.name, u.contact, u.phone, u.mnemonic, u.kindName(), u.address, u.mark, u.id};
    grid_->setRows(data);
    if (!data.isEmpty())
        grid_->view()->selectRow(0);
}

void UnitChooser::choose()
{
    const int row = grid_->currentRow();
    // With no current row or on a group row nothing happens and the dialog stays open, so a group
    // is never returned.
    if (row < 0 || IsGroupMark(grid_->value(row, QStringLiteral("dw_sfxj"))))
        return;
    chosen_ = grid_->value(row, QStringLiteral("ID")).toLongLong();
    accept();
}

void UnitChooser::openUnitList()
{
    // Any mode other than Customer maps to the supplier kind.
    const QString kind = mode_ == UnitChooserMode::Customer ? UnitKind::Customer : UnitKind::Supplier;
    // Groups cannot be chosen in that list.
    const std::optional<qint64> id = ChooseUnitFromList(this, kind, false);
    // The search reruns first so a unit added or edited in the list appears. A chosen unit that
    // does not match the current search text cannot be located, so it is not taken.
    search();
    if (id && grid_->locate(QStringLiteral("ID"), *id))
        choose();
}

void UnitChooser::done(int r)
{
    // Saved on every way the dialog ends, before the base class closes it.
    SaveGridSettingsOf(kWindow, grid_);
    QDialog::done(r);
}

}  // namespace hl
