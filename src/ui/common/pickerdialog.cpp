/*
 * Shows a modal chooser for one row of a list query and returns that row's id, or nothing. The
 * query runs once, and its raw values are copied into a list. The search box then filters that
 * copy in memory and puts the matching rows back into the grid. When `idField` is not one of the
 * shown columns, it is added as a hidden last column so the id can still be read from the chosen
 * row. The result is empty when there is no app, when the load fails, when the dialog is
 * cancelled, or when the chosen id is null.
 */
#include "common/pickerdialog.h"

#include "common/appcontext.h"
#include "common/messages.h"
#include "data/database.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

std::optional<qint64> PickRow(QWidget* parent, const QString& title, const QList<GridColumn>& columns, const QString& sql,
                              const QString& idField)
{
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("PickerDialog"));
    dlg.setWindowTitle(title);
    dlg.setMinimumSize(560, 420);

    auto* search = new QLineEdit(&dlg);
    search->setObjectName(QStringLiteral("search"));
    search->setPlaceholderText(QStringLiteral("输入编号或名称的一部分"));
    search->setClearButtonEnabled(true);
    auto* grid = new DataGrid(&dlg);
    grid->setObjectName(QStringLiteral("grid"));
    auto* buttons = new QDialogButtonBox(&dlg);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("查找："), search);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addLayout(form);
    layout->addWidget(grid, 1);
    layout->addWidget(buttons);

    // A copy, so the hidden id column can be appended without touching the caller's list.
    QList<GridColumn> shown = columns;
    int idColumn = -1;
    // The match ignores case, and if several columns match, the last one wins. For example,
    // columns {"ID","Name"} with idField "id" give idColumn 0.
    for (int i = 0; i < shown.size(); ++i)
        if (shown.at(i).field.compare(idField, Qt::CaseInsensitive) == 0)
            idColumn = i;
    const bool hiddenId = idColumn < 0;
    // With two shown columns and no match, the id becomes column 2, titled by its own field name.
    // It can only be hidden after setColumns has created it.
    if (hiddenId) {
        shown.append(GridColumn{idField, idField});
        idColumn = int(shown.size()) - 1;
    }
    grid->setColumns(shown);
    if (hiddenId)
        grid->view()->setColumnHidden(idColumn, true);
    // A failed load ends the call before the dialog is ever shown.
    if (!HasApp() || !Guarded(parent, [&] { grid->load(*App().db, sql); }))
        return std::nullopt;

    // The search runs over the rows as loaded, on every shown column.
    QList<QVariantList> all;
    // Raw values are taken in shown-column order, so column c of each cached row is column c of
    // the grid and idColumn indexes both.
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < shown.size(); ++c)
            row << grid->model()->raw(r, c);
        all << row;
    }
    auto applySearch = [&, grid, idColumn](const QString& text) {
        const QString t = text.trimmed();
        QList<QVariantList> rows;
        for (const QVariantList& row : all) {
            // Empty text matches every row. Otherwise a row matches when any non-id cell contains
            // the text, ignoring case: "ab" finds "xABy", but typing an id matches nothing through
            // the id column.
            bool match = t.isEmpty();
            for (int c = 0; !match && c < row.size(); ++c)
                match = c != idColumn && row.at(c).toString().contains(t, Qt::CaseInsensitive);
            if (match)
                rows << row;
        }
        grid->setRows(rows);
        // Making the first match current lets OK work without a click. With no match there is no
        // current row, and OK does nothing.
        if (!rows.isEmpty())
            grid->setCurrentRow(0);
    };
    // Fills the grid with every cached row before the first keystroke.
    applySearch(QString());
    QObject::connect(search, &QLineEdit::textChanged, &dlg, applySearch);
    // OK is refused while no row is current, so the dialog stays open rather than returning an
    // empty choice.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
        if (grid->currentRow() >= 0)
            dlg.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    // Activating a row makes it current before accepting, so the id read after exec comes from
    // that row.
    QObject::connect(grid, &DataGrid::rowActivated, &dlg, [&](int row) {
        if (row >= 0) {
            grid->setCurrentRow(row);
            dlg.accept();
        }
    });
    search->setFocus();

    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    // The model holds only the filtered rows, so the current row index and idColumn address the
    // chosen record directly.
    const QVariant id = grid->model()->raw(grid->currentRow(), idColumn);
    // An invalid or null id gives nothing; any other value is converted with toLongLong.
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

}  // namespace hl
