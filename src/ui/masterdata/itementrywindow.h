#pragma once
// "物品资料": one item with its prices by business unit.

#include "common/entrywindow.h"
#include "masterdata/items.h"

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

class ItemEntryWindow : public EntryWindow {
    Q_OBJECT
public:
    // A new item (form.id 0) or the item as loaded; `allowSave` enables "保存".
    ItemEntryWindow(const ItemForm& form, bool allowSave = true, QWidget* parent = nullptr);
    // Loads the item first (an item without default warehouse gets the
    // system's default warehouse).
    ItemEntryWindow(qint64 id, bool allowSave, QWidget* parent = nullptr);

    bool isNew() const { return form_.id == 0; }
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
    DataGrid* priceGrid() const { return prices_; }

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
    // "保存" asks first when the item is in use; a new item leaves the
    // window open on the next new item.
    bool beforeSave() override;
    qint64 saveRecord() override;
    void afterSave(qint64 id) override;

private:
    void build(bool allowSave);
    void fill();
    void loadPrices();
    ItemForm collect() const;

    ItemForm form_;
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
};

}  // namespace hl
