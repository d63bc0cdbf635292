/*
 * Shows units of one kind, or of every kind when kind_ is empty, one tree level at a time, with a
 * find bar, a context menu and toolbar actions to add, edit, delete, choose, cut and paste.
 * levels_ is a stack of level codes that starts at "00000". drillDown pushes a group's code,
 * goBack pops it, and reload lists the level on top while keeping the cursor on a given unit.
 * searching_ is set while the grid shows the all-units search result instead of a level, so goBack
 * first returns to the level. Actions that change units end by calling reload to show the database
 * again.
 */
#include "masterdata/unitlistwindow.h"

#include "common/appcontext.h"
#include "common/dialogbuttons.h"
#include "common/buttonpermissions.h"
#include "common/datagrid.h"
#include "common/fieldsettings.h"
#include "common/finddialog.h"
#include "common/messages.h"
#include "masterdata/codetree.h"
#include "masterdata/units.h"
#include "masterdata/unitwindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

// The same name is passed to HostedWindow and to the field-settings menu.
static const QString kWindow = QStringLiteral("Tfrm_khinfo");
// A locate id that matches no unit: the list starts on its first row.
constexpr qint64 kFirstRow = -1;

static QString tabCaption(const QString& kind)
{
    if (kind == UnitKind::Customer)
        return QStringLiteral("客户资料管理");
    if (kind == UnitKind::Supplier)
        return QStringLiteral("供应商资料管理");
    return QStringLiteral("单位资料管理");
}

