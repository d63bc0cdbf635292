/*
 * Opens the unit windows: the hosted unit list, the list as a modal chooser, the entry window, the
 * quick chooser and the import window. It also registers the two named commands that open the
 * customer and supplier lists. The modal helpers return the chosen or saved id, with 0 or nullopt
 * when the dialog is cancelled. CreateUnitWindowsForTour builds a set of these windows in distinct
 * states without showing them.
 */
#include "common/commands.h"
#include "masterdata/masterdatacommands.h"
#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "masterdata/codetree.h"
#include "masterdata/unitchooser.h"
#include "masterdata/unitentrywindow.h"
#include "masterdata/unitimportwindow.h"
#include "masterdata/unitlistwindow.h"
#include "masterdata/units.h"
#include "masterdata/unitwindows.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QVBoxLayout>

namespace hl {

void OpenUnitList(const QString& kind)
{
    // Without an application context nothing opens; the list is created without a parent and
    // handed to HostWindow.
    if (HasApp())
        HostWindow(new UnitListWindow(kind, false, false));
}

std::optional<qint64> ChooseUnitFromList(QWidget* parent, const QString& kind, bool groupsAllowed)
{
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("Tfrm_khinfo_modal"));
    dlg.setWindowTitle(QStringLiteral("单位资料管理"));
    auto* list = new UnitListWindow(kind, true, groupsAllowed, &dlg);
    // The list is a child of the stack dialog, so it must not delete itself on close; it goes when
    // dlg is destroyed at return.
    list->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(&dlg);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    dlg.resize(960, 600);
    std::optional<qint64> chosen;
    // chosen is captured by reference, which holds because exec() returns before this function
    // does.
    QObject::connect(list, &UnitListWindow::chosen, &dlg, [&](qint64 id) {
        chosen = id;
        dlg.accept();
    });
    QObject::connect(list, &UnitListWindow::backedOut, &dlg, &QDialog::reject);
    const int r = dlg.exec();
    // Runs on OK and cancel alike, while the list still exists as a child of dlg.
    list->closeProtocol();  // keeps the operator's grid settings
    // chosen is set only together with accept, so a cancelled dialog always yields nullopt.
    return r == QDialog::Accepted ? chosen : std::nullopt;
}

qint64 OpenUnitEntry(QWidget* parent, qint64 id, const QString& kind, const QString& parentCode)
{
    UnitEntryWindow w(id, kind, parentCode, parent);
    // 0 means cancelled; savedId() is read before w is destroyed.
    return w.exec() == QDialog::Accepted ? w.savedId() : 0;
}

qint64 ChooseUnit(QWidget* parent, const QString& kind, const QString& search, bool takeSingleMatch)
{
    if (!HasApp())
        return 0;
    UnitChooser chooser(UnitChooserModeOf(kind), search, parent);
    // With takeSingleMatch and exactly one row from the initial search, the dialog is never shown
    // and row 0 is chosen directly. If that row is a group, choose() refuses it and 0 comes back
    // without asking the user.
    if (takeSingleMatch && chooser.rowCount() == 1) {
        chooser.grid()->setCurrentRow(0);
        chooser.choose();
        return chooser.chosenId();
    }
    return chooser.exec() == QDialog::Accepted ? chooser.chosenId() : 0;
}

bool OpenUnitImport(QWidget* parent, const QString& parentCode, const QString& kind)
{
    UnitImportWindow w(parentCode, kind, parent);
    w.exec();
    // Reports whether the import changed data, whichever way the dialog ended.
    return w.changed();
}

void RegisterUnitCommands()
{
    // Both commands open the same hosted list, differing only in unit kind.
    RegisterCommand(QStringLiteral("act_khzl_ok"), [] { OpenUnitList(UnitKind::Customer); });
    RegisterCommand(QStringLiteral("act_gyszl_ok"), [] { OpenUnitList(UnitKind::Supplier); });
}

