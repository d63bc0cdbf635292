#pragma once
// Printing a document through its template: straight to the workstation's
// printer, to the preview, or into the template designer.

#include "reports/printdata.h"

#include <QString>

class QWidget;

namespace hl {

enum class PrintMode { Direct, Preview, Design };

// Prints `data` with the stored template `templateName` (the default when
// none is stored). Direct goes to the printer named by the workstation's
// "col1" setting (the system default when empty). Errors are shown.
// True when the document went to a printer: always after a direct print,
// after a preview only when the user printed from it, never from the designer.
bool PrintWithTemplate(QWidget* parent, const QString& templateName, const PrintData& data, PrintMode mode);

}  // namespace hl
