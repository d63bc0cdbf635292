#pragma once
// Small reference tables that documents point at: warehouses, departments,
// staff, money accounts, currencies, in/out types and the dictionary of short
// values. Each has its record class with its checks and delete guards, and
// one service function per user action (each its own transaction). The
// writes need the command of the table's window ("仓库资料", "部门资料", ...).

#include "db/dblink.h"
#include "db/record.h"
#include "masterdata/listquery.h"

#include <QStringList>

namespace hl
{

// ---- Warehouses (JC_CKINFO) ------------------------------------------------

class TJC_CKINFO : public Tbase
{
public:
    explicit TJC_CKINFO(Database& db)
        : Tbase(db, QStringLiteral("JC_CKINFO"))
    {
    }
    // Refuse an empty value: "仓库编号不能为空" / "仓库名称不能为空".
    void setNumber(const QString& number);
    void setName(const QString& name);

protected:
    void BeforeWrite() override;
    void AfterWrite() override;
    void BeforeDelete() override;
};

struct WarehouseForm {
    qint64 id = 0; // 0: a new warehouse
    QString number;
    QString name;
    QString remark;
    bool counted = false; // ck_jsf: stock here enters the requirement calculation
    qint64 version = -1; // as loaded; the save refuses a row changed since (-1: no check)
};
WarehouseForm LoadWarehouse(Database& db, qint64 id);
// Returns the id. The kind (ck_lx) is kept as loaded.
qint64 SaveWarehouse(Database& db, const Session& who, const WarehouseForm& form);
void DeleteWarehouse(Database& db, const Session& who, qint64 id);
// The warehouses the operator may use, by number: every column.
ListQuery WarehouseListQuery(const Session& who);

// ---- Departments (JC_BMINFO) -----------------------------------------------

class TJC_BMINFO : public Tbase
{
public:
    explicit TJC_BMINFO(Database& db)
        : Tbase(db, QStringLiteral("JC_BMINFO"))
    {
    }

protected:
    void BeforeWrite() override;
    void BeforeDelete() override;
};

struct DepartmentForm {
    qint64 id = 0;
    QString number; // bh
    QString name; // mc (also written to bmmc)
    QString parent; // sjbmmc: owning department
    bool production = false; // isscbmf
    bool outsourced = false; // iswhf
    qint64 version = -1; // as loaded; the save refuses a row changed since (-1: no check)
};
DepartmentForm LoadDepartment(Database& db, qint64 id);
qint64 SaveDepartment(Database& db, const Session& who, const DepartmentForm& form);
void DeleteDepartment(Database& db, const Session& who, qint64 id);
QStringList DepartmentNames(Database& db);
// Every column, by number.
ListQuery DepartmentListQuery();

// ---- Staff (JC_RYXX) -------------------------------------------------------

class TJC_RYXX : public Tbase
{
public:
    explicit TJC_RYXX(Database& db)
        : Tbase(db, QStringLiteral("JC_RYXX"))
    {
    }

protected:
    void BeforeWrite() override;
    void BeforeDelete() override;
};

struct StaffForm {
    qint64 id = 0;
    QString number; // BH
    QString name; // XM
    QString mnemonic; // cjm
    bool stopped = false; // tyf
    qint64 unitId = 0; // dwid: 0 for own staff
    qint64 version = -1; // as loaded; the save refuses a row changed since (-1: no check)
};
StaffForm LoadStaff(Database& db, qint64 id);
qint64 SaveStaff(Database& db, const Session& who, const StaffForm& form);
void DeleteStaff(Database& db, const Session& who, qint64 id);
// Active staff, or the stopped ones, by number: every column.
ListQuery StaffListQuery(bool stopped);
// Active staff whose number, name or mnemonic (any case) contains the text.
ListQuery StaffSearchQuery(const QString& text);

// ---- Money accounts (JC_ZKINFO) --------------------------------------------

class TJC_ZKINFO : public Tbase
{
public:
    explicit TJC_ZKINFO(Database& db)
        : Tbase(db, QStringLiteral("JC_ZKINFO"))
    {
    }

protected:
    void BeforeDelete() override;
    void AfterDelete() override;
};

struct MoneyAccountForm {
    qint64 id = 0;
    QString name; // zk_mc
    qint64 version = -1; // as loaded; the save refuses a row changed since (-1: no check)
};
MoneyAccountForm LoadMoneyAccount(Database& db, qint64 id);
// Saved with kind "Y" (bank and cash).
qint64 SaveMoneyAccount(Database& db, const Session& who, const MoneyAccountForm& form);
void DeleteMoneyAccount(Database& db, const Session& who, qint64 id);
// Accounts of kind "Y" by id: ID, ZKID (the id again, shown as the number), zk_mc.
ListQuery MoneyAccountListQuery();

// ---- Currencies (JC_BB) ----------------------------------------------------

class TJC_BB : public Tbase
{
public:
    explicit TJC_BB(Database& db)
        : Tbase(db, QStringLiteral("JC_BB"))
    {
    }

protected:
    void BeforeWrite() override;
    void BeforeDelete() override;
};

struct CurrencyForm {
    qint64 id = 0;
    QString code; // BBFH
    QString name; // BBMC
    double rate = 1; // hl
    qint64 version = -1; // as loaded; the save refuses a row changed since (-1: no check)
};
CurrencyForm LoadCurrency(Database& db, qint64 id);
qint64 SaveCurrency(Database& db, const Session& who, const CurrencyForm& form);
void DeleteCurrency(Database& db, const Session& who, qint64 id);
// Every column, by code.
ListQuery CurrencyListQuery();

// ---- In/out types of other receipts and issues (JC_QTCRLX) -----------------

class TJC_QTCRLX : public Tbase
{
public:
    explicit TJC_QTCRLX(Database& db)
        : Tbase(db, QStringLiteral("JC_QTCRLX"))
    {
    }

protected:
    void BeforeWrite() override;
    void BeforeDelete() override;
};

namespace InOutDirection
{
inline const QString Receipt = QStringLiteral("R"); // 入库
inline const QString Issue = QStringLiteral("C"); // 出库
} // namespace InOutDirection

struct InOutTypeForm {
    qint64 id = 0;
    QString name; // crlx
    QString direction = InOutDirection::Receipt; // djlb
    qint64 version = -1; // as loaded; the save refuses a row changed since (-1: no check)
};
InOutTypeForm LoadInOutType(Database& db, qint64 id);
qint64 SaveInOutType(Database& db, const Session& who, const InOutTypeForm& form);
void DeleteInOutType(Database& db, const Session& who, qint64 id);
// "入库" / "出库" for a direction code.
QString InOutDirectionName(const QString& direction);
// id, crlx and djlb by name ("入库" / "出库"); receipts first, then by id.
ListQuery InOutTypeListQuery();

// ---- Dictionary (JC_QTLX) --------------------------------------------------

namespace DictType
{
inline const QString Unit = QStringLiteral("计量单位");
inline const QString Region = QStringLiteral("区域");
inline const QString Buyer = QStringLiteral("采购员");
inline const QString MaterialCategory = QStringLiteral("物料类别");
inline const QString ReceiptMethod = QStringLiteral("收款方式");
inline const QString PaymentMethod = QStringLiteral("付款方式");
// Not shown in the dictionary window; mirrored into money accounts.
inline const QString MoneyAccount = QStringLiteral("收付账户");
} // namespace DictType

// The types of the dictionary window's tree, in its order.
QStringList DictionaryTreeTypes();

class TJC_QTLX : public Tbase
{
public:
    explicit TJC_QTLX(Database& db)
        : Tbase(db, QStringLiteral("JC_QTLX"))
    {
    }

protected:
    void AfterWrite() override;
    void AfterDelete() override;
};

struct DictionaryForm {
    qint64 id = 0;
    QString type; // ZDLX
    QString value; // SVALUE
    qint64 version = -1; // as loaded; the save refuses a row changed since (-1: no check)
};
DictionaryForm LoadDictionaryValue(Database& db, qint64 id);
qint64 SaveDictionaryValue(Database& db, const Session& who, const DictionaryForm& form);
void DeleteDictionaryValue(Database& db, const Session& who, qint64 id);
// Values of one type in entry order (receipt and payment methods, pickers).
QStringList DictionaryValues(Database& db, const QString& type);
// The rows of one type in entry order: every column.
ListQuery DictionaryListQuery(const QString& type);
// The rows of one type whose value contains the text.
ListQuery DictionarySearchQuery(const QString& type, const QString& text);
// Adds the value to the type unless it is there or empty. Joins the caller's
// action (item saves add units, regions and buyers this way).
void EnsureDictionaryValue(Database& db, const QString& type, const QString& value);

} // namespace hl
