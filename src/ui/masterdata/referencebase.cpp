/*
 * Generic list and entry dialogs driven by a table description. The list window loads the table's
 * query into a grid with a hidden trailing ID column. Its add and edit buttons open an entry
 * window and reload the grid on the id that was saved; delete calls the table's remove. The entry
 * window builds one form row per field of its shape, loads the record, and, for a new record, lays
 * the preset values over it. Its values() writes the edited fields back over everything that was
 * loaded. Call start() before exec() so that saved grid settings and the rows are in place.
 */
#include "masterdata/referencebase.h"

#include "common/appcontext.h"
#include "common/dialogbuttons.h"
#include "common/hostedwindow.h"
#include "common/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hl
{

namespace
{

// Hidden key column. It is appended last to every list, and both currentId() and the relocation in
// reload() read it.
const QString kId = QStringLiteral("ID");

} // namespace

// ---- List ------------------------------------------------------------------

ReferenceListWindow::ReferenceListWindow(const ReferenceTable& table, QWidget* parent)
    : QDialog(parent)
    , table_(table)
{
    setObjectName(table.name);
    setWindowTitle(table.caption);
    setMinimumSize(720, 480);

    buttons_ = new ButtonRow(this);
    QPushButton* add = buttons_->add(QStringLiteral("xz"), QStringLiteral("新增.&A"));
    QPushButton* edit = buttons_->add(QStringLiteral("bj"), QStringLiteral("编辑.&E"));
    QPushButton* del = buttons_->add(QStringLiteral("sc"), QStringLiteral("删除"));
    QPushButton* close = buttons_->addRight(QStringLiteral("fh"), QStringLiteral("返回"));

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    QList<GridColumn> columns = table.columns;
    columns.append(GridColumn { kId, kId, 60 });
    grid_->setColumns(columns);
    // The ID column is always last, so index size-1 hides it; with three table columns that is
    // index 3.
    grid_->view()->setColumnHidden(int(columns.size()) - 1, true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons_);
    layout->addWidget(grid_, 1);

    connect(add, &QPushButton::clicked, this, &ReferenceListWindow::addRecord);
    connect(edit, &QPushButton::clicked, this, &ReferenceListWindow::editRecord);
    connect(del, &QPushButton::clicked, this, &ReferenceListWindow::deleteRecord);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &DataGrid::rowActivated, this, [this](int) { activated(); });
}

void ReferenceListWindow::start()
{
    // Settings are applied before the first load. OpenReferenceList keeps this order by calling
    // start() before exec().
    ApplyGridSettingsOf(objectName(), grid_);
    reload();
}

void ReferenceListWindow::done(int r)
{
    // done() runs for both accept and reject, so grid settings are saved on every way of closing.
    SaveGridSettingsOf(objectName(), grid_);
    QDialog::done(r);
}

qint64 ReferenceListWindow::currentId() const
{
    return grid_->currentValue(kId).toLongLong();
}

void ReferenceListWindow::reload(qint64 locateId)
{
    // A zero argument means keep the current row, so a plain reload() returns to the previous
    // selection.
    if (!locateId)
        locateId = currentId();
    // If there is no app or the load fails, the method stops without touching the selection.
    if (!HasApp() || !Guarded(this, [&] {
            const ListQuery q = query();
            grid_->load(*App().db, q.sql, q.values);
        }))
        return;
    bool found = false;
    // If the id is zero or no longer in the grid, the first row is chosen; an empty grid is left
    // with no current row.
    Guarded(this, [&] { found = locateId && grid_->locate(kId, locateId); });
    if (!found && !grid_->isEmpty())
        grid_->setCurrentRow(0);
}

qint64 ReferenceListWindow::openEntry(qint64 id)
{
    ReferenceEntryWindow w(*table_.entry, id, this);
    w.exec();
    return w.savedId();
}

void ReferenceListWindow::addRecord()
{
    // A zero result means nothing was saved, so no reload happens.
    if (const qint64 id = openEntry(0))
        reload(id);
}

void ReferenceListWindow::editRecord()
{
    const qint64 id = currentId();
    if (!id)
        return;
    if (openEntry(id))
        reload(id);
}

void ReferenceListWindow::deleteRecord()
{
    const qint64 id = currentId();
    if (!id || !Confirm(this, QStringLiteral("确定删除当前记录吗")))
        return;
    if (!Guarded(this, [&] { table_.remove(*App().db, App().session, id); }))
        return;
    // Only the grid row is removed, with no reload, so the other rows keep their order.
    grid_->model()->removeRowAt(grid_->currentRow());
    if (!table_.deletedMessage.isEmpty())
        ShowInfo(this, table_.deletedMessage);
}

void OpenReferenceList(const ReferenceTable& table, QWidget* parent)
{
    ReferenceListWindow w(table, parent);
    w.start();
    w.exec();
}

// ---- Entry -----------------------------------------------------------------

