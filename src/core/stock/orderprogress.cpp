#include "stock/orderprogress.h"

namespace hl {

// Placeholder until the orders are built.
void RefreshOrderProgress(Database&, qint64, bool) {}

}  // namespace hl
