#pragma once
// What every window of a session works with: the connection, the operator,
// the parameters, and the way to host a window in the navigation tabs.

#include "data/dblink.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace hl {

class Database;
class MainWindow;

struct AppContext {
    Database* db = nullptr;
    Session session;
    std::unique_ptr<tdblink> link;
    MainWindow* main = nullptr;
    QString imeName;      // sysfile.ini "ime"
    QString printerName;  // sysfile.ini "col1"
};

// The session's context; set once the operator has logged in.
AppContext& App();
bool HasApp();
void SetApp(std::unique_ptr<AppContext> ctx);

// May the current operator run this command? Administrators may run all;
// others need a granted row (administrator-only commands excepted).
bool Allowed(const QString& permission);

// Reloads the operator at work (after he renamed himself) and shows it.
void RefreshOperator();

}  // namespace hl
