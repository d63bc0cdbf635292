/*
 * Builds the finance report windows: the unit balance summaries, a unit's balance detail, and the
 * sales or purchase statement. A summary grid works as a drill-down (levels_) into groups and
 * units; its "明细账" button opens a BalanceDetailWindow for the chosen unit, and that window opens
 * the source documents of its rows. A window is either hosted in a tab or shown in a modal dialog,
 * and Finish closes it the matching way. The commands registered at the end open these windows,
 * and the tour helpers build them pre-filled and print the statements to PDF.
 */
#include "finance/statementwindows.h"

#include "common/fieldfactory.h"
#include "common/appcontext.h"
#include "common/choosers.h"
#include "common/commands.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/messages.h"
#include "data/database.h"
#include "data/documents.h"
#include "data/error.h"
#include "data/toolkit.h"
#include "finance/financewindows.h"
#include "finance/statements.h"
#include "masterdata/codetree.h"
#include "masterdata/units.h"
#include "print/bandreport.h"
#include "print/printing.h"
#include "reports/printtemplate.h"

#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {


// Closes the window, or the modal dialog it is shown in.
void Finish(QWidget* w)
{
    // ShowWindowModal puts the window into the dialog's layout, which makes the dialog its parent,
    // so rejecting the dialog ends exec(); a hosted window closes itself instead.
    if (auto* dialog = qobject_cast<QDialog*>(w->parentWidget()))
        dialog->reject();
    else
        w->close();
}

// A window either hosted in a tab or shown modal.
void Open(HostedWindow* w, bool modal)
{
    // modal windows run in their own event loop through ShowWindowModal; the others are handed to
    // HostWindow.
    if (modal)
        ShowWindowModal(w);
    else
        HostWindow(w);
}

// Amounts as amounts, whatever type the engine gives a sum of nothing.
void ReadAsAmounts(DataGrid* grid, const QStringList& fields)
{
    // Field indexes are looked up once, when this is called, so it must follow setColumns; a field
    // the grid lacks gives an index outside the row and is skipped below, as with "wfkje1" on the
    // sales statement, which has only "wskje1".
    QList<int> columns;
    for (const QString& f : fields)
        columns << grid->model()->fieldIndex(f);
    // Null cells stay null, so an empty sum still shows as blank rather than 0.
    grid->setRowTransform([columns](QVariantList& row) {
        for (int c : columns)
            if (c >= 0 && c < row.size() && !row.at(c).isNull())
                row[c] = row.at(c).toDouble();
    });
}

// Invoiced summaries read the invoiced ledger; Customers and Suppliers both read the goods ledger.
UnitLedger LedgerOf(BalanceSummaryKind kind) { return kind == BalanceSummaryKind::Invoiced ? UnitLedger::Invoiced : UnitLedger::Goods; }

}  // namespace

// Used both for windows opened modal and for details opened from a modal summary; the window
// becomes a child of the stack dialog and is destroyed with it when this returns.
void ShowWindowModal(HostedWindow* w)
{
    QDialog dialog(MainWidget());
    dialog.setWindowTitle(w->windowTitle());
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(w);
    // The dialog is at least 900×520, larger when the window's minimum size asks for more.
    dialog.resize(w->minimumSize().expandedTo(QSize(900, 520)));
    // Settings are applied before exec() so the grid shows with them, and they are saved only
    // after the dialog has closed.
    w->applySettingsOnce();
    dialog.exec();
    if (w->settingsGrid())
        SaveGridSettingsOf(w->windowName(), w->settingsGrid());
}

// ---- 账款明细 / 应收应付账款 ------------------------------------------------

