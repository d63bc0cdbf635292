#include "common/datagrid.h"

#include "common/appcontext.h"
#include "common/messages.h"
#include "data/database.h"
#include "data/spreadsheet.h"

#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

// ---- model -----------------------------------------------------------------

void GridModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    columns_ = columns;
    for (QVariantList& r : rows_)
        while (r.size() < columns_.size())
            r.append(QVariant());
    endResetModel();
}

void GridModel::setRows(const QList<QVariantList>& rows)
{
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

void GridModel::appendRow(const QVariantList& row)
{
    beginInsertRows({}, int(rows_.size()), int(rows_.size()));
    rows_.append(row);
    endInsertRows();
}

void GridModel::removeRowAt(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    endRemoveRows();
}

void GridModel::setRaw(int row, int column, const QVariant& v)
{
    rows_[row][column] = v;
    emit dataChanged(index(row, column), index(row, column));
}

int GridModel::fieldIndex(const QString& field) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString GridModel::displayText(const QVariant& v, int decimals)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    case QMetaType::Double:
    case QMetaType::Float:
        return decimals >= 0 ? QString::number(v.toDouble(), 'f', decimals) : QString::number(v.toDouble(), 'g', 12);
    default:
        return v.toString();
    }
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const GridColumn& c = columns_.at(index.column());
    const QVariant v = rows_.at(index.row()).value(index.column());
    if (c.checkable) {
        if (role == Qt::CheckStateRole)
            return v.toInt() != 0 || v.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return displayText(v, c.decimals);
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole: {
        const int t = v.typeId();
        const bool number = t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong;
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !editable_)
        return false;
    const GridColumn& c = columns_.at(index.column());
    if (c.checkable && role == Qt::CheckStateRole) {
        setRaw(index.row(), index.column(), value.toInt() == Qt::Checked ? 1 : 0);
        return true;
    }
    if (!c.checkable && role == Qt::EditRole) {
        setRaw(index.row(), index.column(), value);
        return true;
    }
    return false;
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < columns_.size())
        return columns_.at(section).caption;
    if (o == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (editable_ && index.isValid()) {
        if (columns_.at(index.column()).checkable)
            f |= Qt::ItemIsUserCheckable;
        else if (!columns_.at(index.column()).field.isEmpty())
            f |= Qt::ItemIsEditable;
    }
    return f;
}

// ---- footer ----------------------------------------------------------------

class GridFooter : public QWidget {
public:
    explicit GridFooter(DataGrid* grid) : QWidget(grid), grid_(grid) { setFixedHeight(fontMetrics().height() + 8); }
    QList<QString> texts;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().alternateBase());
        p.setPen(palette().mid().color());
        p.drawLine(0, 0, width(), 0);
        p.setPen(palette().text().color());
        QHeaderView* h = grid_->view_->horizontalHeader();
        const int offset = grid_->view_->verticalHeader()->width() + grid_->view_->frameWidth();
        for (int c = 0; c < texts.size(); ++c) {
            if (texts.at(c).isEmpty() || h->isSectionHidden(c))
                continue;
            const QRect r(offset + h->sectionViewportPosition(c), 0, h->sectionSize(c) - 4, height());
            p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, texts.at(c));
        }
    }

private:
    DataGrid* grid_;
};

// ---- grid ------------------------------------------------------------------

