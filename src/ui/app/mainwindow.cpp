/*
 * Builds the main frame: a menu bar from the static menuTree, a status bar with operator, login
 * date, weekday and a ticking clock, and a NavigationWindow as the central widget whose shortcut
 * pages come from navPages. Menu entries and navigation buttons carry their command name in a
 * "command" property and call RunCommand when used. applyPermissions reads that property to enable
 * each one only when a handler exists and the session is allowed. NavigationWindow hosts command
 * windows in a fixed set of hidden tab pages, and MainWindow closes them all before logout or
 * exit.
 */
#include "app/mainwindow.h"

#include "security/actions.h"
#include "common/commands.h"
#include "app/lunar.h"
#include "common/appcontext.h"
#include "common/hostedwindow.h"
#include "common/messages.h"
#include "data/database.h"
#include "security/permissions.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {

// The tooltip of any entry whose command has no registered handler.
const char* kNotYet = "此功能尚未提供";

// A null caption makes a separator; a null command with children makes a submenu.
struct MenuEntry {
    const char* caption;  // nullptr: separator
    const char* command;  // nullptr with children: a submenu
    QList<MenuEntry> children = {};
};

const QList<MenuEntry>& menuTree()
{
    // The tree is built once and shared by every buildMenus call.
    static const QList<MenuEntry> tree = {
        {"基本资料(&B)", nullptr,
         {{"物品资料", "act_wpzl_ok"}, {"供应商资料", "act_gyszl_ok"}, {"客户资料", "act_khzl_ok"}, {nullptr, nullptr},
          {"仓库资料", "act_ckzl_ok"}, {"工序资料", "act_gxzl_ok"}, {"物料清单", "act_wlqd_ok"}, {"人员资料", "act_ryzl_ok"},
          {"工作指令", "act_gzzl_ok"}, {"银行资料", "act_yhzl_ok"}, {"部门资料", "act_bmzl_ok"}, {"出入类型", "act_crlx_ok"},
          {"币别资料", "act_bbzl_ok"}, {"基本资料", "act_jbzl_ok"}, {"图库管理", "act_tkgl_ok"},
          {nullptr, nullptr},
          {"客户物价管理", "act_khwj_ok"}, {"供应商物价管理", "act_gyswj_ok"}, {"成本管理", "act_cbgl_ok"}, {nullptr, nullptr},
          {"业务草稿", "act_dsdj_ok"}, {"经营历程", "act_jylc_ok"}, {"订单查询", "act_ddcx_ok"}, {"发票管理", "act_fpgl_ok"},
          {"库存上下限设置", "act_kcsx_ok"}, {nullptr, nullptr}, {"数据修复", "act_sjxf_ok"}, {"维护", "act_wh_ok"}}},
        {"日常录入(&D)", nullptr,
         {{"进货管理", nullptr,
           {{"采购订单", "act_cgdd_ok"}, {"入库单录入", "act_rkd_ok"}, {"采购退货单", "act_cgthd_ok"}, {"采购发票", "act_cgfp_ok"},
            {"付款单", "act_fkd_ok"}}},
          {"销售管理", nullptr,
           {{"销售订单", "act_xsdd_ok"}, {"销售单录入", "act_xsd_ok"}, {"销售退货单", "act_xsthd_ok"}, {"销售开票", "act_xskp_ok"},
            {"收款单", "act_skd_ok"}}},
          {"库存管理", nullptr,
           {{"入库单", "act_qtrkd_ok"}, {"出库单", "act_qtckd_ok"}, {"盘点单", "act_pdd_ok"}, {"报溢单", "act_pyd_ok"},
            {"报损单", "act_psd_ok"}}},
          {"财务管理", nullptr, {{"提现或转账", "act_yhzz_ok"}}},
          {"已审单据", "act_jylc_ok"}}},
        {"日常报表(&R)", nullptr,
         {{"销售订单查找", "act_xsddcz_ok"},
          {"采购报表", nullptr,
           {{"未开票汇总表", "act_wkphz_ok"}, {"采购入库汇总表", "act_cgrkhz_ok"}, {"采购入库明细表", "act_cgrkmx_ok"},
            {"采购对账单", "act_cgdzd_ok"}}},
          {"销售报表", nullptr,
           {{"销售发货汇总表", "act_xsfhhz_ok"}, {"销售开票汇总表", "act_xskphz_ok"}, {"销售汇总表", "act_xshz_ok"},
            {"销售明细表", "act_xsmx_ok"}, {"应收账款总账(销售单)", "act_yszk_ok"}, {"应收账款总账(发票)", "act_yszkfp_ok"},
            {"销售对账单", "act_xsdzd_ok"}}},
          {"库存报表", nullptr,
           {{"库存状况表", "act_kczk_ok"}, {"虚拟库存状况表", "act_xnkc_ok"}, {"收发存报表", "act_sfc_ok"}, {"缺料表", "act_ql_ok"}}},
          {"钱流报表", nullptr, {{"银行现金账款", "act_yhxj_ok"}}},
          {"车间报表", nullptr,
           {{"未完成工序表", "act_wwcgx_ok"}, {"部门工资报表", "act_bmgz_ok"}, {"计件工资明细表", "act_jjgzmx_ok"},
            {"计件工资汇总表", "act_jjgzhz_ok"}, {"在制品生产状况表", "act_zzp_ok"}, {"完工产品成本核算", "act_wgcb_ok"}}}}},
        {"系统维护(&S)", nullptr,
         {{"参数设置", "act_cssz_ok"}, {"业务员资料", "act_yhyinfo_ok"}, {"用户密码", "act_yhmm_ok"}, {"审核管理", "act_shgl_ok"},
          {nullptr, nullptr}, {"注销", "act_zx"}, {nullptr, nullptr}, {"数据备份", "act_backup_ok"}, {"数据恢复", "act_retore_ok"},
          {"数据体检", "act_sjtj_ok"}, {nullptr, nullptr}, {"退出系统", "act_exit"}}},
        // The opening commands are named crosswise: "初始应收" (customers) runs act_yfcs_ok.
        {"初始化(&I)", nullptr,
         {{"初始银行", "act_yhcs_ok"}, {"初始库存数量", "act_kccs_ok"}, {"初始应收", "act_yfcs_ok"}, {"初始应付", "act_yscs_ok"}}},
    };
    return tree;
}