BalanceSummaryWindow::BalanceSummaryWindow(BalanceSummaryKind kind, QWidget* parent)
    : HostedWindow(kind == BalanceSummaryKind::Invoiced ? QStringLiteral("Tfrm_fpyszk") : QStringLiteral("Tfrm_yszk"),
                   kind == BalanceSummaryKind::Invoiced    ? QStringLiteral("应收应付账款")
                   : kind == BalanceSummaryKind::Suppliers ? QStringLiteral("应付账款汇总表")
                                                           : QStringLiteral("账款明细"),
                   parent),
      kind_(kind)
{
    // Each kind picks its own settings name and caption, so the three summaries keep separate grid
    // settings.
    setWindowTitle(caption());
    setMinimumSize(900, 520);

    auto* buttons = new ButtonRow(this);
    QPushButton* back = buttons->add(QStringLiteral("fh"), QStringLiteral("返回"));
    QPushButton* detail = buttons->add(QStringLiteral("mxz"), QStringLiteral("明细账"));
    QPushButton* print = nullptr;
    QPushButton* design = nullptr;
    // The invoiced summary has no print buttons.
    if (kind_ != BalanceSummaryKind::Invoiced) {
        print = buttons->add(QStringLiteral("dy"), QStringLiteral("打印"));
        design = buttons->add(QStringLiteral("dysj"), QStringLiteral("打印设计"));
    }
    QPushButton* xls = buttons->add(QStringLiteral("dc"), QStringLiteral("导出EXCEL"));

    // Column sums are off for the invoiced summary too.
    const bool sums = kind_ != BalanceSummaryKind::Invoiced;
    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("dbg"));
    grid_->setColumns({{QStringLiteral("dw_sfxj"), QStringLiteral("标志"), 40},
                       {QStringLiteral("id"), QStringLiteral("ID"), 50},
                       {QStringLiteral("dw_no"), QStringLiteral("单位编号"), 100},
                       {QStringLiteral("dw_mc"), QStringLiteral("单位名称"), 200},
                       {QStringLiteral("dw_lxr"), QStringLiteral("联系人"), 80},
                       {QStringLiteral("dw_lxdh"), QStringLiteral("联系电话"), 110},
                       {QStringLiteral("ysje"), QStringLiteral("应收金额"), 110, sums, false, false, 2},
                       {QStringLiteral("yfje"), QStringLiteral("应付金额"), 110, sums, false, false, 2},
                       {QStringLiteral("dw_bcbm"), QStringLiteral("层次编码"), 90}});
    grid_->hideColumns({"dw_bcbm"});
    // Set after setColumns, since ReadAsAmounts looks up the field indexes at once.
    ReadAsAmounts(grid_, {QStringLiteral("ysje"), QStringLiteral("yfje")});
    setSettingsGrid(grid_);
    // The level navigator is given the grid, its mark and code columns and reload as its callback,
    // so it is built after the grid's columns exist.
    levels_.emplace(grid_, QStringLiteral("dw_sfxj"), QStringLiteral("dw_bcbm"), [this] { reload(); }, 6);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(grid_, 1);

    connect(back, &QPushButton::clicked, this, &BalanceSummaryWindow::goBack);
    connect(detail, &QPushButton::clicked, this, [this] { openDetail(); });
    if (print) {
        connect(print, &QPushButton::clicked, this, &BalanceSummaryWindow::print);
        connect(design, &QPushButton::clicked, this, [this] {
            // Design and preview share the "应收账款汇总表" template and the same printData.
            Guarded(this, [&] { PrintWithTemplate(this, QStringLiteral("应收账款汇总表"), printData(), PrintMode::Design); });
        });
    }
    connect(xls, &QPushButton::clicked, this, [this] { grid_->exportWithDialog(this); });
    connect(grid_, &DataGrid::rowActivated, this, &BalanceSummaryWindow::activateRow);
    reload();
}

void BalanceSummaryWindow::reload()
{
    if (!HasApp())
        return;
    // The unit kind filter is "K" for customers, "G" for suppliers and empty for the invoiced
    // summary.
    const QString unitKind = kind_ == BalanceSummaryKind::Customers ? QStringLiteral("K")
        : kind_ == BalanceSummaryKind::Suppliers                    ? QStringLiteral("G")
                                                                    : QString();
    Guarded(this, [&] {
        const ListQuery q = UnitBalanceSummaryQuery(*App().db, App().session, unitKind, level(), LedgerOf(kind_));
        grid_->load(*App().db, q.sql, q.values);
    });
    // After a load with no current row the first row is selected, so openDetail has a row to work
    // on.
    if (grid_->currentRow() < 0 && !grid_->isEmpty())
        grid_->setCurrentRow(0);
}

void BalanceSummaryWindow::activateRow(int modelRow)
{
    // Activation goes one level down; openDetail is the way to leave the summary for a unit.
    if (modelRow >= 0)
        levels_->enter(modelRow);
}

