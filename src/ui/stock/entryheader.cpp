// The header panel of DocumentEntry: captions and fields in the header and
// footer grids, the field factories, the standard header fields every
// document family shows (made on first use) with the values they show and
// give back, the drop-downs of ids, and the business unit. They are the
// window's own protected interface to its document layers.

#include "stock/documententry.h"

#include "common/appcontext.h"
#include "common/choosers.h"
#include "common/editguard.h"
#include "common/enterkeys.h"
#include "common/fieldfactory.h"
#include "common/messages.h"
#include "data/database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace hl {

// Each logical column takes two grid columns: the caption goes to column*2 and the field to
// column*2+1, spanning span*2-1 grid columns so that a wide field also covers the caption and
// field cells of the columns it spans. For example, column 1 with span 2 puts the caption in grid
// column 2 and the field in grid columns 3 to 5. The label is made the field's buddy, so its
// mnemonic moves focus to the field.
void DocumentEntry::addHeader(int row, int column, const QString& caption, QWidget* field, int span)
{
    auto* label = new QLabel(caption, this);
    label->setBuddy(field);
    header_->addWidget(label, row, column * 2, Qt::AlignRight);
    header_->addWidget(field, row, column * 2 + 1, 1, span * 2 - 1);
}

// Same two-columns-per-column layout as addHeader, but in the footer grid, and no buddy is set on
// the caption.
void DocumentEntry::addFooter(int row, int column, const QString& caption, QWidget* field, int span)
{
    auto* label = new QLabel(caption, this);
    footer_->addWidget(label, row, column * 2, Qt::AlignRight);
    footer_->addWidget(field, row, column * 2 + 1, 1, span * 2 - 1);
}

void DocumentEntry::watchField(QWidget* field)
{
    // Any edit in the field marks the window dirty, which is what lets a form track unsaved
    // changes field by field.
    WatchEdits(field, this, [this] { markDirty(); });
}

QLineEdit* DocumentEntry::textField(const QString& name, int maxLength)
{
    // The text, number, date, choice and check factories pass their field through watched, while
    // shownField and withButton do not, so display-only fields and button wrappers never mark the
    // window dirty by themselves.
    return watched(MakeTextField(this, name, maxLength));
}

QLineEdit* DocumentEntry::shownField(const QString& name)
{
    return MakeShownField(this, name);
}

QDoubleSpinBox* DocumentEntry::numberField(const QString& name, int decimals)
{
    return watched(MakeNumberField(this, name, decimals));
}

QDateEdit* DocumentEntry::dateField(const QString& name)
{
    return watched(MakeDateField(this, name));
}

QComboBox* DocumentEntry::choiceField(const QString& name, const QStringList& items, bool editable)
{
    return watched(MakeChoiceField(this, name, items, editable));
}

QCheckBox* DocumentEntry::checkField(const QString& name, const QString& text)
{
    return watched(MakeCheckField(this, name, text));
}

QWidget* DocumentEntry::withButton(QWidget* field, const QString& buttonName, const QString& text, std::function<void()> onClick)
{
    return MakeWithButton(this, field, buttonName, text, onClick);
}

// ---- standard header fields -------------------------------------------------------

QLineEdit* DocumentEntry::unitNameEdit()
{
    return once(unitName_, [this] {
        // The name field is an ordinary watched text field, so typing a name alone already marks
        // the window dirty before any unit is chosen.
        QLineEdit* name = textField(QStringLiteral("dw_mc"));
        // Enter searches the chooser with the typed name.
        OnEnter(name, [this, name] { chooseUnit(name->text().trimmed()); });
        return name;
    });
}

QWidget* DocumentEntry::unitField()
{
    return once(unitField_, [this] {
        // Asking for the unit field first builds the name edit, so the button always wraps the
        // same edit that unitName_ holds. The button passes the typed name as a search only when
        // unitButtonSearches() is true; otherwise it opens the chooser with an empty search.
        return withButton(unitNameEdit(), QStringLiteral("chooseUnit"), QStringLiteral("..."),
            [this] { chooseUnit(unitButtonSearches() ? unitName_->text().trimmed() : QString()); });
    });
}

QDateEdit* DocumentEntry::dateEdit()
{
    return once(date_, [this] { return dateField(QStringLiteral("djrq")); });
}

QLineEdit* DocumentEntry::numberEdit()
{
    // The number edit is built by hand rather than through once so that the placeholder can be set
    // on it; the placeholder tells the user the number is given on saving.
    if (!number_) {
        number_ = textField(QStringLiteral("djbh"));
        number_->setPlaceholderText(QStringLiteral("保存时编号"));
    }
    return number_;
}

QLineEdit* DocumentEntry::remarkEdit()
{
    return once(remark_, [this] { return textField(QStringLiteral("bz")); });
}

QComboBox* DocumentEntry::warehouseBox()
{
    if (!warehouse_) {
        // warehouse_ must be assigned before fillWarehouses, since fillWarehouses returns at once
        // while warehouse_ is still null.
        warehouse_ = choiceField(QStringLiteral("ckid"));
        fillWarehouses();
    }
    return warehouse_;
}

