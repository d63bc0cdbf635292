#pragma once
// Invariants of the stock data: stored figures that must equal what the
// documents say. The tests run them after every sequence; the data-health
// check shows them to users.

#include <QList>
#include <QString>
#include <functional>

namespace hl {
class Database;

struct InvariantBreach {
    QString check;   // which invariant
    QString detail;  // the row that breaks it, as the user reads it
    qint64 documentId = 0;  // the document behind it, when there is one
    int documentKind = 0;
};

// The stored balance of every warehouse and item equals the sum of
// sub_fg × sub_wpsl over its approved lines.
QList<InvariantBreach> CheckStockBalance(Database& db);

// Every approved line's cost equals a computation from scratch (costing).
QList<InvariantBreach> CheckLineCosts(Database& db);
// The account ledger row and journal rows of every trading document equal
// what its approval writes; unapproved documents have none.
QList<InvariantBreach> CheckDocumentLedgers(Database& db);
// Every order's tracked quantities and state equal its documents.
QList<InvariantBreach> CheckOrderProgress(Database& db);

struct InvariantCheck {
    QString name;
    std::function<QList<InvariantBreach>(Database&)> run;
};
// Every invariant of the stock subsystem.
const QList<InvariantCheck>& StockInvariants();
// All of them; empty when the data is sound.
QList<InvariantBreach> CheckStockInvariants(Database& db);
// Runs every check of a list, breaches in the list's order.
QList<InvariantBreach> RunInvariantChecks(Database& db, const QList<InvariantCheck>& checks);

}  // namespace hl