void BalanceSummaryWindow::goBack()
{
    // "返回" goes up one level first; only when leave() reports nothing to go up from does the
    // window close.
    if (!levels_->leave())
        Finish(this);
}

HostedWindow* BalanceSummaryWindow::openDetail(bool show)
{
    const int row = grid_->currentRow();
    if (row < 0 || !HasApp())
        return nullptr;
    // Group rows carry a mark in "dw_sfxj" and have no detail of their own.
    if (IsGroupMark(grid_->value(row, QStringLiteral("dw_sfxj")))) {
        ShowInfo(this, QStringLiteral("请选择单位"));
        return nullptr;
    }
    // The detail is created without a parent; with show false it is returned unshown, which the
    // tour uses to collect it.
    auto* detail = new BalanceDetailWindow(grid_->value(row, QStringLiteral("id")).toLongLong(), LedgerOf(kind_));
    if (show)
        // The invoice detail is modal; the other one too when the summary is.
        Open(detail, modal_ || kind_ == BalanceSummaryKind::Invoiced);
    return detail;
}

PrintData BalanceSummaryWindow::printData()
{
    const QList<QVariantMap> rows = grid_->outputRecords({QStringLiteral("dw_sfxj"), QStringLiteral("dw_no"), QStringLiteral("dw_mc"),
                                                          QStringLiteral("dw_lxr"), QStringLiteral("dw_lxdh"), QStringLiteral("ysje"),
                                                          QStringLiteral("yfje")});
    // The operator's name is left empty when there is no application context.
    return BalanceSummaryPrintData(caption(), ServerToday(), HasApp() ? App().session.name : QString(), rows);
}

void BalanceSummaryWindow::print()
{
    Guarded(this, [&] { PrintWithTemplate(this, QStringLiteral("应收账款汇总表"), printData(), PrintMode::Preview); });
}

// ---- 应收账款明细表 / 应收应付账款明细 ------------------------------------

BalanceDetailWindow::BalanceDetailWindow(qint64 unitId, UnitLedger ledger, QWidget* parent)
    : HostedWindow(ledger == UnitLedger::Invoiced ? QStringLiteral("Tfrm_fpyszkmx") : QStringLiteral("Tfrm_yfzkmx"),
                   ledger == UnitLedger::Invoiced ? QStringLiteral("应收应付账款明细") : QStringLiteral("应收账款明细表"), parent),
      unit_(unitId),
      ledger_(ledger)
{
    // For the goods ledger the title differs from the caption passed to HostedWindow.
    setWindowTitle(ledger == UnitLedger::Invoiced ? caption() : QStringLiteral("应收应付账款明细表"));
    setMinimumSize(860, 480);

    auto* buttons = new ButtonRow(this);
    QPushButton* xls = buttons->add(QStringLiteral("dc"), QStringLiteral("导出EXCEL"));
    QPushButton* back = buttons->addRight(QStringLiteral("fh"), QStringLiteral("返回"));

    auto* unitLabel = new QLabel(this);
    unitLabel->setObjectName(QStringLiteral("dw"));
    // customer_ is set here, before setColumns, so the first captions of "zjje" and "jsje" already
    // match the unit's side.
    if (HasApp())
        Guarded(this, [&] {
            const UnitForm u = LoadUnitForm(*App().db, unit_);
            customer_ = u.kind == UnitKind::Customer;
            unitLabel->setText(QStringLiteral("单位：%1  %2").arg(u.number, u.name));
        });

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("dbg"));
    grid_->setColumns({{QStringLiteral("djbh"), QStringLiteral("单据编号"), 170},
                       {QStringLiteral("djrq"), QStringLiteral("登记日期"), 90},
                       {QStringLiteral("zy"), QStringLiteral("摘要"), 200},
                       {QStringLiteral("zjje"), customer_ ? QStringLiteral("应收金额") : QStringLiteral("已付金额"), 100, false, false, false, 2},
                       {QStringLiteral("jsje"), customer_ ? QStringLiteral("已收金额") : QStringLiteral("应付金额"), 100, false, false, false, 2},
                       {QStringLiteral("ye"), QStringLiteral("余额"), 110, false, false, false, 2},
                       {QStringLiteral("djlx"), QStringLiteral("类型"), 40},
                       {QStringLiteral("djid"), QStringLiteral("单据ID"), 50},
                       {QStringLiteral("autoid"), QStringLiteral("ID"), 50}});
    grid_->hideColumns({"djlx", "djid", "autoid"});
    setSettingsGrid(grid_);
    // Applied once now and again on every show, since the saved grid settings may be applied
    // between the two.
    showSide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(unitLabel);
    layout->addWidget(grid_, 1);

    connect(xls, &QPushButton::clicked, this, [this] { grid_->exportWithDialog(this); });
    connect(back, &QPushButton::clicked, this, [this] { Finish(this); });
    connect(grid_, &DataGrid::rowActivated, this, &BalanceDetailWindow::openDocument);
    reload();
}

