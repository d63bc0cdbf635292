/*
 * Builds the three panels beside the designer's page and copies values between their widgets and
 * the template. ItemPanel and PagePanel fill their widgets inside a showing_ guard, so only the
 * user's own edits emit edited() or bandHeightEdited(); read() copies the widgets back into an
 * item or template. PagePanel keeps its paper combo in step with the page size: picking a preset
 * writes the width and height, and reading the page back reselects the matching preset or the
 * custom entry. FieldList rebuilds a tree of expressions from the sample data and from the Field
 * items the template already has, keeping each leaf's expression and each group's band in
 * Qt::UserRole.
 */
#include "print/designerpanels.h"

#include "common/dialogbuttons.h"
#include "data/amounts.h"
#include "print/designeritems.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>

#include <algorithm>

namespace hl
{

using namespace designer;

namespace
{

// showItem and read turn the combo index into a PrintItemKind and back with plain casts, so this
// list must keep that order and length.
const QStringList& KindNames()
{
    // In the order of PrintItemKind.
    static const QStringList names { QStringLiteral("文本"), QStringLiteral("字段"), QStringLiteral("线"), QStringLiteral("框"),
        QStringLiteral("图片") };
    return names;
}

// A preset paper as the template stores it, in mm; orientation is kept apart, so landscape does
// not swap these numbers here.
struct Paper {
    QString name;
    double width, height;
};
// The combo lists these in this order and then the custom entry, so index Papers().size() always
// means a size that matches no preset.
const QList<Paper>& Papers()
{
    static const QList<Paper> papers { { QStringLiteral("A4"), 210, 297 }, { QStringLiteral("A5"), 148, 210 },
        { QStringLiteral("A3"), 297, 420 }, { QStringLiteral("B5"), 176, 250 }, { QStringLiteral("连续纸 241×140"), 241, 140 },
        { QStringLiteral("连续纸 241×280"), 241, 280 } };
    return papers;
}

// The paper of the template's size; past the list ("自定义") for any other.
int PaperIndex(const PrintTemplate& t)
{
    // Starts at the custom entry's index; e.g. 210×297 matches the first preset and gives 0, while
    // 200×300 matches none and stays at Papers().size().
    int preset = Papers().size();
    for (int i = 0; i < Papers().size(); ++i)
        if (Equal(Papers()[i].width, t.pageWidth, 1) && Equal(Papers()[i].height, t.pageHeight, 1))
            preset = i;
    return preset;
}

// One decimal and a step of kGrid, so the arrow keys move a value by one grid step, the same step
// a drag snaps to.
QDoubleSpinBox* MmBox(QWidget* parent, double min, double max)
{
    auto* b = new QDoubleSpinBox(parent);
    b->setRange(min, max);
    b->setDecimals(1);
    b->setSingleStep(kGrid);
    b->setSuffix(QStringLiteral(" mm"));
    return b;
}

// Editable, so a family the list lacks can still be typed; the panels trim currentText() when they
// read it.
QComboBox* FontBox(QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setEditable(true);
    c->addItem(QString()); // the template's (or the program's) font
    c->addItems(QFontDatabase::families());
    return c;
}

} // namespace

// ---- the item's properties ---------------------------------------------------

ItemPanel::ItemPanel(QWidget* parent)
    : QWidget(parent)
{
    QWidget* w = this;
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
    font_ = FontBox(w);
    fontSize_ = new QDoubleSpinBox(w);
    fontSize_->setRange(0, 200);
    fontSize_->setDecimals(1);
    fontSize_->setSpecialValueText(QStringLiteral("模板字号"));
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

    // These Latin object names stay the same whatever the captions beside the widgets say.
    const QList<std::pair<QWidget*, const char*>> itemNames { { kind_, "kind" }, { text_, "text" }, { x_, "x" }, { y_, "y" },
        { w_, "width" }, { h_, "height" }, { font_, "font" }, { fontSize_, "fontSize" }, { bold_, "bold" },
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
    form->addRow(QStringLiteral("字体"), font_);
    form->addRow(QStringLiteral("字号"), fontSize_);
    form->addRow(QString(), bold_);
    form->addRow(QStringLiteral("水平对齐"), hAlign_);
    form->addRow(QStringLiteral("垂直对齐"), vAlign_);
    form->addRow(QString(), wrap_);
    form->addRow(QStringLiteral("数字格式"), format_);
    form->addRow(QString(), frame_);
    form->addRow(QStringLiteral("线宽"), lineWidth_);
    form->addRow(QString(), pictureButton_);

    // Every widget change goes through changed(), which drops the signals showItem() raises while
    // it fills the widgets; the picture button is passed straight on as pictureRequested(), and
    // loading the picture is left to whoever listens.
    auto apply = [this] { changed(); };
    connect(kind_, &QComboBox::currentIndexChanged, this, apply);
    connect(text_, &QLineEdit::textChanged, this, apply);
    for (QDoubleSpinBox* b : { x_, y_, w_, h_, fontSize_, lineWidth_ })
        connect(b, &QDoubleSpinBox::valueChanged, this, apply);
    connect(font_, &QComboBox::currentTextChanged, this, apply);
    for (QCheckBox* b : { bold_, wrap_, frame_ })
        connect(b, &QCheckBox::toggled, this, apply);
    for (QComboBox* c : { hAlign_, vAlign_ })
        connect(c, &QComboBox::currentIndexChanged, this, apply);
    connect(format_, &QLineEdit::textChanged, this, apply);
    connect(pictureButton_, &QPushButton::clicked, this, &ItemPanel::pictureRequested);
}

// Emits only outside showItem(), so filling the panel never reads as a user edit.
void ItemPanel::changed()
{
    if (!showing_)
        emit edited();
}

// Every setter below fires its widget's change signal; showing_ keeps those from emitting edited()
// until the whole item is shown.
void ItemPanel::showItem(const PrintItem& item)
{
    showing_ = true;
    kind_->setCurrentIndex(int(item.kind));
    const bool picture = item.kind == PrintItemKind::Picture;
    // The one line edit serves three kinds: the printed text, a field's expression, or a picture's
    // expression.
    textLabel_->setText(item.kind == PrintItemKind::Field ? QStringLiteral("表达式")
            : picture                                     ? QStringLiteral("图片表达式")
                                                          : QStringLiteral("文本"));
    // For a picture only the expression part is shown; when the stored picture decodes to an
    // image, the placeholder says so instead of showing the data.
    text_->setText(picture ? PictureExpression(item.picture) : item.text);
    text_->setPlaceholderText(picture && !PictureImage(item.picture).isNull() ? QStringLiteral("(已载入图片)") : QString());
    x_->setValue(item.rect.x());
    y_->setValue(item.rect.y());
    w_->setValue(item.rect.width());
    h_->setValue(item.rect.height());
    font_->setCurrentText(item.fontFamily);
    fontSize_->setValue(item.fontSize);
    bold_->setChecked(item.bold);
    // AlignHCenter gives 1, AlignRight 2, anything else 0 (left); e.g. AlignRight|AlignVCenter
    // shows as 2 and 1.
    hAlign_->setCurrentIndex(item.align.testFlag(Qt::AlignHCenter) ? 1 : item.align.testFlag(Qt::AlignRight) ? 2 : 0);
    // Only an explicit top or bottom flag moves the vertical choice off 1, so an item with no
    // vertical flag shows as centred.
    vAlign_->setCurrentIndex(item.align.testFlag(Qt::AlignTop) ? 0 : item.align.testFlag(Qt::AlignBottom) ? 2 : 1);
    wrap_->setChecked(item.wrap);
    format_->setText(item.format);
    frame_->setChecked(item.frame);
    lineWidth_->setValue(item.lineWidth);
    // The load button is shown only for picture items.
    pictureButton_->setVisible(picture);
    showing_ = false;
}

// Starts from the item passed in, so whatever the panel does not show survives: a picture's data
// when its expression is left empty, and the text of an item switched to picture.
PrintItem ItemPanel::read(PrintItem item) const
{
    // std::max guards against index -1, which a combo reports when nothing is selected.
    item.kind = PrintItemKind(std::max(0, kind_->currentIndex()));
    // A typed expression replaces the picture; an empty one clears it unless the stored picture
    // decodes to an image. E.g. with loaded PNG data and an empty line edit the data stays; with
    // no image, the picture becomes empty.
    if (item.kind == PrintItemKind::Picture) {
        // An empty expression keeps a loaded picture.
        if (!text_->text().isEmpty() || PictureImage(item.picture).isNull())
            item.picture = text_->text();
    } else {
        item.text = text_->text();
    }
    item.rect = QRectF(x_->value(), y_->value(), w_->value(), h_->value());
    item.fontFamily = font_->currentText().trimmed();
    item.fontSize = fontSize_->value();
    item.bold = bold_->isChecked();
    // Index for index with the entries of hAlign_ and vAlign_, so the choices map back to the
    // flags showItem read them from.
    static const Qt::Alignment horizontal[] = { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight };
    static const Qt::Alignment vertical[] = { Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom };
    item.align = horizontal[std::max(0, hAlign_->currentIndex())] | vertical[std::max(0, vAlign_->currentIndex())];
    item.wrap = wrap_->isChecked();
    item.format = format_->text().trimmed();
    item.frame = frame_->isChecked();
    item.lineWidth = lineWidth_->value();
    return item;
}

// ---- the page's properties ---------------------------------------------------

PagePanel::PagePanel(QWidget* parent)
    : QWidget(parent)
{
    QWidget* w = this;
    w->setObjectName(QStringLiteral("pagePanel"));
    auto* form = new QFormLayout(w);
    // Presets first, then the custom entry at index Papers().size().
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
    font_ = FontBox(w);
    fontSize_ = new QDoubleSpinBox(w);
    fontSize_->setRange(1, 200);
    fontSize_->setDecimals(1);
    linesPerPage_ = new QSpinBox(w);
    linesPerPage_->setRange(0, 1000);
    // 0 shows the special text and is stored as 0 lines per page.
    linesPerPage_->setSpecialValueText(QStringLiteral("排满"));
    columns_ = new QSpinBox(w);
    columns_->setRange(1, 10);

    const QList<std::pair<QWidget*, const char*>> pageNames { { paper_, "paper" }, { pageW_, "pageWidth" },
        { pageH_, "pageHeight" }, { orientation_, "orientation" }, { marginL_, "marginLeft" }, { marginT_, "marginTop" },
        { marginR_, "marginRight" }, { marginB_, "marginBottom" }, { font_, "pageFont" }, { fontSize_, "pageFontSize" },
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
    form->addRow(QStringLiteral("字体"), font_);
    form->addRow(QStringLiteral("字号"), fontSize_);
    form->addRow(QStringLiteral("每页行数"), linesPerPage_);
    form->addRow(QStringLiteral("每行并排"), columns_);
    // One height box per BandOrder() entry, so bandHeights_[i] belongs to the i-th kind; showPage
    // must be given its heights in that same order.
    for (BandKind kind : BandOrder()) {
        QDoubleSpinBox* b = MmBox(w, 0, 2000);
        b->setObjectName(QStringLiteral("bandHeight%1").arg(int(kind)));
        bandHeights_ << b;
        form->addRow(BandName(kind) + QStringLiteral("高度"), b);
        // A height edit emits bandHeightEdited() with this box's kind, not edited().
        connect(b, &QDoubleSpinBox::valueChanged, this, [this, kind](double h) {
            if (!showing_)
                emit bandHeightEdited(kind, h);
        });
    }

    // Only a preset writes the size: the custom entry (index past the list) or -1 leaves width and
    // height as they are. The two value changes run under showing_, so one changed() follows
    // instead of two edits.
    connect(paper_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (showing_ || i < 0 || i >= Papers().size())
            return;
        showing_ = true;
        pageW_->setValue(Papers()[i].width);
        pageH_->setValue(Papers()[i].height);
        showing_ = false;
        changed();
    });
    auto apply = [this] { changed(); };
    for (QDoubleSpinBox* b : { pageW_, pageH_, marginL_, marginT_, marginR_, marginB_, fontSize_ })
        connect(b, &QDoubleSpinBox::valueChanged, this, apply);
    connect(orientation_, &QComboBox::currentIndexChanged, this, apply);
    connect(font_, &QComboBox::currentTextChanged, this, apply);
    for (QSpinBox* b : { linesPerPage_, columns_ })
        connect(b, &QSpinBox::valueChanged, this, apply);
}

// Same guard as ItemPanel::changed(), and it is also set while a preset writes the size.
void PagePanel::changed()
{
    if (!showing_)
        emit edited();
}

// setCurrentIndex fires the paper combo's handler; both callers set showing_ first, so that
// handler returns at once and does not overwrite the size just shown or read.
void PagePanel::showPaper(const PrintTemplate& t)
{
    paper_->setCurrentIndex(PaperIndex(t));
}

// showing_ covers every setter here, so showing a page emits neither edited() nor
// bandHeightEdited().
void PagePanel::showPage(const PrintTemplate& t, const QList<double>& bandHeights)
{
    showing_ = true;
    showPaper(t);
    pageW_->setValue(t.pageWidth);
    pageH_->setValue(t.pageHeight);
    orientation_->setCurrentIndex(t.landscape ? 1 : 0);
    marginL_->setValue(t.marginLeft);
    marginT_->setValue(t.marginTop);
    marginR_->setValue(t.marginRight);
    marginB_->setValue(t.marginBottom);
    font_->setCurrentText(t.fontFamily);
    fontSize_->setValue(t.fontSize);
    linesPerPage_->setValue(t.linesPerPage);
    // The columns box starts at 1, so a stored 0 or less shows as 1.
    columns_->setValue(std::max(1, t.detailColumns));
    // Stops at the shorter list; band boxes with no height given keep their old value.
    for (int i = 0; i < bandHeights.size() && i < bandHeights_.size(); ++i)
        bandHeights_[i]->setValue(bandHeights[i]);
    showing_ = false;
}

// Not const: after copying the values it reselects the paper. E.g. typing 148 and 210 into the
// size boxes makes the combo show A5.
void PagePanel::read(PrintTemplate& t)
{
    t.pageWidth = pageW_->value();
    t.pageHeight = pageH_->value();
    t.landscape = orientation_->currentIndex() == 1;
    t.marginLeft = marginL_->value();
    t.marginTop = marginT_->value();
    t.marginRight = marginR_->value();
    t.marginBottom = marginB_->value();
    t.fontFamily = font_->currentText().trimmed();
    t.fontSize = fontSize_->value();
    t.linesPerPage = linesPerPage_->value();
    t.detailColumns = columns_->value();
    showing_ = true;
    showPaper(t);
    showing_ = false;
}

// ---- the field list ----------------------------------------------------------

FieldList::FieldList(QWidget* parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("fields"));
    setHeaderLabels({ QStringLiteral("字段"), QStringLiteral("示例") });
    setToolTip(QStringLiteral("双击: 选中的字段用它, 否则新增一个字段"));
    // Only leaves have a parent; a double click on a group emits nothing. The band is the one
    // stored on the leaf's group.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item->parent())
            emit fieldChosen(item->data(0, Qt::UserRole).toString(), BandKind(item->parent()->data(0, Qt::UserRole).toInt()));
    });
}

