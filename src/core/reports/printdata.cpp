#include "reports/printdata.h"

#include "stock/documents.h"
#include "stock/orders.h"

namespace hl {

PrintData StockDocumentPrintData(Database&, const StockDocument&) { return {}; }
PrintData OrderPrintData(Database&, const OrderForm&) { return {}; }
PrintData SamplePrintData(const QString&) { return {}; }

}  // namespace hl
