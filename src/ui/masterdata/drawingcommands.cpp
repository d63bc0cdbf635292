/*
 * Opens the drawing windows. The library is hosted in the app, the entry and batch dialogs run
 * modally, and a stored drawing is written to a temporary file and handed to the desktop's default
 * program. The file also registers the library command and builds the screenshot tour windows.
 */
#include "common/commands.h"
#include "masterdata/masterdatacommands.h"
#include "common/appcontext.h"
#include "common/messages.h"
#include "data/database.h"
#include "masterdata/drawingbatchwindow.h"
#include "masterdata/drawingentrywindow.h"
#include "masterdata/drawinglibrarywindow.h"
#include "masterdata/codetree.h"
#include "masterdata/drawingwindows.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace hl {

void OpenDrawingLibrary()
{
    if (HasApp())
        HostWindow(new DrawingLibraryWindow);
}

qint64 OpenDrawingEntry(QWidget* parent, const DrawingForm& form)
{
    DrawingEntryWindow w(parent, form);
    // Returns the saved id only when the dialog was accepted and 0 otherwise, so callers can use
    // the result as "something was saved".
    return w.exec() == QDialog::Accepted ? w.savedId() : 0;
}

void OpenDrawingBatchLoader(QWidget* parent, const QString& level)
{
    DrawingBatchWindow w(parent, level);
    w.exec();
}

bool ViewStoredDrawing(QWidget* parent, qint64 id)
{
    if (!HasApp())
        return false;
    QString path;
    // Gives false when there is no app, when the lookup threw, or when it returned no path.
    if (!Guarded(parent, [&] { path = DrawingTempFile(*App().db, id); }) || path.isEmpty())
        return false;
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        ShowInfo(parent, QStringLiteral("没有可以打开此文件的程序：") + QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

void RegisterDrawingCommands()
{
    RegisterCommand(QStringLiteral("act_tkgl_ok"), [] { OpenDrawingLibrary(); });
}

QList<QWidget*> CreateDrawingWindowsForTour(QWidget* parent)
{
    QList<QWidget*> out;
    auto* library = new DrawingLibraryWindow(parent);
    library->setWindowFlag(Qt::Window);
    library->resize(1000, 600);
    out << library;

    // A new drawing, and the first drawing of the library when there is one.
    DrawingForm fresh;
    // first stays 0 when there is no app, when the lookup fails or when the root level has no
    // drawings, and the existing-drawing window is then skipped.
    qint64 first = 0;
    if (HasApp())
        Guarded(parent, [&] {
            fresh = NewDrawingForm(*App().db, CodeTrees::Root);
            const QList<DrawingRow> top = DrawingsAt(*App().db, fresh.parent);
            if (!top.isEmpty())
                first = top.first().id;
        });
    out << new DrawingEntryWindow(parent, fresh);
    if (first) {
        DrawingForm existing;
        if (Guarded(parent, [&] { existing = LoadDrawingForm(*App().db, first); }))
            out << new DrawingEntryWindow(parent, existing);
    }
    // fresh.parent is the target level; it is the default value of DrawingForm when NewDrawingForm
    // did not run.
    out << new DrawingBatchWindow(parent, fresh.parent);
    return out;
}

}  // namespace hl
