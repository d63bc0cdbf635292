#include "print/templatedesigner.h"

#include "common/appcontext.h"
#include "common/dialogbuttons.h"
#include "common/messages.h"
#include "data/amounts.h"
#include "data/error.h"
#include "print/bandreport.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace hl
{

namespace
{

constexpr double kGrid = 0.5; // mm; drags and nudges land on it
constexpr double kStrip = 5; // mm; the caption strip above each band
constexpr double kTextScale = 10; // text is laid out in tenths of a mm, as the band engine does

double Snap(double v)
{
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
    return {};
}

const QStringList& KindNames()
{
    // In the order of PrintItemKind.
    static const QStringList names { QStringLiteral("文本"), QStringLiteral("字段"), QStringLiteral("线"), QStringLiteral("框"),
        QStringLiteral("图片") };
    return names;
}

QSizeF PaperSize(const PrintTemplate& t)
{
    return t.landscape ? QSizeF(t.pageHeight, t.pageWidth) : QSizeF(t.pageWidth, t.pageHeight);
}

struct Paper {
    QString name;
    double width, height;
};
const QList<Paper>& Papers()
{
    static const QList<Paper> papers { { QStringLiteral("A4"), 210, 297 }, { QStringLiteral("A5"), 148, 210 },
        { QStringLiteral("A3"), 297, 420 }, { QStringLiteral("B5"), 176, 250 }, { QStringLiteral("连续纸 241×140"), 241, 140 },
        { QStringLiteral("连续纸 241×280"), 241, 280 } };
    return papers;
}

// A picture item holds either PNG data (base64) or an expression giving it.
QImage PictureImage(const QString& picture)
{
    if (picture.isEmpty())
        return {};
    return QImage::fromData(QByteArray::fromBase64(picture.toLatin1(), QByteArray::AbortOnBase64DecodingErrors));
}

QString PictureExpression(const QString& picture)
{
    return PictureImage(picture).isNull() ? picture : QString();
}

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
    f.setPixelSize(std::max(1, int(std::lround(pt * 25.4 / 72.0 * kTextScale))));
    f.setBold(item.bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QDoubleSpinBox* MmBox(QWidget* parent, double min, double max)
{
    auto* b = new QDoubleSpinBox(parent);
    b->setRange(min, max);
    b->setDecimals(1);
    b->setSingleStep(kGrid);
    b->setSuffix(QStringLiteral(" mm"));
    return b;
}

QComboBox* FontBox(QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setEditable(true);
    c->addItem(QString()); // the template's (or the program's) font
    c->addItems(QFontDatabase::families());
    return c;
}

} // namespace

// One band: its caption strip above and its area; items are its children
// placed in mm from the area's top-left corner.
class DesignerBand : public QGraphicsItem
{
public:
    DesignerBand(BandKind kind, double height, bool present)
        : present_(present)
        , kind_(kind)
        , height_(height)
    {
    }
    QRectF boundingRect() const override { return QRectF(0, -kStrip, width_, kStrip + std::max(height_, 0.0)); }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        p->save();
        const QRectF strip(0, -kStrip, width_, kStrip);
        p->fillRect(strip, QColor(0xe8, 0xec, 0xf2));
        p->fillRect(QRectF(0, 0, width_, height_), QColor(0xfb, 0xfc, 0xff));
        QPen dashed(QColor(0x90, 0x98, 0xa8), 0);
        dashed.setStyle(Qt::DashLine);
        p->setPen(dashed);
        p->drawLine(QPointF(0, height_), QPointF(width_, height_));
        p->scale(1 / kTextScale, 1 / kTextScale);
        QFont f;
        f.setPixelSize(int(std::lround(8 * 25.4 / 72.0 * kTextScale)));
        p->setFont(f);
        p->setPen(QColor(0x40, 0x48, 0x58));
        const QString caption = BandName(kind_) + QStringLiteral("  ") + QString::number(height_, 'f', 1) + QStringLiteral(" mm");
        p->drawText(
            QRectF(strip.x() * kTextScale + 10, strip.y() * kTextScale, strip.width() * kTextScale, strip.height() * kTextScale),
            Qt::AlignLeft | Qt::AlignVCenter, caption);
        p->restore();
    }
    void setWidth(double w)
    {
        prepareGeometryChange();
        width_ = w;
    }
    void setHeight(double h)
    {
        prepareGeometryChange();
        height_ = h;
    }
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
class BandHandle : public QGraphicsItem
{
public:
    BandHandle(TemplateDesigner* d, DesignerBand* band)
        : d_(d)
        , band_(band)
    {
        setFlags(ItemIsMovable | ItemSendsGeometryChanges);
        setCursor(Qt::SizeVerCursor);
        setAcceptHoverEvents(true);
        setZValue(1000);
    }
    // The grip sits right of the band, in the margin, so it never hides an item.
    QRectF boundingRect() const override { return QRectF(0, -0.75, band_->width() + 5, 1.5); }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        p->save();
        if (hover_) {
            p->setPen(QPen(QColor(0x20, 0x60, 0xd0), 0));
            p->drawLine(QPointF(0, 0), QPointF(band_->width(), 0));
        }
        p->fillRect(QRectF(band_->width() + 0.5, -0.6, 4, 1.2), QColor(0x60, 0x70, 0x90));
        p->restore();
    }
    DesignerBand* band() const { return band_; }
    void bandWidthChanged() { prepareGeometryChange(); }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override
    {
        if (change == ItemPositionChange && !d_->layingOut_) {
            const double top = band_->y();
            return QPointF(band_->x(), top + std::max(0.0, Snap(value.toPointF().y() - top)));
        }
        if (change == ItemPositionHasChanged && !d_->layingOut_)
            d_->bandResized(band_, y() - band_->y());
        return QGraphicsItem::itemChange(change, value);
    }
    void hoverEnterEvent(QGraphicsSceneHoverEvent*) override
    {
        hover_ = true;
        update();
    }
    void hoverLeaveEvent(QGraphicsSceneHoverEvent*) override
    {
        hover_ = false;
        update();
    }

private:
    TemplateDesigner* d_;
    DesignerBand* band_;
    bool hover_ = false;
};

// One item drawn as it prints; a field shows its expression as [expr].
class DesignerItem : public QGraphicsItem
{
public:
    DesignerItem(TemplateDesigner* d, const PrintItem& item)
        : d_(d)
        , item_(item)
    {
        setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
        setPos(item.rect.topLeft());
        image_ = PictureImage(item.picture);
    }
    const PrintItem& item() const { return item_; }
    void setItem(const PrintItem& item)
    {
        prepareGeometryChange();
        if (item.picture != item_.picture)
            image_ = PictureImage(item.picture);
        item_ = item;
        setPos(item.rect.topLeft());
        update();
    }
    QRectF boundingRect() const override
    {
        const QRectF r(QPointF(0, 0), item_.rect.size());
        const double m = std::max(item_.lineWidth, 0.8);
        return r.normalized().adjusted(-m, -m, m, m);
    }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override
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

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override
    {
        if (change == ItemPositionHasChanged)
            item_.rect.moveTopLeft(pos());
        return QGraphicsItem::itemChange(change, value);
    }
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override
    {
        QGraphicsItem::mousePressEvent(e);
        d_->dragStarted();
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override
    {
        QGraphicsItem::mouseReleaseEvent(e);
        d_->itemsMoved(true);
    }

private:
    void drawText(QPainter* p, QRectF r, const QString& text, Qt::Alignment align, bool wrap) const
    {
        p->save();
        // An expression is longer than what it prints; it stays in its box.
        if (item_.kind != PrintItemKind::Text)
            p->setClipRect(r, Qt::IntersectClip);
        if (item_.frame)
            r.adjust(0.5, 0, -0.5, 0);
        p->scale(1 / kTextScale, 1 / kTextScale);
        p->setFont(ItemFont(d_->t_, item_));
        p->setPen(Qt::black);
        const QRectF scaled(r.x() * kTextScale, r.y() * kTextScale, r.width() * kTextScale, r.height() * kTextScale);
        p->drawText(scaled, align.toInt() | (wrap ? int(Qt::TextWordWrap) : 0), text);
        p->restore();
    }

    TemplateDesigner* d_;
    PrintItem item_;
    QImage image_;  // decoded once, not at every paint
};

TemplateDesigner::TemplateDesigner(const QString& name, const PrintData& sample, QWidget* parent)
    : QDialog(parent)
    , sample_(sample)
{
    setWindowTitle(QStringLiteral("设计 - ") + name);
    setObjectName(QStringLiteral("Tfrm_design"));
    t_.name = name;
    Guarded(this, [&] { t_ = LoadPrintTemplate(*App().db, name); });
    t_.name = name;

    scene_ = new QGraphicsScene(this);
    view_ = new QGraphicsView(scene_, this);
    view_->setBackgroundBrush(QColor(0x9a, 0xa0, 0xaa));
    view_->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    view_->setDragMode(QGraphicsView::RubberBandDrag);
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    connect(scene_, &QGraphicsScene::selectionChanged, this, [this] { showProperties(); });

    auto* tools = new ButtonRow(this);
    connect(tools->add(QStringLiteral("btnText"), QStringLiteral("文本")), &QPushButton::clicked, this,
        [this] { addItem(PrintItemKind::Text); });
    connect(tools->add(QStringLiteral("btnField"), QStringLiteral("字段")), &QPushButton::clicked, this,
        [this] { addItem(PrintItemKind::Field); });
    connect(tools->add(QStringLiteral("btnLine"), QStringLiteral("线")), &QPushButton::clicked, this,
        [this] { addItem(PrintItemKind::Line); });
    connect(tools->add(QStringLiteral("btnBox"), QStringLiteral("框")), &QPushButton::clicked, this,
        [this] { addItem(PrintItemKind::Box); });
    connect(tools->add(QStringLiteral("btnPicture"), QStringLiteral("图片")), &QPushButton::clicked, this,
        [this] { addItem(PrintItemKind::Picture); });
    connect(tools->add(QStringLiteral("btnDelete"), QStringLiteral("删除")), &QPushButton::clicked, this,
        [this] { deleteSelected(); });
    connect(tools->add(QStringLiteral("btnSave"), QStringLiteral("保存")), &QPushButton::clicked, this, [this] { save(); });
    connect(tools->add(QStringLiteral("btnPreview"), QStringLiteral("预览")), &QPushButton::clicked, this, [this] {
        syncTemplate();
        Guarded(this, [&] { ShowPrintPreview(this, t_, previewData()); });
    });
    connect(tools->add(QStringLiteral("btnDefault"), QStringLiteral("恢复默认")), &QPushButton::clicked, this, [this] {
        if (Confirm(this, QStringLiteral("确定恢复默认模板吗？")))
            restoreDefault();
    });
    connect(tools->add(QStringLiteral("btnExport"), QStringLiteral("导出")), &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(
            this, QStringLiteral("导出"), t_.name + QStringLiteral(".json"), QStringLiteral("打印模板 (*.json)"));
        if (!path.isEmpty() && exportTo(path))
            ShowInfo(this, QStringLiteral("导出成功"));
    });
    connect(tools->add(QStringLiteral("btnImport"), QStringLiteral("导入")), &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("导入"), QString(), QStringLiteral("打印模板 (*.json);;所有文件 (*)"));
        if (!path.isEmpty())
            importFrom(path);
    });
    auto* zoom = new QComboBox(this);
    zoom->setObjectName(QStringLiteral("zoom"));
    zoom->addItem(QStringLiteral("适合宽度"), 0.0);
    for (int percent : { 50, 75, 100, 150, 200 })
        zoom->addItem(QString::number(percent) + QLatin1Char('%'), percent / 100.0);
    connect(zoom, &QComboBox::currentIndexChanged, this, [this, zoom] { setZoom(zoom->currentData().toDouble()); });
    tools->addLeft(zoom);
    connect(tools->addRight(QStringLiteral("btnClose"), QStringLiteral("关闭")), &QPushButton::clicked, this,
        &TemplateDesigner::reject);

    panels_ = new QStackedWidget(this);
    panels_->addWidget(makePagePanel());
    panels_->addWidget(makeItemPanel());
    auto* panelScroll = new QScrollArea(this);
    panelScroll->setWidget(panels_);
    panelScroll->setWidgetResizable(true);
    panelScroll->setMinimumWidth(280);

    fields_ = makeFieldList();

    auto* split = new QSplitter(this);
    split->addWidget(fields_);
    split->addWidget(view_);
    split->addWidget(panelScroll);
    split->setStretchFactor(1, 1);
    split->setSizes({ 200, 700, 300 });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(split, 1);
    resize(1280, 820);

    buildScene();
    fillFieldList();
    setZoom(0);
    showProperties();
    savedJson_ = TemplateToJson(t_);
}

