/*
 * A dialog with one tab per scope kind (warehouse, item, unit) listing the grants of one user.
 * Each Page pairs a grid with the grant ids of its rows, kept in step so that grid row r holds
 * grant ids[r]. reload() refetches one tab through ScopeGrants; add() asks for a record with the
 * chooser matching the active tab's kind, grants it and reloads with the new grant made current;
 * remove() deletes the current row's grant and drops that row from both the ids and the grid.
 */
#include "security/datascopewindow.h"

#include "common/appcontext.h"
#include "common/dialogbuttons.h"
#include "common/choosers.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "security/securitywindows.h"
#include "security/users.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace hl {

DataScopeWindow::DataScopeWindow(QWidget* parent, qint64 userId) : QDialog(parent), userId_(userId)
{
    setObjectName(QStringLiteral("Tfrm_jbxxsq"));
    setWindowTitle(QStringLiteral("基本信息授权表"));
    setMinimumSize(640, 460);

    auto* userName = new QLabel(this);
    userName->setObjectName(QStringLiteral("yhm"));
    auto* head = new QFormLayout;
    head->addRow(QStringLiteral("用户名："), userName);

    tabs_ = new QTabWidget(this);
    const QList<std::pair<QString, QString>> kinds = {{ScopeKind::Warehouse, QStringLiteral("仓库授权")},
                                                      {ScopeKind::Item, QStringLiteral("物料授权")},
                                                      {ScopeKind::Unit, QStringLiteral("客户授权")}};
    // Tabs and pages_ are appended in the same order, so a tab index is also the index of its
    // Page, which add and remove rely on.
    for (const auto& [kind, caption] : kinds) {
        Page p;
        p.kind = kind;
        p.grid = new DataGrid(tabs_);
        p.grid->setColumns({GridColumn{QStringLiteral("KZBH"), QStringLiteral("编号"), 110},
                            GridColumn{QStringLiteral("KZMC"), QStringLiteral("名称"), 200},
                            GridColumn{QStringLiteral("LX"), QStringLiteral("类型"), 60},
                            GridColumn{QStringLiteral("KZMM"), QStringLiteral("代码"), 140}});
        tabs_->addTab(p.grid, caption);
        pages_ << p;
    }

    auto* buttons = new ButtonRow(this);
    QPushButton* add = buttons->add(QStringLiteral("xz"), QStringLiteral("新增"));
    QPushButton* del = buttons->add(QStringLiteral("sc"), QStringLiteral("删除"));
    QPushButton* close = buttons->addRight(QStringLiteral("gb"), QStringLiteral("关闭"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &DataScopeWindow::add);
    connect(del, &QPushButton::clicked, this, &DataScopeWindow::remove);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    UserForm user;
    // The user's name is shown only when the user record loads; on failure the label stays empty.
    if (Guarded(this, [&] { user = LoadUserForm(*App().db, userId_); }))
        userName->setText(user.name);
    for (int i = 0; i < pages_.size(); ++i)
        reload(i);
}

void DataScopeWindow::reload(int tab, qint64 locateId)
{
    Page& p = pages_[tab];
    QList<ScopeGrant> grants;
    // When fetching fails, the tab keeps its old rows and ids.
    if (!Guarded(this, [&] { grants = ScopeGrants(*App().db, userId_, p.kind); }))
        return;
    QList<QVariantList> rows;
    p.ids.clear();
    for (const ScopeGrant& g : grants) {
        rows << QVariantList{g.number, g.name, g.kind, g.code};
        p.ids << g.id;
    }
    p.grid->setRows(rows);
    // The row of locateId becomes current; when it is not listed, for example the default 0 after
    // a failed grant, the last row does, and an empty list leaves no current row.
    const int at = int(p.ids.indexOf(locateId));
    if (at >= 0)
        p.grid->setCurrentRow(at);
    else if (!p.ids.isEmpty())
        p.grid->setCurrentRow(int(p.ids.size()) - 1);
}

void DataScopeWindow::add()
{
    const int tab = tabs_->currentIndex();
    const QString kind = pages_.at(tab).kind;
    std::optional<qint64> chosen;
    if (kind == ScopeKind::Warehouse)
        chosen = ChooseWarehouse(this);
    else if (kind == ScopeKind::Item)
        chosen = ChooseItemNode(this);
    else
        chosen = ChooseUnitNode(this);
    if (!chosen)
        return;
    qint64 id = 0;
    Guarded(this, [&] {
        Database& db = *App().db;
        if (kind == ScopeKind::Warehouse)
            id = GrantWarehouse(db, App().session, userId_, *chosen);
        else if (kind == ScopeKind::Item)
            id = GrantItemGroup(db, App().session, userId_, *chosen);
        else
            id = GrantUnitGroup(db, App().session, userId_, *chosen);
    });
    // When granting fails, id stays 0 and the tab is still reloaded, with its last row made
    // current.
    reload(tab, id);
}

void DataScopeWindow::remove()
{
    Page& p = pages_[tabs_->currentIndex()];
    const int row = p.grid->currentRow();
    // No current row (-1) or a row without a matching id leaves everything as it is.
    if (row < 0 || row >= p.ids.size())
        return;
    if (!Guarded(this, [&] { DeleteScopeGrant(*App().db, App().session, p.ids.at(row)); }))
        return;
    // The row is dropped locally instead of reloading, removing it from ids and the model together
    // so they stay aligned.
    p.ids.removeAt(row);
    p.grid->model()->removeRowAt(row);
}

void OpenDataScope(QWidget* parent, qint64 userId)
{
    DataScopeWindow w(parent, userId);
    w.exec();
}

}  // namespace hl
