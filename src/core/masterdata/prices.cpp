#include "masterdata/prices.h"

namespace hl {

// Placeholders until the price module is built.
void RememberDocumentPrices(Database&, qint64) {}
void ForgetDocumentPrices(Database&, qint64) {}

}  // namespace hl
