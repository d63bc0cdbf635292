/*
 * Keeps month-closing periods in sys_yj. Status lives in djzt as kClosed or kOpen. Tsys_yj checks
 * status changes and validates dates in its write and delete hooks. The free functions wrap each
 * operation in one db.runAction after checking the "月结" command permission, so a failed check or
 * validation writes nothing. IsDateClosed is the read-only query that other entry code can ask
 * about a day.
 */
#include "security/monthclosing.h"

#include "data/toolkit.h"
#include "security/permissions.h"

namespace hl {

static const QString kClosed = QStringLiteral("已审");
static const QString kOpen = QStringLiteral("未审");
static const QString kPermission = QStringLiteral("act_yj_ok");  // "月结"

void Tsys_yj::ClosePeriod()
{
    // Refuses a second close. Write then runs BeforeWrite, so a period with invalid dates cannot
    // be closed.
    if (closed())
        RaiseError(QStringLiteral("当前单据已经审核了"));
    setValue(QStringLiteral("djzt"), kClosed);
    Write();
}

void Tsys_yj::ReopenPeriod()
{
    if (text(QStringLiteral("djzt")) == kOpen)
        RaiseError(QStringLiteral("当前单据已经取消审核"));
    setValue(QStringLiteral("djzt"), kOpen);
    Write();
}

void Tsys_yj::BeforeWrite()
{
    // This tests the status as loaded from the database, not the value just set, so a period
    // stored as closed refuses any write.
    if (loaded() && loadedValue(QStringLiteral("djzt")).toString() == kClosed)
        RaiseError(QStringLiteral("当前单据已经审核,不能修改"));
    const QDate start = date(QStringLiteral("ksrq"));
    const QDate end = date(QStringLiteral("jsrq"));
    if (TKVRTOOL::IsEmptyDate(start) || TKVRTOOL::IsEmptyDate(end))
        RaiseError(QStringLiteral("开始日期和结束日期不能为空"));
    if (start > end)
        RaiseError(QStringLiteral("开始日期不能大于结束日期"));
    // A new row uses 0 as its own id, so no existing period is excluded from the overlap test.
    const QVariant self = loaded() ? id() : QVariant(0);
    // Inclusive overlap: an existing start <= the new end and an existing end >= the new start. A
    // period ending on the day another begins therefore overlaps it.
    if (db().queryInt(QStringLiteral("SELECT COUNT(*) FROM sys_yj WHERE ID <> ? AND ksrq <= ? AND jsrq >= ?"), {self, end, start}) > 0)
        RaiseError(QStringLiteral("期间与已有的月结期间重叠"));
}

void Tsys_yj::BeforeDelete()
{
    if (closed())
        RaiseError(QStringLiteral("当前单据已经审核,不能删除"));
}

static QList<Period> periods(Database& db, const QString& where, const QVariantList& values)
{
    QList<Period> out;
    Rows r = db.exec(QStringLiteral("SELECT ID, ksrq, jsrq, djzt, %1 FROM sys_yj").arg(QLatin1String(kRowVersion)) + where
                         + QStringLiteral(" ORDER BY ksrq, ID"),
                     values);
    while (r.next()) {
        // Some drivers return dates as text, so only the leading yyyy-MM-dd part is parsed.
        auto day = [&](int i) {
            const QVariant v = r.value(i);
            return v.typeId() == QMetaType::QString ? QDate::fromString(v.toString().left(10), Qt::ISODate) : v.toDate();
        };
        out.append({r.value(0).toLongLong(), day(1), day(2), r.value(3).toString(), r.value(4).toLongLong()});
    }
    return out;
}

QList<Period> Periods(Database& db) { return periods(db, QString(), {}); }
QList<Period> ClosedPeriods(Database& db) { return periods(db, QStringLiteral(" WHERE djzt = ?"), {kClosed}); }

qint64 SavePeriod(Database& db, const Session& who, qint64 id, const QDate& start, const QDate& end, qint64 version)
{
    qint64 saved = 0;
    db.runAction([&] {
        RequirePermission(db, who, kPermission);
        Tsys_yj p(db);
        // Id 0 makes a new period; only an edited one gets the version check.
        if (id && !p.CreateLoad(id))
            RaiseError(QStringLiteral("记录不存在或已被删除"));
        if (id)
            p.expectVersion(version);
        p.setValue(QStringLiteral("ksrq"), start);
        p.setValue(QStringLiteral("jsrq"), end);
        p.Save();
        saved = p.idValue();
    });
    return saved;
}

template <class F>
static void withPeriod(Database& db, const Session& who, qint64 id, F f)
{
    // The permission is checked before the load, and f runs in the same action as both.
    db.runAction([&] {
        RequirePermission(db, who, kPermission);
        Tsys_yj p(db);
        if (!p.CreateLoad(id))
            RaiseError(QStringLiteral("记录不存在或已被删除"));
        f(p);
    });
}

void ClosePeriod(Database& db, const Session& who, qint64 id) { withPeriod(db, who, id, [](Tsys_yj& p) { p.ClosePeriod(); }); }
void ReopenPeriod(Database& db, const Session& who, qint64 id) { withPeriod(db, who, id, [](Tsys_yj& p) { p.ReopenPeriod(); }); }
void DeletePeriod(Database& db, const Session& who, qint64 id) { withPeriod(db, who, id, [](Tsys_yj& p) { p.Delete(); }); }

bool IsDateClosed(Database& db, const QDate& day)
{
    // Both ends are inclusive, and open periods never lock a day.
    return db.queryInt(QStringLiteral("SELECT COUNT(*) FROM sys_yj WHERE djzt = ? AND ksrq <= ? AND jsrq >= ?"), {kClosed, day, day}) > 0;
}

}  // namespace hl
