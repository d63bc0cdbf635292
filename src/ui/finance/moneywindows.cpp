/*
 * Builds the money windows and registers how each is opened: receipt and payment entry on top of
 * `DocumentEntry`, the transfer dialog, the account balance list and the per-account statement. A
 * receipt or payment lives in `loaded_`. `newDocument` or `loadDocument` fill it, `showDocument`
 * copies it onto the header and lines, and `currentDocument` reads the screen back over a copy of
 * it before saving, posting or printing. The balance list opens a statement for its current row,
 * and a statement row opens its source document read-only through `DocumentRegistry`.
 * `RegisterMoneyWindows` gives receipts and payments a command, a tab opener, a modal opener and a
 * per-unit opener; transfers get a command and openers that always run the dialog modally.
 */
#include "finance/moneywindows.h"

#include "common/fieldfactory.h"
#include "common/appcontext.h"
#include "common/buttonpermissions.h"
#include "common/commands.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/messages.h"
#include "common/unitdocuments.h"
#include "data/database.h"
#include "data/documents.h"
#include "data/doctypes.h"
#include "finance/financewindows.h"
#include "reports/printdata.h"
#include "security/actions.h"

#include <QComboBox>
#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

namespace {


// Two fixed decimals with no grouping, e.g. 1234.5 gives "1234.50"; used for the unit balance
// text.
QString money(double v) { return QString::number(v, 'f', 2); }

// Index 0 is a blank entry whose data is 0, so an unchosen account reads back as id 0 and real
// accounts start at index 1.
void fillAccounts(QComboBox* box, const QList<EntryChoice>& accounts)
{
    box->clear();
    box->addItem(QString(), 0);
    for (const EntryChoice& a : accounts)
        box->addItem(a.text, a.id);
}

}  // namespace

// ---- 收款单 / 付款单 ---------------------------------------------------------------

MoneyWindow::MoneyWindow(int kind, QWidget* parent)
    : DocumentEntry(kind == MoneyKind::Receipt ? QStringLiteral("Tfrm_skd") : QStringLiteral("Tfrm_fkd"),
                    kind == MoneyKind::Receipt ? QStringLiteral("收款单") : QStringLiteral("付款单"), parent),
      kind_(kind)
{
    // Receipt or payment decides the column title, whether the discount can be edited, the extra
    // "空白新增" button and the message texts.
    const bool receipt = isReceipt();
    // Accounts are read once, here. `accountName`, `chooseAccount` and `lineEdited` search only
    // this list, and with no app it stays empty, so `chooseAccount` then returns at once.
    if (HasApp())
        Guarded(this, [&] { accounts_ = EntryMoneyAccounts(*App().db); });

    approver_ = shownField(QStringLiteral("shy"));
    approvedOn_ = shownField(QStringLiteral("shrq"));
    state_ = shownField(QStringLiteral("zt"));
    balance_ = shownField(QStringLiteral("ye"));
    // Two decimals, with no negative discount allowed (0 to 1e12).
    discount_ = numberField(QStringLiteral("yhje"), 2);
    discount_->setRange(0, 1e12);
    // Receipts keep the discount they carry: shown, as approval posts it.
    if (receipt)
        discount_->setReadOnly(true);

    // Arguments are row, column, label, widget and an optional span; the unit name and the remark
    // each take two columns.
    addHeader(0, 0, QStringLiteral("单据编号"), numberEdit());
    addHeader(0, 1, QStringLiteral("登记日期"), dateEdit());
    addHeader(0, 2, QStringLiteral("单位名称"), unitField(), 2);
    addHeader(1, 0, QStringLiteral("备注"), remarkEdit(), 2);
    addHeader(1, 2, QStringLiteral("余额："), balance_);
    addHeader(1, 3, QStringLiteral("优惠金额"), discount_);
    addHeader(2, 0, QStringLiteral("制单员"), makerEdit());
    addHeader(2, 1, QStringLiteral("审核员"), approver_);
    addHeader(2, 2, QStringLiteral("审核日期"), approvedOn_);
    addHeader(2, 3, QStringLiteral("状态"), state_);

    // Marked as a picker column so a pick on it reaches `pickCell`, which opens `chooseAccount`.
    EntryColumn account = TextColumn(QStringLiteral("zk_mc"), QStringLiteral("账户名称"), true, 160);
    account.picker = true;
    // Only name, amount and remark are columns. The account id "sub_zkid" and the line id "autoid"
    // travel as line values set through `setLineValue` and `setLines`.
    setColumns({
        account,
        NumberColumn(QStringLiteral("sub_sfje"), receipt ? QStringLiteral("收款金额") : QStringLiteral("付款金额"), 2, {}, true, true),
        TextColumn(QStringLiteral("sub_bz"), QStringLiteral("备注"), true, 260),
    });

    saveButton()->setText(QStringLiteral("保存"));
    deleteRowButton()->setText(QStringLiteral("删行"));
    insertRowButton()->hide();
    addNewBox()->hide();
    // Only receipts get this button; it starts a new document through `prepareNew`.
    if (receipt)
        blankNew_ = addPickerButton(QStringLiteral("blankNew"), QStringLiteral("空白新增"), [this] { prepareNew(); }, false);

    texts().saved = receipt ? QStringLiteral("保存成功!!") : QStringLiteral("保存成功!!!");
    texts().posted = receipt ? QStringLiteral("保存过账成功!!!") : QStringLiteral("保存过账成功");
    texts().cancelled = QStringLiteral("取消审核成功!!!");
    texts().deleteQuestion = receipt ? QStringLiteral("删除当前记录吗?") : QStringLiteral("删除当前单据吗?");
    texts().deleted = QStringLiteral("删除成功!!!");
    resize(900, 560);
}

