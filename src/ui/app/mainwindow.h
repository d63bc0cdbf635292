#pragma once
// The main window: menus of every command, the status bar, and the
// navigation window whose tabs host the management windows.

#include "common/appcontext.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QAction;
class QLabel;
class QTabWidget;

namespace hl {

class HostedWindow;
class NavigationWindow;

class MainWindow : public QMainWindow, public WindowHost {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Hosts the window in a free tab of the navigation window (re-opened
    // first when the user closed it). With ten windows hosted: the message
    // "页标签打开过多，会影响软件速度，请关闭几个窗体", the window is
    // discarded and false returned.
    bool host(HostedWindow* w) override;
    NavigationWindow* navigation() const { return nav_; }
    QAction* action(const QString& command) const { return actions_.value(command); }
    // Re-reads the grants into the enabled state of every command.
    void applyPermissions();

    // Runs the closing protocol of every hosted window; false if one stays.
    bool closeHostedWindows();
    // Logout: closes the hosted windows, then starts a fresh program at its
    // login and ends this one. The restart can be replaced (tests, tour).
    void logout();
    void setRestart(std::function<void()> restart) { restart_ = std::move(restart); }
    // Shows the operator's current name.
    void refreshOperator() override;
    // The empty frame once the navigation window is closed; a click on it
    // runs "业务草稿".
    void showBackground();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void buildMenus();
    void buildStatusBar();
    QAction* commandAction(const QString& command, const QString& caption = QString());
    void ensureNavigation();

    QHash<QString, QAction*> actions_;
    QPointer<NavigationWindow> nav_;
    std::function<void()> restart_;
    QLabel* clock_ = nullptr;
    QLabel* operator_ = nullptr;
};

// The navigation window: page " 导 航" with the shortcut pages, and ten
// spare pages that host management windows.
class NavigationWindow : public QWidget {
    Q_OBJECT
public:
    explicit NavigationWindow(MainWindow* main);
    static constexpr int kSparePages = 10;

    bool host(HostedWindow* w);
    int hostedCount() const;
    QTabWidget* tabs() const { return pc_; }
    QList<HostedWindow*> hostedWindows() const;
    // Closes the window on the active page (double click on the tab strip).
    void closeActive();
    // "退出": refused with "请关闭打开的窗体" while windows are hosted.
    bool tryClose();

private:
    void windowClosed(HostedWindow* w);
    int tabToActivate() const;
    QWidget* buildShortcuts(MainWindow* main);

    MainWindow* main_;
    QTabWidget* pc_;
    // The window each page hosts, by tab index: a page may still hold a
    // closed window waiting for its deletion.
    QList<QPointer<HostedWindow>> windows_;
    int lastTabIndex_ = 0;
};

}  // namespace hl
