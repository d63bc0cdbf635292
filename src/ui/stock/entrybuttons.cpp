/*
 * Builds the button row of an entry window and decides which buttons are enabled. The constructor
 * creates the buttons in a fixed order. A nested layout on the left takes pickers added later, and
 * a stretch pushes "是否新增" and close to the right. apply() combines the mode with a permission
 * named after the window's and the button's object names joined by an underscore.
 */
#include "stock/entrybuttons.h"

#include "common/appcontext.h"
#include "common/buttonpermissions.h"
#include "common/dialogbuttons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace hl {

EntryButtons::EntryButtons(QWidget* window) : window_(window)
{
    row_ = new QHBoxLayout;
    pickers_ = new QHBoxLayout;
    // The picker layout is the first item of the row, so pickers added later still appear to the
    // left of save.
    row_->addLayout(pickers_);
    save = MakeButton(window, QStringLiteral("save"), QStringLiteral("保存(&S)"));
    post = MakeButton(window, QStringLiteral("post"), QStringLiteral("保存过账"));
    cancelApproval = MakeButton(window, QStringLiteral("cancelApproval"), QStringLiteral("取消审核"));
    deleteDocument = MakeButton(window, QStringLiteral("deleteDocument"), QStringLiteral("删单"));
    deleteRow = MakeButton(window, QStringLiteral("deleteRow"), QStringLiteral("删除行(&D)"));
    insertRow = MakeButton(window, QStringLiteral("insertRow"), QStringLiteral("插入行"));
    print = MakeButton(window, QStringLiteral("print"), QStringLiteral("打印"));
    addNew = new QCheckBox(QStringLiteral("是否新增"), window);
    addNew->setObjectName(QStringLiteral("addNew"));
    close = MakeButton(window, QStringLiteral("close"), QStringLiteral("关闭"));
    for (QWidget* w : {static_cast<QWidget*>(save), static_cast<QWidget*>(post), static_cast<QWidget*>(cancelApproval),
             static_cast<QWidget*>(deleteDocument), static_cast<QWidget*>(deleteRow), static_cast<QWidget*>(insertRow),
             static_cast<QWidget*>(print)})
        row_->addWidget(w);
    row_->addStretch(1);
    row_->addWidget(addNew);
    row_->addWidget(close);
}

// Registers only save, post, cancel approval and delete; protected pickers are registered one by
// one in addPicker.
void EntryButtons::protect() { ProtectButtons(window_, {save, post, cancelApproval, deleteDocument}); }

QPushButton* EntryButtons::addPicker(const QString& objectName, const QString& text, bool protect)
{
    QPushButton* b = MakeButton(window_, objectName, text);
    pickers_->addWidget(b);
    if (protect) {
        ProtectButtons(window_, {b});
        protectedPickers_.append(b);
    }
    return b;
}

void EntryButtons::apply(bool editing)
{
    auto set = [this](QPushButton* b, bool wanted) {
        bool allowed = true;
        // Without an application context every button counts as permitted, so only the mode
        // decides.
        if (HasApp())
            allowed = Allowed(window_->objectName() + QLatin1Char('_') + b->objectName());
        b->setEnabled(wanted && allowed);
    };
    set(save, editing);
    set(post, editing);
    set(deleteDocument, editing);
    set(cancelApproval, true);
    for (QPushButton* b : protectedPickers_)
        set(b, editing);
    // The row commands follow the mode alone, with no permission check; print, close and
    // unprotected pickers are left as they are.
    deleteRow->setEnabled(editing);
    insertRow->setEnabled(editing);
}

}  // namespace hl
