#include "common/entrywindow.h"

#include "common/appcontext.h"
#include "common/dialogbuttons.h"
#include "common/editguard.h"
#include "common/enterkeys.h"
#include "common/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace hl
{

namespace
{
constexpr double kMaxNumber = 999999999999.0;
}

EntryWindow::EntryWindow(const QString& name, const QString& caption, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    body_ = new QVBoxLayout;
    buttons_ = new ButtonRow(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body_, 1);
    layout->addLayout(buttons_);
}

QFormLayout* EntryWindow::addForm()
{
    auto* form = new QFormLayout;
    body_->addLayout(form);
    return form;
}

QPushButton* EntryWindow::addSaveButton(const QString& objectName, const QString& text)
{
    saveButton_ = buttons_->addRight(objectName, text);
    connect(saveButton_, &QPushButton::clicked, this, &EntryWindow::saveAndClose);
    return saveButton_;
}

QPushButton* EntryWindow::addCancelButton(const QString& objectName, const QString& text)
{
    cancelButton_ = buttons_->addRight(objectName, text);
    connect(cancelButton_, &QPushButton::clicked, this, &EntryWindow::reject);
    return cancelButton_;
}

void EntryWindow::movesOn(QWidget* field)
{
    EnterMovesOn(field);
}

QLineEdit* EntryWindow::textField(const QString& name, int maxLength)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    movesOn(e);
    return e;
}

QLineEdit* EntryWindow::shownField(const QString& name)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

QDoubleSpinBox* EntryWindow::numberField(const QString& name, int decimals)
{
    auto* s = new QDoubleSpinBox(this);
    s->setObjectName(name);
    s->setRange(-kMaxNumber, kMaxNumber);
    s->setDecimals(decimals);
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    s->setAlignment(Qt::AlignRight);
    movesOn(s);
    return s;
}

QSpinBox* EntryWindow::countField(const QString& name, int maximum)
{
    auto* s = new QSpinBox(this);
    s->setObjectName(name);
    s->setRange(0, maximum);
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    movesOn(s);
    return s;
}

QDateEdit* EntryWindow::dateField(const QString& name)
{
    auto* d = new QDateEdit(this);
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    movesOn(d);
    return d;
}

QCheckBox* EntryWindow::checkField(const QString& name, const QString& text)
{
    auto* b = new QCheckBox(text, this);
    b->setObjectName(name);
    movesOn(b);
    return b;
}

QComboBox* EntryWindow::choiceField(const QString& name, const QStringList& items, bool editable)
{
    auto* c = new QComboBox(this);
    c->setObjectName(name);
    c->setEditable(editable);
    c->addItems(items);
    movesOn(c);
    return c;
}

QPlainTextEdit* EntryWindow::memoField(const QString& name)
{
    auto* p = new QPlainTextEdit(this);
    p->setObjectName(name);
    return p;
}

QWidget* EntryWindow::withButton(
    QWidget* field, const QString& buttonName, const QString& text, const std::function<void()>& onClick, const QString& tip)
{
    QPushButton* b = MakeButton(this, buttonName, text);
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    if (text == QLatin1String("..."))
        b->setFixedWidth(32);
    connect(b, &QPushButton::clicked, this, onClick);
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    h->addWidget(field, 1);
    h->addWidget(b);
    return row;
}

void EntryWindow::armGuard()
{
    if (!guard_)
        guard_ = new EditGuard(this);
    guard_->arm();
}

bool EntryWindow::confirmDiscard()
{
    return !guard_ || guard_->confirmDiscard();
}

bool EntryWindow::saveAndClose()
{
    if (!HasApp() || (saveButton_ && !saveButton_->isEnabled()) || !beforeSave())
        return false;
    qint64 id = 0;
    if (waitText_.isEmpty()) {
        if (!Guarded(this, [&] { id = saveRecord(); }))
            return false;
    } else {
        // The wait notice is gone before any message shows.
        QString failure;
        {
            WaitScope wait(waitText_);
            try {
                id = saveRecord();
            } catch (const Error& e) {
                failure = e.text();
            } catch (const std::exception& e) {
                failure = QStringLiteral("错误:") + QString::fromUtf8(e.what());
            }
        }
        if (!failure.isEmpty()) {
            ShowError(this, failure);
            return false;
        }
    }
    savedId_ = id ? id : savedId_;
    if (!savedMessage_.isEmpty())
        ShowInfo(this, savedMessage_);
    afterSave(id);
    return true;
}

void EntryWindow::afterSave(qint64)
{
    accept();
}

void EntryWindow::reject()
{
    if (!confirmDiscard())
        return;
    QDialog::reject();
}

void EntryWindow::done(int r)
{
    QDialog::done(r == QDialog::Rejected && savedId_ ? int(QDialog::Accepted) : r);
}

} // namespace hl
