/*
 * Backs up, checks and restores the whole database, using SQLite page copies or the PostgreSQL
 * client tools depending on the connection's engine. Both backup paths write into a part file that
 * WriteWholeFile hands them. A restore checks the file first unless the caller says it already
 * has. Each long step calls the BackupProgress callback, and a false answer raises
 * BackupCancelledText. After a restore the schema is brought to the program's version, and a
 * failure there raises with RestoredButText in front. RestoreScriptFilter passes the pg_restore
 * script to psql line by line and refuses backslash commands outside COPY data.
 */
#include "maintenance/backup.h"

#include "data/database.h"
#include "data/wholefile.h"
#include "db/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>

namespace hl {

QString BackupCancelledText() { return QStringLiteral("已取消"); }
QString RestoredButText() { return QStringLiteral("数据已经恢复，但是: "); }
// Tests only the prefix, so any message may follow it.
bool IsRestoredBut(const QString& message) { return message.startsWith(RestoredButText()); }

// Only whole lines leave the filter. The bytes after the last newline wait in pending_ for the
// next chunk, so a line split between two reads is judged only once complete. Example: chunks
// "ab\ncd" and "e\n" give the lines "ab\n" and "cde\n".
QByteArray RestoreScriptFilter::feed(const QByteArray& chunk)
{
    pending_ += chunk;
    QByteArray out;
    qsizetype start = 0;
    for (qsizetype nl = pending_.indexOf('\n'); nl >= 0; nl = pending_.indexOf('\n', start)) {
        out += line(pending_.mid(start, nl + 1 - start));
        start = nl + 1;
    }
    pending_.remove(0, start);
    return out;
}

QByteArray RestoreScriptFilter::finish()
{
    // A last line without a newline is judged too. A COPY block still open at the end means the
    // script was cut off inside data.
    QByteArray out = pending_.isEmpty() ? QByteArray() : line(pending_);
    pending_.clear();
    if (inCopy_)
        RaiseError(QStringLiteral("备份文件不完整或已损坏: 数据没有结束"));
    return out;
}

QByteArray RestoreScriptFilter::line(const QByteArray& l)
{
    // Lines are tested trimmed but passed on unchanged. Inside COPY data every line passes
    // untouched until a line holding only backslash-dot ends the block, so data that begins with a
    // backslash is never refused.
    const QByteArray text = l.trimmed();
    if (inCopy_) {
        if (text == "\\.")
            inCopy_ = false;
        return l;
    }
    // A COPY ... FROM stdin; line opens a data block; the line itself is SQL and passes.
    if (text.startsWith("COPY ") && text.endsWith(" FROM stdin;")) {
        inCopy_ = true;
        return l;
    }
    // The file's own restrict and unrestrict lines are dropped; PgRestore sends its own restrict
    // line, with a fresh key, before the file.
    if (text.startsWith("\\restrict ") || text.startsWith("\\unrestrict "))
        return {};
    // Any other backslash line is a psql command; it stops the restore, quoting up to 80
    // characters of it.
    if (text.startsWith('\\'))
        RaiseError(QStringLiteral("备份文件含有不允许的命令，没有恢复: ") + QString::fromUtf8(text.left(80)));
    return l;
}

namespace {

[[noreturn]] void Cancelled() { RaiseError(BackupCancelledText()); }

// No callback means go on.
bool Continue(const BackupProgress& progress, qint64 done, qint64 total) { return !progress || progress(done, total); }

QString NotOurs(const QString& why) { return QStringLiteral("不是本程序的备份文件: ") + why; }

// Below 1 covers a missing or non-numeric version, which toInt turns into 0. Above the program's
// schema version the backup is refused.
void CheckVersion(int version)
{
    if (version < 1)
        RaiseError(NotOurs(QStringLiteral("没有数据库版本")));
    if (version > db::kSchemaVersion)
        RaiseError(QStringLiteral("备份文件的数据库版本(%1)比程序(%2)新，请升级程序").arg(version).arg(db::kSchemaVersion));
}

// ---- SQLite ---------------------------------------------------------------

class Lite {
public:
    Lite(const QString& pathOrUri, int flags)
    {
        const int rc = sqlite3_open_v2(pathOrUri.toUtf8().constData(), &db_, flags, nullptr);
        // sqlite3_open_v2 may still set a handle on failure. The message then comes from errmsg,
        // or from errstr of the code when there is no handle, and the handle is closed before
        // raising.
        if (rc != SQLITE_OK) {
            const QString why = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close_v2(db_);
            db_ = nullptr;
            RaiseError(QStringLiteral("无法打开 %1: %2").arg(pathOrUri, why));
        }
        // Waits up to 60 s on a locked database rather than failing at once.
        sqlite3_busy_timeout(db_, 60000);
    }
    ~Lite() { sqlite3_close_v2(db_); }
    Lite(const Lite&) = delete;
    Lite& operator=(const Lite&) = delete;

