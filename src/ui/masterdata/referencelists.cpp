/*
 * Builds the warehouse and staff list windows on top of ReferenceListWindow, and a separate staff
 * search dialog. Each list window supplies its rows through query() and calls start() as the last
 * step of its constructor, once its extra buttons or checkbox exist. The warehouse list can run in
 * choosing mode, where activating a row or pressing the extra button ends the dialog with OK
 * instead of opening the record. The search dialog fills a DataGrid from a query built on the
 * typed text, and it accepts only when the current row has a nonzero ID.
 */
#include "masterdata/referencelists.h"

#include "common/appcontext.h"
#include "common/buttonpermissions.h"
#include "common/dialogbuttons.h"
#include "common/enterkeys.h"
#include "common/messages.h"
#include "masterdata/reference.h"
#include "masterdata/referencetables.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hl
{

// ---- Warehouses ------------------------------------------------------------

WarehouseListWindow::WarehouseListWindow(QWidget* parent, bool choosing)
    : ReferenceListWindow(ReferenceTables::Warehouses(), parent)
    , choosing_(choosing)
{
    // The buttons are looked up by object name, so they must already exist in the base window when
    // this runs.
    ProtectButtons(this,
        { findChild<QPushButton*>(QStringLiteral("xz")), findChild<QPushButton*>(QStringLiteral("bj")),
            findChild<QPushButton*>(QStringLiteral("sc")) });
    // "选择" only means something when another window asked for a warehouse.
    QPushButton* pick = buttons()->add(QStringLiteral("xz1"), QStringLiteral("选择"));
    // The button is created in both modes and only hidden outside choosing mode, so its object
    // name exists either way.
    pick->setVisible(choosing_);
    connect(pick, &QPushButton::clicked, this, &WarehouseListWindow::choose);
    // Comes last so the choosing flag and the extra button are set before the list starts.
    start();
}

ListQuery WarehouseListWindow::query() const
{
    // Warehouses are listed per operator, so the query is built from the session at each call
    // rather than taken from the table descriptor.
    return WarehouseListQuery(App().session);
}

void WarehouseListWindow::activated()
{
    // Double-click or Enter on a row picks it in choosing mode; otherwise it opens the entry
    // window, as in the other lists.
    if (choosing_)
        choose();
    else
        editRecord();
}

void WarehouseListWindow::choose()
{
    // Both checks must pass: an empty grid has no row, and a current id of 0 is no record.
    // Otherwise nothing happens and the window stays open.
    if (!grid()->isEmpty() && currentId())
        accept();
}

// ---- Staff -----------------------------------------------------------------

StaffListWindow::StaffListWindow(QWidget* parent)
    : ReferenceListWindow(ReferenceTables::Staff(), parent)
{
    showStopped_ = new QCheckBox(QStringLiteral("显示隐藏记录"), this);
    showStopped_->setObjectName(QStringLiteral("xsyc"));
    buttons()->addLeft(showStopped_);
    // Toggling reruns the list query, which reads the checkbox state again.
    connect(showStopped_, &QCheckBox::toggled, this, [this] { reload(); });
    start();
}

ListQuery StaffListWindow::query() const
{
    // The checkbox is read on every load, so no separate flag has to be kept in step with it.
    return StaffListQuery(showStopped_->isChecked());
}

// ---- Staff search ----------------------------------------------------------

StaffSearchWindow::StaffSearchWindow(QWidget* parent, const QString& text)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_rycx"));
    setWindowTitle(QStringLiteral("人员查询"));
    setMinimumSize(560, 400);

    text_ = new QLineEdit(text, this);
    text_->setObjectName(QStringLiteral("cxnr"));
    text_->setPlaceholderText(QStringLiteral("编号、姓名或助记符"));
    QPushButton* find = MakeButton(this, QStringLiteral("cx"), QStringLiteral("查询"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("查询内容："), this));
    top->addWidget(text_, 1);
    top->addWidget(find);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setColumns({ GridColumn { QStringLiteral("BH"), QStringLiteral("人员编号"), 100 },
        GridColumn { QStringLiteral("XM"), QStringLiteral("姓名"), 140 },
        GridColumn { QStringLiteral("cjm"), QStringLiteral("助记符"), 100 },
        GridColumn { QStringLiteral("ID"), QStringLiteral("ID"), 60 } });
    // The ID column is loaded so chosenId() can read it but kept out of sight; index 3 must match
    // its place in the column list above.
    grid_->view()->setColumnHidden(3, true);

    auto* bottom = new ButtonRow(this);
    QPushButton* ok = bottom->addRight(QStringLiteral("qd"), QStringLiteral("确定"));
    QPushButton* cancel = bottom->addRight(QStringLiteral("qx"), QStringLiteral("取消"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);

    // Enter in the text box runs the search, and Enter in the grid picks the row, as the OK button
    // and row activation do.
    OnEnter(text_, [this] { search(); });
    OnEnter(grid_->view(), [this] { choose(); });
    connect(find, &QPushButton::clicked, this, &StaffSearchWindow::search);
    connect(ok, &QPushButton::clicked, this, &StaffSearchWindow::choose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &DataGrid::rowActivated, this, [this](int) { choose(); });
    // The first search runs with the text passed in, so the dialog opens already filtered.
    search();
}

void StaffSearchWindow::search()
{
    // Without an application context there is no database, so the grid stays unloaded.
    if (!HasApp())
        return;
    const ListQuery q = StaffSearchQuery(text_->text());
    // If the load fails under Guarded, the current row and focus are left untouched.
    if (!Guarded(this, [&] { grid_->load(*App().db, q.sql, q.values); }))
        return;
    // On a hit, focus moves to the first row so that one Enter accepts it.
    if (grid_->model()->rowCount() > 0) {
        grid_->setCurrentRow(0);
        grid_->view()->setFocus();
    }
}

qint64 StaffSearchWindow::chosenId() const
{
    // toLongLong gives 0 for an empty or non-numeric value, which choose() treats as nothing
    // chosen.
    return grid_->currentValue(QStringLiteral("ID")).toLongLong();
}

void StaffSearchWindow::choose()
{
    // With id 0 the dialog stays open instead of closing with an empty choice.
    if (chosenId())
        accept();
}

} // namespace hl