// buttons go into the 业务 group and links into the 报表 group; a page with no links gets no 报表 group.
struct NavPage {
    const char* title;
    QList<QPair<const char*, const char*>> buttons;  // caption, command
    QList<QPair<const char*, const char*>> links;
};

const QList<NavPage>& navPages()
{
    static const QList<NavPage> pages = {
        {"仓库管理",
         {{"其他入库单", "act_qtrkd_ok"}, {"报溢单", "act_pyd_ok"}, {"其他出库单", "act_qtckd_ok"}, {"报损单", "act_psd_ok"},
          {"采购进货单", "act_rkd_ok"}, {"进货退货单", "act_cgthd_ok"}, {"限额领料单", "act_xeld_ok"}, {"完工验收单", "act_wgys_ok"},
          {"销售单", "act_xsd_ok"}, {"销售退货单", "act_xsthd_ok"}},
         {{"出入库物品汇总表", "act_crkhz_ok"}, {"库存状况表", "act_kczk_ok"}, {"全能进销存报表", "act_sfc_ok"},
          {"虚拟库存状况表", "act_xnkc_ok"}, {"报损、报溢单汇总表", "act_bsbyhz_ok"}}},
        {"销售管理",
         {{"销售订单", "act_xsdd_ok"}, {"销售开票", "act_xskp_ok"}, {"客户价格查找", "act_khjgcz_ok"}},
         {{"销售订单查找", "act_xsddcz_ok"}, {"客户销售订单汇总表", "act_khxsddhz_ok"}, {"销售订单物品汇总表", "act_xsddwphz_ok"},
          {"未发货销售物品汇总表", "act_wfhxs_ok"}, {"发出销售物品汇总表", "act_xshz_ok"}, {"客户销售物品汇总表", "act_xsmx_ok"},
          {"未开票汇总表", "act_wkpb_ok"}, {"应收账款汇总表", "act_yszk_ok"}, {"往来账款对账单", "act_xsdzd_ok"},
          {"客户销售月汇总表", "act_khxsyhz_ok"}, {"销售出库汇总表", "act_xsfhhz_ok"}, {"按销售员明细表", "act_xsymx_ok"}}},
        {"采购管理",
         {{"采购订单", "act_cgdd_ok"}, {"采购开票", "act_cgfp_ok"}, {"采购计划表", "act_cgjh_ok"}},
         {{"采购订单查找", "act_cgddcz_ok"}, {"采购订单未到供应商汇总", "act_cgwdgys_ok"}, {"采购订单未到货汇总表", "act_cgwdhz_ok"},
          {"超期采购订单", "act_cqcgdd_ok"}, {"采购进货单物品汇总表", "act_cgrkhz_ok"}, {"采购进货单客户汇总表", "act_cgjhkh_ok"},
          {"未开票汇总表", "act_wkphz_ok"}, {"往来账款对账单", "act_cgdzd_ok"}, {"应付账款汇总表", "act_yfzk_ok"}}},
        {"生产管理",
         {{"生产指令单", "act_sczld_ok"}, {"物料需求运算", "act_wlxq_ok"}, {"工序管理", "act_gxgl_ok"}},
         {{"生产指令汇总表", "act_sczlhz_ok"}, {"计件工资统计表", "act_jjgzhz_ok"}, {"完工产品成本核算", "act_wgcb_ok"},
          {"在制品生产状况表", "act_zzp_ok"}, {"需求库存对照表", "win_xqkcb"}, {"完工入库汇总表", "win_hzrkhzb"}}},
        {"财务管理", {{"付款单", "act_fkd_ok"}, {"收款单", "act_skd_ok"}, {"提现或转账", "act_yhzz_ok"}}, {{"银行现金记账表", "act_yhxj_ok"}}},
        {"基础管理",
         {{"物品资料", "act_wpzl_ok"}, {"客户资料", "act_khzl_ok"}, {"供应商资料", "act_gyszl_ok"}, {"基本资料", "act_jbzl_ok"},
          {"图库管理", "act_tkgl_ok"}, {"月结", "act_yj_ok"}},
         {}},
    };
    return pages;
}

}  // namespace

