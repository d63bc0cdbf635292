/*
 * Holds one entry window per reference table. Each builds labelled fields in the form, links Enter
 * between them in order, and loads the record only for a nonzero id with an app context present.
 * Fields are filled only when the guarded load succeeds. save() packs the stored id and the field
 * values into the table's form struct and returns the Save function's result, with id 0 meaning a
 * new record. Department fills its parent choice with all department names, Staff derives a
 * mnemonic from the name, and Currency restricts the rate.
 */
#include "masterdata/referenceentries.h"

#include "common/appcontext.h"
#include "common/messages.h"
#include "data/toolkit.h"
#include "masterdata/reference.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QLineEdit>

namespace hl
{

namespace
{

// The object name given here is how each field is found by name.
QLineEdit* lineEdit(QWidget* parent, const QString& objectName)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(objectName);
    return e;
}

Database& appDb()
{
    return *App().db;
}

} // namespace

// ---- Warehouse -------------------------------------------------------------

WarehouseEntryWindow::WarehouseEntryWindow(QWidget* parent, qint64 id)
    : ReferenceEntryWindow(QStringLiteral("Tfrm_ckdj"), QStringLiteral("仓库资料登记"), parent)
    , id_(id)
{
    number_ = lineEdit(this, QStringLiteral("CK_NO"));
    name_ = lineEdit(this, QStringLiteral("CK_MC"));
    remark_ = lineEdit(this, QStringLiteral("CK_BZ"));
    counted_ = new QCheckBox(QStringLiteral("计算仓"), this);
    counted_->setObjectName(QStringLiteral("ck_jsf"));
    form()->addRow(QStringLiteral("仓库编号："), number_);
    form()->addRow(QStringLiteral("仓库名称："), name_);
    form()->addRow(QStringLiteral("备注："), remark_);
    form()->addRow(QString(), counted_);
    enterMovesOn({ number_, name_, remark_, counted_ });
    // On a failed load the fields stay blank.
    if (id_ && HasApp()) {
        WarehouseForm f;
        if (Guarded(this, [&] { f = LoadWarehouse(appDb(), id_); })) {
            number_->setText(f.number);
            name_->setText(f.name);
            remark_->setText(f.remark);
            counted_->setChecked(f.counted);
        }
    }
    number_->setFocus();
}

qint64 WarehouseEntryWindow::save()
{
    // With id_ 0 this saves a new warehouse.
    return SaveWarehouse(appDb(), { id_, number_->text(), name_->text(), remark_->text(), counted_->isChecked() });
}

// ---- Department ------------------------------------------------------------

DepartmentEntryWindow::DepartmentEntryWindow(QWidget* parent, qint64 id)
    : ReferenceEntryWindow(QStringLiteral("Tfrm_bmzldj"), QStringLiteral("部门资料登记"), parent)
    , id_(id)
{
    number_ = lineEdit(this, QStringLiteral("bh"));
    name_ = lineEdit(this, QStringLiteral("mc"));
    parent_ = new QComboBox(this);
    parent_->setObjectName(QStringLiteral("sjbmmc"));
    parent_->setEditable(true);
    production_ = new QCheckBox(QStringLiteral("生产部门"), this);
    production_->setObjectName(QStringLiteral("isscbmf"));
    outsourced_ = new QCheckBox(QStringLiteral("委外"), this);
    outsourced_->setObjectName(QStringLiteral("iswhf"));
    form()->addRow(QStringLiteral("部门编号："), number_);
    form()->addRow(QStringLiteral("部门名称："), name_);
    form()->addRow(QStringLiteral("归属部门："), parent_);
    form()->addRow(QString(), production_);
    form()->addRow(QString(), outsourced_);
    enterMovesOn({ number_, name_, parent_, production_, outsourced_ });
    // Without an app context the parent combo gets no entries, not even the blank one.
    if (!HasApp())
        return;
    DepartmentForm f;
    QStringList names;
    // Names and record load in one guarded block. If DepartmentNames fails, nothing loads. If
    // LoadDepartment fails, the names stay and f keeps its defaults.
    Guarded(this, [&] {
        names = DepartmentNames(appDb());
        if (id_)
            f = LoadDepartment(appDb(), id_);
    });
    // Drops the department's own name so it is not offered as its own parent. For a new record
    // f.name is empty, so only empty names are removed.
    names.removeAll(f.name);
    // The blank first entry stands for no parent.
    parent_->addItem(QString());
    parent_->addItems(names);
    number_->setText(f.number);
    name_->setText(f.name);
    // On an editable combo this sets the edit text even when the name is not in the list.
    parent_->setCurrentText(f.parent);
    production_->setChecked(f.production);
    outsourced_->setChecked(f.outsourced);
    number_->setFocus();
}