TemplateDesigner::~TemplateDesigner()
{
    // The scene dies among the children, after this part of the window; the
    // selection it drops on the way must not reach the panels.
    disconnect(scene_, nullptr, this, nullptr);
}

// ---- the scene -------------------------------------------------------------

void TemplateDesigner::buildScene()
{
    const bool wasShowing = showing_;
    showing_ = true;
    scene_->clear();
    bands_.clear();
    handles_.clear();
    bandOrder_.clear();
    for (const PrintBand& b : std::as_const(t_.bands))
        if (!bandOrder_.contains(b.kind))
            bandOrder_ << b.kind;
    page_ = scene_->addRect(QRectF(), QPen(QColor(0x50, 0x50, 0x50), 0), Qt::white);
    page_->setZValue(-20);
    QPen dashed(QColor(0xc0, 0xc4, 0xcc), 0);
    dashed.setStyle(Qt::DotLine);
    margins_ = scene_->addRect(QRectF(), dashed);
    margins_->setZValue(-19);
    for (BandKind kind : BandOrder()) {
        const PrintBand* b = t_.band(kind);
        auto* band = new DesignerBand(kind, b ? b->height : 0, b != nullptr);
        band->setZValue(-10);
        scene_->addItem(band);
        bands_ << band;
        if (b)
            for (const PrintItem& item : b->items) {
                auto* g = new DesignerItem(this, item);
                g->setParentItem(band);
                g->setZValue(++nextOrder_);
            }
        auto* handle = new BandHandle(this, band);
        scene_->addItem(handle);
        handles_ << handle;
    }
    layoutBands();
    syncTemplate();
    showing_ = wasShowing;
}

