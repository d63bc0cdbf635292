#pragma once
// One connection to the company database, with the SQL dialect it speaks.
// Every statement takes its values as bound parameters.

#include "data/connectionsettings.h"
#include "data/dialect.h"
#include "data/error.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

namespace hl {

class Database;

// Our own column on every keyed table: the row's version. Records compare it
// to refuse overwriting a row changed since they loaded it; statements that
// write rows past the records raise it as well:
// "UPDATE t SET a = ?, " + BumpRowVersion() + " WHERE ...".
inline constexpr char kRowVersion[] = "hl_rowver";
QString BumpRowVersion();

// The result rows of one statement. Hands its prepared statement back to the
// connection's cache when it goes out of scope.
class Rows {
public:
    Rows(Rows&& other) noexcept;
    Rows& operator=(Rows&&) = delete;
    Rows(const Rows&) = delete;
    ~Rows();

    // The next row; false at the end. A driver that stops on an error after
    // some rows (PostgreSQL's single-row mode reports it only here) raises
    // it instead, so a loop over the rows never takes a shorter result for the whole.
    bool next();
    QVariant value(int i) const { return q_->value(i); }
    QVariant value(const QString& name) const { return q_->value(name); }
    int columnCount() const;
    QString columnName(int i) const;
    int numRowsAffected() const { return q_->numRowsAffected(); }
    QSqlQuery& query() { return *q_; }

private:
    friend class Database;
    Rows(Database* db, QString sql, QSqlQuery* q) : db_(db), sql_(std::move(sql)), q_(q) {}
    Database* db_;
    QString sql_;
    QSqlQuery* q_;
};

// One open transaction or savepoint. A record keeps the level of its writes
// to learn later whether a rollback took them back.
class TxLevel {
public:
    // Rolled back, itself or a level around it.
    bool undone() const;
    // The outermost transaction committed and nothing around this level was rolled back.
    bool kept() const;
    const TxLevel* outermost() const;

private:
    friend class Database;
    std::shared_ptr<TxLevel> parent_;
    bool undone_ = false;
    bool committed_ = false;  // outermost level only
    bool failed_ = false;     // a statement failed in it: it must not commit
    QString failure_;
};

class Database {
public:
    explicit Database(const ConnectionSettings& settings);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Connects; on failure returns false and sets *why to the driver's reason.
    bool open(QString* why = nullptr);
    void close();
    bool isOpen() const;

    const ConnectionSettings& settings() const { return settings_; }
    const Dialect& dialect() const { return *dialect_; }
    Engine engine() const { return dialect_->engine(); }
    QSqlDatabase handle() const;

    // Runs a statement with positional '?' values. Errors raise DbError with
    // "错误:" + server message + " " + statement.
    Rows exec(const QString& sql, const QVariantList& values = {});
    // Runs a statement without parameters and without caching (DDL, scripts).
    void execRaw(const QString& sql);
    // First column of the first row; invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    // First column of the first row as integer, 0 without a row (QueryInt).
    qint64 queryInt(const QString& sql, const QVariantList& values = {});
    double queryDouble(const QString& sql, const QVariantList& values = {});
    // The database's date: local date on SQLite, CURRENT_DATE on PostgreSQL.
    QDate serverDate();
    // The database's local date and time, so that every workstation stamps alike.
    QDateTime serverDateTime();

    bool inTransaction() const { return !levels_.empty(); }
    int transactionDepth() const { return int(levels_.size()); }
    // The innermost open level; null outside a transaction.
    std::shared_ptr<const TxLevel> currentLevel() const;

    // Runs one user action in one transaction. A transient failure (deadlock,
    // busy database) rolls back and runs the action again; any other error
    // rolls back and propagates. The action must be safe to run again: build
    // its records inside it. Inside an open transaction it runs in a
    // savepoint: a failure takes back its writes only and propagates, and the
    // outer action decides whether to go on (running again is the outermost
    // action's business).
    template <class F>
    void runAction(F&& action);

    QStringList tableNames() const;

    // Values remembered for the open outermost transaction (for example a
    // block of ids taken under a row lock). Dropped when it ends and whenever
    // a savepoint inside it is rolled back, since what they describe may have
    // been undone with it.
    QHash<QString, QVariant>& transactionScratch() { return scratch_; }

    // How many times runAction ran an action again after a transient failure.
    int retries() const { return retries_; }

    static bool isEmptyValue(const QVariant& v);
    // A null QString binds as NULL; rows written by the program hold '' instead.
    static QVariant textOrEmpty(const QVariant& v);

private:
    friend class Transaction;
    friend class Rows;
    void begin();
    void commit();
    void rollback();
    void endOutermost(bool keep);
    void giveBack(const QString& sql, QSqlQuery* q);
    [[noreturn]] void fail(const QSqlError& e, const QString& sql);
    // Marks the open level failed and makes the error fail() raises.
    DbError failure(const QSqlError& e, const QString& sql);
    void discard(QSqlQuery* q);
    void freeRetired();
    bool execQuietly(const QString& sql);
    static void pauseBeforeRetry(int attempt);

    ConnectionSettings settings_;
    std::unique_ptr<Dialect> dialect_;
    QString name_;
    std::vector<std::shared_ptr<TxLevel>> levels_;  // outermost first
    QString transientFailure_;                      // in the open transaction, even if caught
    int retries_ = 0;
    QHash<QString, std::vector<QSqlQuery*>> idle_;
    std::vector<QSqlQuery*> retired_;  // freed once the failed transaction is over
    QHash<QString, QVariant> scratch_;
};

// Begins a transaction, or a savepoint inside the one already open. Rolls
// back (to the savepoint) when it goes out of scope without commit(); the
// outer transaction then goes on. A level in which a statement failed does
// not commit: commit() rolls it back and raises the failure again.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Database& db_;
    bool done_ = false;
};

template <class F>
void Database::runAction(F&& action)
{
    if (inTransaction()) {
        Transaction t(*this);
        try {
            action();
        } catch (const DbError& e) {
            // Caught further out or not, the outermost action runs again.
            if (e.transient() && transientFailure_.isEmpty())
                transientFailure_ = e.message();
            throw;
        }
        t.commit();
        return;
    }
    constexpr int kAttempts = 8;
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction t(*this);
            action();
            t.commit();
            return;
        } catch (const DbError& e) {
            if (!e.transient() || attempt >= kAttempts)
                throw;
        }
        ++retries_;
        pauseBeforeRetry(attempt);
    }
}

}  // namespace hl
