#include "masterdata/itemdialogs.h"
#include "common/editguard.h"

#include "common/appcontext.h"
#include "common/datagrid.h"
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

namespace {

QPushButton* addButton(QDialog* dlg, QHBoxLayout* row, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, dlg);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

}  // namespace

// ---- 批量更改物料 --------------------------------------------------------------

ItemBatchChangeWindow::ItemBatchChangeWindow(const QList<ItemBatchRow>& rows, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_wpplgg"));
    setWindowTitle(QStringLiteral("批量更改物料"));
    setMinimumSize(720, 420);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGridEh1"));
    grid_->setColumns({GridColumn{QStringLiteral("wp_no"), QStringLiteral("物品编号"), 120},
                       GridColumn{QStringLiteral("wp_mc"), QStringLiteral("物品名称"), 180, false, true},
                       GridColumn{QStringLiteral("wp_xh"), QStringLiteral("型号"), 110},
                       GridColumn{QStringLiteral("wp_gg"), QStringLiteral("规格"), 110},
                       GridColumn{QStringLiteral("wp_jldw"), QStringLiteral("计量单位"), 70},
                       GridColumn{QStringLiteral("id"), QStringLiteral("id"), 10}});
    grid_->view()->setColumnHidden(5, true);
    grid_->setEditable(true);
    QList<QVariantList> data;
    for (const ItemBatchRow& r : rows)
        data << QVariantList{r.number, r.name, r.model, r.standard, r.unit, r.id};
    grid_->setRows(data);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("共%1条物料").arg(rows.size()), this));
    buttons->addStretch();
    save_ = addButton(this, buttons, "btn_pst", QStringLiteral("保存"));
    QPushButton* cancel = addButton(this, buttons, "btn_cancel", QStringLiteral("取消"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);

    connect(save_, &QPushButton::clicked, this, &ItemBatchChangeWindow::save);
    guard_ = new EditGuard(this);
    guard_->arm();
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ItemBatchChangeWindow::reject()
{
    if (guard_ && !guard_->confirmDiscard())
        return;
    QDialog::reject();
}

QList<ItemBatchRow> ItemBatchChangeWindow::rows() const
{
    QList<ItemBatchRow> out;
    GridModel* m = grid_->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        ItemBatchRow row;
        row.number = m->raw(r, 0).toString().trimmed();
        row.name = m->raw(r, 1).toString();
        row.model = m->raw(r, 2).toString().trimmed();
        row.standard = m->raw(r, 3).toString().trimmed();
        row.unit = m->raw(r, 4).toString().trimmed();
        row.id = m->raw(r, 5).toLongLong();
        out << row;
    }
    return out;
}

void ItemBatchChangeWindow::save()
{
    // A cell still being edited is committed by moving the focus off it.
    QWidget* f = QApplication::focusWidget();
    if (f && f != grid_->view() && grid_->view()->isAncestorOf(f))
        grid_->view()->setFocus();
    if (!HasApp())
        return;
    const QList<ItemBatchRow> changed = rows();
    bool ok = false;
    {
        WaitScope wait(QStringLiteral("正在保存数据请稍候!"));
        ok = Guarded(this, [&] { BatchChangeItems(*App().db, changed); });
    }
    if (!ok)
        return;
    ShowInfo(this, QStringLiteral("保存成功!!!"));
    accept();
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
    grid_->view()->setColumnHidden(4, true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    unstop_ = addButton(this, buttons, "btn_fjy", QStringLiteral("反禁用"));
    QPushButton* close = addButton(this, buttons, "btn_close", QStringLiteral("关闭"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);

    connect(unstop_, &QPushButton::clicked, this, &StoppedItemsDialog::unstop);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    if (HasApp()) {
        const ItemQuery q = StoppedItemsQuery(App().session);
        Guarded(this, [&] { grid_->load(*App().db, q.sql, q.values); });
        if (grid_->rowCount() > 0)
            grid_->setCurrentRow(0);
    }
}

void StoppedItemsDialog::unstop()
{
    const qint64 id = grid_->currentValue(QStringLiteral("ID")).toLongLong();
    if (id <= 0 || !HasApp())
        return;
    if (!Guarded(this, [&] { UnstopItem(*App().db, id); }))
        return;
    ShowInfo(this, QStringLiteral("反禁用成功"));
    accept();
}

// ---- 安全库存设置 -------------------------------------------------------------------

SafetyStockDialog::SafetyStockDialog(const QList<qint64>& ids, QWidget* parent) : QDialog(parent), ids_(ids)
{
    setObjectName(QStringLiteral("Tfrm_aqkcsz"));
    setWindowTitle(QStringLiteral("安全库存设置"));
    setMinimumWidth(320);

    value_ = new QDoubleSpinBox(this);
    value_->setObjectName(QStringLiteral("edt_aqkc"));
    value_->setRange(0, 999999999999.0);
    value_->setDecimals(4);
    value_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    value_->setAlignment(Qt::AlignRight);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("安全库存"), value_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("共%1条物料").arg(ids.size()), this));
    buttons->addStretch();
    ok_ = addButton(this, buttons, "btn_ok", QStringLiteral("确定"));
    QPushButton* cancel = addButton(this, buttons, "btn_cancel", QStringLiteral("取消"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &SafetyStockDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    value_->selectAll();
}

void SafetyStockDialog::accept()
{
    if (!HasApp())
        return;
    value_->interpretText();
    const double v = value_->value();
    if (!Guarded(this, [&] { BatchSetSafetyStock(*App().db, ids_, v); }))
        return;
    QDialog::accept();
}

}  // namespace hl
