/*
 * Builds the template designer dialog: a field list, a graphics view of a DesignerScene and a
 * stack of page and item panels, all around the template copy held in t_. The scene draws t_ and
 * writes edits back into it through sync(), which each editing action calls before t_ is read,
 * previewed, exported or stored. showProperties() refills the panels, and the showing_ flag keeps
 * their own edited signals from being applied back into t_ while they are being filled. savedJson_
 * holds the JSON of the last loaded, saved or restored state, and isModified() compares the
 * current JSON against it.
 */
#include "print/templatedesigner.h"

#include "common/appcontext.h"
#include "common/dialogbuttons.h"
#include "common/messages.h"
#include "data/amounts.h"
#include "data/error.h"
#include "print/bandreport.h"
#include "print/designerpanels.h"
#include "print/designerscene.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace hl
{

TemplateDesigner::TemplateDesigner(const QString& name, const PrintData& sample, QWidget* parent)
    : QDialog(parent)
    , sample_(sample)
{
    setWindowTitle(QStringLiteral("设计 - ") + name);
    setObjectName(QStringLiteral("Tfrm_design"));
    // The name is set both before and after loading: if the load fails, t_ still carries the
    // requested name, and after a successful load the name asked for replaces the stored one.
    t_.name = name;
    Guarded(this, [&] { t_ = LoadPrintTemplate(*App().db, name); });
    t_.name = name;

    scene_ = new DesignerScene(t_, this);
    view_ = new QGraphicsView(scene_, this);
    view_->setBackgroundBrush(QColor(0x9a, 0xa0, 0xaa));
    view_->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    view_->setDragMode(QGraphicsView::RubberBandDrag);
    // Key presses are watched on the view and resizes on its viewport; eventFilter handles both.
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    connect(scene_, &QGraphicsScene::selectionChanged, this, [this] { showProperties(); });
    connect(scene_, &DesignerScene::itemsPlaced, this, [this] { showProperties(); });
    // A band height change refreshes the panels only when no single item is selected, so the item
    // panel of a selected item stays as it is.
    connect(scene_, &DesignerScene::bandChanged, this, [this] {
        if (!scene_->currentItem())
            showProperties();
    });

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
        scene_->sync();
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
    // The data 0.0 marks "fit width": setZoom treats any factor of zero or less that way.
    zoom->addItem(QStringLiteral("适合宽度"), 0.0);
    for (int percent : { 50, 75, 100, 150, 200 })
        zoom->addItem(QString::number(percent) + QLatin1Char('%'), percent / 100.0);
    connect(zoom, &QComboBox::currentIndexChanged, this, [this, zoom] { setZoom(zoom->currentData().toDouble()); });
    tools->addLeft(zoom);
    connect(tools->addRight(QStringLiteral("btnClose"), QStringLiteral("关闭")), &QPushButton::clicked, this,
        &TemplateDesigner::reject);

    panels_ = new QStackedWidget(this);
    pagePanel_ = new PagePanel(this);
    itemPanel_ = new ItemPanel(this);
    panels_->addWidget(pagePanel_);
    panels_->addWidget(itemPanel_);
    connect(itemPanel_, &ItemPanel::edited, this, [this] { applyItemProperties(); });
    connect(itemPanel_, &ItemPanel::pictureRequested, this, [this] { choosePicture(); });
    connect(pagePanel_, &PagePanel::edited, this, [this] { applyPageProperties(); });
    connect(pagePanel_, &PagePanel::bandHeightEdited, this, [this](BandKind kind, double h) {
        // While showProperties fills the page panel, its height edits would otherwise resize the
        // bands again from the values just shown.
        if (!showing_)
            scene_->bandResized(scene_->bandOf(kind), h);
    });
    auto* panelScroll = new QScrollArea(this);
    panelScroll->setWidget(panels_);
    panelScroll->setWidgetResizable(true);
    panelScroll->setMinimumWidth(280);

    fields_ = new FieldList(this);
    connect(fields_, &FieldList::fieldChosen, this, &TemplateDesigner::useField);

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

    // The scene is drawn before the field list and panels are filled from it, and savedJson_ is
    // taken last, so a freshly opened template counts as unmodified.
    buildScene();
    fields_->fill(t_, previewData());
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

// ---- the page -----------------------------------------------------------------

void TemplateDesigner::buildScene()
{
    // Clearing the scene drops the selection: the panels stay as they are.
    const bool wasShowing = showing_;
    showing_ = true;
    scene_->build();
    showing_ = wasShowing;
}

QGraphicsScene* TemplateDesigner::scene() const
{
    return scene_;
}

void TemplateDesigner::setZoom(double factor)
{
    zoom_ = factor;
    // Scene units are millimetres; at 96 logical dpi dotsPerMm is 96 / 25.4 ≈ 3.78, so at 100% one
    // millimetre takes about 3.78 pixels.
    const double dotsPerMm = view_->logicalDpiX() / 25.4;
    if (factor <= 0) // as wide as the view
        factor = std::clamp((view_->viewport()->width() - 4) / (scene_->sceneRect().width() * dotsPerMm), 0.25, 4.0);
    view_->setTransform(QTransform::fromScale(factor * dotsPerMm, factor * dotsPerMm));
}

QGraphicsItem* TemplateDesigner::itemGraphic(BandKind kind, int index) const
{
    DesignerBand* band = scene_->bandOf(kind);
    if (!band)
        return nullptr;
    const QList<DesignerItem*> items = scene_->itemsOf(band);
    // An index outside the band's items, negative included, gives nullptr.
    return index >= 0 && index < items.size() ? items[index] : nullptr;
}

QGraphicsItem* TemplateDesigner::bandHandle(BandKind kind) const
{
    return scene_->handleOf(kind);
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
    // While fit width is chosen, each resize of the viewport recomputes the factor.
    if (watched == view_->viewport() && event->type() == QEvent::Resize && zoom_ <= 0)
        setZoom(0);
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift makes an arrow key move ten grid steps instead of one.
        const double step = key->modifiers() & Qt::ShiftModifier ? 10 * designer::kGrid : designer::kGrid;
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
        // With nothing selected nudge returns false and the arrow key is passed on unhandled.
        if (!scene_->nudge(by))
            return QDialog::eventFilter(watched, event);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- tool buttons -------------------------------------------------------------

void TemplateDesigner::addItem(PrintItemKind kind)
{
    // The target band is the current item's band; otherwise Detail if it has height; otherwise the
    // first band with height; otherwise Detail even at zero height.
    DesignerBand* band = nullptr;
    if (DesignerItem* current = scene_->currentItem())
        band = static_cast<DesignerBand*>(current->parentItem());
    if (!band && Greater(scene_->bandOf(BandKind::Detail)->height(), 0, 2))
        band = scene_->bandOf(BandKind::Detail);
    for (DesignerBand* b : scene_->bands())
        if (!band && Greater(b->height(), 0, 2))
            band = b;
    if (!band)
        band = scene_->bandOf(BandKind::Detail);

    PrintItem item;
    item.kind = kind;
    switch (kind) {
    case PrintItemKind::Text:
        item.rect = QRectF(0, 0, 30, 6);
        item.text = QStringLiteral("文本");
        break;
    case PrintItemKind::Field:
        item.rect = QRectF(0, 0, 30, 6);
        item.text = fields_->currentExpression();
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
    // The default width is cut to the band's width, but never below 1 mm: in a 25 mm wide band a
    // 30 mm text becomes 25 mm; in a band of width 0 it becomes 1 mm.
    item.rect.setWidth(std::min(item.rect.width(), std::max(1.0, band->width())));
    DesignerItem* g = scene_->addDesignerItem(band, item);
    // Syncing at once puts the new item into t_, so preview, export and isModified see it.
    scene_->sync();
    selectGraphic(g);
}

void TemplateDesigner::deleteSelected()
{
    const QList<DesignerItem*> items = scene_->selectedDesignerItems();
    if (items.isEmpty())
        return;
    // Deleting the graphics removes them from the scene; the sync that follows drops them from t_.
    for (DesignerItem* item : items)
        delete item;
    scene_->sync();
    showProperties();
}

bool TemplateDesigner::save()
{
    // Drawn changes are written into t_ before it is stored.
    scene_->sync();
    // The stored version, so the next save here checks against this one.
    if (!Guarded(this, [&] { t_.version = SavePrintTemplate(*App().db, t_); }))
        return false;
    // The stored state becomes the reference for isModified.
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
    // As in the constructor, the name asked for replaces whatever name the loaded default carries.
    restored.name = t_.name;
    t_ = restored;
    buildScene();
    showProperties();
    // The restored template counts as unmodified.
    savedJson_ = TemplateToJson(t_);
    return true;
}

bool TemplateDesigner::exportTo(const QString& path)
{
    scene_->sync();
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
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
    // savedJson_ is not updated, so an imported layout that differs from the saved one counts as
    // modified until it is saved.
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
    // Both the Close button and Escape come through here and ask before discarding unsaved edits.
    if (isModified() && !Confirm(this, QStringLiteral("数据已经修改，没有保存，确定关闭吗？")))
        return;
    QDialog::reject();
}

PrintData TemplateDesigner::previewData() const
{
    // The given sample is used when any of its header, lines or variables has content; otherwise
    // the sample data for the template's name.
    if (!sample_.header.isEmpty() || !sample_.lines.isEmpty() || !sample_.variables.isEmpty())
        return sample_;
    return SamplePrintData(t_.name);
}

// ---- the panels ----------------------------------------------------------------

void TemplateDesigner::useField(const QString& expression, BandKind band)
{
    // Choosing a field while one field item is selected rebinds that item instead of adding a new
    // one.
    if (DesignerItem* current = scene_->currentItem(); current && current->item().kind == PrintItemKind::Field) {
        PrintItem item = current->item();
        item.text = expression;
        current->setItem(item);
        scene_->sync();
        showProperties();
        return;
    }
    scene_->clearSelection();
    DesignerBand* target = scene_->bandOf(band);
    // A band of zero height is given 6 mm first so the new item has room; the item is then at most
    // as tall as the band, e.g. 30 × 4 mm in a 4 mm band.
    if (IsZero(target->height(), 2))
        scene_->bandResized(target, 6);
    PrintItem item;
    item.kind = PrintItemKind::Field;
    item.text = expression;
    item.rect = QRectF(0, 0, 30, std::min(6.0, target->height()));
    DesignerItem* g = scene_->addDesignerItem(target, item);
    scene_->sync();
    selectGraphic(g);
}

void TemplateDesigner::showProperties()
{
    // Guards against re-entry: filling a panel emits its edited signals, which would otherwise
    // call back into apply and show again.
    if (showing_)
        return;
    showing_ = true;
    if (DesignerItem* current = scene_->currentItem()) {
        // Index 1 is the item panel and 0 the page panel, in the order they were added to the
        // stack.
        panels_->setCurrentIndex(1);
        itemPanel_->showItem(current->item());
    } else {
        panels_->setCurrentIndex(0);
        QList<double> heights;
        for (DesignerBand* band : scene_->bands())
            heights << band->height();
        pagePanel_->showPage(t_, heights);
    }
    showing_ = false;
}

void TemplateDesigner::applyItemProperties()
{
    DesignerItem* current = scene_->currentItem();
    if (showing_ || !current)
        return;
    const PrintItem item = itemPanel_->read(current->item());
    // The panel is refilled only when the kind changed; other edits leave its fields as they are.
    const bool kindChanged = item.kind != current->item().kind;
    current->setItem(item);
    scene_->sync();
    if (kindChanged)
        showProperties();
}

void TemplateDesigner::applyPageProperties()
{
    if (showing_)
        return;
    // The panel values go into t_ first, then the bands are placed on the new paper and margins,
    // written back into t_ and repainted.
    pagePanel_->read(t_);
    scene_->layoutBands();
    scene_->sync();
    scene_->update();
}

void TemplateDesigner::choosePicture()
{
    DesignerItem* current = scene_->currentItem();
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
    // Whatever the source format, the picture is stored as PNG bytes in Base64 text within the
    // item.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    PrintItem item = current->item();
    item.picture = QString::fromLatin1(png.toBase64());
    current->setItem(item);
    scene_->sync();
    showProperties();
}

QList<QWidget*> CreatePrintWindowsForTour(QWidget* parent)
{
    // Two designers on the same template: the first shows the page panel, the second selects the
    // first item of the first band in the list below that has one, so its item panel shows.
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
