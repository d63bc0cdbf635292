/*
 * A modal picker of items that walks the code tree one level at a time or lists search hits, and
 * keeps the ids the operator settles on. levels_ is the stack of codes the list has walked, seeded
 * with the root so level() always has a last entry. showLevel and search end in load, and goBack
 * through showLevel, which fills the grid from a query built with the session. searching_ marks a
 * hit list, so "返回" first goes back to the level instead of popping it. choose checks every picked
 * id before accepting, and done saves the grid layout on any close.
 */
#include "masterdata/itemchooser.h"

#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/enterkeys.h"
#include "common/hostedwindow.h"
#include "common/messages.h"
#include "masterdata/codetree.h"
#include "masterdata/items.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

namespace {

const QString kWindow = QStringLiteral("Tfrm_wpselgqb");
// activate stops pushing once the stack holds this many codes, so at most five levels open below
// the root; a group row at the deepest level then does nothing on a double click.
constexpr int kMaxLevels = 6;  // the level stack, "00000" included

}  // namespace

ItemChooser::ItemChooser(const QString& searchText, QWidget* parent) : QDialog(parent)
{
    setObjectName(kWindow);
    setWindowTitle(QStringLiteral("物料选择"));
    setMinimumSize(720, 460);
    // Seeded before any load because level() reads the last entry and would fail on an empty list.
    levels_ << CodeTrees::Root;

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("Edit1"));
    search_->setPlaceholderText(QStringLiteral("物品编号或名称的一部分"));
    search_->setText(searchText);
    QPushButton* find = MakeButton(this, QStringLiteral("btn_find"), QStringLiteral("查找"));
    routing_ = new QComboBox(this);
    routing_->setObjectName(QStringLiteral("cmb_gylx"));
    routing_->addItems({QStringLiteral("工艺路线一"), QStringLiteral("工艺路线二"), QStringLiteral("工艺路线三"), QStringLiteral("工艺路线四")});
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("查找："), this));
    top->addWidget(search_, 1);
    top->addWidget(find);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("工艺路线"), this));
    top->addWidget(routing_);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGridEh1"));
    grid_->setColumns({GridColumn{QStringLiteral("mark"), QStringLiteral("标志"), 40},
                       GridColumn{QStringLiteral("pusercode"), QStringLiteral("物品编号"), 120},
                       GridColumn{QStringLiteral("pfullname"), QStringLiteral("物品名称"), 200},
                       GridColumn{QStringLiteral("standard"), QStringLiteral("规格"), 110},
                       GridColumn{QStringLiteral("type"), QStringLiteral("型号"), 110},
                       GridColumn{QStringLiteral("unit1"), QStringLiteral("计量单位"), 70},
                       GridColumn{QStringLiteral("ptypeid"), QStringLiteral("层次编码"), 120},
                       GridColumn{QStringLiteral("haschildren"), QStringLiteral("haschildren"), 10},
                       GridColumn{QStringLiteral("parid"), QStringLiteral("parid"), 10},
                       GridColumn{QStringLiteral("sfxj"), QStringLiteral("sfxj"), 10},
                       GridColumn{QStringLiteral("id"), QStringLiteral("id"), 10}});
    // Hidden by field name, not by position, so reordering setColumns keeps the right columns
    // hidden; the hidden values stay readable through grid_->value.
    for (const char* hidden : {"ptypeid", "haschildren", "parid", "sfxj", "id"})
        grid_->view()->setColumnHidden(grid_->model()->fieldIndex(QString::fromLatin1(hidden)), true);
    // Enter on the grid acts like a double click on the current row: a group row opens, a plain
    // row is chosen.
    OnEnter(grid_->view(), [this] { activate(grid_->currentRow()); });

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("StatusBar1"));
    auto* buttons = new ButtonRow(this);
    buttons->addLeft(status_, 1);
    QPushButton* select = buttons->addRight(QStringLiteral("btn_sel"), QStringLiteral("选中"));
    QPushButton* back = buttons->addRight(QStringLiteral("btn_back"), QStringLiteral("返回"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);

    connect(find, &QPushButton::clicked, this, &ItemChooser::search);
    connect(search_, &QLineEdit::returnPressed, this, &ItemChooser::search);
    connect(select, &QPushButton::clicked, this, &ItemChooser::choose);
    connect(back, &QPushButton::clicked, this, &ItemChooser::goBack);
    connect(grid_, &DataGrid::rowActivated, this, &ItemChooser::activate);
    connect(grid_, &DataGrid::currentRowChanged, this, [this](int) { updateStatus(); });
    connect(grid_, &DataGrid::totalsChanged, this, &ItemChooser::updateStatus);

    // Saved settings are applied before the first load; done writes them back.
    ApplyGridSettingsOf(kWindow, grid_);
    // A blank text opens at the root; otherwise the window opens on the hits, with the root still
    // on the stack for "返回".
    if (searchText.trimmed().isEmpty())
        showLevel(CodeTrees::Root, false);
    else
        search();
    search_->setFocus();
}

