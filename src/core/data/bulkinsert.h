#pragma once
#include "data/database.h"

#include <QStringList>
#include <QVariantList>

namespace hl {

// Inserts many rows with multi-row statements (bound values), for seeding
// and generated data. Call flush() (or let it go out of scope) at the end.
class BulkInsert {
public:
    BulkInsert(Database& db, const QString& table, const QStringList& columns, int rowsPerStatement = 200);
    ~BulkInsert();
    void add(const QVariantList& row);
    void flush();
    // Rows whose key is already there are skipped instead of failing.
    void ignoreConflicts() { tail_ = QStringLiteral(" ON CONFLICT DO NOTHING"); }
    qint64 count() const { return total_; }

private:
    Database& db_;
    QString head_;
    QString rowMarks_;
    QString tail_;
    int columns_;
    int perStatement_;
    int pending_ = 0;
    qint64 total_ = 0;
    QVariantList binds_;
};

}  // namespace hl