qint64 DepartmentEntryWindow::save()
{
    // The parent is saved as the combo's text, not an id, so typed text outside the list is passed
    // as it stands.
    return SaveDepartment(appDb(),
        { id_, number_->text(), name_->text(), parent_->currentText(), production_->isChecked(), outsourced_->isChecked() });
}

// ---- Staff -----------------------------------------------------------------

StaffEntryWindow::StaffEntryWindow(QWidget* parent, qint64 id)
    : ReferenceEntryWindow(QStringLiteral("Tfrm_rydj"), QStringLiteral("人员登记"), parent)
    , id_(id)
{
    number_ = lineEdit(this, QStringLiteral("BH"));
    name_ = lineEdit(this, QStringLiteral("XM"));
    mnemonic_ = lineEdit(this, QStringLiteral("cjm"));
    stopped_ = new QCheckBox(QStringLiteral("是否停用"), this);
    stopped_->setObjectName(QStringLiteral("tyf"));
    form()->addRow(QStringLiteral("人员编号："), number_);
    form()->addRow(QStringLiteral("姓名："), name_);
    form()->addRow(QStringLiteral("助记符："), mnemonic_);
    form()->addRow(QString(), stopped_);
    enterMovesOn({ number_, name_, mnemonic_, stopped_ });
    if (id_ && HasApp()) {
        StaffForm f;
        if (Guarded(this, [&] { f = LoadStaff(appDb(), id_); })) {
            number_->setText(f.number);
            name_->setText(f.name);
            mnemonic_->setText(f.mnemonic);
            stopped_->setChecked(f.stopped);
            // unitId_ has no field of its own, but it goes back through save, so the loaded value
            // is kept.
            unitId_ = f.unitId;
        }
    }
    // The initials of the name are offered until a mnemonic is typed.
    mnemonicTyped_ = !mnemonic_->text().isEmpty();
    // textEdited fires only on user edits, not on setText, so the automatic fill below never
    // counts as typed. Clearing the mnemonic turns the fill back on.
    connect(mnemonic_, &QLineEdit::textEdited, this, [this](const QString& t) { mnemonicTyped_ = !t.isEmpty(); });
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& t) {
        // Each edit of the name recomputes the initials from the whole name.
        if (!mnemonicTyped_)
            mnemonic_->setText(TKVRTOOL::PinyinInitials(t));
    });
    number_->setFocus();
}

qint64 StaffEntryWindow::save()
{
    return SaveStaff(appDb(), { id_, number_->text(), name_->text(), mnemonic_->text(), stopped_->isChecked(), unitId_ });
}

// ---- Money account ---------------------------------------------------------

MoneyAccountEntryWindow::MoneyAccountEntryWindow(QWidget* parent, qint64 id)
    : ReferenceEntryWindow(QStringLiteral("Tfrm_zkdj"), QStringLiteral("银行资料"), parent)
    , id_(id)
{
    // Shows the record's id read-only; it stays blank for a new record.
    number_ = lineEdit(this, QStringLiteral("ID"));
    number_->setReadOnly(true);
    number_->setFocusPolicy(Qt::NoFocus);
    name_ = lineEdit(this, QStringLiteral("zk_mc"));
    form()->addRow(QStringLiteral("编号："), number_);
    form()->addRow(QStringLiteral("账户名称："), name_);
    // The name is the only field that takes Enter.
    enterMovesOn({ name_ });
    if (id_ && HasApp()) {
        MoneyAccountForm f;
        if (Guarded(this, [&] { f = LoadMoneyAccount(appDb(), id_); })) {
            number_->setText(QString::number(f.id));
            name_->setText(f.name);
        }
    }
    name_->setFocus();
}

qint64 MoneyAccountEntryWindow::save()
{
    // Only the name is saved; the number shown is the id.
    return SaveMoneyAccount(appDb(), { id_, name_->text() });
}