UnitListWindow::UnitListWindow(const QString& kind, bool choosing, bool groupsAllowed, QWidget* parent)
    : HostedWindow(kWindow, tabCaption(kind), parent), kind_(kind), choosing_(choosing), groupsAllowed_(groupsAllowed)
{
    setWindowTitle(QStringLiteral("单位资料管理"));
    setMinimumSize(720, 480);

    auto* toolbar = new ButtonRow(this);
    QPushButton* select = toolbar->add(QStringLiteral("sel"), QStringLiteral("选择"));
    // The "选择" button exists in both modes but is visible only in choosing mode.
    select->setVisible(choosing_);
    QPushButton* add = toolbar->add(QStringLiteral("add"), QStringLiteral("新增.&A"));
    QPushButton* addGroup = toolbar->add(QStringLiteral("add1"), QStringLiteral("分类新增"));
    QPushButton* edit = toolbar->add(QStringLiteral("edt"), QStringLiteral("编辑.&E"));
    QPushButton* del = toolbar->add(QStringLiteral("del"), QStringLiteral("删除"));
    QPushButton* back = toolbar->addRight(QStringLiteral("undo"), QStringLiteral("返回"));
    // The select and back buttons are not passed to ProtectButtons.
    ProtectButtons(this, {add, addGroup, edit, del});

    auto* findBar = new QHBoxLayout;
    findField_ = new QComboBox(this);
    findField_->setObjectName(QStringLiteral("cmb_field"));
    findField_->addItem(QStringLiteral("单位编号"), QStringLiteral("dw_no"));
    findField_->addItem(QStringLiteral("单位名称"), QStringLiteral("dw_mc"));
    findField_->addItem(QStringLiteral("联系人"), QStringLiteral("dw_lxr"));
    // The name field is the default search field.
    findField_->setCurrentIndex(1);
    findText_ = new QLineEdit(this);
    findText_->setObjectName(QStringLiteral("edt_find"));
    locate_ = new QRadioButton(QStringLiteral("定位"), this);
    filter_ = new QRadioButton(QStringLiteral("过滤"), this);
    // By default, find searches all leaf units and then filters them, rather than moving the
    // cursor to a match.
    filter_->setChecked(true);
    allUnits_ = new QCheckBox(QStringLiteral("所有范围"), this);
    allUnits_->setChecked(true);
    QPushButton* findButton = MakeButton(this, QStringLiteral("btn_find"), QStringLiteral("查找"));
    findBar->addWidget(new QLabel(QStringLiteral("查找："), this));
    findBar->addWidget(findField_);
    findBar->addWidget(findText_, 1);
    findBar->addWidget(locate_);
    findBar->addWidget(filter_);
    findBar->addWidget(allUnits_);
    findBar->addWidget(findButton);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGridEh1"));
    grid_->setColumns({GridColumn{QStringLiteral("dw_sfxj"), QStringLiteral("标志"), 40},
                       GridColumn{QStringLiteral("dw_no"), QStringLiteral("单位编号"), 90},
                       GridColumn{QStringLiteral("dw_dwlx"), QStringLiteral("单据类型"), 90, false, true},
                       GridColumn{QStringLiteral("dw_mc"), QStringLiteral("单位名称"), 200, false, true},
                       GridColumn{QStringLiteral("dw_bz"), QStringLiteral("经营内容"), 160, false, true},
                       GridColumn{QStringLiteral("dw_lxr"), QStringLiteral("联系人"), 80, false, true},
                       GridColumn{QStringLiteral("dw_lxdh"), QStringLiteral("联系电话"), 110},
                       GridColumn{QStringLiteral("dw_lx"), QStringLiteral("类型"), 60},
                       GridColumn{QStringLiteral("dw_tyf"), QStringLiteral("停用否"), 55, false, false, true},
                       GridColumn{QStringLiteral("dw_hsf"), QStringLiteral("含税否"), 55, false, false, true},
                       GridColumn{QStringLiteral("dw_czhm"), QStringLiteral("传真号码"), 110},
                       GridColumn{QStringLiteral("dw_sjhm"), QStringLiteral("手机号码"), 110},
                       GridColumn{QStringLiteral("dw_khdz"), QStringLiteral("单位地址"), 220, false, true},
                       GridColumn{QStringLiteral("dw_bcbm"), QStringLiteral("层次编码"), 120},
                       GridColumn{QStringLiteral("ID"), QStringLiteral("ID"), 60}});
    // Code and id serve the drill-down and the cut; they are not shown.
    grid_->view()->setColumnHidden(13, true);
    grid_->view()->setColumnHidden(14, true);
    setSettingsGrid(grid_);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("StatusBar1"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addLayout(findBar);
    layout->addWidget(grid_, 1);
    layout->addWidget(status_);

    QMenu* menu = AddFieldSettingsMenu(grid_, kWindow, true);
    menu->addSeparator();
    // Adds a menu action and connects it to the given callable, with this window as the context
    // object.
    auto item = [&](const QString& text, auto slot) {
        QAction* a = menu->addAction(text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    item(QStringLiteral("查找"), [this] { ShowFindDialog(this, grid_, QStringLiteral("JC_DWINFO")); });
    item(QStringLiteral("取消查找"), [this] { CancelFind(grid_); updateStatus(); });
    item(QStringLiteral("导入EXCEL"), [this] { importSheet(); });
    item(QStringLiteral("剪切"), [this] { cut(); });
    item(QStringLiteral("粘贴"), [this] { paste(); });
    item(QStringLiteral("重新生成助记码"), [this] { regenerateMnemonics(); });

    connect(select, &QPushButton::clicked, this, &UnitListWindow::choose);
    connect(add, &QPushButton::clicked, this, [this] { addUnit(false); });
    connect(addGroup, &QPushButton::clicked, this, [this] { addUnit(true); });
    connect(edit, &QPushButton::clicked, this, &UnitListWindow::editUnit);
    connect(del, &QPushButton::clicked, this, &UnitListWindow::deleteUnit);
    connect(back, &QPushButton::clicked, this, &UnitListWindow::goBack);
    connect(findButton, &QPushButton::clicked, this, &UnitListWindow::find);
    connect(findText_, &QLineEdit::returnPressed, this, &UnitListWindow::find);
    connect(grid_, &DataGrid::rowActivated, this, [this](int) { drillDown(); });
    connect(grid_, &DataGrid::currentRowChanged, this, [this](int) { updateStatus(); });
    connect(grid_, &DataGrid::totalsChanged, this, &UnitListWindow::updateStatus);

    reload();
}

// Returns 0 when the current ID cell is empty or cannot be converted.
qint64 UnitListWindow::currentId() const { return grid_->currentValue(QStringLiteral("ID")).toLongLong(); }

void UnitListWindow::showRows(const QList<UnitRow>& rows, qint64 locateId)
{
    QList<QVariantList> data;
    for (const UnitRow& u : rows)
        data << QVariantList{u.mark,     u.number,  u.classification, u.name,    u.business,   u.contact, u.phone, u.kindName(),
                             u.stopped ? 1 : 0, u.taxIncluded ? 1 : 0, u.fax, u.mobile, u.address, u.code,  u.id};
    grid_->setRows(data);
    // A locateId of 0, or kFirstRow (-1), or an id that is not in the grid falls through to
    // selecting row 0, unless the grid is empty.
    if (!locateId || !grid_->locate(QStringLiteral("ID"), locateId))
        if (!grid_->isEmpty())
            grid_->view()->selectRow(0);
    updateStatus();
}

void UnitListWindow::updateStatus()
{
    QString text = grid_->recordPosition();
    // The level number is the depth of levels_. The top level (size 1) shows none, and after one
    // drill-down the status reads "第2级".
    if (levels_.size() > 1)
        text += QStringLiteral("    第%1级").arg(levels_.size());
    status_->setText(text);
}

void UnitListWindow::reload(qint64 locateId)
{
    // A locateId of 0 means staying on the current unit, so its id is read before the rows are
    // replaced.
    if (!locateId)
        locateId = currentId();
    // reload always leaves search mode, because it lists the current level again.
    searching_ = false;
    QList<UnitRow> rows;
    // The kind filters the top level; below it a group shows all its members.
    const QString kind = levels_.size() == 1 ? kind_ : QString();
    // If the query fails, the grid keeps the rows it already had.
    if (Guarded(this, [&] { rows = ListUnits(*App().db, App().session, level(), kind); }))
        showRows(rows, locateId);
}

void UnitListWindow::drillDown()
{
    const int row = grid_->currentRow();
    if (row < 0)
        return;
    // A group row opens its level, clears search mode and any find, and starts at the first row.
    // Any other row is chosen in choosing mode and edited otherwise.
    if (IsGroupMark(grid_->value(row, QStringLiteral("dw_sfxj")))) {
        levels_ << grid_->value(row, QStringLiteral("dw_bcbm")).toString();
        searching_ = false;
        CancelFind(grid_);
        reload(kFirstRow);
        return;
    }
    if (choosing_)
        choose();
    else
        editUnit();
}

void UnitListWindow::goBack()
{
    CancelFind(grid_);
    if (searching_) {
        // Out of the search over all units, back to the level.
        searching_ = false;
        reload(kFirstRow);
        return;
    }
    // At the top level, back emits backedOut. In choosing mode the window stays open, and what
    // happens next depends on whoever handles the signal.
    if (levels_.size() == 1) {
        emit backedOut();
        if (!choosing_)
            close();
        return;
    }
    // After the level is popped, the cursor moves back to the group just left, which is found by
    // its code.
    const QString left = levels_.takeLast();
    reload(kFirstRow);
    grid_->locate(QStringLiteral("dw_bcbm"), left);
    updateStatus();
}

QString UnitListWindow::kindOfNewUnit() const
{
    // An explicit kind_ wins. Otherwise the kind comes from the current row's type text, and if
    // that gives nothing, a customer is created.
    if (!kind_.isEmpty())
        return kind_;
    const QString current = UnitKindFromText(grid_->currentValue(QStringLiteral("dw_lx")).toString());
    return current.isEmpty() ? UnitKind::Customer : current;
}

void UnitListWindow::addUnit(bool underCurrentRow)
{
    QString parent = level();
    // A grouped add places the new unit below the current row's code instead of at the current
    // level.
    if (underCurrentRow) {
        if (grid_->currentRow() < 0) {
            ShowInfo(this, QStringLiteral("没有选择记录"));
            return;
        }
        parent = grid_->currentValue(QStringLiteral("dw_bcbm")).toString();
    }
    const qint64 id = OpenUnitEntry(this, 0, kindOfNewUnit(), parent);
    // An id of 0 means the entry window was cancelled. After a grouped add, the cursor stays on
    // the parent row, because the new unit sits one level below and is not in this grid.
    if (id)
        reload(underCurrentRow ? currentId() : id);
}

void UnitListWindow::editUnit()
{
    const qint64 id = currentId();
    if (!id)
        return;
    OpenUnitEntry(this, id, kind_, level());
    // The list is reloaded whether or not the edit was saved, and it returns to the same unit.
    reload(id);
}

void UnitListWindow::deleteUnit()
{
    const int row = grid_->currentRow();
    if (row < 0) {
        ShowInfo(this, QStringLiteral("没有要删除的记录"));
        return;
    }
    if (!Confirm(this, QStringLiteral("删除当前记录吗?")))
        return;
    const qint64 id = grid_->value(row, QStringLiteral("ID")).toLongLong();
    if (!Guarded(this, [&] { DeleteUnit(*App().db, App().session, id); }))
        return;
    // The row is removed locally only after DeleteUnit succeeds, which keeps the rest of the list
    // and its position without a reload.
    grid_->model()->removeRowAt(row);
    updateStatus();
}

void UnitListWindow::choose()
{
    const int row = grid_->currentRow();
    if (row < 0)
        return;
    const qint64 id = grid_->value(row, QStringLiteral("ID")).toLongLong();
    // When groups may not be chosen, CheckUnitSelectable must pass before chosen is emitted.
    if (!groupsAllowed_ && !Checked(this, [&] { CheckUnitSelectable(*App().db, id); }))
        return;
    emit chosen(id);
}

void UnitListWindow::find()
{
    const QString field = findField_->currentData().toString();
    const QString text = findText_->text().trimmed();
    // With "所有范围" ticked, the grid is first replaced by every leaf unit of kind_ and search mode
    // is set. Filtering or locating then applies to those rows. Without it, the find works only
    // within the current rows.
    if (allUnits_->isChecked()) {
        QList<UnitRow> rows;
        if (!Guarded(this, [&] { rows = ListLeafUnits(*App().db, App().session, kind_); }))
            return;
        searching_ = true;
        showRows(rows, 0);
    }
    if (filter_->isChecked())
        grid_->setFilter(field, text);
    else if (!grid_->locate(field, text))
        ShowInfo(this, QStringLiteral("没有找到记录"));
    updateStatus();
}

void UnitListWindow::cut()
{
    cut_.clear();
    // Replaces any earlier cut with the ids of the selected rows. Nothing moves until paste.
    for (const QString& id : grid_->selectedValues(QStringLiteral("ID")))
        cut_ << id.toLongLong();
}

void UnitListWindow::paste()
{
    if (cut_.isEmpty())
        return;
    // The wait scope closes before reload. cut_ is cleared only on success, so a failed paste can
    // be tried again.
    bool ok = false;
    {
        WaitScope wait(QStringLiteral("正在处理粘贴，请稍候!!!"));
        ok = Guarded(this, [&] { MoveUnits(*App().db, App().session, cut_, level()); });
    }
    if (ok)
        cut_.clear();
    reload();
}

void UnitListWindow::regenerateMnemonics()
{
    {
        WaitScope wait(QStringLiteral("正在生成助记码,请稍候"));
        // The list is reloaded afterwards so that regenerated mnemonics show up even if the call
        // failed partway.
        Guarded(this, [&] { RegenerateUnitMnemonics(*App().db, App().session); });
    }
    reload();
}

void UnitListWindow::importSheet()
{
    // The import runs under the current level, with the kind a new unit would get used as the
    // default for rows that give no kind. The list reloads only when OpenUnitImport reports true.
    if (OpenUnitImport(this, level(), kindOfNewUnit()))
        reload();
}

}  // namespace hl