void TemplateDesigner::layoutBands()
{
    layingOut_ = true;
    const QSizeF paper = PaperSize(t_);
    const double width = std::max(1.0, paper.width() - t_.marginLeft - t_.marginRight);
    double y = t_.marginTop;
    for (int i = 0; i < bands_.size(); ++i) {
        DesignerBand* band = bands_[i];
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
    scene_->setSceneRect(QRectF(0, 0, paper.width(), height).adjusted(-8, -8, 8, 8));
    layingOut_ = false;
}

void TemplateDesigner::setZoom(double factor)
{
    zoom_ = factor;
    const double dotsPerMm = view_->logicalDpiX() / 25.4;
    if (factor <= 0) // as wide as the view
        factor = std::clamp((view_->viewport()->width() - 4) / (scene_->sceneRect().width() * dotsPerMm), 0.25, 4.0);
    view_->setTransform(QTransform::fromScale(factor * dotsPerMm, factor * dotsPerMm));
}

void TemplateDesigner::syncTemplate()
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
        QList<DesignerItem*> items;
        for (QGraphicsItem* child : band->childItems())
            if (auto* item = dynamic_cast<DesignerItem*>(child))
                items << item;
        std::sort(items.begin(), items.end(), [](DesignerItem* a, DesignerItem* b) { return a->zValue() < b->zValue(); });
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

DesignerBand* TemplateDesigner::bandOf(BandKind kind) const
{
    for (DesignerBand* band : bands_)
        if (band->kind() == kind)
            return band;
    return nullptr;
}

DesignerBand* TemplateDesigner::bandAt(double sceneY) const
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

QList<DesignerItem*> TemplateDesigner::selectedItems() const
{
    QList<DesignerItem*> items;
    for (QGraphicsItem* g : scene_->selectedItems())
        if (auto* item = dynamic_cast<DesignerItem*>(g))
            items << item;
    return items;
}

DesignerItem* TemplateDesigner::currentItem() const
{
    const QList<DesignerItem*> items = selectedItems();
    return items.size() == 1 ? items.first() : nullptr;
}

void TemplateDesigner::dragStarted()
{
    pressedAt_.clear();
    for (DesignerItem* item : selectedItems())
        pressedAt_.insert(item, item->scenePos());
}

void TemplateDesigner::itemsMoved(bool dropped)
{
    for (DesignerItem* item : selectedItems()) {
        const QPointF at = item->scenePos();
        // A click is no move: an item off the grid stays where it is.
        if (dropped && pressedAt_.value(item, at) == at)
            continue;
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
    syncTemplate();
    showProperties();
}

void TemplateDesigner::bandResized(DesignerBand* band, double height)
{
    height = std::max(0.0, Snap(height));
    if (Equal(band->height(), height, 2))
        return;
    band->setHeight(height);
    band->present_ = true;
    layoutBands();
    syncTemplate();
    if (!currentItem())
        showProperties();
}

QGraphicsItem* TemplateDesigner::itemGraphic(BandKind kind, int index) const
{
    DesignerBand* band = bandOf(kind);
    if (!band)
        return nullptr;
    QList<DesignerItem*> items;
    for (QGraphicsItem* child : band->childItems())
        if (auto* item = dynamic_cast<DesignerItem*>(child))
            items << item;
    std::sort(items.begin(), items.end(), [](DesignerItem* a, DesignerItem* b) { return a->zValue() < b->zValue(); });
    return index >= 0 && index < items.size() ? items[index] : nullptr;
}

QGraphicsItem* TemplateDesigner::bandHandle(BandKind kind) const
{
    const int i = bands_.indexOf(bandOf(kind));
    return i < 0 ? nullptr : handles_[i];
}

void TemplateDesigner::selectGraphic(QGraphicsItem* item)
{
    scene_->clearSelection();
    if (item) {
        item->setSelected(true);
        view_->ensureVisible(item);
    }
    showProperties();
}

bool TemplateDesigner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_->viewport() && event->type() == QEvent::Resize && zoom_ <= 0)
        setZoom(0);
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const double step = key->modifiers() & Qt::ShiftModifier ? 10 * kGrid : kGrid;
        QPointF by;
        switch (key->key()) {
        case Qt::Key_Left:
            by = { -step, 0 };
            break;
        case Qt::Key_Right:
            by = { step, 0 };
            break;
        case Qt::Key_Up:
            by = { 0, -step };
            break;
        case Qt::Key_Down:
            by = { 0, step };
            break;
        case Qt::Key_Delete:
            deleteSelected();
            return true;
        default:
            return QDialog::eventFilter(watched, event);
        }
        const QList<DesignerItem*> items = selectedItems();
        if (items.isEmpty())
            return QDialog::eventFilter(watched, event);
        for (DesignerItem* item : items)
            item->moveBy(by.x(), by.y());
        itemsMoved(false);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- tool buttons -------------------------------------------------------------

void TemplateDesigner::addItem(PrintItemKind kind)
{
    DesignerBand* band = nullptr;
    if (DesignerItem* current = currentItem())
        band = static_cast<DesignerBand*>(current->parentItem());
    if (!band && Greater(bandOf(BandKind::Detail)->height(), 0, 2))
        band = bandOf(BandKind::Detail);
    for (DesignerBand* b : bands_)
        if (!band && Greater(b->height(), 0, 2))
            band = b;
    if (!band)
        band = bandOf(BandKind::Detail);

    PrintItem item;
    item.kind = kind;
    switch (kind) {
    case PrintItemKind::Text:
        item.rect = QRectF(0, 0, 30, 6);
        item.text = QStringLiteral("文本");
        break;
    case PrintItemKind::Field:
        item.rect = QRectF(0, 0, 30, 6);
        if (QTreeWidgetItem* f = fields_->currentItem(); f && f->parent())
            item.text = f->data(0, Qt::UserRole).toString();
        break;
    case PrintItemKind::Line:
        item.rect = QRectF(0, 0, 40, 0);
        break;
    case PrintItemKind::Box:
        item.rect = QRectF(0, 0, 40, 12);
        break;
    case PrintItemKind::Picture:
        item.rect = QRectF(0, 0, 20, 20);
        break;
    }
    item.rect.setWidth(std::min(item.rect.width(), std::max(1.0, band->width())));
    auto* g = new DesignerItem(this, item);
    g->setParentItem(band);
    g->setZValue(++nextOrder_);
    band->present_ = true;
    syncTemplate();
    selectGraphic(g);
}

void TemplateDesigner::deleteSelected()
{
    const QList<DesignerItem*> items = selectedItems();
    if (items.isEmpty())
        return;
    for (DesignerItem* item : items)
        delete item;
    syncTemplate();
    showProperties();
}

bool TemplateDesigner::save()
{
    syncTemplate();
    // The stored version, so the next save here checks against this one.
    if (!Guarded(this, [&] { t_.version = SavePrintTemplate(*App().db, t_); }))
        return false;
    savedJson_ = TemplateToJson(t_);
    ShowInfo(this, QStringLiteral("保存成功"));
    return true;
}

bool TemplateDesigner::restoreDefault()
{
    PrintTemplate restored;
    if (!Guarded(this, [&] {
            RestoreDefaultPrintTemplate(*App().db, t_.name, t_.version);
            restored = LoadPrintTemplate(*App().db, t_.name);
        }))
        return false;
    restored.name = t_.name;
    t_ = restored;
    buildScene();
    showProperties();
    savedJson_ = TemplateToJson(t_);
    return true;
}

bool TemplateDesigner::exportTo(const QString& path)
{
    syncTemplate();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(TemplateToJson(t_)) < 0 || !file.commit()) {
        ShowError(this, QStringLiteral("错误:文件无法写入: ") + path);
        return false;
    }
    return true;
}

