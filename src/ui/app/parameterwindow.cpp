/*
 * A modal dialog that shows the stored parameters on four tabs and writes them back. It reads two
 * keys, ime and col1, from the system ini file, and loads a ParameterSet from the database into
 * two grids and a pair of radio buttons. Grid rows are matched to the loaded_ lists by position.
 * save() rebuilds the set from loaded_, overwrites it with what the user entered, writes the ini
 * keys and then the parameters, and reloads loaded_ so the next save starts from what was stored.
 */
#include "app/parameterwindow.h"

#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/messages.h"
#include "data/inifile.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

namespace {

const QString kSection = QStringLiteral("system");
const QString kMovingAverage = QStringLiteral("移动加权平均法");
const QString kFixedCost = QStringLiteral("设定成本");

// Keeps a column of an editable grid read-only.
class ReadOnlyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Returning no editor means a cell in this column can never be edited, even though the grid
    // itself is editable.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};

// Commits an open cell editor before the rows are read.
void postEdit(DataGrid* grid)
{
    // Moving the current index away and back makes the view commit and close any open editor, so
    // its typed text reaches the model. The original cell is then current again.
    QTableView* v = grid->view();
    const QModelIndex current = v->currentIndex();
    v->setCurrentIndex(QModelIndex());
    v->setCurrentIndex(current);
}

// Every key this dialog uses lives in the "system" section of the file at SysFilePath().
QString readKey(const QString& key) { return IniFile::read(kSection, key, SysFilePath()); }

}  // namespace