ReferenceEntryWindow::ReferenceEntryWindow(
    const ReferenceEntryShape& shape, qint64 id, QWidget* parent, const ReferenceValues& preset)
    : EntryWindow(shape.name, shape.caption, parent)
    , shape_(shape)
    , id_(id)
{
    setMinimumSize(420, shape.minimumHeight);
    QFormLayout* form = addForm();
    body()->addStretch();
    // First widget to get focus; Shown fields are skipped because they take no focus.
    QWidget* first = nullptr;
    for (const ReferenceField& f : shape.fields) {
        QWidget* w = nullptr;
        switch (f.kind) {
        case ReferenceField::Text:
            w = textField(f.name);
            break;
        case ReferenceField::Shown: {
            QLineEdit* e = shownField(f.name);
            e->setFocusPolicy(Qt::NoFocus);
            w = e;
            break;
        }
        case ReferenceField::Rate: {
            QLineEdit* e = textField(f.name);
            auto* v = new QDoubleValidator(0, 1e9, 6, e);
            v->setNotation(QDoubleValidator::StandardNotation);
            v->setLocale(QLocale::c());
            e->setValidator(v);
            w = e;
            break;
        }
        case ReferenceField::Check:
            w = checkField(f.name, f.label);
            break;
        case ReferenceField::Choice: {
            // Fixed choices get text/data pairs here; fields with options are filled from the
            // database after loading.
            QComboBox* c = choiceField(f.name, {}, bool(f.options));
            for (const auto& [text, value] : f.choices)
                c->addItem(text, value);
            w = c;
            break;
        }
        }
        // A check box shows its own label, so its form row label is empty.
        form->addRow(f.kind == ReferenceField::Check ? QString() : f.label, w);
        fields_.insert(f.name, w);
        if (!first && f.kind != ReferenceField::Shown)
            first = w;
    }
    QPushButton* save = addSaveButton(QStringLiteral("bc"));
    save->setDefault(true);
    addCancelButton(QStringLiteral("qx"));

    ReferenceValues v;
    if (HasApp()) {
        Guarded(this, [&] {
            v = shape.load(*App().db, id);
            for (const ReferenceField& f : shape.fields)
                if (f.options) {
                    auto* c = static_cast<QComboBox*>(fields_.value(f.name));
                    c->addItem(QString());
                    c->addItems(f.options(*App().db, v));
                }
        });
    }
    // Presets apply only to new records (id 0), overriding loaded values key by key.
    if (!id)
        for (auto it = preset.begin(); it != preset.end(); ++it)
            v.insert(it.key(), it.value());
    // Kept so that values() also returns loaded keys that have no field.
    loaded_ = v;
    fill(v);
    // extend runs after fill, so it sees the widgets already filled.
    if (shape.extend)
        shape.extend(*this);
    if (first)
        first->setFocus();
}

void ReferenceEntryWindow::fill(const ReferenceValues& v)
{
    for (const ReferenceField& f : shape_.fields) {
        QWidget* w = fields_.value(f.name);
        if (!v.contains(f.name))
            continue;
        const QVariant value = v.value(f.name);
        switch (f.kind) {
        case ReferenceField::Text:
        case ReferenceField::Shown:
            static_cast<QLineEdit*>(w)->setText(value.toString());
            break;
        case ReferenceField::Rate:
            // Twelve significant digits, so 0.15 shows as "0.15" and not as a long binary
            // expansion.
            static_cast<QLineEdit*>(w)->setText(QString::number(value.toDouble(), 'g', 12));
            break;
        case ReferenceField::Check:
            static_cast<QCheckBox*>(w)->setChecked(value.toBool());
            break;
        case ReferenceField::Choice: {
            auto* c = static_cast<QComboBox*>(w);
            if (f.options)
                c->setCurrentText(value.toString());
            else
                c->setCurrentIndex(qMax(0, c->findData(value)));
            break;
        }
        }
    }
}

ReferenceValues ReferenceEntryWindow::values() const
{
    ReferenceValues v = loaded_;
    for (const ReferenceField& f : shape_.fields) {
        QWidget* w = fields_.value(f.name);
        switch (f.kind) {
        // Shown fields are never written back; their value stays as loaded in loaded_.
        case ReferenceField::Shown:
            break;
        case ReferenceField::Text:
            v.insert(f.name, static_cast<QLineEdit*>(w)->text());
            break;
        case ReferenceField::Rate:
            // Empty or unparsable text becomes 0.
            v.insert(f.name, static_cast<QLineEdit*>(w)->text().trimmed().toDouble());
            break;
        case ReferenceField::Check:
            v.insert(f.name, static_cast<QCheckBox*>(w)->isChecked());
            break;
        case ReferenceField::Choice: {
            auto* c = static_cast<QComboBox*>(w);
            // Option combos store their text, fixed ones their item data, matching how fill()
            // selects them.
            v.insert(f.name, f.options ? QVariant(c->currentText()) : c->currentData());
            break;
        }
        }
    }
    return v;
}

qint64 ReferenceEntryWindow::saveRecord()
{
    // Passes the id given to the constructor and the merged values; the returned id is whatever
    // the shape's save reports.
    return shape_.save(*App().db, App().session, id_, values());
}

} // namespace hl
