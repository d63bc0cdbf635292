/*
 * Tbase maps one row of a schema table to a vector of values normalised per column type, kept
 * beside a copy of the values as last loaded or saved. CreateNew, CreateLoad and LoadFromQuery
 * fill it. Save runs BeforeWrite, Write (insert or update) and AfterWrite, then settles the loaded
 * copy. Updates and deletes compare a row-version column when the table has one, unless this
 * object already wrote the row in the same open transaction. An undo list ties each write to its
 * transaction level, so a rolled-back write returns the object to its earlier state. ValidateField
 * checks a value against the sys_tbfields and sys_rtable dictionaries.
 */
#include "db/record.h"

#include "db/ids.h"
#include "db/locks.h"
#include "data/amounts.h"
#include "data/toolkit.h"
#include "db/schema.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlRecord>

namespace hl {

using db::ColType;
using db::ColumnDef;
using db::IdScheme;

const QString kChangedByOthers = QStringLiteral("此记录已被其他用户修改，请重新打开后再保存");

// A table name unknown to the schema raises at once. rowVersion_ is set only when a column is
// named kRowVersion.
Tbase::Tbase(Database& db, const QString& table) : db_(db), table_(db::findTable(table))
{
    if (!table_)
        RaiseError(QStringLiteral("未知的表: ") + table);
    for (int i = 0; i < table_->columns.size(); ++i)
        if (table_->columns.at(i).name == QLatin1String(kRowVersion))
            rowVersion_ = i;
    resetToColumnDefaults();
}

void Tbase::resetToColumnDefaults()
{
    // The object becomes New with nothing loaded, no held transaction and no undo entries. Values
    // start from the column defaults, normalised like loaded ones.
    state_ = New;
    loaded_ = false;
    idGenerated_ = false;
    heldIn_.reset();
    undo_.clear();
    values_.clear();
    for (const ColumnDef& c : table_->columns)
        values_.append(normalize(c, c.defaultValue));
    // Sized like values_ so indexed reads stay in range; it holds empty QVariants until a load or
    // save.
    loadedValues_ = QVector<QVariant>(values_.size());
}

void Tbase::CreateNew()
{
    resetToColumnDefaults();
    DefaultValues();
}

bool Tbase::CreateLoad(const QVariant& id)
{
    resetToColumnDefaults();
    // The state is Loaded even when no row is found. loaded_ stays false in that case, and the
    // return value tells the two apart.
    state_ = Loaded;
    const QString key = table_->keyColumn();
    if (key.isEmpty())
        RaiseError(QStringLiteral("表没有单列主键: ") + table_->name);
    Rows r = db_.exec(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table_->name, key), {id});
    if (r.next())
        LoadFromQuery(r);
    return loaded_;
}

void Tbase::LoadFromQuery(const Rows& rows)
{
    // Columns are matched by name, so the SELECT may return them in any order or include extra
    // ones.
    const QSqlRecord rec = const_cast<Rows&>(rows).query().record();
    for (int i = 0; i < table_->columns.size(); ++i) {
        const ColumnDef& c = table_->columns.at(i);
        const int at = rec.indexOf(c.name);  // case-insensitive
        if (at >= 0)
            values_[i] = normalize(c, rows.value(at));
        else if (i == rowVersion_)
            values_[i] = QVariant(QMetaType(QMetaType::LongLong));  // unknown: the write cannot compare
        else
            values_[i] = normalize(c, c.defaultValue);
    }
    // The loaded copy is the base for changed(), for keyWhere's key values and for the version
    // check.
    loadedValues_ = values_;
    loaded_ = true;
    state_ = Loaded;
    heldIn_.reset();
    undo_.clear();
}

void Tbase::keepStored(const QString& column)
{
    const int i = columnIndex(column);
    // Kept columns are left out of both UPDATE and INSERT, so the database keeps whatever it
    // stores in them.
    if (!kept_.contains(i))
        kept_.append(i);
}

bool Tbase::skipped(int column) const { return column == rowVersion_ || kept_.contains(column); }

