#pragma once
// "业务员登记": one user's data, flags and departments. Only "确定" writes.

#include "common/entrywindow.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace hl {

class DepartmentList;
struct UserForm;

class UserEntryWindow : public EntryWindow {
public:
    // userId 0: a new user.
    UserEntryWindow(QWidget* parent, qint64 userId);

    qint64 lastSavedId() const { return savedId(); }
    DepartmentList* departments() const { return departments_; }

protected:
    // "确定": an existing user closes with OK; after a new one the window
    // is cleared for the next.
    qint64 saveRecord() override;
    void afterSave(qint64 id) override;

private:
    void fill(const UserForm& f);
    UserForm form() const;
    void clearForNext();

    qint64 userId_;
    qint64 version_ = -1;  // of the user row as loaded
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
    DepartmentList* departments_;
};

}  // namespace hl
