#pragma once
// Business units: customers, suppliers and outside processors in one table
// (JC_DWINFO), kept in a tree of five-digit segment codes like items. Only
// units that are not groups stand on documents. One service function per
// user action, each its own transaction.

#include "db/dblink.h"
#include "db/record.h"
#include "data/spreadsheet.h"

#include <QDate>

namespace hl {

namespace UnitKind {
inline const QString Supplier = QStringLiteral("G");
inline const QString Customer = QStringLiteral("K");
inline const QString Outsourcer = QStringLiteral("W");
}  // namespace UnitKind

// "供应商" / "客户" / "委外"; other values as they are.
QString UnitKindName(const QString& kind);
// G, K or W from the code or its name; empty for anything else.
QString UnitKindFromText(const QString& text);

class TJC_DWINFO : public Tbase {
public:
    explicit TJC_DWINFO(Database& db);
    // Trimmed; "单位名称不能为空!!!" for an empty name.
    void setName(const QString& name);
    // dw_zjm from the name; the row is written without the save's checks.
    void RegenerateMnemonic();

protected:
    void DefaultValues() override;
    void BeforeWrite() override;
    void AfterWrite() override;
    void BeforeDelete() override;
    void AfterDelete() override;

private:
    void checkParent(const QString& parent);
    void refuseWhileUsed();
    void deleteRegionCategory();
};

// Items a unit deals in.
class TJC_DWWP : public Tbase {
public:
    explicit TJC_DWWP(Database& db);

protected:
    void DefaultValues() override;
    void BeforeWrite() override;
};

// ---- entry window ----------------------------------------------------------

struct UnitForm {
    qint64 id = 0;  // 0: a new unit
    QString number;      // dw_no; empty on a new unit: the number follows the id
    QString name;        // dw_mc
    QString kind;        // dw_lx
    QString parentCode;  // dw_sjbm
    QString code;        // dw_bcbm, assigned by the save
    bool group = false;  // dw_sfxj = "*"
    bool stopped = false;      // dw_tyf
    bool shared = false;       // dw_gkf
    bool taxIncluded = false;  // dw_hsf
    bool outsourcing = false;  // dw_whf
    QString contact, phone, mobile, fax, address, bankAccount, business, classification;
    QString printLayout;  // "打印格式一" / "打印格式二"
    QString currency;     // dw_bbfh
    QString priceSource;  // dw_qjfs, kept as loaded
    QString mnemonic;     // dw_zjm, recomputed by the save
    qint64 version = -1;  // row version as loaded; the save refuses a row changed since (-1: no check)
};

struct UnitItemLine {
    qint64 itemId = 0;
    QString itemNumber, itemName, model, standard, measureUnit;  // shown only
    double price = 0;      // wpdj
    double lastPrice = 0;  // zjdj
    QDate date;            // djrq; empty: today
};

UnitForm NewUnitForm(const QString& kind, const QString& parentCode);
UnitForm LoadUnitForm(Database& db, qint64 id);
QList<UnitItemLine> LoadUnitItems(Database& db, qint64 unitId);
// A line for the item, as the item picker adds it (dated today).
UnitItemLine UnitItemLineFor(Database& db, qint64 itemId);
// The unit and its item list (replaced as a whole) in one action; returns the
// id. Writing a customer needs "客户资料", a supplier or outside processor
// "供应商资料"; so do the other writes below.
qint64 SaveUnit(Database& db, const Session& who, const UnitForm& form, const QList<UnitItemLine>& items);
void DeleteUnit(Database& db, const Session& who, qint64 id);
// Choosing a unit for a document: "含有下级的不能选择" for a group.
void CheckUnitSelectable(Database& db, qint64 id);
// "粘贴": every unit that is not a group goes under the parent, re-coded
// there; groups are skipped. One action; returns the number moved.
int MoveUnits(Database& db, const Session& who, const QList<qint64>& ids, const QString& parentCode);
// Every unit's mnemonic from its name, in one action; returns the count.
// Either unit right will do.
int RegenerateUnitMnemonics(Database& db, const Session& who);

// ---- lists -----------------------------------------------------------------

struct UnitRow {
    qint64 id = 0;
    QString mark;  // "*" for a group
    QString number, name, kind, classification, business, contact, phone, fax, mobile, address, mnemonic;
    QString code, parentCode;
    bool stopped = false, taxIncluded = false, shared = false, outsourcing = false;
    QString kindName() const { return UnitKindName(kind); }
};

// The units directly under a level ("00000": top level), by number. `kind`
// empty: every kind. The operator's data scope applies (groups above a
// granted one stay visible, so the tree can be walked down to it).
QList<UnitRow> ListUnits(Database& db, const Session& who, const QString& parentCode, const QString& kind);
// Every unit of the kind (empty: any kind) that is not a group ("所有范围"), by number.
QList<UnitRow> ListLeafUnits(Database& db, const Session& who, const QString& kind);
// Currencies for dw_bbfh: symbol and name.
QList<std::pair<QString, QString>> UnitCurrencyChoices(Database& db);

// The chooser "单位登记": units that are not groups and not stopped whose
// contact, name or mnemonic contains the text.
enum class UnitChooserMode { Supplier = 0, Customer = 1, Outsourcer = 2 };
UnitChooserMode UnitChooserModeOf(const QString& kind);
QList<UnitRow> ChooserUnits(Database& db, const Session& who, UnitChooserMode mode, const QString& text);

// ---- spreadsheet import ----------------------------------------------------

// Columns of the layout (0-based): 1 number, 2 name, 3 contact, 4 phone,
// 5 kind, 7 fax, 8 mobile, 9 address; 0 and 6 are not read.
inline constexpr int kUnitSheetColumns = 10;

struct UnitImportRow {
    int row = 0;  // sheet row as the spreadsheet numbers it (the header is row 1)
    bool ok = false;
    qint64 id = 0;
    QString message;  // names the row, and the column when one is at fault
};

struct UnitImportResult {
    QString fileError;  // the whole file refused (not a spreadsheet, missing columns, no rows)
    QList<UnitImportRow> rows;
    bool succeeded() const;
    int imported() const;
    QStringList messages() const;
};

// Missing columns of the layout, as a message naming them; empty when the sheet fits.
QString CheckUnitSheet(const SheetData& sheet);
// One unit per data row under the parent, each row its own action: a
// refused row is reported and the run goes on. An empty kind cell takes
// `defaultKind`.
UnitImportResult ImportUnits(Database& db, const Session& who, const SheetData& sheet, const QString& parentCode,
                             const QString& defaultKind = {});
UnitImportResult ImportUnitsFromFile(Database& db, const Session& who, const QString& path, const QString& parentCode,
                                     const QString& defaultKind = {});

}  // namespace hl
