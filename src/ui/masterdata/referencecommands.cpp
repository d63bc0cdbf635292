/*
 * Opens each master-data list and offers the chooser variants that return an optional id or value.
 * Some tables have a list window class of their own, run modally through runList. The rest get the
 * generic list built from a ReferenceTable descriptor through OpenReferenceList.
 * RegisterReferenceCommands binds named commands to the open functions, with the main widget as
 * parent. CreateReferenceWindowsForTour builds every list, picker and entry window without running
 * any of them and returns them in order.
 */
#include "common/commands.h"
#include "masterdata/masterdatacommands.h"
#include "common/appcontext.h"
#include "masterdata/reference.h"
#include "masterdata/referencedictionary.h"
#include "masterdata/referencelists.h"
#include "masterdata/referencetables.h"
#include "masterdata/referencewindows.h"

namespace hl
{

namespace
{

// The window lives on the stack, so it is destroyed as soon as exec returns and nothing outlives
// the call.
template <class W> void runList(QWidget* parent)
{
    W w(parent);
    w.exec();
}

} // namespace

void OpenWarehouseList(QWidget* parent)
{
    runList<WarehouseListWindow>(parent);
}

std::optional<qint64> ChooseWarehouseFromList(QWidget* parent)
{
    WarehouseListWindow w(parent, true);
    // The id is read from the current row after exec returns. A currentId of 0 means there is no
    // row, so an accepted dialog with an empty list still yields nullopt.
    if (w.exec() != QDialog::Accepted || !w.currentId())
        return std::nullopt;
    return w.currentId();
}

void OpenDepartmentList(QWidget* parent)
{
    OpenReferenceList(ReferenceTables::Departments(), parent);
}
void OpenStaffList(QWidget* parent)
{
    runList<StaffListWindow>(parent);
}

std::optional<qint64> SearchStaff(QWidget* parent, const QString& text)
{
    StaffSearchWindow w(parent, text);
    // A chosenId of 0 counts as no choice, just like a rejected dialog.
    if (w.exec() != QDialog::Accepted || !w.chosenId())
        return std::nullopt;
    return w.chosenId();
}

void OpenMoneyAccountList(QWidget* parent)
{
    OpenReferenceList(ReferenceTables::MoneyAccounts(), parent);
}
void OpenCurrencyList(QWidget* parent)
{
    OpenReferenceList(ReferenceTables::Currencies(), parent);
}
void OpenInOutTypeList(QWidget* parent)
{
    OpenReferenceList(ReferenceTables::InOutTypes(), parent);
}

void OpenDictionary(QWidget* parent)
{
    DictionaryWindow w(parent);
    w.exec();
}

std::optional<QString> ChooseFromDictionary(QWidget* parent, const QString& type)
{
    DictionaryWindow w(parent, type);
    // Only choose() accepts this dialog, and it stores the value first, so Accepted here implies a
    // chosen value.
    if (w.exec() != QDialog::Accepted)
        return std::nullopt;
    return w.chosenValue();
}

std::optional<QString> PickDictionaryValue(QWidget* parent, const QString& type)
{
    DictionaryPicker w(parent, type);
    if (w.exec() != QDialog::Accepted)
        return std::nullopt;
    return w.chosenValue();
}

void RegisterReferenceCommands()
{
    // Each lambda looks up MainWidget when the command runs, not when it is registered.
    RegisterCommand(QStringLiteral("act_ckzl_ok"), [] { OpenWarehouseList(MainWidget()); });
    RegisterCommand(QStringLiteral("act_bmzl_ok"), [] { OpenDepartmentList(MainWidget()); });
    RegisterCommand(QStringLiteral("act_ryzl_ok"), [] { OpenStaffList(MainWidget()); });
    RegisterCommand(QStringLiteral("act_yhzl_ok"), [] { OpenMoneyAccountList(MainWidget()); });
    RegisterCommand(QStringLiteral("act_bbzl_ok"), [] { OpenCurrencyList(MainWidget()); });
    RegisterCommand(QStringLiteral("act_crlx_ok"), [] { OpenInOutTypeList(MainWidget()); });
    RegisterCommand(QStringLiteral("act_jbzl_ok"), [] { OpenDictionary(MainWidget()); });
}

QList<QWidget*> CreateReferenceWindowsForTour(QWidget* parent)
{
    // Each entry window shows the first row of its list (a new one when the
    // list is empty).
    QList<QWidget*> out;
    // Appends the list, then an entry window on the list's current row. When the list is empty,
    // currentId is 0 and the entry window opens a new record.
    auto withEntry = [&](ReferenceListWindow* list, const ReferenceTable& table) {
        out << list << new ReferenceEntryWindow(*table.entry, list->currentId(), parent);
    };
    auto* warehouses = new WarehouseListWindow(parent);
    out << warehouses << new WarehouseListWindow(parent, true)
        << new ReferenceEntryWindow(*ReferenceTables::Warehouses().entry, warehouses->currentId(), parent);
    auto generic = [&](const ReferenceTable& table) {
        auto* list = new ReferenceListWindow(table, parent);
        // The generic list loads its rows only in start(). Without this call currentId would be 0
        // and the entry window would show a new record.
        list->start();
        withEntry(list, table);
    };
    generic(ReferenceTables::Departments());
    // List subclasses call start() at the end of their own constructor, so their rows are already
    // loaded when currentId is read.
    withEntry(new StaffListWindow(parent), ReferenceTables::Staff());
    out << new StaffSearchWindow(parent);
    generic(ReferenceTables::MoneyAccounts());
    generic(ReferenceTables::Currencies());
    generic(ReferenceTables::InOutTypes());
    auto* dictionary = new DictionaryWindow(parent);
    // The dictionary entry gets the current type as a ZDLX preset, so a new value would belong to
    // the type shown in the tree.
    out << dictionary
        << new ReferenceEntryWindow(ReferenceTables::DictionaryEntry(), dictionary->currentId(), parent,
               { { QStringLiteral("ZDLX"), dictionary->currentType() } })
        << new DictionaryPicker(parent, DictType::Unit);
    return out;
}

} // namespace hl