QString FieldList::currentExpression() const
{
    // Groups have no parent, so a current group gives an empty expression.
    if (QTreeWidgetItem* f = currentItem(); f && f->parent())
        return f->data(0, Qt::UserRole).toString();
    return {};
}

// Clears first, so each call rebuilds the whole tree; QVariantMap is ordered by key, so within
// each group the fields come in key order.
void FieldList::fill(const PrintTemplate& t, const PrintData& data)
{
    clear();
    // The group stores its band as an int in UserRole, which the double click handler reads back.
    auto group = [&](const QString& caption, BandKind band) {
        auto* top = new QTreeWidgetItem(this, { caption });
        top->setData(0, Qt::UserRole, int(band));
        top->setExpanded(true);
        return top;
    };
    // The leaf stores its expression in UserRole and as its tooltip; the sample column shows the
    // value's toString(), blank for a null QVariant.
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
    // sum("qty") captures qty; used matches header.x and line.x in groups 1 and 2, and
    // vars["name"] with group 1 empty and the name in group 3.
    static const QRegularExpression sums(QStringLiteral("\\bsum\\(\"(\\w+)\"\\)"));
    static const QRegularExpression used(QStringLiteral("\\b(header|line)\\.(\\w+)|vars\\[\"([^\"]+)\"\\]"));
    for (const PrintBand& band : std::as_const(t.bands))
        for (const PrintItem& item : band.items) {
            if (item.kind != PrintItemKind::Field)
                continue;
            for (auto m = sums.globalMatch(item.text); m.hasNext();)
                summed << m.next().captured(1);
            for (auto m = used.globalMatch(item.text); m.hasNext();) {
                const QRegularExpressionMatch found = m.next();
                // An empty group 1 means the vars[...] form, so the name goes among the variables.
                QVariantMap& into = found.captured(1) == QLatin1String("header") ? headerColumns
                    : found.captured(1) == QLatin1String("line")                 ? lineColumns
                                                                                 : variables;
                const QString key = found.captured(1).isEmpty() ? found.captured(3) : found.captured(2);
                // A name the template uses gets a null value only if it is not there yet, so a
                // sample value already present is never replaced.
                if (!into.contains(key))
                    into.insert(key, QVariant());
            }
        }
    // Each line column takes the first valid value any sample line has for it; e.g. when the
    // template uses line.qty and only the second line has qty = 3, the sample shown is 3.
    for (const QVariantMap& line : data.lines)
        for (auto it = line.begin(); it != line.end(); ++it)
            if (!lineColumns.value(it.key()).isValid())
                lineColumns.insert(it.key(), it.value());

    QTreeWidgetItem* header = group(QStringLiteral("表头"), BandKind::PageHeader);
    for (auto it = headerColumns.begin(); it != headerColumns.end(); ++it)
        field(header, it.key(), QStringLiteral("header.") + it.key(), it.value());

    QTreeWidgetItem* lines = group(QStringLiteral("明细"), BandKind::Detail);
    // The row number comes first in the detail group, with 1 as its sample.
    field(lines, QStringLiteral("序号"), QStringLiteral("row"), 1);
    for (auto it = lineColumns.begin(); it != lineColumns.end(); ++it)
        field(lines, it.key(), QStringLiteral("line.") + it.key(), it.value());

    QTreeWidgetItem* variablesTop = group(QStringLiteral("变量"), BandKind::Summary);
    for (auto it = variables.begin(); it != variables.end(); ++it)
        field(variablesTop, it.key(), QStringLiteral("vars[\"%1\"]").arg(it.key()), it.value());

    // Sums only of the columns that hold numbers.
    QTreeWidgetItem* sumsTop = group(QStringLiteral("合计"), BandKind::Summary);
    // A column is offered as a sum when the template already sums it or its sample holds an int,
    // long long or double. A column known only from the template has a null value, so it is
    // offered only when summed; a number kept as a string is not offered.
    for (auto it = lineColumns.begin(); it != lineColumns.end(); ++it) {
        const QMetaType::Type type = QMetaType::Type(it.value().typeId());
        if (summed.contains(it.key()) || type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong)
            field(sumsTop, it.key(), QStringLiteral("sum(\"%1\")").arg(it.key()), QVariant());
    }

    QTreeWidgetItem* pages = group(QStringLiteral("页码"), BandKind::PageFooter);
    field(pages, QStringLiteral("页码"), QStringLiteral("page"), 1);
    field(pages, QStringLiteral("总页数"), QStringLiteral("pages"), 1);
    // A ready-made expression that joins the page number and the page count into one line.
    field(pages, QStringLiteral("第 n 页 / 共 m 页"), QStringLiteral("\"第 \" + page + \" 页 / 共 \" + pages + \" 页\""),
        QVariant());
    // Sizes the field column once, after every group is filled.
    resizeColumnToContents(0);
}

} // namespace hl
