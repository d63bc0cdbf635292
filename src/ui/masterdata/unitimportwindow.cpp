#include "masterdata/unitimportwindow.h"

#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/sheetpreview.h"
#include "common/messages.h"
#include "masterdata/units.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

UnitImportWindow::UnitImportWindow(const QString& parentCode, const QString& kind, QWidget* parent)
    : QDialog(parent), parentCode_(parentCode), kind_(kind)
{
    setObjectName(QStringLiteral("Tfrm_dwdr"));
    setWindowTitle(QStringLiteral("单位资料导入"));
    setMinimumSize(760, 500);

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
    import_->setEnabled(false);
    buttons->addStretch();
    QPushButton* close = button("Button3", QStringLiteral("关闭"));

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("AdvStringGrid1"));

    layout_ = new QPlainTextEdit(this);
    layout_->setObjectName(QStringLiteral("Memo1"));
    layout_->setReadOnly(true);
    layout_->setPlainText(QStringLiteral("第1行为标题，第2行起每行一个单位：\n"
                                         "B：单位编号（空则取单位ID）\nC：单位名称\nD：联系人\nE：联系电话\n"
                                         "F：单位类型（G供应商、K客户、W委外，也可写名称；空则取%1）\n"
                                         "H：传真号码\nI：手机号码\nJ：单位地址\nA、G两列不读")
                                .arg(UnitKindName(kind_)));
    layout_->setFixedWidth(240);
    messages_ = new QPlainTextEdit(this);
    messages_->setObjectName(QStringLiteral("Memo2"));
    messages_->setReadOnly(true);
    messages_->setMaximumHeight(110);
    messages_->setPlaceholderText(QStringLiteral("导入结果"));

    auto* middle = new QHBoxLayout;
    middle->addWidget(grid_, 1);
    middle->addWidget(layout_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(middle, 1);
    layout->addWidget(messages_);

    connect(open, &QPushButton::clicked, this, &UnitImportWindow::open);
    connect(import_, &QPushButton::clicked, this, &UnitImportWindow::import);
    connect(close, &QPushButton::clicked, this, [this] { imported_ ? accept() : reject(); });
}

void UnitImportWindow::open()
{
    const QString path = ChooseSpreadsheetFile(this);
    if (!path.isEmpty())
        loadFile(path);
}

bool UnitImportWindow::loadFile(const QString& path)
{
    loaded_ = false;
    import_->setEnabled(false);
    messages_->clear();
    SheetData sheet;
    if (!Guarded(this, [&] { sheet = ReadSpreadsheet(path); }))
        return false;
    sheet_ = sheet;
    ShowSheetInGrid(grid_, sheet_);
    const QString missing = CheckUnitSheet(sheet_);
    if (!missing.isEmpty()) {
        messages_->setPlainText(missing);
        ShowError(this, QStringLiteral("错误:") + missing);
        return false;
    }
    messages_->setPlainText(QStringLiteral("%1：%2行数据").arg(QFileInfo(path).fileName()).arg(sheet_.rows.size()));
    loaded_ = true;
    import_->setEnabled(!sheet_.rows.isEmpty());
    return true;
}

void UnitImportWindow::import()
{
    if (!loaded_)
        return;
    UnitImportResult result;
    {
        WaitScope wait(QStringLiteral("正在导入单位资料"));
        Guarded(this, [&] { result = ImportUnits(*App().db, sheet_, parentCode_, kind_); });
    }
    imported_ = imported_ || result.imported() > 0;
    if (result.succeeded()) {
        ShowInfo(this, QStringLiteral("处理成功"));
        accept();
        return;
    }
    const QStringList lines = result.messages();
    messages_->setPlainText(QStringLiteral("导入%1行，%2行没有导入：\n").arg(result.imported()).arg(lines.size())
                            + lines.join(QLatin1Char('\n')));
    ShowError(this, QStringLiteral("错误:") + lines.mid(0, 10).join(QLatin1Char('\n'))
                        + (lines.size() > 10 ? QStringLiteral("\n……") : QString()));
    // What went in stays in; importing again would refuse those rows as repeated names.
    loaded_ = false;
    import_->setEnabled(false);
}

}  // namespace hl
