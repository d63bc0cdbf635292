/*
 * Provides the spreadsheet import dialog for business units, with one extra step that imports
 * every row as a unit under parentCode_, using kind_ where a row gives no kind. The base window
 * checks the sheet through checkSheet, and the added step calls import. import runs ImportUnits
 * inside runStep and, depending on the outcome, closes the dialog or disables the step.
 */
#include "masterdata/unitimportwindow.h"

#include "common/appcontext.h"
#include "masterdata/units.h"

#include <QPushButton>

namespace hl
{

UnitImportWindow::UnitImportWindow(const QString& parentCode, const QString& kind, QWidget* parent)
    : ImportWindow(QStringLiteral("Tfrm_dwdr"), QStringLiteral("单位资料导入"), QStringLiteral("Button3"),
        QStringLiteral("第1行为标题，第2行起每行一个单位：\n"
                       "B：单位编号（空则取单位ID）\nC：单位名称\nD：联系人\nE：联系电话\n"
                       "F：单位类型（G供应商、K客户、W委外，也可写名称；空则取%1）\n"
                       "H：传真号码\nI：手机号码\nJ：单位地址\nA、G两列不读")
            .arg(UnitKindName(kind)),
        240, parent)
    , parentCode_(parentCode)
    , kind_(kind)
{
    setMinimumSize(760, 500);
    import_ = addStep(QStringLiteral("Button2"), QStringLiteral("导入"), [this] { import(); });
}

QString UnitImportWindow::checkSheet(const SheetData& sheet) const
{
    return CheckUnitSheet(sheet);
}

void UnitImportWindow::import()
{
    const StepResult r = runStep(QStringLiteral("正在导入单位资料"), QStringLiteral("导入"), QStringLiteral("导入"), [this] {
        const UnitImportResult result = ImportUnits(*App().db, App().session, sheet(), parentCode_, kind_);
        // A file-level error is raised as a whole instead of being reported row by row, so runStep
        // treats the step as failed.
        if (!result.fileError.isEmpty())
            RaiseError(result.fileError);
        // Per-row messages are passed back only when some row failed. Otherwise the list is empty.
        return StepOutcome { result.imported(), result.succeeded() ? QStringList() : result.messages() };
    });
    if (r == StepResult::AllDone)
        accept();
    else if (r == StepResult::SomeFailed)
        import_->setEnabled(false); // what went in stays in; a second run would refuse those names
}

} // namespace hl
