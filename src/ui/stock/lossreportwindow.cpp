/*
 * Sets up the loss report window on InternalStockEntry with the Loss line family and its own
 * no-lines message, post caption, and posted and deleted messages.
 */
#include "stock/lossreportwindow.h"

#include "data/doctypes.h"

#include <QPushButton>

namespace hl {

namespace {

InternalStockEntry::Layout lossLayout()
{
    InternalStockEntry::Layout l;
    l.family = LineFamily::Loss;
    l.noLinesText = QStringLiteral("没有明细记录不能保存 ");
    return l;
}

}  // namespace

LossReportWindow::LossReportWindow(QWidget* parent)
    : InternalStockEntry(DocKinds::LossReport, QStringLiteral("Tfrm_psd"), QStringLiteral("报损单"), lossLayout(), parent)
{
    postButton()->setText(QStringLiteral("审核"));
    texts().posted = QStringLiteral("保存过账成功!!");
    texts().deleted = QStringLiteral("删单成功!!!");
}

}  // namespace hl
