#pragma once
// Everything that differs between SQLite and PostgreSQL lives behind this
// interface; the rest of the code writes portable SQL.
#include "data/columntype.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QVariant>
#include <QString>
#include <memory>

namespace hl {

enum class Engine { SQLite, PostgreSQL };

class Dialect {
public:
    virtual ~Dialect() = default;
    virtual Engine engine() const = 0;
    virtual QString driverName() const = 0;
    virtual QString columnType(db::ColType t) const = 0;
    virtual QString identityColumn(const QString& name) const = 0;  // full column definition
    virtual QString beginStatement() const = 0;
    // Suffix that locks the selected rows until the transaction ends.
    virtual QString forUpdate() const = 0;
    // Scalar larger of two values.
    virtual QString greatest(const QString& a, const QString& b) const = 0;
    virtual QString currentDate() const = 0;
    // The local date and time, without a zone.
    virtual QString currentDateTime() const = 0;
    // Statement that serialises schema creation and upgrades between
    // processes for the rest of the transaction; empty when BEGIN already does.
    virtual QString schemaLock() const = 0;
    // Statement that moves an identity column's generator past a key written
    // explicitly; empty when the engine does that itself.
    virtual QString identityCatchUp(const QString& table, const QString& column) const = 0;
    // Commits the open transaction; an invalid error when it did. Either way
    // the transaction has ended.
    virtual QSqlError commit(QSqlDatabase db) const = 0;
    // Error worth running the action again for (deadlock, busy, serialization).
    virtual bool isTransient(const QSqlError& e) const = 0;
    // Condition: expr, read as text, contains the bound LIKE pattern (escaped
    // with '\'), ignoring case as far as the engine can.
    virtual QString containsText(const QString& expr) const = 0;
    // The column as an expression no index serves: where one scan and a sort
    // of a whole table beat walking an index in random order (SQLite), and
    // the column itself where the planner weighs that on its own.
    virtual QString unindexed(const QString& column) const = 0;
    virtual QString literal(const QVariant& v) const;  // for DDL defaults only

    static std::unique_ptr<Dialect> create(Engine e);
};

}  // namespace hl