DataGrid::DataGrid(QWidget* parent) : QWidget(parent), model_(new GridModel(this)), proxy_(new QSortFilterProxyModel(this))
{
    proxy_->setSourceModel(model_);
    proxy_->setSortRole(Qt::EditRole);
    proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    view_ = new QTableView(this);
    view_->setModel(proxy_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setAlternatingRowColors(true);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 8);
    view_->horizontalHeader()->setSectionsMovable(true);
    view_->horizontalHeader()->setHighlightSections(false);
    view_->horizontalHeader()->setSectionsClickable(true);
    view_->horizontalHeader()->setStretchLastSection(true);
    auto* footer = new GridFooter(this);
    footer_ = footer;
    footer_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
    layout->addWidget(footer_);

    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
        // Direction kept per grid: first descending, then alternating.
        view_->sortByColumn(logical, descendingNext_ ? Qt::DescendingOrder : Qt::AscendingOrder);
        descendingNext_ = !descendingNext_;
    });
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, footer_, qOverload<>(&QWidget::update));
    // A hidden column keeps the width the user gave it.
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (size > 0 && logical < model_->columnCount())
            model_->columnsRef()[logical].width = size;
    });
    connect(view_->horizontalHeader(), &QHeaderView::sectionMoved, footer_, qOverload<>(&QWidget::update));
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_, qOverload<>(&QWidget::update));
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) { emit currentRowChanged(cur.isValid() ? modelRowOf(cur.row()) : -1); });
    connect(view_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { emit rowActivated(modelRowOf(i.row())); });
    connect(model_, &QAbstractItemModel::dataChanged, this, &DataGrid::updateFooter);
    connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::updateFooter);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &DataGrid::updateFooter);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &DataGrid::updateFooter);
}

void DataGrid::setColumns(const QList<GridColumn>& columns)
{
    model_->setColumns(columns);
    for (int i = 0; i < columns.size(); ++i) {
        view_->setColumnWidth(i, columns.at(i).width);
        view_->setColumnHidden(i, false);
    }
    updateFooter();
}

void DataGrid::setRows(const QList<QVariantList>& rows) { model_->setRows(rows); }

void DataGrid::setEditable(bool on)
{
    model_->setEditable(on);
    view_->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                              : QAbstractItemView::NoEditTriggers);
}

void DataGrid::load(Database& db, const QString& sql, const QVariantList& values)
{
    Rows r = db.exec(sql, values);
    const QSqlRecord rec = r.query().record();
    QList<int> at;
    for (const GridColumn& c : model_->columns())
        at << rec.indexOf(c.field);
    QList<QVariantList> rows;
    while (r.next()) {
        QVariantList row;
        for (int i : at)
            row << (i >= 0 ? r.value(i) : QVariant());
        rows << row;
    }
    setRows(rows);
}

int DataGrid::rowCount() const { return proxy_->rowCount(); }

int DataGrid::modelRowOf(int viewRow) const
{
    return viewRow < 0 ? -1 : proxy_->mapToSource(proxy_->index(viewRow, 0)).row();
}

int DataGrid::currentRow() const { return modelRowOf(view_->currentIndex().row()); }

void DataGrid::setCurrentRow(int modelRow)
{
    const QModelIndex i = proxy_->mapFromSource(model_->index(modelRow, 0));
    if (i.isValid())
        view_->setCurrentIndex(i);
}

QVariant DataGrid::value(int modelRow, const QString& field) const
{
    const int c = model_->fieldIndex(field);
    if (modelRow < 0 || modelRow >= model_->rowCount() || c < 0)
        return {};
    return model_->raw(modelRow, c);
}

QVariant DataGrid::currentValue(const QString& field) const { return value(currentRow(), field); }

bool DataGrid::locate(const QString& field, const QVariant& v)
{
    const int c = model_->fieldIndex(field);
    if (c < 0)
        return false;
    for (int vr = 0; vr < proxy_->rowCount(); ++vr) {
        const int mr = modelRowOf(vr);
        if (model_->raw(mr, c).toString() == v.toString()) {
            setCurrentRow(mr);
            return true;
        }
    }
    return false;
}

QStringList DataGrid::selectedValues(const QString& field) const
{
    QStringList out;
    const int c = model_->fieldIndex(field);
    if (c < 0)
        return out;
    for (const QModelIndex& i : view_->selectionModel()->selectedRows())
        out << model_->raw(modelRowOf(i.row()), c).toString();
    return out;
}

QString DataGrid::recordPosition() const
{
    const int n = rowCount();
    if (n == 0)
        return QString();
    return QStringLiteral("当前数据：【%1/%2】").arg(view_->currentIndex().row() + 1).arg(n);
}

