#pragma once
// List windows of the reference tables and the staff search.

#include "masterdata/referencebase.h"

class QLineEdit;

namespace hl
{

// "仓库资料"; in choosing mode "选择" closes with OK on the current row.
class WarehouseListWindow : public ReferenceListWindow
{
public:
    WarehouseListWindow(QWidget* parent, bool choosing = false);
    void choose();

protected:
    void load() override;
    qint64 openEntry(qint64 id) override;
    void remove(qint64 id) override;

private:
    bool choosing_;
};

// "部门资料"
class DepartmentListWindow : public ReferenceListWindow
{
public:
    explicit DepartmentListWindow(QWidget* parent);

protected:
    void load() override;
    qint64 openEntry(qint64 id) override;
    void remove(qint64 id) override;
};

// "人员资料": active staff, or with "显示隐藏记录" the stopped ones.
class StaffListWindow : public ReferenceListWindow
{
public:
    explicit StaffListWindow(QWidget* parent);
    QCheckBox* showStopped() const { return showStopped_; }

protected:
    void load() override;
    qint64 openEntry(qint64 id) override;
    void remove(qint64 id) override;
    QString deletedMessage() const override { return QStringLiteral("删除成功"); }

private:
    QCheckBox* showStopped_;
};

// "银行资料": accounts of kind "Y".
class MoneyAccountListWindow : public ReferenceListWindow
{
public:
    explicit MoneyAccountListWindow(QWidget* parent);

protected:
    void load() override;
    qint64 openEntry(qint64 id) override;
    void remove(qint64 id) override;
};

// "基础币别资料"
class CurrencyListWindow : public ReferenceListWindow
{
public:
    explicit CurrencyListWindow(QWidget* parent);

protected:
    void load() override;
    qint64 openEntry(qint64 id) override;
    void remove(qint64 id) override;
};

// "出入类型"
class InOutTypeListWindow : public ReferenceListWindow
{
public:
    explicit InOutTypeListWindow(QWidget* parent);

protected:
    void load() override;
    qint64 openEntry(qint64 id) override;
    void remove(qint64 id) override;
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
