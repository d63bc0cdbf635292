#include "print/printing.h"

namespace hl {

void PrintWithTemplate(QWidget*, const QString&, const PrintData&, PrintMode) {}

}  // namespace hl
