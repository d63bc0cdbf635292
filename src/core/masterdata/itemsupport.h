#pragma once
// What the item services share with the item record: the refusals they raise
// alike, the parent code's normal form, loading by id. For the masterdata
// library's own sources.

#include "masterdata/items.h"

namespace hl::itemsupport {

// Every write of the item window and its dialogs needs "物品资料".
void requireItemRight(Database& db, const Session& who);

inline const QString kNameEmpty = QStringLiteral("物品名称为空,故不能保存!!!");
inline const QString kDuplicateNumber = QStringLiteral("物品编号有重复，估不能保存!!!");

// An empty parent code is the root.
QString normParent(const QString& code);
// Raises "物料不存在或已被删除" when the item is not there.
void loadOrRaise(TJC_WPINFO& w, qint64 id);

}  // namespace hl::itemsupport
