#pragma once
// "设计": the visual editor of a print template. Items are dragged on the
// page, their properties edited in a panel, bands resized; the template is
// saved to the database, previewed, restored to the default, exported to
// and imported from a file.

#include "reports/printdata.h"
#include "reports/printtemplate.h"

#include <QDialog>

namespace hl {

class TemplateDesigner : public QDialog {
    Q_OBJECT
public:
    // Opens the stored template `name` (the default when none is stored);
    // `sample` feeds the preview (the sample data of the name when empty).
    TemplateDesigner(const QString& name, const PrintData& sample, QWidget* parent = nullptr);

    const PrintTemplate& currentTemplate() const { return t_; }

private:
    PrintTemplate t_;
    PrintData sample_;
};

}  // namespace hl
