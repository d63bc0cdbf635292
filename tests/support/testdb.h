#pragma once
// Test databases. Each test executable runs once per engine; the engine is
// chosen by HANLIN_TEST_ENGINE ("sqlite" or "postgresql"). Every fresh()
// database is a copy of a template holding the schema and prepared rows,
// built once per process.
//
// PostgreSQL is reached through HANLIN_TEST_PG_HOST / _PORT / _USER (the
// test script starts a throw-away cluster and sets them).

#include "data/database.h"

#include <memory>

namespace hl::test {

Engine currentEngine();
QString engineName();
// Skips (QSKIP) the calling test when PostgreSQL is wanted but not configured.
bool engineAvailable();

// A new, empty-of-business-data database with schema and seeds.
std::unique_ptr<Database> fresh();
// Removes the databases this process made (called before the application ends).
void dropDatabases();
// A database without any schema (for creation and upgrade tests).
std::unique_ptr<Database> empty();
// A second connection to the same database as `db` (for concurrency tests).
std::unique_ptr<Database> connectAgain(const Database& db);
// One column of a query's rows, in order, as text.
QStringList columnOf(Database& db, const QString& sql, const QVariantList& values, const QString& column);

}  // namespace hl::test

// Runs the test object on the engine named by the environment.
#define HANLIN_TEST_MAIN(TestObject)                                                       \
    int main(int argc, char** argv)                                                        \
    {                                                                                      \
        QCoreApplication app(argc, argv);                                                  \
        QCoreApplication::setApplicationName(QStringLiteral("hanlin-test"));               \
        if (!hl::test::engineAvailable()) {                                                \
            fprintf(stderr, "PostgreSQL is not configured (HANLIN_TEST_PG_HOST); "          \
                            "run scripts/test.sh\n");                                     \
            return 1;                                                                      \
        }                                                                                  \
        TestObject tc;                                                                     \
        const int rc = QTest::qExec(&tc, argc, argv);                                      \
        hl::test::dropDatabases();                                                         \
        return rc;                                                                         \
    }
