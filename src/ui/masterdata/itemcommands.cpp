/*
 * Entry points through which other windows open the item management, entry, chooser and import
 * windows, mostly as modal dialogs that hand back what the operator saved or picked. ChooseItem
 * embeds an ItemManagementWindow in a throwaway dialog and turns its chosen and backedOut signals
 * into accept and reject. RegisterItemCommands binds the menu command, and
 * CreateItemWindowsForTour builds the item windows unshown, driving some into a populated state
 * for screenshots.
 */
#include "common/commands.h"
#include "masterdata/masterdatacommands.h"
#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "masterdata/codetree.h"
#include "masterdata/itemchooser.h"
#include "masterdata/itemdialogs.h"
#include "masterdata/itementrywindow.h"
#include "masterdata/itemimportwindow.h"
#include "masterdata/itemmanagementwindow.h"
#include "masterdata/items.h"
#include "masterdata/itemwindows.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace hl {

void OpenItemManagement()
{
    // The browse window is hosted rather than run modally, so nothing comes back to the caller.
    if (HasApp())
        HostWindow(new ItemManagementWindow(ItemManagementWindow::Browse));
}

std::optional<qint64> ChooseItem(QWidget* parent, bool allowCategories)
{
    if (!HasApp())
        return std::nullopt;
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("Tfrm_wpfl_modal"));
    dlg.setWindowTitle(QStringLiteral("物品管理"));
    auto* w = new ItemManagementWindow(allowCategories ? ItemManagementWindow::ChooseAnyNode : ItemManagementWindow::ChooseItemMode, &dlg);
    // Not deleted on close, so it still exists when closeProtocol runs after exec returns; the
    // dialog on the stack owns it as a child.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(&dlg);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(w);
    dlg.resize(1000, 620);
    std::optional<qint64> chosen;
    // chosen is captured by reference and read only after exec returns, while it is still in
    // scope.
    QObject::connect(w, &ItemManagementWindow::chosen, &dlg, [&](qint64 id) {
        chosen = id;
        dlg.accept();
    });
    // Backing out rejects the dialog, and any result other than Accepted yields nullopt.
    QObject::connect(w, &ItemManagementWindow::backedOut, &dlg, &QDialog::reject);
    const int r = dlg.exec();
    w->closeProtocol();  // keeps the operator's grid settings
    return r == QDialog::Accepted ? chosen : std::nullopt;
}

bool ShowItem(QWidget* parent, qint64 itemId, bool allowSave)
{
    if (!HasApp())
        return false;
    ItemEntryWindow w(itemId, allowSave, parent);
    // True only when the window was accepted and reports a non-zero saved id; closing without
    // saving gives false.
    return w.exec() == QDialog::Accepted && w.savedId() != 0;
}

qint64 OpenNewItemEntry(QWidget* parent, const ItemForm& form)
{
    ItemEntryWindow w(form, true, parent);
    // 0 when the window was closed without accepting.
    return w.exec() == QDialog::Accepted ? w.savedId() : 0;
}

QList<qint64> ChooseItems(QWidget* parent, const QString& searchText)
{
    if (!HasApp())
        return {};
    ItemChooser chooser(searchText, parent);
    // Cancelling gives an empty list.
    return chooser.exec() == QDialog::Accepted ? chooser.chosenIds() : QList<qint64>{};
}

bool OpenItemImport(QWidget* parent, const QString& parentCode)
{
    ItemImportWindow w(parentCode, parent);
    w.exec();
    // The exec result is ignored: changed() decides the return, however the window was closed.
    return w.changed();
}

void RegisterItemCommands()
{
    RegisterCommand(QStringLiteral("act_wpzl_ok"), [] { OpenItemManagement(); });
}

