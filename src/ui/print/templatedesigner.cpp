#include "print/templatedesigner.h"

#include "common/appcontext.h"

namespace hl {

TemplateDesigner::TemplateDesigner(const QString& name, const PrintData& sample, QWidget* parent)
    : QDialog(parent), t_(DefaultPrintTemplate(name)), sample_(sample)
{
    setWindowTitle(QStringLiteral("设计"));
}

}  // namespace hl
