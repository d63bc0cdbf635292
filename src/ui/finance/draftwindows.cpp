/*
 * Two list windows over the finance core. Both load a list query into a grid that carries the
 * row's id and document kind, and both pass that pair to the core's approve, cancel or delete
 * calls. A call that goes through, checked by Guarded and by the answer the core gives, reads the
 * list again and puts the cursor back near where it was. Opening a row goes through
 * DocumentRegistry: modally when the kind has a modal window, otherwise in a tab. Only a modal OK
 * counts as a change. The registered commands host each window before filling it. The tour builds
 * them top-level and keeps them alive when closed.
 */
#include "finance/draftwindows.h"

#include "common/fieldfactory.h"
#include "common/appcontext.h"
#include "common/buttonpermissions.h"
#include "common/commands.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/messages.h"
#include "data/documents.h"
#include "data/toolkit.h"
#include "finance/drafts.h"
#include "finance/financewindows.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>

namespace hl {

namespace {

const QString kId = QStringLiteral("id");
const QString kKind = QStringLiteral("djlx");
const QString kTick = QStringLiteral("chk");
// The exact answer the core gives on success. Any other non-empty answer is shown but stops the
// list from being read again.
const QString kDone = QStringLiteral("处理成功");

// Opens the document of a row: modal when its kind has a modal window (the
// caller reloads afterwards), in a tab otherwise. True when a modal window
// closed with OK.
bool openDocument(int kind, qint64 id, OpenMode mode)
{
    DocumentRegistry& r = DocumentRegistry::instance();
    if (r.hasModal(kind))
        return r.OpenDocument(*App().db, kind, id, mode);
    // The tab is still open when this returns, so nothing is known to have changed, and
    // JournalWindow::edit does not search again.
    r.OpenDocumentInTab(*App().db, kind, id);
    return false;
}

// Shows what a dispatching action answered: success as "提示", a kind the
// action does not handle as a notice.
bool reportResult(QWidget* parent, const QString& result)
{
    // An empty answer means done with nothing to say. For example, "" gives true silently, kDone
    // shows the notice and gives true, and any other text shows the notice and gives false.
    if (result.isEmpty())
        return true;
    ShowInfo(parent, result);
    return result == kDone;
}

// Runs a dispatching action on the row and shows its answer; true when it
// went through and the list is to be read again.
bool runOnRow(QWidget* parent, qint64 id, const std::function<QString()>& action)
{
    // An id of 0 is what currentValue yields for an empty list or a non-numeric cell, so it counts
    // as "no row".
    if (id == 0 || !HasApp())
        return false;
    QString result;
    // The answer is reported only after Guarded let the action through; a failed action returns
    // false without a second notice.
    return Guarded(parent, [&] { result = action(); }) && reportResult(parent, result);
}

}  // namespace

// ---- 业务草稿 ----------------------------------------------------------------

DraftsWindow::DraftsWindow(QWidget* parent) : HostedWindow(QStringLiteral("Tfrm_djcgxx"), QStringLiteral("业务草稿"), parent)
{
    setWindowTitle(caption());
    setMinimumSize(860, 480);

    auto* buttons = new ButtonRow(this);
    QPushButton* approve = buttons->add(QStringLiteral("sh"), QStringLiteral("审核"));
    QPushButton* edit = buttons->add(QStringLiteral("bj"), QStringLiteral("编辑.&E"));
    QPushButton* del = buttons->add(QStringLiteral("sc"), QStringLiteral("删除"));
    QPushButton* refresh = buttons->add(QStringLiteral("sx"), QStringLiteral("刷新"));
    QPushButton* quit = buttons->addRight(QStringLiteral("tc"), QStringLiteral("退出.&Q"));
    // The core checks the operator's right on the document's kind again.
    ProtectButtons(this, {approve, del});

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    // The id and kind columns are loaded only so currentId and currentKind can read them; they are
    // hidden below.
    grid_->setColumns({{QStringLiteral("djbh"), QStringLiteral("单据编号"), 130},
                       {QStringLiteral("djlxmc"), QStringLiteral("单据类型"), 90},
                       {QStringLiteral("dw_no"), QStringLiteral("单位编号"), 90},
                       {QStringLiteral("dw_mc"), QStringLiteral("单位名称"), 180},
                       {QStringLiteral("djrq"), QStringLiteral("登记日期"), 90},
                       {QStringLiteral("bz"), QStringLiteral("备注"), 160},
                       {QStringLiteral("zdr"), QStringLiteral("制单员"), 80},
                       {kId, kId, 50},
                       {kKind, kKind, 50}});
    grid_->hideColumns({kId, kKind});
    setSettingsGrid(grid_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(grid_, 1);

    connect(approve, &QPushButton::clicked, this, &DraftsWindow::approve);
    connect(edit, &QPushButton::clicked, this, &DraftsWindow::edit);
    connect(del, &QPushButton::clicked, this, &DraftsWindow::remove);
    connect(refresh, &QPushButton::clicked, this, &DraftsWindow::reload);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    // Activating a row behaves like the edit button.
    connect(grid_, &DataGrid::rowActivated, this, [this](int) { this->edit(); });
}

// Both read from the current row; with no current row or a non-numeric cell they give 0.
int DraftsWindow::currentKind() const { return grid_->currentValue(kKind).toInt(); }
qint64 DraftsWindow::currentId() const { return grid_->currentValue(kId).toLongLong(); }

void DraftsWindow::reload()
{
    if (!HasApp())
        return;
    Guarded(this, [&] {
        const ListQuery q = DraftsQuery(App().session);
        grid_->load(*App().db, q.sql, q.values);
    });
    // Like a data set, the list always has a current row when it has rows.
    if (grid_->currentRow() < 0 && !grid_->isEmpty())
        grid_->setCurrentRow(0);
}

void DraftsWindow::approve()
{
    const qint64 id = currentId();
    const int kind = currentKind();
    // The lambda runs only when runOnRow has checked that id is not 0 and the app exists.
    if (runOnRow(this, id, [&] { return ApproveDraft(*App().db, App().session, kind, id); }))
        reload();
}

void DraftsWindow::edit()
{
    if (!HasApp())
        return;
    const qint64 id = currentId();
    if (id == 0) {
        ShowInfo(this, QStringLiteral("没有要编辑的单据"));
        return;
    }
    const int kind = currentKind();
    // The list is read again whatever the window answered, and the same id is sought again. The
    // cursor then follows the document even if its position in the list changed.
    Guarded(this, [&] { openDocument(kind, id, OpenMode::Edit); });
    reload();
    Guarded(this, [&] { grid_->locate(kId, id); });
}

void DraftsWindow::remove()
{
    const qint64 id = currentId();
    if (id == 0 || !HasApp() || !Confirm(this, QStringLiteral("删除当前记录吗?")))
        return;
    const int kind = currentKind();
    // The position is kept before the reload. If row 5 is deleted from 6 rows, min(5, 4) puts the
    // cursor on the new last row 4.
    const int row = grid_->currentRow();
    QString result;
    // Unlike approve, any answer from the core still reloads the list. A non-empty answer is shown
    // only afterwards, once the cursor is placed.
    if (!Guarded(this, [&] { result = DeleteDraftOrJournalEntry(*App().db, App().session, kind, id); }))
        return;
    reload();
    Guarded(this, [&] { grid_->setCurrentRow(std::min(row, grid_->rowCount() - 1)); });
    if (!result.isEmpty())
        ShowInfo(this, result);
}

// ---- 经营历程 ----------------------------------------------------------------

JournalWindow::JournalWindow(QWidget* parent) : HostedWindow(QStringLiteral("Tfrm_jylc"), QStringLiteral("经营历程"), parent)
{
    setWindowTitle(caption());
    setMinimumSize(960, 520);

    auto* buttons = new ButtonRow(this);
    QPushButton* find = buttons->add(QStringLiteral("cz"), QStringLiteral("查找"));
    QPushButton* cancel = buttons->add(QStringLiteral("fs"), QStringLiteral("反审"));
    QPushButton* del = buttons->add(QStringLiteral("sc"), QStringLiteral("删除"));
    QPushButton* edit = buttons->add(QStringLiteral("bj"), QStringLiteral("编辑.&E"));
    QPushButton* print = buttons->add(QStringLiteral("dy"), QStringLiteral("打印"));
    QPushButton* quit = buttons->addRight(QStringLiteral("tc"), QStringLiteral("退出.&Q"));
    // The hidden "收货": a right of its own; its pop-up entry follows it.
    QPushButton* received = MakeButton(this, QStringLiteral("shzt"), QStringLiteral("收货"));
    received->hide();
    ProtectButtons(this, {cancel, del, print, received});

    // The server's date is used when there is an app, so the default range runs from the server
    // month's first day to the server's today.
    const QDate today = HasApp() ? App().db->serverDate() : QDate::currentDate();
    from_ = MakeDateField(this, QStringLiteral("rq1"), TKVRTOOL::MonthStartOf(today));
    to_ = MakeDateField(this, QStringLiteral("rq2"), today);
    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("djlx"));
    // Item data 0 stands for every kind, and each other item carries its code. JournalQuery
    // receives currentData, not the visible text.
    kind_->addItem(QStringLiteral("全部"), 0);
    for (const JournalKind& k : JournalKinds())
        kind_->addItem(QString::number(k.code) + QLatin1Char(' ') + k.name, k.code);
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("dwmc"));
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("日期："), this));
    filters->addWidget(from_);
    filters->addWidget(new QLabel(QStringLiteral("到"), this));
    filters->addWidget(to_);
    filters->addWidget(new QLabel(QStringLiteral("单据类型："), this));
    filters->addWidget(kind_);
    filters->addWidget(new QLabel(QStringLiteral("单位名称、联系人："), this));
    filters->addWidget(text_, 1);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setColumns({{kId, QStringLiteral("ID"), 50},
                       {QStringLiteral("djbh"), QStringLiteral("单据编号"), 130},
                       {QStringLiteral("lxmc"), QStringLiteral("单据类型"), 90},
                       {QStringLiteral("dw_no"), QStringLiteral("单位编号"), 90},
                       {QStringLiteral("dw_mc"), QStringLiteral("单位名称"), 180},
                       {QStringLiteral("djrq"), QStringLiteral("登记日期"), 90},
                       {QStringLiteral("zdr"), QStringLiteral("制单员"), 80},
                       {QStringLiteral("bz"), QStringLiteral("备注"), 160},
                       {kTick, QStringLiteral("选择"), 40, false, false, true},
                       {kKind, kKind, 50}});
    grid_->hideColumns({kKind});
    grid_->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    setSettingsGrid(grid_);

    menu_ = new QMenu(this);
    menu_->addAction(QStringLiteral("只显示打勾"), this, &JournalWindow::showTickedOnly);
    menu_->addAction(QStringLiteral("复制到查询栏"), this, &JournalWindow::copyToSearch);
    received_ = menu_->addAction(QStringLiteral("收货"), this, &JournalWindow::toggleReceived);
    // Read after ProtectButtons has decided the hidden button's state. Without that right, the
    // pop-up entry is both invisible and disabled.
    received_->setVisible(received->isEnabled());
    received_->setEnabled(received->isEnabled());

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(filters);
    layout->addWidget(grid_, 1);

    connect(find, &QPushButton::clicked, this, &JournalWindow::search);
    connect(text_, &QLineEdit::returnPressed, this, &JournalWindow::search);
    // A kind change searches at once. Date changes wait for the find button or Enter in the text
    // field.
    connect(kind_, &QComboBox::currentIndexChanged, this, [this](int) { search(); });
    connect(cancel, &QPushButton::clicked, this, &JournalWindow::cancelApproval);
    connect(del, &QPushButton::clicked, this, &JournalWindow::remove);
    connect(edit, &QPushButton::clicked, this, &JournalWindow::edit);
    connect(print, &QPushButton::clicked, this, &JournalWindow::printList);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    connect(grid_, &DataGrid::rowActivated, this, [this](int) { this->edit(); });
    connect(grid_->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { menu_->exec(grid_->view()->viewport()->mapToGlobal(p)); });
    // The tick is the operator's choice of rows, kept in the list only.
    connect(grid_->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        const int column = grid_->model()->fieldIndex(kTick);
        // The view index is mapped through modelRow before it is used. Clicks on other columns or
        // unmapped rows are ignored.
        const int row = grid_->modelRow(index);
        if (index.column() != column || row < 0)
            return;
        GridModel* m = grid_->model();
        // Any non-zero tick becomes 0 and anything else becomes 1. Only 0 and 1 are ever written,
        // which showTickedOnly's test for exactly 1 relies on.
        m->setRaw(row, column, m->raw(row, column).toInt() != 0 ? 0 : 1);
    });
}

