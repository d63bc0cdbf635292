/*
 * A QWidget base for hosted management windows, deleted when closed. The grid settings, keyed by
 * window name and the session's name, are applied once (on first show or by an explicit call) and
 * saved once by closeProtocol. closeEvent runs closeProtocol and stays open when it returns false.
 * The free functions load and save for other windows and show errors instead of raising.
 */
#include "common/hostedwindow.h"

#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/messages.h"

#include <QCloseEvent>

namespace hl {

HostedWindow::HostedWindow(const QString& name, const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption)
{
    setObjectName(name);
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);
}

void ApplyGridSettingsOf(const QString& window, DataGrid* grid)
{
    if (!grid || !HasApp())
        return;
    Guarded(grid, [&] { grid->applySettings(*App().db, window, App().session.name); });
}

void SaveGridSettingsOf(const QString& window, DataGrid* grid)
{
    if (!grid || !HasApp())
        return;
    Guarded(grid, [&] { grid->saveSettings(*App().db, window, App().session.name); });
}

void HostedWindow::applySettingsOnce()
{
    if (applied_)
        return;
    applied_ = true;
    ApplyGridSettingsOf(windowName(), settingsGrid_);
}

void HostedWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    applySettingsOnce();
}

bool HostedWindow::closeProtocol()
{
    // Once done, a later closeEvent neither asks again nor saves twice.
    if (protocolDone_)
        return true;
    if (hasUnsavedChanges() && !Confirm(this, QStringLiteral("数据已经修改，没有保存，确定关闭吗？")))
        return false;
    SaveGridSettingsOf(windowName(), settingsGrid_);
    protocolDone_ = true;
    return true;
}

void HostedWindow::closeEvent(QCloseEvent* e)
{
    if (!closeProtocol()) {
        e->ignore();
        return;
    }
    e->accept();
    emit closed(this);
}

}  // namespace hl
