/*
 * Two dialogs edit a grid's column settings, each through a DataGrid of its own. Tfrm_sfields
 * loads the stored rows of a window for an operator from the database and writes them back on
 * save. Tfrm_dbgrdzdsel copies the current settings of a target grid and applies the edits on OK
 * without storing them. Both keep the loaded list in rows_ and build their result by laying the
 * grid's editable cells over a copy of it row by row, so members that are not edited, such as
 * field names, pass through unchanged. The free functions open these dialogs, apply stored
 * settings and attach a pop-up menu.
 */
#include "common/fieldsettings.h"

#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/hostedwindow.h"
#include "common/messages.h"
#include "data/database.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

namespace {

// The name of the grid property that holds the menu pointer, read back in AddFieldSettingsMenu so
// that a second call finds the menu.
const char* kMenuProperty = "hl_fieldSettingsMenu";

// The field-name column shows what a row is about; it is never edited.
class ReadOnlyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A null editor means double-clicking a cell of this column opens nothing.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};

// Column widths in pixels: whole numbers, never negative.
class WidthDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QSpinBox(parent);
        box->setFrame(false);
        // Widths are limited to 0 through 3000 pixels.
        box->setRange(0, 3000);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QSpinBox*>(editor)->setValue(index.data(Qt::EditRole).toInt());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* box = static_cast<QSpinBox*>(editor);
        // interpretText takes in text still being typed, so a number entered without leaving the
        // box is stored too.
        box->interpretText();
        model->setData(index, box->value(), Qt::EditRole);
    }
};

// A cell still being edited when a button is pressed by keyboard would be
// lost: moving the focus to the view makes the delegate commit it.
void CommitPendingEdit(DataGrid* grid)
{
    QTableView* view = grid->view();
    QWidget* f = QApplication::focusWidget();
    // Acts only when the focus sits inside the view, in an open editor, and not on the view
    // itself; otherwise the focus stays put.
    if (f && f != view && view->isAncestorOf(f))
        view->setFocus();
}

// The caption of the window the grid sits in, for the print header.
QString WindowCaptionOf(const QWidget* w)
{
    // Walks up the parents. The first HostedWindow gives its caption; otherwise the first
    // top-level widget gives its title. If neither is found, the result is empty.
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* hosted = qobject_cast<const HostedWindow*>(p))
            return hosted->caption();
        if (p->isWindow())
            return p->windowTitle();
    }
    return QString();
}

}  // namespace

// ---- 设置字段 -----------------------------------------------------------------

