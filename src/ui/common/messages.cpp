/*
 * Message helpers that record every text they show in g_last. When auto-answering is on they
 * return without opening a box: errors are collected for takeErrors, and Confirm answers from the
 * queued answers first and then from the fixed answer. WaitScope puts up a frameless,
 * always-on-top notice and deletes it in its destructor.
 */
#include "common/messages.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

namespace hl {

namespace {
bool g_auto = false;
bool g_autoConfirm = true;
QList<bool> g_answers;
QString g_last;
QStringList g_errors;
}  // namespace

void MessageLog::setAutoAnswer(bool on, bool confirmAnswer)
{
    g_auto = on;
    g_autoConfirm = confirmAnswer;
}
// Replaces any answers still queued rather than appending to them.
void MessageLog::queueAnswers(const QList<bool>& answers) { g_answers = answers; }
QString MessageLog::last() { return g_last; }
void MessageLog::clear()
{
    g_last.clear();
    g_errors.clear();
}
QStringList MessageLog::takeErrors() { return std::exchange(g_errors, {}); }

void ShowInfo(QWidget* parent, const QString& text, const QString& caption)
{
    g_last = text;
    if (g_auto)
        return;
    QMessageBox::information(parent, caption, text);
}

bool Confirm(QWidget* parent, const QString& text, const QString& caption)
{
    g_last = text;
    // For example, queueAnswers({false}) followed by two questions gives false for the first
    // question, then the fixed confirmAnswer.
    if (g_auto)
        return g_answers.isEmpty() ? g_autoConfirm : g_answers.takeFirst();
    // No is the default button, so pressing Enter declines.
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void ShowError(QWidget* parent, const QString& text)
{
    g_last = text;
    if (g_auto) {
        g_errors << text;
        return;
    }
    QMessageBox::warning(parent, QStringLiteral("提示"), text);
}

void ShowCritical(QWidget* parent, const QString& text, const QString& caption)
{
    g_last = text;
    if (g_auto) {
        g_errors << text;
        return;
    }
    QMessageBox::critical(parent, caption, text);
}

void ShowError(QWidget* parent, const Error& e) { ShowError(parent, e.text()); }

QString NotProvidedText() { return QStringLiteral("此功能尚未提供"); }

void ShowNotProvided(QWidget* parent) { ShowInfo(parent, NotProvidedText()); }

WaitScope::WaitScope(const QString& text)
{
    auto* w = new QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    w->setWindowTitle(QStringLiteral("请稍等..."));
    auto* layout = new QVBoxLayout(w);
    auto* label = new QLabel(QStringLiteral("系统提示：") + text, w);
    label->setMargin(18);
    layout->addWidget(label);
    w->setStyleSheet(QStringLiteral("QWidget { background: #fffbe6; border: 1px solid #c8a200; }"));
    w->adjustSize();
    if (QScreen* s = QGuiApplication::primaryScreen())
        w->move(s->availableGeometry().center() - w->rect().center());
    w->show();
    // Painting now and processing events without user input lets the notice appear before the
    // caller's blocking work starts, while clicks stay unprocessed.
    w->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    window_ = w;
}

WaitScope::~WaitScope() { delete window_; }

}  // namespace hl