bool TemplateDesigner::importFrom(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(this, QStringLiteral("错误:文件无法读取: ") + path);
        return false;
    }
    PrintTemplate imported;
    if (!Guarded(this, [&] { imported = TemplateFromJson(file.readAll()); }))
        return false;
    // The file may come from another template; it becomes this one's layout.
    imported.name = t_.name;
    imported.version = t_.version;  // still checked against what was loaded here
    t_ = imported;
    buildScene();
    showProperties();
    return true;
}

bool TemplateDesigner::isModified() const
{
    return TemplateToJson(t_) != savedJson_;
}

void TemplateDesigner::reject()
{
    if (isModified() && !Confirm(this, QStringLiteral("数据已经修改，没有保存，确定关闭吗？")))
        return;
    QDialog::reject();
}

PrintData TemplateDesigner::previewData() const
{
    if (!sample_.header.isEmpty() || !sample_.lines.isEmpty() || !sample_.variables.isEmpty())
        return sample_;
    return SamplePrintData(t_.name);
}

// ---- the field list ------------------------------------------------------------

QTreeWidget* TemplateDesigner::makeFieldList()
{
    auto* tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("fields"));
    tree->setHeaderLabels({ QStringLiteral("字段"), QStringLiteral("示例") });
    tree->setToolTip(QStringLiteral("双击: 选中的字段用它, 否则新增一个字段"));
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item->parent())
            useField(item->data(0, Qt::UserRole).toString(), BandKind(item->parent()->data(0, Qt::UserRole).toInt()));
    });
    return tree;
}

