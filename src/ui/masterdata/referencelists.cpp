#include "masterdata/referencelists.h"

#include "common/appcontext.h"
#include "common/messages.h"
#include "masterdata/reference.h"
#include "masterdata/referenceentries.h"
#include "security/datascope.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hl
{

namespace
{

Database& appDb()
{
    return *App().db;
}

template <class Entry> qint64 runEntry(QWidget* parent, qint64 id)
{
    Entry w(parent, id);
    w.exec();
    return w.savedId();
}

GridColumn flagColumn(const QString& field, const QString& caption)
{
    GridColumn c { field, caption, 70 };
    c.checkable = true;
    return c;
}

} // namespace

// ---- Warehouses ------------------------------------------------------------

WarehouseListWindow::WarehouseListWindow(QWidget* parent, bool choosing)
    : ReferenceListWindow(QStringLiteral("Tfrm_ckinfo"), QStringLiteral("仓库资料"), parent)
    , choosing_(choosing)
{
    setColumns({ GridColumn { QStringLiteral("CK_NO"), QStringLiteral("仓库编号"), 110 },
        GridColumn { QStringLiteral("CK_MC"), QStringLiteral("仓库名称"), 200 },
        GridColumn { QStringLiteral("CK_BZ"), QStringLiteral("备注"), 260 } });
    // "选择" only means something when another window asked for a warehouse.
    QPushButton* pick = addButton(QStringLiteral("xz1"), QStringLiteral("选择"));
    pick->setVisible(choosing_);
    connect(pick, &QPushButton::clicked, this, &WarehouseListWindow::choose);
    connect(grid(), &DataGrid::rowActivated, this, [this](int) {
        if (choosing_)
            choose();
        else
            editRecord();
    });
    start();
}

void WarehouseListWindow::choose()
{
    if (grid()->rowCount() > 0 && currentId())
        accept();
}

void WarehouseListWindow::load()
{
    const SqlCondition scope = WarehouseScope(App().session);
    grid()->load(appDb(), QStringLiteral("SELECT * FROM JC_CKINFO WHERE 1 = 1") + scope.sql + QStringLiteral(" ORDER BY CK_NO"),
        scope.values);
}

qint64 WarehouseListWindow::openEntry(qint64 id)
{
    return runEntry<WarehouseEntryWindow>(this, id);
}
void WarehouseListWindow::remove(qint64 id)
{
    DeleteWarehouse(appDb(), id);
}

// ---- Departments -----------------------------------------------------------

DepartmentListWindow::DepartmentListWindow(QWidget* parent)
    : ReferenceListWindow(QStringLiteral("Tfrm_bminfo"), QStringLiteral("部门资料"), parent)
{
    setColumns({ GridColumn { QStringLiteral("bh"), QStringLiteral("部门编号"), 100 },
        GridColumn { QStringLiteral("mc"), QStringLiteral("部门名称"), 160 },
        GridColumn { QStringLiteral("sjbmmc"), QStringLiteral("归属部门"), 160 },
        flagColumn(QStringLiteral("isscbmf"), QStringLiteral("生产部门")),
        flagColumn(QStringLiteral("iswhf"), QStringLiteral("委外")) });
    connect(grid(), &DataGrid::rowActivated, this, [this](int) { editRecord(); });
    start();
}

void DepartmentListWindow::load()
{
    grid()->load(appDb(), QStringLiteral("SELECT * FROM JC_BMINFO ORDER BY bh ASC"));
}
qint64 DepartmentListWindow::openEntry(qint64 id)
{
    return runEntry<DepartmentEntryWindow>(this, id);
}
void DepartmentListWindow::remove(qint64 id)
{
    DeleteDepartment(appDb(), id);
}

// ---- Staff -----------------------------------------------------------------

StaffListWindow::StaffListWindow(QWidget* parent)
    : ReferenceListWindow(QStringLiteral("Tfrm_ryxx"), QStringLiteral("人员资料"), parent)
{
    setColumns({ GridColumn { QStringLiteral("BH"), QStringLiteral("人员编号"), 100 },
        GridColumn { QStringLiteral("XM"), QStringLiteral("姓名"), 140 },
        GridColumn { QStringLiteral("cjm"), QStringLiteral("助记符"), 100 },
        flagColumn(QStringLiteral("tyf"), QStringLiteral("是否停用")) });
    showStopped_ = new QCheckBox(QStringLiteral("显示隐藏记录"), this);
    showStopped_->setObjectName(QStringLiteral("xsyc"));
    buttons()->insertWidget(buttons()->count() - 2, showStopped_);
    connect(showStopped_, &QCheckBox::toggled, this, [this] { reload(); });
    connect(grid(), &DataGrid::rowActivated, this, [this](int) { editRecord(); });
    start();
}

void StaffListWindow::load()
{
    grid()->load(appDb(), QStringLiteral("SELECT * FROM JC_RYXX WHERE COALESCE(tyf, 0) = ? ORDER BY BH"),
        { showStopped_->isChecked() ? 1 : 0 });
}

qint64 StaffListWindow::openEntry(qint64 id)
{
    return runEntry<StaffEntryWindow>(this, id);
}
void StaffListWindow::remove(qint64 id)
{
    DeleteStaff(appDb(), id);
}

// ---- Money accounts --------------------------------------------------------

MoneyAccountListWindow::MoneyAccountListWindow(QWidget* parent)
    : ReferenceListWindow(QStringLiteral("Tfrm_zkinfo"), QStringLiteral("银行资料"), parent)
{
    setColumns({ GridColumn { QStringLiteral("ZKID"), QStringLiteral("编号"), 80 },
        GridColumn { QStringLiteral("zk_mc"), QStringLiteral("账户名称"), 260 } });
    connect(grid(), &DataGrid::rowActivated, this, [this](int) { editRecord(); });
    start();
}

void MoneyAccountListWindow::load()
{
    grid()->load(appDb(), QStringLiteral("SELECT ID, ID AS ZKID, zk_mc FROM JC_ZKINFO WHERE zk_lx = ? ORDER BY ID"),
        { QStringLiteral("Y") });
}

qint64 MoneyAccountListWindow::openEntry(qint64 id)
{
    return runEntry<MoneyAccountEntryWindow>(this, id);
}
void MoneyAccountListWindow::remove(qint64 id)
{
    DeleteMoneyAccount(appDb(), id);
}

// ---- Currencies ------------------------------------------------------------

CurrencyListWindow::CurrencyListWindow(QWidget* parent)
    : ReferenceListWindow(QStringLiteral("Tfrm_jcbbzl"), QStringLiteral("基础币别资料"), parent)
{
    setColumns({ GridColumn { QStringLiteral("BBFH"), QStringLiteral("币别代号"), 100 },
        GridColumn { QStringLiteral("BBMC"), QStringLiteral("币别名称"), 160 },
        GridColumn { QStringLiteral("hl"), QStringLiteral("汇率"), 100 } });
    connect(grid(), &DataGrid::rowActivated, this, [this](int) { editRecord(); });
    start();
}

void CurrencyListWindow::load()
{
    grid()->load(appDb(), QStringLiteral("SELECT * FROM JC_BB ORDER BY BBFH"));
}
qint64 CurrencyListWindow::openEntry(qint64 id)
{
    return runEntry<CurrencyEntryWindow>(this, id);
}
void CurrencyListWindow::remove(qint64 id)
{
    DeleteCurrency(appDb(), id);
}

// ---- In/out types ----------------------------------------------------------

InOutTypeListWindow::InOutTypeListWindow(QWidget* parent)
    : ReferenceListWindow(QStringLiteral("Tfrm_crlx"), QStringLiteral("出入类型"), parent)
{
    setColumns({ GridColumn { QStringLiteral("crlx"), QStringLiteral("出入说明"), 200 },
        GridColumn { QStringLiteral("djlb"), QStringLiteral("出入类别"), 90 } });
    connect(grid(), &DataGrid::rowActivated, this, [this](int) { editRecord(); });
    start();
}

void InOutTypeListWindow::load()
{
    grid()->load(appDb(), QStringLiteral("SELECT * FROM JC_QTCRLX ORDER BY djlb DESC, id"));
    // The direction shows by name.
    GridModel* m = grid()->model();
    const int c = m->fieldIndex(QStringLiteral("djlb"));
    for (int r = 0; r < m->rowCount(); ++r)
        m->setRaw(r, c, InOutDirectionName(m->raw(r, c).toString()));
}

qint64 InOutTypeListWindow::openEntry(qint64 id)
{
    return runEntry<InOutTypeEntryWindow>(this, id);
}
void InOutTypeListWindow::remove(qint64 id)
{
    DeleteInOutType(appDb(), id);
}

// ---- Staff search ----------------------------------------------------------

namespace
{

// Enter on a row chooses it.
class EnterChooses : public QObject
{
public:
    EnterChooses(QObject* parent, std::function<void()> f)
        : QObject(parent)
        , f_(std::move(f))
    {
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                f_();
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> f_;
};

} // namespace

StaffSearchWindow::StaffSearchWindow(QWidget* parent, const QString& text)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_rycx"));
    setWindowTitle(QStringLiteral("人员查询"));
    setMinimumSize(560, 400);

    text_ = new QLineEdit(text, this);
    text_->setObjectName(QStringLiteral("cxnr"));
    text_->setPlaceholderText(QStringLiteral("编号、姓名或助记符"));
    auto* find = new QPushButton(QStringLiteral("查询"), this);
    find->setObjectName(QStringLiteral("cx"));
    find->setAutoDefault(false);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("查询内容："), this));
    top->addWidget(text_, 1);
    top->addWidget(find);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setColumns({ GridColumn { QStringLiteral("BH"), QStringLiteral("人员编号"), 100 },
        GridColumn { QStringLiteral("XM"), QStringLiteral("姓名"), 140 },
        GridColumn { QStringLiteral("cjm"), QStringLiteral("助记符"), 100 },
        GridColumn { QStringLiteral("ID"), QStringLiteral("ID"), 60 } });
    grid_->view()->setColumnHidden(3, true);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("qd"));
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("qx"));
    cancel->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);

    text_->installEventFilter(new EnterChooses(this, [this] { search(); }));
    grid_->view()->installEventFilter(new EnterChooses(this, [this] { choose(); }));
    connect(find, &QPushButton::clicked, this, &StaffSearchWindow::search);
    connect(ok, &QPushButton::clicked, this, &StaffSearchWindow::choose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &DataGrid::rowActivated, this, [this](int) { choose(); });
    search();
}

void StaffSearchWindow::search()
{
    if (!HasApp())
        return;
    const QString like = QLatin1Char('%') + text_->text().trimmed() + QLatin1Char('%');
    if (!Guarded(this, [&] {
            grid_->load(appDb(),
                QStringLiteral("SELECT * FROM JC_RYXX WHERE COALESCE(tyf, 0) = 0 AND (BH LIKE ? OR XM LIKE ? OR UPPER(cjm) LIKE "
                               "UPPER(?)) ORDER BY BH"),
                { like, like, like });
        }))
        return;
    if (grid_->model()->rowCount() > 0) {
        grid_->setCurrentRow(0);
        grid_->view()->setFocus();
    }
}

qint64 StaffSearchWindow::chosenId() const
{
    return grid_->currentValue(QStringLiteral("ID")).toLongLong();
}

void StaffSearchWindow::choose()
{
    if (chosenId())
        accept();
}

} // namespace hl
