#pragma once
// What the template designer draws: each band with its caption strip, the
// handle that resizes it, and the items as they print. Positions and sizes
// are in mm.

#include "reports/printtemplate.h"

#include <QGraphicsItem>
#include <QImage>

namespace hl {

namespace designer {

constexpr double kGrid = 0.5;      // mm; drags and nudges land on it
constexpr double kStrip = 5;       // mm; the caption strip above each band
constexpr double kTextScale = 10;  // text is laid out in tenths of a mm, as the band engine does

double Snap(double v);
// The bands in page order.
const QList<BandKind>& BandOrder();
QString BandName(BandKind k);
// A picture item holds either PNG data (base64) or an expression giving it.
QImage PictureImage(const QString& picture);
QString PictureExpression(const QString& picture);

}  // namespace designer

class DesignerBand;

// What the drawn items tell the page they lie on, and ask of it.
class DesignerItemHost {
public:
    // The template whose fonts the items use.
    virtual const PrintTemplate& printTemplate() const = 0;
    // While the bands are laid out, handles move without resizing them.
    virtual bool layingOut() const = 0;
    virtual void bandResized(DesignerBand* band, double height) = 0;
    virtual void dragStarted() = 0;
    // After a drag (dropped: snapped to the grid) or a nudge.
    virtual void itemsMoved(bool dropped) = 0;

protected:
    ~DesignerItemHost() = default;
};

// One band: its caption strip above and its area; items are its children
// placed in mm from the area's top-left corner.
class DesignerBand : public QGraphicsItem {
public:
    DesignerBand(BandKind kind, double height, bool present);
    QRectF boundingRect() const override;
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;
    void setWidth(double w);
    void setHeight(double h);
    BandKind kind() const { return kind_; }
    double height() const { return height_; }
    double width() const { return width_; }
    // A band the template had, or one the user gave a height or items.
    bool present_ = false;

private:
    BandKind kind_;
    double height_ = 0;
    double width_ = 0;
};

// A band's bottom edge; dragging it up or down sets the band's height.
class BandHandle : public QGraphicsItem {
public:
    BandHandle(DesignerItemHost* host, DesignerBand* band);
    // The grip sits right of the band, in the margin, so it never hides an item.
    QRectF boundingRect() const override;
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;
    DesignerBand* band() const { return band_; }
    void bandWidthChanged() { prepareGeometryChange(); }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent*) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent*) override;

private:
    DesignerItemHost* host_;
    DesignerBand* band_;
    bool hover_ = false;
};

// One item drawn as it prints; a field shows its expression as [expr].
class DesignerItem : public QGraphicsItem {
public:
    DesignerItem(DesignerItemHost* host, const PrintItem& item);
    const PrintItem& item() const { return item_; }
    void setItem(const PrintItem& item);
    QRectF boundingRect() const override;
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;

private:
    void drawText(QPainter* p, QRectF r, const QString& text, Qt::Alignment align, bool wrap) const;

    DesignerItemHost* host_;
    PrintItem item_;
    QImage image_;  // decoded once, not at every paint
};

}  // namespace hl
