#pragma once
// The panels around the template designer's page: the properties of one
// item, the page's properties with the bands' heights, and the list of the
// fields the sample data offers.

#include "reports/printdata.h"
#include "reports/printtemplate.h"

#include <QTreeWidget>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace hl {

// The properties of one item. Edits emit edited(); showing an item does not.
class ItemPanel : public QWidget {
    Q_OBJECT
public:
    explicit ItemPanel(QWidget* parent);
    void showItem(const PrintItem& item);
    // `item` with the values the panel shows.
    PrintItem read(PrintItem item) const;

signals:
    void edited();
    void pictureRequested();

private:
    void changed();

    bool showing_ = false;
    QComboBox* kind_ = nullptr;
    QLabel* textLabel_ = nullptr;
    QLineEdit* text_ = nullptr;
    QDoubleSpinBox* x_ = nullptr;
    QDoubleSpinBox* y_ = nullptr;
    QDoubleSpinBox* w_ = nullptr;
    QDoubleSpinBox* h_ = nullptr;
    QComboBox* font_ = nullptr;
    QDoubleSpinBox* fontSize_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QComboBox* hAlign_ = nullptr;
    QComboBox* vAlign_ = nullptr;
    QCheckBox* wrap_ = nullptr;
    QLineEdit* format_ = nullptr;
    QCheckBox* frame_ = nullptr;
    QDoubleSpinBox* lineWidth_ = nullptr;
    QPushButton* pictureButton_ = nullptr;
};

// The page's paper, margins, font and layout, and the height of each band.
// Edits emit edited() or bandHeightEdited(); showing a page does not.
class PagePanel : public QWidget {
    Q_OBJECT
public:
    explicit PagePanel(QWidget* parent);
    // The page of `t`; the band heights in page order.
    void showPage(const PrintTemplate& t, const QList<double>& bandHeights);
    // The values shown into `t`; the paper choice then follows the size.
    void read(PrintTemplate& t);

signals:
    void edited();
    void bandHeightEdited(BandKind band, double height);

private:
    void showPaper(const PrintTemplate& t);
    void changed();

    bool showing_ = false;
    QComboBox* paper_ = nullptr;
    QDoubleSpinBox* pageW_ = nullptr;
    QDoubleSpinBox* pageH_ = nullptr;
    QComboBox* orientation_ = nullptr;
    QDoubleSpinBox* marginL_ = nullptr;
    QDoubleSpinBox* marginT_ = nullptr;
    QDoubleSpinBox* marginR_ = nullptr;
    QDoubleSpinBox* marginB_ = nullptr;
    QComboBox* font_ = nullptr;
    QDoubleSpinBox* fontSize_ = nullptr;
    QSpinBox* linesPerPage_ = nullptr;
    QSpinBox* columns_ = nullptr;
    QList<QDoubleSpinBox*> bandHeights_;
};

// The fields a template can print, grouped by where they belong: header
// columns, line columns, variables, sums and page numbers.
class FieldList : public QTreeWidget {
    Q_OBJECT
public:
    explicit FieldList(QWidget* parent);
    // The fields of the sample data and those the template already uses.
    void fill(const PrintTemplate& t, const PrintData& data);
    // The expression of the current field; empty when a group is current.
    QString currentExpression() const;

signals:
    // Double click: the field's expression and the band its group belongs to.
    void fieldChosen(const QString& expression, BandKind band);
};

}  // namespace hl
