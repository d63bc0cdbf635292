/*
 * Holds the session's AppContext in one global and, through it, answers the questions windows ask:
 * the server date, the main window, hosting a window, and whether the operator may run a command.
 */
#include "common/appcontext.h"

#include "security/actions.h"
#include "common/hostedwindow.h"
#include "data/database.h"
#include "security/permissions.h"
#include "security/users.h"

namespace hl {

static std::unique_ptr<AppContext> g_app;

// Dereferences without a check, so call it only after SetApp or after testing HasApp.
AppContext& App() { return *g_app; }
bool HasApp() { return g_app != nullptr; }
QDate ServerToday() { return HasApp() ? g_app->db->serverDate() : QDate::currentDate(); }
void SetApp(std::unique_ptr<AppContext> ctx) { g_app = std::move(ctx); }

void RefreshOperator()
{
    if (!g_app)
        return;
    g_app->session = LoadSession(*g_app->db, g_app->session.operatorId);
    if (g_app->host)
        g_app->host->refreshOperator();
}

QWidget* MainWidget() { return g_app ? g_app->main : nullptr; }

// Takes ownership of the window: without a session or a host the window is deleted and false is
// returned.
bool HostWindow(HostedWindow* w)
{
    if (!g_app || !g_app->host) {
        delete w;
        return false;
    }
    return g_app->host->host(w);
}

// The order of the checks matters: always-allowed commands and administrators pass before the
// administrator-only test, which refuses everyone else before any granted rows are read.
bool Allowed(const QString& permission)
{
    if (!g_app)
        return false;
    if (IsAlwaysAllowed(permission) || g_app->session.administrator)
        return true;
    if (IsAdministratorOnly(permission))
        return false;
    return HasPermission(*g_app->db, g_app->session, permission);
}

}  // namespace hl