int JournalWindow::currentKind() const { return grid_->currentValue(kKind).toInt(); }
qint64 JournalWindow::currentId() const { return grid_->currentValue(kId).toLongLong(); }

void JournalWindow::search()
{
    if (!HasApp())
        return;
    // Loading and fetchAll share one guard. If either fails, the cursor is not moved.
    const bool ok = Guarded(this, [&] {
        const ListQuery q = JournalQuery(App().session, from_->date(), to_->date(), kind_->currentData().toInt(), text_->text());
        grid_->load(*App().db, q.sql, q.values);
        grid_->fetchAll();
    });
    if (!ok)
        return;
    if (!grid_->isEmpty())
        grid_->setCurrentRow(grid_->model()->rowCount() - 1);
}

void JournalWindow::cancelApproval()
{
    const qint64 id = currentId();
    const int kind = currentKind();
    // A cancelled approval is seen by searching again with the filters as they stand.
    if (runOnRow(this, id, [&] { return CancelJournalEntry(*App().db, App().session, kind, id); }))
        search();
}

void JournalWindow::remove()
{
    const qint64 id = currentId();
    if (id == 0 || !HasApp() || !Confirm(this, QStringLiteral("删除当前记录吗?")))
        return;
    const int kind = currentKind();
    const int row = grid_->currentRow();
    // Here the core's answer is not shown. The fixed notice at the end follows any delete that
    // Guarded let through.
    if (!Guarded(this, [&] { DeleteDraftOrJournalEntry(*App().db, App().session, kind, id); }))
        return;
    search();
    Guarded(this, [&] { grid_->setCurrentRow(std::min(row, grid_->rowCount() - 1)); });
    ShowInfo(this, QStringLiteral("删除成功!!!"));
}

