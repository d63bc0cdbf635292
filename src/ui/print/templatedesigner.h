#pragma once
// "设计": the visual editor of a print template. Items are dragged on the
// page, their properties edited in a panel, bands resized; the template is
// saved to the database, previewed, restored to the default, exported to
// and imported from a file.

#include "reports/printdata.h"
#include "reports/printtemplate.h"

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointF>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGraphicsItem;
class QGraphicsRectItem;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;

namespace hl
{

class BandHandle;
class DesignerBand;
class DesignerItem;

class TemplateDesigner : public QDialog
{
    Q_OBJECT
public:
    // Opens the stored template `name` (the default when none is stored);
    // `sample` feeds the preview (the sample data of the name when empty).
    TemplateDesigner(const QString& name, const PrintData& sample, QWidget* parent = nullptr);
    ~TemplateDesigner() override;

    const PrintTemplate& currentTemplate() const { return t_; }
    // Edits not saved to the database yet.
    bool isModified() const;

    // What the tool buttons do; false when the action failed (its error shown).
    bool save();
    bool restoreDefault();
    bool exportTo(const QString& path);
    bool importFrom(const QString& path);
    void addItem(PrintItemKind kind);
    void deleteSelected();

    QGraphicsView* view() const { return view_; }
    QGraphicsScene* scene() const { return scene_; }
    // The drawn item `index` of a band (in template order), nullptr when none.
    QGraphicsItem* itemGraphic(BandKind band, int index) const;
    // The bottom edge of a band that the user drags to resize it.
    QGraphicsItem* bandHandle(BandKind band) const;
    // Selects one item alone (nullptr: none, the page's properties show).
    void selectGraphic(QGraphicsItem* item);

    void reject() override;

private:
    friend class BandHandle;
    friend class DesignerBand;
    friend class DesignerItem;
    void buildScene();
    void layoutBands();
    void syncTemplate();
    DesignerBand* bandOf(BandKind kind) const;
    DesignerBand* bandAt(double sceneY) const;
    DesignerItem* currentItem() const;
    QList<DesignerItem*> selectedItems() const;
    void dragStarted();
    // After a drag (dropped: snapped to the grid) or a nudge: each moved item
    // joins the band it now lies in.
    void itemsMoved(bool dropped);
    void bandResized(DesignerBand* band, double height);
    void setZoom(double factor);
    PrintData previewData() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QWidget* makeItemPanel();
    QWidget* makePagePanel();
    QTreeWidget* makeFieldList();
    void fillFieldList();
    void showProperties();
    void applyItemProperties();
    void applyPageProperties();
    void useField(const QString& expression, BandKind band);
    void choosePicture();

    PrintTemplate t_;
    PrintData sample_;
    QByteArray savedJson_;
    bool layingOut_ = false;
    bool showing_ = false;
    double zoom_ = 1;
    int nextOrder_ = 0;

    QGraphicsScene* scene_ = nullptr;
    QGraphicsView* view_ = nullptr;
    QGraphicsRectItem* page_ = nullptr;
    QGraphicsRectItem* margins_ = nullptr;
    QList<DesignerBand*> bands_;
    QList<BandHandle*> handles_;
    QList<BandKind> bandOrder_; // as the template had them
    QHash<DesignerItem*, QPointF> pressedAt_; // scene positions when a drag began
    QTreeWidget* fields_ = nullptr;
    QStackedWidget* panels_ = nullptr;

    // Item panel.
    QComboBox* kind_ = nullptr;
    QLabel* textLabel_ = nullptr;
    QLineEdit* text_ = nullptr;
    QDoubleSpinBox* x_ = nullptr;
    QDoubleSpinBox* y_ = nullptr;
    QDoubleSpinBox* w_ = nullptr;
    QDoubleSpinBox* h_ = nullptr;
    QComboBox* itemFont_ = nullptr;
    QDoubleSpinBox* itemFontSize_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QComboBox* hAlign_ = nullptr;
    QComboBox* vAlign_ = nullptr;
    QCheckBox* wrap_ = nullptr;
    QLineEdit* format_ = nullptr;
    QCheckBox* frame_ = nullptr;
    QDoubleSpinBox* lineWidth_ = nullptr;
    QPushButton* pictureButton_ = nullptr;

    // Page panel.
    QComboBox* paper_ = nullptr;
    QDoubleSpinBox* pageW_ = nullptr;
    QDoubleSpinBox* pageH_ = nullptr;
    QComboBox* orientation_ = nullptr;
    QDoubleSpinBox* marginL_ = nullptr;
    QDoubleSpinBox* marginT_ = nullptr;
    QDoubleSpinBox* marginR_ = nullptr;
    QDoubleSpinBox* marginB_ = nullptr;
    QComboBox* pageFont_ = nullptr;
    QDoubleSpinBox* pageFontSize_ = nullptr;
    QSpinBox* linesPerPage_ = nullptr;
    QSpinBox* columns_ = nullptr;
    QList<QDoubleSpinBox*> bandHeights_;
};

// The designer as the screenshot tour shows it.
QList<QWidget*> CreatePrintWindowsForTour(QWidget* parent);

} // namespace hl
