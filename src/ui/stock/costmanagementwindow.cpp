/*
 * Shows the items of the current item-tree level in an upper grid and the cost sheets of the
 * selected item in a lower grid, both loaded from App().db through list queries. Selecting an item
 * row reloads the lower grid. Activating an item row drills into the tree through levels_, and
 * activating a sheet row opens that sheet for editing. Add, edit, approve and cancel each act on
 * the current item or sheet, then reload the sheet grid and keep the selection where the row still
 * exists.
 */
#include "stock/costmanagementwindow.h"

#include "common/appcontext.h"
#include "common/buttonpermissions.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/messages.h"
#include "masterdata/codetree.h"
#include "masterdata/items.h"
#include "stock/costsheetdialog.h"
#include "stock/costsheets.h"

#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

CostManagementWindow::CostManagementWindow(QWidget* parent)
    : HostedWindow(QStringLiteral("Tfrm_cbgl"), QStringLiteral("成本管理"), parent)
{
    setMinimumSize(900, 520);

    auto* toolbar = new ButtonRow(this);
    QPushButton* add = toolbar->add(QStringLiteral("add"), QStringLiteral("新增.&A"));
    QPushButton* edit = toolbar->add(QStringLiteral("edt"), QStringLiteral("编辑.&E"));
    QPushButton* approve = toolbar->add(QStringLiteral("sh"), QStringLiteral("审核"));
    QPushButton* cancel = toolbar->add(QStringLiteral("fs"), QStringLiteral("反审"));
    QPushButton* back = toolbar->addRight(QStringLiteral("undo"), QStringLiteral("返回"));
    // The back button is left out of ProtectButtons; only the four sheet actions are passed to it.
    ProtectButtons(this, {add, edit, approve, cancel});

    items_ = new DataGrid(this);
    items_->setObjectName(QStringLiteral("dbgwp"));
    items_->setColumns({{QStringLiteral("WP_NO"), QStringLiteral("物品编号"), 100},
                        {QStringLiteral("WP_MC"), QStringLiteral("物品名称"), 160},
                        {QStringLiteral("WP_XH"), QStringLiteral("型号"), 100},
                        {QStringLiteral("WP_GG"), QStringLiteral("规格"), 100},
                        {QStringLiteral("WP_JLDW"), QStringLiteral("单位"), 50},
                        {QStringLiteral("WP_SFXJ"), QStringLiteral("下级"), 40},
                        {QStringLiteral("WP_CCBM"), QStringLiteral("层次编码"), 120},
                        {QStringLiteral("ID"), QStringLiteral("ID"), 60}});
    // WP_CCBM and ID stay in the model for levels_ and currentItem() but are not shown.
    items_->hideColumns({"WP_CCBM", "ID"});
    // levels_ wraps the finished items_ grid, so it can only be emplaced here; reload(), which
    // reads level() from it, is its callback and also runs at the end of the constructor.
    levels_.emplace(items_, QStringLiteral("WP_SFXJ"), QStringLiteral("WP_CCBM"), [this] { reload(); });
    sheets_ = new DataGrid(this);
    sheets_->setObjectName(QStringLiteral("dbgcb"));
    sheets_->setColumns({{QStringLiteral("WP_NO"), QStringLiteral("物品编号"), 100},
                         {QStringLiteral("WP_MC"), QStringLiteral("物品名称"), 140},
                         {QStringLiteral("CBJ"), QStringLiteral("成本价"), 80, false, false, false, 4},
                         {QStringLiteral("zxrq"), QStringLiteral("执行日期"), 90},
                         {QStringLiteral("DJRQ"), QStringLiteral("登记日期"), 90},
                         {QStringLiteral("ZDY"), QStringLiteral("制单员"), 70},
                         {QStringLiteral("SHRQ"), QStringLiteral("审核日期"), 90},
                         {QStringLiteral("SHY"), QStringLiteral("审核员"), 70},
                         {QStringLiteral("ZT"), QStringLiteral("审核"), 40, false, false, true},
                         {QStringLiteral("AUTOID"), QStringLiteral("AUTOID"), 60}});
    sheets_->hideColumns({"AUTOID"});
    setSettingsGrid(sheets_);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(items_);
    split->addWidget(sheets_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(split, 1);

    connect(add, &QPushButton::clicked, this, &CostManagementWindow::addSheet);
    connect(edit, &QPushButton::clicked, this, &CostManagementWindow::editSheet);
    connect(approve, &QPushButton::clicked, this, &CostManagementWindow::approveSheet);
    connect(cancel, &QPushButton::clicked, this, &CostManagementWindow::cancelSheet);
    connect(back, &QPushButton::clicked, this, &CostManagementWindow::goBack);
    // Every change of item row refreshes the sheet grid, so the lower grid always follows the
    // selected item.
    connect(items_, &DataGrid::currentRowChanged, this, [this](int) { showSheets(); });
    connect(items_, &DataGrid::rowActivated, this, &CostManagementWindow::drillDown);
    connect(sheets_, &DataGrid::rowActivated, this, [this](int) { editSheet(); });
    reload();
}

// Both ids come from a column of the current row; toLongLong() turns a missing or non-numeric
// value into 0, which every caller treats as no selection.
qint64 CostManagementWindow::currentItem() const { return items_->currentValue(QStringLiteral("ID")).toLongLong(); }
qint64 CostManagementWindow::currentSheet() const { return sheets_->currentValue(QStringLiteral("AUTOID")).toLongLong(); }

void CostManagementWindow::reload()
{
    // The id is taken before the reload replaces the rows, so the same item can be found again
    // afterwards.
    const qint64 item = currentItem();
    Guarded(this, [&] {
        const ListQuery q = ItemListQuery(App().session, level());
        items_->load(*App().db, q.sql, q.values);
    });
    bool found = false;
    // A zero id and a failed locate both count as not found; the first row is then chosen, or none
    // (-1) when the level is empty.
    Guarded(this, [&] { found = item != 0 && items_->locate(QStringLiteral("ID"), item); });
    if (!found)
        items_->setCurrentRow(!items_->isEmpty() ? 0 : -1);
    showSheets();
}

void CostManagementWindow::showSheets()
{
    // Same pattern as reload(): keep the sheet's AUTOID, reload the sheets of the current item,
    // then move back to that sheet if it is still listed.
    const qint64 sheet = currentSheet();
    Guarded(this, [&] {
        const ListQuery q = CostSheetListQuery(currentItem());
        sheets_->load(*App().db, q.sql, q.values);
    });
    if (sheet != 0)
        Guarded(this, [&] { sheets_->locate(QStringLiteral("AUTOID"), sheet); });
}

void CostManagementWindow::drillDown(int modelRow)
{
    levels_->enter(modelRow);
}

void CostManagementWindow::goBack()
{
    // When leave() returns false, the whole window closes instead.
    if (!levels_->leave())
        close();
}

void CostManagementWindow::addSheet()
{
    const int row = items_->currentRow();
    // With no row, or with a row levels_ reports as a group, the method stops here, so a new sheet
    // is only created for a single item.
    if (row < 0 || levels_->isGroup(row)) {
        ShowInfo(this, QStringLiteral("请选择物品"));
        return;
    }
    CostSheetDialog dlg(NewCostSheetForm(*App().db, currentItem(), App().session), this);
    // The list is refreshed when the dialog was accepted, and also when it was closed another way
    // after a save had already stored a record (savedId() not 0); the cursor then moves to that
    // record.
    if (dlg.exec() == QDialog::Accepted || dlg.savedId() != 0) {
        showSheets();
        Guarded(this, [&] { sheets_->locate(QStringLiteral("AUTOID"), dlg.savedId()); });
    }
}

void CostManagementWindow::editSheet()
{
    const qint64 id = currentSheet();
    if (id == 0)
        return;
    CostSheetForm form;
    // If loading the form fails, no dialog opens.
    if (!Guarded(this, [&] { form = LoadCostSheetForm(*App().db, id); }))
        return;
    CostSheetDialog dlg(form, this);
    if (dlg.exec() == QDialog::Accepted || dlg.savedId() != 0)
        showSheets();
}

void CostManagementWindow::approveSheet()
{
    const qint64 id = currentSheet();
    if (id == 0)
        return;
    // The confirmation appears only when Guarded reports success; the sheet list is reloaded
    // either way so its columns show what is stored.
    if (Guarded(this, [&] { ApproveCostSheet(*App().db, App().session, id); }))
        ShowInfo(this, QStringLiteral("处理成功"));
    showSheets();
}

void CostManagementWindow::cancelSheet()
{
    const qint64 id = currentSheet();
    if (id == 0)
        return;
    if (Guarded(this, [&] { CancelCostSheet(*App().db, App().session, id); }))
        ShowInfo(this, QStringLiteral("处理成功"));
    showSheets();
}

}  // namespace hl
