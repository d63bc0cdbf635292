/*
 * Builds the warehouse combo box: an optional first entry of id 0, then every warehouse the
 * session's entry query returns, each with its id kept as item data for ChosenWarehouse to read
 * back.
 */
#include "stock/warehousebox.h"

#include "common/appcontext.h"
#include "common/messages.h"
#include "stock/entryqueries.h"

#include <QComboBox>

namespace hl {

QComboBox* NewWarehouseBox(QWidget* parent, const QString& objectName, WarehouseBoxFirst first, int minimumWidth)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setMinimumWidth(minimumWidth);
    if (first != WarehouseBoxFirst::None)
        box->addItem(first == WarehouseBoxFirst::All ? QStringLiteral("全部仓库") : QString(), qint64(0));
    if (HasApp())
        Guarded(parent, [&] {
            for (const EntryChoice& c : EntryWarehouses(*App().db, App().session, true))
                box->addItem(c.text, c.id);
        });
    return box;
}

// An empty box has invalid current data, which converts to 0.
qint64 ChosenWarehouse(const QComboBox* box) { return box->currentData().toLongLong(); }

}  // namespace hl
