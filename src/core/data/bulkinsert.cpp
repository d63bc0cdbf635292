/*
 * Batches rows into multi-row INSERT statements: add buffers each row's values, and once
 * rowsPerStatement rows are pending, flush builds one statement with that many placeholder groups
 * and runs it with all the binds.
 */
#include "data/bulkinsert.h"

namespace hl {

BulkInsert::BulkInsert(Database& db, const QString& table, const QStringList& columns, int rowsPerStatement)
    : db_(db), columns_(int(columns.size())), perStatement_(rowsPerStatement)
{
    head_ = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns.join(QStringLiteral(", ")));
    QStringList marks;
    for (int i = 0; i < columns_; ++i)
        marks << QStringLiteral("?");
    rowMarks_ = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

BulkInsert::~BulkInsert()
{
    // No flush while an exception unwinds, so a failing run issues no further statement from the
    // destructor.
    if (pending_ && !std::uncaught_exceptions())
        flush();
}

void BulkInsert::add(const QVariantList& row)
{
    Q_ASSERT(row.size() == columns_);
    for (const QVariant& v : row)
        binds_ << Database::textOrEmpty(v);
    ++total_;
    if (++pending_ == perStatement_)
        flush();
}

void BulkInsert::flush()
{
    if (!pending_)
        return;
    QString sql = head_;
    sql.reserve(head_.size() + pending_ * (rowMarks_.size() + 1));
    for (int i = 0; i < pending_; ++i) {
        if (i)
            sql += QLatin1Char(',');
        sql += rowMarks_;
    }
    // tail_ adds the ON CONFLICT clause after ignoreConflicts(); three pending rows of two columns
    // give VALUES (?,?),(?,?),(?,?) with six binds.
    db_.exec(sql + tail_, binds_);
    binds_.clear();
    pending_ = 0;
}

}  // namespace hl
