#pragma once
// "报溢单" (kind 62): goods found over the books.

#include "stock/otherreceiptwindow.h"

namespace hl {

class OverflowReportWindow : public InternalStockEntry {
    Q_OBJECT
public:
    explicit OverflowReportWindow(QWidget* parent = nullptr);
};

}  // namespace hl
