/*
 * EntryWindow is a dialog with a stretching body above a button row. Subclasses fill the body
 * through addForm and the field helpers, which pass on to the fieldfactory functions with the
 * window as parent. The save button runs saveAndClose, which calls the virtual beforeSave, then
 * saveRecord, then afterSave, and keeps the last nonzero id in savedId_. Cancel goes through
 * reject, which asks the EditGuard only after armGuard has created one. done turns a rejection
 * into acceptance once anything has been saved.
 */
#include "common/entrywindow.h"

#include "common/appcontext.h"
#include "common/dialogbuttons.h"
#include "common/editguard.h"
#include "common/enterkeys.h"
#include "common/fieldfactory.h"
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
}

EntryWindow::EntryWindow(const QString& name, const QString& caption, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    body_ = new QVBoxLayout;
    buttons_ = new ButtonRow(this);
    auto* layout = new QVBoxLayout(this);
    // A stretch of 1 gives the body all spare height, so the button row stays at the bottom.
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
    return MakeTextField(this, name, maxLength);
}

QLineEdit* EntryWindow::shownField(const QString& name)
{
    return MakeShownField(this, name);
}

QDoubleSpinBox* EntryWindow::numberField(const QString& name, int decimals)
{
    return MakeNumberField(this, name, decimals);
}

QSpinBox* EntryWindow::countField(const QString& name, int maximum)
{
    return MakeCountField(this, name, maximum);
}

QDateEdit* EntryWindow::dateField(const QString& name)
{
    return MakeDateField(this, name);
}

QCheckBox* EntryWindow::checkField(const QString& name, const QString& text)
{
    return MakeCheckField(this, name, text);
}

QComboBox* EntryWindow::choiceField(const QString& name, const QStringList& items, bool editable)
{
    return MakeChoiceField(this, name, items, editable);
}

QPlainTextEdit* EntryWindow::memoField(const QString& name)
{
    return MakeMemoField(this, name);
}

QWidget* EntryWindow::withButton(
    QWidget* field, const QString& buttonName, const QString& text, const std::function<void()>& onClick, const QString& tip)
{
    return MakeWithButton(this, field, buttonName, text, onClick, tip);
}

void EntryWindow::armGuard()
{
    // The guard is made on the first arm. Later calls re-arm the same guard, so the fields as they
    // stand now become the new baseline.
    if (!guard_)
        guard_ = new EditGuard(this);
    guard_->arm();
}

bool EntryWindow::confirmDiscard()
{
    // With no guard, leaving never asks.
    return !guard_ || guard_->confirmDiscard();
}

bool EntryWindow::saveAndClose()
{
    // A missing app, a disabled save button or a refusal from beforeSave stops here, before
    // anything is saved.
    if (!HasApp() || (saveButton_ && !saveButton_->isEnabled()) || !beforeSave())
        return false;
    qint64 id = 0;
    // With no wait text the save runs through Guarded. A false result returns before savedId_
    // changes and before any message shows.
    if (waitText_.isEmpty()) {
        if (!Guarded(this, [&] { id = saveRecord(); }))
            return false;
    } else {
        // The wait notice is gone before any message shows.
        QString failure;
        {
            // The WaitScope ends with this inner block, so the notice is closed before ShowError
            // runs.
            WaitScope wait(waitText_);
            try {
                id = saveRecord();
            } catch (const Error& e) {
                failure = e.text();
            } catch (const std::exception& e) {
                // Any other std::exception is shown with this prefix followed by its what() text.
                failure = QStringLiteral("错误:") + QString::fromUtf8(e.what());
            }
        }
        if (!failure.isEmpty()) {
            ShowError(this, failure);
            return false;
        }
    }
    // A save that returns 0 keeps the earlier id. For example, a save of id 42 followed by one
    // returning 0 leaves savedId() at 42.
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
    // For example, a window that saves id 42, stays open and is then cancelled closes with
    // Accepted.
    QDialog::done(r == QDialog::Rejected && savedId_ ? int(QDialog::Accepted) : r);
}

} // namespace hl