void BalanceDetailWindow::showSide()
{
    // The captions of the amounts follow the unit's side, whatever the
    // operator's settings (shared by customers and suppliers) say.
    GridModel* m = grid_->model();
    const int zjje = m->fieldIndex(QStringLiteral("zjje"));
    const int jsje = m->fieldIndex(QStringLiteral("jsje"));
    // Both captions are rewritten in the model, then the whole header is told to repaint.
    m->columnsRef()[zjje].caption = customer_ ? QStringLiteral("应收金额") : QStringLiteral("已付金额");
    m->columnsRef()[jsje].caption = customer_ ? QStringLiteral("已收金额") : QStringLiteral("应付金额");
    emit m->headerDataChanged(Qt::Horizontal, 0, m->columnCount() - 1);
    // A customer: 应收 then 已收; a supplier: 应付 (JSJE) then 已付 (ZJJE).
    QHeaderView* header = grid_->view()->horizontalHeader();
    // Example: "zjje" at visual 3 and "jsje" at visual 4 gives first 3; a customer moves "zjje" to
    // 3 and nothing changes, while a supplier moves "jsje" from 4 to 3, ahead of "zjje".
    const int first = std::min(header->visualIndex(zjje), header->visualIndex(jsje));
    header->moveSection(header->visualIndex(customer_ ? zjje : jsje), first);
}

void BalanceDetailWindow::showEvent(QShowEvent* e)
{
    HostedWindow::showEvent(e);
    // Re-run on each show so captions and order win over settings applied after construction.
    showSide();
}

void BalanceDetailWindow::reload()
{
    if (!HasApp())
        return;
    Guarded(this, [&] {
        const ListQuery q = UnitBalanceDetailQuery(*App().db, App().session, unit_, ledger_);
        grid_->load(*App().db, q.sql, q.values);
        // Every row is fetched so the selection below lands on the last row of the whole result.
        grid_->fetchAll();
    });
    // On the last row: the unit's balance.
    if (!grid_->isEmpty())
        grid_->setCurrentRow(grid_->model()->rowCount() - 1);
}

void BalanceDetailWindow::openDocument(int modelRow)
{
    if (modelRow < 0 || !HasApp())
        return;
    const int kind = grid_->value(modelRow, QStringLiteral("djlx")).toInt();
    const qint64 id = grid_->value(modelRow, QStringLiteral("djid")).toLongLong();
    Guarded(this, [&] {
        DocumentRegistry& registry = DocumentRegistry::instance();
        // A row opens only when its document kind has a registered modal window and a positive
        // document id; other rows show a notice.
        if (!registry.hasModal(kind) || id <= 0)
            ShowInfo(this, QStringLiteral("此行没有可调阅的单据"));
        else
            registry.OpenDocument(*App().db, kind, id, OpenMode::Edit);
    });
}

// ---- 往来对账单管理 / 采购往来对账单管理 ----------------------------------