QLineEdit* DocumentEntry::makerEdit()
{
    return once(maker_, [this] { return shownField(QStringLiteral("zdr")); });
}

QLineEdit* DocumentEntry::customerOrderEdit()
{
    return once(customerOrder_, [this] { return textField(QStringLiteral("khddh")); });
}

void DocumentEntry::fillChoices(QComboBox* box, const QList<EntryChoice>& choices)
{
    Filling f(this);
    box->clear();
    // The first item is always a blank with id 0. This makes choiceId give 0 for "none", and gives
    // setChoiceId a fallback for ids it does not know.
    box->addItem(QString(), 0);
    for (const EntryChoice& c : choices)
        box->addItem(c.text, c.id);
}

void DocumentEntry::fillWarehouses()
{
    // Without an application context, or before the warehouse box exists, the box is left as it
    // is.
    if (!HasApp() || !warehouse_)
        return;
    Guarded(this, [&] { fillChoices(warehouse_, EntryWarehouses(*App().db, App().session, authorizedOnly_)); });
}

qint64 DocumentEntry::choiceId(QComboBox* box) const
{
    // Gives 0 for a null box, for a box with no current item, or when the blank first item is
    // chosen; otherwise the current item's data as a 64-bit id.
    return box && box->currentIndex() >= 0 ? box->currentData().toLongLong() : 0;
}

void DocumentEntry::setChoiceId(QComboBox* box, qint64 id)
{
    if (!box)
        return;
    const int at = box->findData(id);
    // An id that is not in the box selects index 0, the blank. For example, setChoiceId(box, 99)
    // with no item 99 shows the blank, and choiceId then gives 0.
    box->setCurrentIndex(at >= 0 ? at : 0);
}

qint64 DocumentEntry::warehouseId() const { return choiceId(warehouse_); }
void DocumentEntry::setWarehouseId(qint64 id) { setChoiceId(warehouse_, id); }

void DocumentEntry::showEvent(QShowEvent* e)
{
    // The authorized-only choice is set after the box was made.
    if (!choicesFilled_ && warehouse_ && authorizedOnly_) {
        // On the first show only, a box filled before authorizedOnly_ was turned on is refilled
        // under the narrower rule, and the chosen warehouse is restored if it is still listed.
        // choicesFilled_ is set on every show, so later shows skip this.
        const qint64 keep = warehouseId();
        fillWarehouses();
        setWarehouseId(keep);
    }
    choicesFilled_ = true;
    HostedWindow::showEvent(e);
}

void DocumentEntry::showHeader(const EntryUnit& unit, const QDate& date, const QString& number, const QString& remark,
    qint64 warehouse, const QString& maker, const QString& customerOrder)
{
    unit_ = unit;
    if (unitName_)
        unitName_->setText(unit.name);
    showUnit(unit_);
    if (date_)
        date_->setDate(date);
    if (number_)
        number_->setText(number);
    if (remark_)
        remark_->setText(remark);
    // setWarehouseId checks for a null box itself, so unlike the other fields it needs no guard
    // here.
    setWarehouseId(warehouse);
    if (maker_)
        maker_->setText(maker);
    if (customerOrder_)
        customerOrder_->setText(customerOrder);
}

void DocumentEntry::readHeader(
    QDate& date, QString& number, QString& remark, qint64& warehouse, QString& maker, QString& customerOrder) const
{
    // Fields that were never made leave their output arguments untouched, so the caller's own
    // values stand for them.
    if (date_)
        date = date_->date();
    if (number_)
        number = number_->text().trimmed();
    if (remark_)
        remark = remark_->text();
    if (warehouse_)
        warehouse = warehouseId();
    if (maker_)
        maker = maker_->text();
    if (customerOrder_)
        customerOrder = customerOrder_->text().trimmed();
}

// ---- the unit --------------------------------------------------------------------

bool DocumentEntry::chooseUnit(const QString& search)
{
    const QString kind = unitKind();
    // Nothing can be chosen when the family has no unit kind or when the window only views. A
    // single match is taken directly only when chooserTakesSingleMatch() is true and a search was
    // typed. An id of 0 means nothing was chosen.
    if (kind.isEmpty() || mode() == EntryMode::View)
        return false;
    const qint64 id = ChooseDocumentUnit(this, kind, search, chooserTakesSingleMatch() && !search.isEmpty());
    if (id == 0)
        return false;
    setUnit(id);
    return true;
}

void DocumentEntry::setUnit(qint64 id)
{
    if (!HasApp())
        return;
    EntryUnit u;
    // If the load fails or the unit does not exist, nothing changes. Otherwise the unit is stored
    // and shown, and unitChosen is called last, so it already sees the new unit_.
    if (!Guarded(this, [&] { u = LoadEntryUnit(*App().db, id); }) || !u.exists())
        return;
    unit_ = u;
    showUnit(u);
    markDirty();
    unitChosen(u);
}

void DocumentEntry::showUnit(const EntryUnit& u)
{
    if (unitName_)
        unitName_->setText(u.name);
}

}  // namespace hl
