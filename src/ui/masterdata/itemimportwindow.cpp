#include "masterdata/itemimportwindow.h"

#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/sheetpreview.h"
#include "common/messages.h"
#include "masterdata/items.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

ItemImportWindow::ItemImportWindow(const QString& parentCode, QWidget* parent) : QDialog(parent), parentCode_(parentCode)
{
    setObjectName(QStringLiteral("Tfrm_wldrdj"));
    setWindowTitle(QStringLiteral("物料导入"));
    setMinimumSize(780, 520);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* open = button("Button1", QStringLiteral("打开"));
    import_ = button("Button2", QStringLiteral("导入"));
    update_ = button("Button3", QStringLiteral("更新价格"));
    update_->setToolTip(QStringLiteral("按物品编号更新物品名称和采购价"));
    import_->setEnabled(false);
    update_->setEnabled(false);
    buttons->addStretch();
    QPushButton* close = button("Button4", QStringLiteral("关闭"));

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("AdvStringGrid1"));

    layout_ = new QPlainTextEdit(this);
    layout_->setObjectName(QStringLiteral("Memo1"));
    layout_->setReadOnly(true);
    layout_->setPlainText(QStringLiteral("第1行为标题，第2行起每行一个物品，各列依次为：\n") + ItemSheetLayout().join(QLatin1Char('\n')));
    layout_->setFixedWidth(230);

    messages_ = new QListWidget(this);
    messages_->setObjectName(QStringLiteral("lst_messages"));
    messages_->setMaximumHeight(130);

    auto* middle = new QHBoxLayout;
    middle->addWidget(grid_, 1);
    middle->addWidget(layout_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(middle, 1);
    layout->addWidget(new QLabel(QStringLiteral("处理结果"), this));
    layout->addWidget(messages_);

    connect(open, &QPushButton::clicked, this, &ItemImportWindow::open);
    connect(import_, &QPushButton::clicked, this, &ItemImportWindow::import);
    connect(update_, &QPushButton::clicked, this, &ItemImportWindow::updatePrices);
    connect(close, &QPushButton::clicked, this, [this] { changed_ ? accept() : reject(); });
}

void ItemImportWindow::open()
{
    const QString path = ChooseSpreadsheetFile(this);
    if (!path.isEmpty())
        loadFile(path);
}

bool ItemImportWindow::loadFile(const QString& path)
{
    loaded_ = false;
    import_->setEnabled(false);
    update_->setEnabled(false);
    messages_->clear();
    SheetData sheet;
    if (!Guarded(this, [&] { sheet = ReadSpreadsheet(path); }))
        return false;
    sheet_ = sheet;
    ShowSheetInGrid(grid_, sheet_);
    messages_->addItem(QStringLiteral("%1：%2行数据").arg(QFileInfo(path).fileName()).arg(sheet_.rows.size()));
    loaded_ = true;
    import_->setEnabled(true);
    update_->setEnabled(true);
    return true;
}

bool ItemImportWindow::report(const SheetImportResult& result, const QString& done)
{
    messages_->clear();
    if (result.allSucceeded()) {
        messages_->addItem(QStringLiteral("处理成功：%1%2行").arg(done).arg(result.succeeded));
        return true;
    }
    messages_->addItem(QStringLiteral("%1%2行，%3行没有处理：").arg(done).arg(result.succeeded).arg(result.failures.size()));
    QStringList lines;
    for (const SheetRowMessage& m : result.failures) {
        messages_->addItem(m.text());
        lines << m.text();
    }
    ShowError(this, QStringLiteral("错误:") + lines.mid(0, 10).join(QLatin1Char('\n'))
                        + (lines.size() > 10 ? QStringLiteral("\n……") : QString()));
    return false;
}

void ItemImportWindow::import()
{
    if (!loaded_ || !HasApp())
        return;
    SheetImportResult result;
    bool ran = false;
    {
        WaitScope wait(QStringLiteral("正在导入物料资料"));
        ran = Guarded(this, [&] { result = ImportItemsFromSheet(*App().db, sheet_, parentCode_); });
    }
    if (!ran)
        return;  // a bad file: nothing went in
    changed_ = changed_ || result.succeeded > 0;
    if (report(result, QStringLiteral("导入"))) {
        ShowInfo(this, QStringLiteral("处理成功"));
        accept();
        return;
    }
    // What went in stays in; a second run would refuse those rows as repeated numbers.
    import_->setEnabled(false);
}

void ItemImportWindow::updatePrices()
{
    if (!loaded_ || !HasApp())
        return;
    SheetImportResult result;
    bool ran = false;
    {
        WaitScope wait(QStringLiteral("正在更新价格"));
        ran = Guarded(this, [&] { result = UpdateItemsFromSheet(*App().db, sheet_); });
    }
    if (!ran)
        return;
    changed_ = changed_ || result.succeeded > 0;
    if (report(result, QStringLiteral("更新")))
        ShowInfo(this, QStringLiteral("处理成功"));
}

}  // namespace hl
