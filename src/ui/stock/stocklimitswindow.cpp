/*
 * Lists items level by level with a lower (XX1) and upper (XX2) stock limit for the warehouse
 * chosen, and saves those limits one row at a time through SaveStockLimit. LimitDelegate opens
 * editors only on the two limit cells that canEdit allows, and hands each changed figure to
 * editLimit. editLimit keeps the row's old limits, makes the row current and writes the figure
 * into the model only. The row then stays in edit (editRow_ >= 0) until postRow saves it. Leaving
 * the row, Enter, a warehouse change, drilling, 返回, reloading and closing all post it first, and
 * each stops when the post fails; Esc restores the old limits instead.
 */
#include "stock/stocklimitswindow.h"

#include "common/appcontext.h"
#include "common/buttonpermissions.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/hostedwindow.h"
#include "common/messages.h"
#include "data/amounts.h"
#include "data/database.h"
#include "stock/stocklimits.h"
#include "stock/warehousebox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

namespace {

// Object name of the dialog and the key under which the grid's settings are applied and saved.
const QString kWindow = QStringLiteral("Tfrm_kcsx");

bool isLimitField(const QString& field)
{
    // Compared without case, so "xx1" or "Xx2" from a column definition also count as limit
    // fields.
    return field.compare(QLatin1String("XX1"), Qt::CaseInsensitive) == 0 || field.compare(QLatin1String("XX2"), Qt::CaseInsensitive) == 0;
}

// Editors for the two limits only; the typed figure goes through the window,
// which refuses it or keeps the row in edit.
class LimitDelegate : public QStyledItemDelegate {
public:
    LimitDelegate(StockLimitsWindow* window, DataGrid* grid) : QStyledItemDelegate(grid), window_(window), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // No editor means the cell cannot be typed in: every column but the two limits, group
        // rows, and any row while all warehouses are shown (canEdit then also shows its message).
        if (!isLimitField(field(index)) || !window_->canEdit(grid_->modelRow(index)))
            return nullptr;
        auto* edit = new QLineEdit(parent);
        auto* validator = new QDoubleValidator(edit);
        validator->setNotation(QDoubleValidator::StandardNotation);
        // C locale so the decimal point is "." whatever the system locale; a bottom of 0 refuses
        // negative limits.
        validator->setLocale(QLocale::c());
        validator->setBottom(0);
        edit->setValidator(validator);
        edit->setAlignment(Qt::AlignRight);
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(QString::number(index.data(Qt::EditRole).toDouble(), 'g', 15));
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (!edit)
            return;
        // A cell only opened and left writes nothing.
        const double value = edit->text().trimmed().toDouble();
        // Compared at kQuantityScale, so a figure equal to the stored one at that precision starts
        // no edit and leaves the row unposted.
        if (!Equal(index.data(Qt::EditRole).toDouble(), value, kQuantityScale))
            window_->editLimit(grid_->modelRow(index), field(index), value);
    }

private:
    // QList::value gives a default column for an index out of range; its empty field is not a
    // limit field.
    QString field(const QModelIndex& index) const { return grid_->model()->columns().value(index.column()).field; }

    StockLimitsWindow* window_;
    DataGrid* grid_;
};

}  // namespace

