/*
 * Builds the entry dialog for one cost sheet from a CostSheetForm, with five read-only item
 * fields, an editable cost, two editable dates that may stay blank, and read-only approval data.
 * On save, the edited values go into a copy of the form, which is stored with SaveCostSheet and
 * then reloaded from the database.
 */
#include "stock/costsheetdialog.h"

#include "common/appcontext.h"
#include "data/amounts.h"
#include "data/database.h"

#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace hl {

namespace {

// A date field that may stay empty: its lowest date shows as blank.
const QDate kNoDate(1900, 1, 1);

// setMinimumDate comes first because QDateEdit shows the special value text only while its date
// equals the minimum; an invalid date becomes kNoDate and so appears blank.
void setDate(QDateEdit* d, const QDate& v)
{
    d->setMinimumDate(kNoDate);
    d->setSpecialValueText(QStringLiteral(" "));
    d->setDate(v.isValid() ? v : kNoDate);
}

// The inverse of setDate: kNoDate reads back as an invalid QDate, so a real 1900-01-01 also counts
// as no date.
QDate dateOf(const QDateEdit* d) { return d->date() == kNoDate ? QDate() : d->date(); }

}  // namespace

CostSheetDialog::CostSheetDialog(const CostSheetForm& form, QWidget* parent)
    : EntryWindow(QStringLiteral("Tfrm_wpcbdj"), QStringLiteral("物品成本价"), parent), form_(form)
{
    QFormLayout* f = addForm();
    const QStringList item = CostSheetItemTexts(*App().db, form.item);
    const QStringList captions = {QStringLiteral("物品编号"), QStringLiteral("物品名称"), QStringLiteral("型号"), QStringLiteral("规格"),
                                  QStringLiteral("单位")};
    const QStringList names = {QStringLiteral("wp_no"), QStringLiteral("wp_mc"), QStringLiteral("wp_xh"), QStringLiteral("wp_gg"),
                               QStringLiteral("wp_jldw")};
    for (int i = 0; i < names.size(); ++i) {
        QLineEdit* shown = shownField(names[i]);
        // QStringList::value gives an empty string past the end, so a shorter list leaves the
        // remaining fields blank.
        shown->setText(item.value(i));
        f->addRow(captions[i], shown);
    }
    cost_ = numberField(QStringLiteral("cbj"), kPriceScale);
    cost_->setRange(-1e12, 1e12);
    cost_->setValue(form.cost);
    f->addRow(QStringLiteral("成本价"), cost_);
    entered_ = dateField(QStringLiteral("djrq"));
    setDate(entered_, form.entered);
    f->addRow(QStringLiteral("登记日期"), entered_);
    QLineEdit* approvedOn = shownField(QStringLiteral("shrq"));
    approvedOn->setText(form.approved.isValid() ? form.approved.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    f->addRow(QStringLiteral("审核日期"), approvedOn);
    QLineEdit* maker = shownField(QStringLiteral("zdy"));
    maker->setText(form.maker);
    f->addRow(QStringLiteral("制单员"), maker);
    QLineEdit* approver = shownField(QStringLiteral("shy"));
    approver->setText(form.approver);
    f->addRow(QStringLiteral("审核员"), approver);
    effective_ = dateField(QStringLiteral("zxrq"));
    setDate(effective_, form.effective);
    f->addRow(QStringLiteral("执行日期"), effective_);

    addSaveButton(QStringLiteral("bc"));
    addCancelButton(QStringLiteral("qx"));
    // An approved sheet opens with saving disabled.
    saveButton()->setEnabled(!form.isApproved);
    setMinimumWidth(360);
    armGuard();
}

qint64 CostSheetDialog::saveRecord()
{
    // Starting from a copy of form_ keeps the fields this dialog does not edit, such as the item
    // and maker.
    CostSheetForm f = form_;
    f.cost = cost_->value();
    f.entered = dateOf(entered_);
    f.effective = dateOf(effective_);
    const qint64 id = SaveCostSheet(*App().db, App().session, f);
    // form_ is replaced by the stored record, so a later save from the same dialog starts from
    // what the database holds.
    form_ = LoadCostSheetForm(*App().db, id);
    return id;
}

}  // namespace hl
