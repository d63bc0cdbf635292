#pragma once
// "报损单" (kind 61): goods written off.

#include "stock/otherreceiptwindow.h"

namespace hl {

class LossReportWindow : public InternalStockEntry {
    Q_OBJECT
public:
    explicit LossReportWindow(QWidget* parent = nullptr);
};

}  // namespace hl