void DataGrid::setFilter(const QString& field, const QString& text)
{
    filterColumn_ = model_->fieldIndex(field);
    proxy_->setFilterKeyColumn(filterColumn_ < 0 ? 0 : filterColumn_);
    proxy_->setFilterFixedString(filterColumn_ < 0 ? QString() : text);
    updateFooter();
}

void DataGrid::sortBy(const QString& field, Qt::SortOrder order)
{
    const int c = model_->fieldIndex(field);
    if (c >= 0)
        view_->sortByColumn(c, order);
}

void DataGrid::clearSort()
{
    proxy_->sort(-1);
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

QList<int> DataGrid::visualColumns() const
{
    QList<int> out;
    QHeaderView* h = view_->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            out << logical;
    }
    return out;
}

void DataGrid::updateFooter()
{
    auto* footer = static_cast<GridFooter*>(footer_);
    footer->texts.clear();
    bool any = false;
    for (int c = 0; c < model_->columnCount(); ++c) {
        const GridColumn& col = model_->columns().at(c);
        if (!col.sum) {
            footer->texts << QString();
            continue;
        }
        any = true;
        double sum = 0;
        for (int vr = 0; vr < proxy_->rowCount(); ++vr)
            sum += model_->raw(modelRowOf(vr), c).toDouble();
        footer->texts << QString::number(sum, 'f', col.decimals >= 0 ? col.decimals : 2);
    }
    footer_->setVisible(any);
    footer_->update();
}

// ---- settings --------------------------------------------------------------

QList<GridColumnSetting> DataGrid::currentSettings() const
{
    QList<GridColumnSetting> out;
    QHeaderView* h = view_->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        const GridColumn& c = model_->columns().at(logical);
        const bool hidden = h->isSectionHidden(logical);
        out.append({c.field, c.caption, !hidden, hidden || !h->sectionSize(logical) ? c.width : h->sectionSize(logical), c.ime, v});
    }
    return out;
}

void DataGrid::applyColumnSettings(const QList<GridColumnSetting>& settings)
{
    QHeaderView* h = view_->horizontalHeader();
    int nextVisual = 0;
    for (const GridColumnSetting& s : settings) {
        const int logical = model_->fieldIndex(s.field);
        if (logical < 0)
            continue;  // the column is gone from the design
        GridColumn& c = model_->columnsRef()[logical];
        if (!s.caption.isEmpty())
            c.caption = s.caption;
        c.ime = s.ime;
        if (s.width > 0) {
            c.width = s.width;
            view_->setColumnHidden(logical, false);
            view_->setColumnWidth(logical, s.width);
        }
        view_->setColumnHidden(logical, !s.visible);
        h->moveSection(h->visualIndex(logical), std::min(nextVisual++, h->count() - 1));
    }
    emit model_->headerDataChanged(Qt::Horizontal, 0, model_->columnCount() - 1);
    footer_->update();
}

void DataGrid::applySettings(Database& db, const QString& window, const QString& operatorName)
{
    applyColumnSettings(LoadGridSettings(db, window, operatorName));
}

void DataGrid::saveSettings(Database& db, const QString& window, const QString& operatorName) const
{
    SaveGridSettings(db, window, operatorName, currentSettings());
}

// ---- export and print ------------------------------------------------------

void DataGrid::exportToFile(const QString& path) const
{
    if (rowCount() == 0)
        RaiseError(QStringLiteral("空记录不能导入"));
    SheetData sheet;
    const QList<int> cols = visualColumns();
    for (int c : cols)
        sheet.headers << model_->columns().at(c).caption;
    for (int vr = 0; vr < proxy_->rowCount(); ++vr) {
        const int mr = modelRowOf(vr);
        QVariantList row;
        for (int c : cols)
            row << model_->raw(mr, c);
        sheet.rows << row;
    }
    WriteXlsx(path, sheet);
}