int Tbase::columnIndex(const QString& column) const
{
    for (int i = 0; i < table_->columns.size(); ++i)
        if (table_->columns.at(i).name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    // Lookup is linear and case-insensitive; an unknown column raises.
    RaiseError(QStringLiteral("表%1没有字段%2").arg(table_->name, column));
}

QVariant Tbase::value(const QString& column) const { return values_.at(columnIndex(column)); }
QVariant Tbase::loadedValue(const QString& column) const { return loadedValues_.at(columnIndex(column)); }

void Tbase::setValue(const QString& column, const QVariant& v)
{
    const int i = columnIndex(column);
    values_[i] = normalize(table_->columns.at(i), v);
}

bool Tbase::changed(const QString& column) const
{
    const int i = columnIndex(column);
    return values_.at(i) != loadedValues_.at(i);
}

qint64 Tbase::rowVersion() const
{
    // -1 means no version is known: there is no version column, nothing is loaded, or the version
    // is NULL.
    if (rowVersion_ < 0 || !loaded_ || loadedValues_.at(rowVersion_).isNull())
        return -1;
    return loadedValues_.at(rowVersion_).toLongLong();
}

void Tbase::expectVersion(qint64 version)
{
    if (rowVersion_ < 0 || !loaded_ || version < 0)
        return;
    // Sets both the current and the loaded version, so the next update or delete checks against
    // `version`.
    values_[rowVersion_] = loadedValues_[rowVersion_] = version;
}

QVariant Tbase::id() const
{
    const QString key = table_->keyColumn();
    return key.isEmpty() ? QVariant() : value(key);
}

void Tbase::setId(const QVariant& v) { setValue(table_->keyColumn(), v); }

// Values are held in one representation per column type, whatever the
// driver returned (SQLite hands dates back as text).
QVariant Tbase::normalize(const ColumnDef& c, const QVariant& v) const
{
    const bool null = !v.isValid() || v.isNull();
    switch (c.type) {
    case ColType::Int:
    case ColType::BigInt:
        // Both integer types are held as LongLong, and NULL stays a typed null.
        return null ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(v.toLongLong());
    case ColType::Flag:
        // Flags are always 0 or 1, with NULL reading as 0; true and 5 both become 1, so changed()
        // sees no difference between them.
        if (null)
            return QVariant(0);
        if (v.typeId() == QMetaType::Bool)
            return QVariant(v.toBool() ? 1 : 0);
        return QVariant(v.toInt() != 0 ? 1 : 0);
    case ColType::Real:
        return null ? QVariant(QMetaType(QMetaType::Double)) : QVariant(v.toDouble());
    case ColType::Text:
        return null ? QVariant(QString()) : QVariant(v.toString());
    case ColType::Date: {
        QDate d;
        // Text is cut to its first ten characters (the date part of an ISO date-time) and parsed
        // as ISO. A date that IsEmptyDate accepts becomes a typed null.
        if (!null)
            d = v.typeId() == QMetaType::QString ? QDate::fromString(v.toString().left(10), Qt::ISODate) : v.toDate();
        return TKVRTOOL::IsEmptyDate(d) ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(d);
    }
    case ColType::DateTime: {
        if (null)
            return QVariant(QMetaType(QMetaType::QDateTime));
        QDateTime t = v.typeId() == QMetaType::QString ? QDateTime::fromString(v.toString(), Qt::ISODate) : v.toDateTime();
        if (TKVRTOOL::IsEmptyDate(t.date()))
            return QVariant(QMetaType(QMetaType::QDateTime));
        return QVariant(t);
    }
    case ColType::Blob:
        return null ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(v.toByteArray());
    }
    return v;
}

// Texts are written as '' rather than NULL, as every row of the program has them.
QVariant Tbase::bindable(const ColumnDef& c, const QVariant& v) const
{
    // A null text is bound through textOrEmpty as an empty string, matching the comment above.
    if (c.type == ColType::Text)
        return Database::textOrEmpty(v.isNull() ? QVariant(QString()) : v);
    return v;
}

QString Tbase::keyWhere(QVariantList& binds) const
{
    QStringList conds;
    for (const QString& k : table_->primaryKey) {
        const int i = columnIndex(k);
        conds << k + QStringLiteral(" = ?");
        // Once loaded, the WHERE uses the loaded key, so an edited key rewrites the stored row
        // instead of looking for the new key.
        binds << (loaded_ ? loadedValues_.at(i) : values_.at(i));
    }
    return conds.join(QStringLiteral(" AND "));
}

void Tbase::Save()
{
    // In any other state Save does nothing.
    if (state_ != Loaded && state_ != New)
        return;
    // Writes taken back by a rollback are first reversed in this object, so a re-run action starts
    // from the pre-write state.
    forgetUndoneWrites();
    BeforeWrite();
    // saving_ counts nested Saves. While it is above zero, Write leaves settling to Save, so
    // AfterWrite still sees the old state_ and loadedValues_. The destructor lowers the count even
    // when Write or AfterWrite throws.
    struct Saving {
        int& depth;
        explicit Saving(int& d) : depth(d) { ++depth; }
        ~Saving() { --depth; }
    };
    {
        Saving s(saving_);
        Write();
        // After-write checks still see the state and the values as loaded
        // (an insert knows it is one, a rename knows the old name).
        AfterWrite();
    }
    // Settled only on success; a throw leaves state_ and the loaded copy as they were before the
    // write.
    settle();
}

void Tbase::settle()
{
    state_ = Loaded;
    loaded_ = true;
    loadedValues_ = values_;
}

// A rollback took back some writes of this object: it returns to what it
// was before the first of them. Writes of a committed transaction are let go.
void Tbase::forgetUndoneWrites()
{
    // Entries are scanned from the oldest. The first undone one restores the state saved before
    // it, and that entry and all later ones are dropped. Otherwise, leading entries whose level
    // was kept are let go.
    for (int i = 0; i < undo_.size(); ++i) {
        if (!undo_.at(i).level->undone())
            continue;
        const Persisted& p = undo_.at(i).before;
        state_ = p.state;
        loaded_ = p.loaded;
        loadedValues_ = p.loadedValues;
        heldIn_ = p.heldIn;
        // The current version is restored too; otherwise the next update would compare against a
        // version from the undone write.
        if (rowVersion_ >= 0)
            values_[rowVersion_] = loadedValues_.value(rowVersion_);
        undo_.resize(i);
        return;
    }
    while (!undo_.isEmpty() && undo_.first().level->kept())
        undo_.removeFirst();
}

// A row this object wrote in the open transaction is held by that
// transaction: nobody else can have changed it since.
bool Tbase::versionChecked() const
{
    if (rowVersion_ < 0 || !loaded_ || loadedValues_.at(rowVersion_).isNull())
        return false;
    const auto now = db_.currentLevel();
    // The check is skipped only when the write's level is not undone and shares its outermost
    // transaction with the current level. Outside a transaction `now` is null, so the check always
    // runs.
    const bool held = heldIn_ && now && !heldIn_->undone() && heldIn_->outermost() == now->outermost();
    return !held;
}

bool Tbase::rowExists() const
{
    QVariantList binds;
    const QString where = keyWhere(binds);
    // Used after an update or delete that matched no row, to tell a row changed by others from one
    // that is gone.
    return db_.queryInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table_->name, where), binds) > 0;
}

