#pragma once
#include <QtGlobal>

namespace hl {
class Database;

// A small demo company: reference rows, an item tree, customers and
// suppliers, and approved opening stock. Runs in one transaction.
void LoadDemoCompany(Database& db);

// Synthetic data for benchmarks, added after whatever the database holds.
struct SyntheticScale {
    int warehouses = 5;
    int items = 1000;
    int units = 100;
    int documents = 1000;
    int linesPerDocument = 10;
    static SyntheticScale byFactor(double factor);  // factor 1: the defaults
};
struct SyntheticResult {
    qint64 items = 0;
    qint64 documents = 0;
    qint64 lines = 0;
};
SyntheticResult GenerateSyntheticData(Database& db, const SyntheticScale& scale, quint32 seed = 20240105);

}  // namespace hl