// The four combo entries map to 1 to 4, e.g. index 2 ("工艺路线三") gives 3.
int ItemChooser::routing() const { return routing_->currentIndex() + 1; }

void ItemChooser::load(const QString& sql, const QVariantList& values)
{
    // Without an app context the grid stays as it is and the status is not touched.
    if (!HasApp())
        return;
    // The mark shows rows with children that are not stopped, on every page read.
    GridModel* m = grid_->model();
    const int mark = m->fieldIndex(QStringLiteral("mark"));
    const int children = m->fieldIndex(QStringLiteral("haschildren"));
    // Set again on every load with the current field indexes; the bounds check skips fields the
    // model lacks (index -1) and rows too short for either field.
    grid_->setRowTransform([mark, children](QVariantList& row) {
        if (mark >= 0 && children >= 0 && mark < row.size() && children < row.size())
            row[mark] = GroupMarkOf(row.at(children).toInt() != 0);
    });
    // On failure the current row and the status are left as they were.
    if (!Guarded(this, [&] { grid_->load(*App().db, sql, values); }))
        return;
    // The first row becomes current so Enter and "选中" have a row to act on.
    if (m->rowCount() > 0)
        grid_->setCurrentRow(0);
    updateStatus();
}

void ItemChooser::showLevel(const QString& code, bool push)
{
    // Only a push grows the stack; a plain show reloads whatever is on top.
    if (push)
        levels_ << code;
    // Cleared even without an app, so goBack treats the grid as a level view from here on.
    searching_ = false;
    if (!HasApp())
        return;
    const ItemQuery q = ItemChooserQuery(App().session, level());
    load(q.sql, q.values);
}

void ItemChooser::search()
{
    const QString text = search_->text().trimmed();
    // A blank text leaves search mode and reloads the current level instead of listing everything.
    if (text.isEmpty()) {
        showLevel(level(), false);
        return;
    }
    if (!HasApp())
        return;
    searching_ = true;
    const ItemQuery q = ItemChooserSearchQuery(App().session, text);
    load(q.sql, q.values);
}

void ItemChooser::activate(int modelRow)
{
    if (modelRow < 0)
        return;
    // A row is a group when its hidden haschildren value is non-zero; its ptypeid becomes the new
    // top of the stack.
    if (grid_->value(modelRow, QStringLiteral("haschildren")).toInt() != 0) {
        if (levels_.size() < kMaxLevels)
            showLevel(grid_->value(modelRow, QStringLiteral("ptypeid")).toString(), true);
        return;
    }
    // Made current so choose falls back to this row when nothing is selected.
    grid_->setCurrentRow(modelRow);
    choose();
}

void ItemChooser::goBack()
{
    // Out of a search first: the level under it is reloaded and the stack is left as it was.
    if (searching_) {
        showLevel(level(), false);
        return;
    }
    // At the root there is nowhere to go, so the window closes as rejected and chosenIds stays
    // empty.
    if (levels_.size() <= 1) {
        reject();
        return;
    }
    // Example: with the stack [root, A, A1] the press pops A1, lists A and puts the cursor on the
    // row whose ptypeid is A1, the group just left.
    const QString left = levels_.takeLast();
    showLevel(level(), false);
    Guarded(this, [&] { grid_->locate(QStringLiteral("ptypeid"), left); });
}

void ItemChooser::choose()
{
    // Selected rows win; the current row is used only when nothing is selected.
    QStringList ids = grid_->selectedValues(QStringLiteral("id"));
    if (ids.isEmpty() && grid_->currentRow() >= 0)
        ids << grid_->currentValue(QStringLiteral("id")).toString();
    if (ids.isEmpty() || !HasApp())
        return;
    QList<qint64> chosen;
    // A non-numeric id converts to 0 here.
    for (const QString& id : std::as_const(ids))
        chosen << id.toLongLong();
    // Every id is checked before anything is kept; when one check fails chosen_ keeps its old
    // value and the window stays open.
    if (!Checked(this, [&] {
            for (qint64 id : std::as_const(chosen))
                CheckItemSelectable(*App().db, id);
        }))
        return;
    chosen_ = chosen;
    accept();
}

void ItemChooser::updateStatus() { status_->setText(grid_->recordPosition()); }

// Runs on every close, accepted or rejected, including goBack at the root.
void ItemChooser::done(int r)
{
    SaveGridSettingsOf(kWindow, grid_);
    QDialog::done(r);
}

}  // namespace hl
