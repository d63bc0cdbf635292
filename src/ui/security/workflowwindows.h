#pragma once
// The approval workflow's windows: "我的单据", "待办事宜", "已办单据" in the
// navigation tabs, and the approval definitions "审核管理" with their entry
// window and the operator chooser.

#include "common/hostedwindow.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QTabWidget;

namespace hl {

class DataGrid;

// Opens the document of a register row through the document registry; a
// kind without a window yet says so.
void OpenRegisteredDocument(QWidget* parent, int kind, qint64 documentId);

// "待办事宜" (Tfrm_dbsygl).
class PendingWindow : public HostedWindow {
    Q_OBJECT
public:
    explicit PendingWindow(QWidget* parent = nullptr);
    DataGrid* grid() const { return grid_; }
    QComboBox* kindBox() const { return kind_; }
    void reload();
    void openCurrent();

private:
    QComboBox* kind_;
    DataGrid* grid_;
};

// "已办单据" (Tfrm_ybsygl).
class ApprovedWindow : public HostedWindow {
    Q_OBJECT
public:
    explicit ApprovedWindow(QWidget* parent = nullptr);
    DataGrid* grid() const { return grid_; }
    void reload();
    void openCurrent();

private:
    QComboBox* kind_;
    QDateEdit* from_;
    QDateEdit* to_;
    QLineEdit* number_;
    DataGrid* grid_;
};

// "我的单据" (Tfrm_mydjgl): the documents and their counts.
class MyDocumentsWindow : public HostedWindow {
    Q_OBJECT
public:
    explicit MyDocumentsWindow(QWidget* parent = nullptr);
    DataGrid* grid() const { return grid_; }
    DataGrid* countGrid() const { return counts_; }
    QComboBox* statusBox() const { return status_; }
    QTabWidget* pages() const { return pages_; }
    void reload();
    void openCurrent();
    void deleteCurrent();

private:
    QComboBox* kind_;
    QComboBox* status_;
    QDateEdit* from_;
    QDateEdit* to_;
    QLineEdit* number_;
    QTabWidget* pages_;
    DataGrid* grid_;
    DataGrid* counts_;
};

// "审核权限管理" (Tfrm_shqxgl).
class ApprovalDefinitionsWindow : public QDialog {
    Q_OBJECT
public:
    explicit ApprovalDefinitionsWindow(QWidget* parent = nullptr);
    DataGrid* grid() const { return grid_; }
    QListWidget* kinds() const { return kinds_; }
    void reload();
    void editCurrent();

protected:
    void done(int r) override;

private:
    QListWidget* kinds_;
    DataGrid* grid_;
};

void OpenPendingDocuments();
void OpenApprovedDocuments();
void OpenMyDocuments();
void OpenApprovalDefinitions(QWidget* parent);
// "审核权限" on a definition; true when saved.
bool OpenApprovalDefinitionEntry(QWidget* parent, qint64 id);
// "操作员": the chosen operator's name, empty when cancelled.
QString ChooseOperatorName(QWidget* parent);

QList<QWidget*> CreateWorkflowWindowsForTour(QWidget* parent);

}  // namespace hl
