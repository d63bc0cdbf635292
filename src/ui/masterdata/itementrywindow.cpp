/*
 * A modal form for one item record, opened either on a form handed in or on the id of a stored
 * item, with three tabs: the item fields, free remarks and a price list. build creates the widgets
 * once, fill copies form_ into them and reloads the price list, and collect copies them back into
 * a copy of form_. Supplier, warehouse and die are not typed but set through pickers that load the
 * chosen record and write both form_ and the shown fields. EntryWindow drives saving through
 * beforeSave, saveRecord and afterSave; after a new item is saved the window stays open for the
 * next one.
 */
#include "masterdata/itementrywindow.h"

#include "common/appcontext.h"
#include "common/choosers.h"
#include "common/datagrid.h"
#include "common/dialogbuttons.h"
#include "common/messages.h"
#include "masterdata/itemwindows.h"
#include "masterdata/reference.h"
#include "masterdata/referencewindows.h"
#include "masterdata/units.h"
#include "masterdata/unitwindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace hl {

namespace {

// Shows text even when it is not one of the choices: a text not in the list, say "旧类型", is
// appended and selected; an empty text that is not found selects the first entry, or on an
// editable box blanks the edit text.
void selectText(QComboBox* box, const QString& text)
{
    int at = box->findText(text);
    if (at < 0 && !text.isEmpty()) {
        // A value from older data stays as it is.
        box->addItem(text);
        at = box->count() - 1;
    }
    if (box->isEditable() && at < 0)
        box->setEditText(text);
    else
        box->setCurrentIndex(std::max(at, 0));
}

}  // namespace

// The fields come from the caller's form; nothing is read from the database here.
ItemEntryWindow::ItemEntryWindow(const ItemForm& form, bool allowSave, QWidget* parent)
    : EntryWindow(QStringLiteral("Tfrm_wpdj"), QStringLiteral("物品资料"), parent), form_(form)
{
    // build must come before fill, which writes into the widgets build creates, and armGuard runs
    // last, once the fields hold the form.
    build(allowSave);
    fill();
    armGuard();
}

ItemEntryWindow::ItemEntryWindow(qint64 id, bool allowSave, QWidget* parent)
    : EntryWindow(QStringLiteral("Tfrm_wpdj"), QStringLiteral("物品资料"), parent)
{
    build(allowSave);
    if (HasApp()) {
        // The link's default warehouse, or 0 without a link, is handed to the load.
        const qint64 warehouse = App().link ? App().link->defaultWarehouseId() : 0;
        // When the load fails the window still opens, on an empty form with saving disabled.
        if (!Guarded(this, [&] { form_ = LoadItemForm(*App().db, id, warehouse); })) {
            form_ = ItemForm{};
            saveButton()->setEnabled(false);
        }
    }
    fill();
    armGuard();
}

