#pragma once
// Openers of the item windows: the item management window (a tab, or modal
// for choosing), the entry window "物品资料", the material chooser and the
// spreadsheet import.

#include <QList>
#include <QString>
#include <optional>

class QWidget;

namespace hl {

struct ItemForm;

// "物品管理" in a tab of the navigation window.
void OpenItemManagement();
// "物品管理" modally. Without `allowCategories` a category is refused with
// "含有下级的不能选择"; with it (the data-scope window) categories may be chosen.
std::optional<qint64> ChooseItem(QWidget* parent, bool allowCategories);
// "物品资料" on an item; "保存" is enabled only with `allowSave`. True when saved.
bool ShowItem(QWidget* parent, qint64 itemId, bool allowSave);
// "物品资料" on a new item (NewItemForm with starting values). Returns the
// last item saved, 0 when nothing was saved.
qint64 OpenNewItemEntry(QWidget* parent, const ItemForm& form);
// "物料选择": the items chosen, none when cancelled. A non-empty search text
// is searched at once.
QList<qint64> ChooseItems(QWidget* parent, const QString& searchText = QString());
// The spreadsheet import under the parent code; true when items were added.
bool OpenItemImport(QWidget* parent, const QString& parentCode);

// The screenshot tour: the item windows created and filled, not shown. The
// caller owns (and deletes) them.
QList<QWidget*> CreateItemWindowsForTour(QWidget* parent);

}  // namespace hl
