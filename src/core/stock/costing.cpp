#include "stock/costing.h"

namespace hl {

// Placeholders until costing is built: no cost, nothing to re-cost.
double LineCostPrice(Database&, qint64) { return 0; }
double MovingAverageCost(Database&, qint64, qint64, qint64) { return 0; }
void RecostItemAfter(Database&, qint64, qint64) {}

}  // namespace hl