void Tbase::translateAndThrow(const DbError& e) const
{
    // A unique key refused the row: show the key's own message when it has one.
    const QString text = e.message();
    // Only unique indexes with a message are tried. An index matches when its name appears in the
    // error, or when the text contains "UNIQUE constraint failed" and every column of the index
    // appears as table.column. With no match, the original error is rethrown.
    for (const db::IndexDef& ix : table_->indexes) {
        if (!ix.unique || ix.message.isEmpty())
            continue;
        bool hit = text.contains(ix.name, Qt::CaseInsensitive);
        if (!hit && text.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive)) {
            hit = true;
            for (const QString& col : ix.columns)
                hit = hit && text.contains(table_->name + QLatin1Char('.') + col, Qt::CaseInsensitive);
        }
        if (hit)
            RaiseError(ix.message);
    }
    throw e;
}

void Tbase::Write()
{
    forgetUndoneWrites();
    // This snapshot is stored in undo_ with the write's level, so forgetUndoneWrites can return to
    // it.
    const Persisted before{state_, loaded_, loadedValues_, heldIn_};
    for (int i = 0; i < table_->columns.size(); ++i) {
        const ColumnDef& c = table_->columns.at(i);
        // Real values are rounded to the column's scale before binding, and values_ keeps the
        // rounded number.
        if (c.type == ColType::Real && !values_.at(i).isNull())
            values_[i] = Round(values_.at(i).toDouble(), c.scale);
    }
    if (state_ == Loaded)
        updateRow();
    else
        insertRow();
    // heldIn_ is null outside a transaction, and no undo entry is made then.
    heldIn_ = db_.currentLevel();
    if (heldIn_)
        undo_.append({heldIn_, before});
    // A Write called outside Save settles at once; inside Save, settling waits until AfterWrite
    // has run.
    if (saving_ == 0)
        settle();
}