void ItemEntryWindow::build(bool allowSave)
{
    setMinimumSize(820, 560);

    // Wraps a field with a "..." button that calls the given member; tip goes to withButton.
    auto picker = [&](QWidget* field, const char* name, void (ItemEntryWindow::*slot)(), const QString& tip) {
        return withButton(field, QString::fromLatin1(name), QStringLiteral("..."), [this, slot] { (this->*slot)(); }, tip);
    };

    number_ = textField(QStringLiteral("WP_NO"), 50);
    name_ = textField(QStringLiteral("WP_MC"), 40);
    model_ = textField(QStringLiteral("WP_XH"), 30);
    standard_ = textField(QStringLiteral("WP_GG"), 30);
    unit_ = textField(QStringLiteral("WP_JLDW"), 10);
    description_ = textField(QStringLiteral("WP_BZ"), 200);
    // Display only: collect takes the mnemonic from form_, not from this field.
    mnemonic_ = shownField(QStringLiteral("wp_zjm"));
    mnemonic_->setPlaceholderText(QStringLiteral("保存时由名称生成"));
    category_ = textField(QStringLiteral("wp_cplb"), 30);
    property_ = choiceField(QStringLiteral("wp_sx"), {ItemProperty::Purchased, ItemProperty::MadeInHouse});
    kind_ = choiceField(QStringLiteral("wp_lx"), {QStringLiteral("成品"), QStringLiteral("半成品"), QStringLiteral("主要材料"),
                                                   QStringLiteral("辅助材料"), QStringLiteral("包装物"), QStringLiteral("消耗品")});
    brand_ = textField(QStringLiteral("wp_cpbz"), 20);
    location_ = textField(QStringLiteral("wp_hwh"), 40);

    supplierNumber_ = shownField(QStringLiteral("dw_no"));
    supplierNumber_->setMaximumWidth(110);
    supplierName_ = shownField(QStringLiteral("dw_mc"));
    region_ = textField(QStringLiteral("wp_qy"), 50);
    buyer_ = textField(QStringLiteral("wp_cgy"), 50);
    leadTime_ = countField(QStringLiteral("wp_cgzq"), 9999);
    leadTime_->setSuffix(QStringLiteral(" 天"));

    salesPrice_ = numberField(QStringLiteral("WP_LSJG"), 4);
    purchasePrice_ = numberField(QStringLiteral("wp_cgdj"), 4);
    costPrice_ = numberField(QStringLiteral("WP_CBJG"), 4);
    labourCost_ = numberField(QStringLiteral("WP_RGFY"), 4);
    ratio_ = numberField(QStringLiteral("wp_fdbl"), 2);
    costMethod_ = choiceField(QStringLiteral("wp_cbhx"), {QStringLiteral("移动加权平均法"), QStringLiteral("设定成本")});
    safetyStock_ = numberField(QStringLiteral("wp_aqkc"), 4);
    warehouse_ = shownField(QStringLiteral("ck_mc"));
    lowerLimit_ = numberField(QStringLiteral("wp_xx1"), 4);
    upperLimit_ = numberField(QStringLiteral("wp_xx2"), 4);

    dieNumber_ = shownField(QStringLiteral("wp_no1"));
    dieName_ = shownField(QStringLiteral("wp_mc1"));
    stopped_ = checkField(QStringLiteral("WP_TYF"), QStringLiteral("是否停用"));
    product_ = checkField(QStringLiteral("WP_ISCPF"), QStringLiteral("产品否"));
    copyOnAdd_ = checkField(QStringLiteral("CheckBox2"), QStringLiteral("复制新增"));
    // Starts checked, so a saved new item seeds the next one unless the operator unchecks it.
    copyOnAdd_->setChecked(true);
    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("lbl_state"));

    // Page "物品资料": the item on the left, buying, prices and stock on the right.
    auto* basicBox = new QGroupBox(QStringLiteral("基本资料"), this);
    auto* basic = new QFormLayout(basicBox);
    basic->addRow(QStringLiteral("物品编号"), number_);
    basic->addRow(QStringLiteral("物品名称"), name_);
    basic->addRow(QStringLiteral("型号"), model_);
    basic->addRow(QStringLiteral("规格"), standard_);
    basic->addRow(QStringLiteral("计量单位"), picker(unit_, "btn_jldw", &ItemEntryWindow::pickUnit, QStringLiteral("计量单位")));
    basic->addRow(QStringLiteral("产品描述"), description_);
    basic->addRow(QStringLiteral("物料类别"), picker(category_, "btn_cplb", &ItemEntryWindow::pickCategory, QStringLiteral("物料类别")));
    basic->addRow(QStringLiteral("属性"), property_);
    basic->addRow(QStringLiteral("类型"), kind_);
    basic->addRow(QStringLiteral("商标"), brand_);
    basic->addRow(QStringLiteral("货位"), location_);
    basic->addRow(QStringLiteral("助记码"), mnemonic_);

    auto* buyBox = new QGroupBox(QStringLiteral("采购"), this);
    auto* buy = new QFormLayout(buyBox);
    auto* supplierRow = new QWidget(this);
    auto* supplierLayout = new QHBoxLayout(supplierRow);
    supplierLayout->setContentsMargins(0, 0, 0, 0);
    supplierLayout->setSpacing(2);
    supplierLayout->addWidget(supplierNumber_);
    supplierLayout->addWidget(supplierName_, 1);
    buy->addRow(QStringLiteral("默认供货商"), picker(supplierRow, "btn_dw", &ItemEntryWindow::pickSupplier, QStringLiteral("单位登记")));
    buy->addRow(QStringLiteral("区域"), picker(region_, "btn_qy", &ItemEntryWindow::pickRegion, QStringLiteral("区域")));
    buy->addRow(QStringLiteral("采购员"), picker(buyer_, "btn_cgy", &ItemEntryWindow::pickBuyer, QStringLiteral("采购员")));
    buy->addRow(QStringLiteral("采购周期"), leadTime_);

    auto* priceBox = new QGroupBox(QStringLiteral("价格与库存"), this);
    auto* price = new QGridLayout(priceBox);
    // Each cell puts its label in an even grid column and its field in the next one: cell(3, 1,
    // ...) lands in columns 2 and 3.
    auto cell = [&](int row, int column, const QString& label, QWidget* w) {
        price->addWidget(new QLabel(label, priceBox), row, column * 2);
        price->addWidget(w, row, column * 2 + 1);
    };
    cell(0, 0, QStringLiteral("售价"), salesPrice_);
    cell(0, 1, QStringLiteral("采购价"), purchasePrice_);
    cell(1, 0, QStringLiteral("成本价"), costPrice_);
    cell(1, 1, QStringLiteral("人工费用"), labourCost_);
    cell(2, 0, QStringLiteral("比率"), ratio_);
    cell(2, 1, QStringLiteral("成本核算"), costMethod_);
    cell(3, 0, QStringLiteral("安全库存"), safetyStock_);
    cell(3, 1, QStringLiteral("默认仓库"), picker(warehouse_, "btn_ck", &ItemEntryWindow::pickWarehouse, QStringLiteral("仓库")));
    cell(4, 0, QStringLiteral("库存下限"), lowerLimit_);
    cell(4, 1, QStringLiteral("库存上限"), upperLimit_);
    // Only the field columns, 1 and 3, stretch, so labels keep their width.
    price->setColumnStretch(1, 1);
    price->setColumnStretch(3, 1);

    auto* dieBox = new QGroupBox(QStringLiteral("刀模"), this);
    auto* die = new QHBoxLayout(dieBox);
    auto* dieRow = new QWidget(this);
    auto* dieLayout = new QHBoxLayout(dieRow);
    dieLayout->setContentsMargins(0, 0, 0, 0);
    dieLayout->setSpacing(2);
    dieLayout->addWidget(dieNumber_);
    dieLayout->addWidget(dieName_, 1);
    QPushButton* clear = MakeButton(this, QStringLiteral("btn_dmqc"), QStringLiteral("清除"));
    // Clicking it does not take the focus away from the field being edited.
    clear->setFocusPolicy(Qt::NoFocus);
    connect(clear, &QPushButton::clicked, this, &ItemEntryWindow::clearDie);
    die->addWidget(new QLabel(QStringLiteral("刀模编号、名称"), dieBox));
    die->addWidget(picker(dieRow, "btn_dm", &ItemEntryWindow::pickDie, QStringLiteral("物料选择")), 1);
    die->addWidget(clear);

    auto* right = new QVBoxLayout;
    right->addWidget(buyBox);
    right->addWidget(priceBox);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addWidget(basicBox, 1);
    columns->addLayout(right, 1);
    auto* checks = new QHBoxLayout;
    checks->addWidget(stopped_);
    checks->addWidget(product_);
    checks->addWidget(copyOnAdd_);
    checks->addStretch();
    checks->addWidget(state_);

    auto* itemPage = new QWidget(this);
    auto* itemLayout = new QVBoxLayout(itemPage);
    itemLayout->addLayout(columns, 1);
    itemLayout->addWidget(dieBox);
    itemLayout->addLayout(checks);

    auto* remarksPage = new QWidget(this);
    remarks_ = memoField(QStringLiteral("wp_cpzy"));
    (new QVBoxLayout(remarksPage))->addWidget(remarks_);

    auto* pricesPage = new QWidget(this);
    prices_ = new DataGrid(pricesPage);
    prices_->setObjectName(QStringLiteral("DBGridEh1"));
    prices_->setColumns({GridColumn{QStringLiteral("dw_no"), QStringLiteral("单位编号"), 90},
                         GridColumn{QStringLiteral("dw_mc"), QStringLiteral("单位名称"), 180},
                         GridColumn{QStringLiteral("khlb"), QStringLiteral("类别"), 45},
                         GridColumn{QStringLiteral("djrq"), QStringLiteral("登记日期"), 90},
                         GridColumn{QStringLiteral("wpdj"), QStringLiteral("含税单价"), 90, false, false, false, 4},
                         GridColumn{QStringLiteral("wpbhsdj"), QStringLiteral("不含税单价"), 90, false, false, false, 4},
                         GridColumn{QStringLiteral("zkl"), QStringLiteral("折扣率"), 60, false, false, false, 2},
                         GridColumn{QStringLiteral("wpsl"), QStringLiteral("税率"), 60, false, false, false, 2},
                         GridColumn{QStringLiteral("bz"), QStringLiteral("备注"), 160}});
    (new QVBoxLayout(pricesPage))->addWidget(prices_);

    // Tab order matters to callers: index 2 is "价格表", and afterSave returns to index 0.
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    pages_->addTab(itemPage, QStringLiteral("物品资料"));
    pages_->addTab(remarksPage, QStringLiteral("备注"));
    pages_->addTab(pricesPage, QStringLiteral("价格表"));

    body()->addWidget(pages_, 1);
    // With allowSave false the form can be looked at but not saved.
    addSaveButton(QStringLiteral("btn_pst"))->setEnabled(allowSave);
    addCancelButton(QStringLiteral("btn_cancel"));
}

