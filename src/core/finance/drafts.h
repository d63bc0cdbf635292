#pragma once
// Business drafts (documents not yet approved) and the document journal
// (approved ones) over stock documents (dbjl), receipts and payments (sfd)
// and transfers (QL_TXZZ, listed as kind 33). Both lists show only the kinds
// the operator holds in SYS_CZYQXB, transfers included; an administrator
// sees every kind. The actions dispatch by kind to the service of the
// document's table, each one action.

#include "db/dblink.h"
#include "masterdata/listquery.h"

#include <QDate>
#include <QList>
#include <QString>

namespace hl {

struct JournalKind {
    int code;
    QString name;
};

// The kinds the journal offers, in the order of its kind filter, with the
// names it shows.
const QList<JournalKind>& JournalKinds();
// The journal's name of a kind; empty for a kind it does not list.
QString JournalKindName(int kind);
// The name the drafts list shows for a kind (its pick list); empty when none.
QString DraftKindName(int kind);

// Unapproved documents of the kinds the operator holds, by date. Columns:
// id, djlx, djlxmc, dwid, djrq, sh, djbh, bz, dw_no, dw_mc, shzt, zdr.
ListQuery DraftsQuery(const Session& who);

// Approved documents dated from..to of the kinds the operator holds; kind 0
// is all. The text is matched with the unit's name or contact (transfers,
// which have no unit, are listed whatever it says). Columns: id, djlx,
// dwid, djrq, sh, djbh, bz, dw_no, dw_mc, shzt, crlx, lxmc (the in/out
// type's name when the header has one, else the kind's), chk, zdr.
ListQuery JournalQuery(const Session& who, const QDate& from, const QDate& to, int kind, const QString& text);

// "处理成功" when the document was approved. Kinds the drafts list shows but
// approves elsewhere (41, 188) change nothing and get kNotApprovedHere.
extern const QString kNotApprovedHere;
QString ApproveDraft(Database& db, const Session& who, int kind, qint64 id);
// "处理成功" when the approval was cancelled; other kinds change nothing and
// get kNotCancelledHere.
extern const QString kNotCancelledHere;
QString CancelJournalEntry(Database& db, const Session& who, int kind, qint64 id);
// Deletes the document through its service (approved ones are refused
// there). Returns what the window reports: "删除成功!!!" for receipts,
// payments and transfers, empty for stock documents (the row just goes).
QString DeleteDraftOrJournalEntry(Database& db, const Session& who, int kind, qint64 id);

// The journal's hidden "收货": toggles shzt of a sales delivery (kind 21)
// and nothing else; needs kReceivedPermission. Returns "设置成功".
extern const QString kReceivedPermission;
QString ToggleDeliveryReceived(Database& db, const Session& who, qint64 id);

}  // namespace hl
