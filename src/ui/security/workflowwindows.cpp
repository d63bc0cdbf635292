/*
 * Builds the approval workflow's windows. The pending, approved and own-documents windows each
 * load their grid from a query built from the session and their filter widgets. Each register grid
 * carries hidden "djid" and "djlx" columns after its shown ones, and openCurrent passes them from
 * the current row to OpenRegisteredDocument. The approval definitions dialog lists definitions by
 * kind and reopens a row in ApprovalDefinitionEntry, whose approver fields fill from
 * OperatorChooser. Database calls run inside Guarded and only when HasApp() is true, so building a
 * window does not need an application context.
 */
#include "security/workflowwindows.h"

#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/entrywindow.h"
#include "common/messages.h"
#include "data/documents.h"
#include "data/toolkit.h"
#include "security/workflow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

namespace {

// Index 0 is the kAllDocuments item and the database's kind names follow it. Callers pass
// currentText() to the queries, and the pending window's refresh resets to index 0.
QComboBox* kindChooser(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("djlx"));
    box->addItem(kAllDocuments);
    if (HasApp())
        Guarded(parent, [&] { box->addItems(DocumentKindNames(*App().db)); });
    box->setMinimumWidth(140);
    return box;
}

// Used for the from/to filters; the object name lets the window address the field by name.
QDateEdit* dateBox(QWidget* parent, const QString& name, const QDate& date)
{
    auto* d = new QDateEdit(date, parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

// Starts from the local clock's date and overwrites it with TKVRTOOL::ServerDate only when an
// application exists. d is assigned only if ServerDate returns, so the local date otherwise
// stands.
QDate today()
{
    QDate d = QDate::currentDate();
    if (HasApp())
        Guarded(nullptr, [&] { d = TKVRTOOL::ServerDate(*App().db); });
    return d;
}

// Keys the windows need but do not show, after the shown columns.
void withKeys(DataGrid* grid, QList<GridColumn> columns, const QStringList& keys)
{
    // shown marks where the appended key columns begin. For example, the five register columns
    // plus the two document keys give seven columns, and view indexes 5 and 6 are hidden.
    const int shown = int(columns.size());
    for (const QString& k : keys)
        columns << GridColumn{k, k, 10};
    // Hiding comes after setColumns because the view's column indexes come from it.
    grid->setColumns(columns);
    for (int i = shown; i < columns.size(); ++i)
        grid->view()->setColumnHidden(i, true);
}

// Hidden keys on every register grid; openCurrent reads them by name, so the query must return
// both fields.
const QStringList kDocumentKeys = {QStringLiteral("djid"), QStringLiteral("djlx")};

// Without an application the grid is left empty; q.sql and q.values go to DataGrid::load
// unchanged.
void loadGrid(QWidget* parent, DataGrid* grid, const RegisterQuery& q)
{
    if (HasApp())
        Guarded(parent, [&] { grid->load(*App().db, q.sql, q.values); });
}

// Shown columns of the pending window; the other register windows define their own lists inline.
const QList<GridColumn> kRegisterColumns = {
    GridColumn{QStringLiteral("zdrq"), QStringLiteral("制单日期"), 90},  GridColumn{QStringLiteral("djbh"), QStringLiteral("单据编号"), 150},
    GridColumn{QStringLiteral("djlxmc"), QStringLiteral("单据类型"), 110}, GridColumn{QStringLiteral("zdy"), QStringLiteral("制单员"), 80},
    GridColumn{QStringLiteral("bz"), QStringLiteral("备注"), 160},
};

}  // namespace

// A non-positive id is ignored, which also covers the 0 that toLongLong gives for an empty or
// non-numeric key cell. A kind registered for tabs wins over a modal one, and the notice appears
// only when the registry has neither.
void OpenRegisteredDocument(QWidget* parent, int kind, qint64 documentId)
{
    if (!HasApp() || documentId <= 0)
        return;
    DocumentRegistry& registry = DocumentRegistry::instance();
    if (registry.hasTab(kind)) {
        Guarded(parent, [&] { registry.OpenDocumentInTab(*App().db, kind, documentId); });
        return;
    }
    if (registry.hasModal(kind)) {
        Guarded(parent, [&] { registry.OpenDocument(*App().db, kind, documentId, OpenMode::Edit); });
        return;
    }
    ShowInfo(parent, QStringLiteral("此类单据的录入窗口尚未提供，不能打开"));
}

// ---- 待办事宜 ---------------------------------------------------------------------

PendingWindow::PendingWindow(QWidget* parent) : HostedWindow(QStringLiteral("Tfrm_dbsygl"), QStringLiteral("待办事宜"), parent)
{
    auto* buttons = new ButtonRow(this);
    QPushButton* edit = buttons->add(QStringLiteral("bj"), QStringLiteral("编辑.&E"));
    QPushButton* refresh = buttons->add(QStringLiteral("sx"), QStringLiteral("刷新"));
    buttons->addLeft(new QLabel(QStringLiteral("单据类型："), this));
    kind_ = kindChooser(this);
    buttons->addLeft(kind_);
    QPushButton* quit = buttons->addRight(QStringLiteral("tc"), QStringLiteral("退出.&Q"));
    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    withKeys(grid_, kRegisterColumns, kDocumentKeys);
    setSettingsGrid(grid_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(grid_, 1);

    connect(edit, &QPushButton::clicked, this, &PendingWindow::openCurrent);
    connect(grid_, &DataGrid::rowActivated, this, [this](int) { openCurrent(); });
    // Refresh first clears the kind filter. setCurrentIndex emits currentIndexChanged only when
    // the index actually changes, so the explicit reload() is what refreshes when index 0 was
    // already chosen. Otherwise the grid loads twice.
    connect(refresh, &QPushButton::clicked, this, [this] {
        kind_->setCurrentIndex(0);
        reload();
    });
    connect(kind_, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    // First load, after every widget that reload reads exists.
    reload();
}

// Only the session and the kind text shape this query.
void PendingWindow::reload()
{
    if (HasApp())
        loadGrid(this, grid_, PendingDocumentsQuery(App().session, kind_->currentText()));
}

void PendingWindow::openCurrent()
{
    // A currentRow() below 0 means no row is current. Otherwise the row's hidden djlx picks the
    // window and djid the document.
    if (grid_->currentRow() >= 0)
        OpenRegisteredDocument(this, grid_->currentValue(QStringLiteral("djlx")).toInt(), grid_->currentValue(QStringLiteral("djid")).toLongLong());
}

// ---- 已办单据 ---------------------------------------------------------------------

ApprovedWindow::ApprovedWindow(QWidget* parent) : HostedWindow(QStringLiteral("Tfrm_ybsygl"), QStringLiteral("已办单据"), parent)
{
    auto* buttons = new ButtonRow(this);
    QPushButton* open = buttons->add(QStringLiteral("ysdj"), QStringLiteral("已审单据.&E"));
    QPushButton* find = buttons->add(QStringLiteral("cx"), QStringLiteral("查询"));
    QPushButton* refresh = buttons->add(QStringLiteral("sx"), QStringLiteral("刷新"));
    QPushButton* quit = buttons->addRight(QStringLiteral("tc"), QStringLiteral("退出.&Q"));

    // now is read once, so both date fields derive from the same day. The start field gets
    // TKVRTOOL::MonthStartOf(now) and the end field now itself.
    const QDate now = today();
    kind_ = kindChooser(this);
    from_ = dateBox(this, QStringLiteral("ksrq"), TKVRTOOL::MonthStartOf(now));
    to_ = dateBox(this, QStringLiteral("jsrq"), now);
    number_ = new QLineEdit(this);
    number_->setObjectName(QStringLiteral("djbh"));
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("单据类型："), this));
    filter->addWidget(kind_);
    filter->addWidget(new QLabel(QStringLiteral("审核日期："), this));
    filter->addWidget(from_);
    filter->addWidget(new QLabel(QStringLiteral("至"), this));
    filter->addWidget(to_);
    filter->addWidget(new QLabel(QStringLiteral("单据编号："), this));
    filter->addWidget(number_);
    filter->addStretch();

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    withKeys(grid_,
             {GridColumn{QStringLiteral("djbh"), QStringLiteral("单据编号"), 150}, GridColumn{QStringLiteral("djshmc"), QStringLiteral("单据类型"), 110},
              GridColumn{QStringLiteral("zdy"), QStringLiteral("制单员"), 80}, GridColumn{QStringLiteral("zdrq"), QStringLiteral("制单日期"), 90},
              GridColumn{QStringLiteral("shy"), QStringLiteral("审核员"), 80}, GridColumn{QStringLiteral("shrq"), QStringLiteral("审核日期"), 90}},
             kDocumentKeys);
    setSettingsGrid(grid_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(filter);
    layout->addWidget(grid_, 1);

    connect(open, &QPushButton::clicked, this, &ApprovedWindow::openCurrent);
    connect(grid_, &DataGrid::rowActivated, this, [this](int) { openCurrent(); });
    // Query, Enter in the number field and refresh all run the same reload with the filters as
    // they stand; unlike PendingWindow, refresh resets nothing.
    connect(find, &QPushButton::clicked, this, &ApprovedWindow::reload);
    connect(number_, &QLineEdit::returnPressed, this, &ApprovedWindow::reload);
    connect(refresh, &QPushButton::clicked, this, &ApprovedWindow::reload);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    reload();
}

// All four filters go to the query with the session; the dates are the QDateEdit values as
// entered.
void ApprovedWindow::reload()
{
    if (HasApp())
        loadGrid(this, grid_, ApprovedDocumentsQuery(App().session, from_->date(), to_->date(), number_->text(), kind_->currentText()));
}

void ApprovedWindow::openCurrent()
{
    // Same row-to-document path as PendingWindow::openCurrent.
    if (grid_->currentRow() >= 0)
        OpenRegisteredDocument(this, grid_->currentValue(QStringLiteral("djlx")).toInt(), grid_->currentValue(QStringLiteral("djid")).toLongLong());
}

// ---- 我的单据 ---------------------------------------------------------------------

MyDocumentsWindow::MyDocumentsWindow(QWidget* parent) : HostedWindow(QStringLiteral("Tfrm_mydjgl"), QStringLiteral("我的单据"), parent)
{
    auto* buttons = new ButtonRow(this);
    QPushButton* open = buttons->add(QStringLiteral("djck"), QStringLiteral("单据查看"));
    QPushButton* find = buttons->add(QStringLiteral("cx"), QStringLiteral("查询"));
    QPushButton* del = buttons->add(QStringLiteral("sc"), QStringLiteral("删除"));
    QPushButton* refresh = buttons->add(QStringLiteral("sx"), QStringLiteral("刷新"));
    QPushButton* quit = buttons->addRight(QStringLiteral("tc"), QStringLiteral("退出.&Q"));

    const QDate now = today();
    kind_ = kindChooser(this);
    status_ = new QComboBox(this);
    status_->setObjectName(QStringLiteral("djzt"));
    // The status text, not its index, is passed to MyDocumentsQuery, so these item texts must
    // match what the query expects.
    status_->addItems({RegisterStatus::All, RegisterStatus::Pending, RegisterStatus::Approved, RegisterStatus::Granted});
    from_ = dateBox(this, QStringLiteral("ksrq"), TKVRTOOL::MonthStartOf(now));
    to_ = dateBox(this, QStringLiteral("jsrq"), now);
    number_ = new QLineEdit(this);
    number_->setObjectName(QStringLiteral("djbh"));
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("制单日期："), this));
    filter->addWidget(from_);
    filter->addWidget(new QLabel(QStringLiteral("至"), this));
    filter->addWidget(to_);
    filter->addWidget(new QLabel(QStringLiteral("单据类型："), this));
    filter->addWidget(kind_);
    filter->addWidget(new QLabel(QStringLiteral("状态："), this));
    filter->addWidget(status_);
    filter->addWidget(new QLabel(QStringLiteral("单据编号："), this));
    filter->addWidget(number_);
    filter->addStretch();

    pages_ = new QTabWidget(this);
    // Both grids are created under pages_ and become its two tabs; only grid_ is given to
    // setSettingsGrid.
    grid_ = new DataGrid(pages_);
    grid_->setObjectName(QStringLiteral("grid"));
    // Besides the two document keys this grid also hides autoid, which refresh and deleteCurrent
    // read.
    withKeys(grid_,
             {GridColumn{QStringLiteral("zdrq"), QStringLiteral("制单日期"), 90}, GridColumn{QStringLiteral("djbh"), QStringLiteral("单据编号"), 150},
              GridColumn{QStringLiteral("djmc1"), QStringLiteral("单据类型"), 110}, GridColumn{QStringLiteral("djzt"), QStringLiteral("状态"), 60},
              GridColumn{QStringLiteral("zdy"), QStringLiteral("制单员"), 80}, GridColumn{QStringLiteral("bz"), QStringLiteral("备注"), 160}},
             kDocumentKeys + QStringList{QStringLiteral("autoid")});
    counts_ = new DataGrid(pages_);
    counts_->setObjectName(QStringLiteral("counts"));
    counts_->setColumns({GridColumn{QStringLiteral("djmc"), QStringLiteral("单据类型"), 140},
                         GridColumn{QStringLiteral("zdy"), QStringLiteral("制单员"), 90},
                         GridColumn{QStringLiteral("bs"), QStringLiteral("笔数"), 70, true}});
    pages_->addTab(grid_, QStringLiteral("单据类型"));
    pages_->addTab(counts_, QStringLiteral("单据笔数"));
    setSettingsGrid(grid_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(filter);
    layout->addWidget(pages_, 1);

    connect(open, &QPushButton::clicked, this, &MyDocumentsWindow::openCurrent);
    connect(grid_, &DataGrid::rowActivated, this, [this](int) { openCurrent(); });
    connect(find, &QPushButton::clicked, this, &MyDocumentsWindow::reload);
    connect(number_, &QLineEdit::returnPressed, this, &MyDocumentsWindow::reload);
    connect(del, &QPushButton::clicked, this, &MyDocumentsWindow::deleteCurrent);
    // Refresh keeps the current row's autoid before reload replaces the rows, then locates it
    // again. With no current row the QVariant is invalid, and the grid stays wherever reload left
    // it.
    connect(refresh, &QPushButton::clicked, this, [this] {
        const QVariant at = grid_->currentValue(QStringLiteral("autoid"));
        reload();
        if (at.isValid())
            Guarded(this, [&] { grid_->locate(QStringLiteral("autoid"), at); });
    });
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    reload();
}

// Both tabs load on every reload. The counts follow only the date range, not the kind, status or
// number filters.
void MyDocumentsWindow::reload()
{
    if (!HasApp())
        return;
    loadGrid(this, grid_,
             MyDocumentsQuery(App().session, from_->date(), to_->date(), number_->text(), kind_->currentText(), status_->currentText()));
    loadGrid(this, counts_, MyDocumentCountsQuery(App().session, from_->date(), to_->date()));
}

void MyDocumentsWindow::openCurrent()
{
    // Same row-to-document path as the other register windows.
    if (grid_->currentRow() >= 0)
        OpenRegisteredDocument(this, grid_->currentValue(QStringLiteral("djlx")).toInt(), grid_->currentValue(QStringLiteral("djid")).toLongLong());
}

void MyDocumentsWindow::deleteCurrent()
{
    const int row = grid_->currentRow();
    // The checks short-circuit in order, so the confirmation only appears when there is a row and
    // an application.
    if (row < 0 || !HasApp() || !Confirm(this, QStringLiteral("删除当前记录吗")))
        return;
    // The hidden autoid of the row, not djid, is what DeleteRegisteredDocument receives.
    const qint64 id = grid_->value(row, QStringLiteral("autoid")).toLongLong();
    // The success notice and the reload only follow when Guarded reports success.
    if (!Guarded(this, [&] { DeleteRegisteredDocument(*App().db, App().session, id); }))
        return;
    ShowInfo(this, QStringLiteral("删除成功"));
    reload();
}

// ---- 审核管理 ---------------------------------------------------------------------

ApprovalDefinitionsWindow::ApprovalDefinitionsWindow(QWidget* parent) : QDialog(parent)
{
    // This is a plain dialog, not a hosted window. Its grid settings are stored under this object
    // name, applied at construction and saved in done().
    setObjectName(QStringLiteral("Tfrm_shqxgl"));
    setWindowTitle(QStringLiteral("审核权限管理"));
    setMinimumSize(860, 460);
    auto* buttons = new ButtonRow(this);
    QPushButton* edit = buttons->add(QStringLiteral("bj"), QStringLiteral("编辑.&E"));
    QPushButton* quit = buttons->addRight(QStringLiteral("tc"), QStringLiteral("退出.&Q"));
    kinds_ = new QListWidget(this);
    kinds_->setObjectName(QStringLiteral("kinds"));
    kinds_->setMaximumWidth(180);
    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    // The hidden id column is what editCurrent opens and relocates after a save.
    withKeys(grid_, {GridColumn{QStringLiteral("sxh"), QStringLiteral("序号"), 50},
                       GridColumn{QStringLiteral("djlx"), QStringLiteral("单据类型"), 110},
                       GridColumn{QStringLiteral("bz"), QStringLiteral("摘要"), 120},
                       GridColumn{QStringLiteral("czy1"), QStringLiteral("审核员一"), 80},
                       GridColumn{QStringLiteral("czy2"), QStringLiteral("审核员二"), 80},
                       GridColumn{QStringLiteral("czy3"), QStringLiteral("审核员三"), 80},
                       GridColumn{QStringLiteral("czy4"), QStringLiteral("审核员四"), 80},
                       GridColumn{QStringLiteral("czy5"), QStringLiteral("审核员五"), 80}}, {QStringLiteral("id")});
    auto* body = new QHBoxLayout;
    body->addWidget(kinds_);
    body->addWidget(grid_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(body, 1);

    // The kind list is filled once here; later reloads only change the grid.
    if (HasApp())
        Guarded(this, [&] { kinds_->addItems(ApprovalKindNames(*App().db)); });
    // This is connected before setCurrentRow(0) below, so selecting the first kind triggers the
    // initial reload. An empty list emits no signal, so reload() is called directly with an empty
    // kind.
    connect(kinds_, &QListWidget::currentRowChanged, this, [this] { reload(); });
    connect(edit, &QPushButton::clicked, this, &ApprovalDefinitionsWindow::editCurrent);
    connect(grid_, &DataGrid::rowActivated, this, [this](int) { editCurrent(); });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    ApplyGridSettingsOf(objectName(), grid_);
    if (kinds_->count() > 0)
        kinds_->setCurrentRow(0);
    else
        reload();
}

// Accept, reject and Escape all pass through done(), so the grid settings are saved on every way
// the dialog closes.
void ApprovalDefinitionsWindow::done(int r)
{
    SaveGridSettingsOf(objectName(), grid_);
    QDialog::done(r);
}

void ApprovalDefinitionsWindow::reload()
{
    // With no current item the query gets an empty QString as the kind.
    const QString kind = kinds_->currentItem() ? kinds_->currentItem()->text() : QString();
    loadGrid(this, grid_, ApprovalDefinitionsQuery(kind));
}

void ApprovalDefinitionsWindow::editCurrent()
{
    if (grid_->currentRow() < 0)
        return;
    // The id stays a QVariant, so locate compares it with the reloaded cells in the form they were
    // loaded.
    const QVariant id = grid_->currentValue(QStringLiteral("id"));
    // The grid only reloads and repositions when OpenApprovalDefinitionEntry reports a save.
    if (OpenApprovalDefinitionEntry(this, id.toLongLong())) {
        reload();
        Guarded(this, [&] { grid_->locate(QStringLiteral("id"), id); });
    }
}

namespace {

// Caption ordinals for the five approver rows, converted with fromUtf8 when the labels are built.
const char* const kOrdinals[5] = {"一", "二", "三", "四", "五"};

// "审核权限": one definition.
class ApprovalDefinitionEntry : public EntryWindow {
public:
    ApprovalDefinitionEntry(qint64 id, QWidget* parent) : EntryWindow(QStringLiteral("Tfrm_shqxdj"), QStringLiteral("审核权限"), parent)
    {
        // Without an application or for an id of 0 or less, def_ keeps its default values and the
        // form opens empty.
        if (HasApp() && id > 0)
            Guarded(this, [&] { def_ = LoadApprovalDefinition(*App().db, id); });
        QFormLayout* form = addForm();
        kind_ = choiceField(QStringLiteral("DJLX"));
        if (HasApp())
            Guarded(this, [&] { kind_->addItems(ApprovalKindNames(*App().db)); });
        kind_->setCurrentText(def_.kindName);
        remark_ = textField(QStringLiteral("BZ"), 100);
        remark_->setText(def_.remark);
        final_ = choiceField(QStringLiteral("ZSF"), {QStringLiteral("否"), QStringLiteral("是")});
        final_->setCurrentIndex(def_.finalApproval ? 1 : 0);
        mail_ = checkField(QStringLiteral("fsemailf"), QStringLiteral("发送邮箱"));
        mail_->setChecked(def_.sendMail);
        form->addRow(QStringLiteral("单据类型："), kind_);
        form->addRow(QStringLiteral("摘要："), remark_);
        form->addRow(QStringLiteral("终审否："), final_);
        auto* grid = new QGridLayout;
        // Row i uses field suffix i + 1. For example, i = 0 gives the fields CZY1, SPTJ1, bhx1 and
        // the picker button xz1.
        for (int i = 0; i < 5; ++i) {
            const QString n = QString::number(i + 1);
            approvers_[i] = textField(QStringLiteral("CZY") + n, 40);
            approvers_[i]->setText(def_.approvers[i]);
            QLineEdit* field = approvers_[i];
            // The lambda captures the field pointer, not i, so each button fills its own row. An
            // empty name from a cancelled chooser leaves the text as it was.
            QWidget* picker = withButton(field, QStringLiteral("xz") + n, QStringLiteral("..."), [this, field] {
                const QString name = ChooseOperatorName(this);
                if (!name.isEmpty())
                    field->setText(name);
            });
            conditions_[i] = textField(QStringLiteral("SPTJ") + n, 200);
            conditions_[i]->setText(def_.conditions[i]);
            only_[i] = checkField(QStringLiteral("bhx") + n, QStringLiteral("只审核不能改"));
            only_[i]->setChecked(def_.onlyApprove[i]);
            grid->addWidget(new QLabel(QStringLiteral("审核员") + QString::fromUtf8(kOrdinals[i]) + QStringLiteral("："), this), i, 0);
            grid->addWidget(picker, i, 1);
            grid->addWidget(new QLabel(QStringLiteral("审批条件："), this), i, 2);
            grid->addWidget(conditions_[i], i, 3);
            grid->addWidget(only_[i], i, 4);
        }
        body()->addLayout(grid);
        body()->addWidget(mail_);
        addSaveButton(QStringLiteral("bc"));
        addCancelButton(QStringLiteral("gb"), QStringLiteral("关闭"));
        // Called last, after every field holds its loaded value.
        armGuard();
    }

protected:
    qint64 saveRecord() override
    {
        // Starts from a copy of def_, so members the form does not edit keep their loaded values.
        ApprovalDefinition d = def_;
        d.kindName = kind_->currentText();
        d.remark = remark_->text();
        d.finalApproval = final_->currentIndex() == 1;
        d.sendMail = mail_->isChecked();
        for (int i = 0; i < 5; ++i) {
            d.approvers[i] = approvers_[i]->text();
            d.conditions[i] = conditions_[i]->text();
            d.onlyApprove[i] = only_[i]->isChecked();
        }
        // The returned id comes straight from SaveApprovalDefinition.
        return SaveApprovalDefinition(*App().db, App().session, d);
    }

private:
    ApprovalDefinition def_;
    QComboBox* kind_;
    QLineEdit* remark_;
    QComboBox* final_;
    QCheckBox* mail_;
    QLineEdit* approvers_[5];
    QLineEdit* conditions_[5];
    QCheckBox* only_[5];
};

// "操作员": the users marked as operators.
class OperatorChooser : public QDialog {
public:
    // The operator list loads once at construction from OperatorChooserQuery.
    explicit OperatorChooser(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("Tfrm_czysel"));
        setWindowTitle(QStringLiteral("操作员"));
        resize(360, 400);
        grid_ = new DataGrid(this);
        grid_->setObjectName(QStringLiteral("grid"));
        grid_->setColumns({GridColumn{QStringLiteral("kh_no"), QStringLiteral("编号"), 80},
                           GridColumn{QStringLiteral("kh_xm"), QStringLiteral("操作员"), 120},
                           GridColumn{QStringLiteral("kh_bmmc"), QStringLiteral("部门"), 100}});
        auto* buttons = new ButtonRow(this);
        QPushButton* pick = buttons->addRight(QStringLiteral("xz"), QStringLiteral("选择"));
        QPushButton* cancel = buttons->addRight(QStringLiteral("qx"), QStringLiteral("取消"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(grid_, 1);
        layout->addLayout(buttons);
        loadGrid(this, grid_, OperatorChooserQuery());
        connect(pick, &QPushButton::clicked, this, &OperatorChooser::choose);
        connect(grid_, &DataGrid::rowActivated, this, [this](int) { choose(); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    QString chosen() const { return chosen_; }

private:
    void choose()
    {
        // Without a current row, choose does nothing and the dialog stays open.
        if (grid_->currentRow() < 0)
            return;
        // Only the kh_xm text is returned; the number and department columns are for display.
        chosen_ = grid_->currentValue(QStringLiteral("kh_xm")).toString();
        accept();
    }
    DataGrid* grid_;
    QString chosen_;
};

}  // namespace

// Each hosted window is created without a parent and handed to HostWindow.
void OpenPendingDocuments() { HostWindow(new PendingWindow); }
void OpenApprovedDocuments() { HostWindow(new ApprovedWindow); }
void OpenMyDocuments() { HostWindow(new MyDocumentsWindow); }

// Runs the definitions dialog modally on the stack.
void OpenApprovalDefinitions(QWidget* parent)
{
    ApprovalDefinitionsWindow w(parent);
    w.exec();
}

bool OpenApprovalDefinitionEntry(QWidget* parent, qint64 id)
{
    ApprovalDefinitionEntry w(id, parent);
    // A save counts even when the dialog then closes with the cancel button: a non-zero savedId()
    // alone returns true, so the caller reloads.
    return w.exec() == QDialog::Accepted || w.savedId() != 0;
}

QString ChooseOperatorName(QWidget* parent)
{
    OperatorChooser w(parent);
    // A cancelled chooser yields an empty QString, which the picker lambda ignores.
    return w.exec() == QDialog::Accepted ? w.chosen() : QString();
}

QList<QWidget*> CreateWorkflowWindowsForTour(QWidget* parent)
{
    QList<QWidget*> out;
    for (HostedWindow* w : std::initializer_list<HostedWindow*>{new MyDocumentsWindow, new PendingWindow, new ApprovedWindow}) {
        // WA_DeleteOnClose is turned off on the three hosted windows, so closing one does not
        // delete a widget still held in the returned list.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(900, 480);
        out << w;
    }
    auto* definitions = new ApprovalDefinitionsWindow(parent);
    out << definitions;
    qint64 first = 0;
    // first stays 0 when there is no application or the lookup fails, and the entry window then
    // opens with a default definition.
    if (HasApp())
        Guarded(parent, [&] { first = FirstApprovalDefinition(*App().db); });
    out << new ApprovalDefinitionEntry(first, parent) << new OperatorChooser(parent);
    return out;
}

}  // namespace hl
