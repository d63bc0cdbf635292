/*
 * Installs event filters that catch Return and Enter key presses. One filter moves the focus along
 * the Tab chain, and the other calls a stored function. Both return true, so the widget and its
 * dialog never see the key and no default button is pressed. Each filter is parented to its widget
 * and lives as long as that widget does.
 */
#include "common/enterkeys.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace hl
{

namespace
{

bool isEnter(QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void focusNext(QWidget* from)
{
    // The field itself, not its inner line edit, stands in the focus chain.
    while (from->focusProxy())
        from = from->focusProxy();
    QWidget* window = from->window();
    // Goes once round the focus chain. It stops when the chain ends or comes back to `from`, and
    // then the focus stays where it was.
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        // Skips widgets that hand their focus to a proxy (the proxy gets its own turn), widgets
        // without Tab focus such as shown fields, and disabled or hidden widgets.
        if (w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(window))
            continue;
        if (from->isAncestorOf(w))
            continue; // the inner line edit of the field we come from
        w->setFocus(Qt::TabFocusReason);
        return;
    }
}

class MovesOn : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!isEnter(e))
            return false;
        if (auto* w = qobject_cast<QWidget*>(o))
            focusNext(w);
        return true;
    }
};

class Runs : public QObject
{
public:
    Runs(QObject* parent, std::function<void()> f)
        : QObject(parent)
        , f_(std::move(f))
    {
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (!isEnter(e))
            return false;
        f_();
        return true;
    }

private:
    std::function<void()> f_;
};

} // namespace

void EnterMovesOn(QWidget* field)
{
    auto* filter = new MovesOn(field);
    field->installEventFilter(filter);
    // Only the inner line edits that exist at the time of the call get the filter; one added later
    // does not.
    for (QLineEdit* inner : field->findChildren<QLineEdit*>())
        inner->installEventFilter(filter);
}

void OnEnter(QWidget* w, std::function<void()> action)
{
    w->installEventFilter(new Runs(w, std::move(action)));
}

} // namespace hl
