#pragma once
// "业务员管理": the list of users and the way to their entry, permission
// and data scope windows.

#include <QDialog>

class QPushButton;

namespace hl {

class DataGrid;

class UserListWindow : public QDialog {
public:
    explicit UserListWindow(QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    // Reloads the list and moves to the user (0: keeps the current one).
    void reload(qint64 locateId = 0);
    qint64 currentId() const;

    void addUser();
    void editUser();
    void deleteUser();

protected:
    void done(int r) override;

private:
    DataGrid* grid_;
    QList<qint64> ids_;  // per model row
    QPushButton* permissions_;
    QPushButton* scope_;
};

}  // namespace hl
