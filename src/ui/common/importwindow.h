#pragma once
// The base of spreadsheet import windows: "打开" chooses a workbook and shows
// its first sheet as it is, a check of its columns, then import steps that
// each run one core call over the rows and report the rows that failed.

#include "data/spreadsheet.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace hl
{

class ButtonRow;
class DataGrid;

class ImportWindow : public QDialog
{
    Q_OBJECT
public:
    struct StepOutcome {
        int done = 0; // rows that went in
        QStringList failures; // one line per refused row
    };
    enum class StepResult { NotRun, SomeFailed, AllDone };

    DataGrid* grid() const { return grid_; }
    QPlainTextEdit* messages() const { return messages_; }
    // True when some row changed the data (the list is to be refreshed).
    bool changed() const { return changed_; }
    bool loaded() const { return loaded_; }

    // "打开": asks for a file and loads it.
    void open();
    // Loads the first worksheet into the grid; false (message shown) when
    // the file cannot be read or its columns do not fit.
    bool loadFile(const QString& path);

protected:
    // `closeName` names the "关闭" button; `layoutText` is the memo that
    // tells the columns the sheet must have.
    ImportWindow(const QString& name, const QString& caption, const QString& closeName, const QString& layoutText,
        int layoutWidth, QWidget* parent);

    // A step's button, enabled while a sheet with rows is loaded.
    QPushButton* addStep(const QString& objectName, const QString& text, const std::function<void()>& run);
    const SheetData& sheet() const { return sheet_; }

    // What the columns lack, as a message; empty when the sheet fits.
    virtual QString checkSheet(const SheetData&) const { return {}; }

    // Runs one core call over the loaded rows under the wait notice. All
    // done: "处理成功：" + verb + count, and "处理成功" shown; otherwise the
    // failures listed (verb + count + "，n行没有" + missed + "：") and the
    // first ten shown as the error. NotRun: no sheet, or the call refused
    // the whole file (its error shown).
    StepResult runStep(
        const QString& waitText, const QString& verb, const QString& missed, const std::function<StepOutcome()>& run);

private:
    void setStepsEnabled(bool on);

    SheetData sheet_;
    bool loaded_ = false;
    bool changed_ = false;
    ButtonRow* buttons_;
    QList<QPushButton*> steps_;
    DataGrid* grid_;
    QPlainTextEdit* layout_;
    QPlainTextEdit* messages_;
};

} // namespace hl
