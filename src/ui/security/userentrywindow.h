#pragma once
// "业务员登记": one user's data, flags and departments. Only "确定" writes.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace hl {

class DataGrid;
struct UserForm;

class UserEntryWindow : public QDialog {
public:
    // userId 0: a new user.
    UserEntryWindow(QWidget* parent, qint64 userId);

    qint64 lastSavedId() const { return lastSaved_; }
    // "确定": true when saved.
    bool save();
    DataGrid* departments() const { return departments_; }

private:
    void fill(const UserForm& f);
    UserForm form() const;
    void clearForNext();
    void addDepartment();

    qint64 userId_;
    qint64 lastSaved_ = 0;
    QLineEdit* number_;
    QLineEdit* name_;
    QLineEdit* phone_;
    QComboBox* department_;
    QLineEdit* password_;
    QCheckBox* isOperator_;
    QCheckBox* isAdmin_;
    QCheckBox* scoped_;
    QCheckBox* seeAll_;
    QCheckBox* quotaEdit_;
    DataGrid* departments_;
};

}  // namespace hl
