/*
 * Declares the cost-sheet entry dialog, built from a CostSheetForm; it exposes its cost and
 * effective-date editors and overrides saveRecord to store the edited form and return its id.
 */
#pragma once
// "物品成本价": one fixed cost sheet of an item.

#include "common/entrywindow.h"
#include "stock/costsheets.h"

class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;

namespace hl {

class CostSheetDialog : public EntryWindow {
    Q_OBJECT
public:
    CostSheetDialog(const CostSheetForm& form, QWidget* parent = nullptr);

    QDoubleSpinBox* costField() const { return cost_; }
    QDateEdit* effectiveField() const { return effective_; }

protected:
    qint64 saveRecord() override;

private:
    CostSheetForm form_;
    QDoubleSpinBox* cost_;
    QDateEdit* entered_;
    QDateEdit* effective_;
};

}  // namespace hl