    sqlite3* handle() const { return db_; }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(db_)); }

    // The first column of the first row as text; raises with the engine's reason.
    QString text(const char* sql, const QString& context) const
    {
        sqlite3_stmt* st = nullptr;
        // Prepares only the first statement of sql and steps once. No row or a NULL first column
        // gives an empty string.
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK)
            RaiseError(context + error());
        QString out;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            RaiseError(context + error());
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

// A read-only view of a file nobody else writes: no locks, no journal files.
QString ReadOnlyUri(const QString& file)
{
    // A file: URI from the absolute path, so spaces or # are percent-encoded, with immutable=1
    // added.
    return QString::fromUtf8(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded()) + QStringLiteral("?immutable=1");
}

// Copies every page of src into dst in steps. Until the last step the
// destination's write transaction stays open: a cancel or an error rolls it back.
void CopyPages(Lite& dst, Lite& src, const BackupProgress& progress)
{
    // Copies the whole main database; the destination's pages are replaced, not merged.
    sqlite3_backup* b = sqlite3_backup_init(dst.handle(), "main", src.handle(), "main");
    if (!b)
        RaiseError(dst.error());
    int step = 16;  // small at first: the page count is known after one step
    for (;;) {
        const int rc = sqlite3_backup_step(b, step);
        if (rc == SQLITE_DONE)
            break;
        // A busy or locked source is retried after 20 ms instead of aborting.
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            QThread::msleep(20);
        else if (rc != SQLITE_OK) {
            sqlite3_backup_finish(b);
            RaiseError(dst.error());
        }
        const int total = sqlite3_backup_pagecount(b);
        // The step is 1% of the pages, kept between 16 and 4096. Example: 50000 pages give steps
        // of 500, so progress is reported about a hundred times.
        step = std::clamp(total / 100, 16, 4096);
        if (!Continue(progress, total - sqlite3_backup_remaining(b), total)) {
            sqlite3_backup_finish(b);
            Cancelled();
        }
    }
    // finish reports any error of the last step, raised here.
    if (sqlite3_backup_finish(b) != SQLITE_OK)
        RaiseError(dst.error());
}

void SqliteBackup(const ConnectionSettings& s, const QString& file, const BackupProgress& progress)
{
    if (!QFileInfo::exists(s.sqlitePath))
        RaiseError(QStringLiteral("数据库文件不存在: ") + s.sqlitePath);
    // Comparing canonical paths catches links and other spellings of the database file. A target
    // that does not exist yet has an empty canonical path and cannot match the existing database.
    if (QFileInfo(file).canonicalFilePath() == QFileInfo(s.sqlitePath).canonicalFilePath())
        RaiseError(QStringLiteral("不能备份到数据库文件本身: ") + file);
    WriteWholeFile(file, [&](const QString& part) {
        try {
            Lite src(s.sqlitePath, SQLITE_OPEN_READWRITE);
            Lite dst(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            CopyPages(dst, src, progress);
            // A plain file: it opens read-only anywhere, without -wal/-shm beside it.
            dst.text("PRAGMA journal_mode=DELETE", QString());
        } catch (...) {
            // An aborted copy can leave a rollback journal beside the part file; it is removed
            // before the error is passed on.
            QFile::remove(part + QStringLiteral("-journal"));
            throw;
        }
    });
}

// Reads size bytes at `at` as one big-endian unsigned number. Example: bytes 0x10 0x00 give 4096.
quint32 BigEndian(const QByteArray& b, int at, int size)
{
    quint32 v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

// Checks in order of rising cost: the header, the file length, quick_check, and then the version
// table.
int SqliteCheck(const QString& file, const BackupProgress& progress)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        RaiseError(QStringLiteral("无法读取文件 %1: %2").arg(file, f.errorString()));
    const QByteArray header = f.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        RaiseError(NotOurs(QStringLiteral("不是 SQLite 数据库文件")));
    // The page count in the header is valid when its stamp matches the change counter.
    const qint64 pageSize = BigEndian(header, 16, 2) == 1 ? 65536 : BigEndian(header, 16, 2);
    const qint64 pages = BigEndian(header, 28, 4);
    // The header's page count is trusted only when the two stamps match. A file shorter than
    // pageSize × pages is cut off; for example, 4096 × 1000 needs 4096000 bytes.
    if (BigEndian(header, 92, 4) == BigEndian(header, 24, 4) && f.size() < pageSize * pages)
        RaiseError(QStringLiteral("备份文件不完整: 应有 %1 字节，只有 %2 字节").arg(pageSize * pages).arg(f.size()));
    f.close();

    // Opened read-only and immutable, so the check takes no locks and writes no files beside the
    // backup.
    Lite db(ReadOnlyUri(file), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    // A large file takes a while: the window stays alive and can cancel.
    bool cancelled = false;
    // The handler runs every 10000 VM steps. A cancel makes it return non-zero, which interrupts
    // quick_check, and cancelled records why the error came.
    auto ask = [&] { return cancelled = !Continue(progress, 0, 0); };
    // The capture-less lambda converts to the C callback and calls ask through the pointer passed
    // as user data.
    sqlite3_progress_handler(db.handle(), 10000, [](void* f) { return int((*static_cast<decltype(ask)*>(f))()); }, &ask);
    QString check;
    try {
        check = db.text("PRAGMA quick_check", QStringLiteral("备份文件已损坏: "));
    } catch (const Error&) {
        // An interrupt surfaces as a damaged-file error; the flag turns it back into a cancel.
        if (cancelled)
            Cancelled();
        throw;
    }
    // The handler is removed, so a later cancel cannot interrupt the version query.
    sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
    if (check != QLatin1String("ok"))
        RaiseError(QStringLiteral("备份文件已损坏: ") + check);
    // A file without hl_schema fails to prepare and is reported as not ours. An empty table gives
    // version 0, which CheckVersion refuses.
    const QString version = db.text("SELECT MAX(version) FROM hl_schema", NotOurs(QString()));
    CheckVersion(version.toInt());
    return version.toInt();
}

void SqliteRestore(const ConnectionSettings& s, const QString& file, const BackupProgress& progress)
{
    if (QFileInfo(file).canonicalFilePath() == QFileInfo(s.sqlitePath).canonicalFilePath())
        RaiseError(QStringLiteral("不能从数据库文件本身恢复: ") + file);
    Lite src(ReadOnlyUri(file), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    Lite dst(s.sqlitePath, SQLITE_OPEN_READWRITE);
    // Into a WAL database the engine copies only between equal page sizes.
    const QString srcPage = src.text("PRAGMA page_size", QString());
    const QString dstPage = dst.text("PRAGMA page_size", QString());
    // Only a WAL destination with a different page size is refused; any other destination takes
    // the copy as it is.
    if (srcPage != dstPage && dst.text("PRAGMA journal_mode", QString()).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
        RaiseError(QStringLiteral("备份文件的页大小(%1)与当前数据库(%2)不同，无法恢复").arg(srcPage, dstPage));
    CopyPages(dst, src, progress);
}

// ---- PostgreSQL -----------------------------------------------------------

// The connection values go to the tools through their environment, never on
// the command line, where other users could read them.
QProcessEnvironment ToolEnvironment(const ConnectionSettings& s)
{
    // Starts from the program's environment, so PATH and any PG variables already set stay; only
    // non-empty settings override them.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    auto set = [&](const char* name, const QString& value) {
        if (!value.isEmpty())
            env.insert(QString::fromLatin1(name), value);
    };
    set("PGHOST", s.host);
    set("PGPORT", s.port ? QString::number(s.port) : QString());
    set("PGUSER", s.user);
    set("PGDATABASE", s.database);
    set("PGSERVICE", s.service);
    // The driver's options that libpq also reads from its environment.
    static const QMap<QString, const char*> kOptionEnv = {
        {QStringLiteral("sslmode"), "PGSSLMODE"},         {QStringLiteral("sslrootcert"), "PGSSLROOTCERT"},
        {QStringLiteral("sslcert"), "PGSSLCERT"},         {QStringLiteral("sslkey"), "PGSSLKEY"},
        {QStringLiteral("connect_timeout"), "PGCONNECT_TIMEOUT"}, {QStringLiteral("requiressl"), "PGREQUIRESSL"},
    };
    // Options are key=value pairs split on ';'. Keys are compared in lower case and values keep
    // their case. The value is everything after the first '=', so values that contain '=' survive.
    // Keys not in the map are ignored.
    for (const QString& option : s.options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = option.section(QLatin1Char('='), 0, 0).trimmed().toLower();
        if (const char* name = kOptionEnv.value(key, nullptr))
            set(name, option.section(QLatin1Char('='), 1).trimmed());
    }
    // Always set, so the tool's session shows in pg_stat_activity under a fixed name plus this
    // machine's host name.
    env.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("hanlin-backup@") + QSysInfo::machineHostName());
    return env;
}

struct ToolResult {
    // -1 when the tool crashed or was killed.
    int exitCode = 0;
    QByteArray out;
    QString err;
};

// Runs a client tool to its end; progress is asked every tenth of a second
// and a cancel kills the tool.
ToolResult RunTool(const ConnectionSettings& s, const QString& program, const QStringList& args, const BackupProgress& progress,
                   bool keepOutput = true)
{
    // While waiting, output is drained every 100 ms, so a tool writing more than the pipe holds is
    // not blocked. With keepOutput false, stdout goes to the null device and is never read.
    QProcess p;
    p.setProcessEnvironment(ToolEnvironment(s));
    if (!keepOutput)
        p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForStarted())
        RaiseError(QStringLiteral("无法运行 %1（请安装 PostgreSQL 客户端工具）: %2").arg(program, p.errorString()));
    // Closing stdin gives a tool that reads input an end of file instead of a wait.
    p.closeWriteChannel();
    ToolResult r;
    while (!p.waitForFinished(100)) {
        if (keepOutput)
            r.out += p.readAllStandardOutput();
        if (!Continue(progress, 0, 0)) {
            // A cancel kills the tool and waits for it, so no process outlives the call.
            p.kill();
            p.waitForFinished();
            Cancelled();
        }
    }
    if (keepOutput)
        r.out += p.readAllStandardOutput();
    r.err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// Major and minor version of a client tool.
QPair<int, int> ToolVersion(const ConnectionSettings& s, const QString& program)
{
    // No progress callback: --version cannot be cancelled.
    const ToolResult r = RunTool(s, program, {QStringLiteral("--version")}, {});
    // Takes the first number, with an optional .minor, from the output. Example: "psql
    // (PostgreSQL) 16.4" gives 16 and 4; a version without a minor gives minor 0.
    const auto m = QRegularExpression(QStringLiteral("(\\d+)(?:\\.(\\d+))?")).match(QString::fromLocal8Bit(r.out));
    if (r.exitCode != 0 || !m.hasMatch())
        RaiseError(QStringLiteral("无法得到 %1 的版本: %2").arg(program, r.err));
    return {m.captured(1).toInt(), m.captured(2).toInt()};
}

std::unique_ptr<Database> Connect(const ConnectionSettings& s)
{
    // Each call opens its own connection, which closes when the returned pointer is destroyed.
    auto db = std::make_unique<Database>(s);
    QString why;
    if (!db->open(&why))
        RaiseError(QStringLiteral("连接失败: ") + why);
    return db;
}

QString TooOld(const QString& program, const QString& have, const QString& need)
{
    return QStringLiteral("%1 的版本(%2)太旧，请安装版本 %3 或更新的 PostgreSQL 客户端工具").arg(program, have, need);
}

// Client tools older than the server cannot read its catalogue.
void CheckToolVersion(const ConnectionSettings& s, const QString& program)
{
    // Dividing by 10000 gives the major version; for example, 160004 gives 16. The connection
    // lives only for this statement.
    const int server = int(Connect(s)->queryInt(QStringLiteral("SELECT CAST(current_setting('server_version_num') AS INTEGER)")) / 10000);
    const int client = ToolVersion(s, program).first;
    if (client < server)
        RaiseError(TooOld(program, QString::number(client), QString::number(server)) + QStringLiteral("(数据库服务器是版本 %1)").arg(server));
}

// psql must know \restrict, which keeps a script from running psql's own commands.
void CheckPsqlRestrict(const ConnectionSettings& s)
{
    // For majors 13 to 17 the map holds the first accepted minor. Every major above 17 passes and
    // every major below 13 fails. Example: 16.9 fails with 16.10 as the need, and 12.x fails with
    // 17.6.
    static const QMap<int, int> kFirstMinor = {{13, 22}, {14, 19}, {15, 14}, {16, 10}, {17, 6}};
    const auto [major, minor] = ToolVersion(s, QStringLiteral("psql"));
    const bool ok = major > 17 || (kFirstMinor.contains(major) && minor >= kFirstMinor.value(major));
    if (!ok)
        RaiseError(TooOld(QStringLiteral("psql"), QStringLiteral("%1.%2").arg(major).arg(minor),
                          major >= 13 && major <= 17 ? QStringLiteral("%1.%2").arg(major).arg(kFirstMinor.value(major)) : QStringLiteral("17.6")));
}

void PgBackup(const ConnectionSettings& s, const QString& file, const BackupProgress& progress)
{
    // The tool version is checked before any file is written.
    CheckToolVersion(s, QStringLiteral("pg_dump"));
    WriteWholeFile(file, [&](const QString& part) {
        const ToolResult r = RunTool(s, QStringLiteral("pg_dump"), {QStringLiteral("--format=custom"), QStringLiteral("--file=") + part}, progress);
        if (r.exitCode != 0)
            RaiseError(QStringLiteral("pg_dump 失败: ") + r.err);
    });
}

int PgCheck(const ConnectionSettings& s, const QString& file, const BackupProgress& progress)
{
    // A tool older than the server that wrote the file does not understand it.
    CheckToolVersion(s, QStringLiteral("pg_restore"));
    const ToolResult list = RunTool(s, QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, progress);
    // --list reads only the table of contents. When it fails, a file that starts with PGDMP is
    // reported as damaged and any other file as not a backup of this program.
    if (list.exitCode != 0) {
        QFile f(file);
        const bool dump = f.open(QIODevice::ReadOnly) && f.read(5) == "PGDMP";
        RaiseError(dump ? QStringLiteral("备份文件不完整或已损坏: ") + list.err : NotOurs(list.err));
    }
    // The contents must list a data entry for public hl_schema; without one, the file is not ours.
    if (!QString::fromUtf8(list.out).contains(QRegularExpression(QStringLiteral("^\\d+; \\d+ \\d+ TABLE DATA public hl_schema "),
                                                                  QRegularExpression::MultilineOption)))
        RaiseError(NotOurs(QStringLiteral("没有 hl_schema 表")));
    // The version rows, as the COPY block of that table.
    const ToolResult data = RunTool(s, QStringLiteral("pg_restore"),
                                    {QStringLiteral("--data-only"), QStringLiteral("--table=hl_schema"), QStringLiteral("--file=-"), file}, progress);
    if (data.exitCode != 0)
        RaiseError(QStringLiteral("备份文件不完整或已损坏: ") + data.err);
    int version = 0;
    bool inCopy = false;
    // Takes the largest first tab-separated field of the COPY rows. Example: rows 1, 2 and 3 give
    // 3; no rows give 0, which CheckVersion refuses.
    for (const QByteArray& line : data.out.split('\n')) {
        if (line.startsWith("COPY "))
            inCopy = true;
        else if (line == "\\.")
            inCopy = false;
        else if (inCopy)
            version = std::max(version, line.split('\t').value(0).toInt());
    }
    CheckVersion(version);
    // Reading every part of the file finds a truncated or damaged one.
    const ToolResult all = RunTool(s, QStringLiteral("pg_restore"), {QStringLiteral("--file=-"), file}, progress, false);
    if (all.exitCode != 0)
        RaiseError(QStringLiteral("备份文件不完整或已损坏: ") + all.err);
    return version;
}

QStringList WaitForOtherSessions(const ConnectionSettings& s)
{
    // A session closed just now (the caller's own) leaves the list a moment later.
    QStringList others = OtherSessions(s);
    // Polls up to 30 times at 100 ms intervals, about three seconds. The list returned is always
    // empty, because a non-empty one raises.
    for (int i = 0; i < 30 && !others.isEmpty(); ++i) {
        QThread::msleep(100);
        others = OtherSessions(s);
    }
    if (!others.isEmpty())
        RaiseError(QStringLiteral("数据库正被其他连接使用，请先让它们退出:\n") + others.join(QLatin1Char('\n')));
    return others;
}

// Only client backends of this database other than the querying connection count; a NULL
// backend_type counts as a client backend.
const char* const kOtherSessionsWhere =
    "datname = current_database() AND pid <> pg_backend_pid() AND COALESCE(backend_type, 'client backend') = 'client backend'";

void PgRestore(const ConnectionSettings& s, const QString& file, const BackupProgress& progress)
{
    CheckToolVersion(s, QStringLiteral("pg_restore"));
    CheckToolVersion(s, QStringLiteral("psql"));
    CheckPsqlRestrict(s);
    WaitForOtherSessions(s);

    // The whole script first: a file that fails half-way must not reach psql,
    // which would take a cut-off stream for the end of it.
    QTemporaryFile script;
    // Opened once to create the file, then closed so pg_restore can write to it by name; the
    // object removes the file when the function ends.
    if (!script.open())
        RaiseError(QStringLiteral("无法建立临时文件: ") + script.errorString());
    script.close();
    const ToolResult r = RunTool(s, QStringLiteral("pg_restore"),
                                 {QStringLiteral("--no-owner"), QStringLiteral("--file=") + script.fileName(), file}, progress);
    if (r.exitCode != 0)
        RaiseError(QStringLiteral("pg_restore 失败: ") + r.err);
    // Reopened to read the written script from its start.
    if (!script.open())
        RaiseError(QStringLiteral("无法读取临时文件: ") + script.errorString());
    // Someone may have logged on while the script was written.
    WaitForOtherSessions(s);

    // One transaction drops everything and builds it again; COMMIT is sent
    // only after the last byte, so a kill before that leaves the data as it
    // was. Inside it, a last look for other sessions; the schema gets the
    // grants of a new database's.
    const QString key = QString::number(QRandomGenerator::system()->generate64(), 16);
    QProcess psql;
    psql.setProcessEnvironment(ToolEnvironment(s));
    psql.setStandardOutputFile(QProcess::nullDevice());
    // -X skips the user's startup file and ON_ERROR_STOP ends at the first failed statement.
    // --single-transaction wraps the -c commands and the script from stdin in one transaction, so
    // any failure also rolls back the schema drop.
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("--single-transaction"),
                QStringLiteral("-c"),
                QStringLiteral("DO $$ BEGIN IF EXISTS (SELECT 1 FROM pg_stat_activity WHERE %1) THEN "
                               "RAISE EXCEPTION '数据库正被其他连接使用，请先让它们退出'; END IF; END $$")
                    .arg(QLatin1String(kOtherSessionsWhere)),
                QStringLiteral("-c"), QStringLiteral("DROP SCHEMA public CASCADE"), QStringLiteral("-c"), QStringLiteral("CREATE SCHEMA public"),
                QStringLiteral("-c"), QStringLiteral("GRANT USAGE ON SCHEMA public TO PUBLIC"), QStringLiteral("-f"), QStringLiteral("-")});
    if (!psql.waitForStarted())
        RaiseError(QStringLiteral("无法运行 psql（请安装 PostgreSQL 客户端工具）: ") + psql.errorString());
    // Kills psql before it can reach its commit, so the server rolls the transaction back.
    auto abort = [&] {
        psql.kill();
        psql.waitForFinished();
    };
    // Blocks until psql has taken every byte or has ended, so chunks never pile up in memory.
    // Bytes meant for a psql that has died are dropped, and its exit status reports the failure.
    auto send = [&](const QByteArray& bytes) {
        psql.write(bytes);
        while (psql.bytesToWrite() > 0 && psql.state() == QProcess::Running)
            psql.waitForBytesWritten(100);
    };
    // Before the first line of the file: psql runs none of its own commands from here on.
    send(QByteArrayLiteral("\\restrict ") + key.toLatin1() + '\n');
    // The restrict line with the random key goes out before any line of the file, and the filter
    // drops every unrestrict line of the file, so nothing in the file can lift the restriction.
    RestoreScriptFilter filter;
    const qint64 total = script.size();
    qint64 done = 0;
    try {
        // Reads 256 KiB at a time and stops early once psql has exited, for example after an error
        // under ON_ERROR_STOP; the exit check below reports it.
        while (!script.atEnd() && psql.state() == QProcess::Running) {
            const QByteArray chunk = script.read(256 * 1024);
            send(filter.feed(chunk));
            done += chunk.size();
            if (!Continue(progress, done, total))
                Cancelled();
        }
        send(filter.finish());
    } catch (...) {
        abort();
        throw;
    }
    if (psql.state() == QProcess::Running) {
        // From the last byte on, psql may commit at any moment: no cancel any more.
        psql.closeWriteChannel();
        // Continue is still called so the window stays alive, but its answer is ignored.
        while (!psql.waitForFinished(100) && psql.state() == QProcess::Running)
            Continue(progress, -1, -1);
    }
    // A crash, a kill or a non-zero exit code all raise with psql's stderr.
    if (psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0)
        RaiseError(QStringLiteral("psql 失败: ") + QString::fromLocal8Bit(psql.readAllStandardError()).trimmed());
}

QString DatabaseName(const ConnectionSettings& s)
{
    // For SQLite, the file name without its last suffix; otherwise the database name, or the
    // service name when the database name is empty.
    if (s.engine == Engine::SQLite)
        return QFileInfo(s.sqlitePath).completeBaseName();
    return s.database.isEmpty() ? s.service : s.database;
}

}  // namespace

