/*
 * A modal dialog that lists month-closing periods and lets the user add, edit, close, reopen and
 * delete them. Each grid row lines up by index with ids_ and versions_, and reload rebuilds all
 * three together from Periods. The date fields and editId_ decide the mode: 0 means a new period,
 * otherwise the id being edited. save sends editId_ and editVersion_ to SavePeriod. Close, reopen
 * and delete act on the selected row's id.
 */
#include "security/monthclosingwindow.h"

#include "common/appcontext.h"
#include "common/dialogbuttons.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "data/database.h"
#include "security/securitywindows.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

MonthClosingWindow::MonthClosingWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_yjgl"));
    setWindowTitle(QStringLiteral("月结"));
    setMinimumSize(620, 420);

    auto dateEdit = [&](const char* name) {
        auto* e = new QDateEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return e;
    };
    start_ = dateEdit("ksrq");
    end_ = dateEdit("jsrq");
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("zt"));
    auto* fields = new QHBoxLayout;
    fields->addWidget(new QLabel(QStringLiteral("开始日期："), this));
    fields->addWidget(start_);
    fields->addSpacing(16);
    fields->addWidget(new QLabel(QStringLiteral("结束日期："), this));
    fields->addWidget(end_);
    fields->addSpacing(16);
    fields->addWidget(status_);
    fields->addStretch();

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setColumns({GridColumn{QStringLiteral("ksrq"), QStringLiteral("开始日期"), 120},
                       GridColumn{QStringLiteral("jsrq"), QStringLiteral("结束日期"), 120},
                       GridColumn{QStringLiteral("djzt"), QStringLiteral("状态"), 80}});

    auto* buttons = new ButtonRow(this);
    QPushButton* add = buttons->add(QStringLiteral("xz"), QStringLiteral("新增"));
    QPushButton* edit = buttons->add(QStringLiteral("bj"), QStringLiteral("编辑"));
    QPushButton* save = buttons->add(QStringLiteral("bc"), QStringLiteral("保存"));
    QPushButton* close = buttons->add(QStringLiteral("sh"), QStringLiteral("审核"));
    QPushButton* reopen = buttons->add(QStringLiteral("fs"), QStringLiteral("反审"));
    QPushButton* del = buttons->add(QStringLiteral("sc"), QStringLiteral("删除"));
    QPushButton* quit = buttons->addRight(QStringLiteral("gb"), QStringLiteral("关闭"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &MonthClosingWindow::newPeriod);
    connect(edit, &QPushButton::clicked, this, &MonthClosingWindow::editPeriod);
    connect(grid_, &DataGrid::rowActivated, this, [this](int) { editPeriod(); });
    connect(save, &QPushButton::clicked, this, &MonthClosingWindow::save);
    connect(close, &QPushButton::clicked, this, &MonthClosingWindow::closePeriod);
    connect(reopen, &QPushButton::clicked, this, &MonthClosingWindow::reopenPeriod);
    connect(del, &QPushButton::clicked, this, &MonthClosingWindow::deletePeriod);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    // Starts in new mode with today's dates. Then it loads the list. With nothing selected yet,
    // locateId resolves to 0, so the last period is selected: with 3 periods, indexOf(0) is -1 and
    // row 2 is chosen.
    newPeriod();
    reload();
}

qint64 MonthClosingWindow::currentId() const
{
    const int row = grid_->currentRow();
    // Returns 0 when no row is selected or the row has no id. Callers take 0 to mean there is
    // nothing to act on.
    return row >= 0 && row < ids_.size() ? ids_.at(row) : 0;
}

void MonthClosingWindow::showMode()
{
    status_->setText(QStringLiteral("状态：") + (editId_ ? QStringLiteral("编辑") : QStringLiteral("新增")));
}

void MonthClosingWindow::reload(qint64 locateId)
{
    // Without an explicit target, the row selected before the reload is selected again if it still
    // exists.
    if (!locateId)
        locateId = currentId();
    QList<Period> periods;
    // On failure, the grid, ids_ and versions_ are left as they were, so they still match each
    // other.
    if (!Guarded(this, [&] { periods = Periods(*App().db); }))
        return;
    QList<QVariantList> rows;
    ids_.clear();
    versions_.clear();
    for (const Period& p : periods) {
        rows << QVariantList{p.start, p.end, p.status};
        ids_ << p.id;
        versions_ << p.version;
        if (p.id == editId_)
            editVersion_ = p.version;  // a period saved from here goes on from its new version
    }
    grid_->setRows(rows);
    // If the target period is gone, for example deleted elsewhere, the last row is selected
    // instead. An empty list leaves no selection.
    const int at = int(ids_.indexOf(locateId));
    if (at >= 0)
        grid_->setCurrentRow(at);
    else if (!ids_.isEmpty())
        grid_->setCurrentRow(int(ids_.size()) - 1);
}

void MonthClosingWindow::newPeriod()
{
    editId_ = 0;
    QDate today = QDate::currentDate();
    // Without an application context the local date is used. If the server query fails, the local
    // date also stays.
    if (HasApp())
        Guarded(this, [&] { today = App().db->serverDate(); });
    start_->setDate(today);
    end_->setDate(today);
    showMode();
}

void MonthClosingWindow::editPeriod()
{
    const int row = grid_->currentRow();
    if (row < 0 || row >= ids_.size())
        return;
    editId_ = ids_.at(row);
    // Gives -1 if versions_ has no entry for this row.
    editVersion_ = versions_.value(row, -1);
    start_->setDate(grid_->value(row, QStringLiteral("ksrq")).toDate());
    end_->setDate(grid_->value(row, QStringLiteral("jsrq")).toDate());
    showMode();
}

bool MonthClosingWindow::save()
{
    // The mode stays: another "保存" in new mode adds another period.
    qint64 id = 0;
    // In new mode editId_ is 0 and SavePeriod returns the new id. Reloading to that id selects the
    // saved row. In edit mode, reload also picks up the row's new version into editVersion_.
    if (!Guarded(this, [&] { id = SavePeriod(*App().db, App().session, editId_, start_->date(), end_->date(), editVersion_); }))
        return false;
    reload(id);
    return true;
}

bool MonthClosingWindow::closePeriod()
{
    const qint64 id = currentId();
    // When no row is selected (id 0), nothing is sent and false is returned.
    if (!id || !Guarded(this, [&] { ClosePeriod(*App().db, App().session, id); }))
        return false;
    reload(id);
    return true;
}

bool MonthClosingWindow::reopenPeriod()
{
    const qint64 id = currentId();
    if (!id || !Guarded(this, [&] { ReopenPeriod(*App().db, App().session, id); }))
        return false;
    reload(id);
    return true;
}

bool MonthClosingWindow::deletePeriod()
{
    const int row = grid_->currentRow();
    if (row < 0 || row >= ids_.size())
        return false;
    const qint64 id = ids_.at(row);
    if (!Guarded(this, [&] { DeletePeriod(*App().db, App().session, id); }))
        return false;
    // The row is removed in place instead of reloading, so no second query is made and the
    // selection logic of reload is not run.
    ids_.removeAt(row);
    grid_->model()->removeRowAt(row);
    // Returns to new mode if the deleted period was the one being edited, so a later save does not
    // target a deleted id.
    if (editId_ == id)
        newPeriod();
    return true;
}

void OpenMonthClosing(QWidget* parent)
{
    // Runs the dialog modally on the stack; it is destroyed when exec returns.
    MonthClosingWindow w(parent);
    w.exec();
}

}  // namespace hl
