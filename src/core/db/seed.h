#pragma once

namespace hl {
class Database;
}

namespace hl::db {

// Writes the prepared rows of a new database: system parameters, numbering
// keys, document kinds, approval definitions and the pinyin dictionary.
void seedDatabase(Database& db);
void seedPinyinDictionary(Database& db);

}  // namespace hl::db
