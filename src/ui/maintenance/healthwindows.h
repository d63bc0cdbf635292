#pragma once
// "数据体检": every invariant of the data checked, the breaches listed by
// check, and the repair of a kind of breach run from the list.

#include "common/hostedwindow.h"
#include "maintenance/health.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace hl {

class DataGrid;

class HealthWindow : public HostedWindow {
    Q_OBJECT
public:
    explicit HealthWindow(QWidget* parent = nullptr);

    // "开始体检": runs every check and lists what it found.
    void runCheck();
    // Shows a list of breaches as if the check had found them.
    void showBreaches(const QList<HealthBreach>& breaches);
    // "修复": the repair of the current breach's kind, after a confirmation,
    // then the check again.
    void repairCurrent();
    // "调阅单据": the document behind the current breach, if it has one.
    void openCurrent();

    const QList<HealthBreach>& breaches() const { return breaches_; }
    DataGrid* checksGrid() const { return checks_; }
    DataGrid* grid() const { return grid_; }
    QLabel* summary() const { return summary_; }
    QPushButton* repairButton() const { return repair_; }

private:
    void updateButtons();
    const HealthBreach* currentBreach() const;

    QList<HealthBreach> breaches_;
    DataGrid* checks_;
    DataGrid* grid_;
    QLabel* summary_;
    QProgressBar* progress_;
    QPushButton* repair_;
    QPushButton* open_;
};

}  // namespace hl
