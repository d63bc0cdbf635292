/*
 * Connects, then creates or upgrades the schema; on any failure the Database is dropped with the
 * result, so db stays null and error holds the reason.
 */
#include "app/startup.h"

#include "data/database.h"
#include "maintenance/demodata.h"

namespace hl {

StartupResult OpenCompanyDatabase(const ConnectionSettings& settings, bool demoOnCreate)
{
    StartupResult r;
    auto db = std::make_unique<Database>(settings);
    QString why;
    if (!db->open(&why)) {
        r.error = why.isEmpty() ? settings.describe() : why;
        return r;
    }
    try {
        std::function<void(Database&)> demo;
        if (demoOnCreate)
            demo = [](Database& d) { LoadDemoCompany(d); };
        r.schema = db::ensureSchema(*db, demo);
        // True only when ensureSchema created the schema just now and the demo hook was passed.
        r.demoLoaded = r.schema.created && demoOnCreate;
    } catch (const Error& e) {
        r.error = e.text();
        return r;
    }
    r.db = std::move(db);
    return r;
}

}  // namespace hl