ParameterWindow::ParameterWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_cssz"));
    setWindowTitle(QStringLiteral("参数设置"));
    setMinimumSize(560, 440);

    tabs_ = new QTabWidget(this);

    // 成本核算
    auto* costPage = new QWidget(tabs_);
    auto* costGroup = new QGroupBox(QStringLiteral("成本核算"), costPage);
    fixedCost_ = new QRadioButton(kFixedCost, costGroup);
    fixedCost_->setObjectName(QStringLiteral("sdcb"));
    movingAverage_ = new QRadioButton(kMovingAverage, costGroup);
    movingAverage_->setObjectName(QStringLiteral("ydjq"));
    auto* costLayout = new QVBoxLayout(costGroup);
    costLayout->addWidget(fixedCost_);
    costLayout->addWidget(movingAverage_);
    ime_ = new QComboBox(costPage);
    ime_->setObjectName(QStringLiteral("ime"));
    ime_->setMinimumWidth(220);
    auto* imeForm = new QFormLayout;
    imeForm->addRow(QStringLiteral("输入法设置："), ime_);
    auto* costPageLayout = new QVBoxLayout(costPage);
    costPageLayout->addWidget(costGroup);
    costPageLayout->addLayout(imeForm);
    costPageLayout->addStretch();
    tabs_->addTab(costPage, QStringLiteral("成本核算"));

    // 其他: switches, only the check can change.
    switches_ = new DataGrid(tabs_);
    switches_->setObjectName(QStringLiteral("switches"));
    switches_->setColumns({GridColumn{QStringLiteral("SM1"), QStringLiteral("说明"), 380},
                           GridColumn{QStringLiteral("value1"), QStringLiteral("选择"), 60, false, false, true}});
    switches_->setEditable(true);
    // Without edit triggers no cell editor opens on this grid, even though it is set editable.
    switches_->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabs_->addTab(switches_, QStringLiteral("其他"));

    // 系统参数: valued parameters, the description stays as it is.
    values_ = new DataGrid(tabs_);
    values_->setObjectName(QStringLiteral("values"));
    values_->setColumns({GridColumn{QStringLiteral("SM1"), QStringLiteral("说明"), 320},
                         GridColumn{QStringLiteral("defvalue"), QStringLiteral("格式"), 160}});
    values_->setEditable(true);
    // The view is the delegate's parent, so the delegate is deleted along with it.
    values_->view()->setItemDelegateForColumn(0, new ReadOnlyDelegate(values_->view()));
    tabs_->addTab(values_, QStringLiteral("系统参数"));

    // 默认打印设置
    auto* printPage = new QWidget(tabs_);
    printer_ = new QComboBox(printPage);
    printer_->setObjectName(QStringLiteral("col1"));
    printer_->setMinimumWidth(260);
    auto* printForm = new QFormLayout;
    printForm->addRow(QStringLiteral("默认打印机："), printer_);
    auto* printLayout = new QVBoxLayout(printPage);
    printLayout->addLayout(printForm);
    printLayout->addStretch();
    tabs_->addTab(printPage, QStringLiteral("默认打印设置"));

    auto* buttons = new ButtonRow(this);
    QPushButton* save = buttons->addRight(QStringLiteral("bc"), QStringLiteral("保存"));
    QPushButton* close = buttons->addRight(QStringLiteral("gb"), QStringLiteral("关闭"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);

    connect(save, &QPushButton::clicked, this, &ParameterWindow::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Linux has no list of installed input methods: the stored name is kept
    // as it is, and the empty entry clears it.
    const QString ime = readKey(QStringLiteral("ime"));
    // Without a context the dialog is still built, but nothing is loaded from the database.
    if (HasApp())
        App().imeName = ime;
    ime_->addItem(QString());
    if (!ime.isEmpty())
        ime_->addItem(ime);
    // When no name is stored, findText of the empty text finds the empty entry at index 0, so that
    // entry is selected.
    ime_->setCurrentIndex(ime_->findText(ime));

    printer_->addItems(QPrinterInfo::availablePrinterNames());
    const QString printer = readKey(QStringLiteral("col1"));
    // A stored printer that is not installed here stays offered, so saving
    // does not lose it.
    if (!printer.isEmpty() && printer_->findText(printer) < 0)
        printer_->addItem(printer);
    // When no printer is stored, the combo keeps its default selection, which is the first
    // installed printer if there is one.
    if (!printer.isEmpty())
        printer_->setCurrentIndex(printer_->findText(printer));

    // The grids are filled only when Guarded reports that the load succeeded; otherwise they stay
    // empty and loaded_ keeps its default value.
    if (HasApp() && Guarded(this, [&] { loaded_ = LoadParameters(*App().db); })) {
        QList<QVariantList> rows;
        for (const ParameterRow& p : loaded_.switches)
            rows << QVariantList{p.description, p.on ? 1 : 0};
        switches_->setRows(rows);
        rows.clear();
        for (const ParameterRow& p : loaded_.values)
            rows << QVariantList{p.description, p.value};
        values_->setRows(rows);
    }
    (loaded_.costMethod == kMovingAverage ? movingAverage_ : fixedCost_)->setChecked(true);
}

bool ParameterWindow::save()
{
    // Only the values grid can have an open editor, so only that grid needs committing.
    postEdit(values_);
    ParameterSet set = loaded_;
    set.costMethod = movingAverage_->isChecked() ? kMovingAverage : kFixedCost;
    // Rows are paired by index up to the shorter of the two lists. For example, with 5 loaded
    // switches and 4 grid rows, the fifth switch keeps its loaded state.
    for (int r = 0; r < set.switches.size() && r < switches_->model()->rowCount(); ++r)
        set.switches[r].on = switches_->model()->raw(r, 1).toInt() != 0;
    for (int r = 0; r < set.values.size() && r < values_->model()->rowCount(); ++r)
        set.values[r].value = values_->model()->raw(r, 1).toString();

    // The ini keys take effect at once, the parameters at the next start.
    const bool ok = Guarded(this, [&] {
        IniFile::write(kSection, QStringLiteral("ime"), SysFilePath(), ime_->currentText());
        // The key is read back after writing, so the context holds exactly what the file now
        // contains.
        App().imeName = readKey(QStringLiteral("ime"));
        IniFile::write(kSection, QStringLiteral("col1"), SysFilePath(), printer_->currentText());
        App().printerName = readKey(QStringLiteral("col1"));
        SaveParameters(*App().db, set);
        loaded_ = LoadParameters(*App().db);  // the new versions, for the next save
    });
    // On failure there is no success message and loaded_ keeps its old contents.
    if (!ok)
        return false;
    ShowInfo(this, QStringLiteral("保存成功!!!"));
    return true;
}

void OpenParameters(QWidget* parent)
{
    // The dialog lives on the stack: exec() blocks until it is closed, and it is destroyed on
    // return.
    ParameterWindow w(parent);
    w.exec();
}

}  // namespace hl
