#pragma once
// What every window of a session works with: the connection, the operator,
// the parameters, and the way to host a window in the navigation tabs.

#include "db/dblink.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace hl {

class Database;
class HostedWindow;

// What the main window offers the windows of every subsystem.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    // Hosts the window in a navigation tab; false when it was refused.
    virtual bool host(HostedWindow* w) = 0;
    // Shows the operator's current name.
    virtual void refreshOperator() = 0;
};

struct AppContext {
    Database* db = nullptr;
    Session session;
    std::unique_ptr<tdblink> link;
    QWidget* main = nullptr;      // the main window, parent of modal windows
    WindowHost* host = nullptr;   // the same window, as host of management windows
    QString imeName;      // sysfile.ini "ime"
    QString printerName;  // sysfile.ini "col1"
};

// The session's context; set once the operator has logged in.
AppContext& App();
bool HasApp();
// The server's date (the one all workstations share); the local date without a session.
QDate ServerToday();
void SetApp(std::unique_ptr<AppContext> ctx);

// May the current operator run this command? Administrators may run all;
// others need a granted row (administrator-only commands excepted).
bool Allowed(const QString& permission);

// The main window, or nullptr outside a session.
QWidget* MainWidget();
// Hosts a management window in the main window; false without a session or
// when the tabs are full.
bool HostWindow(HostedWindow* w);

// Reloads the operator at work (after he renamed himself) and shows it.
void RefreshOperator();

}  // namespace hl
