/*
 * Keeps registries of chooser functions that subsystems fill in and other windows call. Kind-based
 * choosers share one hash keyed by ChooserKind, while each of the four document choosers lives in
 * its own function-local static std::function. Every Choose call looks up its chooser and returns
 * the empty answer (nothing, 0 or an empty list) when none is registered, which is the same answer
 * a cancel gives.
 */
#include "common/choosers.h"

#include <QHash>

namespace hl {

static QHash<ChooserKind, Chooser>& choosers()
{
    // A function-local static, made on the first call of any register or choose function for a
    // kind.
    static QHash<ChooserKind, Chooser> c;
    return c;
}

// Registering a kind again replaces the earlier chooser.
void RegisterChooser(ChooserKind kind, Chooser chooser) { choosers().insert(kind, std::move(chooser)); }

static std::optional<qint64> choose(ChooserKind kind, QWidget* parent)
{
    const auto it = choosers().constFind(kind);
    // An unregistered kind gives nullopt, which callers cannot tell apart from a cancel.
    return it == choosers().constEnd() ? std::nullopt : (*it)(parent);
}

std::optional<qint64> ChooseWarehouse(QWidget* parent) { return choose(ChooserKind::Warehouse, parent); }
std::optional<qint64> ChooseItemNode(QWidget* parent) { return choose(ChooserKind::ItemNode, parent); }
std::optional<qint64> ChooseUnitNode(QWidget* parent) { return choose(ChooserKind::UnitNode, parent); }

namespace {
DocumentUnitChooser& unitChooser()
{
    static DocumentUnitChooser c;
    return c;
}
ItemSetChooser& itemSetChooser()
{
    static ItemSetChooser c;
    return c;
}
StaffChooser& staffChooser()
{
    static StaffChooser c;
    return c;
}
DictionaryChooser& dictionaryChooser()
{
    static DictionaryChooser c;
    return c;
}
}  // namespace

// Assignment replaces any earlier chooser; an empty std::function makes every later call return 0.
void RegisterDocumentUnitChooser(DocumentUnitChooser chooser) { unitChooser() = std::move(chooser); }
qint64 ChooseDocumentUnit(QWidget* parent, const QString& kind, const QString& search, bool takeSingleMatch)
{
    return unitChooser() ? unitChooser()(parent, kind, search, takeSingleMatch) : 0;
}

void RegisterItemSetChooser(ItemSetChooser chooser) { itemSetChooser() = std::move(chooser); }
QList<qint64> ChooseItemSet(QWidget* parent, const ItemSetRequest& request)
{
    return itemSetChooser() ? itemSetChooser()(parent, request) : QList<qint64>{};
}

void RegisterStaffChooser(StaffChooser chooser) { staffChooser() = std::move(chooser); }
std::optional<QString> ChooseStaffName(QWidget* parent, const QString& text)
{
    return staffChooser() ? staffChooser()(parent, text) : std::nullopt;
}

void RegisterDictionaryChooser(DictionaryChooser chooser) { dictionaryChooser() = std::move(chooser); }
std::optional<QString> ChooseDictionaryValue(QWidget* parent, const QString& type)
{
    return dictionaryChooser() ? dictionaryChooser()(parent, type) : std::nullopt;
}

}  // namespace hl
