#include "masterdata/drawingentrywindow.h"

#include "common/appcontext.h"
#include "common/choosers.h"
#include "common/messages.h"
#include "data/database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace hl {

DrawingEntryWindow::DrawingEntryWindow(QWidget* parent, const DrawingForm& form) : QDialog(parent), form_(form)
{
    setObjectName(QStringLiteral("Tfrm_txkdj"));
    setWindowTitle(QStringLiteral("图库处理"));
    setMinimumSize(460, 420);

    number_ = new QLineEdit(form.number, this);
    number_->setObjectName(QStringLiteral("txmc"));
    name_ = new QLineEdit(form.itemName, this);
    name_->setObjectName(QStringLiteral("wpmc"));
    item_ = new QLineEdit(this);
    item_->setObjectName(QStringLiteral("wpid"));
    item_->setReadOnly(true);
    auto* chooseItem = new QPushButton(QStringLiteral("选择"), this);
    chooseItem->setObjectName(QStringLiteral("xzwp"));
    chooseItem->setAutoDefault(false);
    // The save sets the registration date from the server.
    date_ = new QDateEdit(form.date.isValid() ? form.date : QDate::currentDate(), this);
    date_->setObjectName(QStringLiteral("djrq"));
    date_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date_->setReadOnly(true);
    date_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    maker_ = new QLineEdit(form.maker, this);
    maker_->setObjectName(QStringLiteral("zdy"));
    node_ = new QCheckBox(this);
    node_->setObjectName(QStringLiteral("sfxj"));
    node_->setChecked(form.mark == QLatin1String("*"));
    drawingCode_ = new QLineEdit(form.drawingCode, this);
    drawingCode_->setObjectName(QStringLiteral("txh"));
    extension_ = new QLineEdit(form.extension, this);
    extension_->setObjectName(QStringLiteral("kzm"));
    status_ = new QComboBox(this);
    status_->setObjectName(QStringLiteral("djlx"));
    status_->addItems(DrawingStatuses());
    status_->setCurrentIndex(std::max(0, int(DrawingStatuses().indexOf(form.status))));
    fileEdit_ = new QLineEdit(this);
    fileEdit_->setObjectName(QStringLiteral("wj"));
    fileEdit_->setReadOnly(true);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("xzwj"));
    browse->setAutoDefault(false);
    browse->setFixedWidth(32);
    open_ = new QCheckBox(QStringLiteral("打开"), this);
    open_->setObjectName(QStringLiteral("dk"));

    auto row = [this](QWidget* a, QWidget* b, QWidget* c = nullptr) {
        auto* w = new QWidget(this);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(a, 1);
        h->addWidget(b);
        if (c)
            h->addWidget(c);
        return w;
    };

    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    auto* form_layout = new QFormLayout(page);
    form_layout->addRow(QStringLiteral("图号："), number_);
    form_layout->addRow(QStringLiteral("名称："), name_);
    form_layout->addRow(QStringLiteral("物品："), row(item_, chooseItem));
    form_layout->addRow(QStringLiteral("登记日期："), date_);
    form_layout->addRow(QStringLiteral("制单员："), maker_);
    form_layout->addRow(QStringLiteral("下级否："), node_);
    form_layout->addRow(QStringLiteral("图纸代码："), drawingCode_);
    form_layout->addRow(QStringLiteral("扩展名："), extension_);
    form_layout->addRow(QStringLiteral("状态："), status_);
    form_layout->addRow(QStringLiteral("文件："), row(fileEdit_, browse, open_));
    tabs->addTab(page, QStringLiteral("图库登记"));

    auto* saveButton = new QPushButton(QStringLiteral("保存"), this);
    saveButton->setObjectName(QStringLiteral("bc"));
    saveButton->setAutoDefault(false);
    auto* closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setObjectName(QStringLiteral("gb"));
    closeButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);

    connect(chooseItem, &QPushButton::clicked, this, &DrawingEntryWindow::chooseItem);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("选择文件"), QString(),
                                                          QStringLiteral("其他文件 (*.*);;WORD文件 (*.doc);;EXCEL文件 (*.xls)"));
        if (!path.isEmpty())
            takeFile(path);
    });
    connect(saveButton, &QPushButton::clicked, this, &DrawingEntryWindow::save);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    showItem();
}

void DrawingEntryWindow::showItem()
{
    if (form_.itemId == 0 || !HasApp()) {
        item_->clear();
        return;
    }
    DrawingItem item;
    Guarded(this, [&] { item = DrawingItemOf(*App().db, form_.itemId); });
    item_->setText(item.found ? item.number + QStringLiteral("  ") + item.name : QStringLiteral("(已删除的物品 %1)").arg(form_.itemId));
}

void DrawingEntryWindow::chooseItem()
{
    const std::optional<qint64> id = ChooseItemNode(this);
    if (!id)
        return;
    form_.itemId = *id;
    showItem();
    if (name_->text().trimmed().isEmpty() && HasApp()) {
        DrawingItem item;
        if (Guarded(this, [&] { item = DrawingItemOf(*App().db, *id); }))
            name_->setText(item.name);
    }
}

void DrawingEntryWindow::takeFile(const QString& path)
{
    file_ = path;
    fileEdit_->setText(QDir::toNativeSeparators(path));
    extension_->setText(DrawingExtensionOf(path));
    if (number_->text().trimmed().isEmpty())
        number_->setText(DrawingNumberOf(path));
    if (open_->isChecked())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

DrawingForm DrawingEntryWindow::form() const
{
    DrawingForm f = form_;
    f.number = number_->text().trimmed();
    f.itemName = name_->text().trimmed();
    f.maker = maker_->text().trimmed();
    f.mark = node_->isChecked() ? QStringLiteral("*") : QString();
    f.drawingCode = drawingCode_->text().trimmed();
    f.extension = extension_->text().trimmed();
    f.status = status_->currentText();
    return f;
}

bool DrawingEntryWindow::save()
{
    if (!HasApp())
        return false;
    // The wait notice goes before any message is shown.
    QString failure;
    {
        WaitScope wait(QStringLiteral("正在保存请稍候!!!"));
        try {
            saved_ = SaveDrawingWithFile(*App().db, form(), file_, App().session.name);
        } catch (const Error& e) {
            failure = e.text();
        }
    }
    if (!failure.isEmpty()) {
        ShowError(this, failure);
        return false;
    }
    form_.id = saved_;
    ShowInfo(this, QStringLiteral("保存成功"));
    accept();
    return true;
}

}  // namespace hl