// ---- main window ---------------------------------------------------------

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("翰林企业管理系统"));
    // Without an app context, the window is built without shared pointers, status texts or
    // catalogue registration.
    if (HasApp()) {
        App().main = this;
        App().host = this;
    }
    // These handlers exist before the first applyPermissions, so 注销 and 退出系统 come up enabled when
    // allowed.
    RegisterCommand(QStringLiteral("act_zx"), [this] { logout(); });
    RegisterCommand(QStringLiteral("act_exit"), [this] { close(); });
    buildMenus();
    buildStatusBar();
    // ensureNavigation already applies permissions once; the call at the end repeats it after the
    // catalogue is registered.
    ensureNavigation();
    // Keep the catalogue in step with the commands, then apply the grants.
    if (HasApp()) {
        QList<PermissionInfo> catalogue;
        for (const CommandInfo& c : MainCommands())
            catalogue.append({QString::fromLatin1(c.name), QString::fromUtf8(c.caption), QString::fromUtf8(c.module)});
        // The catalogue is made from MainCommands' name, caption and module, so the permission
        // list covers every command.
        Guarded(this, [&] { RegisterActions(*App().db, catalogue, 0); });
    }
    applyPermissions();
    resize(1200, 780);
}

QAction* MainWindow::commandAction(const QString& command, const QString& caption)
{
    auto* a = new QAction(caption, this);
    a->setProperty("command", command);
    a->setObjectName(command);
    // The command is captured by value, so each action runs its own command after this call
    // returns.
    connect(a, &QAction::triggered, this, [command] { RunCommand(command); });
    // A command used twice still keeps both actions. Example: act_jylc_ok sits under 经营历程 and
    // 已审单据, so the second is stored under "act_jylc_ok#" plus the map size. applyPermissions reads
    // the property, not the key.
    if (!actions_.contains(command))
        actions_.insert(command, a);
    else
        actions_.insert(command + QLatin1Char('#') + QString::number(actions_.size()), a);
    return a;
}

void MainWindow::buildMenus()
{
    // A std::function lets the lambda call itself for nested submenus.
    std::function<void(QMenu*, const QList<MenuEntry>&)> fill = [&](QMenu* menu, const QList<MenuEntry>& entries) {
        for (const MenuEntry& e : entries) {
            if (!e.caption) {
                menu->addSeparator();
            } else if (!e.command) {
                fill(menu->addMenu(QString::fromUtf8(e.caption)), e.children);
            } else {
                menu->addAction(commandAction(QString::fromLatin1(e.command), QString::fromUtf8(e.caption)));
            }
        }
    };
    for (const MenuEntry& top : menuTree())
        fill(menuBar()->addMenu(QString::fromUtf8(top.caption)), top.children);
}

