/*
 * Scene items for the print template designer, in millimetres: a DesignerBand draws one band with
 * a caption strip above it, a BandHandle is dragged to resize a band, and a DesignerItem shows one
 * PrintItem as a line, box, picture or text. Items report drags and resizes to their
 * DesignerItemHost, which also tells them when it is placing them itself, so those moves are
 * neither snapped nor reported. Text is drawn under a 1/kTextScale scale with fonts set the way
 * the band engine sets them.
 */
#include "print/designeritems.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace hl
{

namespace designer
{

double Snap(double v)
{
    // Rounds to the nearest grid step: 3.6 steps become 4 and 3.4 become 3; halves go away from
    // zero, as std::round does.
    return std::round(v / kGrid) * kGrid;
}

const QList<BandKind>& BandOrder()
{
    static const QList<BandKind> order { BandKind::Title, BandKind::PageHeader, BandKind::ColumnHeader, BandKind::Detail,
        BandKind::PageFooter, BandKind::Summary };
    return order;
}

QString BandName(BandKind k)
{
    switch (k) {
    case BandKind::Title:
        return QStringLiteral("标题");
    case BandKind::PageHeader:
        return QStringLiteral("页眉");
    case BandKind::ColumnHeader:
        return QStringLiteral("列头");
    case BandKind::Detail:
        return QStringLiteral("明细");
    case BandKind::PageFooter:
        return QStringLiteral("页脚");
    case BandKind::Summary:
        return QStringLiteral("汇总");
    }
    // An enum value outside the cases gets an empty name.
    return {};
}

QImage PictureImage(const QString& picture)
{
    if (picture.isEmpty())
        return {};
    // Decoding stops at the first character outside base64, so an expression such as header.pic
    // gives a null image rather than bytes made from its letters.
    return QImage::fromData(QByteArray::fromBase64(picture.toLatin1(), QByteArray::AbortOnBase64DecodingErrors));
}

QString PictureExpression(const QString& picture)
{
    // The picture text when it is not loadable image data (an expression, or a broken picture);
    // empty when it is an image.
    return PictureImage(picture).isNull() ? picture : QString();
}

} // namespace designer

using namespace designer;

namespace
{

// The font as the band engine sets it: pixels of a tenth of a millimetre, a
// CJK face behind the chosen one.
QFont ItemFont(const PrintTemplate& t, const PrintItem& item)
{
    QStringList families { QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
        QStringLiteral("Noto Sans CJK SC") };
    const QString family = item.fontFamily.isEmpty() ? t.fontFamily : item.fontFamily;
    if (!family.isEmpty())
        families.prepend(family);
    QFont f;
    f.setFamilies(families);
    const double pt = item.fontSize > 0 ? item.fontSize : t.fontSize;
    // Pixel size in text units, kTextScale to the millimetre; drawText scales the painter down by
    // the same factor.
    f.setPixelSize(std::max(1, int(std::lround(pt * 25.4 / 72.0 * kTextScale))));
    f.setBold(item.bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace

// ---- DesignerBand ----------------------------------------------------------

DesignerBand::DesignerBand(BandKind kind, double height, bool present)
    : present_(present)
    , kind_(kind)
    , height_(height)
{
}

QRectF DesignerBand::boundingRect() const
{
    // The caption strip, kStrip high, lies above the band's origin; a negative height counts as
    // none.
    return QRectF(0, -kStrip, width_, kStrip + std::max(height_, 0.0));
}

void DesignerBand::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*)
{
    p->save();
    const QRectF strip(0, -kStrip, width_, kStrip);
    p->fillRect(strip, QColor(0xe8, 0xec, 0xf2));
    p->fillRect(QRectF(0, 0, width_, height_), QColor(0xfb, 0xfc, 0xff));
    QPen dashed(QColor(0x90, 0x98, 0xa8), 0);
    dashed.setStyle(Qt::DashLine);
    p->setPen(dashed);
    p->drawLine(QPointF(0, height_), QPointF(width_, height_));
    // Text is painted in units kTextScale times finer than the scene, so whole pixel font sizes
    // can stand for fractions of a millimetre.
    p->scale(1 / kTextScale, 1 / kTextScale);
    QFont f;
    f.setPixelSize(int(std::lround(8 * 25.4 / 72.0 * kTextScale)));
    p->setFont(f);
    p->setPen(QColor(0x40, 0x48, 0x58));
    // A caption such as "明细  7.0 mm", drawn 10 text units in from the strip's left.
    const QString caption = BandName(kind_) + QStringLiteral("  ") + QString::number(height_, 'f', 1) + QStringLiteral(" mm");
    p->drawText(
        QRectF(strip.x() * kTextScale + 10, strip.y() * kTextScale, strip.width() * kTextScale, strip.height() * kTextScale),
        Qt::AlignLeft | Qt::AlignVCenter, caption);
    p->restore();
}

void DesignerBand::setWidth(double w)
{
    // prepareGeometryChange comes before the bounds change, so the scene can repaint and re-index
    // the old area.
    prepareGeometryChange();
    width_ = w;
}

void DesignerBand::setHeight(double h)
{
    prepareGeometryChange();
    height_ = h;
}

// ---- BandHandle ------------------------------------------------------------

BandHandle::BandHandle(DesignerItemHost* host, DesignerBand* band)
    : host_(host)
    , band_(band)
{
    setFlags(ItemIsMovable | ItemSendsGeometryChanges);
    setCursor(Qt::SizeVerCursor);
    setAcceptHoverEvents(true);
    // Above the items, so the handle can be grabbed where an item overlaps the band's edge.
    setZValue(1000);
}

QRectF BandHandle::boundingRect() const
{
    // A 1.5 mm strip centred on the handle, 5 mm wider than the band for the grip drawn past its
    // right end.
    return QRectF(0, -0.75, band_->width() + 5, 1.5);
}

void BandHandle::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*)
{
    p->save();
    if (hover_) {
        p->setPen(QPen(QColor(0x20, 0x60, 0xd0), 0));
        p->drawLine(QPointF(0, 0), QPointF(band_->width(), 0));
    }
    p->fillRect(QRectF(band_->width() + 0.5, -0.6, 4, 1.2), QColor(0x60, 0x70, 0x90));
    p->restore();
}

QVariant BandHandle::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // A drag keeps the handle on the band's x and snaps its distance from the band's top to the
    // grid, never above the top, so a band can shrink to zero height but not below.
    if (change == ItemPositionChange && !host_->layingOut()) {
        const double top = band_->y();
        return QPointF(band_->x(), top + std::max(0.0, Snap(value.toPointF().y() - top)));
    }
    if (change == ItemPositionHasChanged && !host_->layingOut())
        host_->bandResized(band_, y() - band_->y());
    return QGraphicsItem::itemChange(change, value);
}

void BandHandle::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    hover_ = true;
    update();
}