void Tbase::updateRow()
{
    QVariantList binds;
    QStringList sets;
    for (int i = 0; i < table_->columns.size(); ++i) {
        const ColumnDef& c = table_->columns.at(i);
        // Key columns, the version column and kept columns are not SET; the version is bumped by
        // BumpRowVersion's expression instead.
        if (table_->primaryKey.contains(c.name, Qt::CaseInsensitive) || skipped(i))
            continue;
        sets << c.name + QStringLiteral(" = ?");
        binds << bindable(c, values_.at(i));
    }
    const bool versioned = rowVersion_ >= 0;
    if (versioned)
        sets << BumpRowVersion();
    QString where = keyWhere(binds);
    const bool check = versionChecked();
    if (check) {
        where += QStringLiteral(" AND %1 = ?").arg(QLatin1String(kRowVersion));
        binds << loadedValues_.at(rowVersion_);
    }
    QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table_->name, sets.join(QStringLiteral(", ")), where);
    // RETURNING both hands back the new version and shows whether any row matched.
    if (versioned)
        sql += QStringLiteral(" RETURNING ") + QLatin1String(kRowVersion);
    bool hit = false;
    QVariant version;
    try {
        Rows r = db_.exec(sql, binds);
        if (versioned) {
            hit = r.next();
            if (hit)
                version = r.value(0).toLongLong();
        } else {
            // Without a version column, the affected row count tells whether the row was found.
            hit = r.numRowsAffected() > 0;
        }
    } catch (const DbError& e) {
        translateAndThrow(e);
    }
    // No row matched. If the version was checked and the row still exists, another user changed
    // it; otherwise the row is missing.
    if (!hit) {
        if (check && rowExists())
            RaiseError(kChangedByOthers);
        RaiseError(QStringLiteral("记录不存在或已被删除，不能保存(%1)").arg(table_->name));
    }
    if (versioned)
        values_[rowVersion_] = loadedValues_[rowVersion_] = version;
}