void JournalWindow::edit()
{
    if (!HasApp())
        return;
    const qint64 id = currentId();
    if (id == 0) {
        ShowInfo(this, QStringLiteral("没有要编辑的单据"));
        return;
    }
    const int kind = currentKind();
    bool changed = false;
    // View mode is used. Only a modal window closed with OK triggers a new search and relocation;
    // a tab never does.
    Guarded(this, [&] { changed = openDocument(kind, id, OpenMode::View); });
    if (changed) {
        search();
        Guarded(this, [&] { grid_->locate(kId, id); });
    }
}

void JournalWindow::printList() { grid_->printWithPreview(this, QStringLiteral("经营历程打印")); }

void JournalWindow::showTickedOnly()
{
    // Every row is fetched first so that ticks on rows not yet fetched are not left out.
    if (!Guarded(this, [&] { grid_->fetchAll(); }))
        return;
    const GridModel* m = grid_->model();
    const int tick = m->fieldIndex(kTick);
    QList<QVariantList> ticked;
    for (int r = 0; r < m->rowCount(); ++r) {
        // Only a tick of exactly 1 keeps the row.
        if (m->raw(r, tick).toInt() != 1)
            continue;
        QVariantList row;
        for (int c = 0; c < m->columnCount(); ++c)
            row << m->raw(r, c);
        ticked << row;
    }
    // The grid now holds only the ticked copies, tick column included. search() brings back the
    // full list.
    grid_->setRows(ticked);
}