void TemplateDesigner::fillFieldList()
{
    fields_->clear();
    const PrintData data = previewData();
    auto group = [&](const QString& caption, BandKind band) {
        auto* top = new QTreeWidgetItem(fields_, { caption });
        top->setData(0, Qt::UserRole, int(band));
        top->setExpanded(true);
        return top;
    };
    auto field = [](QTreeWidgetItem* top, const QString& shown, const QString& expression, const QVariant& sample) {
        auto* child = new QTreeWidgetItem(top, { shown, sample.toString() });
        child->setData(0, Qt::UserRole, expression);
        child->setToolTip(0, expression);
    };
    // The columns the template already uses are offered even when the sample lacks them.
    QVariantMap headerColumns = data.header;
    QVariantMap lineColumns;
    QVariantMap variables = data.variables;
    QStringList summed;
    static const QRegularExpression sums(QStringLiteral("\\bsum\\(\"(\\w+)\"\\)"));
    static const QRegularExpression used(QStringLiteral("\\b(header|line)\\.(\\w+)|vars\\[\"([^\"]+)\"\\]"));
    for (const PrintBand& band : std::as_const(t_.bands))
        for (const PrintItem& item : band.items) {
            if (item.kind != PrintItemKind::Field)
                continue;
            for (auto m = sums.globalMatch(item.text); m.hasNext();)
                summed << m.next().captured(1);
            for (auto m = used.globalMatch(item.text); m.hasNext();) {
                const QRegularExpressionMatch found = m.next();
                QVariantMap& into = found.captured(1) == QLatin1String("header") ? headerColumns
                    : found.captured(1) == QLatin1String("line")                 ? lineColumns
                                                                                 : variables;
                const QString key = found.captured(1).isEmpty() ? found.captured(3) : found.captured(2);
                if (!into.contains(key))
                    into.insert(key, QVariant());
            }
        }
    for (const QVariantMap& line : data.lines)
        for (auto it = line.begin(); it != line.end(); ++it)
            if (!lineColumns.value(it.key()).isValid())
                lineColumns.insert(it.key(), it.value());

    QTreeWidgetItem* header = group(QStringLiteral("表头"), BandKind::PageHeader);
    for (auto it = headerColumns.begin(); it != headerColumns.end(); ++it)
        field(header, it.key(), QStringLiteral("header.") + it.key(), it.value());

    QTreeWidgetItem* lines = group(QStringLiteral("明细"), BandKind::Detail);
    field(lines, QStringLiteral("序号"), QStringLiteral("row"), 1);
    for (auto it = lineColumns.begin(); it != lineColumns.end(); ++it)
        field(lines, it.key(), QStringLiteral("line.") + it.key(), it.value());

    QTreeWidgetItem* variablesTop = group(QStringLiteral("变量"), BandKind::Summary);
    for (auto it = variables.begin(); it != variables.end(); ++it)
        field(variablesTop, it.key(), QStringLiteral("vars[\"%1\"]").arg(it.key()), it.value());

    // Sums only of the columns that hold numbers.
    QTreeWidgetItem* sumsTop = group(QStringLiteral("合计"), BandKind::Summary);
    for (auto it = lineColumns.begin(); it != lineColumns.end(); ++it) {
        const QMetaType::Type type = QMetaType::Type(it.value().typeId());
        if (summed.contains(it.key()) || type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong)
            field(sumsTop, it.key(), QStringLiteral("sum(\"%1\")").arg(it.key()), QVariant());
    }

    QTreeWidgetItem* pages = group(QStringLiteral("页码"), BandKind::PageFooter);
    field(pages, QStringLiteral("页码"), QStringLiteral("page"), 1);
    field(pages, QStringLiteral("总页数"), QStringLiteral("pages"), 1);
    field(pages, QStringLiteral("第 n 页 / 共 m 页"), QStringLiteral("\"第 \" + page + \" 页 / 共 \" + pages + \" 页\""),
        QVariant());
    fields_->resizeColumnToContents(0);
}

