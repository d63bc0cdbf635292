/*
 * Builds the overflow report window on the internal stock entry base: plain entry lines, its own
 * message for an empty line list, and its own post button caption and posted text.
 */
#include "stock/overflowreportwindow.h"

#include "data/doctypes.h"

#include <QPushButton>

namespace hl {

namespace {

InternalStockEntry::Layout overflowLayout()
{
    InternalStockEntry::Layout l;
    l.family = LineFamily::PlainEntry;
    l.noLinesText = QStringLiteral("明细记录为空不能保存 ");
    return l;
}

}  // namespace

OverflowReportWindow::OverflowReportWindow(QWidget* parent)
    : InternalStockEntry(DocKinds::OverflowReport, QStringLiteral("Tfrm_pyd"), QStringLiteral("报溢单"), overflowLayout(), parent)
{
    postButton()->setText(QStringLiteral("保存过账"));
    texts().posted = QStringLiteral("保存过账!!!");
}

}  // namespace hl
