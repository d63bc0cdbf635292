#pragma once
// The base of the document and order entry windows: a header panel built by
// the window, a line grid with the line arithmetic and the in-grid item
// search, a footer panel, and the button row (save, post, cancel approval,
// delete, row commands, pickers, print menu, "是否新增", close) with the
// browse pop-up; the business unit and the header fields every document
// family shows. It knows no document: a layer per document family (stock
// documents, orders) fills and saves through its core service.
//
// The window is a HostedWindow, so it can sit in a navigation tab; execModal()
// shows the same window as a modal dialog.
//
// Its parts: the columns (entrycolumn.h), the cell editors (entrydelegate.h),
// the in-grid search (quicksearchpopup.h), the button row with the modes'
// and permissions' states (entrybuttons.h); the header panel and its
// standard fields are in entryheader.cpp.

#include "common/hostedwindow.h"
#include "data/documents.h"
#include "masterdata/listquery.h"
#include "print/printing.h"
#include "stock/entrybuttons.h"
#include "stock/entrycolumn.h"
#include "stock/entrydelegate.h"
#include "stock/entryqueries.h"
#include "stock/linemath.h"

#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialog;
class QDoubleSpinBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace hl {

class DataGrid;
class QuickSearchPopup;
struct PickedItem;

enum class EntryMode {
    New,       // tag 0: not saved yet
    Existing,  // tag 1
    View,      // opened to look at: save, post and delete are off
};

enum class BrowseStep { First, Previous, Next, Last };

// The window's own messages; each window sets its wording. An empty text is
// not shown.
struct EntryTexts {
    QString saved = QStringLiteral("保存成功!!!");
    QString posted = QStringLiteral("保存过账成功!!!");
    QString cancelled = QStringLiteral("取消审核成功!!!");
    QString deleteQuestion = QStringLiteral("删除当前单据吗?");
    QString deleted = QStringLiteral("删除成功!!!");
    QString closeQuestion = QStringLiteral("数据已经修改，没有保存，确定关闭吗？");
};

class DocumentEntry : public HostedWindow, private EntryCells {
    Q_OBJECT
public:
    // `name` is the window name (permissions "name_button", grid settings).
    DocumentEntry(const QString& name, const QString& caption, QWidget* parent = nullptr);
    ~DocumentEntry() override;

    // ---- state ----
    EntryMode mode() const { return mode_; }
    int tag() const { return mode_ == EntryMode::New ? 0 : 1; }
    qint64 documentId() const { return documentId_; }
    bool hasUnsavedChanges() const override { return dirty_; }
    // Something was saved, approved or deleted since the window opened.
    bool changedSomething() const { return changed_; }

    // A new document in the window (asks first when edits would be lost).
    bool prepareNew();
    // The document `id`, tag 1; View disables save, post and delete.
    bool openDocument(qint64 id, OpenMode how = OpenMode::Edit);

    // ---- actions (the buttons; tests drive them) ----
    bool save();         // "保存(&S)"
    bool saveAndPost();  // the post button
    bool cancelApproval();
    bool deleteDocument();
    void deleteCurrentLine();
    void insertLine();  // an empty row above the current one
    void browse(BrowseStep step);
    void print(PrintMode mode);
    // "是否新增".
    void setAddNew(bool on);

    // Modal: the window in a dialog until it closes; true when something was
    // saved or deleted. The caller keeps ownership.
    bool execModal(QWidget* parent);

