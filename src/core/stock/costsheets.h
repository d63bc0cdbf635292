#pragma once
// Fixed cost sheets (CB_CBINFO): the cost of a fixed-cost item from an
// effective date on, written into the item's lines when a sheet is approved.

#include "db/record.h"
#include "masterdata/listquery.h"

#include <QDate>
#include <QStringList>

namespace hl {
struct Session;

class TCB_CBINFO : public Tbase {
public:
    explicit TCB_CBINFO(Database& db);

protected:
    // Judged on the sheet as loaded: approval sets ZT and saves.
    void BeforeWrite() override;
};

struct CostSheetForm {
    qint64 id = 0;  // 0: a new sheet
    qint64 item = 0;
    double cost = 0;
    QDate entered;   // DJRQ
    QDate approved;  // SHRQ
    QDate effective; // zxrq
    bool isApproved = false;
    QString maker;
    QString approver;
    qint64 version = -1;
};

// A new sheet of the item: entered today by the operator, not approved.
CostSheetForm NewCostSheetForm(Database& db, qint64 itemId, const Session& who);
CostSheetForm LoadCostSheetForm(Database& db, qint64 id);
// The item's number, name, model, standard and unit, as the sheet shows
// them; five empty texts for an unknown item.
QStringList CostSheetItemTexts(Database& db, qint64 itemId);
// Saves the sheet as one action; returns its id. Refuses an approved sheet
// and an item that is a group. This and the approval and its cancelling need
// "成本管理".
qint64 SaveCostSheet(Database& db, const Session& who, const CostSheetForm& form);

// Approves the sheet and writes the fixed costs into the item's lines of its
// period and of the later sheets' periods.
void ApproveCostSheet(Database& db, const Session& who, qint64 id);
// Cancels the approval: the periods from the previous approved sheet on take
// that sheet's costs; without a previous sheet, the cancelled period is
// re-costed at the moving average.
void CancelCostSheet(Database& db, const Session& who, qint64 id);

// The item's sheets with the item's number, name, model, standard and
// unit, newest effective date first.
ListQuery CostSheetListQuery(qint64 itemId);

}  // namespace hl