void MainWindow::buildStatusBar()
{
    auto* who = new QLabel(this);
    // Kept so refreshOperator can rename the operator later.
    operator_ = who;
    auto* login = new QLabel(this);
    auto* weekday = new QLabel(this);
    clock_ = new QLabel(this);
    auto* calc = new QLabel(this);
    // The calculator label shows only an icon and a tooltip; this code connects nothing to it.
    calc->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(16, 16));
    calc->setToolTip(QStringLiteral("计算器"));
    if (HasApp()) {
        const QDate today = App().db->serverDate();
        who->setText(QStringLiteral("操作员：") + App().session.name);
        login->setText(QStringLiteral("登陆日期：") + today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(";   版本号：")
                       + QApplication::applicationVersion());
        weekday->setText(WeekdayName(today));
    }
    for (QLabel* l : {who, login, weekday, clock_})
        l->setContentsMargins(8, 0, 8, 0);
    statusBar()->addWidget(who);
    statusBar()->addWidget(login);
    statusBar()->addWidget(weekday);
    statusBar()->addPermanentWidget(clock_);
    statusBar()->addPermanentWidget(calc);
    // tick runs once right away so the clock is not blank for the first second, then every 1000
    // ms.
    auto tick = [this] { clock_->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))); };
    tick();
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, tick);
    timer->start(1000);
}

void MainWindow::refreshOperator()
{
    // Does nothing before the status bar exists or without an app context.
    if (HasApp() && operator_)
        operator_->setText(QStringLiteral("操作员：") + App().session.name);
}

void MainWindow::applyPermissions()
{
    for (auto it = actions_.begin(); it != actions_.end(); ++it) {
        QAction* a = it.value();
        const QString command = a->property("command").toString();
        const bool handled = HasCommandHandler(command);
        const bool allowed = Allowed(command);
        a->setEnabled(handled && allowed);
        // A missing handler is reported before a missing permission. Example: a command with no
        // handler shows kNotYet even when the user holds the right.
        a->setToolTip(!handled ? QString::fromUtf8(kNotYet) : (!allowed ? QStringLiteral("无此权限") : QString()));
        a->setStatusTip(a->toolTip());
    }
    if (nav_)
        for (QAbstractButton* b : nav_->findChildren<QAbstractButton*>()) {
            const QString command = b->property("command").toString();
            // Buttons with no command, such as 退出, keep their state.
            if (command.isEmpty())
                continue;
            const bool handled = HasCommandHandler(command);
            const bool allowed = Allowed(command);
            b->setEnabled(handled && allowed);
            b->setToolTip(!handled ? QString::fromUtf8(kNotYet) : (!allowed ? QStringLiteral("无此权限") : QString()));
        }
    // Menus hide tooltips by default; this shows why an entry is disabled.
    for (QMenu* m : menuBar()->findChildren<QMenu*>())
        m->setToolTipsVisible(true);
}

namespace {

// The frame's empty background.
class Background : public QWidget {
public:
    explicit Background(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("RzBackground1")); }

protected:
    // The command is run on a zero-delay timer with parentWidget as context, so it runs after this
    // handler returns and not at all if the main window is gone.
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Later: the command hosts a window, which replaces (deletes) this one.
        if (e->button() == Qt::LeftButton)
            QTimer::singleShot(0, parentWidget(), [] { RunCommand(QStringLiteral("act_dsdj_ok")); });
    }
};

}  // namespace

void MainWindow::showBackground()
{
    // The navigation window deletes itself; taken out here so that setting
    // the background does not delete it a second time.
    takeCentralWidget();
    // QMainWindow owns the new background and deletes it when the next central widget is set.
    setCentralWidget(new Background(this));
}

void MainWindow::ensureNavigation()
{
    if (nav_)
        return;
    nav_ = new NavigationWindow(this);
    setCentralWidget(nav_);
    // A fresh navigation window's buttons start enabled, so the permissions are applied again.
    applyPermissions();
}

bool MainWindow::host(HostedWindow* w)
{
    // A window opened after the navigation was closed brings the navigation back first.
    ensureNavigation();
    return nav_->host(w);
}

bool MainWindow::closeHostedWindows()
{
    if (!nav_)
        return true;
    for (HostedWindow* w : nav_->hostedWindows()) {
        // Each window's tab is made current before it closes, so any question it asks shows on its
        // own page. The first refusal stops the loop, leaving later windows open.
        nav_->tabs()->setCurrentWidget(w->parentWidget());
        if (!w->close())
            return false;
    }
    return true;
}

