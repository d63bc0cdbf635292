/*
 * Builds the floating result list for in-grid item searches. It is a framed DataGrid of item
 * columns with the id hidden, laid over the entry window next to the searched cell, and it
 * forwards row activation as chosen. The caller loads the grid and then calls present, and step
 * moves the current result.
 */
#include "stock/quicksearchpopup.h"

#include "common/datagrid.h"

#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace hl {

QuickSearchPopup::QuickSearchPopup(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setObjectName(QStringLiteral("quickSearch"));
    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("quickSearchGrid"));
    grid_->setColumns({
        {QStringLiteral("wp_no"), QStringLiteral("物品编号"), 100},
        {QStringLiteral("wp_mc"), QStringLiteral("物品名称"), 140},
        {QStringLiteral("wp_xh"), QStringLiteral("型号"), 100},
        {QStringLiteral("wp_gg"), QStringLiteral("规格"), 90},
        {QStringLiteral("wp_jldw"), QStringLiteral("计量单位"), 70},
        {QStringLiteral("wp_bz"), QStringLiteral("备注"), 100},
        {QStringLiteral("id"), QStringLiteral("id"), 40},
    });
    // Column 6 is the id column.
    grid_->view()->setColumnHidden(6, true);
    // The grid never takes focus, so typing stays in the cell being edited.
    grid_->view()->setFocusPolicy(Qt::NoFocus);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(1, 1, 1, 1);
    l->addWidget(grid_);
    resize(620, 180);
    hide();
    connect(grid_, &DataGrid::rowActivated, this, &QuickSearchPopup::chosen);
}

void QuickSearchPopup::present(QTableView* view, const QModelIndex& index)
{
    if (grid_->isEmpty()) {
        hide();
        return;
    }
    grid_->setCurrentRow(0);
    QWidget* window = parentWidget();
    const int row = index.row();
    const QRect cell = view->visualRect(index);
    const int firstShown = view->rowAt(0);
    // The popup goes above the cell when the row is at least 5 rows below the first shown row. For
    // example, with row 10 first shown, row 16 goes above. rowAt gives -1 for an empty view, which
    // keeps it below.
    const bool above = firstShown >= 0 && row - firstShown >= 5;
    const QPoint topLeft = view->viewport()->mapTo(window, cell.bottomLeft());
    int y = above ? view->viewport()->mapTo(window, cell.topLeft()).y() - height() : topLeft.y();
    // max(0, …) keeps the clamp's upper bound at 0 or more when the popup is taller than the
    // window, so it sticks to the top.
    y = std::clamp(y, 0, std::max(0, window->height() - height()));
    move(std::clamp(topLeft.x(), 0, std::max(0, window->width() - width())), y);
    show();
    raise();
}

void QuickSearchPopup::step(int delta)
{
    const int n = grid_->rowCount();
    if (n == 0)
        return;
    // Clamped to the results. With 3 rows, current row 2 and delta +1, the result stays at 2.
    const int cur = std::clamp(grid_->currentRow() + delta, 0, n - 1);
    grid_->setCurrentRow(cur);
}

}  // namespace hl
