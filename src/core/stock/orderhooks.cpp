/*
 * Keeps one process-wide set of order hooks, replaced whole and read by reference.
 */
#include "stock/orderhooks.h"

namespace hl {

namespace {
OrderHooks& hooks()
{
    static OrderHooks h;
    return h;
}
}  // namespace

void SetOrderHooks(const OrderHooks& h) { hooks() = h; }
const OrderHooks& CurrentOrderHooks() { return hooks(); }

}  // namespace hl
