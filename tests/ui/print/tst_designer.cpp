// "设计": items dragged between bands and nudged, bands resized by their edge,
// items added and deleted, saved and read back from the database, exported,
// imported and restored to the shipped default.
#include "app/session.h"
#include "common/messages.h"
#include "data/amounts.h"
#include "print/templatedesigner.h"
#include "reports/printtemplate.h"
#include "security/password.h"
#include "security/users.h"
#include "testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace hl;

namespace
{

// Shared name for the fixture's stored template; it also names a shipped default read in the
// import test.
const QString kName = QStringLiteral("销售单");

PrintItem itemOf(PrintItemKind kind, const QString& text, const QRectF& rect)
{
    PrintItem i;
    i.kind = kind;
    i.text = text;
    i.rect = rect;
    return i;
}

// A header with one caption, a detail row with one field (off the 0.5 mm
// grid, as shipped templates have them), an empty footer.
PrintTemplate fixture()
{
    // Header 20 mm tall with a caption at (10, 5), detail 6 mm with a field at x 0.3, footer 10 mm
    // and empty.
    PrintTemplate t;
    t.name = kName;
    t.bands = { PrintBand {
                    BandKind::PageHeader, 20, { itemOf(PrintItemKind::Text, QStringLiteral("客户："), QRectF(10, 5, 40, 6)) } },
        PrintBand { BandKind::Detail, 6, { itemOf(PrintItemKind::Field, QStringLiteral("line.wp_mc"), QRectF(0.3, 0, 30, 6)) } },
        PrintBand { BandKind::PageFooter, 10, {} } };
    return t;
}

const PrintItem* findItem(const PrintTemplate& t, BandKind kind, const QString& text)
{
    // Returns a pointer into t's band, so it is valid only while t lives unchanged; null when the
    // band is missing or no item's text matches, else the first match.
    if (const PrintBand* b = t.band(kind))
        for (const PrintItem& i : b->items)
            if (i.text == text)
                return &i;
    return nullptr;
}

// A left-button drag on the view, as the mouse gives it.
void drag(QGraphicsView* view, QPoint from, QPoint to)
{
    // Events go straight to the viewport through sendEvent, so the whole drag is handled before
    // this returns.
    QWidget* vp = view->viewport();
    auto send = [vp](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at, vp->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // A move halfway along comes before the final one, so the move handler sees a path and not one
    // jump.
    send(QEvent::MouseMove, from + (to - from) / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    // On release the button is reported as no longer held.
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

double pixelsPerMm(QGraphicsView* view)
{
    // The vertical scale of the view; the tests multiply millimetres by it, so scene units are
    // taken as millimetres.
    return view->transform().m22();
}

QPoint centreOf(QGraphicsView* view, QGraphicsItem* g)
{
    // Scrolling the item into view first makes the mapped point fall inside the viewport where
    // mouse events reach it.
    view->centerOn(g);
    return view->mapFromScene(g->mapToScene(g->boundingRect().center()));
}

} // namespace

class TstDesigner : public QObject
{
    Q_OBJECT
    std::unique_ptr<Database> db;

private slots:
    void initTestCase()
    {
        db = test::fresh();
        MessageLog::setAutoAnswer(true);
        // A session for the first administrator stays open for the whole run and is ended in
        // cleanupTestCase.
        StartSession(*db, LoadSession(*db, SetFirstAdministrator(*db, QStringLiteral("pw"))));
    }
    void cleanupTestCase()
    {
        EndSession();
        db.reset();
    }
    void init()
    {
        // Reset on each test because one test switches the automatic answer to "no".
        MessageLog::setAutoAnswer(true);
        MessageLog::clear();
    }

    void dragIntoAnotherBandAndSave()
    {
        SavePrintTemplate(*db, fixture());
        TemplateDesigner d(kName, PrintData {});
        d.show();
        // Opening a stored template must not count as an edit.
        QVERIFY(!d.isModified());

        // At 200 % a pixel is well under the 0.5 mm grid.
        QComboBox* zoom = d.findChild<QComboBox*>(QStringLiteral("zoom"));
        zoom->setCurrentIndex(zoom->findText(QStringLiteral("200%")));
        QGraphicsItem* caption = d.itemGraphic(BandKind::PageHeader, 0);
        QVERIFY(caption);
        // Drop the caption's top 2 mm below the top of the detail band.
        const double detailTop = d.bandHandle(BandKind::Detail)->y() - 6;
        // The millimetre distance from the caption's top to 2 mm into the detail, in pixels at the
        // current zoom.
        const int dy = qRound((detailTop + 2 - caption->scenePos().y()) * pixelsPerMm(d.view()));
        const QPoint from = centreOf(d.view(), caption);
        drag(d.view(), from, from + QPoint(0, dy));

        QVERIFY(!d.itemGraphic(BandKind::PageHeader, 0));
        const PrintItem* moved = findItem(d.currentTemplate(), BandKind::Detail, QStringLiteral("客户："));
        QVERIFY(moved);
        // The rect is relative to its new band: x stays 10, y becomes 2.
        QCOMPARE(moved->rect, QRectF(10, 2, 40, 6));

        // Arrow keys nudge by the grid.
        QTest::keyClick(d.view(), Qt::Key_Right);
        QTest::keyClick(d.view(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(d.view(), Qt::Key_Up);
        QVERIFY(d.isModified());
        QVERIFY(d.save());
        QCOMPARE(MessageLog::last(), QStringLiteral("保存成功"));
        QVERIFY(!d.isModified());

        const PrintTemplate stored = LoadPrintTemplate(*db, kName);
        // The moved item leaves the header in the stored template too, not only on screen.
        QVERIFY(stored.band(BandKind::PageHeader)->items.isEmpty());
        const PrintItem* saved = findItem(stored, BandKind::Detail, QStringLiteral("客户："));
        QVERIFY(saved);
        QCOMPARE(saved->rect, QRectF(15.5, 1.5, 40, 6));
        QVERIFY(findItem(stored, BandKind::Detail, QStringLiteral("line.wp_mc")));

        // A designer opened later shows what was stored, unchanged.
        TemplateDesigner again(kName, PrintData {});
        // Comparing JSON checks every field at once, band order included.
        QCOMPARE(TemplateToJson(again.currentTemplate()), TemplateToJson(stored));
        QVERIFY(!again.isModified());
    }

    void addDeleteResizeAndCloseGuard()
    {
        SavePrintTemplate(*db, fixture());
        TemplateDesigner d(kName, PrintData {});
        d.show();
        QComboBox* zoom = d.findChild<QComboBox*>(QStringLiteral("zoom"));
        zoom->setCurrentIndex(zoom->findText(QStringLiteral("200%")));
        auto detailItems = [&] { return d.currentTemplate().band(BandKind::Detail)->items; };

        // A click selects without moving an item that is off the grid.
        const QPoint field = centreOf(d.view(), d.itemGraphic(BandKind::Detail, 0));
        // A press and release at one point is a click: it selects but must not snap the item at
        // 0.3 onto the grid.
        drag(d.view(), field, field);
        QVERIFY(d.itemGraphic(BandKind::Detail, 0)->isSelected());
        QCOMPARE(detailItems().first().rect, QRectF(0.3, 0, 30, 6));
        QVERIFY(!d.isModified());

        // A new item joins the band of the selected one; with none selected, the detail.
        d.selectGraphic(d.itemGraphic(BandKind::PageHeader, 0));
        // The new item is appended last in the selected item's band and becomes the selection,
        // which deleteSelected then removes.
        d.addItem(PrintItemKind::Line);
        QCOMPARE(d.currentTemplate().band(BandKind::PageHeader)->items.size(), 2);
        QCOMPARE(d.currentTemplate().band(BandKind::PageHeader)->items.last().kind, PrintItemKind::Line);
        d.deleteSelected();
        QCOMPARE(d.currentTemplate().band(BandKind::PageHeader)->items.size(), 1);
        d.selectGraphic(nullptr);
        d.addItem(PrintItemKind::Box);
        QCOMPARE(detailItems().size(), 2);
        QCOMPARE(detailItems().last().kind, PrintItemKind::Box);
        // The button deletes the box just added, leaving the fixture's field as the only detail
        // item.
        d.findChild<QPushButton*>(QStringLiteral("btnDelete"))->click();
        QCOMPARE(detailItems().size(), 1);
        QCOMPARE(detailItems().first().text, QStringLiteral("line.wp_mc"));

        // The detail's bottom edge dragged 4 mm down: the band grows and the bands below follow.
        QGraphicsItem* edge = d.bandHandle(BandKind::Detail);
        const double footerEdge = d.bandHandle(BandKind::PageFooter)->y();
        const QPoint from = centreOf(d.view(), edge);
        // Dragging the detail's edge 4 mm down takes the band from 6 to 10 mm.
        drag(d.view(), from, from + QPoint(0, qRound(4 * pixelsPerMm(d.view()))));
        QVERIFY(Equal(d.currentTemplate().band(BandKind::Detail)->height, 10, 2));
        QVERIFY(Equal(d.bandHandle(BandKind::PageFooter)->y() - footerEdge, 4, 2));
        QVERIFY(d.save());
        QVERIFY(Equal(LoadPrintTemplate(*db, kName).band(BandKind::Detail)->height, 10, 2));

        // An edge dragged above its band's top leaves an empty band, not a negative one.
        edge->setPos(edge->x(), edge->y() - 100);
        QVERIFY(IsZero(d.currentTemplate().band(BandKind::Detail)->height, 2));

        // Closing with unsaved edits asks; "no" keeps the designer open.
        MessageLog::setAutoAnswer(true, false);
        d.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("数据已经修改，没有保存，确定关闭吗？"));
        QVERIFY(d.isVisible());
        MessageLog::setAutoAnswer(true, true);
        // With "yes" as the answer, reject closes despite the unsaved edits.
        d.reject();
        QVERIFY(!d.isVisible());
    }

    void propertyPanelsEditTheTemplate()
    {
        SavePrintTemplate(*db, fixture());
        TemplateDesigner d(kName, PrintData {});
        // The designer is not shown here; the panels work on the template without a visible view.
        d.selectGraphic(d.itemGraphic(BandKind::Detail, 0));
        QWidget* item = d.findChild<QWidget*>(QStringLiteral("itemPanel"));
        item->findChild<QLineEdit*>(QStringLiteral("text"))->setText(QStringLiteral("line.sub_wpje"));
        item->findChild<QDoubleSpinBox*>(QStringLiteral("width"))->setValue(25);
        // Index 2 of the horizontal list gives right alignment and index 0 of the vertical list
        // top, as the compare below shows.
        item->findChild<QComboBox*>(QStringLiteral("hAlign"))->setCurrentIndex(2);
        item->findChild<QComboBox*>(QStringLiteral("vAlign"))->setCurrentIndex(0);
        item->findChild<QCheckBox*>(QStringLiteral("bold"))->setChecked(true);
        item->findChild<QLineEdit*>(QStringLiteral("format"))->setText(QStringLiteral("#,##0.00"));
        const PrintItem& edited = d.currentTemplate().band(BandKind::Detail)->items.first();
        QCOMPARE(edited.text, QStringLiteral("line.sub_wpje"));
        // Changing the width keeps the x of 0.3, still off the grid.
        QCOMPARE(edited.rect, QRectF(0.3, 0, 25, 6));
        QCOMPARE(edited.align, Qt::AlignRight | Qt::AlignTop);
        QVERIFY(edited.bold);
        QCOMPARE(edited.format, QStringLiteral("#,##0.00"));

        // Without a selection the page's panel shows; a paper choice sets both sizes.
        d.selectGraphic(nullptr);
        QWidget* page = d.findChild<QWidget*>(QStringLiteral("pagePanel"));
        auto* paper = page->findChild<QComboBox*>(QStringLiteral("paper"));
        // Choosing this paper sets width 241 and height 140 together.
        paper->setCurrentIndex(paper->findText(QStringLiteral("连续纸 241×140")));
        page->findChild<QSpinBox*>(QStringLiteral("linesPerPage"))->setValue(3);
        const double footerEdge = d.bandHandle(BandKind::PageFooter)->y();
        // Band height boxes are found by a name ending in the band kind's number; raising the
        // detail from 6 to 8 mm moves the footer's handle by 2.
        page->findChild<QDoubleSpinBox*>(QStringLiteral("bandHeight%1").arg(int(BandKind::Detail)))->setValue(8);
        QVERIFY(Equal(d.bandHandle(BandKind::PageFooter)->y() - footerEdge, 2, 2));
        QVERIFY(d.save());

        const PrintTemplate stored = LoadPrintTemplate(*db, kName);
        QVERIFY(Equal(stored.pageWidth, 241, 2) && Equal(stored.pageHeight, 140, 2));
        QCOMPARE(stored.linesPerPage, 3);
        QVERIFY(Equal(stored.band(BandKind::Detail)->height, 8, 2));
        QCOMPARE(TemplateToJson(stored), TemplateToJson(d.currentTemplate()));
    }

    void exportImportAndRestoreDefault()
    {
        const QString name = QStringLiteral("销售订单");
        const PrintTemplate shipped = DefaultPrintTemplate(name);
        // No template under this name is stored, so the designer shows the shipped default.
        TemplateDesigner d(name, PrintData {});
        // Opening and writing back changes nothing, the order of the bands included.
        QCOMPARE(TemplateToJson(d.currentTemplate()), TemplateToJson(shipped));

        QTemporaryDir dir;
        const QString own = dir.filePath(QStringLiteral("own.json"));
        QVERIFY(d.exportTo(own));
        d.selectGraphic(d.itemGraphic(BandKind::Detail, 0));
        d.deleteSelected();
        QVERIFY(d.isModified());
        // Importing the exported file undoes the deletion and makes the template equal to the
        // default again.
        QVERIFY(d.importFrom(own));
        QCOMPARE(TemplateToJson(d.currentTemplate()), TemplateToJson(shipped));

        // Errors are shown and leave the template as it was.
        const QString bad = dir.filePath(QStringLiteral("bad.json"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a template");
        f.close();
        // Three failures: a file that is not JSON, a missing file, and an export into a missing
        // folder; each logs one error.
        QVERIFY(!d.importFrom(bad));
        QVERIFY(!d.importFrom(dir.filePath(QStringLiteral("missing.json"))));
        QVERIFY(!d.exportTo(dir.filePath(QStringLiteral("no/such/folder/t.json"))));
        const QStringList errors = MessageLog::takeErrors();
        QCOMPARE(errors.size(), 3);
        QCOMPARE(errors.first(), QStringLiteral("错误:模板格式错误"));
        QCOMPARE(TemplateToJson(d.currentTemplate()), TemplateToJson(shipped));

        // Another template's file becomes this template's layout, under this name.
        const PrintTemplate delivery = DefaultPrintTemplate(kName);
        const QString other = dir.filePath(QStringLiteral("other.json"));
        QFile o(other);
        QVERIFY(o.open(QIODevice::WriteOnly));
        o.write(TemplateToJson(delivery));
        o.close();
        // The imported layout keeps this designer's name; with the name swapped back, the stored
        // template equals the other default.
        QVERIFY(d.importFrom(other));
        QCOMPARE(d.currentTemplate().name, name);
        QVERIFY(d.save());
        PrintTemplate stored = LoadPrintTemplate(*db, name);
        stored.name = kName;
        QCOMPARE(TemplateToJson(stored), TemplateToJson(delivery));

        // "恢复默认" asks, removes the stored one and shows the default again.
        d.findChild<QPushButton*>(QStringLiteral("btnDefault"))->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("确定恢复默认模板吗？"));
        QCOMPARE(int(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM hl_print_template WHERE name = ?"), { name })), 0);
        QCOMPARE(TemplateToJson(d.currentTemplate()), TemplateToJson(shipped));
        QVERIFY(!d.isModified());
    }

    void secondDesignerOnTheSameTemplateIsRefused()
    {
        const QString name = QStringLiteral("报损单");
        const QString changed = QStringLiteral("此记录已被其他用户修改，请重新打开后再保存");
        TemplateDesigner first(name, PrintData {});
        // Both designers open the same template before any save, so the second holds the older
        // version.
        TemplateDesigner second(name, PrintData {});

        // The first saves, then saves again on the version its save returned.
        first.selectGraphic(first.itemGraphic(BandKind::Detail, 0));
        first.deleteSelected();
        // The second save uses the version the first save returned, so saving twice from one
        // designer is accepted.
        QVERIFY(first.save());
        first.selectGraphic(first.itemGraphic(BandKind::Detail, 0));
        first.deleteSelected();
        QVERIFY(first.save());
        QVERIFY(MessageLog::takeErrors().isEmpty());
        const QByteArray kept = TemplateToJson(first.currentTemplate());

        // The second opened before those saves: neither its save, nor a save
        // after an import, nor a restore overwrites them.
        QVERIFY(!second.save());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("t.json"));
        QVERIFY(first.exportTo(file));
        QVERIFY(second.importFrom(file));
        QVERIFY(!second.save());
        QVERIFY(!second.restoreDefault());
        const QStringList errors = MessageLog::takeErrors();
        QCOMPARE(errors.size(), 3);
        for (const QString& e : errors)
            QVERIFY2(e.contains(changed), qPrintable(e));
        QCOMPARE(TemplateToJson(LoadPrintTemplate(*db, name)), kept);

        // The first designer still holds the current version, so its restore removes the stored
        // row.
        QVERIFY(first.restoreDefault());
        QCOMPARE(int(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM hl_print_template WHERE name = ?"), { name })), 0);
    }
};

HANLIN_GUI_TEST_MAIN(TstDesigner)
#include "tst_designer.moc"
