#pragma once
#include <QString>

namespace hl {
class Database;

// New keys that hold with several workstations. The counter row of the table
// in sys_js is locked until the caller's transaction ends, so a second
// workstation waits for the first instead of taking the same key; the key is
// above both the last one given out and every key in the table. Outside a
// transaction the call runs in one of its own.
qint64 NextId(Database& db, const QString& table, const QString& column);

}  // namespace hl
