#pragma once
// The parameter window's data: switches (zt = 1) and valued parameters
// (zt = 0) of sys_xtcs. Changes take effect at the next start.

#include "data/database.h"

namespace hl {

struct ParameterRow {
    int id = 0;
    QString name;         // NAME1
    QString description;  // SM1
    bool on = false;      // value1
    QString value;        // defvalue
    qint64 version = -1;  // row version as loaded (-1: no check)
};

struct ParameterSet {
    QString costMethod;  // parameter 8: "设定成本" or "移动加权平均法"
    qint64 costMethodVersion = -1;
    QList<ParameterRow> switches;
    QList<ParameterRow> values;
};

ParameterSet LoadParameters(Database& db);
// Writes the cost method, every switch and every value in one action. A
// parameter saved elsewhere since the set was loaded refuses the whole save
// ("此记录已被其他用户修改，请重新打开后再保存"): load again before saving again.
void SaveParameters(Database& db, const ParameterSet& set);

}  // namespace hl