StockLimitsWindow::StockLimitsWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(kWindow);
    setWindowTitle(QStringLiteral("库存上下限设置"));
    resize(860, 560);

    auto* toolbar = new ButtonRow(this);
    toolbar->addLeft(new QLabel(QStringLiteral("仓库"), this));
    warehouses_ = NewWarehouseBox(this, QStringLiteral("ckmc"), WarehouseBoxFirst::All);
    toolbar->addLeft(warehouses_);
    QPushButton* print = toolbar->add(QStringLiteral("print"), QStringLiteral("打印"));
    QPushButton* exportButton = toolbar->add(QStringLiteral("export"), QStringLiteral("导出"));
    QPushButton* back = toolbar->addRight(QStringLiteral("undo"), QStringLiteral("返回"));
    QPushButton* exit = toolbar->addRight(QStringLiteral("close"), QStringLiteral("退出"));

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("dbgkcsx"));
    grid_->setColumns({{QStringLiteral("WP_SFXJ"), QStringLiteral("标志"), 40},
                       {QStringLiteral("WP_NO"), QStringLiteral("物品编号"), 100},
                       {QStringLiteral("WP_MC"), QStringLiteral("物品名称"), 160},
                       {QStringLiteral("WP_XH"), QStringLiteral("型号"), 90},
                       {QStringLiteral("WP_GG"), QStringLiteral("规格"), 100},
                       {QStringLiteral("WP_JLDW"), QStringLiteral("计量单位"), 60},
                       {QStringLiteral("XX1"), QStringLiteral("下限"), 90},
                       {QStringLiteral("XX2"), QStringLiteral("上限"), 90},
                       {QStringLiteral("WP_CCBM"), QStringLiteral("层次编码"), 120},
                       {QStringLiteral("ID"), QStringLiteral("ID"), 60}});
    // Hidden but still loaded: ID is needed to reselect and save a row, WP_CCBM by the level
    // navigation.
    grid_->hideColumns({"WP_CCBM", "ID"});
    // Built after the columns exist, since it reads the grid's WP_SFXJ and WP_CCBM fields; it
    // calls reload whenever the level changes.
    levels_.emplace(grid_, QStringLiteral("WP_SFXJ"), QStringLiteral("WP_CCBM"), [this] { reload(); });
    grid_->setEditable(true);
    grid_->view()->setItemDelegate(new LimitDelegate(this, grid_));
    // Lets eventFilter catch Enter on the view to post the row in edit.
    grid_->view()->installEventFilter(this);
    ApplyGridSettingsOf(kWindow, grid_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(grid_, 1);

    ProtectButtons(this, {print, exportButton});
    connect(print, &QPushButton::clicked, this, &StockLimitsWindow::print);
    connect(exportButton, &QPushButton::clicked, this, &StockLimitsWindow::exportSheet);
    connect(back, &QPushButton::clicked, this, &StockLimitsWindow::goBack);
    connect(exit, &QPushButton::clicked, this, &StockLimitsWindow::exitWindow);
    connect(warehouses_, &QComboBox::currentIndexChanged, this, &StockLimitsWindow::warehouseChosen);
    connect(grid_, &DataGrid::rowActivated, this, &StockLimitsWindow::drillDown);
    // Leaving the row in edit posts it; a refused post brings the user back.
    connect(grid_, &DataGrid::currentRowChanged, this, [this](int row) {
        // posting_ is set while this window itself moves the current row (to the row typed in, or
        // back to a row whose save failed), so those moves do not post again.
        if (editRow_ < 0 || row == editRow_ || posting_)
            return;
        postRow();
    });
    reload();
}

StockLimitsWindow::~StockLimitsWindow() = default;

qint64 StockLimitsWindow::warehouse() const { return ChosenWarehouse(warehouses_); }

void StockLimitsWindow::setWarehouse(qint64 id)
{
    // An id the box does not hold leaves the choice unchanged; a found one reaches warehouseChosen
    // through currentIndexChanged.
    const int index = warehouses_->findData(id);
    if (index >= 0)
        warehouses_->setCurrentIndex(index);
}

void StockLimitsWindow::warehouseChosen()
{
    // Also true for the restore below and for the initial index 0, so neither lists again.
    if (warehouses_->currentIndex() == shownWarehouse_)
        return;
    if (isEditing() && !postRow()) {
        // Puts the box back without its signal, so the box keeps naming the warehouse whose list
        // and edit are shown.
        QSignalBlocker block(warehouses_);
        warehouses_->setCurrentIndex(shownWarehouse_);
        return;
    }
    shownWarehouse_ = warehouses_->currentIndex();
    reload();
}

void StockLimitsWindow::reload()
{
    // A refused post keeps the current list, so the row in edit is not lost by reloading.
    if (isEditing() && !postRow())
        return;
    if (!HasApp())
        return;
    // The current item's ID before loading; if it is 0 or no longer in the level, the first row
    // becomes current, or none when the list is empty.
    const qint64 item = grid_->currentValue(QStringLiteral("ID")).toLongLong();
    Guarded(this, [&] {
        const ListQuery q = StockLimitsQuery(warehouse(), level());
        grid_->load(*App().db, q.sql, q.values);
    });
    if (item == 0 || !grid_->locate(QStringLiteral("ID"), item))
        grid_->setCurrentRow(!grid_->isEmpty() ? 0 : -1);
}