    // ---- lines ----
    DataGrid* grid() const { return grid_; }
    int lineCount() const;
    int currentLine() const;
    void setCurrentLine(int row, const QString& key = QString());
    // Any field of a line: a column's cell, or a value carried with the row.
    QVariant lineValue(int row, const QString& key) const;
    double lineNumber(int row, const QString& key) const { return lineValue(row, key).toDouble(); }
    QString lineText(int row, const QString& key) const { return lineValue(row, key).toString(); }
    void setLineValue(int row, const QString& key, const QVariant& v);
    QVariantMap line(int row) const;
    // Appends a line (values by key) and returns its row.
    int appendLine(const QVariantMap& values = {});
    void setLines(const QList<QVariantMap>& lines);
    void clearLines();
    double lineSum(const QString& key) const;
    // A cell as the user types it: stored, the line arithmetic, then lineEdited().
    void editCell(int row, const QString& key, const QVariant& value);
    // Whether the cell opens an editor when clicked.
    bool lineCellEditable(int row, const QString& key) const { return columnEditable(row, columnOf(key)); }
    // Finishes an open cell editor (before saving, printing, picking).
    void commitEdits();

    // The in-grid item search for the row, as typing does; false when the
    // window refused it (its message shown).
    bool quickSearch(int row, const QString& text);
    DataGrid* quickSearchResults() const;
    bool quickSearchShown() const;
    // Takes result row `resultRow` of the shown search into the searched row.
    void takeQuickSearch(int resultRow);

    // ---- buttons ----
    QPushButton* saveButton() const { return buttons_->save; }
    QPushButton* postButton() const { return buttons_->post; }
    QPushButton* cancelApprovalButton() const { return buttons_->cancelApproval; }
    QPushButton* deleteButton() const { return buttons_->deleteDocument; }
    QPushButton* deleteRowButton() const { return buttons_->deleteRow; }
    QPushButton* insertRowButton() const { return buttons_->insertRow; }
    QPushButton* printButton() const { return buttons_->print; }
    QPushButton* closeButton() const { return buttons_->close; }
    QCheckBox* addNewBox() const { return buttons_->addNew; }
    QMenu* printMenu() const { return printMenu_; }
    QMenu* gridMenu() const { return gridMenu_; }

    // ---- the business unit ----
    qint64 unitId() const { return unit_.id; }
    const EntryUnit& unit() const { return unit_; }
    // "..." or Enter in the unit's name: the chooser "单位登记" of unitKind().
    bool chooseUnit(const QString& search = QString());
    // Takes the unit by id (the chooser, a picker, a test).
    void setUnit(qint64 id);

    // ---- standard header fields: created on first use; the window places them ----
    QLineEdit* unitNameEdit();       // "dw_mc"
    QWidget* unitField();            // the name with its "..."
    QDateEdit* dateEdit();           // "djrq"
    QLineEdit* numberEdit();         // "djbh": empty draws the next number at the save
    QLineEdit* remarkEdit();         // "bz"
    QComboBox* warehouseBox();       // "ckid", by name
    QLineEdit* makerEdit();          // "zdr", shown
    QLineEdit* customerOrderEdit();  // "khddh"
    qint64 warehouseId() const;
    void setWarehouseId(qint64 id);

signals:
    void documentSaved(qint64 id);
    void documentDeleted(qint64 id);

protected:
    // ---- what a document layer provides ----
    // Fills the header for a new document and leaves no lines.
    virtual void newDocument() = 0;
    // Fills header and lines from the stored document.
    virtual void loadDocument(qint64 id) = 0;
    // Window checks before the save ("没有明细记录不能保存?"): false stops it.
    virtual bool checkBeforeSave(bool post) { (void)post; return true; }
    // The one core call of the save (with approval when `post`); the id.
    virtual qint64 saveDocument(bool post) = 0;
    virtual void cancelDocumentApproval(qint64 id) = 0;
    virtual void deleteDocumentRecord(qint64 id) = 0;
    // Ids in browse order.
    virtual QList<qint64> browseList() = 0;
    virtual QString printTemplateName() const { return QString(); }
    virtual PrintData printData() { return {}; }
    // Direct printing may need checks first ("请选择好单位资料").
    virtual bool checkBeforePrint(PrintMode mode) { (void)mode; return true; }