QList<QWidget*> CreateUnitWindowsForTour(QWidget* parent)
{
    QList<QWidget*> out;
    // Choosing lists also allow groups, because the one flag is passed for both parameters.
    auto list = [&](const QString& kind, bool choosing) {
        // Lists are top-level here: hosted they would live in a tab.
        auto* w = new UnitListWindow(kind, choosing, choosing);
        // Kept alive on close so the caller, who owns the windows, can delete them.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1000, 560);
        out << w;
        return w;
    };
    UnitListWindow* customers = list(UnitKind::Customer, false);
    // The same list one level down, in the first group.
    UnitListWindow* drilled = list(UnitKind::Customer, false);
    // Drills into the first group row; if no row is a group, this list stays at the top level.
    for (int r = 0; r < drilled->grid()->model()->rowCount(); ++r)
        if (IsGroupMark(drilled->grid()->value(r, QStringLiteral("dw_sfxj")))) {
            drilled->grid()->setCurrentRow(r);
            drilled->drillDown();
            break;
        }
    list(UnitKind::Supplier, false);
    // An empty kind in choosing mode.
    list(QString(), true);

    Database& db = *App().db;
    QList<UnitRow> leaves;
    // If the query fails, leaves stays empty and both entry windows for an existing customer are
    // skipped.
    Guarded(parent, [&] { leaves = ListLeafUnits(db, App().session, UnitKind::Customer); });
    if (!leaves.isEmpty()) {
        const UnitRow& u = leaves.first();
        auto* entry = new UnitEntryWindow(u.id, UnitKind::Customer, u.parentCode, parent);
        out << entry;
        auto* items = new UnitEntryWindow(u.id, UnitKind::Customer, u.parentCode, parent);
        // A second window for the same customer, opened on its second page.
        items->pages()->setCurrentIndex(1);
        out << items;
    }
    // A new supplier (id 0), with its parent code taken from level() of the first customer list.
    out << new UnitEntryWindow(0, UnitKind::Supplier, customers->level(), parent);
    out << new UnitChooser(UnitChooserMode::Customer, QString(), parent);

    // The import window with a small workbook opened.
    auto* import = new UnitImportWindow(CodeTrees::Root, UnitKind::Customer, parent);
    // The process id in the name keeps concurrent runs from sharing one file.
    const QString path = QDir::temp().filePath(QStringLiteral("hanlin-tour-units-%1.xlsx").arg(QCoreApplication::applicationPid()));
    SheetData sample;
    sample.headers = {QStringLiteral("序号"), QStringLiteral("单位编号"), QStringLiteral("单位名称"), QStringLiteral("联系人"),
                      QStringLiteral("联系电话"), QStringLiteral("单位类型"), QStringLiteral("备注"), QStringLiteral("传真号码"),
                      QStringLiteral("手机号码"), QStringLiteral("单位地址")};
    // Each row follows the header order; QVariant() leaves a cell empty.
    sample.rows = {{1, QStringLiteral("K901"), QStringLiteral("苏州恒通商贸"), QStringLiteral("周立"), QStringLiteral("0512-6688001"),
                    QStringLiteral("K"), QVariant(), QStringLiteral("0512-6688002"), QStringLiteral("13912345678"),
                    QStringLiteral("苏州市工业园区星湖街8号")},
                   {2, QStringLiteral("G902"), QStringLiteral("无锡精工五金"), QStringLiteral("陈华"), QStringLiteral("0510-8123456"),
                    QStringLiteral("供应商"), QVariant(), QVariant(), QStringLiteral("13861234567"), QStringLiteral("无锡市新吴区")}};
    // The file is loaded only if writing it succeeded.
    if (Guarded(parent, [&] { WriteXlsx(path, sample); }))
        import->loadFile(path);
    // The file is removed right after loading, whether or not writing succeeded, so loadFile must
    // have read what it needs by then.
    QFile::remove(path);
    out << import;
    return out;
}

}  // namespace hl
