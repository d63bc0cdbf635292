#pragma once
// Customer and supplier price windows: the lists with their entry windows,
// the markup dialog, the import, the price chooser and the price query.

#include <QList>
#include <QString>

class QWidget;

namespace hl {

// "客户商品单价" ("K") or "供应商物料价格" ("G") in a navigation tab.
void OpenPriceList(const QString& side);
// The entry window of a side on a price row (id 0: a new one for the unit);
// the id saved, 0 when cancelled.
qint64 OpenPriceEntry(QWidget* parent, const QString& side, qint64 unitId, qint64 id);
// "调整浮动率": the rate text, empty when cancelled.
QString AskMarkupRate(QWidget* parent);
// "价格导入"; true when something was imported.
bool OpenPriceImport(QWidget* parent);
// "供选客户物料": the chosen price rows of the unit, empty when cancelled.
QList<qint64> ChoosePrices(QWidget* parent, qint64 unitId);
// "客户价格".
void OpenPriceQuery(QWidget* parent);

void RegisterPriceCommands();

QList<QWidget*> CreatePriceWindowsForTour(QWidget* parent);

}  // namespace hl
