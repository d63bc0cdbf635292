#pragma once
// Per-operator grid columns of a window (JC_FIELDSMC): order, caption,
// width, visibility, input-method switch.

#include "data/database.h"

namespace hl {

struct GridColumnSetting {
    QString field;    // BEN
    QString caption;  // BCH
    bool visible = true;
    int width = 0;
    bool ime = false;
    int position = 0;  // xh, 0-based
};

// The operator's rows for the window, by position; empty when never saved.
QList<GridColumnSetting> LoadGridSettings(Database& db, const QString& window, const QString& operatorName);
// Replaces the operator's rows for the window, in one action.
void SaveGridSettings(Database& db, const QString& window, const QString& operatorName, const QList<GridColumnSetting>& columns);

}  // namespace hl