void Tbase::insertRow()
{
    const QString key = table_->keyColumn();
    const bool identity = table_->ids == IdScheme::Identity;
    const bool generated = table_->ids == IdScheme::MaxPlus1 || table_->ids == IdScheme::Counter;
    // A null key or a key of 0 counts as no key.
    const bool noKey = id().isNull() || id().toLongLong() == 0;
    // A key drawn by an earlier attempt of the action (rolled back, run
    // again) is drawn anew; a key the caller set is kept.
    if (generated && (noKey || idGenerated_)) {
        setId(NextId(db_, table_->name, key));
        idGenerated_ = true;
    }
    if (rowVersion_ >= 0)
        values_[rowVersion_] = qint64(0);
    // On an identity table with no caller key, the key column is left out of the INSERT and the
    // database assigns it; RETURNING then fills it in.
    const bool databaseKey = identity && (noKey || idGenerated_);
    QVariantList binds;
    QStringList cols, marks;
    for (int i = 0; i < table_->columns.size(); ++i) {
        const ColumnDef& c = table_->columns.at(i);
        if ((databaseKey && c.name.compare(key, Qt::CaseInsensitive) == 0) || kept_.contains(i))
            continue;
        cols << c.name;
        marks << QStringLiteral("?");
        binds << bindable(c, values_.at(i));
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table_->name, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (identity)
        sql += QStringLiteral(" RETURNING ") + key;
    try {
        Rows r = db_.exec(sql, binds);
        if (identity && r.next()) {
            setId(r.value(0));
            // idGenerated_ follows whether the database chose the key, so a retried insert leaves
            // the key out again.
            idGenerated_ = databaseKey;
        }
    } catch (const DbError& e) {
        translateAndThrow(e);
    }
    // A key written by hand must not be handed out again by the database.
    if (identity && !databaseKey)
        if (const QString sql = db_.dialect().identityCatchUp(table_->name, key); !sql.isEmpty())
            db_.exec(sql);
    // Nobody else sees the new row until the action ends.
    NoteRowsLocked(db_, table_->name, {id().toLongLong()});
}

void Tbase::Delete()
{
    forgetUndoneWrites();
    BeforeDelete();
    QVariantList binds;
    QString where = keyWhere(binds);
    const bool check = versionChecked();
    if (check) {
        where += QStringLiteral(" AND %1 = ?").arg(QLatin1String(kRowVersion));
        binds << loadedValues_.at(rowVersion_);
    }
    const int affected = db_.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table_->name, where), binds).numRowsAffected();
    // A delete that matches no row raises only when the version was checked and the row still
    // exists. A missing row passes, and AfterDelete still runs.
    if (affected == 0 && check && rowExists())
        RaiseError(QStringLiteral("此记录已被其他用户修改，请重新打开后再删除"));
    AfterDelete();
}

void Tbase::Reload(int newFlag)
{
    // With 0 the row is reloaded by its current id. Any other flag leaves the values alone and
    // only marks an unloaded object as New.
    if (newFlag == 0) {
        const QVariant key = id();
        CreateLoad(key);
    } else if (!loaded_) {
        state_ = New;
    }
}

// Table and column names in dictionary rows are data: only names of the
// schema are accepted, so a row cannot change what a statement does.
static QString schemaColumn(const QString& table, const QString& column, QString* tableOut)
{
    // Names are trimmed and looked up in the schema, and the schema's own spelling is returned.
    // Anything unknown raises.
    const db::TableDef* t = db::findTable(table.trimmed());
    const ColumnDef* c = t ? t->column(column.trimmed()) : nullptr;
    if (!c)
        RaiseError(QStringLiteral("数据字典引用了不存在的字段: %1.%2").arg(table, column));
    *tableOut = t->name;
    return c->name;
}

// The verdict names the rejected outcome of comparing the value with errvalue. With verdict ">",
// value 10 and errvalue 9, cmp is 1, so the value is rejected. An unknown verdict rejects nothing.
static bool violates(const QString& verdict, int cmp)
{
    const QString v = verdict.trimmed();
    if (v == QLatin1String("="))
        return cmp == 0;
    if (v == QLatin1String(">"))
        return cmp > 0;
    if (v == QLatin1String(">="))
        return cmp >= 0;
    if (v == QLatin1String("<"))
        return cmp < 0;
    if (v == QLatin1String("<="))
        return cmp <= 0;
    return false;
}

static QString asText(const QVariant& v)
{
    if (v.isNull())
        return QString();
    // Dates become ISO text so they compare with the dictionary's text values.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v.toString();
}

