#pragma once
#include "data/connectionsettings.h"
#include "db/schema.h"

#include <QString>
#include <memory>

namespace hl {
class Database;

struct StartupResult {
    std::unique_ptr<Database> db;  // null when the connection failed
    QString error;                 // why, for the user ("连接失败" + this)
    db::SchemaStatus schema;
    bool demoLoaded = false;
};

// Connects, creates the schema on an empty database (with the demo company,
// in the same transaction, when `demoOnCreate`) or upgrades an older one.
StartupResult OpenCompanyDatabase(const ConnectionSettings& settings, bool demoOnCreate);

}  // namespace hl
