/*
 * Wires the two spreadsheet steps of the item import dialog to the item-sheet functions. Each step
 * runs through runStep, and outcomeOf turns the sheet result into the step's outcome. A fully
 * successful import closes the dialog with accept. A partly failed one disables only the import
 * button, so price updates can still be run on the same sheet.
 */
#include "masterdata/itemimportwindow.h"

#include "common/appcontext.h"
#include "masterdata/items.h"

#include <QPushButton>

namespace hl
{

namespace
{

// Passes r.succeeded through unchanged and gives one text line per failed row, in the order of
// r.failures.
ImportWindow::StepOutcome outcomeOf(const SheetImportResult& r)
{
    QStringList lines;
    for (const SheetRowMessage& m : r.failures)
        lines << m.text();
    return { r.succeeded, lines };
}

} // namespace

ItemImportWindow::ItemImportWindow(const QString& parentCode, QWidget* parent)
    : ImportWindow(QStringLiteral("Tfrm_wldrdj"), QStringLiteral("物料导入"), QStringLiteral("Button4"),
        QStringLiteral("第1行为标题，第2行起每行一个物品，各列依次为：\n") + ItemSheetLayout().join(QLatin1Char('\n')), 230,
        parent)
    , parentCode_(parentCode)
{
    setMinimumSize(780, 520);
    // The returned buttons are kept so that import() can later disable its own button.
    import_ = addStep(QStringLiteral("Button2"), QStringLiteral("导入"), [this] { import(); });
    update_ = addStep(QStringLiteral("Button3"), QStringLiteral("更新价格"), [this] { updatePrices(); });
    update_->setToolTip(QStringLiteral("按物品编号更新物品名称和采购价"));
}

void ItemImportWindow::import()
{
    const StepResult r = runStep(QStringLiteral("正在导入物料资料"), QStringLiteral("导入"), QStringLiteral("处理"),
        [this] { return outcomeOf(ImportItemsFromSheet(*App().db, App().session, sheet(), parentCode_)); });
    // Only AllDone accepts; any other result leaves the dialog open.
    if (r == StepResult::AllDone)
        accept();
    else if (r == StepResult::SomeFailed)
        import_->setEnabled(false); // what went in stays in; a second run would refuse those numbers
}

void ItemImportWindow::updatePrices()
{
    runStep(QStringLiteral("正在更新价格"), QStringLiteral("更新"), QStringLiteral("处理"),
        [this] { return outcomeOf(UpdateItemsFromSheet(*App().db, App().session, sheet())); });
}

} // namespace hl
