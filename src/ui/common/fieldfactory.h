#pragma once
// The fields of entry windows, made one way for every window: each gets its
// object name (its test and settings name) and moves on at Enter.

#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QDate;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QWidget;

namespace hl {

QLineEdit* MakeTextField(QWidget* parent, const QString& name, int maxLength = 0);
// Shown, not typed: read-only and left out of Enter and Tab.
QLineEdit* MakeShownField(QWidget* parent, const QString& name);
QDoubleSpinBox* MakeNumberField(QWidget* parent, const QString& name, int decimals);
QSpinBox* MakeCountField(QWidget* parent, const QString& name, int maximum);
QDateEdit* MakeDateField(QWidget* parent, const QString& name);
QDateEdit* MakeDateField(QWidget* parent, const QString& name, const QDate& date);
QCheckBox* MakeCheckField(QWidget* parent, const QString& name, const QString& text);
QComboBox* MakeChoiceField(QWidget* parent, const QString& name, const QStringList& items = {}, bool editable = false);
// Multi-line: Enter stays a line break there.
QPlainTextEdit* MakeMemoField(QWidget* parent, const QString& name);
// The field with a small button behind it (a picker "..." or "选择").
QWidget* MakeWithButton(QWidget* parent, QWidget* field, const QString& buttonName, const QString& text,
    const std::function<void()>& onClick, const QString& tip = QString());

}  // namespace hl
