/*
 * Builds the standard entry fields. Each function creates its widget under the given parent, names
 * it through named and applies settings for its type. All of them except the shown and memo fields
 * also install EnterMovesOn. MakeWithButton takes a field that is already built and puts it in a
 * row widget with a button.
 */
#include "common/fieldfactory.h"

#include "common/dialogbuttons.h"
#include "common/enterkeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace hl {

namespace {

// Above any amount a company books; keeps the spin boxes from clipping.
constexpr double kMaxNumber = 999999999999.0;

// Returns the same pointer, so creating, naming and assigning fit in one expression.
template <class W>
W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}

}  // namespace

QLineEdit* MakeTextField(QWidget* parent, const QString& name, int maxLength)
{
    auto* e = named(new QLineEdit(parent), name);
    // A maxLength of 0 or below keeps the QLineEdit default.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    EnterMovesOn(e);
    return e;
}

QLineEdit* MakeShownField(QWidget* parent, const QString& name)
{
    auto* e = named(new QLineEdit(parent), name);
    e->setReadOnly(true);
    // ClickFocus has no Tab focus, so focusNext in enterkeys skips this field when Enter moves on.
    e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

QDoubleSpinBox* MakeNumberField(QWidget* parent, const QString& name, int decimals)
{
    auto* s = named(new QDoubleSpinBox(parent), name);
    s->setRange(-kMaxNumber, kMaxNumber);
    s->setDecimals(decimals);
    // No arrow buttons: values are typed.
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    s->setAlignment(Qt::AlignRight);
    EnterMovesOn(s);
    return s;
}

QSpinBox* MakeCountField(QWidget* parent, const QString& name, int maximum)
{
    auto* s = named(new QSpinBox(parent), name);
    // Counts run from 0 to `maximum`; negative values can't be entered.
    s->setRange(0, maximum);
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    EnterMovesOn(s);
    return s;
}

QDateEdit* MakeDateField(QWidget* parent, const QString& name)
{
    auto* d = named(new QDateEdit(parent), name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    EnterMovesOn(d);
    return d;
}

QDateEdit* MakeDateField(QWidget* parent, const QString& name, const QDate& date)
{
    // Built through the plain overload, so this field also moves on at Enter.
    QDateEdit* d = MakeDateField(parent, name);
    d->setDate(date);
    return d;
}

QCheckBox* MakeCheckField(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = named(new QCheckBox(text, parent), name);
    EnterMovesOn(b);
    return b;
}

QComboBox* MakeChoiceField(QWidget* parent, const QString& name, const QStringList& items, bool editable)
{
    auto* c = named(new QComboBox(parent), name);
    c->setEditable(editable);
    c->addItems(items);
    EnterMovesOn(c);
    return c;
}

QPlainTextEdit* MakeMemoField(QWidget* parent, const QString& name)
{
    // No EnterMovesOn here, so Enter stays a line break.
    return named(new QPlainTextEdit(parent), name);
}

QWidget* MakeWithButton(QWidget* parent, QWidget* field, const QString& buttonName, const QString& text,
    const std::function<void()>& onClick, const QString& tip)
{
    QPushButton* b = MakeButton(parent, buttonName, text);
    b->setToolTip(tip);
    // NoFocus keeps the button out of the Tab chain, so Enter in the field moves on past the
    // button.
    b->setFocusPolicy(Qt::NoFocus);
    // Only the literal "..." button gets the narrow width; any other text sizes the button itself.
    if (text == QLatin1String("..."))
        b->setFixedWidth(32);
    // onClick is copied into the lambda. Using `parent` as context ends the connection when the
    // parent is destroyed.
    QObject::connect(b, &QPushButton::clicked, parent, [onClick] { onClick(); });
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    // The field takes the spare width and the button keeps its own size. The layout reparents both
    // widgets into the row.
    h->addWidget(field, 1);
    h->addWidget(b);
    return row;
}

}  // namespace hl