void TemplateDesigner::useField(const QString& expression, BandKind band)
{
    if (DesignerItem* current = currentItem(); current && current->item().kind == PrintItemKind::Field) {
        PrintItem item = current->item();
        item.text = expression;
        current->setItem(item);
        syncTemplate();
        showProperties();
        return;
    }
    scene_->clearSelection();
    DesignerBand* target = bandOf(band);
    if (IsZero(target->height(), 2))
        bandResized(target, 6);
    PrintItem item;
    item.kind = PrintItemKind::Field;
    item.text = expression;
    item.rect = QRectF(0, 0, 30, std::min(6.0, target->height()));
    auto* g = new DesignerItem(this, item);
    g->setParentItem(target);
    g->setZValue(++nextOrder_);
    target->present_ = true;
    syncTemplate();
    selectGraphic(g);
}

// ---- the property panels -------------------------------------------------------

QWidget* TemplateDesigner::makeItemPanel()
{
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("itemPanel"));
    auto* form = new QFormLayout(w);
    kind_ = new QComboBox(w);
    kind_->addItems(KindNames());
    textLabel_ = new QLabel(QStringLiteral("文本"), w);
    text_ = new QLineEdit(w);
    x_ = MmBox(w, -1000, 2000);
    y_ = MmBox(w, -1000, 2000);
    w_ = MmBox(w, 0, 2000);
    h_ = MmBox(w, 0, 2000);
    itemFont_ = FontBox(w);
    itemFontSize_ = new QDoubleSpinBox(w);
    itemFontSize_->setRange(0, 200);
    itemFontSize_->setDecimals(1);
    itemFontSize_->setSpecialValueText(QStringLiteral("模板字号"));
    bold_ = new QCheckBox(QStringLiteral("粗体"), w);
    hAlign_ = new QComboBox(w);
    hAlign_->addItems({ QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右") });
    vAlign_ = new QComboBox(w);
    vAlign_->addItems({ QStringLiteral("上"), QStringLiteral("中"), QStringLiteral("下") });
    wrap_ = new QCheckBox(QStringLiteral("自动换行"), w);
    format_ = new QLineEdit(w);
    format_->setPlaceholderText(QStringLiteral("如 0.00"));
    frame_ = new QCheckBox(QStringLiteral("边框"), w);
    lineWidth_ = MmBox(w, 0, 10);
    lineWidth_->setDecimals(2);
    lineWidth_->setSingleStep(0.1);
    pictureButton_ = MakeButton(w, QStringLiteral("btnLoadPicture"), QStringLiteral("载入图片..."));

    const QList<std::pair<QWidget*, const char*>> itemNames { { kind_, "kind" }, { text_, "text" }, { x_, "x" }, { y_, "y" },
        { w_, "width" }, { h_, "height" }, { itemFont_, "font" }, { itemFontSize_, "fontSize" }, { bold_, "bold" },
        { hAlign_, "hAlign" }, { vAlign_, "vAlign" }, { wrap_, "wrap" }, { format_, "format" }, { frame_, "frame" },
        { lineWidth_, "lineWidth" } };
    for (const auto& [widget, name] : itemNames)
        widget->setObjectName(QString::fromLatin1(name));

    form->addRow(QStringLiteral("类型"), kind_);
    form->addRow(textLabel_, text_);
    form->addRow(QStringLiteral("左 (x)"), x_);
    form->addRow(QStringLiteral("上 (y)"), y_);
    form->addRow(QStringLiteral("宽"), w_);
    form->addRow(QStringLiteral("高"), h_);
    form->addRow(QStringLiteral("字体"), itemFont_);
    form->addRow(QStringLiteral("字号"), itemFontSize_);
    form->addRow(QString(), bold_);
    form->addRow(QStringLiteral("水平对齐"), hAlign_);
    form->addRow(QStringLiteral("垂直对齐"), vAlign_);
    form->addRow(QString(), wrap_);
    form->addRow(QStringLiteral("数字格式"), format_);
    form->addRow(QString(), frame_);
    form->addRow(QStringLiteral("线宽"), lineWidth_);
    form->addRow(QString(), pictureButton_);

    auto apply = [this] { applyItemProperties(); };
    connect(kind_, &QComboBox::currentIndexChanged, this, apply);
    connect(text_, &QLineEdit::textChanged, this, apply);
    for (QDoubleSpinBox* b : { x_, y_, w_, h_, itemFontSize_, lineWidth_ })
        connect(b, &QDoubleSpinBox::valueChanged, this, apply);
    connect(itemFont_, &QComboBox::currentTextChanged, this, apply);
    for (QCheckBox* b : { bold_, wrap_, frame_ })
        connect(b, &QCheckBox::toggled, this, apply);
    for (QComboBox* c : { hAlign_, vAlign_ })
        connect(c, &QComboBox::currentIndexChanged, this, apply);
    connect(format_, &QLineEdit::textChanged, this, apply);
    connect(pictureButton_, &QPushButton::clicked, this, [this] { choosePicture(); });
    return w;
}

QWidget* TemplateDesigner::makePagePanel()
{
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("pagePanel"));
    auto* form = new QFormLayout(w);
    paper_ = new QComboBox(w);
    for (const Paper& p : Papers())
        paper_->addItem(p.name);
    paper_->addItem(QStringLiteral("自定义"));
    pageW_ = MmBox(w, 20, 2000);
    pageH_ = MmBox(w, 20, 5000);
    orientation_ = new QComboBox(w);
    orientation_->addItems({ QStringLiteral("纵向"), QStringLiteral("横向") });
    marginL_ = MmBox(w, 0, 200);
    marginT_ = MmBox(w, 0, 200);
    marginR_ = MmBox(w, 0, 200);
    marginB_ = MmBox(w, 0, 200);
    pageFont_ = FontBox(w);
    pageFontSize_ = new QDoubleSpinBox(w);
    pageFontSize_->setRange(1, 200);
    pageFontSize_->setDecimals(1);
    linesPerPage_ = new QSpinBox(w);
    linesPerPage_->setRange(0, 1000);
    linesPerPage_->setSpecialValueText(QStringLiteral("排满"));
    columns_ = new QSpinBox(w);
    columns_->setRange(1, 10);

    const QList<std::pair<QWidget*, const char*>> pageNames { { paper_, "paper" }, { pageW_, "pageWidth" },
        { pageH_, "pageHeight" }, { orientation_, "orientation" }, { marginL_, "marginLeft" }, { marginT_, "marginTop" },
        { marginR_, "marginRight" }, { marginB_, "marginBottom" }, { pageFont_, "pageFont" }, { pageFontSize_, "pageFontSize" },
        { linesPerPage_, "linesPerPage" }, { columns_, "columns" } };
    for (const auto& [widget, name] : pageNames)
        widget->setObjectName(QString::fromLatin1(name));

    form->addRow(QStringLiteral("纸张"), paper_);
    form->addRow(QStringLiteral("纸宽"), pageW_);
    form->addRow(QStringLiteral("纸高"), pageH_);
    form->addRow(QStringLiteral("方向"), orientation_);
    form->addRow(QStringLiteral("左边距"), marginL_);
    form->addRow(QStringLiteral("上边距"), marginT_);
    form->addRow(QStringLiteral("右边距"), marginR_);
    form->addRow(QStringLiteral("下边距"), marginB_);
    form->addRow(QStringLiteral("字体"), pageFont_);
    form->addRow(QStringLiteral("字号"), pageFontSize_);
    form->addRow(QStringLiteral("每页行数"), linesPerPage_);
    form->addRow(QStringLiteral("每行并排"), columns_);
    for (BandKind kind : BandOrder()) {
        QDoubleSpinBox* b = MmBox(w, 0, 2000);
        b->setObjectName(QStringLiteral("bandHeight%1").arg(int(kind)));
        bandHeights_ << b;
        form->addRow(BandName(kind) + QStringLiteral("高度"), b);
        connect(b, &QDoubleSpinBox::valueChanged, this, [this, kind](double h) {
            if (!showing_)
                bandResized(bandOf(kind), h);
        });
    }

    connect(paper_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (showing_ || i < 0 || i >= Papers().size())
            return;
        showing_ = true;
        pageW_->setValue(Papers()[i].width);
        pageH_->setValue(Papers()[i].height);
        showing_ = false;
        applyPageProperties();
    });
    auto apply = [this] { applyPageProperties(); };
    for (QDoubleSpinBox* b : { pageW_, pageH_, marginL_, marginT_, marginR_, marginB_, pageFontSize_ })
        connect(b, &QDoubleSpinBox::valueChanged, this, apply);
    connect(orientation_, &QComboBox::currentIndexChanged, this, apply);
    connect(pageFont_, &QComboBox::currentTextChanged, this, apply);
    for (QSpinBox* b : { linesPerPage_, columns_ })
        connect(b, &QSpinBox::valueChanged, this, apply);
    return w;
}

