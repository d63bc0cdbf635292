#include "data/parameters.h"

namespace hl {

static QList<ParameterRow> rows(Database& db, int zt)
{
    QList<ParameterRow> out;
    Rows r = db.exec(QStringLiteral("SELECT ID, NAME1, SM1, value1, defvalue FROM sys_xtcs WHERE zt = ? AND ID <> 8 ORDER BY ID"), {zt});
    while (r.next())
        out.append({r.value(0).toInt(), r.value(1).toString(), r.value(2).toString(), r.value(3).toInt() != 0, r.value(4).toString()});
    return out;
}

ParameterSet LoadParameters(Database& db)
{
    ParameterSet s;
    const QString method = db.scalar(QStringLiteral("SELECT defvalue FROM sys_xtcs WHERE ID = 8")).toString();
    s.costMethod = method == QStringLiteral("移动加权平均法") ? method : QStringLiteral("设定成本");
    s.switches = rows(db, 1);
    s.values = rows(db, 0);
    return s;
}

void SaveParameters(Database& db, const ParameterSet& s)
{
    db.runAction([&] {
        if (db.exec(QStringLiteral("UPDATE sys_xtcs SET defvalue = ?, %1 WHERE ID = 8").arg(BumpRowVersion()), {s.costMethod}).numRowsAffected() == 0)
            RaiseError(QStringLiteral("参数不存在: 8"));
        for (const ParameterRow& p : s.switches)
            db.exec(QStringLiteral("UPDATE sys_xtcs SET value1 = ?, %1 WHERE ID = ?").arg(BumpRowVersion()), {p.on ? 1 : 0, p.id});
        for (const ParameterRow& p : s.values)
            db.exec(QStringLiteral("UPDATE sys_xtcs SET defvalue = ?, %1 WHERE ID = ?").arg(BumpRowVersion()), {p.value, p.id});
    });
}

}  // namespace hl