void BandHandle::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    hover_ = false;
    update();
}

// ---- DesignerItem ----------------------------------------------------------

DesignerItem::DesignerItem(DesignerItemHost* host, const PrintItem& item)
    : host_(host)
    , item_(item)
{
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    // The scene position is the item's top-left; image_ keeps the decoded picture so paint need
    // not decode it each time.
    setPos(item.rect.topLeft());
    image_ = PictureImage(item.picture);
}

void DesignerItem::setItem(const PrintItem& item)
{
    prepareGeometryChange();
    // Decoded again only when the picture text changed.
    if (item.picture != item_.picture)
        image_ = PictureImage(item.picture);
    item_ = item;
    setPos(item.rect.topLeft());
    update();
}

QRectF DesignerItem::boundingRect() const
{
    const QRectF r(QPointF(0, 0), item_.rect.size());
    // At least 0.8 mm beyond the rectangle so thick pens and the selection outline are repainted;
    // normalized because a rectangle may run up or to the left.
    const double m = std::max(item_.lineWidth, 0.8);
    return r.normalized().adjusted(-m, -m, m, m);
}

void DesignerItem::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF r(QPointF(0, 0), item_.rect.size());
    p->save();
    QPen pen(Qt::black, item_.lineWidth > 0 ? item_.lineWidth : 0.2);
    switch (item_.kind) {
    case PrintItemKind::Line:
        p->setPen(pen);
        p->drawLine(r.topLeft(), r.bottomRight());
        break;
    case PrintItemKind::Box:
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        p->drawRect(r);
        break;
    case PrintItemKind::Picture: {
        if (!image_.isNull()) {
            const QSizeF fit = QSizeF(image_.size()).scaled(r.size(), Qt::KeepAspectRatio);
            p->drawImage(QRectF(r.center() - QPointF(fit.width() / 2, fit.height() / 2), fit), image_);
            if (item_.frame) {
                p->setPen(pen);
                p->drawRect(r);
            }
        } else {
            // Without a loadable image the picture shows as a crossed dashed box labelled 图片, or
            // with its expression in brackets.
            QPen dashed(QColor(0x80, 0x80, 0x80), 0);
            dashed.setStyle(Qt::DashLine);
            p->setPen(dashed);
            p->drawRect(r);
            p->drawLine(r.topLeft(), r.bottomRight());
            p->drawLine(r.topRight(), r.bottomLeft());
            drawText(p, r,
                item_.picture.isEmpty() ? QStringLiteral("图片") : QStringLiteral("[") + item_.picture + QStringLiteral("]"),
                Qt::AlignCenter, false);
        }
        break;
    }
    case PrintItemKind::Text:
    case PrintItemKind::Field:
        if (item_.frame) {
            p->setPen(pen);
            p->drawRect(r);
        }
        drawText(p, r,
            item_.kind == PrintItemKind::Field ? QStringLiteral("[") + item_.text + QStringLiteral("]") : item_.text,
            item_.align, item_.wrap);
        break;
    }
    if (isSelected()) {
        QPen sel(QColor(0x20, 0x60, 0xd0), 0);
        sel.setStyle(Qt::DashLine);
        p->setPen(sel);
        p->setBrush(Qt::NoBrush);
        p->drawRect(boundingRect());
    }
    p->restore();
}