// Receipts report unit kind "K" and payments "G".
QString MoneyWindow::unitKind() const { return isReceipt() ? QStringLiteral("K") : QStringLiteral("G"); }

// Linear search over the loaded accounts. An id of 0, or one not in the list, yields an empty
// name, so such a line shows a blank account.
QString MoneyWindow::accountName(qint64 id) const
{
    for (const EntryChoice& a : accounts_)
        if (a.id == id)
            return a.text;
    return QString();
}

// Reuses the first row that has no account id, a zero amount and an empty name, and appends a row
// otherwise. For example, on a new document with its one blank row the first call fills row 0 and
// the second appends row 1. The document is marked changed either way.
int MoneyWindow::addLine(qint64 accountId, double amount, const QString& remark)
{
    // The trailing empty row of a new document takes the first line.
    int row = -1;
    for (int r = 0; r < lineCount(); ++r)
        if (lineValue(r, QStringLiteral("sub_zkid")).toLongLong() == 0 && lineNumber(r, QStringLiteral("sub_sfje")) == 0 &&
            lineText(r, QStringLiteral("zk_mc")).isEmpty()) {
            row = r;
            break;
        }
    if (row < 0)
        row = appendLine();
    setLineValue(row, QStringLiteral("sub_zkid"), accountId);
    setLineValue(row, QStringLiteral("zk_mc"), accountName(accountId));
    setLineValue(row, QStringLiteral("sub_sfje"), amount);
    setLineValue(row, QStringLiteral("sub_bz"), remark);
    markDirty();
    return row;
}

void MoneyWindow::newDocument()
{
    // The whole document is kept so that `currentDocument` can start from it and carry the fields
    // this window does not edit.
    loaded_ = NewMoneyDocument(*App().db, App().session, kind_);
    showDocument(loaded_);
}

void MoneyWindow::loadDocument(qint64 id)
{
    loaded_ = LoadMoneyDocument(*App().db, id);
    showDocument(loaded_);
}

