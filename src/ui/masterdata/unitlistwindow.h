#pragma once
// "单位资料管理": customers or suppliers level by level down their tree,
// with find bar, cut and paste, import and export.

#include "common/hostedwindow.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace hl {

class DataGrid;
struct UnitRow;

class UnitListWindow : public HostedWindow {
    Q_OBJECT
public:
    // kind "K" or "G"; empty lists every kind. In choosing mode "选择" ends
    // the window with chosen(); `groupsAllowed` lets groups be chosen.
    UnitListWindow(const QString& kind, bool choosing, bool groupsAllowed, QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    QString kind() const { return kind_; }
    QString level() const { return levels_.last(); }
    qint64 currentId() const;

    // Lists the current level again and moves to the unit (0: stays put).
    void reload(qint64 locateId = 0);
    void drillDown();
    void goBack();
    void addUnit(bool underCurrentRow);
    void editUnit();
    void deleteUnit();
    void choose();
    void find();
    void cut();
    void paste();
    void regenerateMnemonics();
    void importSheet();

signals:
    void chosen(qint64 id);
    void backedOut();

private:
    void showRows(const QList<UnitRow>& rows, qint64 locateId);
    void updateStatus();
    QString kindOfNewUnit() const;

    QString kind_;
    bool choosing_;
    bool groupsAllowed_;
    bool searching_ = false;  // the list shows the search over all units
    QStringList levels_{QStringLiteral("00000")};
    QList<qint64> cut_;
    DataGrid* grid_;
    QComboBox* findField_;
    QLineEdit* findText_;
    QRadioButton* locate_;
    QRadioButton* filter_;
    QCheckBox* allUnits_;
    QLabel* status_;
};

}  // namespace hl