StatementWindow::StatementWindow(Journal journal, QWidget* parent)
    : HostedWindow(journal == Journal::Sales ? QStringLiteral("Tfrm_wldzd") : QStringLiteral("Tfrm_cgdzd"),
                   journal == Journal::Sales ? QStringLiteral("往来对账单管理") : QStringLiteral("采购往来对账单管理"), parent),
      journal_(journal)
{
    setWindowTitle(caption());
    setMinimumSize(1000, 520);
    // The journal picks both the amount columns and the print template.
    const bool sales = journal_ == Journal::Sales;

    auto* buttons = new ButtonRow(this);
    QPushButton* query = buttons->add(QStringLiteral("cx"), QStringLiteral("查询"));
    QPushButton* preview = buttons->add(QStringLiteral("dyyl"), QStringLiteral("打印预览"));
    QPushButton* design = buttons->add(QStringLiteral("dysj"), QStringLiteral("打印设计"));
    QPushButton* xls = buttons->add(QStringLiteral("dc"), QStringLiteral("导出EXCEL"));
    QPushButton* close = buttons->addRight(QStringLiteral("gb"), QStringLiteral("关闭"));

    // The default range runs from the first of the server's current month to the server's today.
    const QDate today = ServerToday();
    from_ = MakeDateField(this, QStringLiteral("rq1"), TKVRTOOL::MonthStartOf(today));
    to_ = MakeDateField(this, QStringLiteral("rq2"), today);
    unitName_ = new QLineEdit(this);
    unitName_->setObjectName(QStringLiteral("dwmc"));
    unitName_->setMinimumWidth(220);
    auto* pick = new QToolButton(this);
    pick->setObjectName(QStringLiteral("xzdw"));
    pick->setText(QStringLiteral("..."));
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("开始日期："), this));
    filters->addWidget(from_);
    filters->addWidget(new QLabel(QStringLiteral("到"), this));
    filters->addWidget(to_);
    filters->addSpacing(16);
    filters->addWidget(new QLabel(QStringLiteral("单位名称："), this));
    filters->addWidget(unitName_);
    filters->addWidget(pick);
    filters->addStretch(1);

    // Amount columns are 78 wide with two decimals; the "未…" balance columns pass false so they
    // get no column sum.
    auto money = [](const char* field, const char* text, bool sum = true) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(text), 78, sum, false, false, 2};
    };
    QList<GridColumn> columns{{QStringLiteral("djrq"), QStringLiteral("登记日期"), 84},
                              {QStringLiteral("zysm"), QStringLiteral("摘要说明"), 110},
                              {QStringLiteral("wp_no"), QStringLiteral("物品编号"), 80},
                              {QStringLiteral("wp_mc"), QStringLiteral("物品名称"), 110},
                              {QStringLiteral("wp_jldw"), QStringLiteral("计量单位"), 56}};
    if (sales)
        columns << money("fhsl", "发货数量") << money("fhje", "发货金额") << money("thsl", "退货数量") << money("thje", "退货金额")
                << money("skje", "收款金额") << money("yhje", "优惠金额") << money("wskje1", "未收款金额", false);
    else
        columns << money("cgrksl", "采购数量") << money("cgrkje", "采购金额") << money("cgthsl", "退货数量")
                << money("cgthje", "退货金额") << money("fkje", "付款金额") << money("yhje", "优惠金额")
                << money("wfkje1", "未付款金额", false);
    // The invoice columns and the hidden "id" follow the journal's own columns in both journals.
    columns << money("kpje", "开票金额") << money("wkpje1", "未开票金额", false) << GridColumn{QStringLiteral("id"), QStringLiteral("ID"), 50};
    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("dbg"));
    grid_->setColumns(columns);
    grid_->hideColumns({"id"});
    // Both balance fields are passed; the one the journal lacks is skipped by ReadAsAmounts.
    ReadAsAmounts(grid_, {QStringLiteral("wskje1"), QStringLiteral("wfkje1"), QStringLiteral("wkpje1")});
    setSettingsGrid(grid_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(filters);
    layout->addWidget(grid_, 1);

    // The window does not query on opening; a unit must be chosen first.
    connect(query, &QPushButton::clicked, this, [this] { this->query(); });
    connect(preview, &QPushButton::clicked, this, &StatementWindow::print);
    connect(design, &QPushButton::clicked, this, &StatementWindow::design);
    connect(xls, &QPushButton::clicked, this, [this] { grid_->exportWithDialog(this); });
    connect(close, &QPushButton::clicked, this, [this] { Finish(this); });
    connect(pick, &QToolButton::clicked, this, &StatementWindow::chooseUnit);
    connect(unitName_, &QLineEdit::returnPressed, this, &StatementWindow::chooseUnit);
    // A name typed by hand no longer matches the unit chosen.
    connect(unitName_, &QLineEdit::textEdited, this, [this] { unit_ = 0; });
}

