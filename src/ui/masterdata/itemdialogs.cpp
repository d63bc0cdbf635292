/*
 * Three small windows opened over items: a grid editor that saves the number, name, model,
 * standard and unit of several items in one call, a list of stopped items where one at a time can
 * be brought back, and a dialog that writes one safety stock to a set of items. The two entry
 * windows build on EntryWindow and supply only their widgets and saveRecord; the stopped-items
 * list is a plain dialog that loads its rows while being built.
 */
#include "masterdata/itemdialogs.h"

#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/messages.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

// ---- 批量更改物料 --------------------------------------------------------------

ItemBatchChangeWindow::ItemBatchChangeWindow(const QList<ItemBatchRow>& rows, QWidget* parent)
    : EntryWindow(QStringLiteral("Tfrm_wpplgg"), QStringLiteral("批量更改物料"), parent)
{
    setMinimumSize(720, 420);
    setSavedMessage(QStringLiteral("保存成功!!!"));
    setSaveWaitText(QStringLiteral("正在保存数据请稍候!"));

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGridEh1"));
    grid_->setColumns({GridColumn{QStringLiteral("wp_no"), QStringLiteral("物品编号"), 120},
                       GridColumn{QStringLiteral("wp_mc"), QStringLiteral("物品名称"), 180, false, true},
                       GridColumn{QStringLiteral("wp_xh"), QStringLiteral("型号"), 110},
                       GridColumn{QStringLiteral("wp_gg"), QStringLiteral("规格"), 110},
                       GridColumn{QStringLiteral("wp_jldw"), QStringLiteral("计量单位"), 70},
                       GridColumn{QStringLiteral("id"), QStringLiteral("id"), 10}});
    // Column 5 is the id, hidden by position; rows() reads the same positions, so setColumns, this
    // index and rows() must change together.
    grid_->view()->setColumnHidden(5, true);
    grid_->setEditable(true);
    QList<QVariantList> data;
    for (const ItemBatchRow& r : rows)
        data << QVariantList{r.number, r.name, r.model, r.standard, r.unit, r.id};
    grid_->setRows(data);

    body()->addWidget(grid_, 1);
    buttons()->addLeft(new QLabel(QStringLiteral("共%1条物料").arg(rows.size()), this));
    addSaveButton(QStringLiteral("btn_pst"));
    addCancelButton(QStringLiteral("btn_cancel"));
    armGuard();
}

QList<ItemBatchRow> ItemBatchChangeWindow::rows() const
{
    QList<ItemBatchRow> out;
    GridModel* m = grid_->model();
    // Example: a number typed as " A-01 " comes back as "A-01"; the name alone keeps its spaces.
    for (int r = 0; r < m->rowCount(); ++r) {
        ItemBatchRow row;
        row.number = m->raw(r, 0).toString().trimmed();
        row.name = m->raw(r, 1).toString();
        row.model = m->raw(r, 2).toString().trimmed();
        row.standard = m->raw(r, 3).toString().trimmed();
        row.unit = m->raw(r, 4).toString().trimmed();
        // The id comes from the hidden column, so each row keeps its item however its cells were
        // edited.
        row.id = m->raw(r, 5).toLongLong();
        out << row;
    }
    return out;
}

qint64 ItemBatchChangeWindow::saveRecord()
{
    // A cell still being edited is committed by moving the focus off it.
    QWidget* f = QApplication::focusWidget();
    // Only a focus inside the view, on its cell editor, is moved; a focus elsewhere is left alone.
    if (f && f != grid_->view() && grid_->view()->isAncestorOf(f))
        grid_->view()->setFocus();
    // Every row goes in one call, edited or not; 0 is returned as there is no single saved id.
    BatchChangeItems(*App().db, App().session, rows());
    return 0;
}

// ---- 反禁/禁用 --------------------------------------------------------------------

StoppedItemsDialog::StoppedItemsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_wpfjy"));
    setWindowTitle(QStringLiteral("反禁/禁用"));
    setMinimumSize(600, 400);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGridEh1"));
    grid_->setColumns({GridColumn{QStringLiteral("WP_NO"), QStringLiteral("物品编号"), 120},
                       GridColumn{QStringLiteral("WP_MC"), QStringLiteral("物品名称"), 180},
                       GridColumn{QStringLiteral("WP_XH"), QStringLiteral("型号"), 110},
                       GridColumn{QStringLiteral("WP_GG"), QStringLiteral("规格"), 110},
                       GridColumn{QStringLiteral("ID"), QStringLiteral("ID"), 10}});
    // Column 4 is the ID field, hidden by position and read by name in unstop.
    grid_->view()->setColumnHidden(4, true);

    auto* buttons = new ButtonRow(this);
    unstop_ = buttons->addRight(QStringLiteral("btn_fjy"), QStringLiteral("反禁用"));
    QPushButton* close = buttons->addRight(QStringLiteral("btn_close"), QStringLiteral("关闭"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);

    connect(unstop_, &QPushButton::clicked, this, &StoppedItemsDialog::unstop);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Without an app context the list stays empty and "反禁用" finds no id.
    if (HasApp()) {
        const ItemQuery q = StoppedItemsQuery(App().session);
        Guarded(this, [&] { grid_->load(*App().db, q.sql, q.values); });
        if (!grid_->isEmpty())
            grid_->setCurrentRow(0);
    }
}

void StoppedItemsDialog::unstop()
{
    // 0 when there is no current row, in which case nothing happens.
    const qint64 id = grid_->currentValue(QStringLiteral("ID")).toLongLong();
    if (id <= 0 || !HasApp())
        return;
    if (!Guarded(this, [&] { UnstopItem(*App().db, App().session, id); }))
        return;
    ShowInfo(this, QStringLiteral("反禁用成功"));
    // The dialog closes after one item; it must be reopened for the next.
    accept();
}

// ---- 安全库存设置 -------------------------------------------------------------------

SafetyStockDialog::SafetyStockDialog(const QList<qint64>& ids, QWidget* parent)
    : EntryWindow(QStringLiteral("Tfrm_aqkcsz"), QStringLiteral("安全库存设置"), parent), ids_(ids)
{
    setMinimumWidth(320);
    setSavedMessage(QString());

    value_ = numberField(QStringLiteral("edt_aqkc"), 4);
    // Negative stock levels cannot be entered.
    value_->setMinimum(0);
    addForm()->addRow(QStringLiteral("安全库存"), value_);
    body()->addStretch();
    buttons()->addLeft(new QLabel(QStringLiteral("共%1条物料").arg(ids.size()), this));
    addSaveButton(QStringLiteral("btn_ok"), QStringLiteral("确定"));
    addCancelButton(QStringLiteral("btn_cancel"));
    // Selected so typing replaces the value.
    value_->selectAll();
}

qint64 SafetyStockDialog::saveRecord()
{
    // Takes a number typed but not yet committed by the spin box, so saving straight from the
    // field keeps it.
    value_->interpretText();
    // The same value is written to every id handed in.
    BatchSetSafetyStock(*App().db, App().session, ids_, value_->value());
    return 0;
}

}  // namespace hl
