/*
 * Other issue entry on the InternalStockEntry layer, with department and type, cost and stock
 * shown, and price and amount not editable. priceItem first applies two link settings, the item's
 * own warehouse and the open quantity of its sales order line, then lets the base class price the
 * row. Templates and imported sheets fill rows one per line, each reusing a trailing row that
 * names no item before appending a new one.
 */
#include "stock/otherissuewindow.h"

#include "common/appcontext.h"
#include "common/messages.h"
#include "data/doctypes.h"
#include "stock/bomtemplatedialog.h"
#include "stock/orders.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>

namespace hl {

namespace {

InternalStockEntry::Layout issueLayout()
{
    InternalStockEntry::Layout l;
    l.family = LineFamily::OtherIssue;
    l.departmentAndType = true;
    l.costAndStock = true;
    l.priceEditable = false;
    l.noLinesText = QStringLiteral("没有明细不能保存!!!");
    return l;
}

}  // namespace

OtherIssueWindow::OtherIssueWindow(QWidget* parent)
    : InternalStockEntry(DocKinds::OtherIssue, QStringLiteral("Tfrm_qtckdgl"), QStringLiteral("其他出库单"), issueLayout(), parent)
{
    addPickerButton(QStringLiteral("template"), QStringLiteral("选择出库模板"), [this] { chooseTemplate(); });
    addPickerButton(QStringLiteral("import"), QStringLiteral("导入"), [this] { importSheet(); });
}

void OtherIssueWindow::priceItem(int row, const EntryItem& item)
{
    if (HasApp()) {
        // The row's warehouse is set before the base call, so the cost and stock read there use it
        // through rowWarehouse.
        if (App().link->otherIssueItemWarehouse())
            setLineValue(row, QStringLiteral("sub_ckid"), item.warehouse);
        if (App().link->otherIssueLinksOrder()) {
            OpenOrderLine open;
            // The quantity becomes the open quantity only when the read succeeded and found a
            // line, with lineId not 0.
            if (Guarded(this, [&] { open = OpenSalesOrderLineForItem(*App().db, item.id); }) && open.lineId != 0)
                setLineValue(row, QStringLiteral("sub_wpsl"), open.open);
        }
    }
    InternalStockEntry::priceItem(row, item);
}

void OtherIssueWindow::chooseTemplate()
{
    if (const auto t = ChooseIssueTemplate(this))
        takeTemplate(*t);
}

void OtherIssueWindow::takeTemplate(const IssueTemplate& t)
{
    remarkEdit()->setText(t.remark);
    for (const IssueTemplateLine& l : t.lines) {
        const int last = lineCount() - 1;
        // With 3 rows and the third naming no item, the first line fills row 2 and the next line
        // appends row 3.
        const int row = last >= 0 && !lineIncluded(last) ? last : appendLine();
        takeItem(row, l.item.id);
        setLineValue(row, QStringLiteral("sub_ckid"), l.warehouse);
        setLineValue(row, QStringLiteral("sub_wpsl"), l.quantity);
        recalculateLine(row, LineCell::Quantity);
        showRowStock(row);
    }
    // Marked dirty even for a template without lines, since the remark was replaced.
    markDirty();
}

void OtherIssueWindow::importSheet(const QString& path)
{
    if (const auto imported = ImportIssueLines(this, path))
        takeImported(*imported);
}

void OtherIssueWindow::takeImported(const IssueImport& imported)
{
    for (const ImportedIssueLine& l : imported.lines) {
        const int last = lineCount() - 1;
        const int row = last >= 0 && !lineIncluded(last) ? last : appendLine();
        setItemColumns(row, l.item);
        setLineValue(row, QStringLiteral("sub_wpsl"), l.quantity);
        setLineValue(row, QStringLiteral("sub_wpdj"), l.price);
        setLineValue(row, QStringLiteral("sub_wpje"), l.amount);
        // Imported rows take the header's warehouse, and their price and amount are written as
        // read, with no recalculation.
        setLineValue(row, QStringLiteral("sub_ckid"), warehouseId());
        showRowStock(row);
    }
    // An empty import leaves the document unchanged and clean.
    if (!imported.lines.isEmpty())
        markDirty();
}

}  // namespace hl
