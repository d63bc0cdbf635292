#pragma once
// System parameters of sys_xtcs: their ids, the one way to read them, and
// the parameter window's data: switches (zt = 1) and valued parameters
// (zt = 0). Changes take effect at the next start.

#include "data/database.h"

namespace hl {

// The ids of the prepared sys_xtcs rows (seed_system.cpp).
enum class Param : int {
    InstantOrderSearch = 2,        // order searches run again at every filter change
    AllowNegativeStock = 5,        // approval may leave stock below zero
    AllowZeroPrice = 6,            // stock lines may have price 0
    ConfirmOrderApproval = 7,      // the order window says "保存成功" after save and approve
    CostMethod = 8,                // "设定成本" or "移动加权平均法" (shown only)
    DefaultWarehouse = 9,          // code of the default warehouse
    SalesDiscountPanel = 10,       // the sales window shows its discount panel
    OtherIssueItemWarehouse = 16,  // other issue lines take the item's warehouse
    SalesReturnLinksOrder = 17,    // sales return lines link the customer's open order line
    OtherIssueLinksOrder = 19,     // other issue lines link their order line
    PriceDeleteStopsItem = 21,     // deleting a customer price stops the item
    MasterDataRequired = 22,       // lines and units must come from the master data
    SalesPriceFromItem = 23,       // sales prices from the item, not the price memory
    PurchasePriceFromItem = 24,    // purchase prices from the item, not the price memory
    PriceFormat = 25,              // rounding format of prices
    AmountFormat = 26,             // rounding format of amounts
    HideTaxLabel = 27,             // the sales window hides its tax label (defvalue as a flag)
    OpeningDate = 28,              // date of the opening figures (yyyy-MM-dd), kept out of the window
};

// A switch (value1) and a valued parameter (defvalue), read anew each time,
// inside the caller's transaction; a missing row reads as off / empty.
bool SystemSwitch(Database& db, Param p);
QString SystemValue(Database& db, Param p);
// Writes a valued parameter (raising its row version).
void SetSystemValue(Database& db, Param p, const QString& value);

struct ParameterRow {
    int id = 0;
    QString name;         // NAME1
    QString description;  // SM1
    bool on = false;      // value1
    QString value;        // defvalue
    qint64 version = -1;  // row version as loaded (-1: no check)
};

struct ParameterSet {
    QString costMethod;  // Param::CostMethod: "设定成本" or "移动加权平均法"
    qint64 costMethodVersion = -1;
    QList<ParameterRow> switches;
    QList<ParameterRow> values;
};

ParameterSet LoadParameters(Database& db);
// Writes the cost method, every switch and every value in one action. A
// parameter saved elsewhere since the set was loaded refuses the whole save
// ("此记录已被其他用户修改，请重新打开后再保存"): load again before saving again.
void SaveParameters(Database& db, const ParameterSet& set);

}  // namespace hl