    // ---- hooks of the grid ----
    // The query of the in-grid item search; nothing refuses (the window shows why).
    virtual std::optional<ListQuery> quickSearchQuery(int row, const QString& text);
    // The item chosen for the row (quick search); fills the row.
    virtual void takeItem(int row, qint64 item) = 0;
    // "..." of a picker column.
    virtual void pickCell(int row, const QString& key) { (void)row; (void)key; }
    // After a cell edit and its arithmetic.
    virtual void lineEdited(int row, const QString& key) { (void)row; (void)key; }
    // Whether the cell takes typing (besides the column's flag and the mode).
    virtual bool cellEditable(int row, const QString& key) const { (void)row; (void)key; return true; }
    // Rows that are saved.
    virtual bool lineIncluded(int row) const { (void)row; return true; }
    // For checkBeforeSave: true with a row that is saved, else `message` shown.
    bool requireLines(const QString& message);
    // After the mode changed and the buttons were set: window extras.
    virtual void modeChanged() {}

    // ---- the unit and the header ----
    // Unit kind of the chooser: "K" customers, "G" suppliers; empty: none.
    virtual QString unitKind() const { return QString(); }
    // Whether a typed name with one match is taken without showing the chooser.
    virtual bool chooserTakesSingleMatch() const { return true; }
    // Whether the unit's "..." searches with the typed name (else it lists all).
    virtual bool unitButtonSearches() const { return false; }
    // After a unit was chosen (not when a document is loaded).
    virtual void unitChosen(const EntryUnit& unit) { (void)unit; }
    // Unit shown on the header (name, and what the window shows of it).
    virtual void showUnit(const EntryUnit& unit);
    // A new or loaded document's unit and standard header values into the
    // fields made so far.
    void showHeader(const EntryUnit& unit, const QDate& date, const QString& number, const QString& remark, qint64 warehouse,
        const QString& maker, const QString& customerOrder);
    // The fields made so far into the values; the others keep theirs.
    void readHeader(QDate& date, QString& number, QString& remark, qint64& warehouse, QString& maker, QString& customerOrder) const;
    // Warehouses listed: all, or the operator's authorized ones.
    void setAuthorizedWarehousesOnly(bool on) { authorizedOnly_ = on; }
    // A drop-down of ids: an empty first choice (id 0), then `choices`.
    void fillChoices(QComboBox* box, const QList<EntryChoice>& choices);
    qint64 choiceId(QComboBox* box) const;
    void setChoiceId(QComboBox* box, qint64 id);

    // ---- items in rows ----
    // The row's item: its id and the five item columns.
    void setItemColumns(int row, const PickedItem& item);
    // The item `id` into the row: its columns and note; the item, empty when
    // it cannot be read.
    EntryItem fillItem(int row, qint64 id);
    // Items into `row` and one new row each after it, then an empty row.
    void takeItemsFrom(int row, const QList<qint64>& items);
    // "物品选择" over the unit's items, titled with its name; nothing (after
    // "请选择单位!!!") without a unit.
    QList<qint64> chooseUnitItems();

    // ---- building ----
    void setColumns(const QList<EntryColumn>& columns);
    const QList<EntryColumn>& columns() const { return columns_; }
    // The arithmetic of the lines; a cell of a column with `cell` set runs it.
    void setLineFamily(LineFamily family) { family_ = family; }
    LineFamily lineFamily() const { return family_; }
    // Runs the arithmetic of the line as if `changed` was typed.
    void recalculateLine(int row, LineCell changed);
    // The price and amount formats of parameters 25 and 26.
    LineRounding rounding() const;

