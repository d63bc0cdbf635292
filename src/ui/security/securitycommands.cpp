/*
 * Connects main-window command names to the security windows and builds every security and
 * workflow window for the screenshot tour. Each registered command opens its window with
 * MainWidget as parent. The user list's opener lives here, beside the registration.
 */
#include "common/commands.h"
#include "common/appcontext.h"
#include "security/datascopewindow.h"
#include "security/monthclosingwindow.h"
#include "security/passwordwindow.h"
#include "security/permissionwindow.h"
#include "security/securitywindows.h"
#include "security/userentrywindow.h"
#include "security/userlistwindow.h"
#include "security/workflowwindows.h"

namespace hl {

void OpenUserList(QWidget* parent)
{
    UserListWindow w(parent);
    w.exec();
}

void RegisterSecurityCommands()
{
    RegisterCommand(QStringLiteral("act_yhyinfo_ok"), [] { OpenUserList(MainWidget()); });
    RegisterCommand(QStringLiteral("act_yhmm_ok"), [] { OpenPasswordWindow(MainWidget()); });
    RegisterCommand(QStringLiteral("act_yj_ok"), [] { OpenMonthClosing(MainWidget()); });
    RegisterCommand(QStringLiteral("act_shgl_ok"), [] { OpenApprovalDefinitions(MainWidget()); });
    RegisterCommand(QStringLiteral("win_wddj"), [] { OpenMyDocuments(); });
    RegisterCommand(QStringLiteral("win_dbsy"), [] { OpenPendingDocuments(); });
    RegisterCommand(QStringLiteral("win_ybdj"), [] { OpenApprovedDocuments(); });
}

QList<QWidget*> CreateSecurityWindowsForTour(QWidget* parent, qint64 userId)
{
    // Windows are created in the order a user meets them, with the workflow windows appended after
    // the security ones. None of them is shown here.
    return QList<QWidget*>{new UserListWindow(parent),        new UserEntryWindow(parent, userId), new PermissionWindow(parent, userId),
                           new DataScopeWindow(parent, userId), new PasswordWindow(parent),          new MonthClosingWindow(parent)}
           + CreateWorkflowWindowsForTour(parent);
}

}  // namespace hl