void BackupDatabase(const ConnectionSettings& s, const QString& file, const BackupProgress& progress)
{
    const QString path = QFileInfo(file).absoluteFilePath();  // never read as an option
    if (s.engine == Engine::SQLite)
        SqliteBackup(s, path, progress);
    else
        PgBackup(s, path, progress);
}

int CheckBackupFile(const ConnectionSettings& s, const QString& file, const BackupProgress& progress)
{
    // A missing path or a directory is refused before either engine reads it.
    if (!QFileInfo(file).isFile())
        RaiseError(QStringLiteral("文件不存在: ") + file);
    const QString path = QFileInfo(file).absoluteFilePath();  // never read as an option
    return s.engine == Engine::SQLite ? SqliteCheck(path, progress) : PgCheck(s, path, progress);
}

QStringList OtherSessions(const ConnectionSettings& s)
{
    // SQLite has no server sessions, so its list is always empty.
    if (s.engine == Engine::SQLite)
        return {};
    auto db = Connect(s);
    QStringList out;
    Rows r = db->exec(QStringLiteral(
        "SELECT pid, COALESCE(application_name, ''), COALESCE(client_hostname, ''), COALESCE(CAST(client_addr AS TEXT), ''), "
        "COALESCE(usename, '') FROM pg_stat_activity "
        "WHERE ") + QLatin1String(kOtherSessionsWhere) + QStringLiteral(" ORDER BY pid"));
    while (r.next()) {
        // Each entry names the client's host name, else its address, else 本机.
        QString where = r.value(2).toString();
        if (where.isEmpty())
            where = r.value(3).toString();
        if (where.isEmpty())
            where = QStringLiteral("本机");
        const QString app = r.value(1).toString();
        out << QStringLiteral("%1 (%2, 用户 %3, 进程 %4)")
                   .arg(app.isEmpty() ? QStringLiteral("未知程序") : app, where, r.value(4).toString(), r.value(0).toString());
    }
    return out;
}