// ---- Currency --------------------------------------------------------------

CurrencyEntryWindow::CurrencyEntryWindow(QWidget* parent, qint64 id)
    : ReferenceEntryWindow(QStringLiteral("Tfrm_jcbbzldj"), QStringLiteral("基础币别资料"), parent)
    , id_(id)
{
    code_ = lineEdit(this, QStringLiteral("BBFH"));
    name_ = lineEdit(this, QStringLiteral("BBMC"));
    rate_ = lineEdit(this, QStringLiteral("hl"));
    auto* v = new QDoubleValidator(0, 1e9, 6, rate_);
    v->setNotation(QDoubleValidator::StandardNotation);
    v->setLocale(QLocale::c());
    rate_->setValidator(v);
    // A new currency starts with a rate of 1.
    rate_->setText(QStringLiteral("1"));
    form()->addRow(QStringLiteral("币别代号："), code_);
    form()->addRow(QStringLiteral("币别名称："), name_);
    form()->addRow(QStringLiteral("汇率："), rate_);
    enterMovesOn({ code_, name_, rate_ });
    if (id_ && HasApp()) {
        CurrencyForm f;
        if (Guarded(this, [&] { f = LoadCurrency(appDb(), id_); })) {
            code_->setText(f.code);
            name_->setText(f.name);
            // 'g' with 12 digits drops trailing zeros, so a stored 6.8 shows as "6.8".
            rate_->setText(QString::number(f.rate, 'g', 12));
        }
    }
    code_->setFocus();
}

qint64 CurrencyEntryWindow::save()
{
    return SaveCurrency(appDb(), { id_, code_->text(), name_->text(), rate_->text().trimmed().toDouble() });
}

// ---- In/out type -----------------------------------------------------------

InOutTypeEntryWindow::InOutTypeEntryWindow(QWidget* parent, qint64 id)
    : ReferenceEntryWindow(QStringLiteral("Tfrm_crlxdj"), QStringLiteral("出入类型登记"), parent)
    , id_(id)
{
    name_ = lineEdit(this, QStringLiteral("crlx"));
    direction_ = new QComboBox(this);
    direction_->setObjectName(QStringLiteral("djlb"));
    // Each item carries its direction as data, and save reads that data back as a string.
    direction_->addItem(InOutDirectionName(InOutDirection::Receipt), InOutDirection::Receipt);
    direction_->addItem(InOutDirectionName(InOutDirection::Issue), InOutDirection::Issue);
    form()->addRow(QStringLiteral("出入说明："), name_);
    form()->addRow(QStringLiteral("出入类别："), direction_);
    enterMovesOn({ name_, direction_ });
    if (id_ && HasApp()) {
        InOutTypeForm f;
        if (Guarded(this, [&] { f = LoadInOutType(appDb(), id_); })) {
            name_->setText(f.name);
            // An unknown stored direction makes findData return -1, and qMax turns that into index
            // 0.
            direction_->setCurrentIndex(qMax(0, direction_->findData(f.direction)));
        }
    }
    name_->setFocus();
}

qint64 InOutTypeEntryWindow::save()
{
    return SaveInOutType(appDb(), { id_, name_->text(), direction_->currentData().toString() });
}

// ---- Dictionary value ------------------------------------------------------

DictionaryEntryWindow::DictionaryEntryWindow(QWidget* parent, const QString& type, qint64 id)
    : ReferenceEntryWindow(QStringLiteral("Tfrm_jbxxdj"), QStringLiteral("基本资料"), parent)
    , id_(id)
    , type_(type)
{
    setMinimumSize(420, 160);
    value_ = lineEdit(this, QStringLiteral("SVALUE"));
    form()->addRow(QStringLiteral("项目内容："), value_);
    enterMovesOn({ value_ });
    if (id_ && HasApp()) {
        DictionaryForm f;
        if (Guarded(this, [&] { f = LoadDictionaryValue(appDb(), id_); })) {
            // When editing, the type stored with the record replaces the one passed in.
            type_ = f.type;
            value_->setText(f.value);
        }
    }
    value_->setFocus();
}

qint64 DictionaryEntryWindow::save()
{
    // A new value is saved under the type passed to the constructor.
    return SaveDictionaryValue(appDb(), { id_, type_, value_->text() });
}

} // namespace hl
