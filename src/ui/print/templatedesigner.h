#pragma once
// "设计": the visual editor of a print template. Items are dragged on the
// page, their properties edited in a panel, bands resized; the template is
// saved to the database, previewed, restored to the default, exported to
// and imported from a file. The page is a DesignerScene (designerscene.h),
// the panels around it are in designerpanels.h.

#include "reports/printdata.h"
#include "reports/printtemplate.h"

#include <QByteArray>
#include <QDialog>
#include <QList>

class QGraphicsItem;
class QGraphicsScene;
class QGraphicsView;
class QStackedWidget;

namespace hl
{

class DesignerScene;
class FieldList;
class ItemPanel;
class PagePanel;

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
    QGraphicsScene* scene() const;
    // The drawn item `index` of a band (in template order), nullptr when none.
    QGraphicsItem* itemGraphic(BandKind band, int index) const;
    // The bottom edge of a band that the user drags to resize it.
    QGraphicsItem* bandHandle(BandKind band) const;
    // Selects one item alone (nullptr: none, the page's properties show).
    void selectGraphic(QGraphicsItem* item);

    void reject() override;

private:
    void buildScene();
    void setZoom(double factor);
    PrintData previewData() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void showProperties();
    void applyItemProperties();
    void applyPageProperties();
    void useField(const QString& expression, BandKind band);
    void choosePicture();

    PrintTemplate t_;
    PrintData sample_;
    QByteArray savedJson_;
    bool showing_ = false;
    double zoom_ = 1;

    DesignerScene* scene_ = nullptr;
    QGraphicsView* view_ = nullptr;
    FieldList* fields_ = nullptr;
    QStackedWidget* panels_ = nullptr;
    ItemPanel* itemPanel_ = nullptr;
    PagePanel* pagePanel_ = nullptr;
};

// The designer as the screenshot tour shows it.
QList<QWidget*> CreatePrintWindowsForTour(QWidget* parent);

} // namespace hl
