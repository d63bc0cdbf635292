#pragma once
// What each unit owes or is owed: the balance summaries by unit tree level
// (goods-valued "账款明细" / "应付账款汇总表", invoice-valued "应收应付账款"),
// a unit's detail with its running balance, and the sales and purchase
// statements of a unit and period. They read, never write.

#include "common/hostedwindow.h"
#include "masterdata/codelevels.h"
#include "reports/printdata.h"
#include "stock/ledger.h"

#include <QStringList>
#include <optional>

class QDateEdit;
class QLineEdit;

namespace hl {
class Database;
class DataGrid;

enum class BalanceSummaryKind {
    Customers,  // "应收账款总账(销售单)": customers over the goods ledger
    Suppliers,  // "应付账款汇总表": suppliers (and other units) over the goods ledger
    Invoiced,   // "应收账款总账(发票)": every unit over the invoice ledger
};

// Tfrm_yszk / Tfrm_fpyszk.
class BalanceSummaryWindow : public HostedWindow {
    Q_OBJECT
public:
    explicit BalanceSummaryWindow(BalanceSummaryKind kind, QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    BalanceSummaryKind kind() const { return kind_; }
    QString level() const { return levels_->current(); }
    // Shown in a modal dialog: the detail opens modal too.
    void setModal(bool on) { modal_ = on; }

    void reload();
    void activateRow(int modelRow);
    // "返回": up one level, or closes at the top.
    void goBack();
    // "明细账": the detail of the current unit (nullptr when no unit is current).
    // Hosted in a tab, or shown modal; `show` false only builds it (tests).
    HostedWindow* openDetail(bool show = true);
    // The rows shown, in their order; raises when they cannot be read.
    PrintData printData();
    void print();

private:
    BalanceSummaryKind kind_;
    DataGrid* grid_;
    std::optional<CodeLevels> levels_;
    bool modal_ = false;
};

// Tfrm_yfzkmx ("应收账款明细表") / Tfrm_fpyszkmx ("应收应付账款明细").
class BalanceDetailWindow : public HostedWindow {
    Q_OBJECT
public:
    BalanceDetailWindow(qint64 unitId, UnitLedger ledger, QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    bool isCustomer() const { return customer_; }
    void reload();
    // The source document of a row, through the document registry.
    void openDocument(int modelRow);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void showSide();
    qint64 unit_;
    UnitLedger ledger_;
    bool customer_ = false;
    DataGrid* grid_;
};

// Tfrm_wldzd ("往来对账单管理") / Tfrm_cgdzd ("采购往来对账单管理").
class StatementWindow : public HostedWindow {
    Q_OBJECT
public:
    explicit StatementWindow(Journal journal, QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    QDateEdit* fromField() const { return from_; }
    QDateEdit* toField() const { return to_; }
    QLineEdit* unitField() const { return unitName_; }
    qint64 unit() const { return unit_; }
    void setUnit(qint64 unitId);
    // "...": the unit chooser seeded with the typed name; a single match is taken.
    void chooseUnit();
    // "查询": false (and the message shown, the grid untouched) without a unit.
    bool query();
    void print();
    void design();

private:
    QString templateName() const;
    Journal journal_;
    qint64 unit_ = 0;
    QDateEdit* from_;
    QDateEdit* to_;
    QLineEdit* unitName_;
    DataGrid* grid_;
};

// Shows a window in a modal dialog; returns when it is closed.
void ShowWindowModal(HostedWindow* w);
// The tour: a sales and a purchase statement of demo units printed to PDF
// (the unit of each side with the most rows; none without rows)
// ("print_<template>.pdf" in the folder); what could not be printed.
QStringList PrintStatementsForTour(Database& db, const QString& folder);

}  // namespace hl