void ItemEntryWindow::fill()
{
    const ItemForm& f = form_;
    number_->setText(f.number);
    name_->setText(f.name);
    model_->setText(f.model);
    standard_->setText(f.standard);
    unit_->setText(f.unit);
    description_->setText(f.description);
    mnemonic_->setText(f.mnemonic);
    category_->setText(f.category);
    selectText(property_, f.property);
    selectText(kind_, f.kind);
    brand_->setText(f.brand);
    location_->setText(f.location);
    supplierNumber_->setText(f.supplierNumber);
    supplierName_->setText(f.supplierName);
    supplierName_->setToolTip(f.supplierContact.isEmpty() ? QString() : QStringLiteral("联系人：") + f.supplierContact);
    region_->setText(f.region);
    buyer_->setText(f.buyer);
    leadTime_->setValue(f.leadTime);
    salesPrice_->setValue(f.salesPrice);
    purchasePrice_->setValue(f.purchasePrice);
    costPrice_->setValue(f.costPrice);
    labourCost_->setValue(f.labourCost);
    ratio_->setValue(f.ratio);
    // An empty cost method shows as "移动加权平均法".
    selectText(costMethod_, f.costMethod.isEmpty() ? QStringLiteral("移动加权平均法") : f.costMethod);
    safetyStock_->setValue(f.safetyStock);
    warehouse_->setText(f.warehouseName);
    lowerLimit_->setValue(f.lowerLimit);
    upperLimit_->setValue(f.upperLimit);
    dieNumber_->setText(f.dieNumber);
    dieName_->setText(f.dieName);
    stopped_->setChecked(f.stopped);
    product_->setChecked(f.product);
    remarks_->setPlainText(f.remarks);
    // Copy on add concerns new items only.
    copyOnAdd_->setVisible(isNew());
    if (isNew()) {
        // A new item shows the code it goes under; a stored one shows its code and approval state,
        // plus approver and date when present.
        state_->setText(QStringLiteral("新物料    上级编码：%1").arg(f.parentCode));
    } else {
        QString text = QStringLiteral("层次编码：%1    %2").arg(f.code, f.approvalState);
        if (!f.approver.isEmpty())
            text += QStringLiteral("  审核人：%1").arg(f.approver);
        // An invalid date, such as an unset one, is left out.
        if (f.approvalDate.isValid())
            text += QStringLiteral("  %1").arg(f.approvalDate.toString(QStringLiteral("yyyy-MM-dd")));
        state_->setText(text);
    }
    // Reloaded on every fill, so after a save the price list matches the form now shown.
    loadPrices();
}

