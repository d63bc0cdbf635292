/*
 * Builds one instance of each grid-related dialog, parented to `parent` but not shown, and returns
 * them for the caller to display. The dialogs that need the database are added only when an app
 * context with a database exists. The dialogs that need a grid are added only when a sample grid
 * is given. The distribution table is always added, fed with a fixed five-record sample.
 */
#include "common/griddialogs_tour.h"

#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/distributiondialog.h"
#include "common/fieldsettings.h"
#include "common/finddialog.h"
#include "common/gridfinddialog.h"
#include "common/hostedwindow.h"

namespace hl {

namespace {

// The settings key of the window the grid sits in.
QString WindowNameOf(const QWidget* w)
{
    // Walks up from the widget. The nearest HostedWindow gives its window name; otherwise the
    // first top-level widget gives its object name. A null widget gives an empty string.
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* hosted = qobject_cast<const HostedWindow*>(p))
            return hosted->windowName();
        if (p->isWindow())
            return p->objectName();
    }
    return QString();
}

}  // namespace

QList<QWidget*> CreateGridDialogsForTour(QWidget* parent, DataGrid* sampleGrid)
{
    QList<QWidget*> out;
    if (HasApp() && App().db) {
        out << new Tfrm_sfields(*App().db, WindowNameOf(sampleGrid ? sampleGrid : parent), App().session.name, parent);
        out << new Tfrm_find(*App().db, sampleGrid, QStringLiteral("JC_DWINFO"), parent);
    }
    if (sampleGrid) {
        out << new Tfrm_dbgrdzdsel(sampleGrid, parent);
        const QList<GridColumn>& columns = sampleGrid->model()->columns();
        // The column dialog opens on the grid's first column, so a grid without columns gets no
        // such dialog.
        if (!columns.isEmpty())
            out << new Tfrm_grddlg(sampleGrid, columns.first().field, parent);
    }
    const QList<TRecord> sample{
        {QStringLiteral("A001 螺栓M8"), QStringLiteral("K001 华东机电"), 120},
        {QStringLiteral("A001 螺栓M8"), QStringLiteral("K002 南方五金"), 80},
        {QStringLiteral("A002 垫圈8"), QStringLiteral("K001 华东机电"), 300},
        {QStringLiteral("A003 螺母M8"), QStringLiteral("K003 北方工贸"), 150},
        {QStringLiteral("A001 螺栓M8"), QStringLiteral("K001 华东机电"), 30},
    };
    out << new Tfrm_fbb(QStringLiteral("销售订单物品分布表"), sample, parent);
    return out;
}

}  // namespace hl