void JournalWindow::copyToSearch()
{
    if (grid_->currentRow() >= 0)
        text_->setText(grid_->currentValue(QStringLiteral("dw_mc")).toString());
}

void JournalWindow::toggleReceived()
{
    const qint64 id = currentId();
    if (id == 0 || !HasApp())
        return;
    QString result;
    // The answer is shown whatever it is, and the list is not read again.
    if (Guarded(this, [&] { result = ToggleDeliveryReceived(*App().db, App().session, id); }))
        ShowInfo(this, result);
}

// ---- commands and tour ------------------------------------------------------

void RegisterDraftWindows()
{
    RegisterCommand(QStringLiteral("act_dsdj_ok"), [] {
        if (!HasApp())
            return;
        auto* w = new DraftsWindow;
        // The window is filled only when HostWindow took it.
        if (HostWindow(w))
            w->reload();
    });
    RegisterCommand(QStringLiteral("act_jylc_ok"), [] {
        if (!HasApp())
            return;
        auto* w = new JournalWindow;
        if (HostWindow(w))
            w->search();
    });
}

QList<QWidget*> CreateDraftWindowsForTour(QWidget*)
{
    // Top-level here: hosted they would live in a tab.
    auto* drafts = new DraftsWindow;
    // Without delete-on-close a closed tour window survives, so the caller that owns it can still
    // delete it.
    drafts->setAttribute(Qt::WA_DeleteOnClose, false);
    drafts->resize(1000, 520);
    drafts->reload();
    auto* journal = new JournalWindow;
    journal->setAttribute(Qt::WA_DeleteOnClose, false);
    journal->resize(1100, 560);
    // The demo's approved documents, whatever month they fall in.
    journal->fromField()->setDate(journal->toField()->date().addYears(-5));
    journal->search();
    return {drafts, journal};
}

}  // namespace hl
