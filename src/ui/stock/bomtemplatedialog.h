#pragma once
// "选择出库模板" of the other issue: a product of the multi-level bill of
// materials and a quantity; its components become the document's lines.
// Also the file choice of the issue's spreadsheet import.

#include "stock/returnqueries.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

namespace hl {

class DataGrid;

class BomTemplateDialog : public QDialog {
    Q_OBJECT
public:
    explicit BomTemplateDialog(QWidget* parent = nullptr);
    DataGrid* products() const { return products_; }
    DataGrid* components() const { return components_; }
    QComboBox* typeField() const { return type_; }
    QLineEdit* searchField() const { return search_; }
    QDoubleSpinBox* quantityField() const { return quantity_; }
    // "查询": products of the type matching the text.
    void query();
    // The current product's bill of materials in the lower grid.
    void showComponents();
    // "选择": the exploded template of the current product; false (with a
    // notice) without a product or quantity.
    bool choose();
    IssueTemplate chosen() const { return chosen_; }

private:
    DataGrid* products_;
    DataGrid* components_;
    QComboBox* type_;
    QLineEdit* search_;
    QDoubleSpinBox* quantity_;
    IssueTemplate chosen_;
};

std::optional<IssueTemplate> ChooseIssueTemplate(QWidget* parent);
// Asks for a spreadsheet and reads the issue lines of it; rows left out are
// listed in a notice. Nothing when the user cancels or the file cannot be read.
std::optional<IssueImport> ImportIssueLines(QWidget* parent, const QString& path = QString());

}  // namespace hl