QList<QWidget*> CreateItemWindowsForTour(QWidget* parent)
{
    QList<QWidget*> out;
    if (!HasApp())
        return out;
    // Each window is top-level without a parent and not deleted on close, so only the caller
    // deletes it.
    auto management = [&](ItemManagementWindow::Mode mode) {
        // Top-level here: hosted it would live in a tab.
        auto* w = new ItemManagementWindow(mode);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1100, 600);
        out << w;
        return w;
    };
    // The tree opened down to a sub-category, its items listed.
    ItemManagementWindow* browse = management(ItemManagementWindow::Browse);
    // Opens the first child of the root, then that child's first child when it has one, leaving
    // the deepest node reached current; an empty tree leaves the window as built.
    QTreeWidgetItem* root = browse->tree()->topLevelItem(0);
    if (root && root->childCount() > 0) {
        QTreeWidgetItem* node = root->child(0);
        browse->nodeClicked(node);
        node->setExpanded(true);
        if (node->childCount() > 0) {
            node = node->child(0);
            browse->nodeClicked(node);
            node->setExpanded(true);
        }
        browse->tree()->setCurrentItem(node);
    }
    // The chooser of other windows, one level down by a double click.
    ItemManagementWindow* chooser = management(ItemManagementWindow::ChooseItemMode);
    // Drills into the first row IsGroupMark reports as a group; with none the chooser stays at its
    // top level.
    for (int r = 0; r < chooser->grid()->model()->rowCount(); ++r)
        if (IsGroupMark(chooser->grid()->value(r, QStringLiteral("WP_SFXJ")))) {
            chooser->drillDown(r);
            break;
        }

    // The entry window on an item of the listed category, and on a new one.
    qint64 itemId = 0;
    // The first row that is not a group supplies the item id; with none, only the new-item entry
    // window is made.
    for (int r = 0; r < browse->grid()->model()->rowCount() && !itemId; ++r)
        if (!IsGroupMark(browse->grid()->value(r, QStringLiteral("WP_SFXJ"))))
            itemId = browse->grid()->value(r, QStringLiteral("ID")).toLongLong();
    if (itemId) {
        out << new ItemEntryWindow(itemId, true, parent);
        auto* prices = new ItemEntryWindow(itemId, true, parent);
        // Index 2 is the third tab, "价格表", in the order ItemEntryWindow::build adds them.
        prices->pages()->setCurrentIndex(2);
        out << prices;
    }
    // The new item goes under the level the browse window ended on.
    out << new ItemEntryWindow(NewItemForm(browse->level()), true, parent);

    // One chooser at the root and one opened on the hits for the text "螺".
    out << new ItemChooser(QString(), parent);
    out << new ItemChooser(QStringLiteral("螺"), parent);

    // The small windows over the rows of the listed category.
    QList<ItemBatchRow> rows;
    QList<qint64> ids;
    // Up to five rows are taken in grid order, group rows included; the same ids feed the safety
    // stock dialog.
    for (int r = 0; r < browse->grid()->model()->rowCount() && rows.size() < 5; ++r) {
        DataGrid* g = browse->grid();
        rows.append({g->value(r, QStringLiteral("ID")).toLongLong(), g->value(r, QStringLiteral("WP_NO")).toString(),
                     g->value(r, QStringLiteral("WP_MC")).toString(), g->value(r, QStringLiteral("WP_XH")).toString(),
                     g->value(r, QStringLiteral("WP_GG")).toString(), g->value(r, QStringLiteral("WP_JLDW")).toString()});
        ids << rows.last().id;
    }
    out << new ItemBatchChangeWindow(rows, parent);
    out << new StoppedItemsDialog(parent);
    out << new SafetyStockDialog(ids, parent);

    // The import window with a small workbook opened.
    auto* import = new ItemImportWindow(browse->level(), parent);
    // The process id in the name keeps two running copies from writing the same temporary file.
    const QString path = QDir::temp().filePath(QStringLiteral("hanlin-tour-items-%1.xlsx").arg(QCoreApplication::applicationPid()));
    SheetData sample;
    sample.headers = {QStringLiteral("物品编号"), QStringLiteral("物品名称"), QStringLiteral("规格"), QStringLiteral("型号"),
                      QStringLiteral("采购价"), QStringLiteral("计量单位")};
    sample.rows = {{QStringLiteral("T-9001"), QStringLiteral("六角螺栓"), QStringLiteral("M8×30"), QStringLiteral("GB5782"), 0.35,
                    QStringLiteral("个")},
                   {QStringLiteral("T-9002"), QStringLiteral("平垫圈"), QStringLiteral("Φ8"), QStringLiteral("GB97.1"), 0.05,
                    QStringLiteral("个")},
                   {QStringLiteral("T-9003"), QStringLiteral("冷轧钢板"), QStringLiteral("1.5mm"), QStringLiteral("SPCC"), 5.8,
                    QStringLiteral("公斤")}};
    // Loaded only when writing succeeded; the file is removed either way.
    if (Guarded(parent, [&] { WriteXlsx(path, sample); }))
        import->loadFile(path);
    QFile::remove(path);
    out << import;
    return out;
}

}  // namespace hl
