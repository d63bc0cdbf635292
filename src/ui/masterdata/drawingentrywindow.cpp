/*
 * An entry dialog for one drawing record. It fills its fields from a DrawingForm and lets the user
 * pick the item and the file to store, and saving writes the record and that file together. form()
 * lays the edited fields over the form it was given, so the id, item id and date come through
 * unchanged. saveRecord passes that form and file_ to SaveDrawingWithFile and keeps the returned
 * id.
 */
#include "masterdata/drawingentrywindow.h"

#include "common/appcontext.h"
#include "common/choosers.h"
#include "common/messages.h"
#include "data/database.h"
#include "masterdata/codetree.h"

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

DrawingEntryWindow::DrawingEntryWindow(QWidget* parent, const DrawingForm& form)
    : EntryWindow(QStringLiteral("Tfrm_txkdj"), QStringLiteral("图库处理"), parent), form_(form)
{
    setMinimumSize(460, 420);
    // The wait notice goes before any message is shown.
    setSaveWaitText(QStringLiteral("正在保存请稍候!!!"));

    number_ = textField(QStringLiteral("txmc"));
    number_->setText(form.number);
    name_ = textField(QStringLiteral("wpmc"));
    name_->setText(form.itemName);
    item_ = textField(QStringLiteral("wpid"));
    item_->setReadOnly(true);
    // The save sets the registration date from the server.
    date_ = dateField(QStringLiteral("djrq"));
    // A form with no valid date shows today; the field is read-only and form() never reads it
    // back.
    date_->setDate(form.date.isValid() ? form.date : QDate::currentDate());
    date_->setCalendarPopup(false);
    date_->setReadOnly(true);
    date_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    maker_ = textField(QStringLiteral("zdy"));
    maker_->setText(form.maker);
    node_ = checkField(QStringLiteral("sfxj"), QString());
    // The checkbox shows whether the mark is a group mark, and form() turns it back into a mark
    // with GroupMarkOf.
    node_->setChecked(IsGroupMark(form.mark));
    drawingCode_ = textField(QStringLiteral("txh"));
    drawingCode_->setText(form.drawingCode);
    extension_ = textField(QStringLiteral("kzm"));
    extension_->setText(form.extension);
    status_ = choiceField(QStringLiteral("djlx"), DrawingStatuses());
    // A status that is not in the list makes indexOf return -1, which falls back to the first
    // entry.
    status_->setCurrentIndex(std::max(0, int(DrawingStatuses().indexOf(form.status))));
    fileEdit_ = textField(QStringLiteral("wj"));
    fileEdit_->setReadOnly(true);
    open_ = checkField(QStringLiteral("dk"), QStringLiteral("打开"));
    QWidget* itemRow = withButton(item_, QStringLiteral("xzwp"), QStringLiteral("选择"), [this] { chooseItem(); });
    QWidget* fileRow = withButton(fileEdit_, QStringLiteral("xzwj"), QStringLiteral("..."), [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("选择文件"), QString(),
                                                          QStringLiteral("其他文件 (*.*);;WORD文件 (*.doc);;EXCEL文件 (*.xls)"));
        if (!path.isEmpty())
            takeFile(path);
    });
    // The "打开" checkbox sits in the file row, after the browse button.
    fileRow->layout()->addWidget(open_);

    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    auto* form_layout = new QFormLayout(page);
    form_layout->addRow(QStringLiteral("图号："), number_);
    form_layout->addRow(QStringLiteral("名称："), name_);
    form_layout->addRow(QStringLiteral("物品："), itemRow);
    form_layout->addRow(QStringLiteral("登记日期："), date_);
    form_layout->addRow(QStringLiteral("制单员："), maker_);
    form_layout->addRow(QStringLiteral("下级否："), node_);
    form_layout->addRow(QStringLiteral("图纸代码："), drawingCode_);
    form_layout->addRow(QStringLiteral("扩展名："), extension_);
    form_layout->addRow(QStringLiteral("状态："), status_);
    form_layout->addRow(QStringLiteral("文件："), fileRow);
    tabs->addTab(page, QStringLiteral("图库登记"));
    body()->addWidget(tabs, 1);
    addSaveButton(QStringLiteral("bc"));
    addCancelButton(QStringLiteral("gb"), QStringLiteral("关闭"));

    // Shows the item the form names, or an empty field when it names none.
    showItem();
}

void DrawingEntryWindow::showItem()
{
    // An item id of 0 means no item is linked.
    if (form_.itemId == 0 || !HasApp()) {
        item_->clear();
        return;
    }
    DrawingItem item;
    Guarded(this, [&] { item = DrawingItemOf(*App().db, form_.itemId); });
    // A lookup that does not find the item shows its id as deleted, for example "(已删除的物品 42)".
    item_->setText(item.found ? item.number + QStringLiteral("  ") + item.name : QStringLiteral("(已删除的物品 %1)").arg(form_.itemId));
}

void DrawingEntryWindow::chooseItem()
{
    const std::optional<qint64> id = ChooseItemNode(this);
    if (!id)
        return;
    form_.itemId = *id;
    showItem();
    // The item's name fills the name field only when it is blank, so a name the user typed is
    // kept.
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
    // Picking a file always replaces the extension, but fills the number only when the number
    // field is blank.
    extension_->setText(DrawingExtensionOf(path));
    if (number_->text().trimmed().isEmpty())
        number_->setText(DrawingNumberOf(path));
    // With "打开" checked, the chosen file is also opened in its default program.
    if (open_->isChecked())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

DrawingForm DrawingEntryWindow::form() const
{
    // Starting from form_ keeps the fields this window does not edit, such as the id, item id,
    // date and parent.
    DrawingForm f = form_;
    f.number = number_->text().trimmed();
    f.itemName = name_->text().trimmed();
    f.maker = maker_->text().trimmed();
    f.mark = GroupMarkOf(node_->isChecked());
    f.drawingCode = drawingCode_->text().trimmed();
    f.extension = extension_->text().trimmed();
    f.status = status_->currentText();
    return f;
}

qint64 DrawingEntryWindow::saveRecord()
{
    // The returned id is stored in form_, so a later form() carries it into the next save.
    form_.id = SaveDrawingWithFile(*App().db, App().session, form(), file_);
    return form_.id;
}

}  // namespace hl
