#pragma once
// The document tables whose saves write the approval registers (MYDJINFO,
// JC_DJQXB), with the columns the registers copy. Shared by "维护", which
// rewrites the registers, and the data-health check, which compares them.

#include <QList>
#include <QString>

namespace hl {

struct RegisterTable {
    QString table;
    QString kind;        // expression giving the document kind
    QString kinds;       // the registered kinds held there, as an IN list
    QString number;
    QString date;
    QString maker;
    QString remark;
    QString unit;        // expression, '0' for tables without a unit
    QString approved;    // condition true for an approved document
    QString approver;    // expression, '' where the table keeps none
    QString approvedOn;  // expression, NULL where the table keeps none
    bool keepsApprover = true;
};

const QList<RegisterTable>& RegisterTables();

// Every kind the register tables hold: rows of other kinds (301, 302 among
// them) are never written by a save.
QString RegisteredKinds();

}  // namespace hl
