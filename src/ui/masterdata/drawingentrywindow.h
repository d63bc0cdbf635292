#pragma once
// "图库处理": one drawing, its item and the file to store with it.

#include "masterdata/drawings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

namespace hl {

class DrawingEntryWindow : public QDialog {
public:
    DrawingEntryWindow(QWidget* parent, const DrawingForm& form);

    qint64 savedId() const { return saved_; }
    DrawingForm form() const;
    QString chosenFile() const { return file_; }

    // "...": the file to store; its extension, and the number when empty.
    void takeFile(const QString& path);
    void chooseItem();
    // "保存": the row and the chosen file in one action, then "保存成功".
    bool save();

private:
    void showItem();

    DrawingForm form_;
    QString file_;
    qint64 saved_ = 0;
    QLineEdit* number_;
    QLineEdit* name_;
    QLineEdit* item_;
    QDateEdit* date_;
    QLineEdit* maker_;
    QCheckBox* node_;
    QLineEdit* drawingCode_;
    QLineEdit* extension_;
    QComboBox* status_;
    QLineEdit* fileEdit_;
    QCheckBox* open_;
};

}  // namespace hl
