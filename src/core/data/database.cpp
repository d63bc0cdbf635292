/*
 * Wraps one named Qt SQL connection with a cache of prepared queries and nested transactions. exec
 * reuses an idle QSqlQuery prepared for the same SQL text or prepares a new one, and the returned
 * Rows gives it back to the cache when destroyed. begin, commit and rollback map the first level
 * to a real transaction and deeper ones to savepoints, each tracked by a shared TxLevel recording
 * failure, rollback and commit. A failed statement marks the innermost level failed, so committing
 * it rolls back and throws, and queries freed meanwhile wait in retired_ until that is over.
 */
#include "data/database.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlRecord>
#include <QSysInfo>
#include <QThread>

namespace hl {

namespace {
// Shared by all Database objects so each gets a distinct Qt connection name: hanlin-0, hanlin-1,
// and so on.
QAtomicInt connectionCounter;
}

QString BumpRowVersion() { return QStringLiteral("%1 = %1 + 1").arg(QLatin1String(kRowVersion)); }

Rows::Rows(Rows&& other) noexcept : db_(other.db_), sql_(std::move(other.sql_)), q_(other.q_)
{
    // The moved-from Rows must not hand the same query back again from its destructor.
    other.q_ = nullptr;
}

Rows::~Rows()
{
    if (q_)
        db_->giveBack(sql_, q_);
}

bool Rows::next()
{
    if (q_->next())
        return true;
    // A false next() means either the end of the rows or an error; only a valid error is raised,
    // through fail, which throws.
    const QSqlError e = q_->lastError();
    if (e.isValid())
        db_->fail(e, sql_);
    return false;
}

int Rows::columnCount() const { return q_->record().count(); }
QString Rows::columnName(int i) const { return q_->record().fieldName(i); }

Database::Database(const ConnectionSettings& settings)
    : settings_(settings), dialect_(Dialect::create(settings.engine)),
      name_(QStringLiteral("hanlin-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
}

Database::~Database() { close(); }

QSqlDatabase Database::handle() const { return QSqlDatabase::database(name_, false); }

bool Database::open(QString* why)
{
    // Reopening first drops any connection under the same name, rolling back a transaction left
    // open.
    close();
    QSqlDatabase db = QSqlDatabase::addDatabase(dialect_->driverName(), name_);
    if (engine() == Engine::SQLite) {
        QDir().mkpath(QFileInfo(settings_.sqlitePath).absolutePath());
        db.setDatabaseName(settings_.sqlitePath);
        // Waits up to 60 seconds for a lock held by another connection instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=60000"));
    } else {
        if (!settings_.host.isEmpty())
            db.setHostName(settings_.host);
        if (settings_.port)
            db.setPort(settings_.port);
        db.setDatabaseName(settings_.database);
        if (!settings_.user.isEmpty())
            db.setUserName(settings_.user);
        QString opts = settings_.options;
        if (!settings_.service.isEmpty())
            opts = QStringLiteral("service=") + settings_.service + (opts.isEmpty() ? QString() : QStringLiteral(";") + opts);
        // Names the workstation in the server's session list (a restore lists who is connected).
        if (!opts.contains(QLatin1String("application_name")))
            opts += (opts.isEmpty() ? QString() : QStringLiteral(";")) + QStringLiteral("application_name=hanlin@") + QSysInfo::machineHostName();
        db.setConnectOptions(opts);
    }
    if (!db.open()) {
        if (why)
            *why = db.lastError().text().trimmed();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        return false;
    }
    try {
        if (engine() == Engine::SQLite) {
            execRaw(QStringLiteral("PRAGMA journal_mode=WAL"));
            execRaw(QStringLiteral("PRAGMA synchronous=NORMAL"));
        } else {
            execRaw(QStringLiteral("SET client_min_messages TO warning"));
            execRaw(QStringLiteral("SET datestyle TO ISO"));
        }
    } catch (const Error& e) {
        if (why)
            *why = e.message();
        // close() removes the connection again, leaving the same state as a connection that failed
        // to open.
        close();
        return false;
    }
    return true;
}

void Database::close()
{
    // Statements are freed on the server, which refuses in a failed transaction.
    if (!levels_.empty() && isOpen())
        execQuietly(QStringLiteral("ROLLBACK"));
    freeRetired();
    for (auto& list : idle_)
        for (QSqlQuery* q : list)
            delete q;
    idle_.clear();
    if (QSqlDatabase::contains(name_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    if (!levels_.empty()) {
        // TxLevel::undone walks the parent chain, so marking the outermost level undone makes
        // every nested level still held by callers read as undone.
        levels_.front()->undone_ = true;  // the server rolls back what was open
        levels_.clear();
    }
}

bool Database::isOpen() const { return QSqlDatabase::contains(name_) && handle().isOpen(); }

void Database::fail(const QSqlError& e, const QString& sql) { throw failure(e, sql); }

DbError Database::failure(const QSqlError& e, const QString& sql)
{
    QString server = e.databaseText().trimmed();
    if (server.isEmpty())
        server = e.text().trimmed();
    const QString message = server + QLatin1Char(' ') + sql;
    const bool transient = dialect_->isTransient(e);
    if (!levels_.empty()) {
        TxLevel& level = *levels_.back();
        // Only the first failure of a level is kept as its reason; later ones do not overwrite it.
        if (!level.failed_) {
            level.failed_ = true;
            level.failure_ = message;
        }
        // The first transient failure of the whole transaction is remembered, so endOutermost can
        // rethrow it as transient even after a caller caught and ignored it.
        if (transient && transientFailure_.isEmpty())
            transientFailure_ = message;
    }
    return DbError(message, transient);
}

void Database::discard(QSqlQuery* q)
{
    // Freeing a prepared statement is a statement of its own, which a failed
    // transaction refuses (QPSQL warns "Unable to free statement"): it
    // waits until the transaction is over.
    if (!levels_.empty() && levels_.back()->failed_)
        retired_.push_back(q);
    else
        delete q;
}

void Database::freeRetired()
{
    for (QSqlQuery* q : retired_)
        delete q;
    retired_.clear();
}

Rows Database::exec(const QString& sql, const QVariantList& values)
{
    QSqlQuery* q = nullptr;
    auto it = idle_.find(sql);
    // An idle query cached for the same SQL text is reused without preparing again; otherwise a
    // new forward-only query is prepared.
    if (it != idle_.end() && !it->empty()) {
        q = it->back();
        it->pop_back();
    } else {
        q = new QSqlQuery(handle());
        q->setForwardOnly(true);
        if (!q->prepare(sql)) {
            QSqlError e = q->lastError();
            delete q;
            fail(e, sql);
        }
    }
    for (int i = 0; i < values.size(); ++i)
        q->bindValue(i, values.at(i));
    if (!q->exec()) {
        const DbError e = failure(q->lastError(), sql);
        // The failed query is not cached; since failure has just marked the innermost level
        // failed, discard defers deleting it inside a transaction.
        discard(q);
        throw e;
    }
    return Rows(this, sql, q);
}

void Database::giveBack(const QString& sql, QSqlQuery* q)
{
    q->finish();
    // Bounded: statements built for one use (bulk inserts, IN lists) must not pile up.
    if (!idle_.contains(sql) && idle_.size() >= 256) {
        for (auto& l : idle_)
            for (QSqlQuery* old : l)
                discard(old);
        idle_.clear();
    }
    auto& list = idle_[sql];
    // At most four idle queries are kept per SQL text.
    if (list.size() < 4)
        list.push_back(q);
    else
        discard(q);
}

void Database::execRaw(const QString& sql)
{
    QSqlQuery q(handle());
    if (!q.exec(sql))
        fail(q.lastError(), sql);
}

QVariant Database::scalar(const QString& sql, const QVariantList& values)
{
    Rows r = exec(sql, values);
    return r.next() ? r.value(0) : QVariant();
}

qint64 Database::queryInt(const QString& sql, const QVariantList& values)
{
    return scalar(sql, values).toLongLong();
}

double Database::queryDouble(const QString& sql, const QVariantList& values)
{
    return scalar(sql, values).toDouble();
}

QDate Database::serverDate()
{
    const QVariant v = scalar(QStringLiteral("SELECT ") + dialect_->currentDate());
    return v.typeId() == QMetaType::QDate ? v.toDate() : QDate::fromString(v.toString().left(10), Qt::ISODate);
}

QDateTime Database::serverDateTime()
{
    const QVariant v = scalar(QStringLiteral("SELECT ") + dialect_->currentDateTime());
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    return QDateTime::fromString(v.toString().replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODate);
}

bool TxLevel::undone() const
{
    // Undone if this level or any enclosing one was rolled back.
    for (const TxLevel* l = this; l; l = l->parent_.get())
        if (l->undone_)
            return true;
    return false;
}

const TxLevel* TxLevel::outermost() const
{
    const TxLevel* l = this;
    while (l->parent_)
        l = l->parent_.get();
    return l;
}

// Work is kept only when no level up the chain was undone and the outermost transaction actually
// committed.
bool TxLevel::kept() const { return !undone() && outermost()->committed_; }

std::shared_ptr<const TxLevel> Database::currentLevel() const
{
    return levels_.empty() ? nullptr : levels_.back();
}

// Named by the number of levels already open: the second level's savepoint is hl_sp1, the third's
// hl_sp2.
static QString savepointName(size_t depth) { return QStringLiteral("hl_sp%1").arg(depth); }

bool Database::execQuietly(const QString& sql)
{
    QSqlQuery q(handle());
    return q.exec(sql);
}

void Database::begin()
{
    auto level = std::make_shared<TxLevel>();
    if (levels_.empty()) {
        transientFailure_.clear();
        execRaw(dialect_->beginStatement());
    } else {
        execRaw(QStringLiteral("SAVEPOINT ") + savepointName(levels_.size()));
        // The parent link lets a nested level see that an outer rollback undid it too.
        level->parent_ = levels_.back();
    }
    levels_.push_back(std::move(level));
}

void Database::commit()
{
    if (levels_.empty())
        return;
    if (levels_.size() == 1) {
        endOutermost(true);
        return;
    }
    const TxLevel& level = *levels_.back();
    if (level.failed_) {
        // The caller went on after a failed statement: what the level did is
        // unknown (PostgreSQL would refuse to go on at all).
        const QString why = level.failure_;
        rollback();
        throw DbError(why, false);
    }
    try {
        // levels_.size() - 1 is the depth at which begin created this level's savepoint, so the
        // names match.
        execRaw(QStringLiteral("RELEASE SAVEPOINT ") + savepointName(levels_.size() - 1));
    } catch (...) {
        rollback();
        throw;
    }
    levels_.pop_back();
}

void Database::rollback()
{
    if (levels_.empty())
        return;
    if (levels_.size() == 1) {
        endOutermost(false);
        return;
    }
    const QString sp = savepointName(levels_.size() - 1);
    scratch_.clear();
    // Popped before the savepoint statements run, so if they fail the reason is recorded on the
    // enclosing level.
    levels_.back()->undone_ = true;
    levels_.pop_back();
    // Back to the savepoint and rid of it; the outer level goes on as it was.
    if (!execQuietly(QStringLiteral("ROLLBACK TO SAVEPOINT ") + sp) || !execQuietly(QStringLiteral("RELEASE SAVEPOINT ") + sp)) {
        TxLevel& outer = *levels_.back();
        if (!outer.failed_) {
            outer.failed_ = true;
            outer.failure_ = QStringLiteral("事务已回滚");
        }
    }
    // Retired queries are freed only when the remaining innermost level is not failed, since a
    // failed transaction refuses the free.
    if (!levels_.back()->failed_)
        freeRetired();
}

void Database::endOutermost(bool keep)
{
    // Held by value because levels_ is cleared at once; the level stays alive for the flags set
    // below and for callers still holding it.
    const std::shared_ptr<TxLevel> level = levels_.front();
    levels_.clear();
    scratch_.clear();
    // Whatever ends the transaction below, the statements can go after it.
    const auto free = qScopeGuard([this] { freeRetired(); });
    // Asked to keep, but a statement failed or a transient failure was seen: roll back and throw
    // instead of committing.
    if (keep && (level->failed_ || !transientFailure_.isEmpty())) {
        execQuietly(QStringLiteral("ROLLBACK"));
        level->undone_ = true;
        // A deadlock caught inside the action still runs the whole action again.
        if (!transientFailure_.isEmpty())
            throw DbError(transientFailure_, true);
        throw DbError(level->failure_, false);
    }
    if (!keep) {
        execQuietly(QStringLiteral("ROLLBACK"));
        level->undone_ = true;
        return;
    }
    // A commit that did not happen is a failure, whatever the engine says.
    const QSqlError e = dialect_->commit(handle());
    if (e.isValid()) {
        level->undone_ = true;
        fail(e, QStringLiteral("COMMIT"));
    }
    level->committed_ = true;
}

void Database::pauseBeforeRetry(int attempt)
{
    // Randomised linear backoff: attempt 3 sleeps 60 to 119 ms.
    const int base = 20 * attempt;
    QThread::msleep(base + QRandomGenerator::global()->bounded(base));
}

QStringList Database::tableNames() const
{
    QStringList out;
    for (const QString& t : handle().tables(QSql::Tables))
        if (!t.startsWith(QLatin1String("sqlite_")))  // the engine's own bookkeeping
            out << t;
    return out;
}

QVariant Database::textOrEmpty(const QVariant& v)
{
    // A null QString becomes an empty one; any other value, including an invalid QVariant, passes
    // unchanged.
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QVariant(QStringLiteral(""));
    return v;
}

bool Database::isEmptyValue(const QVariant& v)
{
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

// Each Transaction opens one level; destroying it without commit() rolls that level back.
Transaction::Transaction(Database& db) : db_(db) { db_.begin(); }

Transaction::~Transaction()
{
    if (!done_)
        db_.rollback();
}

void Transaction::commit()
{
    // Set first: when commit throws, its level has already ended, and a rollback from the
    // destructor would end the enclosing level instead.
    done_ = true;
    db_.commit();
}

}  // namespace hl
