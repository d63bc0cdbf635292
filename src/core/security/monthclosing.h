#pragma once
// Month-closing periods (sys_yj). A closed period ('已审') freezes the data
// entered for its dates; it cannot be edited or deleted until reopened.

#include "db/record.h"

namespace hl {
struct Session;

class Tsys_yj : public Tbase {
public:
    explicit Tsys_yj(Database& db) : Tbase(db, QStringLiteral("sys_yj")) {}
    void ClosePeriod();   // "审核"
    void ReopenPeriod();  // "反审"
    bool closed() const { return text(QStringLiteral("djzt")) == QStringLiteral("已审"); }

protected:
    void BeforeWrite() override;
    void BeforeDelete() override;
};

struct Period {
    qint64 id = 0;
    QDate start;
    QDate end;
    QString status;
    qint64 version = -1;  // row version as read
};

QList<Period> Periods(Database& db);
// id 0: a new period. Returns the id. An edited period changed elsewhere
// since `version` was read is refused (-1: no check). The writes need "月结".
qint64 SavePeriod(Database& db, const Session& who, qint64 id, const QDate& start, const QDate& end, qint64 version = -1);
void ClosePeriod(Database& db, const Session& who, qint64 id);
void ReopenPeriod(Database& db, const Session& who, qint64 id);
void DeletePeriod(Database& db, const Session& who, qint64 id);
// Closed periods, for the entries they lock.
QList<Period> ClosedPeriods(Database& db);
bool IsDateClosed(Database& db, const QDate& day);

}  // namespace hl
