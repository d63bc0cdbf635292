#include "masterdata/referencebase.h"

#include "common/appcontext.h"
#include "common/buttonpermissions.h"
#include "common/hostedwindow.h"
#include "common/messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hl
{

namespace
{

const QString kId = QStringLiteral("ID");

// Enter in a field moves on to the next one instead of pressing a button.
class EnterMovesOn : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (auto* w = qobject_cast<QWidget*>(o))
                    focusNext(w);
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    static void focusNext(QWidget* from)
    {
        for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(from->window())) {
                w->setFocus(Qt::TabFocusReason);
                return;
            }
    }
};

} // namespace

// ---- List ------------------------------------------------------------------

ReferenceListWindow::ReferenceListWindow(const QString& name, const QString& caption, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    setMinimumSize(720, 480);

    buttons_ = new QHBoxLayout;
    QPushButton* add = addButton(QStringLiteral("xz"), QStringLiteral("新增.&A"));
    QPushButton* edit = addButton(QStringLiteral("bj"), QStringLiteral("编辑.&E"));
    QPushButton* del = addButton(QStringLiteral("sc"), QStringLiteral("删除"));
    // The warehouse list's buttons are permissions of their own.
    if (name == QLatin1String("Tfrm_ckinfo"))
        ProtectButtons(this, {add, edit, del});
    buttons_->addStretch();
    close_ = new QPushButton(QStringLiteral("返回"), this);
    close_->setObjectName(QStringLiteral("fh"));
    close_->setAutoDefault(false);
    buttons_->addWidget(close_);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons_);
    layout->addWidget(grid_, 1);

    connect(add, &QPushButton::clicked, this, &ReferenceListWindow::addRecord);
    connect(edit, &QPushButton::clicked, this, &ReferenceListWindow::editRecord);
    connect(del, &QPushButton::clicked, this, &ReferenceListWindow::deleteRecord);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

QPushButton* ReferenceListWindow::addButton(const QString& objectName, const QString& text)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    // Before the stretch and the close button once they are there.
    const int at = close_ ? buttons_->count() - 2 : buttons_->count();
    buttons_->insertWidget(at, b);
    return b;
}

void ReferenceListWindow::setColumns(const QList<GridColumn>& columns)
{
    QList<GridColumn> all = columns;
    all.append(GridColumn { kId, kId, 60 });
    grid_->setColumns(all);
    grid_->view()->setColumnHidden(int(all.size()) - 1, true);
}

void ReferenceListWindow::start()
{
    ApplyGridSettingsOf(objectName(), grid_);
    reload();
}

void ReferenceListWindow::done(int r)
{
    SaveGridSettingsOf(objectName(), grid_);
    QDialog::done(r);
}

qint64 ReferenceListWindow::currentId() const
{
    return grid_->currentValue(kId).toLongLong();
}

void ReferenceListWindow::reload(qint64 locateId)
{
    if (!locateId)
        locateId = currentId();
    if (!HasApp() || !Guarded(this, [&] { load(); }))
        return;
    if (!(locateId && grid_->locate(kId, locateId)) && grid_->model()->rowCount() > 0)
        grid_->setCurrentRow(0);
}

void ReferenceListWindow::addRecord()
{
    if (const qint64 id = openEntry(0))
        reload(id);
}

void ReferenceListWindow::editRecord()
{
    const qint64 id = currentId();
    if (!id)
        return;
    if (openEntry(id))
        reload(id);
}

void ReferenceListWindow::deleteRecord()
{
    const qint64 id = currentId();
    if (!id || !Confirm(this, deleteQuestion()))
        return;
    if (!Guarded(this, [&] { remove(id); }))
        return;
    grid_->model()->removeRowAt(grid_->currentRow());
    if (const QString done = deletedMessage(); !done.isEmpty())
        ShowInfo(this, done);
}

// ---- Entry -----------------------------------------------------------------

ReferenceEntryWindow::ReferenceEntryWindow(const QString& name, const QString& caption, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    setMinimumSize(420, 300);

    form_ = new QFormLayout;
    auto* ok = new QPushButton(QStringLiteral("保存"), this);
    ok->setObjectName(QStringLiteral("bc"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("qx"));
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form_);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &ReferenceEntryWindow::saveAndClose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ReferenceEntryWindow::enterMovesOn(std::initializer_list<QWidget*> fields)
{
    auto* filter = new EnterMovesOn(this);
    for (QWidget* w : fields)
        w->installEventFilter(filter);
}

bool ReferenceEntryWindow::saveAndClose()
{
    qint64 id = 0;
    if (!HasApp() || !Guarded(this, [&] { id = save(); }))
        return false;
    saved_ = id;
    ShowInfo(this, QStringLiteral("保存成功"));
    accept();
    return true;
}

} // namespace hl
