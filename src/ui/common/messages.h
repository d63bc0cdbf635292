#pragma once
// Message boxes, the wait window and the error convention of every window:
// an action's error is shown as its text ("错误:" + message).

#include <QList>
#include <QString>

class QWidget;

namespace hl {

class Error;

void ShowInfo(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("提示"));
bool Confirm(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("提示"));
void ShowError(QWidget* parent, const Error& e);
void ShowError(QWidget* parent, const QString& text);
// With the error icon and a caption of its own.
void ShowCritical(QWidget* parent, const QString& text, const QString& caption);

// Runs f; an hl::Error (or any std::exception) is shown and false returned.
template <class F>
bool Guarded(QWidget* parent, F&& f);
// Runs a core check before a choice; its refusal is shown as a notice (the
// message without "错误:") and false returned.
template <class F>
bool Checked(QWidget* parent, F&& f);

// "此功能尚未提供": a command whose window is not built yet.
QString NotProvidedText();
void ShowNotProvided(QWidget* parent);

// "请稍等..." with "系统提示：" + text while it lives.
class WaitScope {
public:
    explicit WaitScope(const QString& text);
    ~WaitScope();
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;

private:
    QWidget* window_;
};

// Message boxes can be answered automatically (screenshot tour, GUI tests):
// the last text shown is remembered.
namespace MessageLog {
void setAutoAnswer(bool on, bool confirmAnswer = true);
// The answers to the next questions, in turn, before the one above.
void queueAnswers(const QList<bool>& answers);
QString last();
void clear();
// The error texts shown (and answered automatically) since the last call.
QStringList takeErrors();
}  // namespace MessageLog

}  // namespace hl

#include "data/error.h"

template <class F>
bool hl::Guarded(QWidget* parent, F&& f)
{
    try {
        f();
        return true;
    } catch (const Error& e) {
        ShowError(parent, e);
    } catch (const std::exception& e) {
        ShowError(parent, QStringLiteral("错误:") + QString::fromUtf8(e.what()));
    }
    return false;
}

template <class F>
bool hl::Checked(QWidget* parent, F&& f)
{
    try {
        f();
        return true;
    } catch (const Error& e) {
        ShowInfo(parent, e.message());
    }
    return false;
}