void Tbase::ValidateField(const QString& tableName, const QString& column, const QVariant& value, const QVariant& loadedValue)
{
    {
        Rows r = db_.exec(QStringLiteral("SELECT fieldtype, verdict, errvalue, errinfo, isrepeat, isyxf, repinfo "
                                         "FROM sys_tbfields WHERE tablename = ? AND fieldname = ?"),
                          {tableName, column});
        // A dictionary row applies only when isyxf is nonzero.
        if (r.next() && r.value(5).toInt() != 0) {
            const QString type = r.value(0).toString().trimmed().toLower();
            const QString verdict = r.value(1).toString();
            const QString errvalue = r.value(2).toString().trimmed();
            const QString errinfo = r.value(3).toString();
            const bool repeat = r.value(4).toInt() != 0;
            const QString repinfo = r.value(6).toString();
            const QString v = asText(value).trimmed();
            if (type == QLatin1String("string")) {
                // Both sides are trimmed, so a value equal to errvalue apart from spaces is
                // refused.
                if (v == errvalue)
                    RaiseError(errinfo);
                if (repeat) {
                    QString t;
                    const QString c = schemaColumn(tableName, column, &t);
                    qint64 n;
                    const QVariant v = Database::textOrEmpty(asText(value));
                    // For a loaded row, rows still holding the loaded value are not counted, so
                    // re-saving an unchanged value does not count the row against itself.
                    if (state_ == Loaded && loaded_)
                        n = db_.queryInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %2 <> ?").arg(t, c),
                                         {v, Database::textOrEmpty(asText(loadedValue))});
                    else
                        n = db_.queryInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(t, c), {v});
                    if (n > 0)
                        RaiseError(repinfo);
                }
            } else if (type == QLatin1String("integer") || type == QLatin1String("real")) {
                // Compared as numbers: (">", "9") rejects 10 as well as 95. An
                // empty value counts as 0; text that is no number is refused.
                bool okV = true, okE = false;
                const double dv = v.isEmpty() ? 0.0 : v.toDouble(&okV);
                const double de = errvalue.toDouble(&okE);
                // Less and Greater compare at kDefaultScale. With an errvalue that is not a
                // number, okE is false and only a non-numeric value raises.
                const int cmp = Less(dv, de, kDefaultScale) ? -1 : (Greater(dv, de, kDefaultScale) ? 1 : 0);
                if (!okV || (okE && violates(verdict, cmp)))
                    RaiseError(errinfo);
            } else if (type == QLatin1String("datetime")) {
                const bool emptyDate = value.isNull() || (value.typeId() == QMetaType::QDate && TKVRTOOL::IsEmptyDate(value.toDate()))
                                       || v.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
                // Only an empty errvalue makes the date required. A NULL, an empty date or the
                // text "null" then raises.
                if (errvalue.isEmpty() && emptyDate)
                    RaiseError(errinfo);
            }
        }
    }
    Rows r = db_.exec(QStringLiteral("SELECT fieldtype, rtablename, rfieldname, rstopfield, errinfo, isvalid "
                                     "FROM sys_rtable WHERE tablename = ? AND fieldname = ?"),
                      {tableName, column});
    // The reference check runs only when a sys_rtable row exists with isvalid nonzero.
    if (!r.next() || r.value(5).toInt() == 0)
        return;
    QString rt;
    const QString rf = schemaColumn(r.value(1).toString(), r.value(2).toString(), &rt);
    const QString stop = r.value(3).toString().trimmed();
    const QString errinfo = r.value(4).toString();
    qint64 n;
    // With a stop column, referenced rows whose flag is 1 do not count, and a NULL flag counts as
    // 0.
    if (stop.isEmpty()) {
        n = db_.queryInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(rt, rf), {value});
    } else {
        QString st;
        const QString sc = schemaColumn(rt, stop, &st);
        n = db_.queryInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND COALESCE(%3, 0) <> 1").arg(rt, rf, sc), {value});
    }
    // A value with no matching referenced row raises errinfo.
    if (n == 0)
        RaiseError(errinfo);
}

void Tbase::CheckNone(const QString& tableName, const QString& condition, const QVariantList& values, const QString& message)
{
    // tableName and condition go into the statement text as given; only `values` are bound.
    if (db_.queryInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(tableName, condition), values) > 0)
        RaiseError(message);
}

QList<Txt_tablefields> Txt_tablefields::List(Database& db, const QString& table)
{
    QList<Txt_tablefields> out;
    // The xt_tablefields rows of the table are read in autoid order, and each row's five columns
    // map in order onto the struct's fields.
    Rows r = db.exec(QStringLiteral("SELECT autoid, tbname, tbfields, fieldstype, zyfields FROM xt_tablefields "
                                    "WHERE tbname = ? ORDER BY autoid"),
                     {table});
    while (r.next())
        out.append({r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                    r.value(4).toString()});
    return out;
}

}  // namespace hl