bool DataGrid::exportWithDialog(QWidget* parent)
{
    if (rowCount() == 0) {
        ShowInfo(parent, QStringLiteral("空记录不能导入"));
        return false;
    }
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("导出EXCEL"), QString(), QStringLiteral("EXCEL文件 (*.xlsx)"),
                                                nullptr, QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");
    if (QFileInfo::exists(path) && !Confirm(parent, QStringLiteral("此文件已经存在了,覆盖吗？")))
        return false;
    return Guarded(parent, [&] { exportToFile(path); });
}

void DataGrid::render(QPrinter* printer, const QString& title) const
{
    QPainter p;
    if (!p.begin(printer)) {
        // A printer that cannot start (or a PDF file that cannot be written) prints nothing.
        const QString file = printer->outputFileName();
        RaiseError(QStringLiteral("打印失败：") + (file.isEmpty() ? QStringLiteral("打印机无法开始打印") : QStringLiteral("无法写入文件 ") + file));
    }
    // 宋体 where the system has it, otherwise a CJK face of the same kind,
    // so Chinese and Latin text share one baseline.
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(10);
    p.setFont(font);
    const QFontMetrics fm = p.fontMetrics();
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const QRect area(0, 0, page.width(), page.height());
    const int line = fm.height() + fm.height() / 3;
    const QList<int> cols = visualColumns();
    // Column widths scaled to the page width.
    double total = 0;
    for (int c : cols)
        total += std::max(20, view_->columnWidth(c));
    QList<int> widths;
    for (int c : cols)
        widths << int(area.width() * std::max(20, view_->columnWidth(c)) / std::max(1.0, total));

    int y = 0;
    auto header = [&] {
        y = 0;
        p.drawText(QRect(0, y, area.width(), line), Qt::AlignHCenter | Qt::AlignVCenter, title);
        y += 2 * line;  // the title, an empty line
        p.drawText(QRect(0, y, area.width(), line), Qt::AlignHCenter | Qt::AlignVCenter, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        y += line + line / 2;
        int x = 0;
        QFont bold = font;
        bold.setBold(true);
        p.setFont(bold);
        for (int i = 0; i < cols.size(); ++i) {
            p.drawRect(x, y, widths.at(i), line);
            p.drawText(QRect(x + 3, y, widths.at(i) - 6, line), Qt::AlignLeft | Qt::AlignVCenter, model_->columns().at(cols.at(i)).caption);
            x += widths.at(i);
        }
        p.setFont(font);
        y += line;
    };
    header();
    for (int vr = 0; vr < proxy_->rowCount(); ++vr) {
        if (y + line > area.height()) {
            printer->newPage();
            header();
        }
        const int mr = modelRowOf(vr);
        int x = 0;
        for (int i = 0; i < cols.size(); ++i) {
            const GridColumn& c = model_->columns().at(cols.at(i));
            const QVariant v = model_->raw(mr, cols.at(i));
            QString text = c.checkable ? (v.toInt() ? QStringLiteral("√") : QString()) : GridModel::displayText(v, c.decimals);
            const int t = v.typeId();
            const bool number = t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong;
            p.drawRect(x, y, widths.at(i), line);
            p.drawText(QRect(x + 3, y, widths.at(i) - 6, line), (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                       fm.elidedText(text, Qt::ElideRight, widths.at(i) - 6));
            x += widths.at(i);
        }
        y += line;
    }
}

void DataGrid::printToPdf(const QString& path, const QString& title) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageOrientation(QPageLayout::Landscape);
    render(&printer, title);
}

bool DataGrid::printWithPreview(QWidget* parent, const QString& title)
{
    if (rowCount() == 0) {
        ShowInfo(parent, QStringLiteral("没有要打印的记录"));
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    // The workstation's default printer of the parameter window.
    if (HasApp() && !App().printerName.isEmpty() && QPrinterInfo::availablePrinterNames().contains(App().printerName))
        printer.setPrinterName(App().printerName);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("打印预览"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* pr) { Guarded(&preview, [&] { render(pr, title); }); });
    return preview.exec() == QDialog::Accepted;
}

}  // namespace hl
