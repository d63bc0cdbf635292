#pragma once
#include <QList>

class QAbstractButton;
class QWidget;

namespace hl {

// Buttons whose use is a permission of its own, named window name + "_" +
// button name. They are entered in the catalogue (so that they can be
// granted), enabled only when the operator may use them, and checked again
// when pressed.
void ProtectButtons(QWidget* window, const QList<QAbstractButton*>& buttons);

}  // namespace hl
