/*
 * A dialog base for spreadsheet imports. "打开" reads a file into sheet_ and shows it in the grid,
 * and checkSheet validates its columns. Step buttons added through addStep are enabled only after
 * a load that succeeds with rows. Steps call runStep, which runs the work under a wait notice,
 * records whether any row went in and writes the result to the message memo. The close button
 * accepts when any step changed data and rejects otherwise, so the caller learns from the result
 * whether to refresh.
 */
#include "common/importwindow.h"

#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/messages.h"
#include "common/sheetpreview.h"

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl
{

ImportWindow::ImportWindow(const QString& name, const QString& caption, const QString& closeName, const QString& layoutText,
    int layoutWidth, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(caption);

    buttons_ = new ButtonRow(this);
    QPushButton* openButton = buttons_->add(QStringLiteral("Button1"), QStringLiteral("打开"));
    QPushButton* close = buttons_->addRight(closeName, QStringLiteral("关闭"));

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("AdvStringGrid1"));
    layout_ = new QPlainTextEdit(this);
    layout_->setObjectName(QStringLiteral("Memo1"));
    layout_->setReadOnly(true);
    layout_->setPlainText(layoutText);
    layout_->setFixedWidth(layoutWidth);
    messages_ = new QPlainTextEdit(this);
    messages_->setObjectName(QStringLiteral("Memo2"));
    messages_->setReadOnly(true);
    messages_->setMaximumHeight(120);

    auto* middle = new QHBoxLayout;
    middle->addWidget(grid_, 1);
    middle->addWidget(layout_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons_);
    layout->addLayout(middle, 1);
    layout->addWidget(new QLabel(QStringLiteral("处理结果"), this));
    layout->addWidget(messages_);

    connect(openButton, &QPushButton::clicked, this, &ImportWindow::open);
    connect(close, &QPushButton::clicked, this, [this] { changed_ ? accept() : reject(); });
}

QPushButton* ImportWindow::addStep(const QString& objectName, const QString& text, const std::function<void()>& run)
{
    QPushButton* b = buttons_->add(objectName, text);
    // Steps start disabled and are enabled only by a successful load with rows.
    b->setEnabled(false);
    connect(b, &QPushButton::clicked, this, run);
    steps_ << b;
    return b;
}

void ImportWindow::setStepsEnabled(bool on)
{
    for (QPushButton* b : std::as_const(steps_))
        b->setEnabled(on);
}

void ImportWindow::open()
{
    const QString path = ChooseSpreadsheetFile(this);
    if (!path.isEmpty())
        loadFile(path);
}

bool ImportWindow::loadFile(const QString& path)
{
    // State is cleared before reading, so a failed load leaves the steps disabled and loaded_
    // false, even after an earlier good file.
    loaded_ = false;
    setStepsEnabled(false);
    messages_->clear();
    SheetData sheet;
    // The file is read into a local: when reading fails, sheet_ and the grid keep the previous
    // file.
    if (!Guarded(this, [&] { sheet = ReadSpreadsheet(path); }))
        return false;
    sheet_ = sheet;
    // The grid shows the sheet before the check, so a sheet with wrong columns stays visible
    // beside the message naming what is missing.
    ShowSheetInGrid(grid_, sheet_);
    if (const QString missing = checkSheet(sheet_); !missing.isEmpty()) {
        messages_->setPlainText(missing);
        ShowError(this, QStringLiteral("错误:") + missing);
        return false;
    }
    messages_->setPlainText(QStringLiteral("%1：%2行数据").arg(QFileInfo(path).fileName()).arg(sheet_.rows.size()));
    loaded_ = true;
    // A sheet with headers but no rows loads, but leaves the steps disabled.
    setStepsEnabled(!sheet_.rows.isEmpty());
    return true;
}

ImportWindow::StepResult ImportWindow::runStep(
    const QString& waitText, const QString& verb, const QString& missed, const std::function<StepOutcome()>& run)
{
    if (!loaded_ || !HasApp())
        return StepResult::NotRun;
    StepOutcome outcome;
    bool ran = false;
    {
        WaitScope wait(waitText);
        ran = Guarded(this, [&] { outcome = run(); });
    }
    if (!ran)
        return StepResult::NotRun; // the whole file refused: nothing went in
    // changed_ only turns on: once a step has put in a row, it stays true even if later steps put
    // in none.
    changed_ = changed_ || outcome.done > 0;
    if (outcome.failures.isEmpty()) {
        messages_->setPlainText(QStringLiteral("处理成功：%1%2行").arg(verb).arg(outcome.done));
        ShowInfo(this, QStringLiteral("处理成功"));
        return StepResult::AllDone;
    }
    const QStringList& lines = outcome.failures;
    messages_->setPlainText(QStringLiteral("%1%2行，%3行没有%4：\n").arg(verb).arg(outcome.done).arg(lines.size()).arg(missed)
        + lines.join(QLatin1Char('\n')));
    // The box lists only the first ten failures; the memo keeps them all. For example, 25 failures
    // show ten lines followed by "……".
    ShowError(this,
        QStringLiteral("错误:") + lines.mid(0, 10).join(QLatin1Char('\n'))
            + (lines.size() > 10 ? QStringLiteral("\n……") : QString()));
    return StepResult::SomeFailed;
}

} // namespace hl
