#pragma once
// A long list for the tests of paged reading: rows id 1..n of a table
// (id, code, name, qty, amount) with ties, wildcards and mixed case to sort
// and filter by.

#include <QString>

namespace hl {
class Database;
}

namespace hl::test {

// Every third name is a "Red Box", every 100th holds "50%" and "a_b"; the
// others are "blue a-b <i>": LIKE wildcards would match many names if they
// were not escaped.
QString listRowName(int i);
// The table made and filled in one transaction: code "C" + (10000 + i),
// qty i % 10 (many ties), amount i * 0.5.
void createListRows(Database& db, const QString& table, int rows);
// Its rows replaced by rows 1..n again.
void refillListRows(Database& db, const QString& table, int rows);

}  // namespace hl::test