Tfrm_sfields::Tfrm_sfields(Database& db, const QString& window, const QString& operatorName, QWidget* parent)
    : QDialog(parent), db_(db), window_(window), operator_(operatorName)
{
    setObjectName(QStringLiteral("Tfrm_sfields"));
    setWindowTitle(QStringLiteral("设置字段"));
    auto* layout = new QVBoxLayout(this);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGridEh1"));
    grid_->setColumns({GridColumn{QStringLiteral("BEN"), QString(), 120},
                       GridColumn{QStringLiteral("BCH"), QStringLiteral("字段名称"), 150},
                       GridColumn{QStringLiteral("cd"), QStringLiteral("长度"), 70},
                       GridColumn{QStringLiteral("chk"), QStringLiteral("显示否"), 60, false, false, true},
                       GridColumn{QStringLiteral("imechk"), QStringLiteral("是否控制输入法"), 110, false, false, true}});
    grid_->setEditable(true);
    grid_->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->view()->horizontalHeader()->setSectionsMovable(false);
    grid_->view()->horizontalHeader()->setSectionsClickable(false);
    // Column indices follow the setColumns order: 0 is the unlabelled field column, 2 is the
    // width.
    grid_->view()->setItemDelegateForColumn(0, new ReadOnlyDelegate(grid_));
    grid_->view()->setItemDelegateForColumn(2, new WidthDelegate(grid_));
    layout->addWidget(grid_, 1);

    auto* buttons = new ButtonRow(this);
    save_ = buttons->addRight(QStringLiteral("BitBtn1"), QStringLiteral("保存"));
    QPushButton* close = buttons->addRight(QStringLiteral("BitBtn2"), QStringLiteral("关闭"));
    layout->addLayout(buttons);
    connect(save_, &QPushButton::clicked, this, &Tfrm_sfields::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // A failed load leaves rows_ empty, so the grid opens with no rows.
    Guarded(this, [&] { rows_ = LoadGridSettings(db_, window_, operator_); });
    QList<QVariantList> rows;
    for (const GridColumnSetting& s : rows_)
        rows << QVariantList{s.field, s.caption, s.width, s.visible ? 1 : 0, s.ime ? 1 : 0};
    grid_->setRows(rows);
    setMinimumSize(560, 420);
}

QList<GridColumnSetting> Tfrm_sfields::editedSettings() const
{
    QList<GridColumnSetting> out = rows_;
    GridModel* m = grid_->model();
    // The loop is bounded by both sizes. Any loaded row beyond the model's row count is returned
    // unchanged.
    for (int r = 0; r < out.size() && r < m->rowCount(); ++r) {
        // Only model columns 1 to 4 (caption, width, visible, ime) are read. The field name in
        // column 0 comes from rows_.
        out[r].caption = m->raw(r, 1).toString();
        out[r].width = m->raw(r, 2).toInt();
        out[r].visible = m->raw(r, 3).toInt() != 0;
        out[r].ime = m->raw(r, 4).toInt() != 0;
    }
    return out;
}

void Tfrm_sfields::save()
{
    // Committing first puts a value still in an editor into the model before editedSettings reads
    // it.
    CommitPendingEdit(grid_);
    const QList<GridColumnSetting> settings = editedSettings();
    // The dialog closes only after the store succeeds; on failure it stays open with the edits.
    if (Guarded(this, [&] { SaveGridSettings(db_, window_, operator_, settings); }))
        accept();
}

// ---- 字段设置 -----------------------------------------------------------------

Tfrm_dbgrdzdsel::Tfrm_dbgrdzdsel(DataGrid* target, QWidget* parent) : QDialog(parent), target_(target)
{
    setObjectName(QStringLiteral("Tfrm_dbgrdzdsel"));
    setWindowTitle(QStringLiteral("字段设置"));
    auto* layout = new QVBoxLayout(this);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGridEh1"));
    grid_->setColumns({GridColumn{QStringLiteral("BCH"), QStringLiteral("字段"), 160},
                       GridColumn{QStringLiteral("cd"), QStringLiteral("长度"), 70},
                       GridColumn{QStringLiteral("chk"), QStringLiteral("选择"), 60, false, false, true}});
    grid_->setEditable(true);
    grid_->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->view()->horizontalHeader()->setSectionsMovable(false);
    grid_->view()->horizontalHeader()->setSectionsClickable(false);
    grid_->view()->setItemDelegateForColumn(1, new WidthDelegate(grid_));
    layout->addWidget(grid_, 1);

    auto* buttons = new ButtonRow(this);
    ok_ = buttons->addRight(QStringLiteral("BitBtn1"), QStringLiteral("确定"));
    QPushButton* close = buttons->addRight(QStringLiteral("BitBtn2"), QStringLiteral("关闭"));
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &Tfrm_dbgrdzdsel::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // With a null target the grid is empty, and OK only closes the dialog.
    if (target_)
        rows_ = target_->currentSettings();
    QList<QVariantList> rows;
    for (const GridColumnSetting& s : rows_)
        rows << QVariantList{s.caption, s.width, s.visible ? 1 : 0};
    grid_->setRows(rows);
    setMinimumSize(420, 400);
}

QList<GridColumnSetting> Tfrm_dbgrdzdsel::editedSettings() const
{
    QList<GridColumnSetting> out = rows_;
    GridModel* m = grid_->model();
    for (int r = 0; r < out.size() && r < m->rowCount(); ++r) {
        // This grid has no field-name column, so model columns 0 to 2 are caption, width and
        // visible.
        out[r].caption = m->raw(r, 0).toString();
        out[r].width = m->raw(r, 1).toInt();
        out[r].visible = m->raw(r, 2).toInt() != 0;
    }
    return out;
}

void Tfrm_dbgrdzdsel::accept()
{
    // Same commit as in Tfrm_sfields::save, before the settings are read.
    CommitPendingEdit(grid_);
    // The list is in shown order, so applying it keeps every column in place.
    if (target_)
        target_->applyColumnSettings(editedSettings());
    QDialog::accept();
}

// ---- operations ------------------------------------------------------------

bool ShowFieldSettings(QWidget* parent, const QString& window, DataGrid* grid)
{
    if (!HasApp())
        return false;
    // The stored rows belong to the operator named in the current session.
    Tfrm_sfields dlg(*App().db, window, App().session.name, parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Re-applies the window's stored settings to the grid. A cancelled dialog returns false
    // earlier and leaves the grid untouched.
    ApplyGridSettingsOf(window, grid);
    return true;
}

bool ChooseGridColumns(QWidget* parent, DataGrid* grid)
{
    if (!grid)
        return false;
    Tfrm_dbgrdzdsel dlg(grid, parent);
    // Tfrm_dbgrdzdsel::accept has already applied the settings when exec returns Accepted.
    return dlg.exec() == QDialog::Accepted;
}

bool LoadGridColumns(const QString& window, DataGrid* grid)
{
    if (!grid || !HasApp())
        return false;
    QList<GridColumnSetting> rows;
    if (!Guarded(grid, [&] { rows = LoadGridSettings(*App().db, window, App().session.name); }))
        return false;
    // The grid's design changed since the rows were written: keep the design.
    if (rows.isEmpty() || rows.size() != grid->model()->columnCount())
        return false;
    grid->applyColumnSettings(rows);
    return true;
}

QMenu* AddFieldSettingsMenu(DataGrid* grid, const QString& window, bool lasting)
{
    if (!grid)
        return nullptr;
    // A repeat call returns the first menu as it is; the new `window` and `lasting` are not used.
    if (auto* existing = grid->property(kMenuProperty).value<QMenu*>())
        return existing;
    auto* menu = new QMenu(grid);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* settings = menu->addAction(QStringLiteral("字段设置"));
    settings->setObjectName(QStringLiteral("N5"));
    // `window` and `lasting` are captured by value. `grid` is the context, so the connection ends
    // with the grid.
    QObject::connect(settings, &QAction::triggered, grid, [grid, window, lasting] {
        // The dialogs are parented to the grid's top-level window.
        QWidget* parent = grid->window();
        if (lasting)
            ShowFieldSettings(parent, window, grid);
        else
            ChooseGridColumns(parent, grid);
    });
    QAction* exportAction = menu->addAction(QStringLiteral("导出EXCEL"));
    QObject::connect(exportAction, &QAction::triggered, grid, [grid] { grid->exportWithDialog(grid->window()); });
    QAction* print = menu->addAction(QStringLiteral("打印"));
    QObject::connect(print, &QAction::triggered, grid, [grid] { grid->printWithPreview(grid->window(), WindowCaptionOf(grid)); });

    QTableView* view = grid->view();
    // CustomContextMenu makes the view emit customContextMenuRequested instead of showing a
    // default menu.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // `pos` is in viewport coordinates, so it is mapped from the viewport to global coordinates
    // for popup.
    QObject::connect(view, &QWidget::customContextMenuRequested, menu,
                     [view, menu](const QPoint& pos) { menu->popup(view->viewport()->mapToGlobal(pos)); });
    grid->setProperty(kMenuProperty, QVariant::fromValue(menu));
    return menu;
}

}  // namespace hl
