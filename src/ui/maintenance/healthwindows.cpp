/*
 * Runs every data check through RunHealthCheck, keeps the breaches it returns in breaches_, and
 * shows them twice: one row per check with its count in the upper grid, and one row per breach in
 * the lower grid. The lower grid's hidden index column holds each breach's position in breaches_,
 * so currentBreach can lead from the current row back to its breach whatever order the grid shows.
 * Repair runs the repair of a breach's kind and then the whole check again, and open goes through
 * the document registry. The registered commands open this window and run two standalone repairs
 * inside a wait scope.
 */
#include "maintenance/healthwindows.h"

#include "common/appcontext.h"
#include "common/commands.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/messages.h"
#include "data/database.h"
#include "data/documents.h"
#include "maintenance/maintenancewindows.h"
#include "maintenance/repair.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

namespace {

// kIndex is the hidden column carrying each breach's position in breaches_; kCheck is the
// check-name column of both grids, which the locate from the upper grid relies on.
const QString kIndex = QStringLiteral("idx");
const QString kCheck = QStringLiteral("check");

}  // namespace

HealthWindow::HealthWindow(QWidget* parent) : HostedWindow(QStringLiteral("Tfrm_sjtj"), QStringLiteral("数据体检"), parent)
{
    setWindowTitle(caption());
    setMinimumSize(900, 520);

    auto* buttons = new ButtonRow(this);
    QPushButton* start = buttons->add(QStringLiteral("kstj"), QStringLiteral("开始体检"));
    repair_ = buttons->add(QStringLiteral("xf"), QStringLiteral("修复"));
    open_ = buttons->add(QStringLiteral("dydj"), QStringLiteral("调阅单据"));
    QPushButton* print = buttons->add(QStringLiteral("dy"), QStringLiteral("打印"));
    QPushButton* xls = buttons->add(QStringLiteral("dc"), QStringLiteral("导出Excel"));
    QPushButton* quit = buttons->addRight(QStringLiteral("tc"), QStringLiteral("退出.&Q"));

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("summary"));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    // A range of 0 to 1 at value 0 reads "0/1" until a check runs; the progress callback sets the
    // real range at each step.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    progress_->setFormat(QStringLiteral("%v/%m"));
    progress_->setMaximumWidth(260);
    auto* status = new QHBoxLayout;
    status->addWidget(summary_, 1);
    status->addWidget(progress_);

    checks_ = new DataGrid(this);
    checks_->setObjectName(QStringLiteral("checks"));
    checks_->setColumns({{kCheck, QStringLiteral("检查项目"), 260},
                         {QStringLiteral("count"), QStringLiteral("问题数"), 70},
                         {QStringLiteral("repair"), QStringLiteral("修复方法"), 120}});

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setColumns({{kCheck, QStringLiteral("检查项目"), 200},
                       {QStringLiteral("detail"), QStringLiteral("明细"), 420},
                       {QStringLiteral("docid"), QStringLiteral("单据号/ID"), 90},
                       {QStringLiteral("repair"), QStringLiteral("修复方法"), 100},
                       {kIndex, kIndex, 40}});
    // Hidden because only currentBreach reads it.
    grid_->hideColumns({kIndex});
    setSettingsGrid(grid_);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(checks_);
    split->addWidget(grid_);
    // Every check in sight above its breaches.
    split->setSizes({220, 300});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(status);
    layout->addWidget(split, 1);

    connect(start, &QPushButton::clicked, this, &HealthWindow::runCheck);
    connect(repair_, &QPushButton::clicked, this, &HealthWindow::repairCurrent);
    connect(open_, &QPushButton::clicked, this, &HealthWindow::openCurrent);
    connect(print, &QPushButton::clicked, this, [this] { grid_->printWithPreview(this, QStringLiteral("数据体检")); });
    connect(xls, &QPushButton::clicked, this, [this] { grid_->exportWithDialog(this); });
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    connect(grid_, &DataGrid::rowActivated, this, [this](int) { openCurrent(); });
    connect(grid_, &DataGrid::currentRowChanged, this, [this](int) { updateButtons(); });
    // A check of the summary leads to its first breach.
    connect(checks_, &DataGrid::currentRowChanged, this, [this](int row) {
        // The row is -1 when the upper grid has no current row, and then there is nothing to
        // locate.
        if (row >= 0)
            grid_->locate(kCheck, checks_->value(row, kCheck));
    });
    // An empty list fills the upper grid with every known check at count 0; the summary is then
    // replaced, since showBreaches would report the data as sound in green.
    showBreaches({});
    summary_->setText(QStringLiteral("请点击“开始体检”"));
    summary_->setStyleSheet(QString());
}

