#include "reports/printtemplate.h"

#include "data/error.h"

#include <QByteArray>

namespace hl {

const PrintBand* PrintTemplate::band(BandKind kind) const
{
    for (const PrintBand& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

QByteArray TemplateToJson(const PrintTemplate&) { return {}; }
PrintTemplate TemplateFromJson(const QByteArray&) { return {}; }
QStringList PrintTemplateNames() { return {}; }
PrintTemplate DefaultPrintTemplate(const QString& name)
{
    PrintTemplate t;
    t.name = name;
    return t;
}
PrintTemplate LoadPrintTemplate(Database&, const QString& name) { return DefaultPrintTemplate(name); }
void SavePrintTemplate(Database&, const PrintTemplate&) {}
void RestoreDefaultPrintTemplate(Database&, const QString&) {}
QString TemplateNameOfKind(int) { return {}; }

}  // namespace hl
