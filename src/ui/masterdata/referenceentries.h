#pragma once
// Entry windows of the reference tables. Each loads its record (id 0: a new
// one) and saves it through one core action.

#include "masterdata/referencebase.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace hl
{

// "仓库资料登记"
class WarehouseEntryWindow : public ReferenceEntryWindow
{
public:
    WarehouseEntryWindow(QWidget* parent, qint64 id);

protected:
    qint64 save() override;

private:
    qint64 id_;
    QLineEdit* number_;
    QLineEdit* name_;
    QLineEdit* remark_;
    QCheckBox* counted_;
};

// "部门资料登记"
class DepartmentEntryWindow : public ReferenceEntryWindow
{
public:
    DepartmentEntryWindow(QWidget* parent, qint64 id);

protected:
    qint64 save() override;

private:
    qint64 id_;
    QLineEdit* number_;
    QLineEdit* name_;
    QComboBox* parent_;
    QCheckBox* production_;
    QCheckBox* outsourced_;
};

// "人员登记"
class StaffEntryWindow : public ReferenceEntryWindow
{
public:
    StaffEntryWindow(QWidget* parent, qint64 id);

protected:
    qint64 save() override;

private:
    qint64 id_;
    qint64 unitId_ = 0;
    QLineEdit* number_;
    QLineEdit* name_;
    QLineEdit* mnemonic_;
    QCheckBox* stopped_;
    bool mnemonicTyped_ = false;
};

// "银行资料"
class MoneyAccountEntryWindow : public ReferenceEntryWindow
{
public:
    MoneyAccountEntryWindow(QWidget* parent, qint64 id);

protected:
    qint64 save() override;

private:
    qint64 id_;
    QLineEdit* number_;
    QLineEdit* name_;
};

// "基础币别资料"
class CurrencyEntryWindow : public ReferenceEntryWindow
{
public:
    CurrencyEntryWindow(QWidget* parent, qint64 id);

protected:
    qint64 save() override;

private:
    qint64 id_;
    QLineEdit* code_;
    QLineEdit* name_;
    QLineEdit* rate_;
};

// "出入类型登记"
class InOutTypeEntryWindow : public ReferenceEntryWindow
{
public:
    InOutTypeEntryWindow(QWidget* parent, qint64 id);

protected:
    qint64 save() override;

private:
    qint64 id_;
    QLineEdit* name_;
    QComboBox* direction_;
};

// "基本资料": one value of one dictionary type.
class DictionaryEntryWindow : public ReferenceEntryWindow
{
public:
    // id 0: a new value of `type`.
    DictionaryEntryWindow(QWidget* parent, const QString& type, qint64 id);

protected:
    qint64 save() override;

private:
    qint64 id_;
    QString type_;
    QLineEdit* value_;
};

} // namespace hl