void StockLimitsWindow::drillDown(int modelRow)
{
    // Only group rows open a level, and only once any row in edit is saved.
    if (!levels_->isGroup(modelRow) || (isEditing() && !postRow()))
        return;
    levels_->enter(modelRow);
}

void StockLimitsWindow::goBack()
{
    if (levels_->atTop() || (isEditing() && !postRow()))
        return;
    levels_->leave();
}

bool StockLimitsWindow::canEdit(int modelRow)
{
    if (modelRow < 0 || modelRow >= grid_->model()->rowCount())
        return false;
    if (warehouse() == 0) {
        ShowInfo(this, QStringLiteral("请选择好仓库"));
        return false;
    }
    // A group row (marked in WP_SFXJ) takes no limits.
    return !levels_->isGroup(modelRow);
}

bool StockLimitsWindow::editLimit(int modelRow, const QString& field, double value)
{
    if (!isLimitField(field))
        return false;
    // Only the first figure typed in a row posts the previous row and snapshots the stored limits;
    // a second figure in the same row keeps that snapshot, so Esc undoes both.
    if (modelRow != editRow_) {
        if (isEditing() && !postRow())
            return false;
        if (!canEdit(modelRow))
            return false;
        editLower_ = grid_->value(modelRow, QStringLiteral("XX1"));
        editUpper_ = grid_->value(modelRow, QStringLiteral("XX2"));
        // The row typed in is the current one, so that leaving it posts it.
        posting_ = true;
        if (grid_->currentRow() != modelRow)
            grid_->setCurrentRow(modelRow);
        posting_ = false;
        editRow_ = modelRow;
    }
    GridModel* m = grid_->model();
    // Only the model changes here; the database is written by postRow.
    m->setRaw(modelRow, m->fieldIndex(field), value);
    return true;
}

bool StockLimitsWindow::postRow()
{
    if (!isEditing())
        return true;
    // Both limits are taken from the row, so saving one changed figure also saves the other as it
    // is shown.
    StockLimit limit;
    limit.warehouse = warehouse();
    limit.item = grid_->value(editRow_, QStringLiteral("ID")).toLongLong();
    limit.lower = grid_->value(editRow_, QStringLiteral("XX1")).toDouble();
    limit.upper = grid_->value(editRow_, QStringLiteral("XX2")).toDouble();
    // On success the edit ends; on failure the row stays in edit with the typed figures.
    if (Guarded(this, [&] { SaveStockLimit(*App().db, App().session, limit); })) {
        editRow_ = -1;
        return true;
    }
    ShowInfo(this, QStringLiteral("保存失败"));
    // Back to the failed row without posting it again from currentRowChanged.
    posting_ = true;
    grid_->setCurrentRow(editRow_);
    posting_ = false;
    return false;
}

void StockLimitsWindow::cancelEdit()
{
    if (!isEditing())
        return;
    GridModel* m = grid_->model();
    // Restores the snapshot in the model only; nothing is written to the database.
    m->setRaw(editRow_, m->fieldIndex(QStringLiteral("XX1")), editLower_);
    m->setRaw(editRow_, m->fieldIndex(QStringLiteral("XX2")), editUpper_);
    editRow_ = -1;
}

void StockLimitsWindow::exitWindow()
{
    if (isEditing() && !postRow())
        return;
    close();
}

void StockLimitsWindow::reject()
{
    // Esc cancels the row in edit before it closes the window.
    if (isEditing()) {
        // The first Esc only cancels the edit; a second Esc closes the window.
        cancelEdit();
        return;
    }
    QDialog::reject();
}

void StockLimitsWindow::closeEvent(QCloseEvent* e)
{
    // A refused post keeps the window open, whether it is closed from the title bar or by close().
    if (isEditing() && !postRow()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void StockLimitsWindow::done(int r)
{
    // Every way out (Esc, the title bar, 退出) ends here.
    SaveGridSettingsOf(kWindow, grid_);
    QDialog::done(r);
}

void StockLimitsWindow::print() { grid_->printWithPreview(this, QStringLiteral("库存上下限设置")); }

void StockLimitsWindow::exportSheet() { grid_->exportWithDialog(this); }

bool StockLimitsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_->view() && event->type() == QEvent::KeyPress && isEditing()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The key is consumed only while a row is in edit; otherwise Enter reaches the view as
            // usual.
            postRow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace hl
