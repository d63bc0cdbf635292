#include "print/printing.h"

#include "common/appcontext.h"
#include "common/messages.h"
#include "print/bandreport.h"
#include "print/templatedesigner.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace hl {

bool PrintWithTemplate(QWidget* parent, const QString& templateName, const PrintData& data, PrintMode mode)
{
    bool printed = false;
    Guarded(parent, [&] {
        if (mode == PrintMode::Design) {
            TemplateDesigner designer(templateName, data, parent);
            designer.exec();
            return;
        }
        const PrintTemplate t = LoadPrintTemplate(*App().db, templateName);
        if (mode == PrintMode::Preview) {
            printed = ShowPrintPreview(parent, t, data);
            return;
        }
        // The workstation's printer (sysfile.ini "col1"): read at login and
        // kept current by the parameter window's save, so a change there
        // counts at once; the system default when none is set.
        QPrinter printer(QPrinter::HighResolution);
        const QString name = App().printerName;
        if (!name.isEmpty()) {
            if (QPrinterInfo::printerInfo(name).isNull())
                RaiseError(QStringLiteral("打印机不存在：%1").arg(name));
            printer.setPrinterName(name);
        } else if (QPrinterInfo::defaultPrinter().isNull()) {
            RaiseError(QStringLiteral("没有安装打印机"));
        }
        PreparePrinter(printer, t);
        BandReport(t, data).print(printer);
        printed = true;
    });
    return printed;
}

}  // namespace hl
