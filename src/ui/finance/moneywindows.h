#pragma once
// Receipts and payments ("收款单", "付款单"), the transfer between the
// company's own accounts ("提现或转账"), the account balances ("账户余额")
// and an account's statement ("账户明细").

#include "common/hostedwindow.h"
#include "finance/receipts.h"
#include "finance/transfers.h"
#include "stock/documententry.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;

namespace hl {

class DataGrid;

// "收款单" (Tfrm_skd, kind 31) and "付款单" (Tfrm_fkd, kind 32).
class MoneyWindow : public DocumentEntry {
    Q_OBJECT
public:
    explicit MoneyWindow(int kind, QWidget* parent = nullptr);

    int kind() const { return kind_; }
    bool isReceipt() const { return kind_ == MoneyKind::Receipt; }
    // The document as the window holds it.
    MoneyDocument currentDocument() const;
    // A line of the account `accountId` (its name looked up) and amount.
    int addLine(qint64 accountId, double amount, const QString& remark = QString());

    QLineEdit* balanceField() const { return balance_; }
    QDoubleSpinBox* discountField() const { return discount_; }
    QLineEdit* stateField() const { return state_; }
    QLineEdit* approverField() const { return approver_; }
    QPushButton* blankNewButton() const { return blankNew_; }
    // The account "..." of a row.
    void chooseAccount(int row);

protected:
    void newDocument() override;
    void loadDocument(qint64 id) override;
    bool checkBeforeSave(bool post) override;
    qint64 saveDocument(bool post) override;
    void cancelDocumentApproval(qint64 id) override;
    void deleteDocumentRecord(qint64 id) override;
    QList<qint64> browseList() override;
    QString printTemplateName() const override;
    PrintData printData() override;
    std::optional<ListQuery> quickSearchQuery(int, const QString&) override { return std::nullopt; }
    void takeItem(int, qint64) override {}
    void pickCell(int row, const QString& key) override;
    void lineEdited(int row, const QString& key) override;
    bool lineIncluded(int row) const override;
    QString unitKind() const override;
    void unitChosen(const EntryUnit& unit) override;

private:
    void showDocument(const MoneyDocument& doc);
    void showBalance();
    QString accountName(qint64 id) const;

    int kind_;
    MoneyDocument loaded_;
    QList<EntryChoice> accounts_;
    QLineEdit* balance_;
    QLineEdit* approver_;
    QLineEdit* approvedOn_;
    QLineEdit* state_;
    QDoubleSpinBox* discount_;
    QPushButton* blankNew_ = nullptr;
};

// "提现或转账" (Tfrm_txgl), modal: a new transfer (id 0) or a stored one.
class TransferWindow : public QDialog {
    Q_OBJECT
public:
    explicit TransferWindow(qint64 id = 0, OpenMode mode = OpenMode::Edit, QWidget* parent = nullptr);

    bool loaded() const { return loaded_; }
    QLineEdit* numberField() const { return number_; }
    QDateEdit* dateField() const { return date_; }
    QComboBox* fromBox() const { return from_; }
    QComboBox* toBox() const { return to_; }
    QLineEdit* remarkField() const { return remark_; }
    QDoubleSpinBox* amountField() const { return amount_; }
    void setAccounts(qint64 from, qint64 to);
    // "保存" / "保存过账": true when stored (the window closes with OK).
    bool save(bool post);
    qint64 transferId() const { return form_.id; }

private:
    TransferForm form_;
    bool loaded_ = false;
    QLineEdit* number_;
    QDateEdit* date_;
    QComboBox* from_;
    QComboBox* to_;
    QLineEdit* remark_;
    QDoubleSpinBox* amount_;
    QLineEdit* maker_;
    QPushButton* save_;
    QPushButton* post_;
};

// "账户余额" (Tfrm_zkye).
class AccountBalanceWindow : public HostedWindow {
    Q_OBJECT
public:
    explicit AccountBalanceWindow(QWidget* parent = nullptr);
    DataGrid* grid() const { return grid_; }
    void reload();
    // "明细账" of the current account, hosted in a tab; nothing when it
    // cannot be hosted.
    class AccountStatementWindow* openStatement();

private:
    DataGrid* grid_;
};

// "账户明细" (Tfrm_zkyemx).
class AccountStatementWindow : public HostedWindow {
    Q_OBJECT
public:
    AccountStatementWindow(qint64 accountId, const QString& accountName, QWidget* parent = nullptr);
    DataGrid* grid() const { return grid_; }
    QDateEdit* fromField() const { return from_; }
    QDateEdit* toField() const { return to_; }
    void reload();
    // "调阅单据": the row's source document, for viewing.
    void openSource(int modelRow);

private:
    qint64 account_;
    QString name_;
    DataGrid* grid_;
    QDateEdit* from_;
    QDateEdit* to_;
};

}  // namespace hl
