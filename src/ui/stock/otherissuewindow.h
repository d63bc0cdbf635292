#pragma once
// "其他出库单" (kind 23): issues outside sales, typed, exploded from a bill of
// materials ("选择出库模板") or read from a spreadsheet ("导入").

#include "stock/otherreceiptwindow.h"
#include "stock/returnqueries.h"

namespace hl {

class OtherIssueWindow : public InternalStockEntry {
    Q_OBJECT
public:
    explicit OtherIssueWindow(QWidget* parent = nullptr);

    // "选择出库模板".
    void chooseTemplate();
    void takeTemplate(const IssueTemplate& t);
    // "导入": asks for the file when `path` is empty.
    void importSheet(const QString& path = QString());
    void takeImported(const IssueImport& imported);

protected:
    void priceItem(int row, const EntryItem& item) override;
};

}  // namespace hl
