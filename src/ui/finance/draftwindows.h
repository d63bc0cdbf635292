#pragma once
// "业务草稿": the documents not yet approved, approved, opened or deleted
// from one list; "经营历程": the approved documents of a period, their
// approval cancelled, opened, deleted or printed. Both dispatch by the kind
// of the selected row to the finance core.

#include "common/hostedwindow.h"

class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;

namespace hl {
class DataGrid;

class DraftsWindow : public HostedWindow {
    Q_OBJECT
public:
    explicit DraftsWindow(QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }

    void reload();
    void approve();
    void edit();
    void remove();

private:
    int currentKind() const;
    qint64 currentId() const;

    DataGrid* grid_;
};

class JournalWindow : public HostedWindow {
    Q_OBJECT
public:
    explicit JournalWindow(QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    QDateEdit* fromField() const { return from_; }
    QDateEdit* toField() const { return to_; }
    QComboBox* kindField() const { return kind_; }
    QLineEdit* textField() const { return text_; }
    QMenu* popup() const { return menu_; }
    QAction* receivedAction() const { return received_; }

    // Lists the approved documents and goes to the last row.
    void search();
    void cancelApproval();
    void remove();
    void edit();
    void printList();
    void showTickedOnly();
    void copyToSearch();
    void toggleReceived();

private:
    int currentKind() const;
    qint64 currentId() const;

    DataGrid* grid_;
    QDateEdit* from_;
    QDateEdit* to_;
    QComboBox* kind_;
    QLineEdit* text_;
    QMenu* menu_;
    QAction* received_;
};

}  // namespace hl
