/*
 * Holds two dictionary windows, both loading through the app database inside Guarded.
 * DictionaryWindow has a tree of types and a grid of the current type's values. Changing the tree
 * item reloads the grid through DictionaryListQuery. Add and edit open a ReferenceEntryWindow over
 * the DictionaryEntry shape, then reload and locate the saved id. Delete drops the row in place.
 * In picking mode, "选中" and row activation store the current SVALUE and accept. DictionaryPicker
 * lists one type's values filtered by the typed text through DictionarySearchQuery, and returns
 * the chosen SVALUE the same way.
 */
#include "masterdata/referencedictionary.h"

#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/enterkeys.h"
#include "common/hostedwindow.h"
#include "common/messages.h"
#include "masterdata/reference.h"
#include "masterdata/referencetables.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace hl
{

namespace
{

// The window's object name, also used as the key for its grid settings. ApplyGridSettingsOf and
// SaveGridSettingsOf must both use the same key.
const QString kWindow = QStringLiteral("Tfrm_jbxxzl");

// Dereferences the app's database with no check; the loading paths check HasApp before reaching
// it.
Database& appDb()
{
    return *App().db;
}

void load(DataGrid* grid, const ListQuery& q)
{
    grid->load(appDb(), q.sql, q.values);
}

} // namespace

// ---- Dictionary window -----------------------------------------------------

DictionaryWindow::DictionaryWindow(QWidget* parent, const QString& pickType)
    : QDialog(parent)
    , picking_(!pickType.isEmpty())
{
    setObjectName(kWindow);
    setWindowTitle(QStringLiteral("基本资料"));
    setMinimumSize(720, 480);

    auto* buttons = new ButtonRow(this);
    QPushButton* add = buttons->add(QStringLiteral("xz"), QStringLiteral("新增.&A"));
    QPushButton* edit = buttons->add(QStringLiteral("bj"), QStringLiteral("编辑.&E"));
    QPushButton* del = buttons->add(QStringLiteral("sc"), QStringLiteral("删除"));
    QPushButton* pick = buttons->add(QStringLiteral("xzh"), QStringLiteral("选中"));
    // The choose button shows only in picking mode.
    pick->setVisible(picking_);
    QPushButton* close = buttons->addRight(QStringLiteral("fh"), QStringLiteral("返回"));

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("tree"));
    tree_->setHeaderHidden(true);
    tree_->setMinimumWidth(160);
    for (const QString& type : DictionaryTreeTypes())
        tree_->addTopLevelItem(new QTreeWidgetItem(QStringList { type }));

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setColumns({ GridColumn { QStringLiteral("ID"), QStringLiteral("编号"), 70 },
        GridColumn { QStringLiteral("SVALUE"), QStringLiteral("摘要"), 260 },
        GridColumn { QStringLiteral("ZDLX"), QStringLiteral("类型"), 100 } });

    auto* split = new QSplitter(this);
    split->addWidget(tree_);
    split->addWidget(grid_);
    split->setStretchFactor(1, 1);
    split->setSizes({ 180, 540 });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(split, 1);

    // Reloads whenever the current type changes, including when selectType sets the current item.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { reload(); });
    connect(add, &QPushButton::clicked, this, &DictionaryWindow::addValue);
    connect(edit, &QPushButton::clicked, this, &DictionaryWindow::editValue);
    connect(del, &QPushButton::clicked, this, &DictionaryWindow::deleteValue);
    connect(pick, &QPushButton::clicked, this, &DictionaryWindow::choose);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Double click or Enter on a row: chooses in picking mode, edits otherwise.
    connect(grid_, &DataGrid::rowActivated, this, [this](int) {
        if (picking_)
            choose();
        else
            editValue();
    });

    // Restores saved settings before the first load; done() writes them back under the same key.
    ApplyGridSettingsOf(kWindow, grid_);
    // Normal mode opens on the first fixed type. Picking mode opens on pickType, adding a node for
    // it if the tree lacks one.
    selectType(picking_ ? pickType : DictionaryTreeTypes().constFirst());
}

void DictionaryWindow::done(int r)
{
    // Saving before QDialog::done stores the settings whether the dialog is accepted or rejected.
    SaveGridSettingsOf(kWindow, grid_);
    QDialog::done(r);
}

QString DictionaryWindow::currentType() const
{
    const QTreeWidgetItem* item = tree_->currentItem();
    // With no current item the type is empty; addValue refuses to add in that case.
    return item ? item->text(0) : QString();
}

void DictionaryWindow::selectType(const QString& type)
{
    QList<QTreeWidgetItem*> found = tree_->findItems(type, Qt::MatchExactly);
    // A type outside the fixed tree (asked for by a picker) gets a node of its own.
    if (found.isEmpty()) {
        tree_->addTopLevelItem(new QTreeWidgetItem(QStringList { type }));
        found = tree_->findItems(type, Qt::MatchExactly);
    }
    // found has at least one item here, either matched or just added.
    tree_->setCurrentItem(found.constFirst());
    reload();
}

