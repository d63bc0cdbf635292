#pragma once
// Test databases. Each test executable runs once per engine; the engine is
// chosen by HANLIN_TEST_ENGINE ("sqlite" or "postgresql"). Every fresh()
// database is a copy of a template holding the schema and prepared rows,
// built once per process.
//
// PostgreSQL is reached through HANLIN_TEST_PG_HOST / _PORT / _USER (the
// test script starts a throw-away cluster and sets them).

#include "data/database.h"
#include "db/dblink.h"

#include <QCoreApplication>
#include <QTest>

#include <cstdio>
#include <functional>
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
// A plain row of `table` with these column values, written as a record does; its id.
qint64 insertRow(Database& db, const QString& table, const QList<QPair<QString, QVariant>>& values);
// An administrator's session, for fixtures whose writes are not about rights.
const Session& administrator();

}  // namespace hl::test

namespace hl::test {

// The message of the hl::Error that f raises; empty when it raises none.
QString failure(const std::function<void()>& f);

// Runs the test object on the engine named by the environment, under a
// QCoreApplication or (GUI tests) a QApplication.
template <class Application, class TestObject>
int runTests(int argc, char** argv)
{
    Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hanlin-test"));
    if (!engineAvailable()) {
        fprintf(stderr, "PostgreSQL is not configured (HANLIN_TEST_PG_HOST); run scripts/test.sh\n");
        return 1;
    }
    TestObject tc;
    const int rc = QTest::qExec(&tc, argc, argv);
    dropDatabases();
    return rc;
}

}  // namespace hl::test

#define HANLIN_TEST_MAIN(TestObject) \
    int main(int argc, char** argv) { return hl::test::runTests<QCoreApplication, TestObject>(argc, argv); }
#define HANLIN_GUI_TEST_MAIN(TestObject) \
    int main(int argc, char** argv) { return hl::test::runTests<QApplication, TestObject>(argc, argv); }
