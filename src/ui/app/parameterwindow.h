#pragma once
// "参数设置": system parameters, the input method and the default printer.

#include "data/parameters.h"

#include <QDialog>

class QComboBox;
class QRadioButton;
class QTabWidget;

namespace hl {

class DataGrid;

class ParameterWindow : public QDialog {
public:
    explicit ParameterWindow(QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    DataGrid* switches() const { return switches_; }
    DataGrid* values() const { return values_; }
    QComboBox* printers() const { return printer_; }
    // "保存": the ini keys first, then the parameters in one action.
    bool save();

private:
    ParameterSet loaded_;
    QTabWidget* tabs_;
    QRadioButton* fixedCost_;
    QRadioButton* movingAverage_;
    QComboBox* ime_;
    DataGrid* switches_;
    DataGrid* values_;
    QComboBox* printer_;
};

void OpenParameters(QWidget* parent);

}  // namespace hl
