#pragma once
// Shared business functions: system parameters, document numbers,
// permission probes, approval-record clean-up and look-ups.

#include "data/database.h"
#include "data/parameters.h"
#include "db/record.h"

#include <QHash>
#include <QList>
#include <QString>

namespace hl {

// The operator at work (loaded at login).
struct Session {
    qint64 operatorId = 0;   // kh_yhyinfo.autoid
    QString name;            // kh_xm, written into documents
    QString number;          // kh_no
    QString department;      // kh_bmmc
    bool administrator = false;   // kh_isgly: may run every command
    bool scoped = false;          // kh_jbxx: sees only the master data granted to him
    bool quotaEdit = false;       // kh_jqgz
    bool seeAll = false;          // kh_cxall
};

// System parameters of sys_xtcs, read once when the object is made; a change
// takes effect at the next start.
class tdblink {
public:
    explicit tdblink(Database& db);
    void reloadParameters();

    Database& db() const { return db_; }

    bool switchOn(Param p) const { return switches_.value(int(p), false); }
    QString parameter(Param p) const { return values_.value(int(p)); }

    bool instantOrderSearch() const { return switchOn(Param::InstantOrderSearch); }
    bool negativeStockAllowed() const { return switchOn(Param::AllowNegativeStock); }
    bool zeroPriceAllowed() const { return switchOn(Param::AllowZeroPrice); }
    bool confirmOrderApproval() const { return switchOn(Param::ConfirmOrderApproval); }
    QString costMethod() const { return parameter(Param::CostMethod); }
    int defaultWarehouseId() const { return defaultWarehouse_; }
    bool salesDiscountPanel() const { return switchOn(Param::SalesDiscountPanel); }
    bool otherIssueItemWarehouse() const { return switchOn(Param::OtherIssueItemWarehouse); }
    bool salesReturnLinksOrder() const { return switchOn(Param::SalesReturnLinksOrder); }
    bool otherIssueLinksOrder() const { return switchOn(Param::OtherIssueLinksOrder); }
    bool priceDeleteStopsItem() const { return switchOn(Param::PriceDeleteStopsItem); }
    bool masterDataRequired() const { return switchOn(Param::MasterDataRequired); }
    bool salesPriceFromItem() const { return switchOn(Param::SalesPriceFromItem); }
    bool purchasePriceFromItem() const { return switchOn(Param::PurchasePriceFromItem); }
    QString priceFormat() const { return priceFormat_; }
    QString amountFormat() const { return amountFormat_; }
    bool hideTaxLabel() const { return parameter(Param::HideTaxLabel).trimmed().toInt() != 0; }

    double roundPrice(double v) const;
    double roundAmount(double v) const;

    // Next document number of a numbering key: prefix + yyyymmdd + serial of
    // at least `width` digits. The serial grows past 999 without touching the
    // date; a key without a row gets one (empty prefix).
    QString NextDocNo(int width, const QString& key);
    // The next number of the key that `table`.`column` does not hold yet
    // (numbers typed by hand may have taken some); raises when none is free.
    QString NextFreeDocNo(int width, const QString& key, const QString& table, const QString& column);
    qint64 NextId(const QString& table, const QString& column);

    void DeletePending(qint64 documentId, int kind);
    void DeleteApprovalRecords(qint64 documentId, int kind);

    double LastCustomerPrice(qint64 unitId, qint64 itemId);
    double UnitBalance(qint64 unitId);
    qint64 LastWarehouse(int kind);
    qint64 WarehouseIdByCode(const QString& code);
    qint64 WarehouseIdByName(const QString& name);
    qint64 ItemIdByCode(const QString& code);

private:
    Database& db_;
    QHash<int, bool> switches_;
    QHash<int, QString> values_;
    int defaultWarehouse_ = 0;
    QString priceFormat_ = QStringLiteral("0.0");
    QString amountFormat_ = QStringLiteral("0.0");
};

// Permission probe: an administrator may do everything; anyone else needs a
// granted row for the name.
bool HasPermission(Database& db, const Session& who, const QString& permission);

// The amount in Chinese capital financial numerals; negative amounts get "负".
QString AmountInCapitals(double amount);

// Cross table of summed amounts: rows and columns in order of first appearance.
struct DistributionData {
    QStringList rowLabels;
    QStringList columnLabels;
    QList<QList<double>> cells;  // [row][column]
};
DistributionData DistributionTable(const QList<TRecord>& records);

}  // namespace hl
