/*
 * Reads and writes sys_xtcs rows by Param id: switches live in value1, valued parameters in
 * defvalue, and each write raises the row's version column. LoadParameters gathers the cost method
 * and both lists with their versions; SaveParameters writes them back in one action, refusing a
 * row whose version has moved.
 */
#include "data/parameters.h"

namespace hl {

bool SystemSwitch(Database& db, Param p)
{
    // COALESCE turns a null value1 into off.
    return db.queryInt(QStringLiteral("SELECT COALESCE(value1, 0) FROM sys_xtcs WHERE ID = ?"), {int(p)}) != 0;
}

QString SystemValue(Database& db, Param p)
{
    return db.scalar(QStringLiteral("SELECT defvalue FROM sys_xtcs WHERE ID = ?"), {int(p)}).toString();
}

void SetSystemValue(Database& db, Param p, const QString& value)
{
    db.exec(QStringLiteral("UPDATE sys_xtcs SET defvalue = ?, %1 WHERE ID = ?").arg(BumpRowVersion()), {value, int(p)});
}

static QList<ParameterRow> rows(Database& db, int zt)
{
    QList<ParameterRow> out;
    // The cost method row is left out because LoadParameters reads it on its own into costMethod.
    Rows r = db.exec(QStringLiteral("SELECT ID, NAME1, SM1, value1, defvalue, %1 FROM sys_xtcs WHERE zt = ? AND ID <> ? ORDER BY ID")
                         .arg(QLatin1String(kRowVersion)),
                     {zt, int(Param::CostMethod)});
    while (r.next())
        out.append({r.value(0).toInt(), r.value(1).toString(), r.value(2).toString(), r.value(3).toInt() != 0, r.value(4).toString(),
                    r.value(5).toLongLong()});
    return out;
}

ParameterSet LoadParameters(Database& db)
{
    ParameterSet s;
    Rows r = db.exec(QStringLiteral("SELECT defvalue, %1 FROM sys_xtcs WHERE ID = ?").arg(QLatin1String(kRowVersion)),
                     {int(Param::CostMethod)});
    const QString method = r.next() ? r.value(0).toString() : QString();
    s.costMethodVersion = r.value(1).toLongLong();
    // Any other value, including a missing row, reads as "设定成本".
    s.costMethod = method == QStringLiteral("移动加权平均法") ? method : QStringLiteral("设定成本");
    s.switches = rows(db, 1);
    s.values = rows(db, 0);
    return s;
}

void SaveParameters(Database& db, const ParameterSet& s)
{
    // Each row is written only when it still has the version the window showed.
    auto write = [&](const QString& column, const QVariant& value, int id, qint64 version) {
        // A version below 0 passes "? < 0" and skips the check; otherwise the row changes only
        // while its stored version equals the loaded one.
        const QString sql = QStringLiteral("UPDATE sys_xtcs SET %1 = ?, %2 WHERE ID = ? AND (? < 0 OR %3 = ?)")
                                .arg(column, BumpRowVersion(), QLatin1String(kRowVersion));
        if (db.exec(sql, {value, id, version, version}).numRowsAffected() > 0)
            return;
        // No row changed: the count tells a missing parameter from one another user saved
        // meanwhile.
        if (db.queryInt(QStringLiteral("SELECT COUNT(*) FROM sys_xtcs WHERE ID = ?"), {id}) == 0)
            RaiseError(QStringLiteral("参数不存在: %1").arg(id));
        RaiseError(QStringLiteral("此记录已被其他用户修改，请重新打开后再保存"));
    };
    db.runAction([&] {
        write(QStringLiteral("defvalue"), s.costMethod, int(Param::CostMethod), s.costMethodVersion);
        for (const ParameterRow& p : s.switches)
            write(QStringLiteral("value1"), p.on ? 1 : 0, p.id, p.version);
        for (const ParameterRow& p : s.values)
            write(QStringLiteral("defvalue"), p.value, p.id, p.version);
    });
}

}  // namespace hl