qint64 DictionaryWindow::currentId() const
{
    // Taken from the ID column of the current row. Every caller treats 0 as no selection.
    return grid_->currentValue(QStringLiteral("ID")).toLongLong();
}

void DictionaryWindow::reload(qint64 locateId)
{
    // Without an app context the grid stays empty.
    if (!HasApp())
        return;
    // If the load fails, no row is located or selected.
    if (!Guarded(this, [&] { load(grid_, DictionaryListQuery(currentType())); }))
        return;
    bool found = false;
    // A locateId of 0 short-circuits and skips locate.
    Guarded(this, [&] { found = locateId && grid_->locate(QStringLiteral("ID"), locateId); });
    // Falls back to the first row. For example, if id 42 is not in the reloaded list, row 0
    // becomes current.
    if (!found && !grid_->isEmpty())
        grid_->setCurrentRow(0);
}

void DictionaryWindow::addValue()
{
    if (currentType().isEmpty())
        return;
    // The ZDLX preset makes the new value belong to the current type. Reloading with savedId then
    // moves to it.
    ReferenceEntryWindow w(ReferenceTables::DictionaryEntry(), 0, this, { { QStringLiteral("ZDLX"), currentType() } });
    if (w.exec() == QDialog::Accepted)
        reload(w.savedId());
}

void DictionaryWindow::editValue()
{
    const qint64 id = currentId();
    if (!id)
        return;
    ReferenceEntryWindow w(ReferenceTables::DictionaryEntry(), id, this);
    // Reloading with the same id keeps the cursor on the edited row.
    if (w.exec() == QDialog::Accepted)
        reload(id);
}

void DictionaryWindow::deleteValue()
{
    const qint64 id = currentId();
    // Returns quietly when there is no row or the operator declines.
    if (!id || !Confirm(this, QStringLiteral("删除当前记录吗")))
        return;
    if (!Guarded(this, [&] { DeleteDictionaryValue(appDb(), App().session, id); }))
        return;
    // Removes only this row from the model instead of re-running the query. The other rows keep
    // their order.
    grid_->model()->removeRowAt(grid_->currentRow());
    ShowInfo(this, QStringLiteral("删除成功"));
}

void DictionaryWindow::choose()
{
    if (!currentId())
        return;
    // Returns the value's text, not its id.
    chosen_ = grid_->currentValue(QStringLiteral("SVALUE")).toString();
    accept();
}

// ---- Picker ----------------------------------------------------------------

DictionaryPicker::DictionaryPicker(QWidget* parent, const QString& type)
    : QDialog(parent)
    , type_(type)
{
    setObjectName(QStringLiteral("Tfrm_jbxx"));
    setWindowTitle(type);
    setMinimumSize(420, 360);

    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("cxnr"));
    QPushButton* find = MakeButton(this, QStringLiteral("cx"), QStringLiteral("查询"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("查询内容："), this));
    top->addWidget(text_, 1);
    top->addWidget(find);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setColumns({ GridColumn { QStringLiteral("SVALUE"), QStringLiteral("摘要"), 300 } });
    // The single column stretches to the grid's width.
    grid_->view()->horizontalHeader()->setStretchLastSection(true);

    auto* bottom = new ButtonRow(this);
    QPushButton* pick = bottom->addRight(QStringLiteral("xzh"), QStringLiteral("选中"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);

    // Enter in the text box searches; Enter in the grid chooses.
    OnEnter(text_, [this] { search(); });
    OnEnter(grid_->view(), [this] { choose(); });
    connect(find, &QPushButton::clicked, this, &DictionaryPicker::search);
    connect(pick, &QPushButton::clicked, this, &DictionaryPicker::choose);
    connect(grid_, &DataGrid::rowActivated, this, [this](int) { choose(); });
    // Opened with an empty text: every value of the type.
    search();
}

void DictionaryPicker::search()
{
    if (!HasApp())
        return;
    if (!Guarded(this, [&] { load(grid_, DictionarySearchQuery(type_, text_->text())); }))
        return;
    // Focus moves to the grid only when rows came back, so the next Enter chooses. With no rows,
    // focus stays in the text box.
    if (grid_->model()->rowCount() > 0) {
        grid_->setCurrentRow(0);
        grid_->view()->setFocus();
    }
}

void DictionaryPicker::choose()
{
    // currentRow is -1 when nothing is selected.
    if (grid_->currentRow() < 0)
        return;
    chosen_ = grid_->currentValue(QStringLiteral("SVALUE")).toString();
    accept();
}

} // namespace hl
