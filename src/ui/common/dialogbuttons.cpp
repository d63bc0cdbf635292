/*
 * Builds the button rows of windows: MakeButton names each push button and stops it from taking
 * Enter, a ButtonRow starts with one stretch so that add and addLeft insert before it while
 * addRight appends after it, and AddOkCancelRow puts a 确定/取消 pair on the right and wires it to the
 * dialog's accept and reject.
 */
#include "common/dialogbuttons.h"

#include <QDialog>
#include <QPushButton>

namespace hl
{

QPushButton* MakeButton(QWidget* parent, const QString& objectName, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    // In a QDialog an auto-default button becomes the default while it has focus, so Enter would
    // press it; only setDefault gives a button that role.
    b->setAutoDefault(false);
    return b;
}

ButtonRow::ButtonRow(QWidget* owner)
    : owner_(owner)
{
    addStretch();
}

QPushButton* ButtonRow::add(const QString& objectName, const QString& text)
{
    QPushButton* b = MakeButton(owner_, objectName, text);
    addLeft(b);
    return b;
}

void ButtonRow::addLeft(QWidget* w, int stretch)
{
    // left_ counts the widgets placed on the left, so each lands just before the stretch: after
    // two adds the stretch is at index 2, and the next widget takes index 2.
    insertWidget(left_++, w, stretch);
}

QPushButton* ButtonRow::addRight(const QString& objectName, const QString& text)
{
    QPushButton* b = MakeButton(owner_, objectName, text);
    addWidget(b);
    return b;
}

QPushButton* AddOkCancelRow(QDialog* dialog, QBoxLayout* layout)
{
    auto* row = new ButtonRow(dialog);
    QPushButton* ok = row->addRight(QStringLiteral("BitBtn1"), QStringLiteral("确定"));
    ok->setDefault(true);
    QPushButton* cancel = row->addRight(QStringLiteral("BitBtn2"), QStringLiteral("取消"));
    layout->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return ok;
}

} // namespace hl
