#pragma once
// The descriptors of the reference tables: list columns, the core list,
// save and delete functions, and the fields of the entry window.

#include "masterdata/referencebase.h"

namespace hl
{

namespace ReferenceTables
{
const ReferenceTable& Warehouses(); // "仓库资料" / "仓库资料登记"
const ReferenceTable& Departments(); // "部门资料" / "部门资料登记"
const ReferenceTable& Staff(); // "人员资料" / "人员登记"
const ReferenceTable& MoneyAccounts(); // "银行资料"
const ReferenceTable& Currencies(); // "基础币别资料"
const ReferenceTable& InOutTypes(); // "出入类型" / "出入类型登记"
// "基本资料": one value of one dictionary type (preset "ZDLX" for a new one).
const ReferenceEntryShape& DictionaryEntry();
} // namespace ReferenceTables

} // namespace hl