void TemplateDesigner::showProperties()
{
    if (showing_)
        return;
    showing_ = true;
    if (DesignerItem* current = currentItem()) {
        const PrintItem& item = current->item();
        panels_->setCurrentIndex(1);
        kind_->setCurrentIndex(int(item.kind));
        const bool picture = item.kind == PrintItemKind::Picture;
        textLabel_->setText(item.kind == PrintItemKind::Field ? QStringLiteral("表达式")
                : picture                                     ? QStringLiteral("图片表达式")
                                                              : QStringLiteral("文本"));
        text_->setText(picture ? PictureExpression(item.picture) : item.text);
        text_->setPlaceholderText(picture && !PictureImage(item.picture).isNull() ? QStringLiteral("(已载入图片)") : QString());
        x_->setValue(item.rect.x());
        y_->setValue(item.rect.y());
        w_->setValue(item.rect.width());
        h_->setValue(item.rect.height());
        itemFont_->setCurrentText(item.fontFamily);
        itemFontSize_->setValue(item.fontSize);
        bold_->setChecked(item.bold);
        hAlign_->setCurrentIndex(item.align.testFlag(Qt::AlignHCenter) ? 1 : item.align.testFlag(Qt::AlignRight) ? 2 : 0);
        vAlign_->setCurrentIndex(item.align.testFlag(Qt::AlignTop) ? 0 : item.align.testFlag(Qt::AlignBottom) ? 2 : 1);
        wrap_->setChecked(item.wrap);
        format_->setText(item.format);
        frame_->setChecked(item.frame);
        lineWidth_->setValue(item.lineWidth);
        pictureButton_->setVisible(picture);
    } else {
        panels_->setCurrentIndex(0);
        int preset = Papers().size();
        for (int i = 0; i < Papers().size(); ++i)
            if (Equal(Papers()[i].width, t_.pageWidth, 1) && Equal(Papers()[i].height, t_.pageHeight, 1))
                preset = i;
        paper_->setCurrentIndex(preset);
        pageW_->setValue(t_.pageWidth);
        pageH_->setValue(t_.pageHeight);
        orientation_->setCurrentIndex(t_.landscape ? 1 : 0);
        marginL_->setValue(t_.marginLeft);
        marginT_->setValue(t_.marginTop);
        marginR_->setValue(t_.marginRight);
        marginB_->setValue(t_.marginBottom);
        pageFont_->setCurrentText(t_.fontFamily);
        pageFontSize_->setValue(t_.fontSize);
        linesPerPage_->setValue(t_.linesPerPage);
        columns_->setValue(std::max(1, t_.detailColumns));
        for (int i = 0; i < bands_.size(); ++i)
            bandHeights_[i]->setValue(bands_[i]->height());
    }
    showing_ = false;
}

