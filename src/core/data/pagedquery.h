#pragma once
// A list's query read a page at a time, and the statements a list builds
// over it: a filter, a sort, the count with the column sums, the position of
// a value, and the whole result in one statement for export and printing.
//
// The query is wrapped as `SELECT … FROM (sql) q WHERE … ORDER BY …`; column
// names come from its result only and the filter text is bound. Every read
// raises on failure.

#include <QStringList>
#include <QVariantList>

#include <functional>

namespace hl {

class Database;

class PagedQuery {
public:
    // `columns`: the fields each row is read with, in this order (case
    // ignored; a field the result lacks reads as an invalid value). A
    // trailing ';' of the statement is dropped.
    PagedQuery(Database& db, const QString& sql, const QVariantList& values, const QStringList& columns);

    Database& database() const { return *db_; }
    void setColumns(const QStringList& columns) { columns_ = columns; }
    const QStringList& columns() const { return columns_; }
    // The result's own name of a column; empty when the result lacks it.
    QString resultField(int column) const;

    // Rows whose column, read as text, contains `text` (case ignored as far
    // as the engine can, no wildcards); -1 or an empty text: every row.
    void setFilter(int column, const QString& text);
    // Sorted by a column, ties broken by the other columns so that pages read
    // apart never share or skip a row; -1: the query's own order.
    void setSort(int column, bool descending);
    bool isFiltered() const { return filterColumn_ >= 0 && !filterText_.isEmpty(); }

    struct Page {
        QList<QVariantList> rows;
        bool more = false;  // the result goes on after these rows
    };
    // Up to `count` rows from `offset`.
    Page read(qint64 offset, qint64 count) const;
    // Every row in one statement, handed to `row` in order: rows written
    // while it runs are neither doubled nor skipped.
    void readAll(const std::function<void(QVariantList&)>& row) const;

    struct Totals {
        qint64 count = 0;
        QList<double> sums;  // per column; 0 where not summed
    };
    // The number of rows and the sums of the given columns, in one statement.
    Totals totals(const QList<int>& summed) const;
    // The position of the first row at or after `from` whose column reads as
    // `text`; -1 when there is none or the result lacks the column.
    qint64 find(int column, const QString& text, qint64 from) const;

private:
    QString statement(const QString& select, QVariantList* values, bool ordered) const;
    void learnFields() const;

    Database* db_;
    QString sql_;
    QVariantList values_;
    QStringList columns_;
    mutable QStringList fields_;  // the result's column names, once read
    mutable bool fieldsKnown_ = false;
    int filterColumn_ = -1;
    QString filterText_;
    int sortColumn_ = -1;
    bool descending_ = false;
};

}  // namespace hl
