/*
 * Cell editing for the entry grid: each cell that opens gets a frameless QLineEdit, which picker
 * columns wrap with a "..." button. The delegate asks the window through EntryCells whether a cell
 * opens and what it holds. It hands typed values, picker presses and search text back the same
 * way. For item-search columns an event filter lets arrows, Escape and Enter drive the
 * quick-search popup instead of the grid. currentEditor_ tracks the open editor and current_ the
 * open search editor; both are cleared when their editor is destroyed.
 */
#include "stock/entrydelegate.h"

#include "common/datagrid.h"
#include "data/amounts.h"
#include "stock/entrycolumn.h"
#include "stock/quicksearchpopup.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QToolButton>

namespace hl {

namespace {

// For picker columns the editor is a box containing the line edit, so the edit is found among its
// children.
QLineEdit* lineEdit(QWidget* editor)
{
    if (auto* e = qobject_cast<QLineEdit*>(editor))
        return e;
    return editor->findChild<QLineEdit*>();
}

// The grid may show the lines through a sorting or filtering proxy; the window is always given
// source-model rows.
int modelRow(const QModelIndex& index)
{
    if (auto* proxy = qobject_cast<const QSortFilterProxyModel*>(index.model()))
        return proxy->mapToSource(index).row();
    return index.row();
}

}  // namespace

EntryDelegate::EntryDelegate(EntryCells* cells, QObject* parent) : QStyledItemDelegate(parent), cells_(cells) {}

QWidget* EntryDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int row = modelRow(index);
    const int column = index.column();
    // A null editor leaves the cell unedited for this click, as decided by the column flag, the
    // mode and the window's hook.
    if (!cells_->cellOpens(row, column))
        return nullptr;
    const EntryColumn& c = cells_->cellColumn(column);
    auto* edit = new QLineEdit;
    edit->setFrame(false);
    QWidget* editor = edit;
    // createEditor is const, but the connections and the closeEditor emission need a non-const
    // receiver.
    auto* self = const_cast<EntryDelegate*>(this);
    if (c.picker) {
        auto* box = new QWidget(parent);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        h->addWidget(edit, 1);
        auto* dots = new QToolButton(box);
        dots->setObjectName(QStringLiteral("cellPicker"));
        dots->setText(QStringLiteral("..."));
        dots->setFocusPolicy(Qt::NoFocus);
        h->addWidget(dots);
        box->setFocusProxy(edit);
        editor = box;
        QObject::connect(dots, &QToolButton::clicked, self, [self, box, row, column] {
            // The picker fills the row itself: the typed text is dropped.
            emit self->closeEditor(box, QAbstractItemDelegate::NoHint);
            // Deferred to the next event-loop pass so that the editor has closed before the picker
            // fills the row; row and column were captured when the editor was made.
            QTimer::singleShot(0, self, [self, row, column] { self->cells_->cellPickerPressed(row, column); });
        });
    } else {
        edit->setParent(parent);
    }
    if (c.itemSearch) {
        QObject::connect(edit, &QLineEdit::textEdited, self, [self, row](const QString& text) { self->cells_->searchTyped(row, text); });
        edit->installEventFilter(self);
        edit->setProperty("hl_searchEditor", true);
        // current_ is set only for item-search editors; for picker columns it holds the box, so
        // Enter can close the whole editor.
        current_ = editor;
    }
    if (IsNumberColumn(c))
        edit->setAlignment(Qt::AlignRight);
    currentEditor_ = editor;
    QObject::connect(editor, &QObject::destroyed, self, [self, editor] {
        if (self->currentEditor_ == editor)
            self->currentEditor_ = nullptr;
        if (self->current_ == editor)
            self->current_ = nullptr;
    });
    return editor;
}

void EntryDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant v = cells_->cellValue(modelRow(index), index.column());
    const EntryColumn& c = cells_->cellColumn(index.column());
    QString text;
    if (IsNumberColumn(c))
        text = v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15);
    else
        text = v.toString();
    lineEdit(editor)->setText(text);
    lineEdit(editor)->selectAll();
}

void EntryDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    const int row = modelRow(index);
    const EntryColumn& c = cells_->cellColumn(index.column());
    const QString text = lineEdit(editor)->text();
    QVariant value = text;
    if (IsNumberColumn(c))
        value = text.trimmed().isEmpty() ? 0.0 : text.trimmed().toDouble();
    const QVariant before = cells_->cellValue(row, index.column());
    // Numbers compare within the scale of the cell's kind, but a null stored value always counts
    // as changed. For example, typing 0 into an empty cell compares as equal, yet the null check
    // fails, so the value is still sent and the line arithmetic still runs.
    if (IsNumberColumn(c) ? Equal(before.toDouble(), value.toDouble(), CellScale(c.cell)) && !before.isNull() : before.toString() == text)
        return;  // unchanged: no arithmetic, no edit
    cells_->cellTyped(row, c.key, value);
}

void EntryDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

void EntryDelegate::commitOpen()
{
    if (QWidget* e = currentEditor_) {
        // Emitting commitData runs setModelData, so the typed value reaches the window before a
        // save, print or pick goes on.
        emit commitData(e);
        emit closeEditor(e, QAbstractItemDelegate::NoHint);
    }
}

bool EntryDelegate::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && watched->property("hl_searchEditor").toBool()) {
        auto* k = static_cast<QKeyEvent*>(e);
        QuickSearchPopup* popup = cells_->searchPopup();
        // With the popup hidden, every key takes the normal editor handling.
        if (!popup->isHidden()) {
            switch (k->key()) {
            case Qt::Key_Down:
                popup->step(1);
                return true;
            case Qt::Key_Up:
                popup->step(-1);
                return true;
            case Qt::Key_Escape:
                popup->hide();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter: {
                const int chosen = popup->grid()->currentRow();
                // With no result row selected, Enter leaves the switch and gets the normal
                // handling, which commits the cell.
                if (chosen < 0)
                    break;
                QWidget* ed = current_ ? current_.data() : qobject_cast<QWidget*>(watched);
                emit closeEditor(ed, QAbstractItemDelegate::NoHint);
                // Deferred so that the editor is closed before the chosen result fills the row;
                // the result row is captured by value.
                QTimer::singleShot(0, this, [this, chosen] { cells_->searchTaken(chosen); });
                return true;
            }
            default:
                break;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(watched, e);
}

}  // namespace hl
