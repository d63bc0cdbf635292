#pragma once
#include <QMainWindow>

namespace hl {
class Database;

// Until the login and the full main window exist: shows which database the
// program works on and how many tables it holds.
class StartWindow : public QMainWindow {
    Q_OBJECT
public:
    StartWindow(Database& db, const QString& note, QWidget* parent = nullptr);
};

}  // namespace hl
