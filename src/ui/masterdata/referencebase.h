#pragma once
// The two shapes every reference table window takes, driven by one
// descriptor per table: a list with add, edit, delete and close, and a small
// entry window of labelled fields that saves in one action.

#include "common/datagrid.h"
#include "common/entrywindow.h"
#include "db/dblink.h"
#include "masterdata/listquery.h"

#include <QVariantMap>
#include <functional>

class QHBoxLayout;
class QPushButton;

namespace hl
{

class ButtonRow;
class ReferenceEntryWindow;

// The values of one record by field name (and values kept as loaded).
using ReferenceValues = QVariantMap;

struct ReferenceField {
    enum Kind {
        Text, // typed text
        Shown, // shown only
        Rate, // a decimal number typed as text
        Check, // a check box; the label is its text
        Choice, // a combo box over `choices`, or over `options` when editable
    };
    Kind kind = Text;
    QString name; // object name and key of the value
    QString label;
    QList<std::pair<QString, QVariant>> choices; // shown text and value
    // Editable choice: the entries, read when the window opens (after an empty one).
    std::function<QStringList(Database&, const ReferenceValues& loaded)> options;
};

struct ReferenceEntryShape {
    QString name;
    QString caption;
    QList<ReferenceField> fields;
    // The record's values; id 0: those of a new record.
    std::function<ReferenceValues(Database&, qint64 id)> load;
    // The core save of the record (id 0: a new one); returns its id.
    std::function<qint64(Database&, const Session&, qint64 id, const ReferenceValues&)> save;
    int minimumHeight = 300;
    // Behaviour of its own, added once the fields are filled.
    std::function<void(ReferenceEntryWindow&)> extend;
};

struct ReferenceTable {
    QString name;
    QString caption;
    QList<GridColumn> columns; // an "ID" column is added behind them, hidden
    std::function<ListQuery()> query;
    std::function<void(Database&, const Session&, qint64 id)> remove;
    QString deletedMessage; // empty: none
    const ReferenceEntryShape* entry = nullptr;
};

class ReferenceListWindow : public QDialog
{
public:
    ReferenceListWindow(const ReferenceTable& table, QWidget* parent);

    DataGrid* grid() const { return grid_; }
    // Id of the current row (the hidden "ID" column), 0 for none.
    qint64 currentId() const;
    // Reloads and moves to the row (0: stays on the current one).
    void reload(qint64 locateId = 0);
    // Applies the operator's grid settings and loads the rows; called once
    // the window is built (subclasses: at the end of their constructor).
    void start();

    void addRecord();
    void editRecord();
    void deleteRecord();

protected:
    virtual ListQuery query() const { return table_.query(); }
    // Double click or Enter on a row.
    virtual void activated() { editRecord(); }
    void done(int r) override;

    const ReferenceTable& table() const { return table_; }
    ButtonRow* buttons() const { return buttons_; }

private:
    // Opens the entry window; the id saved last, 0 for none.
    qint64 openEntry(qint64 id);

    const ReferenceTable& table_;
    DataGrid* grid_;
    ButtonRow* buttons_;
};

class ReferenceEntryWindow : public EntryWindow
{
public:
    // id 0: a new record, its values from `preset` over those of the shape.
    ReferenceEntryWindow(const ReferenceEntryShape& shape, qint64 id, QWidget* parent, const ReferenceValues& preset = {});

    // The field of that name.
    QWidget* field(const QString& name) const { return fields_.value(name); }
    ReferenceValues values() const;

protected:
    qint64 saveRecord() override;

private:
    void fill(const ReferenceValues& v);

    const ReferenceEntryShape& shape_;
    qint64 id_;
    ReferenceValues loaded_;
    QMap<QString, QWidget*> fields_;
};

// Opens the table's list modally.
void OpenReferenceList(const ReferenceTable& table, QWidget* parent);

} // namespace hl