void ItemEntryWindow::loadPrices()
{
    // A new item has no prices to load, so the grid is emptied instead of queried.
    if (isNew() || !HasApp()) {
        prices_->setRows({});
        return;
    }
    const ItemQuery q = ItemPriceQuery(form_.id);
    Guarded(this, [&] { prices_->load(*App().db, q.sql, q.values); });
}

ItemForm ItemEntryWindow::collect() const
{
    // Starting from form_ carries over what has no editable field: ids, codes, the supplier,
    // warehouse and die set by the pickers, and the mnemonic.
    ItemForm f = form_;
    f.number = number_->text().trimmed();
    // The name is kept untrimmed, unlike the other text fields.
    f.name = name_->text();
    f.model = model_->text().trimmed();
    f.standard = standard_->text().trimmed();
    f.unit = unit_->text().trimmed();
    f.description = description_->text().trimmed();
    f.category = category_->text().trimmed();
    f.property = property_->currentText();
    f.kind = kind_->currentText();
    f.brand = brand_->text().trimmed();
    f.location = location_->text().trimmed();
    f.region = region_->text().trimmed();
    f.buyer = buyer_->text().trimmed();
    f.leadTime = leadTime_->value();
    f.salesPrice = salesPrice_->value();
    f.purchasePrice = purchasePrice_->value();
    f.costPrice = costPrice_->value();
    f.labourCost = labourCost_->value();
    f.ratio = ratio_->value();
    f.costMethod = costMethod_->currentText().trimmed();
    f.safetyStock = safetyStock_->value();
    f.lowerLimit = lowerLimit_->value();
    f.upperLimit = upperLimit_->value();
    f.stopped = stopped_->isChecked();
    f.product = product_->isChecked();
    f.remarks = remarks_->toPlainText();
    return f;
}

