#pragma once
// Choosers of master records for windows of any subsystem. The windows that
// choose are registered by the subsystem that owns them, so a window asks for
// a warehouse without knowing the master-data windows. Each returns the id of
// the chosen record, nothing when the user cancels (or no chooser is there).

#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

class QWidget;

namespace hl {

enum class ChooserKind {
    Warehouse,
    ItemNode,  // items and item categories: a category stands for everything below it
    UnitNode,  // business units and their groups
};
using Chooser = std::function<std::optional<qint64>(QWidget* parent)>;

void RegisterChooser(ChooserKind kind, Chooser chooser);

std::optional<qint64> ChooseWarehouse(QWidget* parent);
std::optional<qint64> ChooseItemNode(QWidget* parent);
std::optional<qint64> ChooseUnitNode(QWidget* parent);

// Choosers of the document windows.

// "单位登记": kind "G" suppliers, "K" customers, "W" outside processors; the
// search text seeds it, and with `takeSingleMatch` a single match is taken
// without showing it. 0 when cancelled.
using DocumentUnitChooser = std::function<qint64(QWidget* parent, const QString& kind, const QString& search, bool takeSingleMatch)>;
void RegisterDocumentUnitChooser(DocumentUnitChooser chooser);
qint64 ChooseDocumentUnit(QWidget* parent, const QString& kind, const QString& search = QString(), bool takeSingleMatch = false);

// "物品选择": the items ticked, in list order; empty when cancelled.
struct ItemSetRequest {
    QString title;                  // e.g. "当前搜索：" + the customer's name
    std::optional<QString> region;  // only the items of this region (a unit's name); no tree
    qint64 unit = 0;                // for "只显示供应商设置的物料": items with remembered prices of this unit
    qint64 warehouse = 0;           // without a region: the items of this warehouse unless "显示所有物料"
};
using ItemSetChooser = std::function<QList<qint64>(QWidget* parent, const ItemSetRequest& request)>;
void RegisterItemSetChooser(ItemSetChooser chooser);
QList<qint64> ChooseItemSet(QWidget* parent, const ItemSetRequest& request);

// The staff search (经手人): the chosen person's name.
using StaffChooser = std::function<std::optional<QString>(QWidget* parent, const QString& text)>;
void RegisterStaffChooser(StaffChooser chooser);
std::optional<QString> ChooseStaffName(QWidget* parent, const QString& text = QString());

// A value of one dictionary type (e.g. "物料类别").
using DictionaryChooser = std::function<std::optional<QString>(QWidget* parent, const QString& type)>;
void RegisterDictionaryChooser(DictionaryChooser chooser);
std::optional<QString> ChooseDictionaryValue(QWidget* parent, const QString& type);

}  // namespace hl