    QGridLayout* headerGrid() const { return header_; }
    QGridLayout* footerGrid() const { return footer_; }
    // A caption and a field at (row, column) of the panel (two grid cells each).
    void addHeader(int row, int column, const QString& caption, QWidget* field, int span = 1);
    void addFooter(int row, int column, const QString& caption, QWidget* field, int span = 1);
    // A button on the left of the button row (pickers: "选单", "收款单" ...);
    // protected ones are permissions of their own and off in view mode.
    QPushButton* addPickerButton(const QString& objectName, const QString& text, std::function<void()> onClick,
        bool protect = true);
    // Field factories: the object name, Enter moving on, edits noticed.
    QLineEdit* textField(const QString& name, int maxLength = 0);
    QLineEdit* shownField(const QString& name);
    QDoubleSpinBox* numberField(const QString& name, int decimals);
    QDateEdit* dateField(const QString& name);
    QComboBox* choiceField(const QString& name, const QStringList& items = {}, bool editable = false);
    QCheckBox* checkField(const QString& name, const QString& text);
    QWidget* withButton(QWidget* field, const QString& buttonName, const QString& text, std::function<void()> onClick);
    // Notices edits of a field built otherwise.
    void watchField(QWidget* field);
    template <class W>
    W* watched(W* field)
    {
        watchField(field);
        return field;
    }
    // A header field made on its first use: a window shows only those it places.
    template <class T, class Make>
    static T* once(T*& field, Make make)
    {
        if (!field)
            field = make();
        return field;
    }

    EntryTexts& texts() { return texts_; }
    // Filling fields and lines from the database is not an edit.
    class Filling {
    public:
        explicit Filling(DocumentEntry* w) : w_(w) { ++w_->filling_; }
        ~Filling() { --w_->filling_; }
    private:
        DocumentEntry* w_;
    };
    void markDirty();
    void markClean() { dirty_ = false; }
    // Sets the mode and applies the button states and permissions again.
    void setMode(EntryMode mode);
    // Closes the window (tab or dialog).
    void closeWindow();
    // Buttons enabled by mode and by the operator's permission.
    void applyButtonStates();

    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    int columnOf(const QString& key) const;  // -1 when the key is carried with the row
    bool columnEditable(int row, int column) const;
    // ---- EntryCells: what the cell editors ask ----
    const EntryColumn& cellColumn(int column) const override { return columns_.at(column); }
    bool cellOpens(int row, int column) const override { return columnEditable(row, column); }
    QVariant cellValue(int row, int column) const override;
    void cellTyped(int row, const QString& key, const QVariant& value) override { editCell(row, key, value); }
    void cellPickerPressed(int row, int column) override;
    void searchTyped(int row, const QString& text) override;
    QuickSearchPopup* searchPopup() const override { return popup_; }
    void searchTaken(int resultRow) override { takeQuickSearch(resultRow); }
    bool confirmLeaving();
    bool store(bool post);
    QVariantMap extras(int row) const;
    QVariantList emptyRow() const;
    bool gridKey(QKeyEvent* e);
    bool eventFilter(QObject* watched, QEvent* e) override;
    void fillWarehouses();

    QList<EntryColumn> columns_;
    int extrasColumn_ = -1;
    LineFamily family_ = LineFamily::PlainEntry;
    EntryMode mode_ = EntryMode::New;
    qint64 documentId_ = 0;
    bool dirty_ = false;
    bool changed_ = false;
    int filling_ = 0;
    EntryTexts texts_;
    QDialog* dialog_ = nullptr;  // while shown modally

    QGridLayout* header_;
    QGridLayout* footer_;
    DataGrid* grid_;
    EntryDelegate* delegate_;
    QuickSearchPopup* popup_;
    std::unique_ptr<EntryButtons> buttons_;
    QMenu* printMenu_;
    QMenu* gridMenu_;

    EntryUnit unit_;
    bool authorizedOnly_ = false;
    bool choicesFilled_ = false;
    QLineEdit* unitName_ = nullptr;
    QWidget* unitField_ = nullptr;
    QDateEdit* date_ = nullptr;
    QLineEdit* number_ = nullptr;
    QLineEdit* remark_ = nullptr;
    QComboBox* warehouse_ = nullptr;
    QLineEdit* maker_ = nullptr;
    QLineEdit* customerOrder_ = nullptr;
};

}  // namespace hl