bool ItemEntryWindow::beforeSave()
{
    // A new item has no use to check.
    if (isNew())
        return true;
    bool inUse = false;
    // If the check itself fails, the save is refused.
    if (!Guarded(this, [&] { inUse = ItemInUse(*App().db, form_.id); }))
        return false;
    // An item already in use is saved only after the operator confirms.
    return !inUse || Confirm(this, QStringLiteral("当前物料已经发生了，确定更改吗?"));
}

qint64 ItemEntryWindow::saveRecord() { return SaveItem(*App().db, App().session, collect()); }

void ItemEntryWindow::afterSave(qint64)
{
    // A stored item closes the window as accepted once saved.
    if (!isNew()) {
        accept();
        return;
    }
    // The next new item under the same parent, seeded from this one when asked.
    const ItemForm saved = collect();
    // Unchecked, a blank form under the same parent code is used.
    form_ = copyOnAdd_->isChecked() ? CopyForNew(saved) : NewItemForm(saved.parentCode);
    fill();
    // The guard is armed again on the refilled fields of the next item.
    armGuard();
    // Back on the first tab with the cursor in the name, ready for the next item.
    pages_->setCurrentIndex(0);
    name_->setFocus();
}

void ItemEntryWindow::pickUnit()
{
    // A cancelled pick returns nothing and leaves the field as it was.
    if (const std::optional<QString> v = PickDictionaryValue(this, DictType::Unit))
        unit_->setText(*v);
}

void ItemEntryWindow::pickRegion()
{
    if (const std::optional<QString> v = PickDictionaryValue(this, DictType::Region))
        region_->setText(*v);
}

void ItemEntryWindow::pickBuyer()
{
    if (const std::optional<QString> v = PickDictionaryValue(this, DictType::Buyer))
        buyer_->setText(*v);
}

void ItemEntryWindow::pickCategory()
{
    if (const std::optional<QString> v = ChooseFromDictionary(this, DictType::MaterialCategory))
        category_->setText(*v);
}

void ItemEntryWindow::pickSupplier()
{
    // 0 means nothing was chosen, and the supplier stays.
    if (const qint64 id = ChooseUnit(this, UnitKind::Supplier))
        setSupplier(id);
}

void ItemEntryWindow::setSupplier(qint64 id)
{
    UnitForm unit;
    // A failed load keeps the old supplier on the form and on screen; an id of 0 or less skips the
    // load and clears every supplier field.
    if (id > 0 && HasApp() && !Guarded(this, [&] { unit = LoadUnitForm(*App().db, id); }))
        return;
    form_.supplierId = id > 0 ? id : 0;
    form_.supplierNumber = unit.number;
    form_.supplierName = unit.name;
    form_.supplierContact = unit.contact;
    supplierNumber_->setText(unit.number);
    supplierName_->setText(unit.name);
    supplierName_->setToolTip(unit.contact.isEmpty() ? QString() : QStringLiteral("联系人：") + unit.contact);
}

void ItemEntryWindow::pickWarehouse()
{
    if (const std::optional<qint64> id = ChooseWarehouse(this))
        setWarehouse(*id);
}

void ItemEntryWindow::setWarehouse(qint64 id)
{
    WarehouseForm w;
    // As in setSupplier: a failed load keeps the old warehouse, and an id of 0 or less clears it.
    if (id > 0 && HasApp() && !Guarded(this, [&] { w = LoadWarehouse(*App().db, id); }))
        return;
    form_.warehouseId = id > 0 ? id : 0;
    form_.warehouseName = w.name;
    warehouse_->setText(w.name);
}

void ItemEntryWindow::pickDie()
{
    // Of several chosen items only the first becomes the die.
    const QList<qint64> ids = ChooseItems(this);
    if (!ids.isEmpty())
        setDie(ids.first());
}

void ItemEntryWindow::setDie(qint64 id)
{
    ItemForm die;
    // A failed load keeps the old die; an id of 0 or less empties every die field of form_ and
    // both shown fields.
    if (id > 0 && HasApp() && !Guarded(this, [&] { die = LoadItemForm(*App().db, id); }))
        return;
    form_.dieId = id > 0 ? id : 0;
    form_.dieNumber = die.number;
    form_.dieName = die.name;
    form_.dieModel = die.model;
    form_.dieStandard = die.standard;
    form_.dieUnit = die.unit;
    dieNumber_->setText(die.number);
    dieName_->setText(die.name);
}

// Goes through setDie(0), which clears without reading the database.
void ItemEntryWindow::clearDie() { setDie(0); }

}  // namespace hl
