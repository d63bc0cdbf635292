#pragma once
// The reference lists with a shape of their own, and the staff search.

#include "masterdata/referencebase.h"

class QCheckBox;
class QLineEdit;

namespace hl
{

// "仓库资料": the operator's warehouses; its buttons are permissions of their
// own. In choosing mode "选择" closes with OK on the current row.
class WarehouseListWindow : public ReferenceListWindow
{
public:
    WarehouseListWindow(QWidget* parent, bool choosing = false);
    void choose();

protected:
    ListQuery query() const override;
    void activated() override;

private:
    bool choosing_;
};

// "人员资料": active staff, or with "显示隐藏记录" the stopped ones.
class StaffListWindow : public ReferenceListWindow
{
public:
    explicit StaffListWindow(QWidget* parent);
    QCheckBox* showStopped() const { return showStopped_; }

protected:
    ListQuery query() const override;

private:
    QCheckBox* showStopped_;
};

// "人员查询": active staff whose number, name or mnemonic contains the text.
class StaffSearchWindow : public QDialog
{
public:
    StaffSearchWindow(QWidget* parent, const QString& text = QString());
    void search();
    qint64 chosenId() const;
    DataGrid* grid() const { return grid_; }

private:
    void choose();

    QLineEdit* text_;
    DataGrid* grid_;
};

} // namespace hl