QString StatementWindow::templateName() const
{
    // The same names are used by PrintStatementsForTour to load the templates.
    return journal_ == Journal::Sales ? QStringLiteral("往来账款对账单销售") : QStringLiteral("采购往来对账单");
}

void StatementWindow::setUnit(qint64 unitId)
{
    // The id is stored even when it is zero or no application is open; the name is loaded only for
    // a positive id.
    unit_ = unitId;
    if (!HasApp() || unitId <= 0)
        return;
    // setText does not emit textEdited, so filling the name here keeps unit_.
    Guarded(this, [&] { unitName_->setText(LoadUnitForm(*App().db, unitId).name); });
}

void StatementWindow::chooseUnit()
{
    // Sales statements choose among customers, purchase statements among suppliers.
    const QString kind = journal_ == Journal::Sales ? UnitKind::Customer : UnitKind::Supplier;
    // The typed name, trimmed, is handed to the chooser; a result of 0 or less keeps the current
    // unit.
    const qint64 id = ChooseDocumentUnit(this, kind, unitName_->text().trimmed(), true);
    if (id > 0)
        setUnit(id);
}

bool StatementWindow::query()
{
    if (!HasApp())
        return false;
    return Guarded(this, [&] {
        // The unit check runs inside Guarded, before any query is built or loaded.
        RequireStatementUnit(unit_);
        const ListQuery q = journal_ == Journal::Sales ? SalesStatementQuery(unit_, from_->date(), to_->date())
                                                       : PurchaseStatementQuery(unit_, from_->date(), to_->date());
        grid_->load(*App().db, q.sql, q.values);
    });
}

void StatementWindow::print()
{
    if (!HasApp())
        return;
    // data is filled only when the whole lambda completes, so a missing unit or a failed load ends
    // without a preview.
    std::optional<PrintData> data;
    Guarded(this, [&] {
        RequireStatementUnit(unit_);
        data = StatementPrintData(*App().db, journal_ == Journal::Sales, unit_, from_->date(), to_->date(), App().session.name);
    });
    if (data)
        PrintWithTemplate(this, templateName(), *data, PrintMode::Preview);
}

void StatementWindow::design()
{
    if (!HasApp())
        return;
    // Without a unit the designer shows its sample data.
    PrintData data = SamplePrintData(templateName());
    // With a unit, real data replaces the sample; if that lambda does not complete, data keeps the
    // sample.
    if (unit_ > 0)
        Guarded(this, [&] {
            data = StatementPrintData(*App().db, journal_ == Journal::Sales, unit_, from_->date(), to_->date(), App().session.name);
        });
    PrintWithTemplate(this, templateName(), data, PrintMode::Design);
}

// ---- Commands and tour -----------------------------------------------------

void RegisterStatementWindows()
{
    // Only this summary is marked modal, so its "明细账" detail also opens modal through openDetail.
    RegisterCommand(QStringLiteral("act_yszk_ok"), [] {
        if (!HasApp())
            return;
        // The window needs no owner: ShowWindowModal parents it to its stack dialog, which
        // destroys it on return.
        auto* w = new BalanceSummaryWindow(BalanceSummaryKind::Customers);
        w->setModal(true);
        ShowWindowModal(w);
    });
    RegisterCommand(QStringLiteral("act_yfzk_ok"), [] {
        // The other summaries and both statements are hosted in tabs.
        if (HasApp())
            HostWindow(new BalanceSummaryWindow(BalanceSummaryKind::Suppliers));
    });
    RegisterCommand(QStringLiteral("act_yszkfp_ok"), [] {
        if (HasApp())
            HostWindow(new BalanceSummaryWindow(BalanceSummaryKind::Invoiced));
    });
    RegisterCommand(QStringLiteral("act_xsdzd_ok"), [] {
        if (HasApp())
            HostWindow(new StatementWindow(Journal::Sales));
    });
    RegisterCommand(QStringLiteral("act_cgdzd_ok"), [] {
        if (HasApp())
            HostWindow(new StatementWindow(Journal::Purchase));
    });
}