void TemplateDesigner::applyItemProperties()
{
    DesignerItem* current = currentItem();
    if (showing_ || !current)
        return;
    PrintItem item = current->item();
    item.kind = PrintItemKind(std::max(0, kind_->currentIndex()));
    if (item.kind == PrintItemKind::Picture) {
        // An empty expression keeps a loaded picture.
        if (!text_->text().isEmpty() || PictureImage(item.picture).isNull())
            item.picture = text_->text();
    } else {
        item.text = text_->text();
    }
    item.rect = QRectF(x_->value(), y_->value(), w_->value(), h_->value());
    item.fontFamily = itemFont_->currentText().trimmed();
    item.fontSize = itemFontSize_->value();
    item.bold = bold_->isChecked();
    static const Qt::Alignment horizontal[] = { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight };
    static const Qt::Alignment vertical[] = { Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom };
    item.align = horizontal[std::max(0, hAlign_->currentIndex())] | vertical[std::max(0, vAlign_->currentIndex())];
    item.wrap = wrap_->isChecked();
    item.format = format_->text().trimmed();
    item.frame = frame_->isChecked();
    item.lineWidth = lineWidth_->value();
    const bool kindChanged = item.kind != current->item().kind;
    current->setItem(item);
    syncTemplate();
    if (kindChanged)
        showProperties();
}

void TemplateDesigner::applyPageProperties()
{
    if (showing_)
        return;
    t_.pageWidth = pageW_->value();
    t_.pageHeight = pageH_->value();
    t_.landscape = orientation_->currentIndex() == 1;
    t_.marginLeft = marginL_->value();
    t_.marginTop = marginT_->value();
    t_.marginRight = marginR_->value();
    t_.marginBottom = marginB_->value();
    t_.fontFamily = pageFont_->currentText().trimmed();
    t_.fontSize = pageFontSize_->value();
    t_.linesPerPage = linesPerPage_->value();
    t_.detailColumns = columns_->value();
    showing_ = true;
    int preset = Papers().size();
    for (int i = 0; i < Papers().size(); ++i)
        if (Equal(Papers()[i].width, t_.pageWidth, 1) && Equal(Papers()[i].height, t_.pageHeight, 1))
            preset = i;
    paper_->setCurrentIndex(preset);
    showing_ = false;
    layoutBands();
    syncTemplate();
    scene_->update();
}

void TemplateDesigner::choosePicture()
{
    DesignerItem* current = currentItem();
    if (!current)
        return;
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("载入图片"), QString(), QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif)"));
    if (path.isEmpty())
        return;
    const QImage image(path);
    if (image.isNull()) {
        ShowError(this, QStringLiteral("错误:图片无法读取: ") + path);
        return;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    PrintItem item = current->item();
    item.picture = QString::fromLatin1(png.toBase64());
    current->setItem(item);
    syncTemplate();
    showProperties();
}

QList<QWidget*> CreatePrintWindowsForTour(QWidget* parent)
{
    auto* page = new TemplateDesigner(QStringLiteral("销售单"), PrintData {}, parent);
    auto* item = new TemplateDesigner(QStringLiteral("销售单"), PrintData {}, parent);
    item->setObjectName(QStringLiteral("Tfrm_design_item"));
    for (BandKind kind : { BandKind::Detail, BandKind::ColumnHeader, BandKind::PageHeader, BandKind::Title })
        if (QGraphicsItem* g = item->itemGraphic(kind, 0)) {
            item->selectGraphic(g);
            break;
        }
    return { page, item };
}

} // namespace hl
