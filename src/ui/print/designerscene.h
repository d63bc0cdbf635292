#pragma once
// The page of the template designer: the paper with its margins and the
// bands in page order with their items. It draws the template it is given
// and writes what was drawn back into it.

#include "print/designeritems.h"

#include <QGraphicsScene>
#include <QHash>

class QGraphicsRectItem;

namespace hl {

class DesignerScene : public QGraphicsScene, private DesignerItemHost {
    Q_OBJECT
public:
    // `t` stays the caller's: build() draws it, sync() writes into it.
    DesignerScene(PrintTemplate& t, QObject* parent);

    // Draws the template anew (loaded, restored or imported).
    void build();
    // Places the bands on the paper after a change of paper, margins or a band's height.
    void layoutBands();
    // The drawn bands and items into the template: the bands in the order
    // the template had them, new ones in page order; bands that are neither
    // given nor used are left out.
    void sync();

    const QList<DesignerBand*>& bands() const { return bands_; }
    DesignerBand* bandOf(BandKind kind) const;
    // The band whose strip or area holds the height; past the last one, the
    // last band with room.
    DesignerBand* bandAt(double sceneY) const;
    QGraphicsItem* handleOf(BandKind kind) const;
    // The band's items in template order.
    QList<DesignerItem*> itemsOf(DesignerBand* band) const;
    QList<DesignerItem*> selectedDesignerItems() const;
    // The one selected item, nullptr for none or several.
    DesignerItem* currentItem() const;
    // A new item in the band, above the others; the band is then used.
    DesignerItem* addDesignerItem(DesignerBand* band, const PrintItem& item);
    // Moves the selected items by `by` mm; false when none is selected.
    bool nudge(QPointF by);
    // Sets the band's height (snapped to the grid) and lays the page out again.
    void bandResized(DesignerBand* band, double height) override;

signals:
    // Items were dragged or nudged into place (and joined the band they now lie in).
    void itemsPlaced();
    // A band got another height.
    void bandChanged();

private:
    const PrintTemplate& printTemplate() const override { return t_; }
    bool layingOut() const override { return layingOut_; }
    void dragStarted() override;
    void itemsMoved(bool dropped) override;

    PrintTemplate& t_;
    bool layingOut_ = false;
    int nextOrder_ = 0;
    QGraphicsRectItem* page_ = nullptr;
    QGraphicsRectItem* margins_ = nullptr;
    QList<DesignerBand*> bands_;
    QList<BandHandle*> handles_;
    QList<BandKind> bandOrder_;                // as the template had them
    QHash<DesignerItem*, QPointF> pressedAt_;  // scene positions when a drag began
};

}  // namespace hl
