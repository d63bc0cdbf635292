#pragma once
// Openers of the reference table windows (warehouses, departments, staff,
// money accounts, currencies, in/out types, dictionary) and the choosers
// other windows use. Every window runs modally.

#include <QList>
#include <QString>
#include <optional>

class QWidget;

namespace hl
{

void OpenWarehouseList(QWidget* parent);
// The warehouse list in choosing mode: the id of the chosen warehouse.
std::optional<qint64> ChooseWarehouseFromList(QWidget* parent);
void OpenDepartmentList(QWidget* parent);
void OpenStaffList(QWidget* parent);
// Staff search over number, name and mnemonic (active staff only): the id.
std::optional<qint64> SearchStaff(QWidget* parent, const QString& text = QString());
void OpenMoneyAccountList(QWidget* parent);
void OpenCurrencyList(QWidget* parent);
void OpenInOutTypeList(QWidget* parent);
void OpenDictionary(QWidget* parent);
// The dictionary window in choosing mode, on one type: the chosen value.
std::optional<QString> ChooseFromDictionary(QWidget* parent, const QString& type);
// The small picker over one dictionary type (all values listed at once).
std::optional<QString> PickDictionaryValue(QWidget* parent, const QString& type);


// The screenshot tour: every list and entry window, created and not shown.
// The caller owns (and deletes) them.
QList<QWidget*> CreateReferenceWindowsForTour(QWidget* parent);

} // namespace hl