void RestoreDatabase(const ConnectionSettings& s, const QString& file, const BackupProgress& progress, bool fileChecked)
{
    // fileChecked lets a caller that already ran CheckBackupFile skip a second pass.
    if (!fileChecked)
        CheckBackupFile(s, file, progress);
    const QString path = QFileInfo(file).absoluteFilePath();
    if (s.engine == Engine::SQLite)
        SqliteRestore(s, path, progress);
    else
        PgRestore(s, path, progress);
    // A backup of an older version is brought in step now, not at the next login.
    try {
        auto db = Connect(s);
        db::ensureSchema(*db);
    } catch (const Error& e) {
        // The data is already in place here, so the prefix lets IsRestoredBut tell this case from
        // a restore that changed nothing.
        RaiseError(RestoredButText() + e.message());
    }
}

QString DefaultSafetyBackupFolder()
{
    return QFileInfo(ConnectionSettings::defaultSqlitePath()).absolutePath() + QStringLiteral("/backup");
}

QString SafetyBackupPath(const ConnectionSettings& s, const QString& folder, const QDateTime& moment)
{
    // Milliseconds in the name keep two backups taken in the same second apart.
    return QDir(folder).filePath(DatabaseName(s) + QLatin1Char('-') + moment.toString(QStringLiteral("yyyyMMdd-hhmmss-zzz")));
}

QString MakeSafetyBackup(const ConnectionSettings& s, const QString& folder, const BackupProgress& progress)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        RaiseError(QStringLiteral("无法建立文件夹 ") + folder);
    const QString file = SafetyBackupPath(s, folder, QDateTime::currentDateTime());
    BackupDatabase(s, file, progress);
    return file;
}

}  // namespace hl
