#pragma once
// "操作员密码更改": the operator changes his own password (and name).

#include <QDialog>

class QLineEdit;

namespace hl {

class PasswordWindow : public QDialog {
public:
    explicit PasswordWindow(QWidget* parent = nullptr);
    // "保存.&S": true when saved.
    bool save();

protected:
    void done(int r) override;

private:
    QLineEdit* name_;
    QLineEdit* oldPassword_;
    QLineEdit* newPassword_;
    QLineEdit* confirmation_;
};

}  // namespace hl
