#pragma once
// "物品资料": one item with its prices by business unit.

#include "masterdata/items.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace hl {

class DataGrid;

class ItemEntryWindow : public QDialog {
    Q_OBJECT
public:
    void reject() override;
    // A new item (form.id 0) or the item as loaded; `allowSave` enables "保存".
    ItemEntryWindow(const ItemForm& form, bool allowSave = true, QWidget* parent = nullptr);
    // Loads the item first (an item without default warehouse gets the
    // system's default warehouse).
    ItemEntryWindow(qint64 id, bool allowSave, QWidget* parent = nullptr);

    bool isNew() const { return form_.id == 0; }
    // The last item saved, 0 when nothing was saved yet.
    qint64 savedId() const { return savedId_; }
    const ItemForm& form() const { return form_; }

    QTabWidget* pages() const { return pages_; }
    QLineEdit* numberEdit() const { return number_; }
    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* modelEdit() const { return model_; }
    QLineEdit* standardEdit() const { return standard_; }
    QLineEdit* unitEdit() const { return unit_; }
    QDoubleSpinBox* safetyStockEdit() const { return safetyStock_; }
    QDoubleSpinBox* salesPriceEdit() const { return salesPrice_; }
    QDoubleSpinBox* purchasePriceEdit() const { return purchasePrice_; }
    QCheckBox* copyOnAddBox() const { return copyOnAdd_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    DataGrid* priceGrid() const { return prices_; }

    // "保存": asks first when the item is in use; a new item leaves the
    // window open on the next new item.
    void save();
    void pickUnit();
    void pickRegion();
    void pickBuyer();
    void pickCategory();
    void pickSupplier();
    void pickWarehouse();
    void pickDie();
    void clearDie();
    // Supplier, warehouse and die as the ids in the form say.
    void setSupplier(qint64 id);
    void setWarehouse(qint64 id);
    void setDie(qint64 id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;

private:
    void build(bool allowSave);
    void fill();
    void loadPrices();
    ItemForm collect() const;

    ItemForm form_;
    qint64 savedId_ = 0;
    QTabWidget* pages_;
    QLineEdit* number_;
    QLineEdit* name_;
    QLineEdit* model_;
    QLineEdit* standard_;
    QLineEdit* unit_;
    QLineEdit* description_;
    QLineEdit* mnemonic_;
    QLineEdit* category_;
    QComboBox* property_;
    QComboBox* kind_;
    QLineEdit* brand_;
    QLineEdit* location_;
    QLineEdit* supplierNumber_;
    QLineEdit* supplierName_;
    QLineEdit* region_;
    QLineEdit* buyer_;
    QSpinBox* leadTime_;
    QDoubleSpinBox* salesPrice_;
    QDoubleSpinBox* purchasePrice_;
    QDoubleSpinBox* costPrice_;
    QDoubleSpinBox* labourCost_;
    QDoubleSpinBox* ratio_;
    QComboBox* costMethod_;
    QDoubleSpinBox* safetyStock_;
    QLineEdit* warehouse_;
    QDoubleSpinBox* lowerLimit_;
    QDoubleSpinBox* upperLimit_;
    QLineEdit* dieNumber_;
    QLineEdit* dieName_;
    QCheckBox* stopped_;
    QCheckBox* product_;
    QCheckBox* copyOnAdd_;
    QLabel* state_;
    QPlainTextEdit* remarks_;
    DataGrid* prices_;
    QPushButton* save_;
    QPushButton* cancel_;
    class EditGuard* guard_ = nullptr;
};

}  // namespace hl
