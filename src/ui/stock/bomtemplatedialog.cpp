/*
 * Implements the bill-of-materials template choice and the spreadsheet import of issue lines. The
 * upper grid lists products from TemplateProductsQuery for the chosen type and search text. Each
 * change of current product re-explodes that product for one unit into the lower grid. "选择"
 * explodes it again for the entered quantity and keeps the result in chosen_, which
 * ChooseIssueTemplate returns only when the dialog was accepted.
 */
#include "stock/bomtemplatedialog.h"

#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/messages.h"
#include "data/amounts.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

namespace {

// Field names are read as Latin-1 and captions as UTF-8, since the captions are Chinese literals.
GridColumn col(const char* field, const char* caption, int width = 90)
{
    return GridColumn{QString::fromLatin1(field), QString::fromUtf8(caption), width};
}

}  // namespace

BomTemplateDialog::BomTemplateDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_bomqdxx"));
    setWindowTitle(QStringLiteral("物料清单"));
    resize(860, 560);
    type_ = new QComboBox(this);
    type_->setObjectName(QStringLiteral("cb_lx"));
    type_->addItems({QStringLiteral("成品"), QStringLiteral("半成品")});
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("ed_find"));
    QPushButton* find = MakeButton(this, QStringLiteral("btn_find"), QStringLiteral("查询"));
    quantity_ = new QDoubleSpinBox(this);
    quantity_->setObjectName(QStringLiteral("ed_sl"));
    quantity_->setRange(0, 1e9);
    quantity_->setDecimals(4);
    quantity_->setValue(0);

    products_ = new DataGrid(this);
    products_->setObjectName(QStringLiteral("products"));
    products_->setColumns({col("WP_NO", "物品编号", 110), col("WP_MC", "物品名称", 180), col("WP_XH", "型号", 100),
                           col("WP_GG", "规格", 100), col("WP_JLDW", "计量单位", 70), col("ID", "ID", 10)});
    // Index 5 is the ID column, hidden but still read by name through currentValue("ID").
    products_->view()->setColumnHidden(5, true);
    components_ = new DataGrid(this);
    components_->setObjectName(QStringLiteral("components"));
    components_->setColumns({col("wp_no", "物品编号", 130), col("wp_mc", "物品名称", 180), col("wp_xh", "型号", 100),
                             col("wp_gg", "规格", 100), col("wp_jldw", "计量单位", 70), col("djsl", "单件数量", 80),
                             col("kcs", "库存数", 80)});

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("类  型："), this));
    top->addWidget(type_);
    top->addWidget(new QLabel(QStringLiteral("查找："), this));
    top->addWidget(search_, 1);
    top->addWidget(find);
    auto* buttons = new ButtonRow(this);
    buttons->addLeft(new QLabel(QStringLiteral("数量："), this));
    buttons->addLeft(quantity_);
    QPushButton* take = buttons->addRight(QStringLiteral("btn_select"), QStringLiteral("选择"));
    QPushButton* close = buttons->addRight(QStringLiteral("btn_close"), QStringLiteral("关闭"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(products_, 1);
    layout->addWidget(components_, 1);
    layout->addLayout(buttons);

    connect(find, &QPushButton::clicked, this, &BomTemplateDialog::query);
    connect(search_, &QLineEdit::returnPressed, this, &BomTemplateDialog::query);
    // Changing the type re-runs the query at once, keeping the search text.
    connect(type_, &QComboBox::currentIndexChanged, this, &BomTemplateDialog::query);
    connect(products_, &DataGrid::currentRowChanged, this, &BomTemplateDialog::showComponents);
    connect(take, &QPushButton::clicked, this, [this] {
        if (choose())
            accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Initial query, so the upper grid shows the first type's products on opening.
    query();
}

void BomTemplateDialog::query()
{
    const ListQuery q = TemplateProductsQuery(type_->currentText(), search_->text());
    Guarded(this, [&] { products_->load(*App().db, q.sql, q.values); });
    // The lower grid is refreshed after every load, because the current product may have changed
    // or vanished.
    showComponents();
}

void BomTemplateDialog::showComponents()
{
    // A missing ID gives 0 through toLongLong; the lower grid is then cleared with an empty row
    // list.
    const qint64 product = products_->currentValue(QStringLiteral("ID")).toLongLong();
    QList<QVariantList> rows;
    if (product > 0) {
        IssueTemplate t;
        // The explosion uses a quantity of 1, so the lower grid shows per-unit amounts. On failure
        // the method returns, and the previous rows stay.
        if (!Guarded(this, [&] { t = ExplodeIssueTemplate(*App().db, product, 1); }))
            return;
        for (const IssueTemplateLine& l : t.lines)
            rows << QVariantList{QString(2 * (l.level - 1), QLatin1Char(' ')) + l.item.number, l.item.name, l.item.model,
                                 l.item.size, l.item.unit, l.perUnit, l.stock};
    }
    components_->setRows(rows);
}

bool BomTemplateDialog::choose()
{
    const qint64 product = products_->currentValue(QStringLiteral("ID")).toLongLong();
    if (product <= 0) {
        ShowInfo(this, QStringLiteral("请选择物品"));
        return false;
    }
    // The quantity is compared at kQuantityScale. Since the spin box's minimum is 0, this rejects
    // the untouched value 0.
    if (!Greater(quantity_->value(), 0, kQuantityScale)) {
        ShowInfo(this, QStringLiteral("请输入数量"));
        quantity_->setFocus();
        return false;
    }
    // chosen_ is only assigned when the explosion returns, and Guarded's result decides whether
    // the dialog accepts.
    return Guarded(this, [&] { chosen_ = ExplodeIssueTemplate(*App().db, product, quantity_->value()); });
}

std::optional<IssueTemplate> ChooseIssueTemplate(QWidget* parent)
{
    BomTemplateDialog dlg(parent);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.chosen();
}

std::optional<IssueImport> ImportIssueLines(QWidget* parent, const QString& path)
{
    QString file = path;
    // A given path skips the file dialog; a cancelled dialog leaves file empty and ends in
    // nullopt.
    if (file.isEmpty())
        file = QFileDialog::getOpenFileName(parent, QStringLiteral("导入"), QString(), QStringLiteral("Excel文件 (*.xlsx *.xls)"));
    if (file.isEmpty())
        return std::nullopt;
    IssueImport imp;
    if (!Guarded(parent, [&] { imp = IssueLinesFromSpreadsheet(*App().db, file); }))
        return std::nullopt;
    // Skipped rows are listed one per line, but the import is still returned with the lines that
    // were read.
    if (!imp.skipped.isEmpty())
        ShowInfo(parent, QStringLiteral("以下行没有导入：\n") + imp.skipped.join(QLatin1Char('\n')));
    return imp;
}

}  // namespace hl