QVariant DesignerItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Keeps the PrintItem's rectangle on the item's position, so a dragged item hands back its new
    // place.
    if (change == ItemPositionHasChanged)
        item_.rect.moveTopLeft(pos());
    return QGraphicsItem::itemChange(change, value);
}

void DesignerItem::mousePressEvent(QGraphicsSceneMouseEvent* e)
{
    // The base class handles selection and the drag first; the host hears of the press afterwards,
    // and of the move once, on release.
    QGraphicsItem::mousePressEvent(e);
    host_->dragStarted();
}

void DesignerItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* e)
{
    QGraphicsItem::mouseReleaseEvent(e);
    host_->itemsMoved(true);
}

void DesignerItem::drawText(QPainter* p, QRectF r, const QString& text, Qt::Alignment align, bool wrap) const
{
    p->save();
    // An expression is longer than what it prints; it stays in its box.
    if (item_.kind != PrintItemKind::Text)
        p->setClipRect(r, Qt::IntersectClip);
    // The same half-millimetre inset from a frame as the printed text.
    if (item_.frame)
        r.adjust(0.5, 0, -0.5, 0);
    p->scale(1 / kTextScale, 1 / kTextScale);
    p->setFont(ItemFont(host_->printTemplate(), item_));
    p->setPen(Qt::black);
    // The rectangle in text units, to match the scaled painter.
    const QRectF scaled(r.x() * kTextScale, r.y() * kTextScale, r.width() * kTextScale, r.height() * kTextScale);
    p->drawText(scaled, align.toInt() | (wrap ? int(Qt::TextWordWrap) : 0), text);
    p->restore();
}

} // namespace hl
