#pragma once
// The base of entry windows: a modal window over one record (or one
// document: header fields, a line grid, a button row) that saves through
// one core call. It offers the field factories, Enter moving on from field
// to field, the button row with "保存" and "取消", the question before
// unsaved edits are lost, and the save with its "保存成功" or error text.

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace hl
{

class ButtonRow;
class EditGuard;

class EntryWindow : public QDialog
{
    Q_OBJECT
public:
    // `name` is the window's object name (its permission and test name).
    EntryWindow(const QString& name, const QString& caption, QWidget* parent = nullptr);

    // The record saved last, 0 while nothing was saved.
    qint64 savedId() const { return savedId_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    // "保存": beforeSave(), saveRecord() (under the wait notice when one is set),
    // the saved message, then afterSave(). False when refused or failed; the
    // error is shown as its text.
    bool saveAndClose();

    // Leaving ("取消", Esc, the close box) asks first once the guard is armed
    // and a field changed.
    void reject() override;

protected:
    // The core save of the fields; returns the record's id.
    virtual qint64 saveRecord() = 0;
    // Questions before the save ("已经发生了，确定更改吗?"); false stops it.
    virtual bool beforeSave() { return true; }
    // After a save: closes with OK. Windows that go on with a new record
    // refill their fields here instead.
    virtual void afterSave(qint64 id);
    // A record saved before cancelling still makes the caller refresh.
    void done(int r) override;

    // The message after a save; empty shows none.
    void setSavedMessage(const QString& text) { savedMessage_ = text; }
    // A wait notice while the save runs (large saves).
    void setSaveWaitText(const QString& text) { waitText_ = text; }

    // The content above the button row.
    QVBoxLayout* body() const { return body_; }
    // A form of label and field rows appended to the body.
    QFormLayout* addForm();
    ButtonRow* buttons() const { return buttons_; }
    // The standard buttons on the right of the row: save runs saveAndClose(),
    // cancel runs reject().
    QPushButton* addSaveButton(const QString& objectName, const QString& text = QStringLiteral("保存"));
    QPushButton* addCancelButton(const QString& objectName, const QString& text = QStringLiteral("取消"));

    // Field factories: each field gets its object name and moves on at Enter.
    QLineEdit* textField(const QString& name, int maxLength = 0);
    // Shown, not typed: read-only and left out of Enter and Tab.
    QLineEdit* shownField(const QString& name);
    QDoubleSpinBox* numberField(const QString& name, int decimals);
    QSpinBox* countField(const QString& name, int maximum);
    QDateEdit* dateField(const QString& name);
    QCheckBox* checkField(const QString& name, const QString& text);
    QComboBox* choiceField(const QString& name, const QStringList& items = {}, bool editable = false);
    // Multi-line: Enter stays a line break there.
    QPlainTextEdit* memoField(const QString& name);
    // The field with a small button behind it (a picker "..." or "选择").
    QWidget* withButton(QWidget* field, const QString& buttonName, const QString& text, const std::function<void()>& onClick,
        const QString& tip = QString());
    // Enter moves on from a field built otherwise.
    void movesOn(QWidget* field);

    // Starts the unsaved-changes guard from the fields as they stand (again
    // after a save that keeps the window open).
    void armGuard();
    // True when nothing changed or the user agrees to drop the edits.
    bool confirmDiscard();

private:
    QVBoxLayout* body_;
    ButtonRow* buttons_;
    QPushButton* saveButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    EditGuard* guard_ = nullptr;
    QString savedMessage_ = QStringLiteral("保存成功");
    QString waitText_;
    qint64 savedId_ = 0;
};

} // namespace hl
