/*
 * Ties each protected button to a permission named after its window and itself. It registers those
 * permissions in the catalogue, enables each button according to the operator's right, and
 * installs a Guard that swallows any press made while the permission is missing.
 */
#include "common/buttonpermissions.h"

#include "common/appcontext.h"
#include "common/messages.h"
#include "data/database.h"
#include "security/permissions.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

namespace hl {

namespace {

class Guard : public QObject {
public:
    // The guard is a child of its button, so it is deleted together with it.
    Guard(QAbstractButton* button, QString permission) : QObject(button), permission_(std::move(permission))
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // A press is a mouse release or a Space or Return key; returning true swallows it, so the
        // click never reaches the button.
        const bool press = e->type() == QEvent::MouseButtonRelease
                           || (e->type() == QEvent::KeyPress
                               && (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space || static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return));
        if (press && !Allowed(permission_)) {
            ShowError(qobject_cast<QWidget*>(watched), QStringLiteral("错误:无此权限"));
            return true;
        }
        return false;
    }

private:
    QString permission_;
};

}  // namespace

void ProtectButtons(QWidget* window, const QList<QAbstractButton*>& buttons)
{
    // Without a session nothing is registered and the buttons are left as they are.
    if (!HasApp())
        return;
    QList<PermissionInfo> catalogue;
    for (QAbstractButton* b : buttons) {
        // A window "W" with a button "B" captioned "&Save" gives the permission name "W_B" and the
        // description of the window title plus "-Save".
        const QString name = window->objectName() + QLatin1Char('_') + b->objectName();
        QString caption = b->text();
        caption.remove(QLatin1Char('&'));
        catalogue.append({name, window->windowTitle() + QLatin1Char('-') + caption, window->windowTitle()});
        b->setEnabled(Allowed(name));
        new Guard(b, name);
    }
    Guarded(window, [&] { RegisterActions(*App().db, catalogue, 1); });
}

}  // namespace hl