namespace {

// The demo unit of the kind with the most statement rows since 2000.
qint64 BusiestUnit(Database& db, Journal journal)
{
    // A sales statement looks at customers, a purchase statement at suppliers.
    const QString kind = journal == Journal::Sales ? UnitKind::Customer : UnitKind::Supplier;
    qint64 best = 0;
    // Only a unit with more than one row can win; with counts 1, 3 and 3 the first unit with 3
    // rows is kept, since ties do not replace it.
    qsizetype most = 1;  // the brought-forward row alone does not count
    const QDate today = db.serverDate();
    for (const UnitRow& u : ListLeafUnits(db, App().session, kind)) {
        // Each leaf unit's statement is read in full, from 2000-01-01 to the server date.
        const qsizetype n = StatementRows(db, journal, u.id, QDate(2000, 1, 1), today).size();
        if (n > most) {
            most = n;
            best = u.id;
        }
    }
    // Returns 0 when no unit has more than one row.
    return best;
}

template <class W>
W* TourWindow(W* w)
{
    // Delete-on-close is turned off so the collected windows stay with the caller; all get the
    // same size.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1320, 560);
    return w;
}

}  // namespace

QList<QWidget*> CreateStatementWindowsForTour(QWidget*)
{
    if (!HasApp())
        return {};
    QList<QWidget*> out;
    Database& db = *App().db;
    // One summary per kind, each followed by the detail of one unit when one qualifies.
    for (BalanceSummaryKind kind : {BalanceSummaryKind::Customers, BalanceSummaryKind::Suppliers, BalanceSummaryKind::Invoiced}) {
        auto* summary = TourWindow(new BalanceSummaryWindow(kind));
        out << summary;
        // Down to units, then the detail of the first unit with a balance.
        DrillToItemsForTour(summary->grid(), QStringLiteral("dw_sfxj"), 5, [summary](int row) { summary->activateRow(row); });
        for (int row = 0; row < summary->grid()->rowCount(); ++row) {
            // Suppliers are checked on their payable amount, the other kinds on their receivable
            // amount.
            const QString field = kind == BalanceSummaryKind::Suppliers ? QStringLiteral("yfje") : QStringLiteral("ysje");
            if (IsGroupMark(summary->grid()->value(row, QStringLiteral("dw_sfxj"))) || summary->grid()->value(row, field).isNull())
                continue;
            summary->grid()->setCurrentRow(row);
            // The detail is built without showing; if no row qualifies, this kind adds only its
            // summary.
            if (HostedWindow* detail = summary->openDetail(false))
                out << TourWindow(detail);
            break;
        }
    }
    for (Journal journal : {Journal::Sales, Journal::Purchase}) {
        auto* statement = TourWindow(new StatementWindow(journal));
        qint64 unit = 0;
        Guarded(statement, [&] { unit = BusiestUnit(db, journal); });
        // The start date matches the range BusiestUnit counted over.
        statement->fromField()->setDate(QDate(2000, 1, 1));
        // Without a unit the statement is added unqueried, with its default filters.
        if (unit > 0) {
            statement->setUnit(unit);
            statement->query();
        }
        out << statement;
    }
    return out;
}

QStringList PrintStatementsForTour(Database& db, const QString& folder)
{
    QStringList failures;
    if (!HasApp())
        return failures;
    const QDir dir(folder);
    for (Journal journal : {Journal::Sales, Journal::Purchase}) {
        // The names match StatementWindow::templateName and also name the PDF files.
        const QString name = journal == Journal::Sales ? QStringLiteral("往来账款对账单销售") : QStringLiteral("采购往来对账单");
        try {
            // Errors from the unit search, the data and the template load are caught below and
            // recorded for this journal; the loop then goes on to the other journal.
            const qint64 unit = BusiestUnit(db, journal);
            if (unit <= 0)
                continue;  // a company without statements has nothing to print
            QString error;
            const PrintData data = StatementPrintData(db, journal == Journal::Sales, unit, QDate(2000, 1, 1), db.serverDate(), App().session.name);
            // Each PDF is written as "print_<template name>.pdf" in the folder; a false return
            // adds the reported error.
            if (!PrintToPdf(LoadPrintTemplate(db, name), data, dir.filePath(QStringLiteral("print_%1.pdf").arg(name)), &error))
                failures << name + QStringLiteral(": ") + error;
        } catch (const Error& e) {
            failures << name + QStringLiteral(": ") + e.text();
        }
    }
    // Empty when there is no application context, when nothing needed printing, or when every
    // print succeeded.
    return failures;
}

}  // namespace hl
