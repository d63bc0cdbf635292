/*
 * A dialog that loads the drawing files found in a chosen folder as drawings under a fixed target
 * level, tied to an item picked from the item tree. Choosing a folder fills files_ and the visible
 * list, and choosing an item stores its id and shows its number and name. run rescans the folder
 * and loads files_ through LoadDrawingFiles under a wait notice. It then writes the existing
 * numbers, the loaded count and any failure to the memo and to a message.
 */
#include "masterdata/drawingbatchwindow.h"

#include "common/appcontext.h"
#include "common/choosers.h"
#include "common/dialogbuttons.h"
#include "common/messages.h"
#include "masterdata/drawings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

DrawingBatchWindow::DrawingBatchWindow(QWidget* parent, const QString& level) : QDialog(parent), level_(level)
{
    setObjectName(QStringLiteral("Tfrm_tkplsl"));
    setWindowTitle(QStringLiteral("数据批量加载"));
    setMinimumSize(560, 460);

    folderEdit_ = new QLineEdit(this);
    folderEdit_->setObjectName(QStringLiteral("wjj"));
    folderEdit_->setReadOnly(true);
    QPushButton* browse = MakeButton(this, QStringLiteral("xzwjj"), QStringLiteral("..."));
    browse->setFixedWidth(32);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folderEdit_, 1);
    folderRow->addWidget(browse);

    item_ = new QLineEdit(this);
    item_->setObjectName(QStringLiteral("wpid"));
    item_->setReadOnly(true);
    QPushButton* chooseItem = MakeButton(this, QStringLiteral("xzwp"), QStringLiteral("选择"));
    auto* itemRow = new QHBoxLayout;
    itemRow->addWidget(item_, 1);
    itemRow->addWidget(chooseItem);

    auto* target = new QLabel(level, this);
    target->setObjectName(QStringLiteral("mbcc"));
    target->setTextInteractionFlags(Qt::TextSelectableByMouse);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("files"));
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("memo"));
    memo_->setReadOnly(true);
    memo_->setMaximumHeight(120);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("文件夹："), folderRow);
    form->addRow(QStringLiteral("目标层次："), target);
    form->addRow(QStringLiteral("物品："), itemRow);

    auto* buttons = new ButtonRow(this);
    QPushButton* ok = buttons->addRight(QStringLiteral("qd"), QStringLiteral("确定"));
    QPushButton* close = buttons->addRight(QStringLiteral("gb"), QStringLiteral("关闭"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(list_, 1);
    layout->addWidget(memo_);
    layout->addLayout(buttons);

    connect(browse, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("选择文件夹"), folder_);
        if (!dir.isEmpty())
            setFolder(dir);
    });
    connect(chooseItem, &QPushButton::clicked, this, [this] {
        if (const std::optional<qint64> id = ChooseItemNode(this))
            setItem(*id);
    });
    connect(ok, &QPushButton::clicked, this, &DrawingBatchWindow::run);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void DrawingBatchWindow::setFolder(const QString& folder)
{
    folder_ = folder;
    folderEdit_->setText(QDir::toNativeSeparators(folder));
    // files_ holds full paths while the list shows only file names; run loads files_, so the two
    // are always filled together here.
    files_ = DrawingFilesIn(folder);
    list_->clear();
    for (const QString& f : files_)
        list_->addItem(QFileInfo(f).fileName());
}

void DrawingBatchWindow::setItem(qint64 itemId)
{
    // The id is stored before the lookup, so it is kept even when the lookup fails and the field
    // is cleared.
    itemId_ = itemId;
    DrawingItem item;
    if (HasApp())
        Guarded(this, [&] { item = DrawingItemOf(*App().db, itemId); });
    item_->setText(item.found ? item.number + QStringLiteral("  ") + item.name : QString());
}

void DrawingBatchWindow::run()
{
    if (!HasApp())
        return;
    if (folder_.isEmpty()) {
        ShowInfo(this, QStringLiteral("请选择文件夹"));
        return;
    }
    // Rescanning picks up files added or removed since the folder was chosen, so what is loaded
    // matches the list shown.
    setFolder(folder_);  // the folder as it is now
    memo_->clear();
    DrawingBatchResult result;
    QString failure;
    {
        // The wait scope ends before the memo is written or any message is shown.
        WaitScope wait(QStringLiteral("正在处理,请稍候"));
        try {
            // An Error thrown by the load becomes the failure text, and result then stays
            // default-constructed because the assignment never happens.
            result = LoadDrawingFiles(*App().db, App().session, files_, level_, itemId_);
        } catch (const Error& e) {
            failure = e.text();
        }
    }
    for (const QString& name : result.existing)
        memo_->appendPlainText(QStringLiteral("图号已存在：") + name);
    // A thrown error takes precedence over the error the result reports.
    if (failure.isEmpty() && !result.error.isEmpty())
        failure = result.error;
    // The count is written on success, and also on failure when some files were loaded: for
    // example, 3 files loaded before an error gives "已加载 3 个文件" followed by the error message.
    if (failure.isEmpty() || !result.loaded.isEmpty())
        memo_->appendPlainText(QStringLiteral("已加载 %1 个文件").arg(result.loaded.size()));
    if (!failure.isEmpty())
        ShowError(this, failure);
}

}  // namespace hl