void HealthWindow::runCheck()
{
    if (!HasApp())
        return;
    QList<HealthBreach> found;
    const bool ok = Guarded(this, [&] {
        found = RunHealthCheck(*App().db, [this](int done, int total, const QString& check) {
            progress_->setRange(0, total);
            progress_->setValue(done);
            summary_->setText(QStringLiteral("正在检查：") + check);
            // The window repaints and shows its progress, but clicks and keys wait, so no second
            // check or repair can start during the run.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    });
    // The bar is filled whether the check finished or threw, so it never stays part-way.
    progress_->setValue(progress_->maximum());
    // On failure, breaches_ and both grids keep the previous run's list; only the summary says the
    // check did not complete.
    if (!ok) {
        summary_->setText(QStringLiteral("体检未完成"));
        return;
    }
    showBreaches(found);
}

void HealthWindow::showBreaches(const QList<HealthBreach>& breaches)
{
    breaches_ = breaches;
    QList<QVariantList> rows;
    QMap<QString, int> counts;
    for (int i = 0; i < breaches_.size(); ++i) {
        const HealthBreach& b = breaches_.at(i);
        // Counts are keyed by check name, so several breaches of one check add up to one count.
        counts[b.check] += 1;
        // A document id of 0 or below shows as blank, not as 0.
        rows << QVariantList{b.check, b.detail, b.documentId > 0 ? QVariant(b.documentId) : QVariant(QString()),
                             HealthRepairName(b.repair), i};
    }
    grid_->setRows(rows);

    // Every check with its count, so that a sound check shows it was run.
    QList<QVariantList> checkRows;
    QStringList listed;
    for (const HealthCheckInfo& c : HealthChecks()) {
        checkRows << QVariantList{c.name, counts.value(c.name), HealthRepairName(c.repair)};
        listed << c.name;
    }
    // Checks that breaches name but HealthChecks() does not list are added with their count and no
    // repair name, so no breach is missing from the summary. For example, breaches "A", "A", "X"
    // with A and B listed give the rows A 2, B 0, X 1.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (!listed.contains(it.key()))
            checkRows << QVariantList{it.key(), it.value(), QString()};
    checks_->setRows(checkRows);

    if (breaches_.isEmpty()) {
        summary_->setText(QStringLiteral("数据正常"));
        summary_->setStyleSheet(QStringLiteral("QLabel { color: #1a7f37; font-weight: bold; }"));
    } else {
        summary_->setText(QStringLiteral("发现 %1 处问题，涉及 %2 个检查项目").arg(breaches_.size()).arg(counts.size()));
        summary_->setStyleSheet(QStringLiteral("QLabel { color: #c62828; font-weight: bold; }"));
    }
    // Selecting the first row fires currentRowChanged and so updateButtons; the explicit call
    // after it covers the empty list.
    if (!grid_->isEmpty())
        grid_->setCurrentRow(0);
    updateButtons();
}

const HealthBreach* HealthWindow::currentBreach() const
{
    if (grid_->currentRow() < 0)
        return nullptr;
    // The stored index is bounds-checked, so a blank or out-of-range value gives nullptr rather
    // than a wrong breach.
    const int i = grid_->currentValue(kIndex).toInt();
    return i >= 0 && i < breaches_.size() ? &breaches_.at(i) : nullptr;
}

void HealthWindow::updateButtons()
{
    const HealthBreach* b = currentBreach();
    // Repair is enabled only for a breach whose kind has a repair, and open only when the breach
    // has both a document kind and a positive id.
    repair_->setEnabled(b && b->repair != HealthRepair::None);
    open_->setEnabled(b && b->documentKind != 0 && b->documentId > 0);
}

void HealthWindow::repairCurrent()
{
    const HealthBreach* b = currentBreach();
    if (!b || !HasApp())
        return;
    if (b->repair == HealthRepair::None) {
        ShowInfo(this, QStringLiteral("此类问题需人工处理"));
        return;
    }
    // Kept by value because b points into breaches_, which the runCheck after a successful repair
    // replaces.
    const HealthRepair repair = b->repair;
    const QString question = QStringLiteral("将运行“%1”修复“%2”类问题，确定吗？").arg(HealthRepairName(repair), b->check);
    if (!Confirm(this, question))
        return;
    const bool ok = Guarded(this, [&] {
        WaitScope wait(QStringLiteral("正在修复数据"));
        RunHealthRepair(*App().db, App().session, repair);
    });
    // The check runs again only after a successful repair, so the list shows what is left.
    if (ok)
        runCheck();
}

void HealthWindow::openCurrent()
{
    const HealthBreach* b = currentBreach();
    if (!b || !HasApp())
        return;
    // Copied so the lambda does not depend on a pointer into breaches_.
    const HealthBreach breach = *b;
    Guarded(this, [&] {
        const int kind = breach.documentKind;
        DocumentRegistry& r = DocumentRegistry::instance();
        // A kind of 0, or a kind with neither a tab nor a modal window registered, gets a message
        // instead.
        if (kind == 0 || !(r.hasTab(kind) || r.hasModal(kind))) {
            ShowInfo(this, QStringLiteral("此项没有可调阅的单据"));
            return;
        }
        // The modal window is preferred when one is registered and opens in view mode; otherwise
        // the document opens in a tab.
        if (r.hasModal(kind))
            r.OpenDocument(*App().db, kind, breach.documentId, OpenMode::View);
        else
            r.OpenDocumentInTab(*App().db, kind, breach.documentId);
    });
}

// ---- commands and tour ------------------------------------------------------

void RegisterHealthWindows()
{
    RegisterCommand(QStringLiteral("act_sjxf_ok"), [] {
        if (!HasApp())
            return;
        const bool ok = Guarded(MainWidget(), [] {
            WaitScope wait(QStringLiteral("正在处理，请稍候!!!"));
            RepairData(*App().db, App().session);
        });
        if (ok)
            ShowInfo(MainWidget(), QStringLiteral("数据修复完成"));
    });
    RegisterCommand(QStringLiteral("act_wh_ok"), [] {
        if (!HasApp())
            return;
        int count = 0;
        const bool ok = Guarded(MainWidget(), [&] {
            WaitScope wait(QStringLiteral("正在修复数据"));
            // The number of documents processed is kept for the message.
            count = MaintainApprovalRegisters(*App().db, App().session);
        });
        if (ok)
            ShowInfo(MainWidget(), QStringLiteral("维护完成，共处理 %1 张单据").arg(count));
    });
    RegisterCommand(QStringLiteral("act_sjtj_ok"), [] {
        if (!HasApp())
            return;
        auto* w = new HealthWindow;
        // The check starts only when HostWindow returns true.
        if (HostWindow(w))
            w->runCheck();
    });
}

QList<QWidget*> CreateHealthWindowsForTour(QWidget*)
{
    // Top-level here: hosted it would live in a tab.
    auto* sound = new HealthWindow;
    // Kept alive after closing so the tour can still use it.
    sound->setAttribute(Qt::WA_DeleteOnClose, false);
    sound->setObjectName(QStringLiteral("Tfrm_sjtj_sound"));
    sound->resize(1000, 560);
    sound->runCheck();
    return {sound};
}

}  // namespace hl