void MoneyWindow::showDocument(const MoneyDocument& doc)
{
    // With no unit id the header is shown with a default-constructed unit.
    EntryUnit unit;
    if (doc.unitId != 0)
        unit = LoadEntryUnit(*App().db, doc.unitId);
    // The warehouse argument is 0 and the order text is empty; `currentDocument` ignores what
    // `readHeader` returns for both.
    showHeader(unit, doc.date, doc.number, doc.remark, 0, doc.maker, QString());
    approver_->setText(doc.approver);
    // The approval date shows only when the document is approved and the date is valid, as
    // yyyy-MM-dd.
    approvedOn_->setText(doc.approved && doc.approvedOn.isValid() ? doc.approvedOn.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    state_->setText(doc.approved ? QStringLiteral("已审") : QStringLiteral("未审"));
    discount_->setValue(doc.discount);
    QList<QVariantMap> lines;
    for (const MoneyLineForm& l : doc.lines)
        lines << QVariantMap{{"autoid", l.id}, {"sub_zkid", l.accountId}, {"zk_mc", accountName(l.accountId)}, {"sub_sfje", l.amount},
                             {"sub_bz", l.remark}};
    // A document with no lines still shows one blank row. `addLine` later reuses it, and
    // `lineIncluded` drops it when saving.
    if (lines.isEmpty())
        lines << QVariantMap{};
    setLines(lines);
    showBalance();
}

void MoneyWindow::showBalance()
{
    // No unit or no app clears the field. If the lookup fails inside `Guarded`, the previous text
    // is left in place.
    if (unitId() == 0 || !HasApp()) {
        balance_->clear();
        return;
    }
    double b = 0;
    if (Guarded(this, [&] { b = MoneyUnitBalance(*App().db, unitId()); }))
        balance_->setText(money(b));
}

// Choosing a unit only refreshes its balance.
void MoneyWindow::unitChosen(const EntryUnit&) { showBalance(); }

bool MoneyWindow::lineIncluded(int row) const
{
    // A row counts if it has an account or a non-zero amount. A row with only a remark, e.g.
    // account 0, amount 0, remark "x", is not saved.
    return lineValue(row, QStringLiteral("sub_zkid")).toLongLong() != 0 || lineNumber(row, QStringLiteral("sub_sfje")) != 0;
}

MoneyDocument MoneyWindow::currentDocument() const
{
    // Starting from `loaded_` keeps whatever the screen does not show, such as approval data,
    // while the shown fields are overwritten below.
    MoneyDocument doc = loaded_;
    doc.id = documentId();
    doc.kind = kind_;
    doc.unitId = unitId();
    QDate date;
    QString number, remark, maker, order;
    qint64 warehouse = 0;
    readHeader(date, number, remark, warehouse, maker, order);
    doc.date = date;
    doc.number = number.trimmed();
    doc.remark = remark;
    doc.maker = maker;
    // Only payments take the discount from the field. Receipts keep the value they were loaded
    // with, matching the read-only field.
    if (!isReceipt())
        doc.discount = discount_->value();
    doc.lines.clear();
    for (int r = 0; r < lineCount(); ++r) {
        if (!lineIncluded(r))
            continue;
        MoneyLineForm l;
        // New rows carry no "autoid", so they are sent with line id 0.
        l.id = lineValue(r, QStringLiteral("autoid")).toLongLong();
        l.accountId = lineValue(r, QStringLiteral("sub_zkid")).toLongLong();
        l.amount = lineNumber(r, QStringLiteral("sub_sfje"));
        l.remark = lineText(r, QStringLiteral("sub_bz"));
        doc.lines << l;
    }
    return doc;
}

bool MoneyWindow::checkBeforeSave(bool)
{
    // Receipts check lines before the unit, and payments check the unit before the lines, so each
    // shows its own first message with its own wording.
    if (isReceipt()) {
        if (!requireLines(QStringLiteral("收款明细不能为空!!!")))
            return false;
        if (unitId() == 0) {
            ShowInfo(this, QStringLiteral("单位名称不能为空"));
            return false;
        }
        return true;
    }
    if (unitId() == 0) {
        ShowInfo(this, QStringLiteral("单位编号不能为空!!!"));
        return false;
    }
    return requireLines(QStringLiteral("明细记录不能为空!!!"));
}

qint64 MoneyWindow::saveDocument(bool post)
{
    MoneyDocument doc = currentDocument();
    // Posting saves and approves in one call; both paths return the saved document's id.
    return post ? SaveAndApproveMoneyDocument(*App().db, App().session, doc) : SaveMoneyDocument(*App().db, App().session, doc);
}

void MoneyWindow::cancelDocumentApproval(qint64 id) { CancelMoneyDocumentApproval(*App().db, App().session, id); }

void MoneyWindow::deleteDocumentRecord(qint64 id) { DeleteMoneyDocument(*App().db, App().session, id); }

QList<qint64> MoneyWindow::browseList() { return MoneyDocumentIds(*App().db, kind_); }

QString MoneyWindow::printTemplateName() const { return isReceipt() ? QStringLiteral("收款单") : QStringLiteral("付款单"); }

// Built from `currentDocument`, so unsaved edits print as they are shown.
PrintData MoneyWindow::printData() { return MoneyDocumentPrintData(*App().db, currentDocument()); }

void MoneyWindow::chooseAccount(int row)
{
    // Does nothing without accounts or without a valid row.
    if (accounts_.isEmpty() || row < 0)
        return;
    QStringList names;
    for (const EntryChoice& a : accounts_)
        names << a.text;
    bool ok = false;
    const QString current = lineText(row, QStringLiteral("zk_mc"));
    // The list opens on the row's current name; an unknown name gives index -1, which is clamped
    // to 0. The list is not editable, so the chosen name is always one of `names`.
    const QString name = QInputDialog::getItem(this, QStringLiteral("账户名称"), QStringLiteral("账户名称"), names,
                                               std::max(0, int(names.indexOf(current))), false, &ok);
    if (!ok)
        return;
    // The name is mapped back by its first index, so two accounts with the same text resolve to
    // the first of them.
    const qint64 id = accounts_.at(names.indexOf(name)).id;
    setLineValue(row, QStringLiteral("sub_zkid"), id);
    setLineValue(row, QStringLiteral("zk_mc"), name);
    markDirty();
}

void MoneyWindow::pickCell(int row, const QString& key)
{
    if (key == QLatin1String("zk_mc"))
        chooseAccount(row);
}

void MoneyWindow::lineEdited(int row, const QString& key)
{
    // Only typing in the account name column is handled here.
    if (key != QLatin1String("zk_mc"))
        return;
    // A typed name: the account of that name, or the only one containing it.
    const QString typed = lineText(row, key).trimmed();
    qint64 id = 0;
    QString name;
    int matches = 0;
    // An exact name match wins and stops the search. Otherwise every account containing the text
    // counts. With "Cash", "Bank A" and "Bank B", typing "Bank" gives two matches and "Cash" gives
    // one.
    for (const EntryChoice& a : accounts_) {
        if (a.text == typed) {
            id = a.id;
            name = a.text;
            matches = 1;
            break;
        }
        if (!typed.isEmpty() && a.text.contains(typed)) {
            ++matches;
            id = a.id;
            name = a.text;
        }
    }
    // A single match writes both the id and the full account name back to the row.
    if (matches == 1) {
        setLineValue(row, QStringLiteral("sub_zkid"), id);
        setLineValue(row, QStringLiteral("zk_mc"), name);
    } else {
        // With no match or several, the id is cleared so the line keeps no account. The dialog
        // opens only when something was typed, and cancelling it leaves the typed text with id 0.
        setLineValue(row, QStringLiteral("sub_zkid"), 0);
        if (!typed.isEmpty())
            chooseAccount(row);
    }
}

// ---- 提现或转账 -------------------------------------------------------------------

TransferWindow::TransferWindow(qint64 id, OpenMode mode, QWidget* parent) : QDialog(parent)
{
    // A plain dialog rather than a `DocumentEntry`; the object names repeat the field keys.
    setObjectName(QStringLiteral("Tfrm_txgl"));
    setWindowTitle(QStringLiteral("提现或转账"));
    number_ = new QLineEdit(this);
    number_->setObjectName(QStringLiteral("djbh"));
    number_->setPlaceholderText(QStringLiteral("保存时编号"));
    date_ = MakeDateField(this, QStringLiteral("djrq"), ServerToday());
    from_ = new QComboBox(this);
    from_->setObjectName(QStringLiteral("fzk"));
    to_ = new QComboBox(this);
    to_->setObjectName(QStringLiteral("szk"));
    remark_ = new QLineEdit(this);
    remark_->setObjectName(QStringLiteral("bz"));
    amount_ = new QDoubleSpinBox(this);
    amount_->setObjectName(QStringLiteral("je"));
    amount_->setDecimals(2);
    // Unlike the discount, the amount allows negative values, from -1e12 to 1e12.
    amount_->setRange(-1e12, 1e12);
    maker_ = new QLineEdit(this);
    maker_->setObjectName(QStringLiteral("zdr"));
    maker_->setReadOnly(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("单据编号"), number_);
    form->addRow(QStringLiteral("日期"), date_);
    form->addRow(QStringLiteral("付款账户"), from_);
    form->addRow(QStringLiteral("收款账户"), to_);
    form->addRow(QStringLiteral("备注"), remark_);
    form->addRow(QStringLiteral("金额"), amount_);
    form->addRow(QStringLiteral("制单员"), maker_);

    auto* buttons = new ButtonRow(this);
    save_ = buttons->add(QStringLiteral("save"), QStringLiteral("保存"));
    post_ = buttons->add(QStringLiteral("post"), QStringLiteral("保存过账"));
    QPushButton* close = buttons->addRight(QStringLiteral("close"), QStringLiteral("关闭"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(save_, &QPushButton::clicked, this, [this] { save(false); });
    connect(post_, &QPushButton::clicked, this, [this] { save(true); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    ProtectButtons(this, {save_, post_});

    // Without an app the fields stay as built and nothing is loaded.
    if (!HasApp())
        return;
    // `loaded_` records whether the accounts and the form could be read. `save` and `runTransfer`
    // both refuse to go on without it. An id above 0 loads that transfer; otherwise a new one is
    // started.
    loaded_ = Guarded(this, [&] {
        const QList<EntryChoice> accounts = EntryMoneyAccounts(*App().db);
        fillAccounts(from_, accounts);
        fillAccounts(to_, accounts);
        form_ = id > 0 ? LoadTransfer(*App().db, id) : NewTransfer(*App().db, App().session);
    });
    if (!loaded_)
        return;
    number_->setText(form_.number);
    if (form_.date.isValid())
        date_->setDate(form_.date);
    // An account id not in the list falls back to the blank entry.
    setAccounts(form_.fromAccount, form_.toAccount);
    remark_->setText(form_.remark);
    amount_->setValue(form_.amount);
    maker_->setText(form_.maker);
    // View mode or an approved transfer disables both save buttons, leaving only close.
    if (mode == OpenMode::View || form_.approved) {
        save_->setEnabled(false);
        post_->setEnabled(false);
    }
    resize(380, 300);
}

void TransferWindow::setAccounts(qint64 from, qint64 to)
{
    // `findData` returns -1 for a missing id, which is clamped to index 0, the blank entry.
    from_->setCurrentIndex(std::max(0, from_->findData(from)));
    to_->setCurrentIndex(std::max(0, to_->findData(to)));
}

bool TransferWindow::save(bool post)
{
    if (!HasApp() || !loaded_)
        return false;
    // Works on a copy of `form_`, so unshown fields survive. `form_` is replaced only after the
    // save succeeds, so a failed save keeps the last good form.
    TransferForm f = form_;
    f.number = number_->text().trimmed();
    f.date = date_->date();
    f.fromAccount = from_->currentData().toLongLong();
    f.toAccount = to_->currentData().toLongLong();
    f.remark = remark_->text();
    f.amount = amount_->value();
    f.maker = maker_->text();
    if (!Guarded(this, [&] {
            if (post)
                SaveAndApproveTransfer(*App().db, App().session, f);
            else
                SaveTransfer(*App().db, App().session, f);
        }))
        return false;
    form_ = f;
    ShowInfo(this, post ? QStringLiteral("保存过账成功!!!") : QStringLiteral("保存成功!!!"));
    // Closing as Accepted is what makes `runTransfer` return true.
    accept();
    return true;
}

// ---- 账户余额 ----------------------------------------------------------------------

AccountBalanceWindow::AccountBalanceWindow(QWidget* parent)
    : HostedWindow(QStringLiteral("Tfrm_zkye"), QStringLiteral("账户余额"), parent)
{
    setWindowTitle(QStringLiteral("账户余额"));
    setMinimumSize(640, 420);
    auto* buttons = new ButtonRow(this);
    QPushButton* refresh = buttons->add(QStringLiteral("sx"), QStringLiteral("刷新"));
    QPushButton* detail = buttons->add(QStringLiteral("mxz"), QStringLiteral("明细账"));
    QPushButton* print = buttons->add(QStringLiteral("dy"), QStringLiteral("打印"));
    QPushButton* xls = buttons->add(QStringLiteral("dc"), QStringLiteral("导出Excel"));
    QPushButton* close = buttons->addRight(QStringLiteral("gb"), QStringLiteral("关闭"));

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("dbg"));
    // "id" is hidden below, but `openStatement` reads it with "zk_mc" to build the statement.
    grid_->setColumns({{QStringLiteral("zk_mc"), QStringLiteral("账户名称"), 200},
                       {QStringLiteral("zk_lx"), QStringLiteral("账户类型"), 80},
                       {QStringLiteral("zhye"), QStringLiteral("账户余额"), 120, true, false, false, 2},
                       {QStringLiteral("id"), QStringLiteral("ID"), 50}});
    grid_->hideColumns({QStringLiteral("id")});
    setSettingsGrid(grid_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(grid_, 1);

    connect(refresh, &QPushButton::clicked, this, &AccountBalanceWindow::reload);
    connect(detail, &QPushButton::clicked, this, [this] { openStatement(); });
    connect(grid_, &DataGrid::rowActivated, this, [this] { openStatement(); });
    connect(print, &QPushButton::clicked, this, [this] { grid_->printWithPreview(this, QStringLiteral("账户余额")); });
    connect(xls, &QPushButton::clicked, this, [this] { grid_->exportWithDialog(this); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // The list is filled once on construction; after that it changes only when refresh is pressed.
    reload();
}

void AccountBalanceWindow::reload()
{
    if (!HasApp())
        return;
    Guarded(this, [&] {
        const ListQuery q = AccountBalanceListQuery();
        // The query text and bound values come from `AccountBalanceListQuery`; failures are
        // handled by `Guarded`.
        grid_->load(*App().db, q.sql, q.values);
    });
}

AccountStatementWindow* AccountBalanceWindow::openStatement()
{
    // Without a current row it only shows a prompt and returns null.
    const int row = grid_->currentRow();
    if (row < 0) {
        ShowInfo(this, QStringLiteral("请选择账户"));
        return nullptr;
    }
    auto* w = new AccountStatementWindow(grid_->value(row, QStringLiteral("id")).toLongLong(),
                                         grid_->value(row, QStringLiteral("zk_mc")).toString());
    // A window that cannot be hosted is deleted by the host.
    return HostWindow(w) ? w : nullptr;
}

// ---- 账户明细 ----------------------------------------------------------------------

AccountStatementWindow::AccountStatementWindow(qint64 accountId, const QString& accountName, QWidget* parent)
    : HostedWindow(QStringLiteral("Tfrm_zkyemx"), QStringLiteral("账户明细"), parent), account_(accountId), name_(accountName)
{
    setWindowTitle(QStringLiteral("账户明细"));
    setMinimumSize(900, 480);
    auto* buttons = new ButtonRow(this);
    QPushButton* refresh = buttons->add(QStringLiteral("sx"), QStringLiteral("刷新"));
    QPushButton* view = buttons->add(QStringLiteral("dydj"), QStringLiteral("调阅单据"));
    QPushButton* print = buttons->add(QStringLiteral("dy"), QStringLiteral("打印"));
    QPushButton* xls = buttons->add(QStringLiteral("dc"), QStringLiteral("导出Excel"));
    QPushButton* close = buttons->addRight(QStringLiteral("gb"), QStringLiteral("关闭"));

    // The range defaults to the server's January 1 of this year through today.
    const QDate today = ServerToday();
    from_ = MakeDateField(this, QStringLiteral("rq1"), QDate(today.year(), 1, 1));
    to_ = MakeDateField(this, QStringLiteral("rq2"), today);
    auto* filters = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("账户：%1").arg(name_), this);
    label->setObjectName(QStringLiteral("zk"));
    filters->addWidget(label);
    filters->addSpacing(16);
    filters->addWidget(new QLabel(QStringLiteral("开始日期："), this));
    filters->addWidget(from_);
    filters->addWidget(new QLabel(QStringLiteral("结束日期："), this));
    filters->addWidget(to_);
    filters->addStretch(1);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("dbg"));
    grid_->setColumns({{QStringLiteral("djbh"), QStringLiteral("单据编号"), 160},
                       {QStringLiteral("djrq"), QStringLiteral("日期"), 90},
                       {QStringLiteral("zy"), QStringLiteral("摘要"), 200},
                       {QStringLiteral("zjje"), QStringLiteral("增加金额"), 100, true, false, false, 2},
                       {QStringLiteral("jsje"), QStringLiteral("减少金额"), 100, true, false, false, 2},
                       {QStringLiteral("ye"), QStringLiteral("余额"), 100, false, false, false, 2},
                       {QStringLiteral("djlx"), QStringLiteral("类型"), 40},
                       {QStringLiteral("djid"), QStringLiteral("单据ID"), 50},
                       {QStringLiteral("autoid"), QStringLiteral("ID"), 50}});
    // These hidden columns are what `openSource` reads to find the document behind a row.
    grid_->hideColumns({QStringLiteral("djlx"), QStringLiteral("djid"), QStringLiteral("autoid")});
    setSettingsGrid(grid_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(filters);
    layout->addWidget(grid_, 1);

    connect(refresh, &QPushButton::clicked, this, &AccountStatementWindow::reload);
    connect(view, &QPushButton::clicked, this, [this] { openSource(grid_->currentRow()); });
    connect(grid_, &DataGrid::rowActivated, this, &AccountStatementWindow::openSource);
    connect(print, &QPushButton::clicked, this, [this] {
        grid_->printWithPreview(this, QStringLiteral("账户明细  %1  %2 至 %3")
                                          .arg(name_, from_->date().toString(QStringLiteral("yyyy-MM-dd")),
                                               to_->date().toString(QStringLiteral("yyyy-MM-dd"))));
    });
    connect(xls, &QPushButton::clicked, this, [this] { grid_->exportWithDialog(this); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Every change to either date reruns the query, as does the initial call below.
    connect(from_, &QDateEdit::dateChanged, this, &AccountStatementWindow::reload);
    connect(to_, &QDateEdit::dateChanged, this, &AccountStatementWindow::reload);
    reload();
}

void AccountStatementWindow::reload()
{
    if (!HasApp())
        return;
    Guarded(this, [&] {
        const ListQuery q = AccountStatementQuery(account_, from_->date(), to_->date());
        grid_->load(*App().db, q.sql, q.values);
    });
}

void AccountStatementWindow::openSource(int modelRow)
{
    if (modelRow < 0 || !HasApp())
        return;
    // The row's "djlx" and "djid" are resolved by `SourceOfAccountRow` into a document kind and
    // id.
    const int rowKind = grid_->value(modelRow, QStringLiteral("djlx")).toInt();
    const qint64 rowId = grid_->value(modelRow, QStringLiteral("djid")).toLongLong();
    Guarded(this, [&] {
        const DocumentRef ref = SourceOfAccountRow(*App().db, rowKind, rowId);
        DocumentRegistry& registry = DocumentRegistry::instance();
        // The document opens read-only, and only when the resolved id is not 0 and the registry
        // has a modal opener for its kind; otherwise a message is shown.
        if (ref.id == 0 || !registry.hasModal(ref.kind))
            ShowInfo(this, QStringLiteral("此行没有可调阅的单据"));
        else
            registry.OpenDocument(*App().db, ref.kind, ref.id, OpenMode::View);
    });
}

// ---- registration ------------------------------------------------------------------

namespace {

// An id above 0 opens that document in the given mode, and any other id starts a new one. On
// failure the window is deleted, since nothing hosts it yet.
MoneyWindow* openMoneyWindow(int kind, qint64 id, OpenMode mode)
{
    auto* w = new MoneyWindow(kind);
    const bool ok = id > 0 ? w->openDocument(id, mode) : w->prepareNew();
    if (!ok) {
        delete w;
        return nullptr;
    }
    return w;
}

void registerMoneyKind(int kind)
{
    // The menu command always starts a new document in a hosted window.
    RegisterCommand(EntryCommand(kind), [kind] {
        if (MoneyWindow* w = openMoneyWindow(kind, 0, OpenMode::Edit))
            HostWindow(w);
    });
    DocumentRegistry::instance().registerTab(kind, [kind](qint64 id) {
        if (MoneyWindow* w = openMoneyWindow(kind, id, OpenMode::Edit))
            HostWindow(w);
    });
    // The modal opener runs the window over the main widget, returns `execModal`'s result and
    // deletes the window afterwards.
    DocumentRegistry::instance().registerModal(kind, [kind](qint64 id, OpenMode mode) {
        MoneyWindow* w = openMoneyWindow(kind, id, mode);
        if (!w)
            return false;
        const bool changed = w->execModal(MainWidget());
        delete w;
        return changed;
    });
    // A new document for a unit (the delivery's "收款单", the purchase receipt's "采购付款单").
    RegisterUnitDocumentOpener(kind, [kind](qint64 unitId) {
        if (MoneyWindow* w = openMoneyWindow(kind, 0, OpenMode::Edit)) {
            // A unit id of 0 leaves the new document without a unit.
            if (unitId != 0)
                w->setUnit(unitId);
            HostWindow(w);
        }
    });
}

// The dialog lives on the stack. The result is false when loading failed or the dialog was closed,
// and true only after a successful save.
bool runTransfer(qint64 id, OpenMode mode)
{
    TransferWindow w(id, mode, MainWidget());
    if (!w.loaded())
        return false;
    return w.exec() == QDialog::Accepted;
}

}  // namespace

void RegisterMoneyWindows()
{
    registerMoneyKind(MoneyKind::Receipt);
    registerMoneyKind(MoneyKind::Payment);
    RegisterCommand(EntryCommand(DocKinds::Transfer), [] { runTransfer(0, OpenMode::Edit); });
    DocumentRegistry::instance().registerModal(DocKinds::Transfer, [](qint64 id, OpenMode mode) { return runTransfer(id, mode); });
    // Transfers have no hosted window, so the tab opener also runs the modal dialog, always in
    // Edit mode, and ignores its result.
    DocumentRegistry::instance().registerTab(DocKinds::Transfer, [](qint64 id) { runTransfer(id, OpenMode::Edit); });
    // Each use of the command hosts a new balance window.
    RegisterCommand(QStringLiteral("act_yhxj_ok"), [] {
        HostWindow(new AccountBalanceWindow);
    });
}

QList<QWidget*> CreateMoneyWindowsForTour(QWidget* parent)
{
    // With no app the list comes back empty. The receipt, payment and balance windows are not
    // deleted when closed.
    QList<QWidget*> out;
    if (!HasApp())
        return out;
    for (int kind : {MoneyKind::Receipt, MoneyKind::Payment}) {
        auto* w = new MoneyWindow(kind);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        QList<qint64> ids;
        Guarded(w, [&] { ids = MoneyDocumentIds(*App().db, kind); });
        // Opens the last id that `MoneyDocumentIds` returns. An empty list or a failed open falls
        // back to a new document.
        if (ids.isEmpty() || !w->openDocument(ids.last()))
            w->prepareNew();
        out << w;
    }
    // A new transfer between the first two accounts, filled in.
    auto* transfer = new TransferWindow(0, OpenMode::Edit, parent);
    // More than two items means the blank entry plus at least two accounts, so items 1 and 2 are
    // the first two real accounts. The amount and remark are filled in but not saved.
    if (transfer->fromBox()->count() > 2) {
        transfer->setAccounts(transfer->fromBox()->itemData(1).toLongLong(), transfer->toBox()->itemData(2).toLongLong());
        transfer->amountField()->setValue(300);
        transfer->remarkField()->setText(QStringLiteral("转账"));
    }
    out << transfer;
    auto* balances = new AccountBalanceWindow;
    balances->setAttribute(Qt::WA_DeleteOnClose, false);
    out << balances;
    // The statement of the account with the most rows shown: the first account.
    if (!balances->grid()->isEmpty()) {
        const qint64 account = balances->grid()->value(0, QStringLiteral("id")).toLongLong();
        auto* st = new AccountStatementWindow(account, balances->grid()->value(0, QStringLiteral("zk_mc")).toString());
        st->setAttribute(Qt::WA_DeleteOnClose, false);
        // Moving the start date triggers `reload` through the `dateChanged` connection, so the
        // statement covers rows from 2000-01-01.
        st->fromField()->setDate(QDate(2000, 1, 1));
        out << st;
    }
    return out;
}

}  // namespace hl
