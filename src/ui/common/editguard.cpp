/*
 * Tracks unsaved edits in a dialog. WatchEdits connects the change signal of each known field type
 * to a callback. EditGuard::watch uses it, or for item views the model's data and row signals.
 * Each callback sets dirty_ only once the guard is armed. arm must run after the window has filled
 * its fields: it watches every child, clears dirty_ and starts counting. confirmDiscard asks the
 * user only when dirty_ is set.
 */
#include "common/editguard.h"

#include "common/messages.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

namespace hl {

bool WatchEdits(QObject* o, QObject* context, const std::function<void()>& mark)
{
    // The first type that matches wins and connects one signal; the connection lives only as long
    // as context.
    if (auto* e = qobject_cast<QLineEdit*>(o))
        QObject::connect(e, &QLineEdit::textChanged, context, mark);
    else if (auto* c = qobject_cast<QComboBox*>(o))
        QObject::connect(c, &QComboBox::currentTextChanged, context, mark);
    else if (auto* b = qobject_cast<QCheckBox*>(o))
        QObject::connect(b, &QCheckBox::toggled, context, mark);
    else if (auto* d = qobject_cast<QDoubleSpinBox*>(o))
        QObject::connect(d, &QDoubleSpinBox::valueChanged, context, mark);
    else if (auto* s = qobject_cast<QSpinBox*>(o))
        QObject::connect(s, &QSpinBox::valueChanged, context, mark);
    else if (auto* de = qobject_cast<QDateEdit*>(o))
        QObject::connect(de, &QDateEdit::dateChanged, context, mark);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(o))
        QObject::connect(p, &QPlainTextEdit::textChanged, context, mark);
    else if (auto* t = qobject_cast<QTextEdit*>(o))
        QObject::connect(t, &QTextEdit::textChanged, context, mark);
    else
        return false;
    return true;
}

EditGuard::EditGuard(QDialog* dialog) : QObject(dialog), dialog_(dialog) {}

void EditGuard::watch(QObject* o)
{
    // The hl_watched property keeps a repeated arm, after a save, from connecting the same object
    // a second time.
    if (o->property("hl_watched").toBool())
        return;
    o->setProperty("hl_watched", true);
    auto mark = [this] {
        if (armed_)
            dirty_ = true;
    };
    if (WatchEdits(o, this, mark))
        return;
    if (auto* v = qobject_cast<QAbstractItemView*>(o)) {
        // The model is taken as it stands now; a model set on the view later is not watched.
        if (QAbstractItemModel* m = v->model()) {
            connect(m, &QAbstractItemModel::dataChanged, this, mark);
            connect(m, &QAbstractItemModel::rowsInserted, this, mark);
            connect(m, &QAbstractItemModel::rowsRemoved, this, mark);
        }
    }
}

void EditGuard::arm()
{
    // Fields filled by the window itself before this point are not edits.
    for (QObject* o : dialog_->findChildren<QObject*>())
        watch(o);
    // On a re-arm after a save, this clears the edits that were just saved.
    dirty_ = false;
    armed_ = true;
}

bool EditGuard::confirmDiscard()
{
    return !dirty_ || Confirm(dialog_, QStringLiteral("数据已经修改，没有保存，确定关闭吗？"));
}

}  // namespace hl
