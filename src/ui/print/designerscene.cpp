/*
 * Keeps the designer's graphics scene and the PrintTemplate it edits in step. build() makes one
 * DesignerBand per BandOrder() kind, with its BandHandle and its items as children; layoutBands()
 * stacks them down the page under their caption strips; sync() writes the bands and items back
 * into the template after each change. The scene is the host its items and handles report to:
 * drags and nudges go through itemsMoved(), handle drags through bandResized(), and these emit
 * itemsPlaced() and bandChanged() after syncing.
 */
#include "print/designerscene.h"

#include "data/amounts.h"

#include <QGraphicsRectItem>
#include <QPen>

#include <algorithm>

namespace hl
{

using namespace designer;

namespace
{

// Page width and height are stored unrotated; landscape swaps them, so A4 landscape is 297×210 mm.
QSizeF PaperSize(const PrintTemplate& t)
{
    return t.landscape ? QSizeF(t.pageHeight, t.pageWidth) : QSizeF(t.pageWidth, t.pageHeight);
}

} // namespace

// Holds the template by reference; it must outlive the scene, which rewrites its bands.
DesignerScene::DesignerScene(PrintTemplate& t, QObject* parent)
    : QGraphicsScene(parent)
    , t_(t)
{
}

// clear() deletes every item, so the pointer lists are emptied with it before anything is rebuilt.
void DesignerScene::build()
{
    clear();
    bands_.clear();
    handles_.clear();
    bandOrder_.clear();
    // The template's own band order, each kind once, for sync() to keep.
    for (const PrintBand& b : std::as_const(t_.bands))
        if (!bandOrder_.contains(b.kind))
            bandOrder_ << b.kind;
    page_ = addRect(QRectF(), QPen(QColor(0x50, 0x50, 0x50), 0), Qt::white);
    page_->setZValue(-20);
    QPen dashed(QColor(0xc0, 0xc4, 0xcc), 0);
    dashed.setStyle(Qt::DotLine);
    margins_ = addRect(QRectF(), dashed);
    margins_->setZValue(-19);
    // Every kind gets a band, with height 0 and not present when the template lacks it, so each
    // band can be dragged open; handles are top-level items, and handles_[i] belongs to bands_[i].
    for (BandKind kind : BandOrder()) {
        const PrintBand* b = t_.band(kind);
        auto* band = new DesignerBand(kind, b ? b->height : 0, b != nullptr);
        band->setZValue(-10);
        addItem(band);
        bands_ << band;
        if (b)
            for (const PrintItem& item : b->items) {
                auto* g = new DesignerItem(this, item);
                g->setParentItem(band);
                // nextOrder_ is never reset, so each new item stacks above all earlier ones and
                // the z order repeats the template's order.
                g->setZValue(++nextOrder_);
            }
        auto* handle = new BandHandle(this, band);
        addItem(handle);
        handles_ << handle;
    }
    layoutBands();
    sync();
}

// layingOut_ lets the handles be moved without being taken for a resize.
void DesignerScene::layoutBands()
{
    layingOut_ = true;
    const QSizeF paper = PaperSize(t_);
    const double width = std::max(1.0, paper.width() - t_.marginLeft - t_.marginRight);
    double y = t_.marginTop;
    for (int i = 0; i < bands_.size(); ++i) {
        DesignerBand* band = bands_[i];
        // Each band's area starts below its strip; e.g. with a 10 mm top margin and a 20 mm first
        // band, the band sits at 15, its handle at 35, and the next strip starts at 35.
        y += kStrip;
        band->setWidth(width);
        band->setPos(t_.marginLeft, y);
        handles_[i]->bandWidthChanged();
        handles_[i]->setPos(t_.marginLeft, y + band->height());
        y += band->height();
    }
    // The strips take room the paper does not have; the page grows by them.
    const double height = std::max(paper.height() + kStrip * bands_.size(), y + t_.marginBottom);
    page_->setRect(0, 0, paper.width(), height);
    margins_->setRect(t_.marginLeft, t_.marginTop, width, std::max(0.0, height - t_.marginTop - t_.marginBottom));
    setSceneRect(QRectF(0, 0, paper.width(), height).adjusted(-8, -8, 8, 8));
    layingOut_ = false;
}

void DesignerScene::sync()
{
    // The bands keep the order the template had; new ones follow in page order.
    QList<DesignerBand*> order;
    for (BandKind kind : std::as_const(bandOrder_))
        order << bandOf(kind);
    for (DesignerBand* band : std::as_const(bands_))
        if (!order.contains(band))
            order << band;
    t_.bands.clear();
    for (DesignerBand* band : std::as_const(order)) {
        const QList<DesignerItem*> items = itemsOf(band);
        // A band the template lacked, still at zero height and with no items, is left out of the
        // template.
        if (!band->present_ && IsZero(band->height(), 2) && items.isEmpty())
            continue;
        PrintBand b;
        b.kind = band->kind();
        b.height = band->height();
        for (DesignerItem* item : items)
            b.items << item->item();
        t_.bands << b;
    }
}

DesignerBand* DesignerScene::bandOf(BandKind kind) const
{
    for (DesignerBand* band : bands_)
        if (band->kind() == kind)
            return band;
    return nullptr;
}

// band->y() is the top of the area, so a band also takes its strip and any gap above it.
DesignerBand* DesignerScene::bandAt(double sceneY) const
{
    // A band reaches from the top of its strip to its bottom edge; past the
    // last one, the last band with room takes the item.
    DesignerBand* last = nullptr;
    for (DesignerBand* band : bands_) {
        if (sceneY < band->y() + band->height())
            return band;
        if (Greater(band->height(), 0, 2))
            last = band;
    }
    return last ? last : bandOf(BandKind::Detail);
}

QGraphicsItem* DesignerScene::handleOf(BandKind kind) const
{
    const int i = bands_.indexOf(bandOf(kind));
    return i < 0 ? nullptr : handles_[i];
}

// Sorted by z, so the template gets its items in stacking order.
QList<DesignerItem*> DesignerScene::itemsOf(DesignerBand* band) const
{
    QList<DesignerItem*> items;
    for (QGraphicsItem* child : band->childItems())
        if (auto* item = dynamic_cast<DesignerItem*>(child))
            items << item;
    std::sort(items.begin(), items.end(), [](DesignerItem* a, DesignerItem* b) { return a->zValue() < b->zValue(); });
    return items;
}

QList<DesignerItem*> DesignerScene::selectedDesignerItems() const
{
    QList<DesignerItem*> items;
    for (QGraphicsItem* g : selectedItems())
        if (auto* item = dynamic_cast<DesignerItem*>(g))
            items << item;
    return items;
}

DesignerItem* DesignerScene::currentItem() const
{
    const QList<DesignerItem*> items = selectedDesignerItems();
    // Only a single selection has a current item; none or several give nullptr.
    return items.size() == 1 ? items.first() : nullptr;
}

DesignerItem* DesignerScene::addDesignerItem(DesignerBand* band, const PrintItem& item)
{
    auto* g = new DesignerItem(this, item);
    g->setParentItem(band);
    g->setZValue(++nextOrder_);
    // Marks the band present so sync() keeps it even at zero height.
    band->present_ = true;
    return g;
}

// A nudge is not snapped, but itemsMoved() still moves each item to the band under it and clamps
// it at 0.
bool DesignerScene::nudge(QPointF by)
{
    const QList<DesignerItem*> items = selectedDesignerItems();
    if (items.isEmpty())
        return false;
    for (DesignerItem* item : items)
        item->moveBy(by.x(), by.y());
    itemsMoved(false);
    return true;
}

void DesignerScene::dragStarted()
{
    // Remembers where each selected item started, so a drop can tell a click from a move.
    pressedAt_.clear();
    for (DesignerItem* item : selectedDesignerItems())
        pressedAt_.insert(item, item->scenePos());
}

void DesignerScene::itemsMoved(bool dropped)
{
    for (DesignerItem* item : selectedDesignerItems()) {
        const QPointF at = item->scenePos();
        // A click is no move: an item off the grid stays where it is.
        if (dropped && pressedAt_.value(item, at) == at)
            continue;
        // The item goes to the band under its top-left corner; one dropped in a band's strip lands
        // in that band with a negative y, which the clamp below turns into 0, the top of its area.
        DesignerBand* band = bandAt(at.y());
        QPointF inBand = band->mapFromScene(at);
        if (dropped)
            inBand = QPointF(Snap(inBand.x()), Snap(inBand.y()));
        if (band != item->parentItem())
            item->setParentItem(band);
        band->present_ = true;
        item->setPos(std::max(0.0, inBand.x()), std::max(0.0, inBand.y()));
    }
    pressedAt_.clear();
    sync();
    emit itemsPlaced();
}

void DesignerScene::bandResized(DesignerBand* band, double height)
{
    // Snapped to the grid and never negative; a height equal to the current one returns before any
    // layout, sync or signal.
    height = std::max(0.0, Snap(height));
    if (Equal(band->height(), height, 2))
        return;
    band->setHeight(height);
    band->present_ = true;
    layoutBands();
    sync();
    emit bandChanged();
}

} // namespace hl
