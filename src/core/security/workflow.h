#pragma once
// The approval workflow's registers: every business document is registered
// in MYDJINFO ("我的单据") and JC_DJQXB (approval register) each time it is
// written.

#include <QDate>
#include <QString>

namespace hl {
class Database;

struct DocumentRegistration {
    qint64 id = 0;
    int kind = 0;
    QString table;   // "dbjl", "xs_dd", "sfd", ...
    QString number;
    QDate date;
    QString maker;
    QString remark;
    qint64 unitId = 0;
    bool approved = false;
    QString approver;
    QDate approvedOn;
};

// Writes (or rewrites) the document's register row and approval row, with the
// kind's approval code; a document saved twice keeps one of each.
void RegisterDocument(Database& db, const DocumentRegistration& r);
// Removes both at deletion.
void UnregisterDocument(Database& db, qint64 id, int kind);

}  // namespace hl