void MainWindow::logout()
{
    if (!closeHostedWindows())
        return;
    // A restart hook, when set, replaces starting a new process.
    if (restart_) {
        restart_();
        return;
    }
    // The program path is dropped from the arguments, so options such as --sqlite carry over to
    // the new process.
    QStringList args = QApplication::arguments();
    args.removeFirst();
    QProcess::startDetached(QApplication::applicationFilePath(), args);
    qApp->quit();
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    // A window that refuses to close keeps the frame open.
    if (!closeHostedWindows()) {
        e->ignore();
        return;
    }
    e->accept();
}

// ---- navigation window -----------------------------------------------------

NavigationWindow::NavigationWindow(MainWindow* main) : QWidget(main), main_(main)
{
    setObjectName(QStringLiteral("Tfrm_xtdh"));
    setWindowTitle(QStringLiteral("瀚林管理系统导航窗口"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The command property lets applyPermissions enable or disable each tool like any other
    // button.
    auto addTool = [&](const char* caption, const char* command) {
        auto* b = new QToolButton(bar);
        b->setText(QString::fromUtf8(caption));
        b->setProperty("command", QString::fromLatin1(command));
        connect(b, &QToolButton::clicked, this, [command] { RunCommand(QString::fromLatin1(command)); });
        bar->addWidget(b);
    };
    addTool("我的单据", "win_wddj");
    addTool("待办事宜", "win_dbsy");
    addTool("已办单据", "win_ybdj");
    bar->addSeparator();
    addTool("销售订单", "act_ddcx_ok");
    addTool("采购订单", "act_cgddgl_ok");
    addTool("发票查询", "act_fpgl_ok");
    bar->addSeparator();
    // The exit button has no command property, so applyPermissions leaves it alone.
    auto* exit = new QToolButton(bar);
    exit->setText(QStringLiteral("退出"));
    connect(exit, &QToolButton::clicked, this, [this] { tryClose(); });
    bar->addWidget(exit);
    layout->addWidget(bar);

    pc_ = new QTabWidget(this);
    pc_->setObjectName(QStringLiteral("pc"));
    pc_->addTab(buildShortcuts(main), QStringLiteral(" 导 航"));
    // Pages 1 to kSparePages are the hosting slots; a hidden tab means a free slot.
    for (int i = 0; i < kSparePages; ++i) {
        auto* page = new QWidget(pc_);
        page->setLayout(new QVBoxLayout);
        page->layout()->setContentsMargins(0, 0, 0, 0);
        pc_->addTab(page, QString());
        pc_->setTabVisible(i + 1, false);
    }
    pc_->setCurrentIndex(0);
    // windows_ runs parallel to the tabs; index 0, the 导航 page, never holds a window.
    windows_.resize(pc_->count());
    // A double click anywhere on the tab bar closes the current hosted window; on 导航 nothing
    // happens.
    connect(pc_->tabBar(), &QTabBar::tabBarDoubleClicked, this, [this](int) { closeActive(); });
    layout->addWidget(pc_);
}

QWidget* NavigationWindow::buildShortcuts(MainWindow*)
{
    auto* pc2 = new QTabWidget(this);
    pc2->setObjectName(QStringLiteral("pc2"));
    pc2->setTabPosition(QTabWidget::West);
    for (const NavPage& p : navPages()) {
        auto* page = new QWidget(pc2);
        auto* v = new QVBoxLayout(page);
        auto* buttons = new QGroupBox(QStringLiteral("业务"), page);
        auto* grid = new QGridLayout(buttons);
        int i = 0;
        for (const auto& [caption, command] : p.buttons) {
            auto* b = new QPushButton(QString::fromUtf8(caption), buttons);
            b->setMinimumSize(120, 48);
            b->setProperty("command", QString::fromLatin1(command));
            connect(b, &QPushButton::clicked, this, [cmd = QString::fromLatin1(command)] { RunCommand(cmd); });
            // Five buttons per row. Example: 仓库管理 has 10 buttons, giving 2 rows, and the eighth (i
            // = 7) lands in row 1, column 2.
            grid->addWidget(b, i / 5, i % 5);
            ++i;
        }
        v->addWidget(buttons);
        if (!p.links.isEmpty()) {
            auto* reports = new QGroupBox(QStringLiteral("报表"), page);
            auto* rg = new QGridLayout(reports);
            int j = 0;
            for (const auto& [caption, command] : p.links) {
                auto* b = new QPushButton(QString::fromUtf8(caption), reports);
                b->setFlat(true);
                b->setCursor(Qt::PointingHandCursor);
                b->setStyleSheet(QStringLiteral("QPushButton { color: #1a4fa3; text-align: left; padding: 4px; }"
                                                "QPushButton:disabled { color: #9aa4b2; }"));
                b->setProperty("command", QString::fromLatin1(command));
                connect(b, &QPushButton::clicked, this, [cmd = QString::fromLatin1(command)] { RunCommand(cmd); });
                // Report links use three columns.
                rg->addWidget(b, j / 3, j % 3);
                ++j;
            }
            v->addWidget(reports);
        }
        v->addStretch();
        pc2->addTab(page, QString::fromUtf8(p.title));
    }
    pc2->setCurrentIndex(0);
    return pc2;
}

int NavigationWindow::hostedCount() const
{
    int n = 0;
    // Tab 0 is skipped; each visible spare tab counts as one hosted window.
    for (int i = 1; i < pc_->count(); ++i)
        n += pc_->isTabVisible(i) ? 1 : 0;
    return n;
}

QList<HostedWindow*> NavigationWindow::hostedWindows() const
{
    QList<HostedWindow*> out;
    for (int i = 1; i < pc_->count(); ++i)
        if (pc_->isTabVisible(i) && windows_.at(i))
            out << windows_.at(i);
    return out;
}

bool NavigationWindow::host(HostedWindow* w)
{
    // The tab current before hosting is remembered so that a close can return to it.
    lastTabIndex_ = pc_->currentIndex();
    int free = -1;
    // The lowest hidden page is taken.
    for (int i = 1; i < pc_->count() && free < 0; ++i)
        if (!pc_->isTabVisible(i))
            free = i;
    if (free < 0) {
        ShowInfo(this, QStringLiteral("页标签打开过多，会影响软件速度，请关闭几个窗体"));
        // When no page is free, the window handed over is disposed of here and false is returned.
        w->deleteLater();
        return false;
    }
    QWidget* page = pc_->widget(free);
    // What an earlier window left in the page goes out of its layout.
    while (QLayoutItem* item = page->layout()->takeAt(0)) {
        if (QWidget* left = item->widget())
            left->hide();
        delete item;
    }
    w->setParent(page);
    // After reparenting, Qt::Widget keeps the window inside the page instead of as its own
    // top-level window.
    w->setWindowFlags(Qt::Widget);
    page->layout()->addWidget(w);
    windows_[free] = w;
    pc_->setTabText(free, w->caption());
    pc_->setTabVisible(free, true);
    pc_->setCurrentIndex(free);
    connect(w, &HostedWindow::closed, this, &NavigationWindow::windowClosed);
    // Called only after the window is in its page.
    w->applySettingsOnce();
    w->show();
    return true;
}

int NavigationWindow::tabToActivate() const
{
    // A window opened from 导航 returns there on close; a negative index also means 0.
    if (lastTabIndex_ <= 0)
        return lastTabIndex_ < 0 ? 0 : lastTabIndex_;
    // Otherwise the highest visible tab wins. Example: opened from tab 2, with tabs 1 and 3 still
    // open, the close goes to 3.
    for (int i = pc_->count() - 1; i >= 1; --i)
        if (pc_->isTabVisible(i))
            return i;
    return lastTabIndex_;
}

void NavigationWindow::windowClosed(HostedWindow* w)
{
    const int i = windows_.indexOf(w);
    // -1 means not hosted here, and 0 is the 导航 page; neither changes anything.
    if (i <= 0)
        return;
    windows_[i] = nullptr;
    pc_->setTabVisible(i, false);
    int next = tabToActivate();
    // A remembered tab that is now hidden falls back to 导航.
    if (next > 0 && !pc_->isTabVisible(next))
        next = 0;
    pc_->setCurrentIndex(next);
}

void NavigationWindow::closeActive()
{
    const int i = pc_->currentIndex();
    // Tab 0 is never closed this way.
    if (i <= 0)
        return;
    if (HostedWindow* w = windows_.value(i))
        w->close();
}

bool NavigationWindow::tryClose()
{
    // The navigation window goes away only when no window is hosted.
    if (hostedCount() > 0) {
        ShowInfo(this, QStringLiteral("请关闭打开的窗体"));
        return false;
    }
    // The background is set before deleteLater so the frame is never left without a central
    // widget.
    main_->showBackground();
    deleteLater();
    return true;
}

}  // namespace hl
