#pragma once
// Record base: one object per row of a table, table-driven. A record class
// names its table and adds its checks; columns, load, insert, update and
// delete come from the schema definition.

#include "data/database.h"
#include "db/schemadef.h"

#include <QDate>
#include <QVariant>
#include <QVector>
#include <memory>

namespace hl {

// What a record says when the row changed since it loaded it. Statements
// that write rows past the records raise the row version (BumpRowVersion),
// so this holds for them too, also for a record of the same action that
// loaded the row before such a statement: load it after, or save it first.
extern const QString kChangedByOthers;

class Tbase {
public:
    enum State { Loaded = 0, New = 1 };

    // A fresh row with the column defaults. DefaultValues() is not called
    // here (no virtual dispatch in a constructor): a record class with
    // defaults of its own calls CreateNew() at the end of its constructor.
    Tbase(Database& db, const QString& table);
    virtual ~Tbase() = default;
    Tbase(const Tbase&) = delete;
    Tbase& operator=(const Tbase&) = delete;

    // A fresh row (state New) with the column defaults, then DefaultValues().
    void CreateNew();
    // State Loaded; loads the row with that key. False when there is none
    // (the object is then empty and not loaded).
    bool CreateLoad(const QVariant& id);
    // Takes the values of the current row of a query over this table.
    void LoadFromQuery(const Rows& rows);

    bool loaded() const { return loaded_; }
    State state() const { return state_; }
    Database& db() const { return db_; }
    const db::TableDef& table() const { return *table_; }

    QVariant id() const;
    qint64 idValue() const { return id().toLongLong(); }
    void setId(const QVariant& v);

    QVariant value(const QString& column) const;
    QVariant loadedValue(const QString& column) const;
    void setValue(const QString& column, const QVariant& v);
    QString text(const QString& column) const { return value(column).toString(); }
    qint64 integer(const QString& column) const { return value(column).toLongLong(); }
    double real(const QString& column) const { return value(column).toDouble(); }
    bool flag(const QString& column) const { return value(column).toInt() != 0; }
    QDate date(const QString& column) const { return value(column).toDate(); }
    bool changed(const QString& column) const;

    // The row's version as loaded; -1 when unknown (a new row).
    qint64 rowVersion() const;
    // The next write compares with this version rather than the one just
    // loaded: the version a window showed, so that what another workstation
    // saved since is not overwritten. A negative version is ignored.
    void expectVersion(qint64 version);

    // Before-write checks, write, after-write checks. A new row becomes a
    // loaded one (hooks still see the state it had), so saving the object
    // again updates the row. A save that a rollback takes back is forgotten:
    // the next save inserts again (with a new key) or updates from the
    // version the object had before.
    void Save();
    // The insert (state New, after taking a new key) or the update. Real
    // values are rounded to their column's scale. The update refuses with
    // kChangedByOthers when the row changed since this object loaded it.
    virtual void Write();
    // Before-delete checks, delete, after-delete step; refuses like Write
    // when the row changed since it was loaded.
    void Delete();
    // 0: switch to Loaded and load again by the current key; otherwise switch
    // to New when the object is not loaded.
    void Reload(int newFlag);

    // Data dictionary check of one column value (sys_tbfields, sys_rtable).
    void ValidateField(const QString& table, const QString& column, const QVariant& value, const QVariant& loadedValue);
    // Raises the message when rows of the table match the condition.
    void CheckNone(const QString& table, const QString& condition, const QVariantList& values, const QString& message);

protected:
    virtual void DefaultValues() {}
    virtual void BeforeWrite() {}
    virtual void AfterWrite() {}
    virtual void BeforeDelete() {}
    virtual void AfterDelete() {}

    int columnIndex(const QString& column) const;  // raises for an unknown column
    // Writes leave the column as stored (a large value written by a
    // statement of its own).
    void keepStored(const QString& column);

private:
    // What a write changes in the object besides its values.
    struct Persisted {
        State state;
        bool loaded;
        QVector<QVariant> loadedValues;
        std::shared_ptr<const TxLevel> heldIn;
    };
    struct Undo {
        std::shared_ptr<const TxLevel> level;
        Persisted before;
    };

    QVariant normalize(const db::ColumnDef& c, const QVariant& v) const;
    QVariant bindable(const db::ColumnDef& c, const QVariant& v) const;
    QString keyWhere(QVariantList& binds) const;
    [[noreturn]] void translateAndThrow(const DbError& e) const;
    void insertRow();
    void updateRow();
    bool versionChecked() const;
    bool rowExists() const;
    void forgetUndoneWrites();
    void settle();
    bool skipped(int column) const;

    Database& db_;
    const db::TableDef* table_;
    QVector<QVariant> values_;
    QVector<QVariant> loadedValues_;
    void resetToColumnDefaults();

    State state_ = New;
    bool loaded_ = false;
    bool idGenerated_ = false;  // the key came from the allocator or the database, not the caller
    int rowVersion_ = -1;       // index of the row version column, -1 without one
    QVector<int> kept_;         // columns writes leave alone
    int saving_ = 0;            // inside Save(): the state changes after AfterWrite
    // The transaction level of this object's last write: while that
    // transaction is open, it holds the row.
    std::shared_ptr<const TxLevel> heldIn_;
    QVector<Undo> undo_;  // writes in transactions not yet ended, oldest first
};

// A row/column/amount triple for the distribution table.
struct TRecord {
    QString row;
    QString column;
    double amount = 0;
};

// Searchable columns of a table for the find window.
struct Txt_tablefields {
    qint64 autoid = 0;
    QString tbname;
    QString tbfields;
    QString fieldstype;
    QString zyfields;
    static QList<Txt_tablefields> List(Database& db, const QString& table);
};

// A record class for a table that needs no checks of its own.
class TRow : public Tbase {
public:
    using Tbase::Tbase;
};

}  // namespace hl
